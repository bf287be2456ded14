// What the tear-down of an engine block hands on: the engine's outputs and messages to the controller
// as their parameters, in order; data changes back for release; feedback values to their streams.
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace MixerTest;
using Velquin::Processor::ProcessorParamData;
using Velquin::Processor::VelquinProcessData;

namespace {

using Velquin::WrapperLib::AudioThreadDrops;

// Gives the running total for one kind of drop. The total is not reset between steps, so the tests
// read it before and after a tear-down and compare the difference.
std::uint64_t Drops(AudioPath& path, AudioThreadDrops::Kind kind)
{
    return path.processData->GetDrops().Total(kind);
}

constexpr std::uint32_t kInternalEngineId = 7;      // small: in the engine-id table
constexpr std::uint32_t kMapOnlyEngineId = 20000;   // beyond the engine-id table: only in the map

// Waveform becomes a list of three items, KeyboardNote1 and CPU answer two more engine ids.
void PrepareSlot(std::uint32_t slot)
{
    // Works on the descriptor array shared through Instance(), so the bindings made here stay in
    // place after the helper returns.
    InstrumentParamDesc& instrument = InstrumentParamDescArray::Instance().EnsureInstrument(slot);
    ParamDescriptor& waveform = instrument.mVstParamDescriptors[kWaveform];
    // The list has to be attached first: the two assignments below write through mItemList.
    waveform.AttachNewItemList(instrument);
    waveform.mItemList->mItemNames = {"Sine", "Triangle", "Square"};
    waveform.mItemList->mProcessorValues = {0, 1, 2};
    waveform.mIsDiscrete = true;
    // An internal parameter is addressed by its position with kInternalParamBit set. A failing
    // ASSERT in this helper leaves only the helper; the calling test carries on.
    ASSERT_TRUE(instrument.SetDescriptorPlugInsBinding(kKeyNote0 | kInternalParamBit, kInternalEngineId));
    ASSERT_TRUE(instrument.SetDescriptorPlugInsBinding(kCpuParam | kInternalParamBit, kMapOnlyEngineId));
}

// One engine output and what should become of it. When found is false the test reads none of the
// fields after it, so the unknown rows just hold zeros there.
struct OutputCase
{
    std::uint32_t engineId;
    float engineValue;
    bool found;
    bool internal;
    std::uint32_t position;
    // A discrete parameter arrives as the place of one of its items. Three items sit at 0, 0.5 and
    // 1, so the waveform rows expect 0.1 to arrive as 0, 0.4 as 0.5 and 0.9 as 1.
    float value; // what the controller gets
};

// Engine ids the table knows (continuous, discrete, internal), one only the map knows, and unknown
// ones: a hole below the engine's ids, one past the table, a negative one, one far beyond.
const OutputCase kOutputCases[] = {
    {TessarinQEngine::kRate, 0.25f, true, false, kRate, 0.25f},
    {TessarinQEngine::kWaveform, 0.1f, true, false, kWaveform, 0.f},
    {TessarinQEngine::kWaveform, 0.4f, true, false, kWaveform, 0.5f},
    {TessarinQEngine::kWaveform, 0.9f, true, false, kWaveform, 1.f},
    {kInternalEngineId, 0.75f, true, true, kKeyNote0, 0.75f},
    {kMapOnlyEngineId, 0.125f, true, true, kCpuParam, 0.125f},
    {0, 0.5f, false, false, 0, 0.f},
    {TessarinQEngine::kLfoOut + 1, 0.5f, false, false, 0, 0.f},
    {16383, 0.5f, false, false, 0, 0.f},
    {0xFFFFFFFFu, 0.5f, false, false, 0, 0.f},
    {1u << 20, 0.5f, false, false, 0, 0.f},
};

// The position alone does not name a parameter: the internal flag decides which of the two id
// forms the controller is expected to see for it.
std::uint32_t ExpectedId(std::uint32_t slot, const OutputCase& c)
{
    return c.internal ? InternalId(slot, c.position) : VstId(slot, c.position);
}

} // namespace

