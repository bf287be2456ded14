// The rebufferizer against a recording engine: latency, slicing of changes and events, transport,
// bounded lists, refusals and the floating-point mode around engine calls.
#include "EngineTestSupport.h"

#include "wrapperlib/src/VelquinProcessor/DenormalGuard.h"
#include "wrapperlib/src/VelquinProcessor/Rebufferizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>

using namespace EngineTest;
using Velquin::WrapperLib::DeferredReport;
using Velquin::WrapperLib::Rebufferizer;
using Velquin::WrapperLib::ScopedFlushDenormals;

namespace {

// One data change of four bytes, handed to the host block's record.
struct DataChange
{
    explicit DataChange(uint32_t id)
    {
        data.mId = id;
        data.mSize = sizeof(payload);
        data.mData = payload;
    }
    void AttachTo(HostBlock& block)
    {
        block.data.mParamData = &data;
        block.data.mNumParamData = 1;
    }
    char payload[4] = {1, 2, 3, 4};
    ProcessorParamData data;
};

// Two runs gave the engine the same blocks: changes, input and side-chain samples, position and MIDI.
void ExpectSameEngineBlocks(const std::vector<BlockRecord>& expected, const std::vector<BlockRecord>& actual,
                            const std::string& label)
{
    ASSERT_EQ(expected.size(), actual.size()) << label;
    for (size_t b = 0; b < expected.size(); ++b)
    {
        const BlockRecord& x = expected[b];
        const BlockRecord& y = actual[b];
        EXPECT_EQ(x.params, y.params) << label << ", block " << b;
        EXPECT_EQ(x.inputData, y.inputData) << label << ", block " << b;
        EXPECT_EQ(x.sideChainData, y.sideChainData) << label << ", block " << b;
        EXPECT_EQ(x.samples, y.samples) << label << ", block " << b;
        EXPECT_EQ(x.inputs, y.inputs) << label << ", block " << b;
        EXPECT_FLOAT_EQ(x.position, y.position) << label << ", block " << b;
        ASSERT_EQ(x.midi.size(), y.midi.size()) << label << ", block " << b;
        for (size_t e = 0; e < x.midi.size(); ++e)
        {
            EXPECT_EQ(x.midi[e].mMessage, y.midi[e].mMessage) << label << ", block " << b;
            EXPECT_EQ(x.midi[e].mOffset, y.midi[e].mOffset) << label << ", block " << b;
        }
    }
}

class RebufferizerTest : public ::testing::Test
{
protected:
    void Start(uint32_t blockSize, uint32_t version = 4)
    {
        engine.Info().mInterfaceVersion = version;
        engine.Info().mBlockSize = blockSize;
        ASSERT_TRUE(rebufferizer.Init(engine.Info()));
        rebufferizer.SetBlockSize(blockSize);
        rebufferizer.Reset();
    }
    bool Run(HostBlock& block)
    {
        return engine.Info().mInterfaceVersion >= 4 ? rebufferizer.ProcessV4(&block.data, &engine)
                                                    : rebufferizer.ProcessV3(&block.data, &engine);
    }
    // The value the engine got for `id` in each block, NAN when it got none.
    std::vector<float> ValuesPerBlock(uint32_t id) const
    {
        std::vector<float> result;
        for (const auto& b : engine.blocks)
        {
            float v = NAN;
            for (const auto& p : b.params)
                if (p.first == id)
                    v = p.second;
            result.push_back(v);
        }
        return result;
    }

    FakeEngineV4 engine;
    Rebufferizer rebufferizer;
};

TEST_F(RebufferizerTest, OutputLagsInputByExactlyOneEngineBlockForAnyHostBlockSize)
{
    struct Case
    {
        uint32_t engineBlock, hostBlock;
    };
    for (const Case c : {Case{256, 100}, Case{64, 32}, Case{64, 441}, Case{64, 64}, Case{64, 4096}, Case{4096, 512}})
    {
        FakeEngineV4 fresh;
        engine.blocks.clear();
        Rebufferizer r;
        fresh.Info().mBlockSize = c.engineBlock;
        ASSERT_TRUE(r.Init(fresh.Info()));
        r.SetBlockSize(c.engineBlock);
        std::vector<float> heard;
        uint32_t absolute = 0;
        for (int b = 0; b < 12; ++b)
        {
            HostBlock block(c.hostBlock);
            for (uint32_t i = 0; i < c.hostBlock; ++i)
                block.in[0][i] = block.in[1][i] = static_cast<float>(absolute + i + 1);
            ASSERT_TRUE(r.ProcessV4(&block.data, &fresh));
            heard.insert(heard.end(), block.out[0].begin(), block.out[0].end());
            absolute += c.hostBlock;
        }
        // Sample k of the input (value k + 1) comes out at absolute sample k + engine block.
        for (size_t i = 0; i < heard.size(); ++i)
        {
            const float expected = i < c.engineBlock ? 0.f : static_cast<float>(i - c.engineBlock + 1);
            ASSERT_EQ(heard[i], expected) << "engine " << c.engineBlock << " host " << c.hostBlock << " at " << i;
        }
    }
}

TEST_F(RebufferizerTest, SmallHostBlocksGatherInputBeforeTheFirstEngineBlock)
{
    Start(256);
    std::vector<std::vector<float>> outs;
    for (int b = 0; b < 3; ++b)
    {
        HostBlock block(100);
        for (uint32_t i = 0; i < 100; ++i)
            block.in[0][i] = static_cast<float>(b * 100 + i + 1);
        ASSERT_TRUE(Run(block));
        outs.push_back(block.out[0]);
        EXPECT_EQ(engine.blocks.size(), b < 2 ? 0u : 1u);
    }
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(outs[0][i], 0.f);
        EXPECT_EQ(outs[1][i], 0.f);
    }
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(outs[2][i], 0.f) << i;
    for (int i = 56; i < 100; ++i)
        EXPECT_EQ(outs[2][i], static_cast<float>(i - 56 + 1)) << i;
    EXPECT_EQ(rebufferizer.GetFillPosition(), 44u);
}

TEST_F(RebufferizerTest, ChangesAreInterpolatedToEachEngineBlockStart)
{
    Start(100);
    HostBlock block(400);
    block.SetChanges({{5, 0, 0.f}, {5, 200, 1.f}});
    ASSERT_TRUE(Run(block));
    const auto v = ValuesPerBlock(5);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0], 0.f);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    EXPECT_FLOAT_EQ(v[2], 1.f);
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_EQ(rebufferizer.GetPendingList().mCount, 0u);
}

