// Filling an engine block from the host block and the queues: the guarded edges.
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

using namespace MixerTest;
using Velquin::Processor::VelquinProcessData;

TEST(SetUpTest, ChannelCountsAreClampedToWhatTheTablesHold)
{
    PathLog log;
    AudioPath path;
    struct Case
    {
        std::uint32_t in, out, expectIn, expectOut;
    };
    for (const Case& c : {Case{2, 2, 2, 2}, Case{6, 2, 2, 2}, Case{2, 8, 2, 2}, Case{1, 1, 1, 1}})
    {
        RecordTables tables;
        VelquinProcessData record = tables.Record();
        HostBlock host(64, c.in, c.out);
        path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
        EXPECT_EQ(record.mNumInputs, c.expectIn) << c.in;
        EXPECT_EQ(record.mNumOutputs, c.expectOut) << c.out;
        EXPECT_EQ(tables.inputs[2], nullptr); // nothing written past two channels
        path.processData->TearDownVelquinProcessData(record, host.data, 0, *path.manager);
    }
    EXPECT_TRUE(log.Contains("nb of channels not supported: 6"));

    // Without an output bus nothing may be read from the input tables either.
    RecordTables tables;
    VelquinProcessData record = tables.Record();
    HostBlock host(64);
    host.data.numOutputs = 0;
    path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
    EXPECT_EQ(record.mNumInputs, 0u);
    EXPECT_EQ(record.mNumOutputs, 0u);
    EXPECT_TRUE(log.Contains("no output bus ..."));
}

TEST(SetUpTest, SlotsOutOfRangeAreRefused)
{
    PathLog log;
    AudioPath path(1);
    HostBlock host(64);
    for (std::uint32_t slot : {1u, 3u, 4u, 100u})
    {
        RecordTables tables;
        VelquinProcessData record = tables.Record();
        EXPECT_FALSE(path.processData->SetUpVelquinProcessData(host.data, record, slot, *path.manager)) << slot;
        EXPECT_FALSE(path.processData->TearDownVelquinProcessData(record, host.data, slot, *path.manager)) << slot;
    }
    EXPECT_TRUE(log.Contains("invalid processor slot id"));
}

TEST(SetUpTest, ReversedLinksReachTheMasterAndALoopEnds)
{
    PathLog log;
    AudioPath path;
    InstrumentParamDesc& slot0 = InstrumentParamDescArray::Instance().EnsureInstrument(0);
    // "CPU" (not sent) drives Mix reversed; the keyboard notes 1 and 2 drive each other.
    slot0.mInternalParamDescriptors[kCpuParam].mReversedLinkMasterId = static_cast<std::int32_t>(VstId(0, kMix));
    slot0.mInternalParamDescriptors[kKeyNote0].mReversedLinkMasterId = static_cast<std::int32_t>(InternalId(0, kKeyNote0 + 1));
    slot0.mInternalParamDescriptors[kKeyNote0 + 1].mReversedLinkMasterId = static_cast<std::int32_t>(InternalId(0, kKeyNote0));

    RecordTables tables;
    VelquinProcessData record = tables.Record();
    HostBlock host(64);
    path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
    EXPECT_TRUE(path.processData->AddParameterPacketOnAudioEngineQueue(record, *path.manager, InternalId(0, kCpuParam),
                                                                      0.25f, 7, false));
    ASSERT_EQ(record.mNumParamChanges, 1u);
    EXPECT_EQ(record.mParamChanges[0].mId, TessarinQEngine::kMix);
    EXPECT_EQ(record.mParamChanges[0].mValue, 0.75f);
    EXPECT_EQ(record.mParamChanges[0].mOffset, 7);

    EXPECT_FALSE(path.processData->AddParameterPacketOnAudioEngineQueue(record, *path.manager, InternalId(0, kKeyNote0),
                                                                       1.f, 0, false));
    EXPECT_TRUE(log.Contains("reversed link chain too long"));
    EXPECT_EQ(record.mNumParamChanges, 1u);
}

