#pragma once
// Carries everything between the controller side, the host's audio thread and the engine of each
// slot, without locks and without heap traffic on the audio thread: the queue sets (one per slot),
// the per-slot snapshot of the values sent to the engines, and the MIDI routing of each slot (channel,
// key range, transposition and the note table that keeps note-offs with their note-ons).
// One instance per controller.
// Thread: construction, SetUp, SetUpSlotValues, ClearSlotQueues and ResizeFeedbackStreams on the
// controller's thread while the slot is not processed; the MIDI routing, snapshot reads and output
// pushes on the audio thread; timerCallback on the JUCE message thread, called by its owner's drainer
// every 20 ms.
#include "basictools/DefaultInitAllocator.h"
#include "basictools/ZeroPages.h"
#include "platform/engine/ProcessorInterface.h"
#include "wrapperlib/src/VelquinProcessor/AudioThreadDrops.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataQueues.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Steinberg {
namespace Vst {
struct Event;
class IEventList;
struct ProcessData;
} // namespace Vst
} // namespace Steinberg

namespace Velquin {
namespace JuceVelquinLib {
class IMidiAssignmentManager;
enum TakeoverMode : std::int32_t;
} // namespace JuceVelquinLib
namespace WrapperLib {

class IParamMappingMgr;
class IProcessDataController;
class IProcessController;
class InstrumentParamDescProxy;
class ParamDescriptor;
class PlugInHandler;
class PlugInsManager;
struct MappingScratchRecord;

class ProcessDataManager
{
public:
    static constexpr uint32_t kNbSnapshotSlots = 3;
    static constexpr uint8_t kNoNote = 255;

    // Makes the queue sets of slots 0 to slotsInUse - 1 now; the sets of other slots come with their
    // engines (SetUpSlotValues, ResizeFeedbackStreams) or with the first push for them.
    explicit ProcessDataManager(uint32_t slotsInUse = kNbSnapshotSlots);
    virtual ~ProcessDataManager();
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // Virtual operations in their fixed order (after the destructor).
    // One tick of the output drain: writes out what the audio thread could only record and hands the
    // output queues' values (the engines' outputs and the values read back from them, in the order the
    // audio thread pushed them) to the controller's parameters. Thread: message.
    virtual void timerCallback();
    // The parameter of slot 0's controller-table entry `index` as a discrete index; `centred` moves it
    // to the middle of the item list. Leaves `out` alone when there is nothing to read.
    virtual void GetSlotMidiSetting(int32_t& out, uint32_t index, bool centred);

    // Binding (controller thread).
    void SetUp(IProcessDataController* controller);
    bool IsSetUp() const { return mIsSetUp.load(std::memory_order_acquire); }
    IProcessDataController* GetController() const { return mController.load(std::memory_order_acquire); }

    // Slot preparation (controller thread, the slot not being processed).
    void SetUpSlotValues(uint32_t slot);
    void ClearSlotQueues(uint32_t set);
    void ResizeFeedbackStreams(uint32_t slot, uint32_t count, float sampleRate);
    FeedbackStream* GetFeedbackStream(uint32_t slot, uint32_t index);
    uint32_t GetFeedbackStreamCount(uint32_t slot) const;

    // The queue set of a slot, created on first use (a set out of range is set 0's). Creating a set is
    // the only allocation here, so the slot's engine load and the controller side call this before the
    // audio thread needs the set. Thread: any but the audio thread.
    QueueSet& GetQueueSet(uint32_t set);
    // The set when it exists, else null. Lock-free. Thread: any (the audio thread uses this one).
    QueueSet* FindQueueSet(uint32_t set) const
    {
        return set < ProcessDataSizes::kQueueSets ? mQueues[set].load(std::memory_order_acquire) : nullptr;
    }

    // The last value the audio path sent for a parameter (raw 4 bytes for an internal one); 0 for an
    // id outside the tables. Thread: audio.
    float GetSnapshotValue(uint32_t globalId) const;
    void SetSnapshotValue(uint32_t globalId, float value);
    int32_t GetAllSoundsOffId() const { return mAllSoundsOffId; }
    int32_t GetAllNotesOffId() const { return mAllNotesOffId; }

    // Pushes a value (holding a global id) for the message thread; false when the set's queue is full.
    // Thread: audio.
    bool AddParameterPacketOnOutputQueue(const Processor::ProcessorParamChange& change, uint32_t set);

