// MIDI from the host and the keyboard to each slot's engine (channel, key range, transposition and
// the note table), from the engines back to the host, and into the keyboard-note parameters.
#include "ProcessDataTestSupport.h"

#include "basictools/SysPaths.h"
#include "engines/StandInEngine.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

using namespace EngineTest;
using Velquin::WrapperLib::PlugInHandler;
using Velquin::WrapperLib::ProcessDataManager;
using Velquin::WrapperLib::QueueSet;
using Steinberg::Vst::Event;

namespace {

constexpr uint32_t kKeyboard0 = 1000; // slot 0's KeyboardNote1 .. + 127
// The two ranges, 1000 to 1127 and 61000 to 61127, do not overlap, so the id of an output tells
// both the keyboard and the key.
constexpr uint32_t kKeyboard1 = 61000;

// Drives ProcessDataManager one block at a time. A test sets slot 1's settings, routes events into
// the record and reads the result from the record, the note table or the output queues. Slot 1 has
// an instrument and slots 2 and 3 have none, which decides what is dropped.
class MidiRoutingTest : public ::testing::Test
{
protected:
    MidiRoutingTest()
    {
        controller.AddParam(1, "Drive"); // slot 1 holds an instrument
        // Each setting is given its number of items and the item to start with. Items 0 and 127
        // open the whole key range, so no note is filtered unless a test narrows it.
        lowNote = controller.AddSetting(kSlot1LowNote, "Slot1_LowNote", 128, 0);
        highNote = controller.AddSetting(kSlot1HighNote, "Slot1_HighNote", 128, 127);
        // Item 0 lets every channel pass, and item n stands for MIDI channel n - 1, which is why
        // there are 17 items.
        channel = controller.AddSetting(kSlot1MidiChannel, "Slot1_MidiChannel", 17, 0);
        // The middle item means no shift: item 24 of 49 allows -24 to 24 semitones, and item 3 of
        // 7 in the next setting -3 to 3 octaves.
        transpose = controller.AddSetting(kSlot1Transpose, "Slot1_Transpose", 49, 24);
        octave = controller.AddSetting(kSlot1TransposeOctave, "Slot1_TransposeOctave", 7, 3);
        midiChannel = controller.AddParam(0, "MIDI Channel", true);
        controller.mInternalIds[0][kMidiChannel] = static_cast<int32_t>(midiChannel);
        controller.SetRawFloat(midiChannel, 0.f);
        // The id of the first key is enough, as the other keys are found by adding the key number.
        controller.mControllerIds[0][kKeyboardNote1] = kKeyboard0;
        controller.mControllerIds[1][kKeyboardNote1] = kKeyboard1;
        manager.SetUp(&controller);
        // This follows SetUp because it points the record at the manager's arrays.
        NewBlock(1);
    }

    // An empty record on the slot's arrays, as set-up leaves it.
    void NewBlock(uint32_t slot)
    {
        // The record borrows the arrays of the slot's queue set, and its counts start at zero. The
        // note table belongs to the manager and is not reset here, so a held note lives on into
        // the next block.
        QueueSet& set = manager.GetQueueSet(slot);
        record = VelquinProcessData{};
        record.mMidiEvents = set.mEngineMidiInput.data();
        record.mOutputMidiEvents = set.mEngineMidiOutput.data();
    }
    // Moves a signed shift onto the item index: 5 gives item 29, -2 gives item 22. The shift must
    // stay within -24 to 24.
    void SetTranspose(int semitones) { controller.SetItem(transpose, 49, static_cast<size_t>(24 + semitones)); }
    void SetOctave(int octaves) { controller.SetItem(octave, 7, static_cast<size_t>(3 + octaves)); }
    // fromQueue marks a note of the on-screen keyboard, which takes the slot's channel instead of
    // being filtered by it.
    void Route(uint32_t slot, ProcessorMidiEvent e, bool fromQueue = false)
    {
        manager.ProcessMidiEventInSlots(slot, record, e, fromQueue);
    }
    // Copies the events counted so far, so a result taken earlier does not change when more are
    // routed.
    std::vector<ProcessorMidiEvent> Routed() const
    {
        return {record.mMidiEvents, record.mMidiEvents + record.mNumMidiEvents};
    }
    // Empties the queue as it reads. What is left in it would otherwise be counted with the next
    // block.
    std::vector<ProcessorParamChange> DrainOutputs(uint32_t set)
    {
        std::vector<ProcessorParamChange> out;
        ProcessorParamChange change;
        while (manager.GetQueueSet(set).mParamOutputQueue.pop(change))
            out.push_back(change);
        return out;
    }

