/*
 * Carries parameter changes, MIDI events, messages and feedback streams between the plug-in's
 * controller, the host and the engine slots, one lazily created queue set per slot. SetUp
 * publishes the controller, SetUpSlotValues then fills a slot's snapshot and creates its queues;
 * until a controller is there, the lookups that need it fall back to defaults or do nothing.
 * Within a block, host events are converted, filtered by channel, transposed for the slots other
 * than 0 and appended to the process record. MirrorKeyboardNotesOf comes after that, because it
 * reads the finished record and the note table and then retires the released notes. A second
 * thread of state tracks, per host parameter of slot 0, whether a queued output change is older
 * than the value the host set last.
 */
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/ZeroPages.h"
#include "wrapperlib/src/Params/IParamMappingMgr.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"
#include "wrapperlib/src/VelquinProcessor/DiscreteIndex.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataController.h"

#include <pluginterfaces/vst/ivstevents.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

const char* const kAllSoundsOffName = "VST3_CtrlAllSoundsOff";
const char* const kAllNotesOffName = "VST3_CtrlAllNotesOff";

// The first manager makes sure JUCE's message manager exists; the last one shuts it down again, but
// only when the managers created it (a manager another owner set up stays theirs).
std::mutex gInstanceMutex;
int gInstances = 0;
bool gCreatedMessageManager = false;

// An instrument without a single parameter has nothing to snapshot or route either.
bool SlotHoldsInstrument(const InstrumentParamDescProxy& proxy, uint32_t slot)
{
    // The bounds check comes first, so the proxy is not asked about a slot number outside the
    // range.
    return slot < kNbSlots && (proxy.GetNbVstParams(slot) > 0 || proxy.GetNbInternalParams(slot) > 0);
}

// Reads through the raw-bytes call and accepts the answer only when it is exactly four bytes with
// data; an unknown id reports size 0 and so ends in the fallback.
float ReadRawFloat(IProcessDataController& controller, uint32_t id, float fallback)
{
    uint32_t size = 0;
    const void* data = nullptr;
    controller.GetParamValueRaw(id, size, data);
    if (size != sizeof(float) || !data)
        return fallback;
    // Copied bytewise because the pointer carries no promise of float alignment or type.
    float value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

// In MIDI a note-on with velocity 0 means note-off, so 0x90 with a zero second data byte answers
// false here while IsNoteOnOrOff still accepts it.
bool IsNoteOn(const ProcessorMidiEvent& e)
{
    return (e.Status() & 0xF0) == 0x90 && e.Data2() != 0;
}

bool IsNoteOnOrOff(const ProcessorMidiEvent& e)
{
    const uint8_t kind = e.Status() & 0xF0;
    return kind == 0x90 || kind == 0x80;
}

// Scales 0..1 to 0..127 by truncation: 0.5 gives 63.5 and so 63, 1.0 gives 127, and anything
// larger is capped at 127.
uint8_t ToMidiByte(float normalized)
{
    // NaN and infinity are sorted out before the cast, since converting them to int is undefined
    // behaviour.
    if (!std::isfinite(normalized) || normalized <= 0.f)
        return 0;
    return static_cast<uint8_t>(std::min(127, static_cast<int>(normalized * 127.f)));
}

} // namespace

ProcessDataManager::ProcessDataManager(uint32_t slotsInUse)
{
    // Creating these sets up front spares the first block of a slot the allocation and the lock in
    // GetOrCreateQueueSet.
    for (uint32_t set = 0; set < slotsInUse && set < ProcessDataSizes::kQueueSets; ++set)
        GetQueueSet(set);
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        if (gInstances++ == 0)
        {
            // This has to be asked before getInstance, which creates the manager and would make
            // the answer useless.
            gCreatedMessageManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
            juce::MessageManager::getInstance();
        }
    }
    for (auto& flag : mOutputOverflow)
        flag.store(0);
    // Reserved now so that filling these lists up to the given sizes later does not allocate.
    mSourcePoints.reserve(128);
    mDestinationPairs.reserve(100);
    mSlotOnlyTargets.reserve(100);
    mMappingRecords.reserve(100);
    mBlockHostIds.reserve(100);
    mHostBaseIds.reserve(100);
    for (auto& table : mNoteTable)
        table.fill(kNoNote);
    // MirrorKeyboardNotesOf relies on the scratch being empty between blocks; an entry is empty
    // when its id is kNoKeyboardEntry, whatever its value.
    for (auto& entry : mKeyboardScratch)
        entry.mId = kNoKeyboardEntry;
}