TEST_F(RebufferizerTest, PendingValuesComeFirstInTheNextBlockForIdsWithoutAChange)
{
    Start(64);
    HostBlock first(100); // one engine block runs, the next starts at 64 and stays open
    first.SetChanges({{3, 90, 0.6f}});
    ASSERT_TRUE(Run(first));
    HostBlock second(28); // completes that block: no block starts here, 3 stays pending
    second.SetChanges({{4, 0, 0.9f}});
    ASSERT_TRUE(Run(second));
    ASSERT_EQ(engine.blocks.size(), 2u);
    engine.blocks.clear();

    HostBlock exact(64); // exactly one block from fill 0
    exact.SetChanges({{4, 0, 0.1f}});
    ASSERT_TRUE(Run(exact));
    ASSERT_EQ(engine.blocks.size(), 1u);
    const auto& params = engine.blocks[0].params;
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].first, 3u); // the carried value of an id without a change here
    EXPECT_FLOAT_EQ(params[0].second, 0.6f);
    EXPECT_EQ(params[1].first, 4u); // then the block's own change at sample 0
    EXPECT_FLOAT_EQ(params[1].second, 0.1f);
}

TEST_F(RebufferizerTest, NoChangeIsLostWhateverTheHostBlockSizes)
{
    // Host blocks shorter than the engine block, changes just after a block start, blocks ending on
    // a block boundary: once the host stops changing, the engine holds every parameter's last value.
    std::mt19937 random(1234);
    for (uint32_t blockSize : {64u, 100u, 256u})
    {
        for (int round = 0; round < 20; ++round)
        {
            FakeEngineV4 fresh;
            Rebufferizer r;
            fresh.Info().mBlockSize = blockSize;
            ASSERT_TRUE(r.Init(fresh.Info()));
            r.SetBlockSize(blockSize);
            std::map<uint32_t, float> last;
            for (int b = 0; b < 30; ++b)
            {
                const uint32_t n = 1 + random() % 300;
                std::vector<ProcessorParamChange> changes;
                for (uint32_t id = 0; id < 3; ++id)
                {
                    int32_t offset = -1;
                    while (random() % 3 == 0)
                    {
                        offset += 1 + static_cast<int32_t>(random() % (n / 2 + 1));
                        if (offset >= static_cast<int32_t>(n))
                            break;
                        const float value = static_cast<float>(random() % 1000) / 1000.f;
                        changes.push_back({id, offset, value});
                        last[id] = value;
                    }
                }
                HostBlock block(n);
                block.SetChanges(changes);
                ASSERT_TRUE(r.ProcessV4(&block.data, &fresh));
            }
            for (int b = 0; b < 8; ++b)
            {
                HostBlock quiet(1 + random() % 300);
                ASSERT_TRUE(r.ProcessV4(&quiet.data, &fresh));
            }
            for (const auto& [id, value] : last)
                EXPECT_FLOAT_EQ(fresh.values[id], value) << "block " << blockSize << " round " << round << " id " << id;
        }
    }
}

TEST_F(RebufferizerTest, QuietHostBlocksGiveTheEngineWhatBlocksWithAnUnrelatedChangeGive)
{
    // Host blocks without changes or events skip the slicing. Against the same host blocks each carrying
    // one change of an unrelated id (which takes the slicing everywhere), the engine must get the same
    // changes (the unrelated id aside), the same events and audio, for a host block equal to the engine
    // block and for longer ones. (In host blocks shorter than the engine block, a change that starts the
    // engine block's list does decide whether later host blocks add to it, so there the unrelated id
    // would be seen.)
    constexpr uint32_t kEngineBlock = 64;
    constexpr uint32_t kUnrelated = 99;
    struct Heard
    {
        std::vector<BlockRecord> blocks;
        std::vector<float> audio;
        std::vector<float> feedback;
    };
    std::mt19937 random(77);
    for (const uint32_t hostBlock : {kEngineBlock, 65u, 100u, 200u})
    {
        // One script of host blocks: sample-exact automation of three ids and notes in some, the rest quiet.
        struct Script
        {
            std::vector<ProcessorParamChange> changes;
            std::vector<ProcessorMidiEvent> midi;
        };
        std::vector<Script> script(40);
        for (Script& block : script)
        {
            if (random() % 2 == 0)
                continue;
            for (uint32_t id = 0; id < 3; ++id)
                for (int32_t offset = static_cast<int32_t>(random() % hostBlock); offset < static_cast<int32_t>(hostBlock);
                     offset += 1 + static_cast<int32_t>(random() % hostBlock))
                    block.changes.push_back({id, offset, static_cast<float>(random() % 1000) / 1000.f});
            if (random() % 2 == 0)
                block.midi.push_back(Midi(0x90, 60 + random() % 12, 100, static_cast<int32_t>(random() % hostBlock)));
        }
        auto play = [&](bool withUnrelated) {
            FakeEngineV4 fresh;
            Rebufferizer r;
            fresh.Info().mBlockSize = kEngineBlock;
            EXPECT_TRUE(r.Init(fresh.Info()));
            r.SetBlockSize(kEngineBlock);
            Heard heard;
            uint32_t absolute = 0;
            for (const Script& step : script)
            {
                HostBlock block(hostBlock);
                for (uint32_t i = 0; i < hostBlock; ++i)
                    block.in[0][i] = block.in[1][i] = static_cast<float>(absolute + i + 1);
                std::vector<ProcessorParamChange> changes = step.changes;
                if (withUnrelated)
                    changes.push_back({kUnrelated, 0, 0.5f});
                if (!changes.empty())
                    block.SetChanges(changes);
                if (!step.midi.empty())
                    block.SetMidi(step.midi);
                EXPECT_TRUE(r.ProcessV4(&block.data, &fresh));
                heard.audio.insert(heard.audio.end(), block.out[0].begin(), block.out[0].end());
                heard.feedback.insert(heard.feedback.end(), block.fb[0].begin(), block.fb[0].end());
                absolute += hostBlock;
            }
            for (BlockRecord& b : fresh.blocks)
                b.params.erase(std::remove_if(b.params.begin(), b.params.end(),
                                              [&](const auto& p) { return p.first == kUnrelated; }),
                               b.params.end());
            heard.blocks = fresh.blocks;
            return heard;
        };
        const Heard quiet = play(false);
        const Heard sliced = play(true);
        ASSERT_EQ(quiet.blocks.size(), sliced.blocks.size()) << "host " << hostBlock;
        for (size_t b = 0; b < quiet.blocks.size(); ++b)
        {
            EXPECT_EQ(quiet.blocks[b].params, sliced.blocks[b].params) << "host " << hostBlock << " engine block " << b;
            ASSERT_EQ(quiet.blocks[b].midi.size(), sliced.blocks[b].midi.size()) << "host " << hostBlock << " block " << b;
            for (size_t e = 0; e < quiet.blocks[b].midi.size(); ++e)
            {
                EXPECT_EQ(quiet.blocks[b].midi[e].mMessage, sliced.blocks[b].midi[e].mMessage);
                EXPECT_EQ(quiet.blocks[b].midi[e].mOffset, sliced.blocks[b].midi[e].mOffset);
            }
        }
        EXPECT_EQ(quiet.audio, sliced.audio) << "host " << hostBlock;
        EXPECT_EQ(quiet.feedback, sliced.feedback) << "host " << hostBlock;
        // The script does change the engine: the comparison is not between two silent runs.
        EXPECT_GT(std::count_if(quiet.blocks.begin(), quiet.blocks.end(), [](const BlockRecord& b) { return !b.params.empty(); }),
                  0);
    }
}