    // The manager keeps a pointer to the controller, so the controller is declared first and
    // destroyed last.
    FakeController controller;
    ProcessDataManager manager;
    VelquinProcessData record;
    uint32_t lowNote = 0, highNote = 0, channel = 0, transpose = 0, octave = 0, midiChannel = 0;
};

TEST_F(MidiRoutingTest, SlotZeroGetsEventsUnchanged)
{
    // This is slot 1's transposition, which must not touch slot 0: the note stays 60, where a
    // shift would give 65.
    SetTranspose(5);
    NewBlock(0);
    Route(0, Midi(0x93, 60, 100, 17));
    ASSERT_EQ(Routed().size(), 1u);
    EXPECT_EQ(Routed()[0].mMessage, Midi(0x93, 60, 100, 17).mMessage);
    EXPECT_EQ(Routed()[0].mOffset, 17);
}

TEST_F(MidiRoutingTest, NoteOffFollowsItsNoteOnAcrossATranspositionChange)
{
    SetTranspose(2);
    Route(1, Midi(0x90, 60, 100, 0));
    SetTranspose(5);
    // The note-on stored 62 for key 60 in the note table. The note-off takes that entry rather
    // than the new shift, which would give 65 and leave 62 sounding.
    Route(1, Midi(0x80, 60, 0, 10));
    const auto routed = Routed();
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].Data1(), 62);
    EXPECT_EQ(routed[1].Data1(), 62);
    EXPECT_EQ(routed[1].Status(), 0x80);
    EXPECT_EQ(routed[1].mOffset, 10);
    EXPECT_EQ(routed[1].mLength, 3u);
}

TEST_F(MidiRoutingTest, KeyRangeFiltersNoteOnsOnly)
{
    controller.SetItem(lowNote, 128, 36);
    controller.SetItem(highNote, 128, 60);
    SetTranspose(1);
    Route(1, Midi(0x90, 61, 100, 0)); // above the range
    Route(1, Midi(0x80, 61, 0, 5));   // its note-off passes, with the shifts, finding no entry
    // 36 is the low setting itself; it passes and goes out as 37.
    Route(1, Midi(0x90, 36, 100, 6));
    const auto routed = Routed();
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].Status(), 0x80);
    EXPECT_EQ(routed[0].Data1(), 62);
    EXPECT_EQ(routed[1].Data1(), 37);
    // The filtered note-on left no entry behind, so nothing remains that a later note-off or
    // pressure could pick up.
    EXPECT_EQ(manager.GetNoteTableEntry(1, 61), ProcessDataManager::kNoNote);
}

TEST_F(MidiRoutingTest, SlotChannelFiltersHostEventsAndSetsTheKeyboardChannel)
{
    controller.SetItem(channel, 17, 3);
    Route(1, Midi(0x92, 60, 100, 0));       // MIDI channel 2 passes
    Route(1, Midi(0x90, 61, 100, 0));       // channel 0 is dropped
    Route(1, Midi(0x90, 62, 100, 0), true); // a keyboard note goes out on channel 2
    const auto routed = Routed();
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].Status(), 0x92);
    // The keyboard note came in on channel 0, which the filter drops for host events. Its channel
    // is rewritten instead, from 0x90 to 0x92.
    EXPECT_EQ(routed[1].Status(), 0x92);
    EXPECT_EQ(routed[1].Data1(), 62);
}

TEST_F(MidiRoutingTest, NotesShiftedPastTheTopAreDropped)
{
    // Three octaves add 36. A note past 127 is dropped rather than clamped or wrapped; 136 cut to
    // seven bits would sound as 8.
    SetOctave(3);
    Route(1, Midi(0x90, 100, 100, 0)); // 136
    Route(1, Midi(0x90, 10, 100, 0));  // 46
    const auto routed = Routed();
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].Data1(), 46);
}

TEST_F(MidiRoutingTest, PressureUsesTheHeldNoteAndLeavesItForTheNoteOff)
{
    SetTranspose(2);
    Route(1, Midi(0x90, 60, 100, 0));
    SetTranspose(7);
    // The pressure finds 62 in the table, not 67 by the new shift, even though it arrives on
    // another channel than the note-on: entries go by slot and key. It must not clear the entry,
    // which the note-off still needs.
    Route(1, Midi(0xA4, 60, 33, 1));
    Route(1, Midi(0x80, 60, 0, 2));
    const auto routed = Routed();
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[1].mMessage, Midi(0xA4, 62, 33, 0).mMessage); // every byte kept but the note
    EXPECT_EQ(routed[2].Data1(), 62);
}

