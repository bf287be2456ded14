// The slot mixer on the stand-in engine in three slots: order, inter-slot audio, busy slots, read-back,
// CPU load and offline processing.
#include "MixerTestSupport.h"

#include "EngineAllocationCounter.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <functional>

using namespace MixerTest;

namespace {

// Index of the first output sample that is not silent, -1 when none.
long FirstSound(const std::vector<float>& samples, long offset)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-6f)
            return offset + static_cast<long>(i);
    return -1;
}

// Runs blocks of constant input until `total` samples; the first sounding output sample.
long RunUntilSound(AudioPath& path, std::uint32_t block, long total)
{
    long onset = -1;
    for (long done = 0; done < total; done += block)
    {
        HostBlock host(block);
        host.Fill(0.5f);
        path.mixer->Process(host.data);
        if (onset < 0)
            onset = FirstSound(host.out[0], done);
    }
    return onset;
}

// Empties a slot's parameter output queue; the number of values that `counted` accepts.
std::uint32_t PopOutputs(AudioPath& path, std::uint32_t slot, const std::function<bool(const ProcessorParamChange&)>& counted)
{
    std::uint32_t found = 0;
    ProcessorParamChange change;
    while (path.processData->GetQueueSet(slot).mParamOutputQueue.pop(change))
        if (counted(change))
            ++found;
    return found;
}

std::uint32_t CpuPacketsOnSet0(AudioPath& path)
{
    return PopOutputs(path, 0, [](const ProcessorParamChange& change) { return change.mId == InternalId(0, kCpuParam); });
}

std::uint32_t ReadBacksOnSet0(AudioPath& path)
{
    return PopOutputs(path, 0, [](const ProcessorParamChange& change) { return change.mOffset == kReadBackOffset; });
}

} // namespace

TEST(MixerTest, SlotsRunLastToFirstAndCarryAudioThroughTheInterSlotBuffers)
{
    AudioPath path;
    ASSERT_EQ(path.manager->GetNbSlots(), 3u);
    // Each engine delays by its own latency plus one engine block of rebuffering. Slot 0 hears slot 1 in
    // the same host block only when slot 1 ran first: otherwise a whole host block more would pass.
    const long engineDelay = static_cast<long>(TessarinQEngine::kLatencySamples + TessarinQEngine::BlockSizeForRate(44100.f));
    const std::uint32_t block = 32;
    const long onset = RunUntilSound(path, block, 2048);
    EXPECT_GE(onset, 2 * engineDelay - 2);
    EXPECT_LT(onset, 2 * engineDelay + static_cast<long>(block));
    for (std::uint32_t slot : {1u, 2u})
        EXPECT_GT(std::fabs(path.mixer->GetInterSlotBuffer(slot, 0)[block - 1]), 1e-6f) << slot;
}

TEST(MixerTest, OnlySlotsInUseGetQueueSetsAndTheAudioPathNeverCreatesOne)
{
    {
        // One processor, and a manager made as the controller makes it: set 0 only, whatever runs.
        AudioPath path(1);
        ProcessDataManager data(1);
        data.SetUp(path.controller.get());
        PlugInsMixer mixer;
        mixer.SetUp(&data, path.manager.get(), static_cast<std::int32_t>(InternalId(0, kCpuParam)));
        mixer.SetSampleRate(44100.f);
        data.SetUpSlotValues(0);
        HostBlock host(64);
        host.Fill(0.5f);
        for (int i = 0; i < 4; ++i)
            mixer.Process(host.data);
        data.timerCallback();
        EXPECT_NE(data.FindQueueSet(0), nullptr);
        for (std::uint32_t set = 1; set < ProcessDataSizes::kQueueSets; ++set)
            EXPECT_EQ(data.FindQueueSet(set), nullptr) << set;
    }
    // An engine in a slot whose queues were never made gets no record; its set appears with the load.
    PathLog log;
    AudioPath path;
    ProcessDataManager data(1);
    data.SetUp(path.controller.get());
    RecordTables tables;
    Velquin::Processor::VelquinProcessData record = tables.Record();
    HostBlock host(64);
    EXPECT_FALSE(data.SetUpVelquinProcessData(host.data, record, 1, *path.manager));
    EXPECT_FALSE(data.TearDownVelquinProcessData(record, host.data, 1, *path.manager));
    EXPECT_EQ(data.FindQueueSet(1), nullptr);
    data.timerCallback();
    EXPECT_TRUE(log.Contains("a slot without its queue set: 1 on the audio thread"));
    data.ResizeFeedbackStreams(1, 1, 44100.f);
    ASSERT_NE(data.FindQueueSet(1), nullptr);
    EXPECT_EQ(data.FindQueueSet(1), &data.GetQueueSet(1));
    EXPECT_TRUE(data.SetUpVelquinProcessData(host.data, record, 1, *path.manager));
    EXPECT_EQ(record.mParamChanges, data.FindQueueSet(1)->mEngineParams.data());
    data.TearDownVelquinProcessData(record, host.data, 1, *path.manager);
}