    // Around each engine call of a slot (audio thread, while the mixer holds the slot): fills the engine's
    // record with the host's buses, everything queued for the slot and the host's parameter changes and
    // MIDI; afterwards moves the engine's outputs to the output queues. A slot out of range, or a manager
    // that was never set up, is refused: the slot's engine must not run on that record.
    bool SetUpVelquinProcessData(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                 uint32_t slot, PlugInsManager& slots);
    bool TearDownVelquinProcessData(Processor::VelquinProcessData& record, Steinberg::Vst::ProcessData& data,
                                    uint32_t slot, PlugInsManager& slots);
    // SetUpVelquinProcessData for a caller that holds the slot and has found its handler and its queue set
    // (the manager set up): the same record without the look-ups. Defined in ProcessDataSetUpSlot.h.
    inline bool SetUpSlotRecord(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                uint32_t slot, PlugInsManager& slots, PlugInHandler& handler, QueueSet& set);
    // Queues a parameter change for the engine: appended to the record (direct) or to the deferred queue
    // of the parameter's slot. Thread: audio.
    bool AddParameterPacketOnAudioEngineQueue(Processor::VelquinProcessData& record, PlugInsManager& slots,
                                              uint32_t globalId, float value, int32_t offset, bool deferred);
    // The controller side: a new value (a float's 4 bytes, or data) goes to the engine at once before
    // the host processes, else onto the slot's input queues; keyboard notes become MIDI notes.
    // Thread: the one thread that sets parameter values.
    bool PushParamDataFromProcessorNotify(uint32_t globalId, const void* data, size_t size, PlugInsManager& slots);

    // MIDI routing. Thread: audio, inside the set-up and tear-down of one slot.
    // Appends the event, changed for the slot, to the record's input events (at most 1024), or drops it.
    void ProcessMidiEventInSlots(uint32_t slot, Processor::VelquinProcessData& record,
                                 Processor::ProcessorMidiEvent event, bool fromQueue);
    // True when the host event is one the engines get; `out` then holds it. Logs what it does with the
    // event; the audio path converts with ConvertHostMidiEvent, which logs nothing.
    static bool SteinbergToVelquinMIDIPacket(const Steinberg::Vst::Event& event, Processor::ProcessorMidiEvent& out);
    static bool ConvertHostMidiEvent(const Steinberg::Vst::Event& event, Processor::ProcessorMidiEvent& out);
    // The host's input events of the block, for one slot (set-up).
    void AddHostMidiEvents(Steinberg::Vst::IEventList* events, Processor::VelquinProcessData& record, uint32_t slot);
    // The engine's output notes to the host (tear-down).
    void SendOutputMidiEventsToHost(const Processor::VelquinProcessData& record, Steinberg::Vst::IEventList* events);
    // Mirrors what the slot played into its keyboard-note parameters; must run at every tear-down of
    // the slot, as it also retires the note-table entries of the block's note-offs.
    void MirrorKeyboardNotes(const Processor::VelquinProcessData& record, uint32_t slot)
    {
        // Without events and without a released note there is nothing to mirror or retire.
        const bool events = (record.mNumOutputMidiEvents > 0 && record.mOutputMidiEvents) ||
                            (record.mNumMidiEvents > 0 && record.mMidiEvents);
        if (events || slot >= ProcessDataSizes::kQueueSets || (mNoteReleased[slot][0] | mNoteReleased[slot][1]) != 0)
            MirrorKeyboardNotesOf(record, slot, events);
    }
    void MirrorKeyboardNotesOf(const Processor::VelquinProcessData& record, uint32_t slot, bool events);
    // The "MIDI Channel" setting: 0 every channel, n channel n - 1.
    int32_t GetMidiChannelSetting() const;
    uint8_t GetNoteTableEntry(uint32_t set, uint8_t key) const { return mNoteTable[set % 4][key & 0x7F]; }

    // The controller with the operations of the set-up and the drain, null when none is bound.
    IProcessController* GetProcessController() const { return mProcessController.load(std::memory_order_acquire); }
    // The slots whose engine handlers the timer asks to write out what their audio thread could only
    // record. Set by the slot mixer's SetUp; the table must be unset (null) or outlive the manager.
    // Thread: controller, while the message thread does not run the timer.
    void SetSlotTable(PlugInsManager* slots) { mSlotTable.store(slots, std::memory_order_release); }

    // What the audio thread dropped or refused; written out by the next tick.
    AudioThreadDrops& GetDrops() { return mDrops; }