// Engine blocks that start long after a host block's last change skip the slicing, and changes all at a
// host block's start go to the engine block starting there without it. A change of an unrelated id at a
// negative offset takes the slicing everywhere: against it, the engine must get the same changes (the
// unrelated id aside) for host blocks of many lengths, changes anywhere in them or all at their start, and
// the values carried into the next host block.
TEST_F(RebufferizerTest, EngineBlocksAfterTheLastChangeGetWhatTheSlicingGives)
{
    constexpr uint32_t kUnrelated = 99;
    std::mt19937 random(4321);
    for (const uint32_t engineBlock : {1u, 64u, 100u})
    {
        std::vector<std::vector<ProcessorParamChange>> script(60);
        std::vector<uint32_t> sizes;
        for (auto& changes : script)
        {
            // No host block shorter than the engine block: there an unrelated change in the engine block's
            // list would keep later host blocks' changes out of it, which has nothing to do with the skipping.
            const uint32_t n = engineBlock + random() % 700;
            sizes.push_back(n);
            const bool atStart = random() % 3 == 0; // every change at the block's start, some ids twice
            for (uint32_t id = 0; id < 3; ++id)
            {
                int32_t offset = atStart ? 0 : static_cast<int32_t>(random() % n);
                while (offset < static_cast<int32_t>(n) && random() % 2)
                {
                    changes.push_back({id, offset, static_cast<float>(random() % 1000) / 1000.f});
                    offset += atStart ? 0 : 1 + static_cast<int32_t>(random() % n);
                }
            }
        }
        auto play = [&](bool sliceEverywhere) {
            FakeEngineV4 fresh;
            Rebufferizer r;
            fresh.Info().mBlockSize = engineBlock;
            EXPECT_TRUE(r.Init(fresh.Info()));
            r.SetBlockSize(engineBlock);
            for (size_t b = 0; b < script.size(); ++b)
            {
                HostBlock block(sizes[b]);
                std::vector<ProcessorParamChange> changes = script[b];
                if (sliceEverywhere)
                    changes.push_back({kUnrelated, -5, 0.5f});
                if (!changes.empty())
                    block.SetChanges(changes);
                EXPECT_TRUE(r.ProcessV4(&block.data, &fresh));
            }
            std::vector<std::vector<std::pair<uint32_t, float>>> params;
            for (BlockRecord& b : fresh.blocks)
            {
                b.params.erase(std::remove_if(b.params.begin(), b.params.end(),
                                              [&](const auto& p) { return p.first == kUnrelated; }),
                               b.params.end());
                params.push_back(b.params);
            }
            return params;
        };
        const auto skipping = play(false);
        const auto slicing = play(true);
        ASSERT_EQ(skipping.size(), slicing.size()) << "engine block " << engineBlock;
        for (size_t b = 0; b < skipping.size(); ++b)
            ASSERT_EQ(skipping[b], slicing[b]) << "engine block " << engineBlock << ", block " << b;
        EXPECT_GT(std::count_if(skipping.begin(), skipping.end(), [](const auto& p) { return !p.empty(); }), 10);
    }
}