TEST(MixerTest, AnEngineLoadedWithoutItsQueueSetGetsNoBlockAndTheReportSaysWhy)
{
    // The mixer looks each slot's queue set up itself. Slot 1's engine arrives after the mixer was set up
    // and without its set: it must not run (its inter-slot buffer stays silent) while slot 2 plays, and the
    // report names the slot.
    PathLog log;
    AudioPath path;
    ASSERT_TRUE(path.manager->SetPlugInOnSlot(-1, 1, 0));
    ProcessDataManager data(1);
    data.SetUp(path.controller.get());
    PlugInsMixer mixer;
    mixer.SetUp(&data, path.manager.get(), -1);
    ASSERT_EQ(data.FindQueueSet(1), nullptr);
    ASSERT_NE(data.FindQueueSet(2), nullptr);
    ASSERT_TRUE(path.manager->SetPlugInOnSlot(1, 1, 0));
    path.manager->InitBindingForSlot(1, kSavedInPreset);
    mixer.SetSampleRate(44100.f);
    for (std::uint32_t slot : {0u, 2u})
    {
        data.SetUpSlotValues(slot);
        data.ResizeFeedbackStreams(slot, 1, 44100.f);
    }
    ASSERT_EQ(data.FindQueueSet(1), nullptr);
    bool slot2Sounded = false;
    for (int block = 0; block < 64; ++block)
    {
        HostBlock host(32);
        host.Fill(0.5f);
        EXPECT_TRUE(mixer.Process(host.data));
        slot2Sounded = slot2Sounded || std::fabs(mixer.GetInterSlotBuffer(2, 0)[31]) > 1e-6f;
        for (std::uint32_t i = 0; i < 32; ++i)
            ASSERT_EQ(mixer.GetInterSlotBuffer(1, 0)[i], 0.f) << block;
    }
    EXPECT_TRUE(slot2Sounded);
    EXPECT_EQ(data.FindQueueSet(1), nullptr) << "the audio path never creates a set";
    data.timerCallback();
    EXPECT_TRUE(log.Contains("a slot without its queue set: "));
}

TEST(MixerTest, OneProcessorRunsOneSlotFromTheHostInputs)
{
    AudioPath path(1);
    ASSERT_EQ(path.manager->GetNbSlots(), 1u);
    const long engineDelay = static_cast<long>(TessarinQEngine::kLatencySamples + TessarinQEngine::BlockSizeForRate(44100.f));
    const long onset = RunUntilSound(path, 64, 1024);
    EXPECT_GE(onset, engineDelay - 2);
    EXPECT_LE(onset, engineDelay + 2);
}

TEST(MixerTest, BusySlotIsSkippedAndStaysSilentWithoutWaiting)
{
    AudioPath path;
    RunUntilSound(path, 128, 1024); // everything sounds
    path.manager->AcquireSlot(1);   // a preset load takes slot 1
    for (int i = 0; i < 8; ++i)
    {
        HostBlock host(128);
        host.Fill(0.5f);
        EXPECT_TRUE(path.mixer->Process(host.data)); // returns at once: nothing waits for the slot
        for (std::uint32_t s = 0; s < 128; ++s)
            ASSERT_EQ(path.mixer->GetInterSlotBuffer(1, 0)[s], 0.f);
        EXPECT_GT(std::fabs(path.mixer->GetInterSlotBuffer(2, 0)[127]), 1e-6f);
        if (i >= 2) // what slot 0 had already heard has left it
        {
            EXPECT_EQ(host.Energy(), 0.f) << i;
        }
    }
    path.manager->ReleaseSlot(1);
    EXPECT_GT(RunUntilSound(path, 128, 1024), 0);

    path.manager->AcquireSlot(0); // slot 0 held: no slot runs
    HostBlock host(128);
    EXPECT_FALSE(path.mixer->Process(host.data));
    path.manager->ReleaseSlot(0);
}