    // A host value of a slot-0 host parameter, set through the controller, waits for the host's own block
    // to bring it to the engine: until then every value of it on the output queue (read from the engine
    // before it had the host's value) is older than the host's and must not replace it.
    // NoteHostValueSet: thread any but the audio thread. NoteHostValueDelivered: thread audio.
    // IsOlderThanHostValue: thread message, for the value set 0's queue popped last.
    void NoteHostValueSet(uint32_t globalId);
    void NoteHostValueDelivered(uint32_t globalId);
    bool IsOlderThanHostValue(uint32_t globalId) const;
    // Hands the mapping manager the base values the audio path took from the host's blocks
    // (IParamMappingMgr::TakeHostBaseValue), the last of each once; the audio path moves those parameters
    // from its own until then. One the host has set again since is left out, as is everything without a
    // manager (while a preset loads): the controller's base stands. Thread: message.
    void TakeHostBaseValues(IParamMappingMgr* mapper);

    bool GetOutputOverflowFlag(uint32_t set) const { return mOutputOverflow[set % 4].load() != 0; }
    void SetOutputOverflowFlag(uint32_t set, bool on) { mOutputOverflow[set % 4].store(on ? 1 : 0); }

private:
    struct SnapshotTable
    {
        // Filled whole right after it grows (SetUpSlotValues): no zeroing pass first.
        std::vector<float, DefaultInitAllocator<float>> mVst;
        std::vector<uint32_t> mInternal; // raw 4 bytes
    };

    // A MIDI-learned controller of one host parameter queue, resolved once per queue.
    struct LearnedController
    {
        JuceVelquinLib::IMidiAssignmentManager* mMidi = nullptr;
        int32_t mController = 0;
        int32_t mChannel = 0;
        int32_t mTarget = -1;
        float mMin = 0.f;
        float mMax = 1.f;
        bool mRelative = false;
        JuceVelquinLib::TakeoverMode mTakeover{};
    };

    // AddParameterPacketOnAudioEngineQueue with the descriptor of `globalId` already found.
    bool QueueEnginePacket(Processor::VelquinProcessData& record, PlugInsManager& slots,
                           const InstrumentParamDescProxy& proxy, const ParamDescriptor& desc, uint32_t globalId,
                           float value, int32_t offset, bool deferred);
    // Set-up of a host's usual bus layout (one stereo input, a stereo output); false, touching nothing,
    // for any other.
    static inline bool StereoInOut(const Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record);
    // The pieces of the per-block set-up (ProcessDataSetUpSlot.h): the record's counts and buses, the
    // slot's feedback streams, then the queued items and the host's changes and events.
    inline void SetUpCountsAndBuses(const Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record);
    static inline void SetUpFeedback(Processor::VelquinProcessData& record, PlugInHandler& handler);
    inline bool SetUpFromQueuesAndHost(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                       uint32_t slot, PlugInsManager& slots, QueueSet& set);
    // What the set-up takes from a queue found not empty.
    __attribute__((noinline)) void TakeQueuedMessages(Processor::VelquinProcessData& record, QueueSet& set);
    __attribute__((noinline)) void TakeQueuedChanges(Processor::VelquinProcessData& record, QueueSet& set);
    __attribute__((noinline)) void TakeQueuedNotes(uint32_t slot, Processor::VelquinProcessData& record,
                                                   QueueSet& set);
    // Set-up of any bus layout.
    __attribute__((noinline)) void SetUpBuses(const Steinberg::Vst::ProcessData& data,
                                              Processor::VelquinProcessData& record, bool sideChainOnly);
    // The host's parameter changes of one block (set-up): `queues` of them, as the host counted them.
    bool AddHostParameterChanges(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                 uint32_t slot, PlugInsManager& slots, int32_t queues);
    void AddMappedDestinations(Processor::VelquinProcessData& record, PlugInsManager& slots, uint32_t slot,
                               uint32_t sourceId);
    // Keeps a host point of a mappable source for the mapping push; past the reserve it is counted instead.
    void CollectSourcePoint(float value, int32_t offset)
    {
        if (mSourcePoints.size() < mSourcePoints.capacity())
            mSourcePoints.emplace_back(value, offset);
        else
            mDrops.Count(AudioThreadDrops::kEngineParamsFull);
    }
    void DrainQueueSet(uint32_t set, IProcessController* controller);
    // Whether the audio path still moves the parameter from the base it took from a block. Thread: any.
    bool HoldsHostBase(uint32_t id) const
    {
        const std::memory_order order = std::memory_order_acquire;
        return mHostBaseTakes[id].load(order) != mHostBaseHandedOn[id].load(order) &&
               mHostDeliveries[id].load(order) == mHostBaseDelivery[id].load(order);
    }
    // The set, made and given to `prepareNew` first when it does not exist yet. Not on the audio thread.
    QueueSet& GetOrCreateQueueSet(uint32_t set, const std::function<void(QueueSet&)>& prepareNew);
    // The assignment of a "MIDI CC helper " position (channel x 130 + controller); false when the
    // controller drives nothing.
    bool ResolveLearnedController(IProcessController& controller, uint32_t helperIndex,
                                  const Processor::VelquinProcessData& record, LearnedController& learned);
    // Turns one controller value into the target's value by range, relative mode and takeover; false
    // when takeover holds the value back.
    bool ApplyLearnedController(const LearnedController& learned, uint32_t target, float pointValue, float& value);

