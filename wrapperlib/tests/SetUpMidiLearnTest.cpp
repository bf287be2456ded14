// The host's changes of the "MIDI CC helper " parameters reach the parameters learned to those controllers,
// with range, relative mode and takeover; takeover restarts with the transport; mapped destinations of a
// source; and the timer writes out what the engines' audio thread could only record.
#include "MixerTestSupport.h"
#include "basictools/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <atomic>
#include <thread>

using namespace MixerTest;
using Velquin::JuceVelquinLib::TakeoverMode;
using Velquin::Processor::VelquinProcessData;
namespace Midi = Velquin::JuceVelquinLib;

namespace {

// Where the helpers start among slot 0's host parameters (past the described ones).
constexpr std::uint32_t kFirstHelper = 1000;
constexpr std::int32_t kControllersPerChannel = Midi::MidiAssignmentConfig::kNbControllersPerChannel;

std::uint32_t Helper(std::int32_t cc, std::int32_t channel)
{
    return kFirstHelper + static_cast<std::uint32_t>(channel * kControllersPerChannel + cc);
}

// Ends that the configuration stores exactly (steps of 1/127).
float Step(int step)
{
    return static_cast<float>(step) / 127.f;
}

// The audio path with a MIDI learn state and slot 0's helpers in place.
struct LearnPath
{
    LearnPath()
    {
        path.controller->midi = &midi;
        InstrumentParamDescArray::Instance().EnsureInstrument(0).mFirstMIDIHelper = kFirstHelper;
    }

    // Runs slot `slot`'s set-up on the host's changes; the engine changes it queued.
    std::vector<ProcessorParamChange> SetUp(HostParamChanges& changes, std::uint32_t slot = 0, bool offline = false,
                                            bool* result = nullptr)
    {
        RecordTables tables;
        VelquinProcessData record = tables.Record();
        record.mTransport.mOffline = offline ? 1 : 0;
        HostBlock host(64);
        host.data.inputParameterChanges = &changes;
        const bool ok = path.processData->SetUpVelquinProcessData(host.data, record, slot, *path.manager);
        if (result)
            *result = ok;
        std::vector<ProcessorParamChange> queued(record.mParamChanges, record.mParamChanges + record.mNumParamChanges);
        path.processData->TearDownVelquinProcessData(record, host.data, slot, *path.manager);
        return queued;
    }
    std::vector<ProcessorParamChange> SetUpOne(std::uint32_t id, double value, std::int32_t offset = 0,
                                               bool offline = false)
    {
        HostParamChanges changes;
        changes.Add(id, offset, value);
        return SetUp(changes, 0, offline);
    }

    // The engine value of a normalised value of a described parameter.
    float EngineValue(std::uint32_t globalId, float normalized)
    {
        ProcessorParamChange packet;
        const ParamDescriptor& desc = path.controller->GetParamDescProxy().GetDescriptorFromParamId(globalId);
        EXPECT_TRUE(path.manager->GetHandler(GetSlotFromParamId(globalId))->CreateParameterPacket(desc, normalized, packet));
        return packet.mValue;
    }
    float Snapshot(std::uint32_t globalId) { return path.processData->GetSnapshotValue(globalId); }

    AudioPath path;
    TestMidiManager midi;
};

} // namespace

TEST(SetUpMidiLearnTest, LearnedControllersDriveTheirAssignedParameterWithinItsRange)
{
    struct Case
    {
        std::int32_t cc, channel;
        std::uint32_t target;
        int minStep, maxStep;
        double point;
    };
    const Case cases[] = {
        {7, 0, VstId(0, kMix), 0, 127, 0.25},
        {3, 2, VstId(0, kDepth), 32, 96, 0.5},      // min + (max - min) x value
        {129, 15, VstId(0, kRate), 127, 0, 0.25},   // the last helper (pitch bend, channel 16); a reversed range
        {0, 0, VstId(0, kFeedback), 0, 127, 1.0},   // the first helper
    };
    LearnPath learn;
    for (const Case& c : cases)
        learn.midi.Assign(c.cc, c.channel, c.target, Step(c.minStep), Step(c.maxStep));
    for (const Case& c : cases)
    {
        const float expected =
            Step(c.minStep) + (Step(c.maxStep) - Step(c.minStep)) * static_cast<float>(c.point);
        const auto queued = learn.SetUpOne(Helper(c.cc, c.channel), c.point, 17);
        ASSERT_EQ(queued.size(), 1u) << c.cc;
        EXPECT_FLOAT_EQ(learn.Snapshot(c.target), expected) << c.cc;
        EXPECT_EQ(queued[0].mId, learn.path.controller->GetParamDescProxy().GetDescriptorFromParamId(c.target).mPlugInParamId)
            << c.cc;
        EXPECT_EQ(queued[0].mOffset, 17);
        EXPECT_FLOAT_EQ(queued[0].mValue, learn.EngineValue(c.target, expected)) << c.cc;
    }
}