// Host blocks of whole engine blocks let the engine work on the host's own buffers, except for a host that
// processes in place, which gets the copies. Both ways the engine must get the same blocks and the host the
// same samples, whatever host block sizes come in between, with changes and notes inside the blocks, a
// moving transport and engine blocks that are refused.
TEST_F(RebufferizerTest, EngineOnTheHostBuffersGivesWhatTheCopiesGive)
{
    struct Case
    {
        uint32_t engineBlock;
        std::vector<uint32_t> hostBlocks;
        std::set<size_t> refused; // engine blocks refused, by number
    };
    struct Heard
    {
        std::vector<BlockRecord> blocks;
        std::vector<float> audio[2];
        std::vector<float> feedback;
        size_t readInPlace = 0; // engine blocks that read their input from the host's buffer
    };
    const Case cases[] = {
        {64, {64, 64, 128, 512, 100, 28, 256, 64, 37, 27, 192, 64, 1}, {}},
        {64, {128, 64, 512, 64, 256, 64}, {0, 2, 3, 10, 11, 15}},
        {256, {512, 100, 156, 256, 4096, 300, 212, 768}, {2, 6, 19}},
        {2048, {4096, 512, 1536, 4096, 2048, 4096}, {1, 4}},
    };
    for (const Case& c : cases)
    {
        // In place (the copies), new buffers for every host block, or the same buffers for every host block
        // of one size (a host keeping its buffers).
        enum class Host
        {
            kInPlace,
            kNewBuffers,
            kKeptBuffers
        };
        auto play = [&](Host host) {
            std::vector<std::unique_ptr<HostBlock>> used; // kept alive: new buffers never reuse old addresses
            std::map<uint32_t, HostBlock*> bySize;
            FakeEngineV4 fresh;
            fresh.refusedBlocks = c.refused;
            Rebufferizer r;
            fresh.Info().mBlockSize = c.engineBlock;
            EXPECT_TRUE(r.Init(fresh.Info()));
            r.SetBlockSize(c.engineBlock);
            Heard heard;
            uint32_t absolute = 0;
            for (size_t b = 0; b < c.hostBlocks.size(); ++b)
            {
                const uint32_t n = c.hostBlocks[b];
                if (host != Host::kKeptBuffers || !bySize.count(n))
                {
                    used.push_back(std::make_unique<HostBlock>(n));
                    bySize[n] = used.back().get();
                }
                HostBlock& block = *bySize[n];
                for (uint32_t i = 0; i < n; ++i)
                {
                    block.in[0][i] = static_cast<float>(absolute + i + 1);
                    block.in[1][i] = -static_cast<float>(absolute + i + 1);
                }
                const int32_t middle = static_cast<int32_t>(n / 2);
                block.SetChanges({{0, 0, 0.1f * static_cast<float>(b % 10)},
                                  {0, middle, 1.f - 0.1f * static_cast<float>(b % 10)},
                                  {1, static_cast<int32_t>(n - 1), 0.5f}});
                block.SetMidi({Midi(0x90, 60, 100, middle), Midi(0x80, 60, 0, static_cast<int32_t>(n))});
                block.data.mTransport2.mTempo = 120.f;
                block.data.mTransport2.mPlaying = 1;
                block.data.mMusicalPosition = static_cast<float>(absolute) / 24000.f;
                if (host == Host::kInPlace)
                {
                    block.out = block.in;
                    block.data.mInputs = block.outPtr.data();
                }
                const size_t before = fresh.blocks.size();
                EXPECT_TRUE(r.ProcessV4(&block.data, &fresh));
                for (size_t e = before; e < fresh.blocks.size(); ++e)
                {
                    const auto at = reinterpret_cast<std::uintptr_t>(fresh.blocks[e].firstInput);
                    const auto start = reinterpret_cast<std::uintptr_t>(block.data.mInputs[0]);
                    if (at >= start && at < start + n * sizeof(float))
                        ++heard.readInPlace;
                }
                for (uint32_t ch = 0; ch < 2; ++ch)
                    heard.audio[ch].insert(heard.audio[ch].end(), block.out[ch].begin(), block.out[ch].end());
                heard.feedback.insert(heard.feedback.end(), block.fb[0].begin(), block.fb[0].end());
                absolute += n;
            }
            heard.blocks = fresh.blocks;
            return heard;
        };
        const Heard copied = play(Host::kInPlace);
        for (const Host host : {Host::kNewBuffers, Host::kKeptBuffers})
        {
            const Heard direct = play(host);
            const std::string label =
                "engine block " + std::to_string(c.engineBlock) + (host == Host::kKeptBuffers ? ", kept buffers" : "");
            // Both ways were taken: the comparison is not between two runs through the copies.
            EXPECT_EQ(copied.readInPlace, 0u) << label;
            EXPECT_GT(direct.readInPlace, 0u) << label;
            ExpectSameEngineBlocks(copied.blocks, direct.blocks, label);
            for (uint32_t ch = 0; ch < 2; ++ch)
                EXPECT_EQ(copied.audio[ch], direct.audio[ch]) << label << ", channel " << ch;
            EXPECT_EQ(copied.feedback, direct.feedback) << label;
            // The engine's output is its input one engine block late, a refused block repeating the one before.
            const std::vector<float>& heard = direct.audio[0];
            for (size_t i = c.engineBlock; i < heard.size(); ++i)
            {
                size_t block = i / c.engineBlock - 1;
                while (block > 0 && c.refused.count(block))
                    --block;
                const float expected = c.refused.count(block) ? 0.f
                                                              : static_cast<float>(block * c.engineBlock + i % c.engineBlock + 1);
                ASSERT_EQ(heard[i], expected) << label << " at " << i;
            }
        }
    }
}

