#pragma once
// The engine slots of one plug-in instance. PlugInsManager holds the engine libraries and their factories
// (shared with the process's other instances, EngineLibraries.h), owns one PlugInHandler per occupied slot,
// binds each slot's parameter descriptors to its engine's parameters and reads the bound engine values back
// onto the slots' output queues, the road of every engine output to the controller. PlugInsMixer runs the slots for each host block (its log lines say "PlugInsMixer").
//
// Thread:
// - Init, LoadPlugInsFactories, LoadPlugInFactory, SetPlugInOnSlot, SetUpProcessing, InitBindingForSlot:
//   the controller's thread; SetPlugInOnSlot and InitBindingForSlot hold the slot (see AcquireSlot) while
//   they change or call its engine, so the audio thread may run meanwhile;
// - ReadBackEngineValues and PlugInsMixer::Process: the audio thread (they never wait).
#include "basictools/ZeroPages.h"
#include "platform/engine/ProcessorInterface.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Steinberg {
namespace Vst {
struct ProcessData;
}
} // namespace Steinberg

namespace Velquin {
class PerfTimerGroup;
namespace WrapperLib {

class EngineLibrary;
class IParametersModifier;
class PlugInHandler;
class ProcessDataManager;
struct QueueSet;

// One engine value read back for the controller.
struct EngineBoundValue
{
    std::uint32_t mInSlotId = 0;     // the descriptor's in-slot id (bit 31 for an internal parameter)
    std::uint32_t mEngineParamId = 0;
    ParamValue mValue;               // the last value read from the engine (in the engine's units)
    const ParamDescriptor* mDescriptor = nullptr;
};

// The read-back values of one slot: those always forwarded (host parameters and saved internal
// parameters), and those forwarded only while the slot's editor is shown.
struct SlotEngineValues
{
    std::vector<EngineBoundValue> mAlwaysForwarded;
    std::vector<EngineBoundValue> mDisplayOnly;
};

class PlugInsManager
{
public:
    static constexpr std::uint32_t kMaxSlots = kNbSlots;
    static constexpr std::int32_t kProductIndexLegacyEngine = 16; // the maker's piano product

    // mSlotBusy values.
    enum SlotOwner : std::int32_t
    {
        kSlotFree = 0,
        kSlotAudio = 1,      // the audio thread, for one block
        kSlotController = 2, // a thread that changes the slot
    };

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    bool Init(IParametersModifier* controller);
    bool LoadPlugInsFactories();
    bool LoadPlugInFactory(std::uint32_t processorId);
    // Processor id -1 empties the slot.
    bool SetPlugInOnSlot(std::int32_t processorId, std::uint32_t slot, std::int32_t productIndex);
    bool SetUpProcessing(const Processor::ProcessorSetup& setup);
    // From DeferSetUp until SetUpProcessing or EnsureSetUp, an engine set on a slot is not set up: a host
    // sets its rate before activating, and a set-up at the default rate would only be made again.
    // EnsureSetUp sets up at the last set-up's rate what was left; true when every engine took it.
    void DeferSetUp() { mSetUpDeferred.store(true, std::memory_order_release); }
    bool EnsureSetUp();
    // Thread: any (the audio thread reads it before running the slots).
    bool IsSetUpDeferred() const { return mSetUpDeferred.load(std::memory_order_acquire); }
    void UnloadPlugIns();

    // Binds the slot's descriptors to its engine (once per new engine) and sends the current values of
    // the parameters whose flag bit `flag` (a ParamDescFlag) is set.
    bool InitBindingForSlot(std::uint32_t slot, std::size_t flag);
    bool InitBindingParamId(std::uint32_t globalId, std::uint32_t slot, std::uint32_t inSlotId,
                            InstrumentParamDesc& descs);
    // Reads the bound engine values and pushes them on their slots' output queues (marked as read back),
    // where the message thread's drain finds them among the engines' outputs; false when a binding holds
    // the lists, or a queue had no room for a list (the caller tries again at a later block). A slot that
    // another thread holds is skipped. Thread: audio.
    bool ReadBackEngineValues(ProcessDataManager& outputs);
    // The bound values of each slot, with what was last read. Thread: the controller's, while no binding
    // runs.
    const std::vector<SlotEngineValues>& GetReadBackValues() const { return mReadBack; }

