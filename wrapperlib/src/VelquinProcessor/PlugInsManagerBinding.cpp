// Binding of a slot's parameter descriptors to its engine's parameters, and the read-back of the engine
// values that the controller shows: pushed on the slots' output queues with the engines' outputs.
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include "basictools/Log.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

// Looked up by name among the slot's descriptors; a slot without such a parameter skips the
// silencing step.
const char* const kAllSoundsOffName = "VST3_CtrlAllSoundsOff";

// The description reader appends these itself: the last 52 internal parameters, and the 80 host
// parameters before the first "MIDI CC helper " one.
constexpr std::int64_t kAddedInternalParams = 52;
// Counted back from the first helper, or from the end of the host parameters when there is none;
// InitBindingParamId does that arithmetic.
constexpr std::int64_t kAddedVstParams = 80;

// The constants are bit positions in a descriptor's flags, so the mask tests all three in one
// step: one set bit is enough.
constexpr std::uint32_t kSavedFlagsMask = (1u << kSavedInState) | (1u << kSavedInPreset) | (1u << kSavedInPrefFile);

// The engine id of the descriptor's engine parameter, when the handler's engine has one of that name.
bool FindEngineParam(const PlugInHandler& handler, const ParamDescriptor& desc, std::uint32_t& engineId)
{
    // The output id is written only on success, so callers must test the result before using it.
    const auto& byName = handler.GetParamIdByName();
    const auto found = byName.find(desc.mProcessorParamName);
    if (found == byName.end())
        return false;
    engineId = found->second;
    return true;
}

} // namespace

// Gives null both without a controller and when the controller has no descriptions for the slot;
// the exception stops here, so callers need only one test.
InstrumentParamDesc* PlugInsManager::GetSlotDescriptions(std::uint32_t slot)
{
    if (!mController)
        return nullptr;
    try
    {
        return &mController->GetParamDescProxy().GetInstrumentParamDesc(slot);
    }
    catch (const std::out_of_range&)
    {
        return nullptr;
    }
}

// Spins until the lock is free, so it is for threads that may wait; ReadBackEngineValues tries
// once instead. The owner must not be 0, because 0 means unlocked.
void PlugInsManager::AcquireBindingLock(std::int32_t owner)
{
    std::int32_t expected = 0;
    while (!mBindingLock.compare_exchange_weak(expected, owner, std::memory_order_acq_rel))
    {
        // A failed exchange overwrites the expected value with the one it found. Without this
        // reset the next turn could succeed against another owner's value and take a lock that is
        // held.
        expected = 0;
        std::this_thread::yield();
    }
}