TEST_F(RebufferizerTest, OneEngineBlockReadWhereTheHostPutItGivesWhatTheCopiesGive)
{
    // How a host block lays out its buffers.
    enum class Layout
    {
        kKept,              // the buffers of the block before of the same size
        kMoved,             // new buffers
        kInPlace,           // outputs over the inputs
        kOutputOverInput,   // one output over a side-chain channel, a few samples on
        kFeedbackOverInput, // the feedback stream over an input
        kNullInput,         // the second input channel missing
        kOneInput,          // one input channel given
        kNoSideChain,       // no side-chain
    };
    struct Step
    {
        uint32_t samples;
        Layout layout;
    };
    const Step steps[] = {
        {64, Layout::kMoved},    {64, Layout::kKept},      {32, Layout::kMoved},          {32, Layout::kKept},
        {64, Layout::kKept},     {64, Layout::kInPlace},   {64, Layout::kKept},           {64, Layout::kMoved},
        {64, Layout::kNullInput}, {64, Layout::kKept},     {64, Layout::kOneInput},       {64, Layout::kKept},
        {64, Layout::kNoSideChain}, {64, Layout::kKept},   {64, Layout::kOutputOverInput}, {64, Layout::kKept},
        {64, Layout::kFeedbackOverInput}, {64, Layout::kKept}, {128, Layout::kMoved},     {64, Layout::kKept},
        {16, Layout::kMoved},    {48, Layout::kMoved},     {64, Layout::kKept},           {64, Layout::kMoved},
        {64, Layout::kKept},
    };
    const std::set<size_t> refused = {1, 4, 7, 12, 19, 23};
    constexpr uint32_t kEngineBlock = 64;
    // An engine with a side-chain, and one without (the host's side-chain is then not read: the usual layout).
    for (const uint32_t sideChainChannels : {2u, 0u})
    {
        const std::string label = "side-chain channels " + std::to_string(sideChainChannels);

        struct Buffers
        {
            explicit Buffers(uint32_t n)
                : in(2, std::vector<float>(n)), sc(2, std::vector<float>(2 * n)), out(2, std::vector<float>(n)),
                  fb(1, std::vector<float>(n))
            {
            }
            std::vector<std::vector<float>> in, sc, out, fb;
            std::vector<float*> inPtr, scPtr, outPtr, fbPtr;
            VelquinProcessData data;
        };
        struct Heard
        {
            std::vector<BlockRecord> blocks;
            std::vector<float> audio[2];
            std::vector<float> feedback;
            std::vector<bool> readInPlace; // per engine block
        };
        // `copies`: every block processed in place with the same input, which always takes the copies.
        auto play = [&](bool copies) {
            FakeEngineV4 fresh;
            fresh.refusedBlocks = refused;
            fresh.Info().mBlockSize = kEngineBlock;
            fresh.Info().mSideChainChannels = sideChainChannels;
            Rebufferizer r;
            EXPECT_TRUE(r.Init(fresh.Info()));
            r.SetBlockSize(kEngineBlock);
            std::vector<std::unique_ptr<Buffers>> used; // kept alive: new buffers never reuse old addresses
            std::map<uint32_t, Buffers*> bySize;
            Heard heard;
            uint32_t absolute = 0;
            for (size_t b = 0; b < std::size(steps); ++b)
            {
                const Step& step = steps[b];
                const uint32_t n = step.samples;
                if (step.layout != Layout::kKept || !bySize.count(n))
                {
                    used.push_back(std::make_unique<Buffers>(n));
                    bySize[n] = used.back().get();
                }
                Buffers& h = *bySize[n];
                for (uint32_t i = 0; i < n; ++i)
                {
                    const float t = static_cast<float>(absolute + i + 1);
                    h.in[0][i] = t;
                    h.in[1][i] = -t;
                    h.sc[0][i] = 10000.f + t;
                    h.sc[1][i] = -10000.f - t;
                }
                h.inPtr = {h.in[0].data(), h.in[1].data()};
                h.scPtr = {h.sc[0].data(), h.sc[1].data()};
                h.outPtr = {h.out[0].data(), h.out[1].data()};
                h.fbPtr = {h.fb[0].data()};
                if (copies || step.layout == Layout::kInPlace)
                {
                    h.out = h.in;
                    h.outPtr = {h.out[0].data(), h.out[1].data()};
                    h.inPtr = h.outPtr;
                }
                if (step.layout == Layout::kOutputOverInput)
                    h.outPtr[1] = h.sc[0].data() + 5;
                if (step.layout == Layout::kFeedbackOverInput)
                    h.fbPtr[0] = h.in[1].data();
                if (step.layout == Layout::kNullInput)
                    h.inPtr[1] = nullptr;
                VelquinProcessData& d = h.data;
                d = VelquinProcessData{};
                d.mInputs = h.inPtr.data();
                d.mNumInputs = step.layout == Layout::kOneInput ? 1 : 2;
                d.mOutputs = h.outPtr.data();
                d.mNumOutputs = 2;
                d.mFeedbackStreams = h.fbPtr.data();
                d.mNumFeedbackStreams = 1;
                d.mSideChain = step.layout == Layout::kNoSideChain ? nullptr : h.scPtr.data();
                d.mNumSideChain = step.layout == Layout::kNoSideChain ? 0 : 2;
                d.mNumSamples = n;
                d.mTransport2.mSampleRate = 48000.f;
                d.mTransport2.mTempo = 120.f;
                d.mTransport2.mPlaying = 1;
                d.mMusicalPosition = static_cast<float>(absolute) / 24000.f;
                const std::vector<ProcessorParamChange> changes = {{0, 0, 0.1f * static_cast<float>(b % 10)},
                                                                   {1, static_cast<int32_t>(n / 2), 0.5f}};
                const std::vector<ProcessorMidiEvent> midi = {Midi(0x90, 60, 100, static_cast<int32_t>(n / 3))};
                d.mParamChanges = const_cast<ProcessorParamChange*>(changes.data());
                d.mNumParamChanges = static_cast<uint32_t>(changes.size());
                d.mMidiEvents = const_cast<ProcessorMidiEvent*>(midi.data());
                d.mNumMidiEvents = static_cast<uint32_t>(midi.size());

                const size_t before = fresh.blocks.size();
                const float* const input = h.inPtr[0];
                EXPECT_TRUE(r.ProcessV4(&d, &fresh)) << "host block " << b;
                for (size_t e = before; e < fresh.blocks.size(); ++e)
                {
                    const float* const read = fresh.blocks[e].firstInput;
                    heard.readInPlace.push_back(read >= input && read < input + n);
                }
                for (uint32_t ch = 0; ch < 2; ++ch)
                    heard.audio[ch].insert(heard.audio[ch].end(), h.outPtr[ch], h.outPtr[ch] + n);
                heard.feedback.insert(heard.feedback.end(), h.fbPtr[0], h.fbPtr[0] + n);
                absolute += n;
            }
            heard.blocks = fresh.blocks;
            return heard;
        };
        const Heard copied = play(true);
        const Heard tested = play(false);

        // Where the engine read the host's buffers: the blocks of one or two engine blocks starting one, laid
        // out so that reading them gives what the copies give (an output over a side-chain the engine does not
        // read is no hindrance).
        std::vector<bool> expectedInPlace;
        uint32_t fill = 0;
        for (const Step& step : steps)
        {
            const bool fits = fill == 0 && step.samples % kEngineBlock == 0 &&
                              (step.layout == Layout::kKept || step.layout == Layout::kMoved ||
                               step.layout == Layout::kNoSideChain ||
                               (step.layout == Layout::kOutputOverInput && sideChainChannels == 0));
            for (uint32_t e = 0; e < (fill + step.samples) / kEngineBlock; ++e)
                expectedInPlace.push_back(fits);
            fill = (fill + step.samples) % kEngineBlock;
        }
        EXPECT_EQ(tested.readInPlace, expectedInPlace) << label;
        EXPECT_EQ(copied.readInPlace, std::vector<bool>(expectedInPlace.size(), false)) << label;

        ExpectSameEngineBlocks(copied.blocks, tested.blocks, label);
        for (uint32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ(copied.audio[ch], tested.audio[ch]) << label << ", channel " << ch;
        EXPECT_EQ(copied.feedback, tested.feedback) << label;

        // The engine got the host's input whole, and the host hears it one engine block late, a refused block
        // repeating the one before.
        for (size_t b = 0; b < tested.blocks.size(); ++b)
        {
            ASSERT_FALSE(tested.blocks[b].inputData.empty());
            EXPECT_EQ(tested.blocks[b].inputData[0].front(), static_cast<float>(b * kEngineBlock + 1))
                << label << ", engine block " << b;
        }
        const std::vector<float>& heard = tested.audio[0];
        for (size_t i = kEngineBlock; i < heard.size(); ++i)
        {
            size_t block = i / kEngineBlock - 1;
            while (block > 0 && refused.count(block))
                --block;
            const float expected =
                refused.count(block) ? 0.f : static_cast<float>(block * kEngineBlock + i % kEngineBlock + 1);
            ASSERT_EQ(heard[i], expected) << label << " at " << i;
        }
    }
}

// An engine that throws while it runs on the host's buffers leaves them to the host: the engine blocks
// after it, through the copies, write only the engine-side buffers.
TEST_F(RebufferizerTest, AnEngineThrowingOnTheHostBuffersNeverWritesThemAfterwards)
{
    Start(64);
    HostBlock whole(128);
    for (auto& channel : whole.in)
        std::fill(channel.begin(), channel.end(), 1.f);
    engine.throwInBlock = true;
    EXPECT_ANY_THROW(Run(whole));
    engine.throwInBlock = false;
    const std::vector<std::vector<float>> left = whole.out;
    const std::vector<std::vector<float>> leftFeedback = whole.fb;
    for (uint32_t n : {64u, 32u, 32u})
    {
        HostBlock inPlace(n); // processed in place: through the copies
        for (auto& channel : inPlace.in)
            std::fill(channel.begin(), channel.end(), 7.f);
        inPlace.out = inPlace.in;
        inPlace.data.mInputs = inPlace.outPtr.data();
        EXPECT_TRUE(Run(inPlace));
    }
    EXPECT_EQ(engine.blocks.size(), 3u);
    EXPECT_EQ(whole.out, left);
    EXPECT_EQ(whole.fb, leftFeedback);
}

TEST_F(RebufferizerTest, MidiEventsAreSlicedAndEventsPastTheEndLandOnTheLastSample)
{
    Start(64);
    HostBlock block(100);
    block.SetMidi({Midi(0x90, 60, 100, 10), Midi(0x90, 61, 100, 70), Midi(0x80, 60, 0, 99), Midi(0x80, 61, 0, 150)});
    ASSERT_TRUE(Run(block));
    ASSERT_EQ(engine.blocks.size(), 1u);
    ASSERT_EQ(engine.blocks[0].midi.size(), 1u);
    EXPECT_EQ(engine.blocks[0].midi[0].mOffset, 10);

    HostBlock next(64); // completes the second engine block, which started at host sample 64
    ASSERT_TRUE(Run(next));
    ASSERT_EQ(engine.blocks.size(), 2u);
    const auto& midi = engine.blocks[1].midi;
    ASSERT_EQ(midi.size(), 3u);
    EXPECT_EQ(midi[0].mOffset, 70 - 64);
    EXPECT_EQ(midi[1].mOffset, 99 - 64);
    EXPECT_EQ(midi[2].mOffset, 99 - 64); // at or past the host block's end: its last sample
    EXPECT_EQ(midi[2].Data1(), 61);
}

TEST_F(RebufferizerTest, TransportPositionMovesToEachEngineBlockStart)
{
    Start(2400, 3);
    for (bool playing : {true, false})
    {
        engine.blocks.clear();
        rebufferizer.Reset();
        HostBlock block(4800);
        block.data.mTransport2.mTempo = 120.f;
        block.data.mTransport2.mSampleRate = 48000.f;
        block.data.mTransport2.mPlaying = playing;
        block.data.mMusicalPosition = 8.f;
        ASSERT_TRUE(Run(block));
        ASSERT_EQ(engine.blocks.size(), 2u);
        EXPECT_EQ(engine.v3Blocks, playing ? 2 : 4);
        EXPECT_FLOAT_EQ(engine.blocks[0].position, playing ? 8.f : 0.f);
        EXPECT_NEAR(engine.blocks[1].position, playing ? 8.1f : 0.f, 1e-5);
        EXPECT_EQ(engine.blocks[1].transport2.mPlaying, playing ? 1 : 0);
        EXPECT_FLOAT_EQ(engine.blocks[1].transport.mTempo, 120.f);
    }
}

TEST_F(RebufferizerTest, MismatchedChannelCountsAreRefusedWithoutPrintingOnTheAudioThread)
{
    struct Case
    {
        uint32_t inputs, outputs, feedback;
        const char* text;
    };
    for (const Case c : {Case{3, 2, 1, "Data input (3) bigger than rebufferizer init (2)"},
                         Case{2, 3, 1, "Data output (3) bigger than rebufferizer init (2)"},
                         Case{2, 2, 2, "Data feedback (2) not equal to rebufferizer init (1)"},
                         Case{2, 2, 0, "Data feedback (0) not equal to rebufferizer init (1)"}})
    {
        Start(64);
        HostBlock block(64, c.inputs, c.outputs, c.feedback);
        block.in[0][0] = 1.f;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(rebufferizer.Rebufferize(block.data, &engine, &Rebufferizer::ReadEngineParameterValue,
                                              &Rebufferizer::RunEngineBlockV4));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(rebufferizer.GetFillPosition(), 0u);
        EXPECT_TRUE(engine.blocks.empty());
        std::string text;
        DeferredReport::Kind kind;
        ASSERT_TRUE(rebufferizer.GetReport().Take(text, kind));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(kind, DeferredReport::kStandardOutput);
    }
}

// A steady block of the usual layout skips the checks its channels passed before: any block that differs
// from it still gets them.
TEST_F(RebufferizerTest, BlocksDifferingFromTheSteadyUsualOneAreStillChecked)
{
    struct Case
    {
        const char* name;
        std::function<void(HostBlock&, Rebufferizer&)> change;
        const char* text; // the report, none when nullptr
    };
    const Case cases[] = {
        {"no feedback", [](HostBlock& b, Rebufferizer&) { b.data.mNumFeedbackStreams = 0; },
         "Data feedback (0) not equal to rebufferizer init (1)"},
        {"three inputs", [](HostBlock& b, Rebufferizer&) {
             b.inPtr.push_back(b.in[0].data());
             b.data.mInputs = b.inPtr.data();
             b.data.mNumInputs = 3;
         },
         "Data input (3) bigger than rebufferizer init (2)"},
        {"three outputs", [](HostBlock& b, Rebufferizer&) {
             b.outPtr.push_back(b.out[0].data());
             b.data.mOutputs = b.outPtr.data();
             b.data.mNumOutputs = 3;
         },
         "Data output (3) bigger than rebufferizer init (2)"},
        {"output missing", [](HostBlock& b, Rebufferizer&) { b.outPtr[1] = nullptr; },
         "Output channel 1 empty (2 should have been allocated)"},
        {"no output table", [](HostBlock& b, Rebufferizer&) { b.data.mOutputs = nullptr; },
         "Ctor failed or no output channel"},
        {"arrays released", [](HostBlock&, Rebufferizer& r) { r.ReleaseArrays(); }, nullptr},
    };
    for (const Case& c : cases)
    {
        engine.blocks.clear();
        Start(64);
        HostBlock block(64);
        ASSERT_TRUE(Run(block)) << c.name;
        ASSERT_TRUE(Run(block)) << c.name; // the same channels again
        c.change(block, rebufferizer);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Run(block)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(engine.blocks.size(), 2u) << c.name;
        std::string text;
        DeferredReport::Kind kind;
        if (c.text)
        {
            ASSERT_TRUE(rebufferizer.GetReport().Take(text, kind)) << c.name;
            EXPECT_EQ(text, c.text) << c.name;
        }
        else
        {
            EXPECT_FALSE(rebufferizer.GetReport().Take(text, kind)) << c.name;
        }
    }
}

TEST_F(RebufferizerTest, MissingOutputChannelIsReportedForTheEngineHandler)
{
    Start(64);
    HostBlock block(64);
    block.outPtr[1] = nullptr;
    EXPECT_FALSE(rebufferizer.ProcessV4(&block.data, &engine));
    std::string text;
    DeferredReport::Kind kind;
    ASSERT_TRUE(rebufferizer.GetReport().Take(text, kind));
    EXPECT_EQ(text, "Output channel 1 empty (2 should have been allocated)");
    EXPECT_EQ(kind, DeferredReport::kEngineHandlerError);

    block.data.mOutputs = nullptr;
    EXPECT_FALSE(rebufferizer.ProcessV4(&block.data, &engine));
    ASSERT_TRUE(rebufferizer.GetReport().Take(text, kind));
    EXPECT_EQ(text, "Ctor failed or no output channel");
}

TEST_F(RebufferizerTest, OverfullListsDropAndCountInsteadOfWritingPastTheEnd)
{
    Start(64);
    const uint32_t tooMany = Rebufferizer::kListCapacity + 100;
    std::vector<ProcessorParamChange> changes;
    for (uint32_t i = 0; i < tooMany; ++i)
        changes.push_back({i, 0, 0.5f});
    std::vector<ProcessorMidiEvent> events(tooMany, Midi(0x90, 60, 100, 0));
    HostBlock block(64);
    block.SetChanges(changes);
    block.SetMidi(events);
    ASSERT_TRUE(Run(block));
    ASSERT_EQ(engine.blocks.size(), 1u);
    EXPECT_EQ(engine.blocks[0].params.size(), Rebufferizer::kListCapacity);
    EXPECT_EQ(engine.blocks[0].midi.size(), Rebufferizer::kListCapacity);
    EXPECT_EQ(rebufferizer.GetDroppedMidiEvents(), 100u);
    EXPECT_GE(rebufferizer.GetDroppedParamChanges(), 100u);

    // Output MIDI left in the record never overruns the host's array.
    engine.leaveOutputMidi = true;
    engine.leftMidi.assign(Rebufferizer::kOutputMidiCapacity + 7, Midi(0x90, 64, 1, 3));
    std::vector<ProcessorMidiEvent> hostOut(Rebufferizer::kOutputMidiCapacity);
    HostBlock second(64);
    second.data.mOutputMidiEvents = hostOut.data();
    const uint64_t before = rebufferizer.GetDroppedMidiEvents();
    Velquin::Processor::ProcessorInfo info = engine.Info();
    info.mOutputMidiFlag = 1; // the engine puts its output MIDI into the record itself
    Rebufferizer withFlag;
    withFlag.Init(info);
    withFlag.SetBlockSize(64);
    ASSERT_TRUE(withFlag.ProcessV4(&second.data, &engine));
    EXPECT_EQ(second.data.mNumOutputMidiEvents, Rebufferizer::kOutputMidiCapacity);
    EXPECT_EQ(second.data.mOutputMidiEvents, hostOut.data());
    EXPECT_EQ(withFlag.GetDroppedMidiEvents(), 7u);
    EXPECT_EQ(rebufferizer.GetDroppedMidiEvents(), before);
}

TEST_F(RebufferizerTest, ChangesAtOneOffsetDoNotDivideByZero)
{
    // The carried value sits at the same offset as the next change: nothing to interpolate.
    std::vector<ProcessorParamChange> previousStorage(4, {~0u, 0, 0.f});
    previousStorage[0] = {7, 50, 0.2f};
    Rebufferizer::ParamList previous{previousStorage.data(), 1, 4};
    std::vector<ProcessorParamChange> out(4);
    Rebufferizer::ParamList destination{out.data(), 0, 4};
    const ProcessorParamChange source[] = {{7, 50, 0.9f}, {7, 50, 0.4f}};
    Rebufferizer::SliceParameterChanges(source, 2, destination, previous, 10, 64, 0, nullptr, nullptr);
    ASSERT_EQ(destination.mCount, 1u);
    EXPECT_TRUE(std::isfinite(destination.mItems[0].mValue));
    EXPECT_FLOAT_EQ(destination.mItems[0].mValue, 0.9f);

    // Two changes at one offset inside the block: the block starting there gets both, in order.
    Rebufferizer::ParamList none{nullptr, 0, 0};
    destination.mCount = 0;
    const ProcessorParamChange pair[] = {{8, 0, 0.1f}, {8, 0, 0.3f}};
    Rebufferizer::SliceParameterChanges(pair, 2, destination, none, 0, 64, 0, nullptr, nullptr);
    ASSERT_EQ(destination.mCount, 2u);
    EXPECT_FLOAT_EQ(destination.mItems[1].mValue, 0.3f);
}

// Host blocks shorter than the engine block carry their changes, and most automation puts them all at the
// block's start: every span that starts inside such a block, before it has lasted a whole span, gets each
// change in order (the rebufferizer appends them without slicing on that account).
TEST_F(RebufferizerTest, SpansStartingInABlockWithEveryChangeAtItsStartGetThemAllInOrder)
{
    const ProcessorParamChange source[] = {{3, 0, 0.1f}, {3, 0, 0.2f}, {5, 0, 0.7f},
                                           {6, 0, 0.4f}, {6, 0, 0.5f}, {6, 0, 0.6f}};
    constexpr uint32_t kCount = sizeof(source) / sizeof(source[0]);
    for (const int32_t length : {1, 31, 32, 63})
    {
        for (int32_t start = 0; start < length; ++start)
        {
            std::vector<ProcessorParamChange> out(16), carried(16);
            Rebufferizer::ParamList destination{out.data(), 0, 16};
            Rebufferizer::ParamList previous{carried.data(), 0, 16};
            Rebufferizer::SliceParameterChanges(source, kCount, destination, previous, start, length, -1, nullptr,
                                                nullptr);
            ASSERT_EQ(destination.mCount, kCount) << "start " << start << " length " << length;
            for (uint32_t i = 0; i < kCount; ++i)
            {
                EXPECT_EQ(out[i].mId, source[i].mId);
                EXPECT_EQ(out[i].mOffset, -1);
                EXPECT_EQ(out[i].mValue, source[i].mValue);
            }
            EXPECT_EQ(previous.mCount, 0u);
        }
    }
}

TEST_F(RebufferizerTest, ABlockWithoutInputsDoesNotLoseTheInputTable)
{
    Start(64);
    HostBlock silent(64, 0);
    ASSERT_TRUE(Run(silent));
    HostBlock block(64);
    std::iota(block.in[0].begin(), block.in[0].end(), 1.f);
    ASSERT_TRUE(Run(block));
    ASSERT_EQ(engine.blocks.size(), 2u);
    EXPECT_FALSE(engine.blocks[0].inputTable);
    EXPECT_EQ(engine.blocks[0].inputs, 0u);
    ASSERT_TRUE(engine.blocks[1].inputTable);
    ASSERT_EQ(engine.blocks[1].inputData.size(), 2u);
    EXPECT_EQ(engine.blocks[1].inputData[0][63], 64.f);
}

// A reset silences whatever an engine block wrote since the last one, also when the block size shrank in
// between: a larger block later must not replay the old tail.
TEST_F(RebufferizerTest, ResetSilencesEverySampleABlockWroteSinceTheLastReset)
{
    struct Case
    {
        std::vector<uint32_t> sizesBeforeReset; // block sizes run, one host block of each, in order
        uint32_t sizeAfter;
    };
    for (const Case& c : {Case{{512, 256}, 512}, Case{{256}, 1024}, Case{{128, 4096, 64}, 4096}})
    {
        FakeEngineV4 fresh;
        Rebufferizer r;
        fresh.Info().mBlockSize = c.sizesBeforeReset.front();
        ASSERT_TRUE(r.Init(fresh.Info()));
        for (const uint32_t size : c.sizesBeforeReset)
        {
            r.SetBlockSize(size);
            for (int b = 0; b < 2; ++b) // the second block leaves the engine's output of ones behind
            {
                HostBlock loud(size);
                for (auto& channel : loud.in)
                    std::fill(channel.begin(), channel.end(), 1.f);
                ASSERT_TRUE(r.ProcessV4(&loud.data, &fresh));
            }
        }
        r.Reset();
        r.SetBlockSize(c.sizeAfter);
        HostBlock after(c.sizeAfter);
        ASSERT_TRUE(r.ProcessV4(&after.data, &fresh));
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < c.sizeAfter; ++i)
                ASSERT_EQ(after.out[ch][i], 0.f) << "channel " << ch << " sample " << i << " after " << c.sizeAfter;
        for (uint32_t i = 0; i < c.sizeAfter; ++i)
            ASSERT_EQ(after.fb[0][i], 0.f) << "feedback sample " << i;
    }
}