    // Holds the slot for a thread that changes it: suspends it, takes its busy flag from free (sleeping
    // 1 ms between tries), then lifts the suspension. ReleaseSlot gives it back. A thread that already
    // holds the slot may hold it again (each hold has its release). Thread: not audio.
    void AcquireSlot(std::uint32_t slot);
    void ReleaseSlot(std::uint32_t slot);
    // Holds a slot for the life of the object.
    class SlotHold
    {
    public:
        SlotHold(PlugInsManager& manager, std::uint32_t slot)
            : mManager(manager)
            , mSlot(slot)
        {
            mManager.AcquireSlot(mSlot);
        }
        ~SlotHold() { mManager.ReleaseSlot(mSlot); }
        SlotHold(const SlotHold&) = delete;
        SlotHold& operator=(const SlotHold&) = delete;

    private:
        PlugInsManager& mManager;
        std::uint32_t mSlot;
    };
    // One try from free to taken by the audio thread; false when the slot is busy or suspended.
    bool TryAcquireSlotForAudio(std::uint32_t slot)
    {
        if (slot >= kMaxSlots || mSlotSuspended[slot].load(std::memory_order_acquire) != 0)
            return false;
        std::int32_t expected = kSlotFree;
        return mSlotBusy[slot].compare_exchange_strong(expected, kSlotAudio, std::memory_order_acq_rel);
    }
    void ReleaseSlotFromAudio(std::uint32_t slot)
    {
        if (slot < kMaxSlots)
            mSlotBusy[slot].exchange(kSlotFree, std::memory_order_acq_rel);
    }

    // Lets every slot's handler write out what its audio thread could only record. Skipped for this call
    // while another thread changes the handlers. Thread: not audio.
    void ReportDeferredMessages();

    // The handlers' lock when it is free: while another thread changes a slot's engine the caller skips
    // what needs the handlers. Thread: not audio.
    std::unique_lock<std::mutex> TryLockHandlers() { return std::unique_lock<std::mutex>(mHandlersLock, std::try_to_lock); }
    std::uint32_t GetNbSlots() const { return static_cast<std::uint32_t>(mPluginSlots.size()); }
    // Null for an empty slot or one out of range.
    PlugInHandler* GetHandler(std::uint32_t slot) const
    {
        return slot < mPluginSlots.size() ? mPluginSlots[slot].get() : nullptr;
    }
    std::int32_t GetProcessorIdOnSlot(std::uint32_t slot) const
    {
        return slot < mSlotIdToProcessorIdCache.size() ? mSlotIdToProcessorIdCache[slot] : -1;
    }
    bool IsRebindNeeded(std::uint32_t slot) const { return slot < kMaxSlots && mRebindNeeded[slot] != 0; }
    IParametersModifier* GetController() const { return mController; }
    const Processor::ProcessorSetup& GetProcessorSetup() const { return mSetup; }

private:
    friend class PlugInsMixer;
    friend struct PlugInsManagerTestAccess;

    InstrumentParamDesc* GetSlotDescriptions(std::uint32_t slot);
    // The descriptor's current value from the controller, or its default without one.
    void ReadCurrentValue(std::uint32_t globalId, const ParamDescriptor& desc, ParamValue& value);
    // False when the queue lacked room for the list: nothing pushed, a later round reads it again.
    bool ReadBackList(PlugInHandler& handler, std::uint32_t slot, std::vector<EngineBoundValue>& list,
                      ProcessDataManager& outputs, QueueSet& set);
    // heldSlot: the slot the caller already holds for the audio thread (-1 for none).
    bool ReadBackEngineValues(ProcessDataManager& outputs, std::int32_t heldSlot);
    void SendCurrentValues(PlugInHandler& handler, std::uint32_t slot, InstrumentParamDesc& descs,
                           std::size_t flag);
    void AcquireBindingLock(std::int32_t owner);
    void ReleaseBindingLock() { mBindingLock.exchange(0, std::memory_order_acq_rel); }