// Binds the slot's parameters when a rebind is pending, then sends the current values of those
// that carry the given flag. An empty or out-of-range slot counts as success, as there is nothing
// to bind; missing descriptions are a failure.
bool PlugInsManager::InitBindingForSlot(std::uint32_t slot, std::size_t flag)
{
    if (slot >= mPluginSlots.size() || !mPluginSlots[slot])
        return true;
    InstrumentParamDesc* descs = GetSlotDescriptions(slot);
    if (!descs)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "[XML] Binding between vst3 and engine parameters FAILED for slot ",
                  slot);
        return false;
    }

    // The engine must not run a block while it is called from here.
    const SlotHold hold(*this, slot);
    // Looked up again under the hold, since the check at the top ran without it and the slot may
    // have been emptied in between.
    PlugInHandler* handler = mPluginSlots[slot].get();
    if (!handler)
        return true;

    // Tell the engine a preset is coming while the values are sent, and silence what it plays.
    std::uint32_t presetLoadingEngineId = 0;
    bool hasPresetLoading = false;
    const std::int32_t presetLoadingId = mController->GetControllerParamId(slot, kPresetLoading);
    if (presetLoadingId != -1)
    {
        // The controller gives an id that spans the slots, while the descriptors are looked up
        // with the id inside the slot, hence the conversion.
        const ParamDescriptor& desc =
            descs->GetDescriptor(GetInSlotIdFromParamId(static_cast<std::uint32_t>(presetLoadingId)));
        hasPresetLoading = FindEngineParam(*handler, desc, presetLoadingEngineId);
        if (hasPresetLoading)
            handler->SetParameter(presetLoadingEngineId, 1.0f);
    }
    std::int32_t allSoundsOff = -1;
    if (descs->GetParamIdFromName(kAllSoundsOffName, allSoundsOff))
    {
        std::uint32_t engineId = 0;
        if (FindEngineParam(*handler, descs->GetDescriptor(static_cast<std::uint32_t>(allSoundsOff)), engineId))
        {
            // A pulse: going back to 0 at once keeps the switch from staying on after the load.
            handler->SetParameter(engineId, 1.0f);
            handler->SetParameter(engineId, 0.0f);
        }
    }

    bool result = true;
    if (mRebindNeeded[slot])
    {
        // Cleared before the work starts, whatever the binding then returns.
        mRebindNeeded[slot] = 0;
        // Keeps ReadBackEngineValues off the lists while they are emptied and refilled; it gives
        // up its round when it finds the lock taken.
        AcquireBindingLock(1);
        // InitBindingParamId only appends, so a rebind onto the old lists would read each value
        // back twice and keep ids of the previous engine.
        mReadBack[slot] = SlotEngineValues();
        const std::uint32_t base = slot * kParamIdsPerSlot;
        // Most descriptions are of no engine parameter: InitBindingParamId would leave them at once. Which
        // ones are is kept with the descriptions (each binding of the process asks the same).
        const std::int32_t processor = GetProcessorIdOnSlot(slot);
        // Has to agree with the early returns of InitBindingParamId. A stream parameter that is
        // not transmitted still counts, because its id is recorded there before the transmission
        // test.
        const auto concernsEngine = [processor](const ParamDescriptor& desc) {
            return desc.mProcessorInstanceIdx == processor &&
                   (desc.mIsStream || desc.mTransmittedToProcessor);
        };
        // The processor is part of the key because the test depends on it; otherwise positions
        // kept for one engine would be handed to another.
        const std::uint64_t key = KeptPositionsKey(kBoundPositions, static_cast<std::uint32_t>(processor));
        const auto internals = descs->KeptPositions(true, key, concernsEngine);
        const auto hosts = descs->KeptPositions(false, key, concernsEngine);
        // The compound assignment does not short-circuit: after one failure the remaining
        // parameters are still bound, and the result only remembers that something failed.
        for (const std::uint32_t i : *internals)
            result &= InitBindingParamId((base + i) | kInternalParamBit, slot, i | kInternalParamBit, *descs);
        for (const std::uint32_t i : *hosts)
            result &= InitBindingParamId(base + i, slot, i, *descs);
        ReleaseBindingLock();
    }

    // Runs after the binding, and also when no rebind was due, so an engine that keeps its
    // bindings still gets the current values.
    SendCurrentValues(*handler, slot, *descs, flag);

    // Ends what the 1 before the transfer began, and must stay after the last value is sent.
    if (hasPresetLoading)
        handler->SetParameter(presetLoadingEngineId, 0.0f);
    if (result)
        CLog::Log(LogChannel::kParameters, CLog::kNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        CLog::Log(LogChannel::kParameters, CLog::kNotice,
                  "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);
    return result;
}

// Sends the controller's values to an engine that is already bound. Floats go through a parameter
// packet, which gives the value in the form the engine takes; other kinds go as raw bytes.
void PlugInsManager::SendCurrentValues(PlugInHandler& handler, std::uint32_t slot, InstrumentParamDesc& descs,
                                       std::size_t flag)
{
    // A flag beyond the set selects nothing; testing it on the bitset would throw.
    if (flag >= kNbParamDescFlags)
        return;
    const std::uint32_t base = slot * kParamIdsPerSlot;
    auto wanted = [flag](const ParamDescriptor& desc) {
        return desc.mTransmittedToProcessor && !desc.mFlags.test(kIgnoreOnLoad) && desc.mFlags.test(flag);
    };
    auto sendFloat = [&handler](const ParamDescriptor& desc, float value) {
        ProcessorParamChange packet;
        if (handler.CreateParameterPacket(desc, value, packet))
            handler.SetParameter(static_cast<std::uint32_t>(desc.mPlugInParamId), packet.mValue);
    };
    // These positions depend on the flag and not on the engine, so the flag goes into the key,
    // under a kind separate from the bound positions.
    const std::uint64_t key = KeptPositionsKey(kSentPositions, flag);
    const auto internals = descs.KeptPositions(true, key, wanted);
    const auto hosts = descs.KeptPositions(false, key, wanted);
    for (const std::uint32_t i : *internals)
    {
        const ParamDescriptor& desc = descs.mInternalParamDescriptors[i];
        std::uint32_t size = 0;
        const void* data = nullptr;
        bool changed = false;
        mController->GetParamValueRaw((base + i) | kInternalParamBit, size, data, changed);
        if (desc.mDefaultValue.IsFloat())
        {
            // Raw bytes are read as a float only when their size matches. A parameter marked
            // kOptimizeLoad is skipped when the controller reports no change.
            if (data && size == sizeof(float) && (!desc.mFlags.test(kOptimizeLoad) || changed))
            {
                float value = 0.f;
                std::memcpy(&value, data, sizeof(float));
                sendFloat(desc, value);
            }
        }
        else if (data)
        {
            // Sent whenever there is data: the change report and kOptimizeLoad are not consulted
            // for this kind.
            handler.SetParameterData(static_cast<std::uint32_t>(desc.mPlugInParamId), data, &size);
        }
    }
    for (const std::uint32_t i : *hosts)
    {
        const ParamDescriptor& desc = descs.mVstParamDescriptors[i];
        bool changed = false;
        const float value = mController->GetParamFloat(base + i, changed);
        if (!desc.mFlags.test(kOptimizeLoad) || changed)
            sendFloat(desc, value);
    }
}

// Binds one parameter: finds the engine's id by name, stores it in the descriptor, registers the
// read-back and sends the first value. True also covers parameters that rightly need no binding;
// false means a real failure and makes the slot's result false.
bool PlugInsManager::InitBindingParamId(std::uint32_t globalId, std::uint32_t slot, std::uint32_t inSlotId,
                                        InstrumentParamDesc& descs)
{
    if (slot >= mPluginSlots.size())
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "InitBindingParamId: slot id out of range: ", slot);
        return false;
    }
    PlugInHandler* handler = mPluginSlots[slot].get();
    if (!handler)
        return true;
    ParamDescriptor& desc = descs.GetDescriptor(inSlotId);
    if (desc.mProcessorInstanceIdx != mSlotIdToProcessorIdCache[slot])
        return true; // a parameter of another engine
    const bool internal = IsInternalParamId(inSlotId);
    const std::uint32_t position = inSlotId & ~kInternalParamBit;
    // Must come before the transmission test, or streams that are not transmitted would never be
    // recorded.
    if (desc.mIsStream)
        descs.mStreamParamIds.insert(static_cast<std::int32_t>(inSlotId));
    if (!desc.mTransmittedToProcessor)
        return true;
    if (desc.mProcessorParamName.empty())
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "the parameter ", desc.mName,
                  " did not provide processor_paramname informations and can't be connected");
        // Logged as an error, yet it does not fail the slot's binding.
        return true;
    }
    std::uint32_t engineId = 0;
    if (!FindEngineParam(*handler, desc, engineId))
    {
        // All bits set means the description has no helper parameters, so the count starts from
        // the end of the list. Signed arithmetic lets short lists give a negative limit instead of
        // wrapping. With 300 internal parameters, positions 248 to 299 count as added; with the
        // first helper at 200, host positions from 120 up do.
        const std::int64_t firstHelper = descs.mFirstMIDIHelper == ~std::uint32_t(0)
                                             ? static_cast<std::int64_t>(descs.mVstParamDescriptors.size())
                                             : static_cast<std::int64_t>(descs.mFirstMIDIHelper);
        const bool addedByReader =
            internal ? static_cast<std::int64_t>(position) >=
                           static_cast<std::int64_t>(descs.mInternalParamDescriptors.size()) - kAddedInternalParams
                     : static_cast<std::int64_t>(position) >= firstHelper - kAddedVstParams;
        if (addedByReader)
        {
            // An engine need not know the added parameters, so a missing name is accepted here,
            // while for the others it is an error.
            descs.SetShouldBeSentToEngine(inSlotId);
            return true;
        }
        CLog::Log(LogChannel::kParameters, CLog::kError, "param ", desc.mProcessorParamName, " not found in the engine ",
                  handler->GetEngineName(), ". Meaning VST not recognized");
        return false;
    }
    if (!descs.SetDescriptorPlugInsBinding(inSlotId, static_cast<std::int32_t>(engineId)))
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not set bindinginfo of the descriptor ");
        return false;
    }

    ParamValue value;
    ReadCurrentValue(globalId, desc, value);
    if (desc.mEngineListener)
    {
        // Host parameters, and internal ones saved in a state, preset or preference file, are read
        // back whether or not the editor shows. The other listened ones matter only for display
        // and wait for a visible editor.
        const bool alwaysForwarded = !internal || (desc.mFlags.to_ulong() & kSavedFlagsMask) != 0;
        // The entry keeps a pointer to the descriptor, so the descriptors must stay in place as
        // long as the list is in use.
        SlotEngineValues& lists = mReadBack[slot];
        (alwaysForwarded ? lists.mAlwaysForwarded : lists.mDisplayOnly).push_back({inSlotId, engineId, value, &desc});
    }
    // Tested only after the read-back entry is made: such a parameter is still followed, but its
    // value is not pushed to the engine.
    if (desc.mFlags.test(kIgnoreOnLoad))
        return true;

    if (value.IsFloat())
    {
        ProcessorParamChange packet;
        // A packet that cannot be made counts as a failure just like a refused value, and the
        // engine is then not called.
        if (!handler->CreateParameterPacket(desc, value.GetFloat(), packet) ||
            !handler->SetParameter(engineId, packet.mValue))
        {
            CLog::Log(LogChannel::kParameters, CLog::kWarning, "set parameter failed for param ", desc.mName,
                      " param id ", globalId);
            return false;
        }
        return true;
    }
    std::uint32_t size = static_cast<std::uint32_t>(value.GetSize());
    if (!handler->SetParameterData(engineId, value.GetData(), &size))
    {
        CLog::Log(LogChannel::kParameters, CLog::kWarning, "set parameter data failed for param ", desc.mName,
                  " param id ", globalId);
        return false;
    }
    return true;
}