TEST_F(RebufferizerTest, ReleasedArraysRefuseTheBlock)
{
    Start(64);
    rebufferizer.ReleaseArrays();
    HostBlock block(128);
    EXPECT_FALSE(Run(block));
    EXPECT_TRUE(engine.blocks.empty());
}

TEST_F(RebufferizerTest, EngineBlocksRunWithDenormalsFlushedAndTheEntryModeComesBack)
{
    const unsigned original = _mm_getcsr();
    const unsigned flushBits = ScopedFlushDenormals::kFlushToZero | ScopedFlushDenormals::kDenormalsAreZero;
    for (const unsigned entry : {original & ~flushBits, original | ScopedFlushDenormals::kFlushToZero})
    {
        Start(64);
        engine.blocks.clear();
        _mm_setcsr(entry);
        HostBlock block(64);
        ASSERT_TRUE(Run(block));
        const unsigned after = _mm_getcsr();
        _mm_setcsr(original);
        ASSERT_EQ(engine.blocks.size(), 1u);
        EXPECT_EQ(engine.blocks[0].mxcsr & flushBits, flushBits);
        EXPECT_EQ(after & ~0x3Fu, entry & ~0x3Fu); // the mode; bits 0-5 are sticky status flags
    }
    // An exception out of the engine still puts the entry mode back.
    Start(64);
    engine.throwInBlock = true;
    const unsigned entry = original & ~flushBits;
    _mm_setcsr(entry);
    HostBlock block(64);
    EXPECT_THROW(Run(block), std::runtime_error);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(original);
    EXPECT_EQ(after & ~0x3Fu, entry & ~0x3Fu);
}