TEST(MixerTest, ReadBackEvery30MsAndCpuLoadEveryHalfSecondOfAudio)
{
    AudioPath path(3, 44100.f);
    EXPECT_EQ(path.mixer->GetReadBackInterval(), 1323);
    for (int block = 1; block <= 3; ++block)
    {
        HostBlock host(512);
        path.mixer->Process(host.data);
        EXPECT_EQ(ReadBacksOnSet0(path) > 0, block == 3) << block;
    }
    EXPECT_EQ(path.mixer->GetReadBackCounter(), 1536 - 1323);
    // Slot 0's LFO came back from the engine.
    const auto& values = path.manager->GetReadBackValues();
    ASSERT_EQ(values[0].mAlwaysForwarded.size(), 1u);
    EXPECT_EQ(values[0].mAlwaysForwarded[0].mEngineParamId, TessarinQEngine::kLfoOut);

    // 22050 samples: the 44th block of 512 crosses it.
    EXPECT_EQ(CpuPacketsOnSet0(path), 0u);
    for (int block = 4; block <= 44; ++block)
    {
        HostBlock host(512);
        path.mixer->Process(host.data);
        EXPECT_EQ(CpuPacketsOnSet0(path), block == 44 ? 1u : 0u) << block;
    }
    EXPECT_GT(path.mixer->GetCpuLoad(), 0.f);
}

TEST(MixerTest, OfflineProcessingSetsTheFlagAndSkipsReadBack)
{
    AudioPath path;
    auto* engine = new EngineTest::FakeEngineV4();
    PlugInsManagerTestAccess::SetFactory(*path.manager, 2, new EngineTest::FakeFactory(engine));
    ASSERT_TRUE(path.manager->SetPlugInOnSlot(2, 2, 0));

    Steinberg::Vst::ProcessContext context{};
    context.sampleRate = 48000.;
    context.tempo = 90.;
    context.state = Steinberg::Vst::ProcessContext::kTempoValid;
    for (auto mode : {Steinberg::Vst::kOffline, Steinberg::Vst::kRealtime})
    {
        ReadBacksOnSet0(path);
        for (int i = 0; i < 4; ++i)
        {
            HostBlock host(512);
            host.data.processMode = mode;
            host.data.processContext = &context;
            path.mixer->Process(host.data);
        }
        ASSERT_FALSE(engine->blocks.empty());
        EXPECT_EQ(engine->blocks.back().transport.mOffline, mode == Steinberg::Vst::kOffline ? 1 : 0);
        EXPECT_EQ(engine->blocks.back().transport.mTempo, 90.f);
        EXPECT_EQ(ReadBacksOnSet0(path) > 0, mode != Steinberg::Vst::kOffline);
        if (mode == Steinberg::Vst::kOffline)
        {
            EXPECT_EQ(path.mixer->GetReadBackCounter(), 0);
        }
    }
}

TEST(MixerTest, ABlockWithoutContextGivesTheDefaultTransportWhateverTheBlocksBefore)
{
    // The record is kept from block to block and slot to slot: a context that goes away must not leave its
    // transport behind, in any slot or interface version.
    for (const std::uint32_t version : {3u, 4u})
    {
        AudioPath path;
        auto* engine = new EngineTest::FakeEngineV4(version);
        PlugInsManagerTestAccess::SetFactory(*path.manager, 2, new EngineTest::FakeFactory(engine));
        ASSERT_TRUE(path.manager->SetPlugInOnSlot(2, 2, 0));

        Steinberg::Vst::ProcessContext context{};
        context.sampleRate = 48000.;
        context.tempo = 90.;
        context.projectTimeMusic = 12.;
        context.state = Steinberg::Vst::ProcessContext::kTempoValid | Steinberg::Vst::ProcessContext::kPlaying |
                        Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
        for (const bool withContext : {true, false, true, false})
        {
            engine->blocks.clear();
            for (int i = 0; i < 4; ++i)
            {
                HostBlock host(512);
                host.data.processContext = withContext ? &context : nullptr;
                path.mixer->Process(host.data);
            }
            ASSERT_FALSE(engine->blocks.empty()) << version;
            const EngineTest::BlockRecord& last = engine->blocks.back();
            using Velquin::Processor::ProcessorTransport;
            const ProcessorTransport expected = withContext ? ProcessorTransport{0, 48000.f, 90.f, 1} : ProcessorTransport{};
            EXPECT_EQ(last.transport.mSampleRate, expected.mSampleRate) << version << withContext;
            EXPECT_EQ(last.transport.mTempo, expected.mTempo) << version << withContext;
            EXPECT_EQ(last.transport.mPlaying, expected.mPlaying) << version << withContext;
            EXPECT_EQ(last.transport2.mTempo, expected.mTempo) << version << withContext;
            EXPECT_EQ(last.transport2.mPlaying, expected.mPlaying) << version << withContext;
            if (!withContext)
                EXPECT_EQ(last.position, 0.f) << version;
            else
                EXPECT_GT(last.position, 12.f) << version;
        }
    }
}