TEST(SetUpTest, KeyboardNotesNeedAFloatAndReachEveryQueueSet)
{
    AudioPath path;
    const std::uint16_t shortValue = 1;
    EXPECT_FALSE(path.processData->PushParamDataFromProcessorNotify(InternalId(0, kKeyNote0 + 60), &shortValue,
                                                                    sizeof(shortValue), *path.manager));
    EXPECT_FALSE(path.processData->PushParamDataFromProcessorNotify(InternalId(0, kKeyNote0 + 60), nullptr, 4,
                                                                    *path.manager));
    const float on = 1.f;
    EXPECT_TRUE(path.processData->PushParamDataFromProcessorNotify(InternalId(0, kKeyNote0 + 60), &on, sizeof(on),
                                                                   *path.manager));
    for (std::uint32_t set = 0; set < ProcessDataSizes::kQueueSets; ++set)
    {
        Velquin::Processor::ProcessorMidiEvent event;
        ASSERT_TRUE(path.processData->GetQueueSet(set).mMidiInputQueue.pop(event)) << set;
        EXPECT_EQ(event.Status(), 0x90);
        EXPECT_EQ(event.Data1(), 60);
        EXPECT_EQ(event.Data2(), 127);
    }
}

TEST(SetUpTest, HostChangesReachTheirSlotsEngineAndDataTooLongIsRefused)
{
    PathLog log;
    AudioPath path;
    HostParamChanges changes;
    changes.Add(VstId(2, kDepth), 10, 0.3);
    changes.Add(VstId(0, kDepth), 20, 0.6);
    HostBlock host(64);
    host.data.inputParameterChanges = &changes;
    for (std::uint32_t slot : {2u, 0u})
    {
        RecordTables tables;
        VelquinProcessData record = tables.Record();
        EXPECT_TRUE(path.processData->SetUpVelquinProcessData(host.data, record, slot, *path.manager));
        ASSERT_EQ(record.mNumParamChanges, 1u) << slot;
        EXPECT_EQ(record.mParamChanges[0].mId, TessarinQEngine::kDepth);
        EXPECT_EQ(record.mParamChanges[0].mOffset, slot == 2 ? 10 : 20);
        path.processData->TearDownVelquinProcessData(record, host.data, slot, *path.manager);
    }
    path.controller->GetControllerState().mProcessCalled = true;
    const double tooLong = 0.5;
    EXPECT_FALSE(path.processData->PushParamDataFromProcessorNotify(VstId(0, kDepth), &tooLong, sizeof(tooLong),
                                                                    *path.manager));
    EXPECT_TRUE(log.Contains("message and data size are not coherent for param Depth"));
}

TEST(SetUpTest, AManagerNeverSetUpFillsNoRecordAndTheEngineGetsNoBlock)
{
    PathLog log;
    AudioPath path;
    ProcessDataManager unbound;
    HostBlock host(64);
    RecordTables tables;
    VelquinProcessData record = tables.Record();
    EXPECT_FALSE(unbound.SetUpVelquinProcessData(host.data, record, 0, *path.manager));
    EXPECT_FALSE(log.Contains("you need to call setup first")) << "the audio thread does not log";

    // The mixer acts on it: no slot runs on such a record.
    PlugInsMixer mixer;
    mixer.SetUp(&unbound, path.manager.get(), -1);
    mixer.SetSampleRate(44100.f);
    EXPECT_FALSE(mixer.Process(host.data));
    EXPECT_TRUE(path.mixer->Process(host.data)) << "the same block through a set-up manager runs";

    // The next tick of the drain writes the report out.
    unbound.timerCallback();
    EXPECT_TRUE(log.Contains("you need to call setup first"));
}