TEST_F(RebufferizerTest, DataChangesAndEngineOutputsPassThrough)
{
    Start(64);
    engine.outParams = {{5, 0, 0.25f}};
    engine.outMidi = {Midi(0x90, 70, 90, 3)};
    DataChange change(9);
    HostBlock block(64);
    change.AttachTo(block);
    ASSERT_TRUE(Run(block));
    ASSERT_EQ(engine.dataCalls.size(), 1u);
    EXPECT_EQ(engine.dataCalls[0], std::make_pair(9u, 4u));
    ASSERT_EQ(block.data.mNumOutputParams, 1u);
    EXPECT_FLOAT_EQ(block.data.mOutputParams[0].mValue, 0.25f);
    ASSERT_EQ(block.data.mNumOutputMidiEvents, 1u);
    EXPECT_EQ(block.data.mOutputMidiEvents[0].Data1(), 70);
}

TEST_F(RebufferizerTest, EngineOutputsReachTheHostOnlyFromBlocksThatMadeThem)
{
    // The engine keeps its last outputs readable; a host block that completes no engine block must not hand
    // them on a second time, one that completes any hands them on once.
    for (const uint32_t hostBlock : {16u, 32u, 48u, 64u, 100u, 128u, 200u})
    {
        FakeEngineV4 fresh;
        fresh.outParams = {{5, 0, 0.25f}};
        fresh.outMidi = {Midi(0x90, 70, 90, 3)};
        Rebufferizer r;
        ASSERT_TRUE(r.Init(fresh.Info()));
        r.SetBlockSize(64);
        for (int b = 0; b < 16; ++b)
        {
            HostBlock block(hostBlock);
            const size_t before = fresh.blocks.size();
            ASSERT_TRUE(r.ProcessV4(&block.data, &fresh));
            const uint32_t expected = fresh.blocks.size() > before ? 1 : 0;
            EXPECT_EQ(block.data.mNumOutputParams, expected) << "host block " << hostBlock << " #" << b;
            EXPECT_EQ(block.data.mNumOutputMidiEvents, expected) << "host block " << hostBlock << " #" << b;
        }
    }

    // Data changes reach the engine at once, so what it has to say about them is passed on even without a
    // block.
    Start(64);
    engine.outParams = {{5, 0, 0.5f}};
    DataChange change(9);
    HostBlock block(16);
    change.AttachTo(block);
    ASSERT_TRUE(Run(block));
    EXPECT_TRUE(engine.blocks.empty());
    ASSERT_EQ(block.data.mNumOutputParams, 1u);
    EXPECT_FLOAT_EQ(block.data.mOutputParams[0].mValue, 0.5f);
}

} // namespace