// Takes the value from the controller, or the descriptor's default without one. The default's kind
// decides the kind of the result, which ReadBackList later relies on to choose between a float and
// raw data.
void PlugInsManager::ReadCurrentValue(std::uint32_t globalId, const ParamDescriptor& desc, ParamValue& value)
{
    if (desc.mDefaultValue.IsFloat())
    {
        if (!mController)
        {
            value = desc.mDefaultValue.GetFloat();
            return;
        }
        if (!IsInternalParamId(globalId))
        {
            value = mController->GetParamFloat(globalId);
            return;
        }
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamValueRaw(globalId, size, data);
        // Stays 0 when the controller has no data or data of another size.
        float read = 0.f;
        if (data && size == sizeof(float))
            std::memcpy(&read, data, sizeof(float));
        value = read;
        return;
    }
    if (!mController)
    {
        value = desc.mDefaultValue;
        return;
    }
    std::uint32_t size = 0;
    const void* data = nullptr;
    mController->GetParamValueRaw(globalId, size, data);
    // Null data gives an empty value, whatever size was reported.
    value.SetData(data, data ? size : 0);
}

// Reads each bound value from the engine and puts it on the slot's queues. False means only that
// the round was put off for lack of room; a single value the engine does not give is skipped and
// does not change the result.
bool PlugInsManager::ReadBackList(PlugInHandler& handler, std::uint32_t slot, std::vector<EngineBoundValue>& list,
                                  ProcessDataManager& outputs, QueueSet& set)
{
    // A round goes whole or waits for a later block, and leaves half the queue to the engines' outputs: a
    // stalled message thread then loses neither, and the round it finally gets carries the latest values.
    if (set.mParamOutputQueue.WriteAvailable() < list.size() + ProcessDataSizes::kParamOutput / 2)
        return false;
    AudioThreadDrops& drops = outputs.GetDrops();
    // The values keep the kind and capacity they were bound with, so reading allocates nothing.
    for (EngineBoundValue& entry : list)
    {
        ParamValue& value = entry.mValue;
        const std::uint32_t globalId = MakeGlobalParamId(slot, entry.mInSlotId);
        if (value.IsFloat())
        {
            float read = 0.f;
            if (!handler.GetParameterValue(entry.mEngineParamId, &read))
                continue;
            value = read;
            // In the engine's units: the message thread scales it, with the look at the parameter's value.
            outputs.AddParameterPacketOnOutputQueue(ProcessorParamChange{globalId, kReadBackOffset, read}, slot);
            continue;
        }
        // Passes the full storage as capacity, not the size of the last read: after a short value,
        // a longer one can still fit. The engine's call leaves the actual size here for
        // SetDataSize.
        std::uint32_t size = static_cast<std::uint32_t>(value.GetStorageSize());
        if (!handler.GetParameterData(entry.mEngineParamId, value.GetWritableData(), &size))
            continue;
        value.SetDataSize(size);
        switch (set.mMessageOutputQueue.Push(static_cast<std::int32_t>(globalId), value.GetData(), value.GetSize(), true))
        {
        case OutputMessageQueue::PushResult::kPool: break;
        case OutputMessageQueue::PushResult::kQueueFull: drops.Count(AudioThreadDrops::kMessageOutputQueueFull); break;
        case OutputMessageQueue::PushResult::kDropped:
            // A lost message is counted only when its descriptor does not allow the loss.
            if (!entry.mDescriptor->mCanLoseMessageFromProcessor)
                drops.Count(AudioThreadDrops::kMessageOutputPoolFull);
            break;
        }
    }
    return true;
}