TEST(SetUpMidiLearnTest, ControllersWithoutAssignmentOrLearnStateReachNothing)
{
    PathLog log;
    LearnPath learn;
    learn.midi.Assign(7, 0, VstId(1, kMix));

    bool result = false;
    HostParamChanges changes;
    changes.Add(Helper(8, 0), 0, 0.5);  // nothing learned on it
    changes.Add(Helper(7, 1), 0, 0.5);  // learned on channel 1 only
    EXPECT_TRUE(learn.SetUp(changes, 0, false, &result).empty());
    EXPECT_TRUE(result);
    EXPECT_FALSE(log.Contains("error paramid unknown"));

    // A target in slot 1 is sent by slot 1's set-up alone.
    HostParamChanges learned;
    learned.Add(Helper(7, 0), 0, 0.5);
    EXPECT_TRUE(learn.SetUp(learned, 0).empty());
    EXPECT_EQ(learn.SetUp(learned, 1).size(), 1u);

    // A parameter learned, then its description gone: refused like any unknown parameter.
    learn.midi.Assign(9, 0, VstId(0, 500));
    HostParamChanges unknown;
    unknown.Add(Helper(9, 0), 0, 0.5);
    EXPECT_TRUE(learn.SetUp(unknown, 0, false, &result).empty());
    EXPECT_FALSE(result);
    EXPECT_EQ(learn.path.processData->GetDrops().Total(AudioThreadDrops::kUnknownParam), 1u);

    learn.path.controller->midi = nullptr;
    EXPECT_TRUE(learn.SetUp(learned, 1).empty());
}

TEST(SetUpMidiLearnTest, RelativeControllersStepFromTheLastValueSentAndStayInRange)
{
    LearnPath learn;
    const std::uint32_t mix = VstId(0, kMix);
    const float min = Step(16), max = Step(127);
    learn.midi.Assign(20, 0, mix, min, max, true);
    const float centre = 64.f / 127.f;
    struct Case
    {
        float before;
        double point;
        float expected;
    };
    for (const Case& c : {Case{0.5f, centre, 0.5f},                                      // centre: no move
                          Case{0.5f, 1.0, 0.5f + (1.f - centre) * (max - min)},          // up one full step
                          Case{0.7f, 1.0, max},                                          // clamped at max
                          Case{0.2f, 0.0, min}})                                         // clamped at min
    {
        learn.path.processData->SetSnapshotValue(mix, c.before);
        const auto queued = learn.SetUpOne(Helper(20, 0), c.point);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_NEAR(learn.Snapshot(mix), c.expected, 1e-6f) << c.before << " " << c.point;
    }
}

TEST(SetUpMidiLearnTest, TakeoverHoldsBackAControllerUntilItCatchesTheParameterExceptOffline)
{
    LearnPath learn;
    const std::uint32_t mix = VstId(0, kMix);
    learn.midi.Assign(1, 0, mix, 0.f, 1.f, false, Midi::eTakeoverHook);
    learn.path.processData->SetSnapshotValue(mix, 0.2f);

    // Held back while far from the parameter; crossing it catches it, and from then on the controller
    // drives it.
    EXPECT_TRUE(learn.SetUpOne(Helper(1, 0), 0.8).empty());
    EXPECT_TRUE(learn.SetUpOne(Helper(1, 0), 0.6).empty());
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 0.2f);
    EXPECT_EQ(learn.SetUpOne(Helper(1, 0), 0.1).size(), 1u);
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 0.1f);
    EXPECT_EQ(learn.SetUpOne(Helper(1, 0), 0.7).size(), 1u);
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 0.7f);

    // Moved by something else: held back again, except offline, which never waits.
    learn.path.processData->SetSnapshotValue(mix, 0.2f);
    EXPECT_TRUE(learn.SetUpOne(Helper(1, 0), 0.9).empty());
    EXPECT_EQ(learn.SetUpOne(Helper(1, 0), 0.9, 0, true).size(), 1u);
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 0.9f);

    // The old relative protocol: 1..63 step up from the centre, 65..127 down.
    learn.midi.Assign(2, 0, mix, 0.f, 1.f, false, Midi::eTakeoverLegacyRelative);
    ASSERT_EQ(learn.SetUpOne(Helper(2, 0), 2.0 / 128.0).size(), 1u);
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 66.f / 127.f);
    ASSERT_EQ(learn.SetUpOne(Helper(2, 0), 66.0 / 128.0).size(), 1u);
    EXPECT_FLOAT_EQ(learn.Snapshot(mix), 62.f / 127.f);
}