    IParametersModifier* mController = nullptr;
    Processor::ProcessorSetup mSetup;
    std::atomic<bool> mSetUpDeferred{false};
    std::vector<std::int32_t> mSlotIdToProcessorIdCache;
    bool mLoaded = false;
    // The factories of mLibraries' entries, which own them.
    std::map<std::int32_t, Processor::IProcessorFactory*> mPlugInFactories;
    // Shared with the process's other instances (EngineLibraries.h).
    std::vector<std::shared_ptr<const EngineLibrary>> mLibraries;
    std::vector<std::unique_ptr<PlugInHandler>> mPluginSlots;
    // Held while handlers are created, replaced or deleted; the audio thread never takes it (it holds the
    // slot instead), the reporting thread only tries it.
    std::mutex mHandlersLock;
    std::array<std::uint8_t, kMaxSlots> mRebindNeeded{};
    // 0 free; 1 held by the controller's thread (binding) or the audio thread (read-back).
    std::atomic<std::int32_t> mBindingLock{0};
    std::vector<SlotEngineValues> mReadBack; // built by the binding, read by the audio thread, under mBindingLock
    std::array<std::atomic<std::int32_t>, kMaxSlots> mSlotBusy{};
    std::array<std::atomic<std::uint8_t>, kMaxSlots> mSlotSuspended{};
    std::array<std::atomic<std::thread::id>, kMaxSlots> mSlotHolder{};
    std::array<std::int32_t, kMaxSlots> mSlotHoldDepth{}; // touched by the holder only
};

// Runs the slots for one host block. Thread: Process on the audio thread; SetUp and SetSampleRate on
// the controller's thread while the host does not process.
class PlugInsMixer
{
public:
    static constexpr std::uint32_t kMaxBlockSize = 4096;

    PlugInsMixer();
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // Neither is owned. cpuParamId is the controller's "CPU" parameter, -1 for none.
    void SetUp(ProcessDataManager* processData, PlugInsManager* plugIns, std::int32_t cpuParamId);
    // The host's set-up: the mixer's rate, the engines' set-up, the read-back interval (30 ms).
    bool SetSampleRate(float sampleRate);
    // True when at least one slot ran.
    bool Process(Steinberg::Vst::ProcessData& data);

    float GetCpuLoad() const { return mCpuLoad; }
    std::int32_t GetReadBackInterval() const { return mReadBackInterval; }
    std::int32_t GetReadBackCounter() const { return mReadBackCounter; }
    float GetSampleRate() const { return mSampleRate; }
    // Slot 1 or 2's pair of inter-slot buffers (left, right).
    const float* GetInterSlotBuffer(std::uint32_t slot, std::uint32_t channel) const;

private:
    void FollowTransport(bool playingOrOffline, bool realTimeStopped);
    // One slot's engine block (set-up, the engine, tear-down) while slot 0 is held; true when the engine ran.
    bool RunSlot(Steinberg::Vst::ProcessData& data, std::uint32_t slot, std::uint32_t n, std::uint32_t count,
                 bool offline);

    ProcessDataManager* mProcessData = nullptr;
    PlugInsManager* mPlugIns = nullptr;
    // Slots 1 and 2: left and right, 4096 samples each. In zero pages of their own: silent from the start,
    // and resident only once a slot beyond the first plays through them.
    using InterSlotBuffers = std::array<std::array<std::array<float, kMaxBlockSize>, 2>, 2>;
    ZeroPagesPtr<InterSlotBuffers> mInterSlotPages = MakeInZeroPages<InterSlotBuffers>();
    InterSlotBuffers& mInterSlotBuffers = *mInterSlotPages;
    std::array<float*, 2> mOutputTable{};
    std::array<float*, 4> mInputTable{};
    std::array<float*, 2> mSideChainTable{};
    // The engine record, kept from block to block: set-up rewrites every count and list, the loop every
    // table, channel count and transport field, so nothing of an earlier block or slot reaches an engine.
    Processor::VelquinProcessData mRecord;
    float mCpuLoad = 0.f;
    float mCpuSamples = 0.f;
    // Only timer 0 is read (the block, for the CPU meter): two clock reads per block, whatever the slots.
    std::unique_ptr<PerfTimerGroup> mTimers;
    // The block size and rate the timers' budget and the load scale were set for.
    std::int32_t mBudgetSamples = 0;
    float mBudgetRate = 0.f;
    // A block's nanoseconds to its share of the smoothed load: rate x 1e-9 / samples x 0.1.
    float mLoadScale = 0.f;
    float mSampleRate = 44100.f;
    // Samples between two reports of the CPU load: half a second at mSampleRate.
    float mCpuReportSamples = 22050.f;
    Processor::ProcessorParamChange mCpuPacket;
    std::int32_t mReadBackInterval = 1320;
    std::int32_t mReadBackCounter = 0;
    // Set while the host plays (or renders offline); the MIDI takeover state restarts when it is set.
    bool mTransportRunning = false;
};

} // namespace WrapperLib
} // namespace Velquin
