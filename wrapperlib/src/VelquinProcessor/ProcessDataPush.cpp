// The controller's side of the process-data manager (values toward the engines) and the message
// thread's side (engine outputs back to the controller, every 20 ms).
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

const char* const kPushFunction = "Velquin::WrapperLib::ProcessDataManager::PushParamDataFromProcessorNotify";

constexpr int kMaxDrainPerTick = 514;
constexpr uint32_t kKeyboardKeys = 128;
constexpr uint32_t kDrainedSets = 3;

} // namespace

bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t globalId, const void* data, size_t size,
                                                          PlugInsManager& slots)
{
    if (!IsSetUp())
        VLOG(LogChannel::kMessage, CLog::kError, "you need to call setup first to use the base processor ptr");
    IProcessController* controller = mProcessController.load(std::memory_order_acquire);
    if (!controller)
        return false;
    const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
    int32_t slotId = -1;
    if (!proxy.GetSlotIdFromParamId(globalId, slotId))
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "out of range param id ", globalId, "\n", VLOG_NAMED("slot_id", slotId));
        return false;
    }
    const uint32_t slot = static_cast<uint32_t>(slotId);
    const ParamDescriptor& desc = proxy.GetDescriptorFromParamId(globalId);
    if (desc.mName.empty())
    {
        VLOG(LogChannel::kInternal, CLog::kError, "message could not be delivered because descriptor does not exist for param ",
             desc.mName);
        return false;
    }

    if (!desc.mTransmittedToProcessor)
    {
        const int32_t first = controller->GetControllerParamId(slot, kKeyboardNote1);
        if (first != -1 && globalId >= static_cast<uint32_t>(first) && globalId - static_cast<uint32_t>(first) < kKeyboardKeys)
        {
            // A keyboard key: a note for the engines. The value must be a float.
            if (!data || size < sizeof(float))
            {
                VLOG(LogChannel::kInternal, CLog::kError, "keyboard note without a value for param ", desc.mName);
                return false;
            }
            float value = 0.f;
            std::memcpy(&value, data, sizeof(float));
            const uint8_t velocity = static_cast<uint8_t>(static_cast<int>(value * 127.f));
            ProcessorMidiEvent event;
            event.mMessage = ProcessorMidiEvent::Pack(velocity != 0 ? 0x90 : 0x80,
                                                      static_cast<uint8_t>(globalId - static_cast<uint32_t>(first)),
                                                      velocity);
            event.mOffset = 0;
            event.mLength = 3;
            if (slot == 0)
                for (uint32_t set = 0; set < ProcessDataSizes::kQueueSets; ++set)
                    GetQueueSet(set).mMidiInputQueue.push(event);
            else
                GetQueueSet(slot).mMidiInputQueue.push(event);
            return true;
        }
        VLOG(LogChannel::kInternal, CLog::kInfo, "this message is not handled yet for param ", desc.mName);
        return true;
    }

    if (size > desc.mDefaultValue.GetSize() && !desc.mFlags.test(kVariableSize))
    {
        VLOG(LogChannel::kInternal, CLog::kError, "message and data size are not coherent for param ", desc.mName);
        return false;
    }
    if (slot >= ProcessDataSizes::kQueueSets)
    {
        VLOG(LogChannel::kProcess, CLog::kError, "Slot id not defined ", slot);
        return false;
    }
    const bool direct = !controller->GetControllerState().mProcessCalled.load(std::memory_order_acquire);
    PlugInHandler* handler = slots.GetHandler(slot);
    QueueSet& set = GetQueueSet(slot);

    if (desc.mDefaultValue.IsFloat())
    {
        float value = 0.f;
        if (data && size >= sizeof(float))
            std::memcpy(&value, data, sizeof(float));
        ProcessorParamChange packet;
        if (!handler || !handler->CreateParameterPacket(desc, value, packet))
        {
            CLog::Log(LogChannel::kMessage, CLog::kError, kPushFunction, " CreateParamPacket failed for param ", desc.mName);
            return false;
        }
        CLog::Log(LogChannel::kParameters, CLog::kInfo, "Controller::pushToProcessQueue (", desc.mName, ") ", packet.mValue);
        if (direct)
            return handler->SetParameter(packet.mId, packet.mValue);
        VLOG(LogChannel::kMessage, CLog::kDebug, " Push on param queue ", desc.mName, " = ", packet.mValue);
        if (!set.mParamInputQueue.push(packet))
        {
            CLog::Log(LogChannel::kMessage, CLog::kError, kPushFunction, " Push failed in mParamInputQueue for param ",
                      desc.mName);
            return false;
        }
        return true;
    }

    CLog::Log(LogChannel::kParameters, CLog::kInfo, "Controller::pushToProcessQueue Data (", desc.mName, ")");
    uint32_t dataSize = static_cast<uint32_t>(size);
    if (direct)
        return handler && handler->SetParameterData(static_cast<uint32_t>(desc.mPlugInParamId), data, &dataSize);
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return false;
    if (data && size)
        std::memcpy(block, data, size);
    VLOG(LogChannel::kMessage, CLog::kDebug, " Push on message queue ", desc.mName, " : data ");
    ProcessorParamData message;
    message.mId = static_cast<uint32_t>(desc.mPlugInParamId);
    message.mSize = size;
    message.mData = block;
    if (!set.mMessageInputQueue.push(message))
    {
        CLog::Log(LogChannel::kMessage, CLog::kError, kPushFunction, " Push failed in mMessageInputQueue for param ",
                  desc.mName);
        std::free(block);
        return false;
    }
    return true;
}