TEST(SetUpMidiLearnTest, TakeoverStartsAfreshWhenTheTransportStarts)
{
    LearnPath learn;
    const std::uint32_t mix = VstId(0, kMix);
    learn.midi.Assign(1, 0, mix, 0.f, 1.f, false, Midi::eTakeoverHook);
    learn.path.controller->GetControllerState().mProcessCalled = true;
    auto block = [&](bool playing, double cc = -1.0, double direct = -1.0) {
        HostParamChanges changes;
        if (direct >= 0.0)
            changes.Add(mix, 0, direct);
        if (cc >= 0.0)
            changes.Add(Helper(1, 0), 0, cc);
        Steinberg::Vst::ProcessContext context{};
        context.sampleRate = 44100.0;
        context.state = playing ? Steinberg::Vst::ProcessContext::kPlaying : 0;
        HostBlock host(64);
        host.data.processContext = &context;
        host.data.inputParameterChanges = &changes;
        learn.path.mixer->Process(host.data);
        float value = -1.f;
        learn.path.manager->GetHandler(0)->GetParameterValue(TessarinQEngine::kMix, &value);
        return value;
    };
    const float at05 = learn.EngineValue(mix, 0.5f), at09 = learn.EngineValue(mix, 0.9f),
                at03 = learn.EngineValue(mix, 0.3f);

    EXPECT_FLOAT_EQ(block(false, -1.0, 0.5), at05);
    EXPECT_FLOAT_EQ(block(false, 0.5), at05); // on the parameter: caught
    EXPECT_FLOAT_EQ(block(false, 0.9), at09);
    block(true);                              // the transport starts: the controller must catch up again
    EXPECT_FLOAT_EQ(block(true, 0.3), at09);
    EXPECT_FLOAT_EQ(block(true, 0.9), at09);  // caught again
    block(true);                              // still playing: nothing restarts
    EXPECT_FLOAT_EQ(block(true, 0.3), at03);
    block(false);                             // stopped, then started again
    EXPECT_FLOAT_EQ(block(true, 0.9), at03);
}

namespace {

// A mapping manager whose sources drive fixed destinations: destination j takes value x (j + 1) / 8.
class DestinationsMapper : public FakeMapper
{
public:
    void PushMappedDestinationValues(std::uint32_t sourceId, const ParamValue& value,
                                     std::vector<MappedDestinationValue>& out, const std::vector<std::uint64_t>& base,
                                     std::vector<MappingScratchRecord>&) override
    {
        ++pushes;
        seenBase = base;
        out.clear();
        if (sourceId != source)
            return;
        for (std::size_t j = 0; j < destinations.size(); ++j)
            out.emplace_back(destinations[j], Destination(value.GetFloat(), j));
    }
    // What the test put in baseCache, published as the manager publishes its cache.
    const BaseValuePublisher& GetBaseValues() const override
    {
        if (published != baseCache)
        {
            published = baseCache;
            baseValues.Publish(std::make_unique<const BaseValueSnapshot>(BaseValueSnapshot{baseCache}));
        }
        return baseValues;
    }

    static float Destination(float value, std::size_t j) { return value * static_cast<float>(j + 1) / 8.f; }

    std::uint32_t source = 0;
    std::vector<std::uint32_t> destinations;
    std::vector<std::uint64_t> baseCache;
    std::vector<std::uint64_t> seenBase;
    mutable std::vector<std::uint64_t> published;
};

} // namespace

