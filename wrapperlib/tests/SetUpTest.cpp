// Filling an engine block from the host block and the queues: the guarded edges.
#include "MixerTestSupport.h"
#include "ProcessDataTestSupport.h"

#include "wrapperlib/src/VelquinProcessor/ProcessDataSetUpSlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

using namespace MixerTest;
using Velquin::Processor::VelquinProcessData;

// Set-up lowers the record's channel counts to two when the host offers more, and counts a drop
// for each such bus. Fewer channels pass unchanged: mono stays 1 and is not padded to 2.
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
        // The table has room for a third pointer, so a write past the clamp would show up here as
        // a non-null entry. With 6 host inputs, entries 0 and 1 are filled and entry 2 must stay
        // null.
        EXPECT_EQ(tables.inputs[2], nullptr); // nothing written past two channels
        path.processData->TearDownVelquinProcessData(record, host.data, 0, *path.manager);
    }
    EXPECT_EQ(path.processData->GetDrops().Total(AudioThreadDrops::kBusChannels), 2u); // 6 in, then 8 out

    // Without an output bus nothing may be read from the input tables either.
    RecordTables tables;
    VelquinProcessData record = tables.Record();
    HostBlock host(64);
    // The host block still carries its stereo input; only the output side is taken away. Both
    // counts must drop to 0, so that an engine loops over no channels at all.
    host.data.numOutputs = 0;
    path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
    EXPECT_EQ(record.mNumInputs, 0u);
    EXPECT_EQ(record.mNumOutputs, 0u);
    EXPECT_EQ(path.processData->GetDrops().Total(AudioThreadDrops::kNoOutputBus), 1u);
}

// Set-up and tear-down both check the slot number themselves and return false. The path is built
// with one slot, so 1 is already the first number out of range, and 100 is far beyond it.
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
    // The refusals above are only recorded, because set-up belongs to the audio thread. The text
    // reaches the log when the timer callback drains the reports, so the check has to come after
    // this call.
    path.processData->timerCallback();
    EXPECT_TRUE(log.Contains("invalid processor slot id"));
}

// A parameter with a reversed link is not queued itself: its value is turned into 1 - value and
// passed on to the master it names. A chain of such links that never reaches a sendable parameter
// must end with false and a counted drop, not run forever.
TEST(SetUpTest, ReversedLinksReachTheMasterAndALoopEnds)
{
    PathLog log;
    AudioPath path;
    // The links are read from this shared descriptor array when a packet is added, so changing the
    // descriptors here is enough; nothing is handed to processData.
    InstrumentParamDesc& slot0 = InstrumentParamDescArray::Instance().EnsureInstrument(0);
    // "CPU" (not sent) drives Mix reversed; the keyboard notes 1 and 2 drive each other.
    slot0.mInternalParamDescriptors[kCpuParam].mReversedLinkMasterId = static_cast<std::int32_t>(VstId(0, kMix));
    slot0.mInternalParamDescriptors[kKeyNote0].mReversedLinkMasterId = static_cast<std::int32_t>(InternalId(0, kKeyNote0 + 1));
    slot0.mInternalParamDescriptors[kKeyNote0 + 1].mReversedLinkMasterId = static_cast<std::int32_t>(InternalId(0, kKeyNote0));

    RecordTables tables;
    VelquinProcessData record = tables.Record();
    HostBlock host(64);
    // Gives the record its parameter table and a count of zero, as the host block carries no
    // changes. The counts checked below therefore come from the direct calls alone.
    path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
    EXPECT_TRUE(path.processData->AddParameterPacketOnAudioEngineQueue(record, *path.manager, InternalId(0, kCpuParam),
                                                                      0.25f, 7, false));
    ASSERT_EQ(record.mNumParamChanges, 1u);
    EXPECT_EQ(record.mParamChanges[0].mId, TessarinQEngine::kMix);
    // 1 - 0.25 = 0.75, which a float holds exactly, so plain equality is enough. The offset 7 goes
    // to the master unchanged.
    EXPECT_EQ(record.mParamChanges[0].mValue, 0.75f);
    EXPECT_EQ(record.mParamChanges[0].mOffset, 7);

    // Each of the two notes names the other as its master, so following the links comes back to
    // the start. The call gives up, and the count of 1 below shows that the earlier Mix change is
    // kept and nothing was added.
    EXPECT_FALSE(path.processData->AddParameterPacketOnAudioEngineQueue(record, *path.manager, InternalId(0, kKeyNote0),
                                                                       1.f, 0, false));
    EXPECT_EQ(path.processData->GetDrops().Total(AudioThreadDrops::kReversedLinkLoop), 1u);
    EXPECT_EQ(record.mNumParamChanges, 1u);
}