TEST_F(MidiRoutingTest, NoteTableEntriesAreRetiredAfterTheNoteOffsBlock)
{
    // Key 64 played two below, released; later key 60 played two above sounds 62 as well.
    SetTranspose(-2);
    Route(1, Midi(0x90, 64, 100, 0));
    Route(1, Midi(0x80, 64, 0, 1));
    // The note-off has been routed but its entry remains, because mirroring uses the table to turn
    // an engine's note back into the key that was played.
    EXPECT_EQ(manager.GetNoteTableEntry(1, 64), 62); // the mirror of this block still needs it
    manager.MirrorKeyboardNotes(record, 1);
    EXPECT_EQ(manager.GetNoteTableEntry(1, 64), ProcessDataManager::kNoNote);
    // Discards what the first block mirrored, so that the count below covers the second block
    // alone.
    DrainOutputs(1);

    NewBlock(1);
    SetTranspose(2);
    Route(1, Midi(0x90, 60, 100, 0));
    ASSERT_EQ(Routed().size(), 1u);
    record.mOutputMidiEvents[0] = Midi(0x90, 62, 127, 0); // the engine plays 62
    record.mNumOutputMidiEvents = 1;
    // Note 62 is looked up in the table to find its key. Had the entry of key 64 stayed, two keys
    // would claim 62 and the wrong one could light up.
    manager.MirrorKeyboardNotes(record, 1);
    const auto outputs = DrainOutputs(1);
    ASSERT_EQ(outputs.size(), 2u); // the slot's key, and the same key on slot 0's keyboard
    EXPECT_EQ(outputs[0].mId, kKeyboard1 + 60);
    EXPECT_FLOAT_EQ(outputs[0].mValue, 100.f / 127.f); // the input note-on comes last
    EXPECT_EQ(outputs[1].mId, kKeyboard0 + 60);
}

TEST_F(MidiRoutingTest, MappingInProgressOrNoInstrumentDropsEvents)
{
    EngineLog log;
    // While this flag is set, the event is dropped although slot 1 has an instrument. The total of
    // two below shows that this drop is not counted as a missing instrument.
    controller.mMapping[0] = true;
    Route(1, Midi(0x90, 60, 100, 0));
    EXPECT_TRUE(Routed().empty());
    controller.mMapping[0] = false;
    NewBlock(2);
    Route(2, Midi(0x90, 60, 100, 0));
    Route(3, Midi(0x90, 60, 100, 0));
    EXPECT_TRUE(Routed().empty());
    EXPECT_EQ(manager.GetDrops().Total(AudioThreadDrops::kNoInstrument), 2u);
}