ProcessDataManager::~ProcessDataManager()
{
    CLog::Log(LogChannel::kExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    // The messages still queued own heap blocks that deleting the set's pages would not free, so
    // the queues are drained before the sets go.
    for (uint32_t set = 0; set < ProcessDataSizes::kQueueSets; ++set)
        ClearSlotQueues(set);
    CLog::Log(LogChannel::kExit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
    for (auto& set : mQueues)
        ReusedPagesDelete<QueueSet>()(set.exchange(nullptr, std::memory_order_acq_rel));

    std::lock_guard<std::mutex> lock(gInstanceMutex);
    // The decrement and the teardown share the constructor's mutex, so a manager being constructed
    // at the same time either counts before the test or finds the message manager gone and creates
    // a new one.
    if (--gInstances == 0 && gCreatedMessageManager)
    {
        gCreatedMessageManager = false;
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
}

void ProcessDataManager::SetUp(IProcessDataController* controller)
{
    if (mController.load(std::memory_order_acquire))
        VLOG(LogChannel::kInternal, CLog::kError, "second call to this function processDataManager::SetUp should not happen");
    // Sized once, from the first controller that is not null; a later call leaves the arrays and
    // their count as they are. They are indexed directly by global id, so the bound
    // mHostValueCount limits this tracking to the host parameters of slot 0.
    if (controller && !mHostValuePlaces.data())
    {
        mHostValueCount = controller->GetParamDescProxy().GetNbVstParams(0);
        mHostValuePlaces = ZeroPagesArray<std::atomic<uint64_t>>(mHostValueCount);
        mBlockHostValues = ZeroPagesArray<float>(mHostValueCount);
        mHostBaseValues = ZeroPagesArray<std::atomic<float>>(mHostValueCount);
        mHostBaseTakes = ZeroPagesArray<std::atomic<uint32_t>>(mHostValueCount);
        mHostBaseHandedOn = ZeroPagesArray<std::atomic<uint32_t>>(mHostValueCount);
        mHostDeliveries = ZeroPagesArray<std::atomic<uint32_t>>(mHostValueCount);
        mHostBaseDelivery = ZeroPagesArray<std::atomic<uint32_t>>(mHostValueCount);
    }
    // Stored with release order after the arrays above, so a thread that loads the controller with
    // acquire order also sees them allocated.
    mController.store(controller, std::memory_order_release);
    mProcessController.store(dynamic_cast<IProcessController*>(controller), std::memory_order_release);
    mIsSetUp.store(true, std::memory_order_release);
}

// First step of a host value's life: pending here, then turned into an output queue place by
// NoteHostValueDelivered once a block has brought it. Ids beyond slot 0's host parameters are
// ignored.
void ProcessDataManager::NoteHostValueSet(uint32_t globalId)
{
    if (globalId < mHostValueCount)
        mHostValuePlaces[globalId].store(kHostValuePending, std::memory_order_release);
}

// Second step: replaces the pending mark with the place the next output change will take, so
// changes queued before this moment can be told from those queued after it. The compare-exchange
// writes only over a pending mark, so an id without a waiting value keeps the place it has.
void ProcessDataManager::NoteHostValueDelivered(uint32_t globalId)
{
    if (globalId >= mHostValueCount)
        return;
    const QueueSet* set = FindQueueSet(0);
    uint64_t expected = kHostValuePending;
    // Only a waiting value: a later one set meanwhile waits for its own block.
    if (set && mHostValuePlaces[globalId].load(std::memory_order_relaxed) == kHostValuePending)
        mHostValuePlaces[globalId].compare_exchange_strong(expected, set->mParamOutputQueue.NextPlace(),
                                                           std::memory_order_acq_rel);
}

// Hands the base values that blocks brought in to the mapping manager, each take once. Two levels
// of counters keep it cheap: the total tells whether any parameter was taken since the last walk,
// and the per-parameter counts tell which.
void ProcessDataManager::TakeHostBaseValues(IParamMappingMgr* mapper)
{
    // A take that lands during the walk counts again for the next tick's.
    const uint32_t inAll = mHostBaseTakesInAll.load(std::memory_order_acquire);
    if (inAll == mHostBaseTakesWalked)
        return;
    // A plain field, unlike the atomic counters around it: the walk is meant for one thread at a
    // time.
    mHostBaseTakesWalked = inAll;
    for (uint32_t id = 0; id < mHostValueCount; ++id)
    {
        // The count is read before the value. A take landing in between leaves the stored count
        // behind the live one, so the next walk visits this parameter again.
        const uint32_t takes = mHostBaseTakes[id].load(std::memory_order_acquire);
        if (takes == mHostBaseHandedOn[id].load(std::memory_order_relaxed))
            continue;
        // A value the host set after that block is newer than what the block brought.
        if (mapper && HoldsHostBase(id) && mHostValuePlaces[id].load(std::memory_order_acquire) != kHostValuePending)
            mapper->TakeHostBaseValue(id, mHostBaseValues[id].load(std::memory_order_relaxed));
        // The controller's base is published: the audio path reads it from now on.
        mHostBaseHandedOn[id].store(takes, std::memory_order_release);
    }
}

// Tells whether the change popped last from slot 0's output queue was queued before the host's
// value arrived. If the value was delivered at place 40, a change popped from place 39 is older
// and one from place 40 is not, since the comparison is strict.
bool ProcessDataManager::IsOlderThanHostValue(uint32_t globalId) const
{
    const QueueSet* set = FindQueueSet(0);
    return set && globalId < mHostValueCount &&
           set->mParamOutputQueue.LastPoppedPlace() < mHostValuePlaces[globalId].load(std::memory_order_acquire);
}

// Takes the starting values of a slot's parameters from the controller. The tables must have their
// size before Get- and SetSnapshotValue can reach a parameter, because both ignore positions
// beyond the end.
void ProcessDataManager::SetUpSlotValues(uint32_t slot)
{
    IProcessDataController* controller = GetController();
    if (!controller || slot >= kNbSnapshotSlots)
        return;
    const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
    if (!SlotHoldsInstrument(proxy, slot))
        return;
    SnapshotTable& table = mSnapshots[slot];
    table.mVst.resize(proxy.GetNbVstParams(slot));
    table.mInternal.resize(proxy.GetNbInternalParams(slot));
    controller->GetHostParamFloats(slot, table.mVst.data(), static_cast<uint32_t>(table.mVst.size()));
    for (uint32_t i = 0; i < table.mInternal.size(); ++i)
    {
        // Internal values are kept as raw 32-bit patterns rather than floats, so their bits
        // survive unchanged; a parameter of another size is skipped and its entry keeps what the
        // table held.
        uint32_t size = 0;
        const void* data = nullptr;
        controller->GetParamValueRaw(MakeGlobalParamId(slot, i | kInternalParamBit), size, data);
        if (size == sizeof(uint32_t) && data)
            std::memcpy(&table.mInternal[i], data, sizeof(uint32_t));
    }
    // Looks names up in slot 0 whichever slot is being set up, and gives -1 when slot 0's
    // description lacks the parameter.
    auto globalIdOf = [&proxy](const char* name) {
        int32_t inSlotId = -1;
        return proxy.GetParamIdFromName(0, name, inSlotId)
                   ? static_cast<int32_t>(MakeGlobalParamId(0, static_cast<uint32_t>(inSlotId)))
                   : -1;
    };
    mAllSoundsOffId = globalIdOf(kAllSoundsOffName);
    mAllNotesOffId = globalIdOf(kAllNotesOffName);
    GetQueueSet(slot); // the slot is in use: its queues are needed before its first block
}

// A set number out of range falls back to set 0, so the caller gets a usable reference in any
// case.
QueueSet& ProcessDataManager::GetQueueSet(uint32_t set)
{
    return GetOrCreateQueueSet(set < ProcessDataSizes::kQueueSets ? set : 0, nullptr);
}

// Double-checked creation: the first load serves the usual case without a lock, and the second,
// under the mutex, catches a set another thread created while this one waited. The table entry
// owns the set from the release store on, and the destructor deletes it with the matching page
// deleter.
QueueSet& ProcessDataManager::GetOrCreateQueueSet(uint32_t set, const std::function<void(QueueSet&)>& prepareNew)
{
    std::atomic<QueueSet*>& entry = mQueues[set];
    if (QueueSet* existing = entry.load(std::memory_order_acquire))
        return *existing;
    std::lock_guard<std::mutex> lock(mQueueCreation);
    if (QueueSet* existing = entry.load(std::memory_order_acquire))
        return *existing;
    // Pages of its own, default-initialised: what the set never reaches stays untouched. A released
    // set's pages go to the next set, sparing the faults of the pages every set touches.
    ReusedPagesPtr<QueueSet> queues = MakeInReusedPages<QueueSet>();
    if (prepareNew)
        prepareNew(*queues); // before the audio thread can find it
    entry.store(queues.get(), std::memory_order_release);
    return *queues.release();
}

// Empties the set's queues without removing the set, so pointers to it stay valid. Input and
// release messages own blocks that go back through free, output messages go back through their own
// queue's Release, and the other entries are plain values that are simply popped.
void ProcessDataManager::ClearSlotQueues(uint32_t set)
{
    QueueSet* found = FindQueueSet(set);
    if (!found)
        return;
    QueueSet& queues = *found;
    ProcessorParamData message;
    while (queues.mMessageInputQueue.pop(message))
        std::free(message.mData);
    while (queues.mMessageReleaseQueue.pop(message))
        std::free(message.mData);
    ProcessorParamChange change;
    while (queues.mParamInputQueue.pop(change))
    {
    }
    while (queues.mDeferredParamQueue.pop(change))
    {
    }
    ProcessorMidiEvent event;
    while (queues.mMidiInputQueue.pop(event))
    {
    }
    for (;;)
    {
        OutputMessage output;
        // A logic_error from the queue is logged and the draining goes on; the loop ends only when
        // Pop reports that nothing is left.
        try
        {
            if (!queues.mMessageOutputQueue.Pop(output))
                break;
            queues.mMessageOutputQueue.Release(output);
        }
        catch (const std::logic_error& e)
        {
            VLOG(LogChannel::kInternal, CLog::kError, e.what());
        }
    }
    while (queues.mParamOutputQueue.pop(change))
    {
    }
}

// Brings the slot to exactly count streams, all at sampleRate. Going from three to two, the last
// stream is set to rate 0 and retired, and the remaining two get the new rate.
void ProcessDataManager::ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate)
{
    if (slot >= ProcessDataSizes::kQueueSets)
        return;
    auto resize = [this, count, sampleRate](QueueSet& queues) {
        auto& streams = queues.mFeedbackStreams;
        while (streams.size() > count)
        {
            streams.back()->SetSampleRate(0.f);
            // Moved aside instead of destroyed, so a raw pointer that GetFeedbackStream handed out
            // earlier does not dangle.
            mRetiredStreams.push_back(std::move(streams.back()));
            streams.pop_back();
        }
        while (streams.size() < count)
            streams.push_back(std::make_unique<FeedbackStream>());
        for (auto& stream : streams)
            stream->SetSampleRate(sampleRate);
    };
    // An engine comes into the slot: its queues are needed from now on, a new set with its streams.
    bool prepared = false;
    // For a new set the streams are built inside the callback, before the set is published, so no
    // reader finds it half filled. The callback does not run for an existing set, and the flag
    // then sends it through resize below.
    QueueSet& queues = GetOrCreateQueueSet(slot, [&](QueueSet& fresh) {
        resize(fresh);
        prepared = true;
    });
    if (!prepared)
        resize(queues);
}

// The pointer is borrowed: the slot's list keeps ownership. Null means that the slot has no queue
// set yet or the index is past its current streams.
FeedbackStream* ProcessDataManager::GetFeedbackStream(uint32_t slot, uint32_t index)
{
    QueueSet* queues = FindQueueSet(slot);
    if (!queues)
        return nullptr;
    auto& streams = queues->mFeedbackStreams;
    return index < streams.size() ? streams[index].get() : nullptr;
}

uint32_t ProcessDataManager::GetFeedbackStreamCount(uint32_t slot) const
{
    const QueueSet* queues = FindQueueSet(slot);
    return queues ? static_cast<uint32_t>(queues->mFeedbackStreams.size()) : 0;
}

// Unknown slots and positions read as 0. The id itself says which of the slot's two tables to use,
// and its position indexes that table.
float ProcessDataManager::GetSnapshotValue(uint32_t globalId) const
{
    const uint32_t slot = GetSlotFromParamId(globalId);
    const uint32_t position = GetPositionFromParamId(globalId);
    if (slot >= kNbSnapshotSlots)
        return 0.f;
    const SnapshotTable& table = mSnapshots[slot];
    if (IsInternalParamId(globalId))
    {
        if (position >= table.mInternal.size())
            return 0.f;
        // The internal table holds 32-bit patterns, so the bits are reinterpreted as a float, not
        // converted as a number.
        float value;
        std::memcpy(&value, &table.mInternal[position], sizeof(value));
        return value;
    }
    return position < table.mVst.size() ? table.mVst[position] : 0.f;
}

void ProcessDataManager::SetSnapshotValue(uint32_t globalId, float value)
{
    const uint32_t slot = GetSlotFromParamId(globalId);
    const uint32_t position = GetPositionFromParamId(globalId);
    if (slot >= kNbSnapshotSlots)
        return;
    SnapshotTable& table = mSnapshots[slot];
    if (IsInternalParamId(globalId))
    {
        if (position < table.mInternal.size())
            std::memcpy(&table.mInternal[position], &value, sizeof(value));
    }
    else if (position < table.mVst.size())
    {
        table.mVst[position] = value;
    }
}

// False means the change was not queued. Only a full queue is counted as a drop; a set that was
// never created has no queue to be full.
bool ProcessDataManager::AddParameterPacketOnOutputQueue(const ProcessorParamChange& change, uint32_t set)
{
    QueueSet* queues = FindQueueSet(set);
    if (!queues)
        return false;
    if (queues->mParamOutputQueue.push(change))
        return true;
    mDrops.Count(AudioThreadDrops::kParamOutputQueueFull);
    return false;
}

// Reads a discrete setting that lives in slot 0's parameters. When the controller or the parameter
// is absent, out is left untouched, so the caller's initial value serves as the default.
void ProcessDataManager::GetSlotMidiSetting(int32_t& out, uint32_t index, bool centred)
{
    IProcessDataController* controller = GetController();
    if (!controller || index >= kNbControllerParams)
        return;
    const int32_t id = controller->GetControllerParamId(0, index);
    if (id == -1)
        return;
    const uint32_t globalId = static_cast<uint32_t>(id);
    const size_t items = controller->GetParamDescProxy().GetDescriptorFromParamId(globalId).GetNbItemNames();
    const float value =
        IsInternalParamId(globalId) ? ReadRawFloat(*controller, globalId, -1.f) : controller->GetParamFloat(globalId);
    out = DiscreteIndex(items, value);
    // Moves the middle item to zero: with 25 items the shift is 12, so index 12 becomes 0, index 0
    // becomes -12 and index 24 becomes 12.
    if (centred)
        out -= (static_cast<int32_t>(items) - 1) / 2;
}

// Gives 0 for every channel, or 1 to 16 for a single one. The normalised value is scaled by 16 and
// truncated: 0.5 gives 8, 1.0 gives 16, and anything below 1/16 gives 0.
int32_t ProcessDataManager::GetMidiChannelSetting() const
{
    IProcessDataController* controller = GetController();
    if (!controller)
        return 0;
    const int32_t id = controller->GetReservedInternalParamId(0, kMidiChannel);
    if (id == -1)
        return 0;
    const float value = ReadRawFloat(*controller, static_cast<uint32_t>(id), 0.f);
    if (!std::isfinite(value) || value <= 0.f)
        return 0;
    return std::min(16, static_cast<int32_t>(value * 16.f));
}

// Appends the event to the record, for slot 0 as it is and for the other slots after the key
// range, channel and transposition set in slot 0's parameters. The note table remembers which note
// each key started, so a later note-off or pressure finds it again even if the transposition has
// changed meanwhile.
void ProcessDataManager::ProcessMidiEventInSlots(uint32_t slot, VelquinProcessData& record, ProcessorMidiEvent event,
                                                 bool fromQueue)
{
    auto append = [&record](const ProcessorMidiEvent& e) {
        if (record.mMidiEvents && record.mNumMidiEvents < ProcessDataSizes::kEngineMidiInput)
            record.mMidiEvents[record.mNumMidiEvents++] = e;
    };
    if (slot == 0)
    {
        append(event);
        return;
    }
    IProcessDataController* controller = GetController();
    if (slot >= kNbSlots || !controller || !SlotHoldsInstrument(controller->GetParamDescProxy(), slot))
    {
        mDrops.Count(AudioThreadDrops::kNoInstrument);
        return;
    }

    const bool first = slot == 1;
    // These are the values that hold when slot 0 lacks a parameter: every channel, the full key
    // range and no transposition.
    int32_t channelSetting = 0, low = 0, high = 127, transpose = 0, octave = 0;
    GetSlotMidiSetting(channelSetting, first ? kSlot1MidiChannel
                                             : kSlot2MidiChannel, false);
    GetSlotMidiSetting(low, first ? kSlot1LowNote : kSlot2LowNote, false);
    GetSlotMidiSetting(high, first ? kSlot1HighNote : kSlot2HighNote,
                       false);
    GetSlotMidiSetting(transpose, first ? kSlot1Transpose
                                        : kSlot2Transpose, true);
    GetSlotMidiSetting(octave, first ? kSlot1TransposeOctave
                                     : kSlot2TransposeOctave, true);

    const uint8_t status = event.Status();
    const uint8_t kind = status & 0xF0;
    const uint8_t key = event.Data1();
    const uint8_t velocity = event.Data2();
    if (key > 127)
        return; // not a key: it has no place in the note table
    // A queued event takes its channel from the slot's setting, so it passes the channel check
    // below; a host event keeps its own. Setting 0 stands for every channel, settings 1 to 16 for
    // channels 0 to 15.
    const uint8_t outChannel =
        fromQueue ? static_cast<uint8_t>(channelSetting != 0 ? channelSetting - 1 : 0) : (status & 0x0F);

    if (controller->IsMappingInProgress(0))
        return;
    const bool noteOn = kind == 0x90 && velocity != 0;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && velocity == 0);
    // The range applies to note-ons only. A note-off must pass even if the range was narrowed
    // while the key was held, or its note would hang.
    if (noteOn && (key < low || key > high))
        return;
    if (channelSetting != 0 && channelSetting != outChannel + 1)
        return;

    // The sum may leave MIDI's range, and the cast to a byte keeps that visible: key 120 up one
    // octave gives 132, and -3 wraps to 253. Both fail the test against 127 further down.
    uint8_t note = static_cast<uint8_t>(12 * octave + key + transpose);
    uint8_t& entry = mNoteTable[slot][key];
    if (noteOn)
    {
        entry = note;
        // Cancels a release noted earlier in the same block. Without it, a key released and struck
        // again within one block would lose its new entry when the block ends. Key 70 is bit 6 of
        // word 1.
        mNoteReleased[slot][key >> 6] &= ~(uint64_t{1} << (key & 63));
    }
    else if (entry != kNoNote)
    {
        // The note its note-on started, whatever the transposition is now. A note-off retires the
        // entry at the end of the block; pressure leaves it to the note-off.
        note = entry;
        if (noteOff)
            mNoteReleased[slot][key >> 6] |= uint64_t{1} << (key & 63);
    }
    if (note > 127)
        return;

    if (kind == 0xA0)
    {
        // Only the key byte, bits 8 to 15, is replaced; the status and the pressure amount stay as
        // they came.
        event.mMessage = (event.mMessage & ~0xFF00u) | (static_cast<uint32_t>(note & 0x7F) << 8);
    }
    else
    {
        // Rebuilt from the decision above, so a note-on with velocity 0 leaves as a real note-off
        // status.
        const uint8_t newStatus = static_cast<uint8_t>((noteOn ? 0x90 : 0x80) | outChannel);
        event.mMessage = ProcessorMidiEvent::Pack(newStatus, note & 0x7F, velocity & 0x7F);
    }
    append(event);
}

// Handles note-on, note-off and poly pressure; other types return false. The offset is written in
// either case, so out counts as a complete event only when the result is true.
bool ProcessDataManager::ConvertHostMidiEvent(const Steinberg::Vst::Event& event, ProcessorMidiEvent& out)
{
    using Steinberg::Vst::Event;
    out.mOffset = event.sampleOffset;
    auto note = [&out](uint8_t kind, int16_t channel, int16_t pitch, float amount) {
        // Pitch and channel come from the host: outside MIDI's range they are nobody's key.
        if (pitch < 0 || pitch > 127 || channel < 0 || channel > 15)
            return false;
        out.mMessage = ProcessorMidiEvent::Pack(static_cast<uint8_t>(kind | channel), static_cast<uint8_t>(pitch),
                                                ToMidiByte(amount));
        out.mLength = 3;
        return true;
    };
    switch (event.type)
    {
    case Event::kNoteOnEvent: return note(0x90, event.noteOn.channel, event.noteOn.pitch, event.noteOn.velocity);
    case Event::kNoteOffEvent: return note(0x80, event.noteOff.channel, event.noteOff.pitch, event.noteOff.velocity);
    case Event::kPolyPressureEvent:
        return note(0xA0, event.polyPressure.channel, event.polyPressure.pitch, event.polyPressure.pressure);
    default: return false;
    }
}

// The logging counterpart of ConvertHostMidiEvent: same conversion and same result, plus a log
// line per event. Data events are only logged, not forwarded.
bool ProcessDataManager::SteinbergToVelquinMIDIPacket(const Steinberg::Vst::Event& event, ProcessorMidiEvent& out)
{
    using Steinberg::Vst::Event;
    const bool forwarded = ConvertHostMidiEvent(event, out);
    switch (event.type)
    {
    case Event::kNoteOnEvent:
        if (forwarded)
            VLOG(LogChannel::kMidi, CLog::kNotice, " send note ON ", event.noteOn.pitch, " vel ", static_cast<int>(out.Data2()));
        break;
    case Event::kNoteOffEvent:
        if (forwarded)
            VLOG(LogChannel::kMidi, CLog::kNotice, " send note OFF");
        break;
    case Event::kPolyPressureEvent: break;
    case Event::kDataEvent:
    {
        const bool hasByte = event.data.bytes && event.data.size > 0;
        // Only the status nibble of the first byte decides, so 0xB3 is reported as a CC. Without
        // data the value is 0, which lands in the default case.
        switch (hasByte ? (event.data.bytes[0] & 0xF0) : 0)
        {
        case 0xA0: CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Polyphonic aftertouch event : ignored"); break;
        case 0xB0: CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive CC event : ignored"); break;
        case 0xC0:
            CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Program change event : already processed in processor");
            break;
        case 0xD0: CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Channel Aftertouch event : ignored"); break;
        case 0xE0: CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Pitchbend event : ignored"); break;
        case 0xF0: CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Sysex Data : ignored"); break;
        default:
            if (event.data.type == Steinberg::Vst::DataEvent::kMidiSysEx)
                CLog::Log(LogChannel::kMidi, CLog::kNotice, "Receive Sysex Data : ignored");
            else
                VLOG(LogChannel::kMidi, CLog::kNotice, "send data event not implemented");
            break;
        }
        break;
    }
    default:
        VLOG(LogChannel::kMidi, CLog::kInfo, "This case is not handled here, steinberg event type is ", event.type);
        break;
    }
    return forwarded;
}

// Converts the host's events for one block and passes those on the chosen channel to the slot. The
// setting counts channels from 1 and the packet from 0, so setting 3 lets channel 2 through.
void ProcessDataManager::AddHostMidiEvents(Steinberg::Vst::IEventList* events, VelquinProcessData& record,
                                           uint32_t slot)
{
    if (!events)
        return;
    const int32_t available = std::max(0, events->getEventCount());
    const uint32_t room = record.mNumMidiEvents < ProcessDataSizes::kEngineMidiInput
                              ? ProcessDataSizes::kEngineMidiInput - record.mNumMidiEvents
                              : 0;
    uint32_t count = static_cast<uint32_t>(available);
    // Each host event yields at most one packet, so reading no more than the free room cannot
    // overfill the record. With 14 events and room for 10, four are counted as dropped and not
    // read.
    if (count > room)
    {
        mDrops.Count(AudioThreadDrops::kMidiInputFull, count - room);
        count = room;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        Steinberg::Vst::Event event{};
        if (events->getEvent(static_cast<Steinberg::int32>(i), event) != Steinberg::kResultOk)
        {
            mDrops.Count(AudioThreadDrops::kUnreadableHostInput);
            continue;
        }
        ProcessorMidiEvent packet{};
        // Quietly: this runs for every note of every block.
        if (!ConvertHostMidiEvent(event, packet))
            continue;
        const int32_t setting = GetMidiChannelSetting();
        const int32_t channel = packet.Status() & 0x0F;
        if (setting == 0 || setting == channel + 1)
            ProcessMidiEventInSlots(slot, record, packet, false);
    }
}

// Only notes go back to the host; other engine output is passed over. A note-on with velocity 0 is
// sent as a note-off event.
void ProcessDataManager::SendOutputMidiEventsToHost(const VelquinProcessData& record,
                                                    Steinberg::Vst::IEventList* events)
{
    if (!events || !record.mOutputMidiEvents)
        return;
    using Steinberg::Vst::Event;
    for (uint32_t i = 0; i < record.mNumOutputMidiEvents; ++i)
    {
        const ProcessorMidiEvent& e = record.mOutputMidiEvents[i];
        if (!IsNoteOnOrOff(e) || e.Data1() > 127)
            continue;
        Event out{};
        out.sampleOffset = e.mOffset;
        const int16_t channel = e.Status() & 0x0F;
        const int16_t pitch = e.Data1();
        const float velocity = e.Data2() / 127.f;
        if (IsNoteOn(e))
        {
            out.type = Event::kNoteOnEvent;
            out.noteOn.channel = channel;
            out.noteOn.pitch = pitch;
            out.noteOn.velocity = velocity;
            out.noteOn.noteId = -1; // no note id of ours: the host pairs by channel and pitch
        }
        else
        {
            out.type = Event::kNoteOffEvent;
            out.noteOff.channel = channel;
            out.noteOff.pitch = pitch;
            out.noteOff.velocity = velocity;
            out.noteOff.noteId = -1;
        }
        if (events->addEvent(out) != Steinberg::kResultOk)
            mDrops.Count(AudioThreadDrops::kHostEventsRefused);
    }
}

// Shows a block's notes on the on-screen keyboard parameters, then frees the table entries of the
// keys released in it. It has to run once the slot's events are in the record, and the freeing
// must come last, because the scan needs the entries of released keys to find them. The freeing
// also runs when events is false or the slot has no keyboard parameters.
void ProcessDataManager::MirrorKeyboardNotesOf(const VelquinProcessData& record, uint32_t slot, bool events)
{
    // Without events there is nothing to mirror: the controller is not asked for the keyboard ids.
    IProcessDataController* controller = events ? GetController() : nullptr;
    const int32_t keyboard = controller && slot < kNbSlots
                                 ? controller->GetControllerParamId(slot, kKeyboardNote1)
                                 : -1;
    const int32_t mainKeyboard =
        controller ? controller->GetControllerParamId(0, kKeyboardNote1) : -1;
    if (keyboard != -1 && (slot == 0 || mainKeyboard != -1))
    {
        // The scratch is left empty after every block, so a block without notes costs only the scan.
        bool anyNote = false;
        // Keeps one entry per key, so the last event wins: a key struck and released within the
        // block ends at 0. The engine's output is scanned first, so for the same key the input
        // decides.
        auto scan = [&](const ProcessorMidiEvent* events, uint32_t count) {
            for (uint32_t i = 0; events && i < count; ++i)
            {
                const ProcessorMidiEvent& e = events[i];
                if (!IsNoteOnOrOff(e))
                    continue;
                if (e.Data1() >= 128)
                {
                    mDrops.Count(AudioThreadDrops::kNoteOutOfRange);
                    continue;
                }
                uint8_t key = e.Data1();
                // The record holds transposed notes, while the keyboard shows the key that was
                // played. With one octave up, key 60 sounds as 72, and the search finds 72 at
                // entry 60. If two keys sound the same note the higher one is taken, and a note
                // not in the table stands for itself.
                if (slot != 0)
                    for (int k = 127; k >= 0; --k)
                        if (mNoteTable[slot][k] == e.Data1())
                        {
                            key = static_cast<uint8_t>(k);
                            break;
                        }
                mKeyboardScratch[key] = ProcessorParamChange{static_cast<uint32_t>(keyboard + key), e.mOffset,
                                                             IsNoteOn(e) ? e.Data2() / 127.f : 0.f};
                anyNote = true;
            }
        };
        scan(record.mOutputMidiEvents, record.mNumOutputMidiEvents);
        scan(record.mMidiEvents, record.mNumMidiEvents);
        for (uint32_t key = 0; anyNote && key < mKeyboardScratch.size(); ++key)
        {
            ProcessorParamChange& entry = mKeyboardScratch[key];
            if (entry.mId == kNoKeyboardEntry)
                continue;
            AddParameterPacketOnOutputQueue(entry, slot);
            // Another slot's note also shows on slot 0's keyboard, but through the slot's own
            // queue.
            if (slot != 0)
                AddParameterPacketOnOutputQueue(
                    ProcessorParamChange{static_cast<uint32_t>(mainKeyboard) + key, entry.mOffset, entry.mValue}, slot);
            // Marks the entry empty again, as the next block expects to find it.
            entry.mId = kNoKeyboardEntry;
        }
    }
    // The block's note-offs have been mirrored: their notes are no longer playing.
    if (slot < ProcessDataSizes::kQueueSets && (mNoteReleased[slot][0] | mNoteReleased[slot][1]) != 0)
        for (uint32_t word = 0; word < mNoteReleased[slot].size(); ++word)
            for (uint64_t bits = std::exchange(mNoteReleased[slot][word], 0); bits != 0; bits &= bits - 1)
                mNoteTable[slot][word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits))] = kNoNote;
}

} // namespace WrapperLib
} // namespace Velquin