TEST(SetUpTest, AKeptRecordGetsWhatAFreshOneGetsWhateverTheLayoutBefore)
{
    // The mixer keeps its record from block to block; stereo in and out take a shorter way. Every layout, in
    // any order, must leave the record as a fresh one would be.
    PathLog log;
    AudioPath path;
    enum Change
    {
        kNone,
        kNoSecondInput,
        kNoSecondOutput,
        kNoInputChannels,
        kSideChainBus,
        kTwoOutputBuses
    };
    struct Layout
    {
        std::uint32_t in, out;
        Change change;
    };
    const Layout layouts[] = {{2, 2, kNone},           {2, 2, kNoSecondInput}, {2, 2, kNone},
                              {2, 2, kNoSecondOutput}, {1, 2, kNone},          {2, 2, kNoInputChannels},
                              {2, 1, kNone},           {2, 2, kSideChainBus},  {2, 2, kTwoOutputBuses},
                              {3, 2, kNone},           {2, 2, kNone}};
    RecordTables keptTables;
    VelquinProcessData kept = keptTables.Record();
    for (std::size_t i = 0; i < std::size(layouts); ++i)
    {
        const Layout& layout = layouts[i];
        HostBlock host(64, layout.in, layout.out);
        Steinberg::Vst::AudioBusBuffers buses[2] = {host.inBus, host.inBus};
        Steinberg::Vst::AudioBusBuffers outputs[2] = {host.outBus, host.outBus};
        if (layout.change == kNoSecondInput)
            host.inPtr[1] = nullptr;
        if (layout.change == kNoSecondOutput)
            host.outPtr[1] = nullptr;
        if (layout.change == kNoInputChannels)
            host.inBus.channelBuffers32 = nullptr;
        if (layout.change == kSideChainBus)
        {
            host.data.numInputs = 2;
            host.data.inputs = buses;
        }
        if (layout.change == kTwoOutputBuses)
        {
            host.data.numOutputs = 2;
            host.data.outputs = outputs;
        }

        // What the mixer sets before each set-up.
        kept.mOutputs = keptTables.outputs.data();
        kept.mInputs = keptTables.inputs.data();
        kept.mSideChain = keptTables.sideChain.data();
        kept.mNumInputs = 2;
        kept.mNumOutputs = 2;
        kept.mNumSideChain = 0;
        RecordTables freshTables;
        VelquinProcessData fresh = freshTables.Record();
        freshTables.sideChain[0] = keptTables.sideChain[0];
        freshTables.sideChain[1] = keptTables.sideChain[1];

        EXPECT_EQ(path.processData->SetUpVelquinProcessData(host.data, kept, 0, *path.manager),
                  path.processData->SetUpVelquinProcessData(host.data, fresh, 0, *path.manager))
            << i;
        EXPECT_EQ(kept.mNumInputs, fresh.mNumInputs) << i;
        EXPECT_EQ(kept.mNumOutputs, fresh.mNumOutputs) << i;
        EXPECT_EQ(kept.mNumSideChain, fresh.mNumSideChain) << i;
        EXPECT_EQ(kept.mInputs == nullptr, fresh.mInputs == nullptr) << i;
        EXPECT_EQ(kept.mSideChain == nullptr, fresh.mSideChain == nullptr) << i;
        for (std::uint32_t c = 0; c < fresh.mNumInputs; ++c)
            EXPECT_EQ(kept.mInputs[c], fresh.mInputs[c]) << i << " input " << c;
        for (std::uint32_t c = 0; c < fresh.mNumOutputs; ++c)
            EXPECT_EQ(kept.mOutputs[c], fresh.mOutputs[c]) << i << " output " << c;
        if (layout.change == kNoSecondInput)
            EXPECT_EQ(kept.mInputs[1], host.in[0].data()) << i; // the first channel stands in for the missing one
        path.processData->TearDownVelquinProcessData(fresh, host.data, 0, *path.manager);
        path.processData->TearDownVelquinProcessData(kept, host.data, 0, *path.manager);
    }
}