TEST(TearDownTest, EngineOutputsReachTheControllerAsTheirParametersInOrder)
{
    PathLog log;
    AudioPath path;
    HostBlock host(64);
    // All slots share one path and one controller, so each pass compares against counts taken just
    // before its own tear-down.
    for (std::uint32_t slot = 0; slot < 3; ++slot)
    {
        PrepareSlot(slot);
        path.processData->timerCallback(); // no report left waiting from before
        std::vector<ProcessorParamChange> outputs;
        std::vector<std::string> bytes;
        for (const OutputCase& c : kOutputCases)
        {
            outputs.push_back({c.engineId, 3, c.engineValue});
            bytes.push_back("message " + std::to_string(c.engineId));
        }
        // Filled only after bytes is complete: the messages keep raw pointers into those strings,
        // and a later push_back could move the strings and leave the pointers dangling.
        std::vector<ProcessorParamData> messages(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
        {
            messages[i].mId = kOutputCases[i].engineId;
            messages[i].mSize = bytes[i].size();
            messages[i].mData = bytes[i].data();
        }

        RecordTables tables;
        VelquinProcessData record = tables.Record();
        record.mNumSamples = 64;
        record.mOutputParams = outputs.data();
        record.mNumOutputParams = static_cast<std::uint32_t>(outputs.size());
        record.mOutputMessages = messages.data();
        record.mNumOutputMessages = static_cast<std::uint32_t>(messages.size());
        // Both baselines are taken after the flushing tick above and before the tear-down, so what
        // is measured below belongs to this slot's record alone.
        const std::size_t callsBefore = path.controller->Calls().size();
        const std::uint64_t unknownBefore = Drops(path, AudioThreadDrops::kUnknownEngineParam);
        ASSERT_TRUE(path.processData->TearDownVelquinProcessData(record, host.data, slot, *path.manager));
        // The record is passed by reference and its counts are set to zero on hand-over, also for
        // the entries whose engine id was not found.
        EXPECT_EQ(record.mNumOutputParams, 0u);
        EXPECT_EQ(record.mNumOutputMessages, 0u);
        // The tear-down only hands the entries on; this tick, called by hand here, drains them
        // before the controller's calls are read.
        path.processData->timerCallback();

        // Messages are drained before values; each list keeps the engine's order.
        std::vector<SetCall> calls = path.controller->Calls();
        // Cuts off the calls of earlier slots, so that index 0 is the first call this pass caused.
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
        std::size_t next = 0;
        std::uint64_t unknown = 0;
        // The outer loop carries the expected order: false walks the messages, true the values. An
        // unknown id advances i but not next. Six of the eleven rows are found, so each slot ends
        // with 12 calls and 10 unknown ids, the five unknown rows being counted once per list.
        for (bool values : {false, true})
            for (std::size_t i = 0; i < std::size(kOutputCases); ++i)
            {
                const OutputCase& c = kOutputCases[i];
                if (!c.found)
                {
                    ++unknown;
                    continue;
                }
                // Must stop the test, not just report: the next line indexes calls with next.
                ASSERT_LT(next, calls.size()) << slot << " " << c.engineId;
                const SetCall& call = calls[next++];
                EXPECT_EQ(call.origin, kOriginEngine);
                EXPECT_EQ(call.id, ExpectedId(slot, c)) << slot << " " << c.engineId;
                if (values)
                {
                    ASSERT_TRUE(call.value.IsFloat()) << c.engineId;
                    EXPECT_FLOAT_EQ(call.value.GetFloat(), c.value) << slot << " " << c.engineId;
                }
                else
                {
                    ASSERT_TRUE(call.value.IsData()) << c.engineId;
                    const ParamValue& got = call.value;
                    // Compares exactly GetSize() bytes. The message was sent with the string's
                    // size, so no terminator travels with it.
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.GetData()), got.GetSize()), bytes[i]);
                }
            }
        // Catches surplus calls, which the walk above would not notice.
        EXPECT_EQ(next, calls.size()) << slot;
        // Every unknown id is counted; the drain tick reported them.
        EXPECT_EQ(Drops(path, AudioThreadDrops::kUnknownEngineParam) - unknownBefore, unknown) << slot;
        EXPECT_TRUE(log.Contains("Audio Engine parameter not found on processor: ")) << slot;
    }
}

