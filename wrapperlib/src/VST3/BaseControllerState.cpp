// BaseController: the host's state (getState, setState) and its application on the message thread.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/HostState.h"

#include <exception>

namespace Velquin {
namespace WrapperLib {

namespace {
const char* const kChannelState = "state";

// mStateLoading for the length of a load, also when it throws.
class ScopedStateLoading
{
public:
    explicit ScopedStateLoading(std::atomic<bool>& flag) : mFlag(flag) { mFlag.store(true); }
    ~ScopedStateLoading() { mFlag.store(false); }
    ScopedStateLoading(const ScopedStateLoading&) = delete;
    ScopedStateLoading& operator=(const ScopedStateLoading&) = delete;

private:
    std::atomic<bool>& mFlag;
};

// The host gets kResultFalse for anything the state operation throws.
template <typename Operation>
Steinberg::tresult AnswerHost(Operation&& operation)
{
    try
    {
        return operation();
    }
    catch (const std::exception& e)
    {
        CONTROLLER_ASSERT_FAILED(kChannelState, "false", e.what());
    }
    catch (...)
    {
        CONTROLLER_ASSERT_FAILED(kChannelState, "false");
    }
    return Steinberg::kResultFalse;
}
} // namespace

Steinberg::tresult PLUGIN_API BaseController::getState(Steinberg::IBStream* state)
{
    VLOG(kChannelState, CLog::kInfo, "");
    return AnswerHost([&]() -> Steinberg::tresult {
        if (!mPresetManager)
            return Steinberg::kResultFalse;
        JuceVelquinLib::IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper();
        wrapper->SelectParametersForFullLoad();
        JuceVelquinLib::PresetData s = wrapper->GetCurrentPresetData(0);
        PrepareHostState(s, mPresetManager->IsModified(), GetStreamParamKeys(mParamDescProxy));
        if (!WriteStateToStream(state, s))
            return Steinberg::kResultFalse;
        WriteDebugPresetCopy(s, kDebugGetStateFileName);
        return Steinberg::kResultOk;
    });
}

Steinberg::tresult PLUGIN_API BaseController::setState(Steinberg::IBStream* state)
{
    VLOG(kChannelState, CLog::kInfo, "");
    return AnswerHost([&]() -> Steinberg::tresult {
        if (!state)
        {
            VLOG(kChannelState, CLog::kNotice, "Empty state");
            return Steinberg::kResultOk;
        }
        const std::int32_t n = ++mSetStateCount;
        WriteDebugStreamCopy(state, GetDebugSetStateStreamFileName(n));
        switch (mHostState.ReadFrom(state, GetStreamParamKeys(mParamDescProxy)))
        {
            case StateChunkResult::kEmpty:
                VLOG(kChannelState, CLog::kNotice, "Size null");
                return Steinberg::kResultOk;
            case StateChunkResult::kRejected:
                return Steinberg::kResultFalse;
            case StateChunkResult::kRead:
                break;
        }
        WriteDebugPresetCopy(mHostState.Get(), GetDebugSetStatePresetFileName(n));
        PostControllerMessage(kMessageApplyHostState, 2, 0.f);
        return Steinberg::kResultOk;
    });
}

bool BaseController::ApplyReceivedHostState()
{
    LogAbsentService("the mapping manager (subsystem 6)", "holding its reloads while a host state is applied");
    try
    {
        JuceVelquinLib::PresetData state = mHostState.Get();
        setStateFromPresetData(state, true);
    }
    catch (const std::exception& e)
    {
        CLog::LogError(kChannelState, std::string("could not apply the host's state: ") + e.what());
    }
    LogAbsentService("the MIDI configuration (subsystem 7)", "the hardware controller named by the host state");
    return true;
}

bool BaseController::setStateFromPresetData(JuceVelquinLib::PresetData& presetData, bool checkModified)
{
    VLOG(kChannelState, CLog::kInfo, "enter");
    if (!mPresetManager)
        return true;
    {
        ScopedStateLoading loading(mControllerState.mStateLoading);
        // A whole-instance load: the manager's current preset takes the children of presetData too.
        mPresetManager->Load(presetData, 0);
        SetHardwareDisplayText("Preset:\n" + presetData.mId.mName);
        const auto modified = presetData.mStringValues.find(kStateModifiedKey);
        if (checkModified && modified != presetData.mStringValues.end() && modified->second == kStateModifiedOn)
            mPresetManager->MarkPresetModified(0, -1);
    }
    VLOG(kChannelState, CLog::kInfo, "exit");
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