// A keyboard note arrives as a parameter whose distance from kKeyNote0 is the note number, and is
// turned into a MIDI event. The payload must be a non-null float: two bytes are refused, and so is
// a null pointer with the right size.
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
    // Every queue set holds its own copy of the event, so popping it from one set leaves it in the
    // others. The value 1.0 becomes a note-on (0x90) for note 60 with the full velocity 127.
    for (std::uint32_t set = 0; set < ProcessDataSizes::kQueueSets; ++set)
    {
        Velquin::Processor::ProcessorMidiEvent event;
        ASSERT_TRUE(path.processData->GetQueueSet(set).mMidiInputQueue.pop(event)) << set;
        EXPECT_EQ(event.Status(), 0x90);
        EXPECT_EQ(event.Data1(), 60);
        EXPECT_EQ(event.Data2(), 127);
    }
}

// Host changes for all slots come in one list, and each slot's set-up picks out those whose id
// belongs to it. On the notify path, data whose size does not fit the parameter is refused.
TEST(SetUpTest, HostChangesReachTheirSlotsEngineAndDataTooLongIsRefused)
{
    PathLog log;
    AudioPath path;
    HostParamChanges changes;
    changes.Add(VstId(2, kDepth), 10, 0.3);
    changes.Add(VstId(0, kDepth), 20, 0.6);
    HostBlock host(64);
    host.data.inputParameterChanges = &changes;
    // Slot 2 goes first to show that its set-up leaves the host's list intact: slot 0 still finds
    // its own change in it afterwards. The differing offsets, 10 and 20, tell whose change was
    // taken.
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
    // Eight bytes where the parameter takes a float. Unlike the refusals during set-up, this one
    // is in the log without a timer callback in between.
    const double tooLong = 0.5;
    EXPECT_FALSE(path.processData->PushParamDataFromProcessorNotify(VstId(0, kDepth), &tooLong, sizeof(tooLong),
                                                                    *path.manager));
    EXPECT_TRUE(log.Contains("message and data size are not coherent for param Depth"));
}

// A ProcessDataManager that was not set up refuses to fill a record, and the mixer passes that
// refusal on as a false result. The report waits inside the manager until its timer callback
// writes it out.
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
    // Shares the engines of the working path but takes its records from the unbound manager, so
    // the two mixers differ in the very thing under test. The last check runs the same host block
    // through the working one.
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
    // Odd layouts mostly alternate with plain stereo, so that a pointer or count left over from
    // one block would show up in the next. The final stereo entry checks the return from a
    // three-channel input.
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
        // Both entries are copies of the host's own bus, so the side-chain bus points at the same
        // channel buffers as the main input.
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

        // C++ leaves open which of the two calls runs first. That does not matter here: no queue
        // or host change is loaded, so neither call can use up something the other needs.
        EXPECT_EQ(path.processData->SetUpVelquinProcessData(host.data, kept, 0, *path.manager),
                  path.processData->SetUpVelquinProcessData(host.data, fresh, 0, *path.manager))
            << i;
        EXPECT_EQ(kept.mNumInputs, fresh.mNumInputs) << i;
        EXPECT_EQ(kept.mNumOutputs, fresh.mNumOutputs) << i;
        EXPECT_EQ(kept.mNumSideChain, fresh.mNumSideChain) << i;
        EXPECT_EQ(kept.mInputs == nullptr, fresh.mInputs == nullptr) << i;
        EXPECT_EQ(kept.mSideChain == nullptr, fresh.mSideChain == nullptr) << i;
        // Compares entries only up to the count. Past it the kept table may still hold pointers
        // from an earlier block, which an engine going by the counts does not read.
        for (std::uint32_t c = 0; c < fresh.mNumInputs; ++c)
            EXPECT_EQ(kept.mInputs[c], fresh.mInputs[c]) << i << " input " << c;
        for (std::uint32_t c = 0; c < fresh.mNumOutputs; ++c)
            EXPECT_EQ(kept.mOutputs[c], fresh.mOutputs[c]) << i << " output " << c;
        if (layout.change == kNoSecondInput)
            EXPECT_EQ(kept.mInputs[1], host.in[0].data()) << i; // the first channel stands in for the missing one
        // Two set-ups ran on the same slot, so each record gets its own tear-down before the next
        // layout begins.
        path.processData->TearDownVelquinProcessData(fresh, host.data, 0, *path.manager);
        path.processData->TearDownVelquinProcessData(kept, host.data, 0, *path.manager);
    }
}

namespace {

// What an engine can read from a record, by value: counts, channel pointers, and every queued item.
struct RecordContents
{
    bool filled = false;
    std::vector<std::uint32_t> counts;
    std::vector<float*> channels;
    std::vector<std::tuple<std::uint32_t, std::int32_t, float>> changes;
    std::vector<std::tuple<std::uint32_t, std::uint64_t, std::string>> data;
    std::vector<std::tuple<std::uint32_t, std::int32_t, std::uint64_t>> events;
    bool feedback = false;