void ProcessDataManager::timerCallback()
{
    if (!IsSetUp())
        VLOG(LogChannel::kMessage, CLog::kError, "you need to call setup first");
    VLOG(LogChannel::kMessage, CLog::kDebug, "run ProcessDataManager::timerCallback");
    // What the audio thread could only count or record is written out here.
    mDrops.Report();
    if (PlugInsManager* slots = mSlotTable.load(std::memory_order_acquire))
        slots->ReportDeferredMessages();
    IProcessController* controller = mProcessController.load(std::memory_order_acquire);
    if (!controller)
        return;
    for (uint32_t set = 0; set < kDrainedSets; ++set)
    {
        try
        {
            DrainQueueSet(set, controller);
            SetOutputOverflowFlag(set, false);
        }
        catch (const std::exception&)
        {
            VLOG(LogChannel::kMessage, CLog::kError, "ProcessDataManager::timerCallback working quit unexpectedly");
        }
    }
}

void ProcessDataManager::DrainQueueSet(uint32_t setIndex, IProcessController* controller)
{
    QueueSet* queues = FindQueueSet(setIndex);
    if (!queues)
        return; // a slot never used has nothing to drain
    QueueSet& set = *queues;
    ProcessorParamData released;
    while (set.mMessageReleaseQueue.pop(released))
        std::free(released.mData);

    // Values read back from the engines would undo what a preset load is setting.
    PlugInsManager* slots = mSlotTable.load(std::memory_order_acquire);
    const bool presetLoading = controller->GetControllerState().mPresetLoading.load(std::memory_order_acquire);
    int forwarded = 0;
    OutputMessage message;
    while (forwarded < kMaxDrainPerTick && set.mMessageOutputQueue.Pop(message))
    {
        if (!IsSetUp())
        {
            set.mMessageOutputQueue.Release(message);
            break;
        }
        ParamValue value;
        value.SetData(message.mData, message.mSize);
        // Release first: the controller's handling may take time, the pool space is free again already.
        set.mMessageOutputQueue.Release(message);
        if (!message.mReadBack || !presetLoading)
            controller->SetParamValue(kOriginEngine, static_cast<uint32_t>(message.mId), value);
        ++forwarded;
    }
    if (forwarded >= kMaxDrainPerTick - 1)
        CLog::LogAssertFailure(LogChannel::kMessage, "nb_messages_max >= 0", __FILE__, __LINE__,
                               "too many messages pushed on mMessageOutputQueue by audioengine", false, false);

    // Before the engine's outputs: those read after the host's block may still move the parameter on.
    if (setIndex == 0)
        TakeHostBaseValues(presetLoading ? nullptr : controller->GetParamMappingMgr());
    ProcessorParamChange change;
    for (int n = 0; n < kMaxDrainPerTick && set.mParamOutputQueue.pop(change); ++n)
    {
        if (!IsSetUp())
            break;
        // Read from the engine before a newer host value reached it: the host's value stands.
        if (setIndex == 0 && IsOlderThanHostValue(change.mId))
            continue;
        if (change.mOffset != kReadBackOffset)
        {
            controller->SetParamValue(kOriginEngine, change.mId, ParamValue(change.mValue));
            continue;
        }
        if (!slots || presetLoading)
            continue;
        // A thread changing the slot's engine holds the handlers: the value is dropped, the next read-back
        // brings it again.
        controller->ApplyEngineValue(
            static_cast<int32_t>(setIndex), GetInSlotIdFromParamId(change.mId), ParamValue(change.mValue),
            [slots, setIndex](const ParamDescriptor& desc, float engineValue, float& converted) {
                const std::unique_lock<std::mutex> handlers = slots->TryLockHandlers();
                PlugInHandler* handler = handlers.owns_lock() ? slots->GetHandler(setIndex) : nullptr;
                if (!handler)
                    return false;
                converted = handler->ScaleIProcessorValueToParam(desc, engineValue);
                return true;
            });
    }
}

} // namespace WrapperLib
} // namespace Velquin