TEST(SetUpMidiLearnTest, MappedDestinationsFollowTheSourceGroupedByDestination)
{
    LearnPath learn;
    DestinationsMapper mapper;
    learn.path.controller->mapper = &mapper;
    const std::uint32_t mix = VstId(0, kMix);
    InstrumentParamDesc& slot0 = InstrumentParamDescArray::Instance().EnsureInstrument(0);
    slot0.mVstParamDescriptors[kMix].mMappable = true;
    slot0.mVstParamDescriptors[kMix].mMapAssignable = true;
    // "CPU" is not sent itself but drives Waveform reversed.
    slot0.mInternalParamDescriptors[kCpuParam].mReversedLinkMasterId = static_cast<std::int32_t>(VstId(0, kWaveform));
    mapper.source = mix;
    mapper.destinations = {VstId(0, kRate), VstId(1, kRate), VstId(0, kDepth), InternalId(0, kKeyNote0),
                           InternalId(0, kCpuParam), VstId(0, kFeedback)};
    mapper.baseCache = {0x100000001ull, 0x200000002ull};
    // What this slot's engine takes, in the mapper's order: slot 1 and the unsent note are dropped.
    const std::uint32_t kept[] = {VstId(0, kRate), VstId(0, kDepth), VstId(0, kWaveform), VstId(0, kFeedback)};
    const std::size_t keptIndex[] = {0, 2, 4, 5};

    HostParamChanges changes;
    changes.Add(mix, 0, 0.25);
    changes.Add(mix, 40, 0.75);
    const auto queued = learn.SetUp(changes);
    ASSERT_EQ(queued.size(), 2u + 4u * 2u);
    EXPECT_EQ(mapper.seenBase, mapper.baseCache);
    const float points[] = {0.25f, 0.75f};
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t i = 0; i < 2; ++i)
        {
            const ProcessorParamChange& change = queued[2 + j * 2 + i];
            float value = DestinationsMapper::Destination(points[i], keptIndex[j]);
            if (kept[j] == VstId(0, kWaveform))
                value = 1.f - value;
            const ParamDescriptor& desc = learn.path.controller->GetParamDescProxy().GetDescriptorFromParamId(kept[j]);
            EXPECT_EQ(change.mId, static_cast<std::uint32_t>(desc.mPlugInParamId)) << j << " " << i;
            EXPECT_EQ(change.mOffset, i == 0 ? 0 : 40);
            EXPECT_FLOAT_EQ(change.mValue, learn.EngineValue(kept[j], value)) << j << " " << i;
            if (i == 1)
            {
                EXPECT_FLOAT_EQ(learn.Snapshot(kept[j]), value) << j;
            }
        }

    // A mappable source that may not be assigned to a mapping drives its destinations only from a
    // learned controller.
    slot0.mVstParamDescriptors[kMix].mMapAssignable = false;
    EXPECT_EQ(learn.SetUp(changes).size(), 2u);
    learn.midi.Assign(5, 0, mix);
    HostParamChanges fromController;
    fromController.Add(Helper(5, 0), 8, 0.5);
    EXPECT_EQ(learn.SetUp(fromController).size(), 1u + 4u);
}

TEST(SetUpMidiLearnTest, TheTimerWritesOutWhatTheAudioThreadCouldOnlyRecord)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LearnPath learn;
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        learn.path.manager->GetHandler(slot)->GetRebufferizer().GetReport().Raise(
            DeferredReport::kStandardOutput, "refused on slot %u", slot);
    Velquin::Testing::LogCapture log("process notice\n");
    const int ticks = learn.path.controller->engineOutputTicks.load();
    AudioPath::RunMessageLoopUntil([&] { return learn.path.controller->engineOutputTicks.load() > ticks; });
    for (const char* text : {"refused on slot 0", "refused on slot 1", "refused on slot 2"})
        EXPECT_EQ(log.Matching(text).size(), 1u) << text;
}

// The controller thread edits MIDI learn while the audio thread resolves learned controllers and the
// message thread's timer runs (run again under ThreadSanitizer).
TEST(SetUpMidiLearnTsan, ControllerAssignsWhileTheAudioThreadResolves)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LearnPath learn;
    learn.path.controller->GetControllerState().mProcessCalled = true;
    learn.midi.Assign(1, 0, VstId(0, kMix), 0.f, 1.f, false, Midi::eTakeoverHook);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        HostParamChanges changes;
        for (std::int32_t cc = 0; cc < 4; ++cc)
            changes.Add(Helper(cc, 0), 0, 0.25 * cc);
        Steinberg::Vst::ProcessContext context{};
        context.sampleRate = 44100.0;
        for (int i = 0; !stop.load(); ++i)
        {
            context.state = (i / 8) % 2 ? Steinberg::Vst::ProcessContext::kPlaying : 0;
            HostBlock host(128);
            host.data.processContext = &context;
            host.data.inputParameterChanges = &changes;
            learn.path.mixer->Process(host.data);
            ++blocks;
        }
    });
    std::thread controller([&] {
        const std::uint32_t targets[] = {VstId(0, kDepth), VstId(1, kRate), VstId(2, kFeedback), VstId(0, kMix)};
        for (int i = 0; i < 200; ++i)
        {
            const std::int32_t cc = i % 4;
            learn.midi.Assign(cc, 0, targets[(i / 4) % 4], 0.f, Step(64 + i % 64), i % 3 == 0,
                              static_cast<TakeoverMode>(i % 5));
            learn.midi.ResetTakeover(cc, 0);
            if (i % 50 == 25)
                learn.path.manager->SetPlugInOnSlot(2, 2, 0);
        }
    });
    AudioPath::RunMessageLoopUntil([&] { return blocks.load() > 200; }, 10000);
    controller.join();
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 200);
}