TEST_F(MidiRoutingTest, HostEventsBecomeEngineEvents)
{
    // The message is compared for forwarded events alone, and a null log means that the text is
    // not checked.
    struct Case
    {
        Event event;
        bool forwarded;
        uint32_t message;
        const char* log;
    };
    auto noteOn = [](int16_t ch, int16_t pitch, float velocity) {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = 12;
        e.noteOn.channel = ch;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        return e;
    };
    // The event holds a pointer to the bytes, not a copy, so the arrays have to outlive the table
    // of cases.
    auto data = [](const uint8_t* bytes, uint32_t size, uint32_t type) {
        Event e{};
        e.type = Event::kDataEvent;
        e.data.bytes = bytes;
        e.data.size = size;
        e.data.type = type;
        return e;
    };
    Event off{};
    off.type = Event::kNoteOffEvent;
    off.noteOff.channel = 1;
    off.noteOff.pitch = 70;
    off.noteOff.velocity = 0.25f;
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure.pitch = 64;
    pressure.polyPressure.pressure = 1.f;
    Event chord{};
    chord.type = Event::kChordEvent;
    static const uint8_t programChange[] = {0xC0, 5};
    static const uint8_t controlChange[] = {0xB1, 7, 100};
    static const uint8_t sysex[] = {0xF0, 1, 0xF7};
    static const uint8_t other[] = {0x12};
    // Velocities are cut down, not rounded: 0.5 x 127 = 63.5 gives 63, and 0.25 x 127 = 31.75
    // gives 31. Data of type 0 counts as SysEx whatever its first byte is, while type 1 is told
    // apart by its status byte. The empty data event has a null pointer, so its size has to be
    // looked at before its first byte.
    const Case cases[] = {
        {noteOn(3, 60, 1.f), true, ProcessorMidiEvent::Pack(0x93, 60, 127), " send note ON 60 vel 127"},
        {noteOn(0, 61, 0.5f), true, ProcessorMidiEvent::Pack(0x90, 61, 63), " send note ON 61 vel 63"},
        {noteOn(0, 128, 0.5f), false, 0, nullptr},
        {off, true, ProcessorMidiEvent::Pack(0x81, 70, 31), " send note OFF"},
        {pressure, true, ProcessorMidiEvent::Pack(0xA0, 64, 127), nullptr},
        {data(programChange, 2, 1), false, 0, "Receive Program change event : already processed in processor"},
        {data(controlChange, 3, 1), false, 0, "Receive CC event : ignored"},
        {data(sysex, 3, 0), false, 0, "Receive Sysex Data : ignored"},
        {data(other, 1, 0), false, 0, "Receive Sysex Data : ignored"},
        {data(other, 1, 1), false, 0, "send data event not implemented"},
        {data(nullptr, 0, 1), false, 0, "send data event not implemented"},
        {chord, false, 0, "This case is not handled here, steinberg event type is 6"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that a text logged by an earlier one cannot satisfy this
        // check.
        EngineLog log;
        ProcessorMidiEvent out{};
        EXPECT_EQ(ProcessDataManager::SteinbergToVelquinMIDIPacket(c.event, out), c.forwarded) << c.event.type;
        if (c.forwarded)
        {
            EXPECT_EQ(out.mMessage, c.message);
            EXPECT_EQ(out.mLength, 3u);
            EXPECT_EQ(out.mOffset, c.event.sampleOffset);
        }
        if (c.log)
        {
            EXPECT_TRUE(log.Contains(c.log)) << c.log << "\n" << log.All();
        }
    }
}

TEST_F(MidiRoutingTest, MidiChannelSettingFiltersHostEventsForEverySlot)
{
    // Setting 2 of 0 to 16 is 2 / 16 = 0.125 when normalised. As with the slot's own setting, 0
    // lets everything pass, so 2 means channel 1.
    controller.SetRawFloat(midiChannel, 0.125f); // setting 2: MIDI channel 1
    EXPECT_EQ(manager.GetMidiChannelSetting(), 2);
    // Unlike the slot's channel, this filter also applies to slot 0. Each slot gets a list and a
    // record of its own, so neither sees the other's events.
    for (uint32_t slot : {0u, 1u})
    {
        NewBlock(slot);
        FakeEventList host;
        host.NoteOn(0, 60, 1.f, 0);
        host.NoteOn(1, 61, 1.f, 1);
        host.NoteOn(2, 62, 1.f, 2);
        manager.AddHostMidiEvents(&host, record, slot);
        const auto routed = Routed();
        ASSERT_EQ(routed.size(), 1u) << slot;
        EXPECT_EQ(routed[0].Data1(), 61);
        EXPECT_EQ(routed[0].Status(), 0x91);
    }
}

TEST_F(MidiRoutingTest, TooManyHostEventsAreCutAtTheArraysEnd)
{
    EngineLog log;
    NewBlock(0);
    // One place is taken before the host's events arrive, which shows that the limit counts what
    // the array already holds.
    manager.ProcessMidiEventInSlots(0, record, Midi(0x90, 1, 1, 0), true); // already queued
    FakeEventList host;
    for (int i = 0; i < 1100; ++i)
        host.NoteOn(0, static_cast<int16_t>(i % 128), 0.5f, i % 64);
    // The event that cannot be read still uses up one of the 1023 places left, and no later event
    // is read to replace it. So 1 + 1023 - 1 = 1023 events end up in the record.
    host.failAt = 3;
    manager.AddHostMidiEvents(&host, record, 0);
    EXPECT_EQ(record.mNumMidiEvents, 1023u); // 1 queued + 1023 read, one of which failed
    // The host offered 1100 events and 1023 were read, so 77 are counted as dropped. The
    // unreadable one is counted separately and is not among them.
    EXPECT_EQ(manager.GetDrops().Total(AudioThreadDrops::kMidiInputFull), 1100u - 1023u);
    EXPECT_EQ(manager.GetDrops().Total(AudioThreadDrops::kUnreadableHostInput), 1u);
    // Nothing was logged on the audio thread; the report gives each count once.
    EXPECT_FALSE(log.Contains("error when reading event"));
    // Two kinds of drop have a count here, the full input and the unreadable event, and each gives
    // one line in the log.
    EXPECT_EQ(manager.GetDrops().Report(), 2);
    EXPECT_TRUE(log.Contains("too many midi messages in input, overflow, some message are ignored: 77 on the audio thread"));
    EXPECT_TRUE(log.Contains("error when reading event: 1 on the audio thread"));
}

TEST_F(MidiRoutingTest, OnlyEngineNotesGoBackToTheHost)
{
    NewBlock(0);
    record.mOutputMidiEvents[0] = Midi(0x92, 64, 127, 5);
    record.mOutputMidiEvents[1] = Midi(0xB0, 1, 64, 6); // a controller: not sent
    record.mOutputMidiEvents[2] = Midi(0x90, 64, 0, 7);  // velocity 0: a note-off
    record.mOutputMidiEvents[3] = Midi(0x83, 65, 64, 8);
    record.mNumOutputMidiEvents = 4;
    FakeEventList host;
    // Four events go in and three come out, in order and with their offsets. Velocity is divided
    // by 127 on the way back, so 127 becomes 1 and a release velocity of 64 is kept as 64/127.
    manager.SendOutputMidiEventsToHost(record, &host);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(host.events[0].sampleOffset, 5);
    EXPECT_EQ(host.events[0].noteOn.channel, 2);
    EXPECT_EQ(host.events[0].noteOn.pitch, 64);
    EXPECT_FLOAT_EQ(host.events[0].noteOn.velocity, 1.f);
    EXPECT_EQ(host.events[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(host.events[1].noteOff.pitch, 64);
    EXPECT_EQ(host.events[2].noteOff.channel, 3);
    EXPECT_FLOAT_EQ(host.events[2].noteOff.velocity, 64.f / 127.f);
}

TEST_F(MidiRoutingTest, EveryReleasedKeyIsRetiredAndNothingElse)
{
    // The edges of the key range and both sides of 64, released; 5 released and played again.
    const uint8_t released[] = {0, 63, 64, 127};
    for (uint8_t key : released)
        Route(1, Midi(0x90, key, 100, 0));
    Route(1, Midi(0x90, 5, 100, 0));
    for (uint8_t key : released)
        Route(1, Midi(0x80, key, 0, 1));
    Route(1, Midi(0x80, 5, 0, 2));
    // Key 5 is down again at the end of the block. Clearing the entry because of the earlier
    // note-off would lose the note that is now held, so the last event of a key has to decide.
    Route(1, Midi(0x90, 5, 90, 3));
    manager.MirrorKeyboardNotes(record, 1);
    for (uint8_t key : released)
        EXPECT_EQ(manager.GetNoteTableEntry(1, key), ProcessDataManager::kNoNote) << int(key);
    // No shift is set, so the entry of a held key equals the key itself.
    EXPECT_EQ(manager.GetNoteTableEntry(1, 5), 5);
    EXPECT_EQ(DrainOutputs(1).size(), 10u); // five keys, each on the slot's keyboard and slot 0's

    // A block without notes mirrors nothing and keeps the held note.
    NewBlock(1);
    manager.MirrorKeyboardNotes(record, 1);
    EXPECT_TRUE(DrainOutputs(1).empty());
    EXPECT_EQ(manager.GetNoteTableEntry(1, 5), 5);
}

TEST_F(MidiRoutingTest, EngineNotesLightTheKeyboard)
{
    NewBlock(0);
    record.mOutputMidiEvents[0] = Midi(0x90, 64, 127, 0);
    record.mNumOutputMidiEvents = 1;
    manager.MirrorKeyboardNotes(record, 0);
    auto outputs = DrainOutputs(0);
    // Slot 0 gives one output where slot 1 gives two, since its own keyboard is the shared one.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].mId, kKeyboard0 + 64);
    EXPECT_FLOAT_EQ(outputs[0].mValue, 1.f);

    // Replaces the event in place while the count stays 1. The key goes to 0 although the note-off
    // carries a release velocity of 64.
    record.mOutputMidiEvents[0] = Midi(0x80, 64, 64, 0);
    manager.MirrorKeyboardNotes(record, 0);
    outputs = DrainOutputs(0);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_FLOAT_EQ(outputs[0].mValue, 0.f);

    // Without slot 0's keyboard, slot 1 mirrors nothing.
    controller.mControllerIds[0][kKeyboardNote1] = -1;
    NewBlock(1);
    record.mOutputMidiEvents[0] = Midi(0x90, 64, 127, 0);
    record.mNumOutputMidiEvents = 1;
    manager.MirrorKeyboardNotes(record, 1);
    EXPECT_TRUE(DrainOutputs(1).empty());
}

// Host MIDI routed to slot 1, through the handler and the rebufferizer into the stand-in engine,
// which echoes what it receives: filtered, transposed, sliced to its 64-sample blocks.
TEST_F(MidiRoutingTest, StandInEngineReceivesFilteredTransposedAndSlicedMidi)
{
    // Declared before the factory it provides, so it is destroyed last, after the handler and the
    // factory whose code it holds.
    Velquin::DynamicLibrary library;
    IProcessorFactory* factory = PlugInHandler::LoadFactory(library, StandInEnginePath());
    ASSERT_NE(factory, nullptr);
    {
        // The inner scope ends the handler's life before the factory is deleted, as the handler is
        // built on that factory.
        PlugInHandler handler(factory->mName, factory);
        ProcessorSetup setup{48000.f};
        ASSERT_TRUE(handler.Init(nullptr, false));
        ASSERT_TRUE(handler.SetUpProcessing(&setup));

        controller.SetItem(channel, 17, 1); // MIDI channel 0 only
        controller.SetItem(lowNote, 128, 40);
        SetTranspose(3);
        FakeEventList host;
        host.NoteOn(0, 60, 1.f, 130);  // engine block 2, offset 2: note 63
        host.NoteOn(1, 61, 1.f, 131);  // other channel: dropped
        host.NoteOn(0, 30, 1.f, 200);  // below the range: dropped
        host.NoteOff(0, 60, 511);      // last sample: engine block 7, offset 63
        NewBlock(1);
        // Filtering and transposition are finished here, before the handler sees anything: two of
        // the four events remain.
        manager.AddHostMidiEvents(&host, record, 1);
        ASSERT_EQ(record.mNumMidiEvents, 2u);

        HostBlock block(512, 2, 2, TessarinQEngine::kFeedbackStreamCount);
        // The handler reads and writes the manager's own arrays, so the block carries pointers and
        // a count, not copies.
        block.data.mMidiEvents = record.mMidiEvents;
        block.data.mNumMidiEvents = record.mNumMidiEvents;
        block.data.mOutputMidiEvents = record.mOutputMidiEvents;
        ASSERT_TRUE(handler.Process(&block.data));
        ASSERT_EQ(block.data.mNumOutputMidiEvents, 2u);
        const ProcessorMidiEvent* echoed = block.data.mOutputMidiEvents;
        EXPECT_EQ(echoed[0].mMessage, ProcessorMidiEvent::Pack(0x90, 63, 127));
        // Offsets come back relative to the engine's block of 64 samples: 130 lies in the block
        // starting at 128, and 511 in the one starting at 448.
        EXPECT_EQ(echoed[0].mOffset, 130 - 128);
        EXPECT_EQ(echoed[1].mMessage, ProcessorMidiEvent::Pack(0x80, 63, 0));
        EXPECT_EQ(echoed[1].mOffset, 511 - 448);

        // Back to the host, and onto slot 1's keyboard at the key that was played.
        FakeEventList out;
        manager.SendOutputMidiEventsToHost(block.data, &out);
        ASSERT_EQ(out.events.size(), 2u);
        EXPECT_EQ(out.events[0].noteOn.pitch, 63);
        // The record still holds the input notes, and with the engine's output added the mirror
        // has both sides. Since the two outputs are one per keyboard, a key played and released in
        // one block is reported once, with its final value.
        record.mOutputMidiEvents = block.data.mOutputMidiEvents;
        record.mNumOutputMidiEvents = block.data.mNumOutputMidiEvents;
        manager.MirrorKeyboardNotes(record, 1);
        const auto outputs = DrainOutputs(1);
        ASSERT_EQ(outputs.size(), 2u);
        // The engine played 63, and the table leads back to key 60, the one pressed before the
        // shift of 3.
        EXPECT_EQ(outputs[0].mId, kKeyboard1 + 60);
        EXPECT_FLOAT_EQ(outputs[0].mValue, 0.f); // released within the block
        EXPECT_EQ(manager.GetNoteTableEntry(1, 60), ProcessDataManager::kNoNote);
    }
    delete factory;
}

} // namespace