// Each list the engine filled goes where it goes whatever the others hold (the usual block fills few of
// them), and an earlier overflow still holds the values back.
TEST(TearDownTest, EachListTheEngineFilledIsHandedOnWhateverTheOthers)
{
    PathLog log;
    AudioPath path;
    HostBlock host(64);
    constexpr std::uint32_t kSlot = 1;
    // One combination of filled lists. Each flag only sets a count to zero or not; the record's
    // pointers are filled in for every row.
    struct Case
    {
        bool outputs, messages, data;
        // With 2 the engine offers one stream more than the slot takes.
        std::uint32_t streams; // the slot has one
        bool overflow;
    };
    const Case cases[] = {
        {false, false, false, 1, false}, {true, false, false, 1, false}, {false, true, false, 1, false},
        {false, false, true, 1, false},  {true, true, true, 1, false},   {true, true, true, 0, false},
        {true, false, false, 2, false},  {true, true, false, 1, true},   {false, false, false, 0, false},
    };
    // A rising ramp from 0 to 0.63, so that shifted or repeated samples would fail the byte
    // comparison further down.
    std::vector<float> feedback(64);
    for (std::size_t i = 0; i < feedback.size(); ++i)
        feedback[i] = static_cast<float>(i) * 0.01f;
    // Both entries point at the same buffer; the record's stream count decides how many of them
    // are offered.
    std::vector<float*> streams(2, feedback.data());
    // Larger than one block of 64, so values left over from an earlier row would show up as a
    // count above 64.
    std::vector<float> read(256);
    FeedbackStream* stream = path.processData->GetFeedbackStream(kSlot, 0);
    ASSERT_NE(stream, nullptr);
    stream->GetWaiting(); // read once, as a display does: the stream keeps values from now on

    for (const Case& c : cases)
    {
        // Spells the row as digits for failure messages: all three lists with one stream and no
        // overflow gives "11110".
        const std::string label = std::to_string(c.outputs) + std::to_string(c.messages) + std::to_string(c.data) +
                                  std::to_string(c.streams) + std::to_string(c.overflow);
        // 0.375 is exact in a float and the value is expected back unchanged, which is why it can
        // be compared with plain equality below.
        ProcessorParamChange output{TessarinQEngine::kDepth, 0, 0.375f};
        std::string text = "engine says " + label;
        ProcessorParamData message;
        message.mId = TessarinQEngine::kReport;
        message.mSize = text.size();
        message.mData = text.data();
        // Data changes are freed by the message thread once released.
        std::array<ProcessorParamData, 2> data{};
        for (ProcessorParamData& d : data)
        {
            d.mId = TessarinQEngine::kReport;
            d.mSize = 4;
            // Comes from malloc because it ends in free, whichever side releases it. Both blocks
            // are allocated for every row, even when the record does not announce them.
            d.mData = std::malloc(4);
        }

        RecordTables tables;
        VelquinProcessData record = tables.Record();
        record.mNumSamples = 64;
        record.mOutputParams = &output;
        record.mNumOutputParams = c.outputs ? 1 : 0;
        record.mOutputMessages = &message;
        record.mNumOutputMessages = c.messages ? 1 : 0;
        record.mParamData = data.data();
        record.mNumParamData = c.data ? 2 : 0;
        record.mFeedbackStreams = streams.data();
        record.mNumFeedbackStreams = c.streams;
        // Set on every pass, to false as well, so the overflow row does not hold back the values
        // of the row after it.
        path.processData->SetOutputOverflowFlag(kSlot, c.overflow);
        const std::size_t callsBefore = path.controller->Calls().size();
        const std::uint64_t streamsBefore = Drops(path, AudioThreadDrops::kFeedbackStreams);
        const std::uint64_t heldBefore = Drops(path, AudioThreadDrops::kParamOutputQueueFull);

        ASSERT_TRUE(path.processData->TearDownVelquinProcessData(record, host.data, kSlot, *path.manager)) << label;
        EXPECT_EQ(record.mNumOutputParams, 0u) << label;
        EXPECT_EQ(record.mNumOutputMessages, 0u) << label;
        EXPECT_EQ(record.mNumParamData, 0u) << label;
        // The pointer is cleared as well as the count, even in rows where the count was zero from
        // the start.
        EXPECT_EQ(record.mParamData, nullptr) << label;
        QueueSet& set = path.processData->GetQueueSet(kSlot);
        // Handed-over data changes wait in this queue until the timer tick; after it the queue
        // must be empty again.
        EXPECT_EQ(set.mMessageReleaseQueue.read_available(), c.data ? 2u : 0u) << label;
        // The tear-down neither raises nor clears the flag.
        EXPECT_EQ(path.processData->GetOutputOverflowFlag(kSlot), c.overflow) << label;
        // Offering two streams counts as one drop for the block, not one for each stream.
        EXPECT_EQ(Drops(path, AudioThreadDrops::kFeedbackStreams) - streamsBefore, c.streams > 1 ? 1u : 0u) << label;
        // Values held back by an earlier overflow are counted as dropped.
        EXPECT_EQ(Drops(path, AudioThreadDrops::kParamOutputQueueFull) - heldBefore, c.overflow && c.outputs ? 1u : 0u)
            << label;
        // With two streams offered nothing is written at all, not even the first one. Only a count
        // of exactly one delivers the 64 values.
        const std::size_t written = stream->Read(read.data(), read.size());
        EXPECT_EQ(written, c.streams == 1 ? feedback.size() : 0u) << label;
        if (written == feedback.size())
        {
            EXPECT_EQ(std::memcmp(read.data(), feedback.data(), written * sizeof(float)), 0) << label;
        }

        path.processData->timerCallback();
        // Rows that did not announce the data still own both blocks and free them here. Doing so
        // after a hand-over would free them twice. The test asks c.data because the record's own
        // count is zero by now.
        if (!c.data)
            for (ProcessorParamData& d : data)
                std::free(d.mData);
        EXPECT_EQ(set.mMessageReleaseQueue.read_available(), 0u) << label;
        const std::vector<SetCall> calls = path.controller->Calls();
        std::vector<SetCall> mine(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end());
        std::size_t next = 0;
        // At most two calls are expected, the message before the value. The message also arrives
        // in the overflow row; only the value is held back there.
        if (c.messages)
        {
            ASSERT_LT(next, mine.size()) << label;
            EXPECT_EQ(mine[next].id, InternalId(kSlot, kReport)) << label;
            ASSERT_TRUE(mine[next].value.IsData()) << label;
            const ParamValue& got = mine[next].value;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.GetData()), got.GetSize()), text) << label;
            ++next;
        }
        if (c.outputs && !c.overflow)
        {
            ASSERT_LT(next, mine.size()) << label;
            EXPECT_EQ(mine[next].id, VstId(kSlot, kDepth)) << label;
            EXPECT_EQ(mine[next].value.GetFloat(), 0.375f) << label;
            ++next;
        }
        EXPECT_EQ(next, mine.size()) << label;
    }
    EXPECT_TRUE(log.Contains("Too many feedback streams in the engine"));
}