// No slot number equals -1, so here each slot is acquired before it is read.
bool PlugInsManager::ReadBackEngineValues(ProcessDataManager& outputs)
{
    return ReadBackEngineValues(outputs, -1);
}

// Reads back the slots that have queues and can be acquired. The slot named by heldSlot is already
// held by the caller, so it is neither acquired nor released here.
bool PlugInsManager::ReadBackEngineValues(ProcessDataManager& outputs, std::int32_t heldSlot)
{
    std::int32_t expected = 0;
    // One attempt only, so the audio thread never waits for a binding; the caller sees false and
    // may try again later.
    if (!mBindingLock.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    bool complete = true;
    for (std::uint32_t slot = 0; slot < mPluginSlots.size() && slot < mReadBack.size(); ++slot)
    {
        QueueSet* set = outputs.FindQueueSet(slot);
        if (!set)
            continue; // a slot without queues has no engine that ran
        // A slot that another thread is changing is left for a later read-back.
        const bool held = static_cast<std::int32_t>(slot) == heldSlot;
        // Skipping a busy slot leaves the result as it is, so true does not mean that this slot
        // was read.
        if (!held && !TryAcquireSlotForAudio(slot))
            continue;
        if (PlugInHandler* handler = mPluginSlots[slot].get())
        {
            SlotEngineValues& lists = mReadBack[slot];
            // The call stands left of the operator, so it runs even when an earlier list had to
            // wait.
            complete = ReadBackList(*handler, slot, lists.mAlwaysForwarded, outputs, *set) && complete;
            if (!lists.mDisplayOnly.empty() && mController &&
                mController->IsSlotGuiVisible(static_cast<std::int32_t>(slot)))
                complete = ReadBackList(*handler, slot, lists.mDisplayOnly, outputs, *set) && complete;
        }
        if (!held)
            ReleaseSlotFromAudio(slot);
    }
    ReleaseBindingLock();
    return complete;
}

} // namespace WrapperLib
} // namespace Velquin