TEST(MixerTest, BlocksAbove4096AreRefusedAndEmptyBlocksKeepTheCpuLoadFinite)
{
    PathLog log;
    AudioPath path;
    HostBlock big(4097);
    EXPECT_FALSE(path.mixer->Process(big.data));
    path.processData->timerCallback();
    EXPECT_TRUE(log.Contains("PlugInsMixer : the requested buffer period is too high: 1 on the audio thread"));
    HostBlock edge(4096);
    EXPECT_TRUE(path.mixer->Process(edge.data));

    HostBlock empty(0);
    path.mixer->Process(empty.data);
    EXPECT_TRUE(std::isfinite(path.mixer->GetCpuLoad()));
}

TEST(MixerTest, SteadyStateAllocatesNothing)
{
    AudioPath path;
    path.controller->GetControllerState().mProcessCalled = true;
    // Learned controllers on every slot, in each way a value can be taken over.
    TestMidiManager midi;
    path.controller->midi = &midi;
    const std::uint32_t firstHelper = 1000;
    InstrumentParamDescArray::Instance().EnsureInstrument(0).mFirstMIDIHelper = firstHelper;
    midi.Assign(1, 0, VstId(0, kMix), 0.f, 1.f, false, JuceVelquinLib::eTakeoverHook);
    midi.Assign(2, 3, VstId(1, kDepth), 0.f, 1.f, true);
    midi.Assign(129, 15, VstId(2, kRate), 0.f, 1.f, false, JuceVelquinLib::eTakeoverLegacyRelative);
    midi.Assign(4, 0, VstId(0, kFeedback), 0.f, 1.f, false, JuceVelquinLib::eTakeoverScale);
    HostParamChanges changes;
    for (int i = 0; i < 16; ++i)
    {
        HostBlock warm(256);
        path.mixer->Process(warm.data);
    }
    for (int i = 0; i < 16; ++i)
    {
        // The controller side allocates for its own bookkeeping; the audio thread must not.
        const float value = 0.01f * static_cast<float>(i);
        for (std::uint32_t slot = 0; slot < 3; ++slot)
            path.processData->PushParamDataFromProcessorNotify(VstId(slot, kDepth), &value, sizeof(value), *path.manager);
        changes.Clear();
        changes.Add(VstId(0, kMix), 3, value);
        changes.Add(VstId(0, kMix), 100, 1.f - value);
        changes.Add(firstHelper + 1, 10, value);
        changes.Add(firstHelper + 3 * 130 + 2, 20, 1.f - value);
        changes.Add(firstHelper + 15 * 130 + 129, 30, value);
        changes.Add(firstHelper + 4, 40, 1.f - value);
        changes.Add(firstHelper + 4, 50, value);
        HostBlock host(256);
        host.Fill(0.25f);
        host.data.inputParameterChanges = &changes;
        EngineTest::CountAllocations count;
        path.mixer->Process(host.data);
        EXPECT_EQ(count.Count(), 0u) << i;
    }
}

// The read-back pushes onto the slots' output queues every 30 ms of audio: nothing allocated, whether the
// queues have room or the message thread has stopped draining them (then the values are counted as dropped).
TEST(MixerTest, ReadBackOntoTheOutputQueuesAllocatesNothing)
{
    AudioPath path(3, 44100.f);
    const std::uint64_t droppedBefore = path.processData->GetDrops().Total(AudioThreadDrops::kParamOutputQueueFull);
    HostBlock host(512);
    host.Fill(0.25f);
    // Far more blocks than the queue of slot 0 holds values (one output and a read-back every third block).
    for (int i = 0; i < 1200; ++i)
    {
        EngineTest::CountAllocations count;
        path.mixer->Process(host.data);
        ASSERT_EQ(count.Count(), 0u) << i;
    }
    EXPECT_GT(path.processData->GetDrops().Total(AudioThreadDrops::kParamOutputQueueFull), droppedBefore);
    EXPECT_GT(PopOutputs(path, 1, [](const ProcessorParamChange& change) { return change.mOffset == kReadBackOffset; }),
              0u);
}