    // Frees the data of each message, so build it just once from a record: a second one would read
    // and free the same blocks again.
    RecordContents(const VelquinProcessData& record, bool wasFilled) : filled(wasFilled)
    {
        counts = {record.mNumInputs,       record.mNumOutputs,         record.mNumSideChain,
                  record.mNumSamples,      record.mNumParamChanges,    record.mNumParamData,
                  record.mNumMidiEvents,   record.mNumOutputMidiEvents, record.mNumOutputParams,
                  record.mNumOutputMessages, record.mNumFeedbackStreams};
        for (std::uint32_t c = 0; record.mInputs && c < record.mNumInputs; ++c)
            channels.push_back(record.mInputs[c]);
        for (std::uint32_t c = 0; record.mOutputs && c < record.mNumOutputs; ++c)
            channels.push_back(record.mOutputs[c]);
        for (std::uint32_t c = 0; record.mSideChain && c < record.mNumSideChain; ++c)
            channels.push_back(record.mSideChain[c]);
        // Markers that tell a missing table from one with no channels, as neither adds an entry in
        // the loops above. A present table adds null, a missing one adds the address 1, which is
        // only compared and not followed.
        channels.push_back(record.mInputs ? nullptr : reinterpret_cast<float*>(1));
        channels.push_back(record.mSideChain ? nullptr : reinterpret_cast<float*>(1));
        for (std::uint32_t i = 0; i < record.mNumParamChanges; ++i)
            changes.emplace_back(record.mParamChanges[i].mId, record.mParamChanges[i].mOffset, record.mParamChanges[i].mValue);
        for (std::uint32_t i = 0; i < record.mNumParamData; ++i)
        {
            const Velquin::Processor::ProcessorParamData& message = record.mParamData[i];
            // Built with an explicit length because the message bytes carry no terminating zero.
            data.emplace_back(message.mId, message.mSize,
                              std::string(static_cast<const char*>(message.mData), message.mSize));
            std::free(message.mData); // taken here instead of by the engine and the release queue
        }
        for (std::uint32_t i = 0; i < record.mNumMidiEvents; ++i)
            events.emplace_back(record.mMidiEvents[i].mMessage, record.mMidiEvents[i].mOffset, record.mMidiEvents[i].mLength);
        feedback = record.mFeedbackStreams != nullptr;
    }
    // Floats are compared exactly and vectors element by element, so a different order of the same
    // items counts as a difference.
    bool operator==(const RecordContents& other) const
    {
        return std::tie(filled, counts, channels, changes, data, events, feedback) ==
               std::tie(other.filled, other.counts, other.channels, other.changes, other.data, other.events, other.feedback);
    }
};

} // namespace

