#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

#include "basictools/Log.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <exception>

namespace Velquin {
namespace WrapperLib {

BaseControllerMessageListener::BaseControllerMessageListener(BaseController* controller)
    : mController(controller)
{
    // JUCE creates a listener's weak-reference anchor on its first post; host threads post concurrently,
    // so it is created here, once, before any of them can.
    const juce::WeakReference<juce::MessageListener> anchor(this);
}

BaseControllerMessageListener::~BaseControllerMessageListener() = default;

void BaseControllerMessageListener::Post(std::int32_t kind, std::int32_t value, std::uint32_t slot,
                                         const ParamValue& payload, std::uint32_t generation)
{
    if (!PluginMessageThread::IsCallerOnMessageThread())
    {
        postMessage(new PostMessageToMessageQueue(kind, value, slot, payload, generation));
        return;
    }
    Handle(PostMessageToMessageQueue(kind, value, slot, payload, generation));
}

void BaseControllerMessageListener::handleMessage(const juce::Message& message)
{
    const auto* controllerMessage = dynamic_cast<const PostMessageToMessageQueue*>(&message);
    if (!controllerMessage)
        return;
    // Values that hopped over before this message was posted come first.
    if (mController)
        mController->DrainHoppedValues();
    Handle(*controllerMessage);
}

void BaseControllerMessageListener::Handle(const PostMessageToMessageQueue& message)
{
    if (!mController)
        return;
    // The work runs inside the message loop: nothing may escape to it.
    try
    {
        switch (message.mKind)
        {
        case kMessageSetParamValue:
            mController->ApplyPostedValue(message.mValue, message.mSlot, message.mPayload, message.mGeneration);
            break;
        case kMessageApplyHostState: mController->ApplyReceivedHostState(); break;
        case kMessageSlotRefresh: mController->HandleSlotRefreshMessage(message.mSlot, message.mValue); break;
        case kMessageLoadMonoStereoDefaultPreset: mController->HandleMonoStereoDefaultPresetMessage(message.mPayload); break;
        default: break; // kind 3 has no sender; others are unknown
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kMessage, CLog::kError, "Controller message ", message.mKind, " failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kMessage, CLog::kError, "Controller message ", message.mKind, " failed");
    }
}

} // namespace WrapperLib
} // namespace Velquin