    std::atomic<bool> mIsSetUp{false};
    std::atomic<IProcessDataController*> mController{nullptr};
    // The same controller with the operations of the set-up and the drain, null when it has none.
    std::atomic<IProcessController*> mProcessController{nullptr};
    std::atomic<PlugInsManager*> mSlotTable{nullptr};
    // Only the sets of slots in use exist (each is about 0.8 MB of address space, in pages of its own).
    // A set is published once, complete, and lives until the manager goes; mQueueCreation orders the
    // creators.
    std::array<std::atomic<QueueSet*>, ProcessDataSizes::kQueueSets> mQueues{};
    std::mutex mQueueCreation;
    std::array<std::atomic<uint8_t>, ProcessDataSizes::kQueueSets> mOutputOverflow{};
    AudioThreadDrops mDrops;

    // Scratch of the audio thread's set-up, reserved so that it does not allocate in the normal case.
    std::vector<std::pair<float, int32_t>> mSourcePoints;
    std::vector<std::pair<uint32_t, float>> mDestinationPairs;
    std::vector<int32_t> mSlotOnlyTargets;
    std::vector<MappingScratchRecord> mMappingRecords;

    std::array<SnapshotTable, kNbSnapshotSlots> mSnapshots;
    // Per slot-0 host parameter, the first place on set 0's output queue whose values the engine read with
    // the host's last value (kHostValuePending until its block came); made by SetUp, never resized. These
    // per-parameter tables start as zero pages: an instance holds only the pages of the parameters it used.
    static constexpr uint64_t kHostValuePending = ~uint64_t(0);
    ZeroPagesArray<std::atomic<uint64_t>> mHostValuePlaces;
    uint32_t mHostValueCount = 0;
    // The audio thread's own: the slot-0 host parameters the host's current block brought, with the last
    // value of each (the base a macro's push made of it, once made).
    std::vector<uint32_t> mBlockHostIds;
    ZeroPagesArray<float> mBlockHostValues;
    // The base values a macro's push took from a block, per slot-0 host parameter: the last one, never lost
    // to a full queue, with the number of takes (audio) and the number the message thread handed on.
    ZeroPagesArray<std::atomic<float>> mHostBaseValues;
    ZeroPagesArray<std::atomic<uint32_t>> mHostBaseTakes;
    ZeroPagesArray<std::atomic<uint32_t>> mHostBaseHandedOn;
    // Takes of any parameter (audio), and that count as the last hand-on walk began (message): a drain
    // tick without a new take skips the walk over every host parameter.
    std::atomic<uint32_t> mHostBaseTakesInAll{0};
    uint32_t mHostBaseTakesWalked = 0;
    // How many blocks brought a value of the parameter, in all and up to its last take: a later value
    // leaves the take behind.
    ZeroPagesArray<std::atomic<uint32_t>> mHostDeliveries;
    ZeroPagesArray<std::atomic<uint32_t>> mHostBaseDelivery;
    // The audio thread's own: the parameters whose last take the message thread has not handed on yet.
    std::vector<uint32_t> mHostBaseIds;
    int32_t mAllSoundsOffId = -1;
    int32_t mAllNotesOffId = -1;

    static constexpr uint32_t kNoKeyboardEntry = static_cast<uint32_t>(-1);
    // Per key, what the block mirrors onto the keyboard; kNoKeyboardEntry outside a mirror.
    std::array<Processor::ProcessorParamChange, 128> mKeyboardScratch{};
    // Per queue set and received key: the note last sent to the engine, kNoNote when none.
    std::array<std::array<uint8_t, 128>, ProcessDataSizes::kQueueSets> mNoteTable{};
    // Bit per key whose note-off went out in this block: its entry still maps the note back to its key
    // for the keyboard mirror, and is retired at the block's tear-down.
    std::array<std::array<uint64_t, 2>, ProcessDataSizes::kQueueSets> mNoteReleased{};
    // Streams a smaller engine no longer uses: kept, their rings freed, until the manager goes, since a
    // display may still hold one until the null address published before reaches it.
    std::vector<std::unique_ptr<FeedbackStream>> mRetiredStreams;
};

} // namespace WrapperLib
} // namespace Velquin