TEST(SetUpTest, TheMixersSetUpGivesTheRecordTheFullSetUpGives)
{
    // The mixer finds the slot's handler and queue set itself and calls the set-up without its look-ups.
    // Whatever the queues and the host block carry, the engine must get the same record, items in the same
    // order (the queued changes before the deferred ones, each queue in its own order).
    using Velquin::Processor::ProcessorMidiEvent;
    using Velquin::Processor::ProcessorParamChange;
    using Velquin::Processor::ProcessorParamData;
    // One bit per kind of load, so a case can combine them: kChanges | kDeferred is 3, and all six
    // together are 63.
    enum Carry : unsigned
    {
        kChanges = 1,
        kDeferred = 2,
        kMessages = 4,
        kQueuedNotes = 8,
        kHostChanges = 16,
        kHostNotes = 32,
    };
    struct Case
    {
        unsigned carry;
        std::uint32_t in, out;
        bool sideChainBus;
        std::uint32_t engineInputs, engineSideChain; // what the mixer set from the engine's info
    };
    const Case cases[] = {
        {0, 2, 2, false, 2, 0},
        {kChanges, 2, 2, false, 2, 0},
        {kDeferred, 2, 2, false, 2, 0},
        {kChanges | kDeferred, 2, 2, false, 2, 0},
        {kMessages, 2, 2, false, 2, 0},
        {kQueuedNotes, 2, 2, false, 2, 0},
        {kHostChanges, 2, 2, false, 2, 0},
        {kHostNotes, 2, 2, false, 2, 0},
        {kQueuedNotes | kHostNotes | kChanges | kHostChanges, 2, 2, false, 2, 0},
        {0, 1, 1, false, 2, 0},
        {kChanges, 2, 2, true, 2, 2},
        {0, 2, 2, false, 0, 2},
        {kChanges | kDeferred | kMessages | kQueuedNotes | kHostChanges | kHostNotes, 2, 2, true, 2, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        // Built once per case and shared by both ways. The channel pointers in the two results
        // then refer to the same buffers and can be compared directly.
        HostBlock host(64, c.in, c.out);
        Steinberg::Vst::AudioBusBuffers buses[2] = {host.inBus, host.inBus};
        if (c.sideChainBus)
        {
            host.data.numInputs = 2;
            host.data.inputs = buses;
        }
        HostParamChanges changes;
        changes.Add(VstId(0, kDepth), 10, 0.3);
        changes.Add(VstId(0, kMix), 20, 0.6);
        EngineTest::FakeEventList notes;
        notes.NoteOn(0, 62, 0.8f, 12);
        notes.NoteOff(0, 62, 40);
        if (c.carry & kHostChanges)
            host.data.inputParameterChanges = &changes;
        if (c.carry & kHostNotes)
            host.data.inputEvents = &notes;

        std::vector<RecordContents> results;
        // Fills results[0] through the full set-up and results[1] through the mixer's.
        for (const bool mixerWay : {false, true})
        {
            AudioPath path(1); // fresh queues and note tables for each way
            QueueSet& set = path.processData->GetQueueSet(0);
            // The ids are pushed out of numeric order, 3, 1, 2, so that a set-up that sorted them
            // would be noticed. Offset and value derive from the id, which ties each change to its
            // own data.
            if (c.carry & kChanges)
                for (std::uint32_t id : {3u, 1u, 2u})
                    set.mParamInputQueue.push(ProcessorParamChange{id, static_cast<std::int32_t>(id), 0.1f * id});
            if (c.carry & kDeferred)
                for (std::uint32_t id : {5u, 4u})
                    set.mDeferredParamQueue.push(ProcessorParamChange{id, 8, 0.2f * id});
            if (c.carry & kMessages)
                for (const char* text : {"first", "second"})
                {
                    ProcessorParamData message;
                    message.mId = 7;
                    message.mSize = std::strlen(text);
                    // Allocated with malloc because whoever takes the message releases it with
                    // free; here that is RecordContents.
                    message.mData = std::malloc(message.mSize);
                    std::memcpy(message.mData, text, message.mSize);
                    set.mMessageInputQueue.push(message);
                }
            if (c.carry & kQueuedNotes)
            {
                set.mMidiInputQueue.push(EngineTest::Midi(0x90, 60, 100, 0));
                set.mMidiInputQueue.push(EngineTest::Midi(0x80, 60, 0, 0));
            }
            RecordTables tables;
            VelquinProcessData record = tables.Record();
            // The counts are input as well as output: they tell the set-up how many channels the
            // engine wants before it matches them with the host's buses. They must be in place
            // before either call.
            record.mNumInputs = c.engineInputs;
            record.mNumSideChain = c.engineSideChain;
            const bool filled =
                mixerWay ? path.processData->SetUpSlotRecord(host.data, record, 0, *path.manager,
                                                             *path.manager->GetHandler(0), set)
                         : path.processData->SetUpVelquinProcessData(host.data, record, 0, *path.manager);
            // Has to happen inside the loop, while the tables and the path still exist. It also
            // takes over the message memory.
            results.emplace_back(record, filled);
            // One set-up must drain all four queues; an item left behind would reach the engine a
            // block late.
            EXPECT_TRUE(set.mParamInputQueue.empty() && set.mDeferredParamQueue.empty() &&
                        set.mMessageInputQueue.empty() && set.mMidiInputQueue.empty())
                << i << (mixerWay ? " mixer" : " full");
        }
        // Once both results are equal, the checks below need to look at results[0] only.
        EXPECT_TRUE(results[0] == results[1]) << i;
        // Queued changes first in queue order, then the deferred ones, then the host's.
        std::vector<std::uint32_t> ids;
        if (c.carry & kChanges)
            ids.insert(ids.end(), {3u, 1u, 2u});
        if (c.carry & kDeferred)
            ids.insert(ids.end(), {5u, 4u});
        // With everything loaded the expected order is 3, 1, 2, 5, 4, Depth, Mix.
        if (c.carry & kHostChanges)
            ids.insert(ids.end(), {TessarinQEngine::kDepth, TessarinQEngine::kMix});
        std::vector<std::uint32_t> got;
        for (const auto& change : results[0].changes)
            got.push_back(std::get<0>(change));
        EXPECT_EQ(got, ids) << i;
        const std::vector<std::tuple<std::uint32_t, std::uint64_t, std::string>> messages = {{7u, 5u, "first"},
                                                                                             {7u, 6u, "second"}};
        EXPECT_EQ(results[0].data, (c.carry & kMessages) ? messages : decltype(messages){}) << i;
        // Two events from each source, so 4 when both are loaded. Only the number is checked here;
        // that both ways agree on their order follows from the comparison above.
        EXPECT_EQ(results[0].events.size(), ((c.carry & kQueuedNotes) ? 2u : 0u) + ((c.carry & kHostNotes) ? 2u : 0u))
            << i;
    }
}
