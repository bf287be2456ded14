// BaseController: the host's state (getState, setState) and its application on the message thread.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "basictools/HostDetection.h"
#include "wrapperlib/src/VST3/HostState.h"

#include <algorithm>
#include <exception>

namespace Velquin {
namespace WrapperLib {

namespace {
const char* const kSetStateStatistic = "SetState";
// The wrapper that presents the VST3 plug-in as an Audio Unit.
const char* const kAuWrapperHostName = "VST3-AU Wrapper";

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
        CONTROLLER_ASSERT_FAILED(LogChannel::kState, "false", e.what());
    }
    catch (...)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kState, "false");
    }
    return Steinberg::kResultFalse;
}
} // namespace

Steinberg::tresult PLUGIN_API BaseController::getState(Steinberg::IBStream* state)
{
    VLOG(LogChannel::kState, CLog::kInfo, "");
    return AnswerHost([&]() -> Steinberg::tresult {
        if (!mPresetManager)
            return Steinberg::kResultFalse;
        // A state the message thread has not applied yet is still the instance's state: a host that saves
        // right after restoring gets it back rather than the values it replaces.
        if (mHostStatePending.load(std::memory_order_acquire))
        {
            if (!WriteStateToStream(state, mHostState.Get()))
                return Steinberg::kResultFalse;
            return Steinberg::kResultOk;
        }
        JuceVelquinLib::IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper();
        wrapper->SelectParametersForFullLoad();
        JuceVelquinLib::PresetData s = wrapper->GetCurrentPresetData(0);
        // The live values are this version's: a state without it would be read back as a legacy preset.
        wrapper->StampProductVersion(s);
        if (ResendsParametersBeforeState())
        {
            // Live is sent every host parameter's current value before it saves a state.
            for (Steinberg::int32 i = 0; i < getParameterCount(); ++i)
                if (const VstParam* param = HostParameterAt(i))
                    performEdit(param->GetId(), getParamNormalized(param->GetId()));
        }
        PrepareHostState(s, mPresetManager->IsModified(), GetStreamParamKeys(mParamDescProxy));
        if (!WriteStateToStream(state, s))
            return Steinberg::kResultFalse;
        OnGetState(s);
        WriteDebugPresetCopy(s, kDebugGetStateFileName);
        return Steinberg::kResultOk;
    });
}

Steinberg::tresult PLUGIN_API BaseController::setState(Steinberg::IBStream* state)
{
    VLOG(LogChannel::kState, CLog::kInfo, "");
    return AnswerHost([&]() -> Steinberg::tresult {
        if (!state)
        {
            VLOG(LogChannel::kState, CLog::kNotice, "Empty state");
            return Steinberg::kResultOk;
        }
        const std::int32_t n = ++mSetStateCount;
        WriteDebugStreamCopy(state, GetDebugSetStateStreamFileName(n));
        if (IsAaxWrapper() && n % 2 == 1)
        {
            VLOG(LogChannel::kState, CLog::kNotice, "[PROTOOLS] Do not process this state (aax send states in double)");
            return Steinberg::kResultOk;
        }
        const StateChunkResult result = mHostState.ReadFrom(state, GetStreamParamKeys(mParamDescProxy));
        if (result == StateChunkResult::kEmpty)
        {
            VLOG(LogChannel::kState, CLog::kNotice, "Size null");
            return Steinberg::kResultOk;
        }
        if (mPresetManager)
            mPresetManager->IncrementStatistic(kSessionCategory, kSetStateStatistic);
        if (result == StateChunkResult::kRejected)
            return Steinberg::kResultFalse;

        const JuceVelquinLib::PresetData stored = mHostState.Get();
        const auto modified = stored.mStringValues.find(kStateModifiedKey);
        const bool markedModified = modified != stored.mStringValues.end() && modified->second == kStateModifiedOn;
        if (IsAaxWrapper() && !markedModified && stored.mId.mName == mInitialPreset.mId.mName &&
            stored.mId.mPack == mInitialPreset.mId.mPack)
        {
            VLOG(LogChannel::kState, CLog::kNotice, "[PROTOOLS] Do not process the default state send on init");
            return Steinberg::kResultOk;
        }
        WriteDebugPresetCopy(stored, GetDebugSetStatePresetFileName(n));
        // Applied before the host's next call reads a value, a state or a block: on this thread, acting
        // as the message thread while the dispatch thread waits.
        mHostStatePending.store(true, std::memory_order_release);
        bool applied = false;
        {
            ScopedMessageThreadAccess access;
            // Values set before the state go in first: left waiting, they would land over the restored ones.
            DrainHoppedValues();
            mStateGeneration.fetch_add(1, std::memory_order_acq_rel);
            applied = ApplyReceivedHostState();
        }
        return applied ? Steinberg::kResultOk : Steinberg::kResultFalse;
    });
}

bool BaseController::ApplyReceivedHostState()
{
    bool applied = false;
    try
    {
        JuceVelquinLib::PresetData state = mHostState.Get();
        // The mappings are reloaded once, after the whole state is in place.
        mMappingMgr->SetApplyingState(true);
        try
        {
            setStateFromPresetData(state, true);
        }
        catch (...)
        {
            mMappingMgr->SetApplyingState(false);
            throw;
        }
        mMappingMgr->SetApplyingState(false);
        mMappingMgr->LoadAllSlots();
        if (!IsStandalone())
            ResetMidiControllerFromState();
        applied = true;
    }
    catch (const std::exception& e)
    {
        CLog::LogError(LogChannel::kState, std::string("could not apply the host's state: ") + e.what());
    }
    catch (...)
    {
        CLog::LogError(LogChannel::kState, "could not apply the host's state");
    }
    // Applied or failed, the stored state no longer stands in for the live values.
    mHostStatePending.store(false, std::memory_order_release);
    return applied;
}

void BaseController::ResetMidiControllerFromState()
{
    const std::int32_t id = GetReservedInternalParamId(0, kMidiControllerName);
    std::string bytes;
    if (id == -1 || !GetParamDataString(static_cast<std::uint32_t>(id), bytes))
        return;
    const std::string name(bytes.c_str()); // zero-padded text
    // A state that names no controller leaves the current one in place rather than dropping it.
    if (name.empty())
        return;
    SetHardwareControllerModel(name);
    mOutputMidiManager->SelectController(name);
    VLOG(LogChannel::kState, CLog::kNotice, "Reset the midi controller config to " + name + " for state except for standalone");
    SelectMidiControllerItem(name);
}

void BaseController::SelectMidiControllerItem(const std::string& name)
{
    const std::int32_t id = GetReservedInternalParamId(0, kMidiController);
    BaseParameter* param = id == -1 ? nullptr : FindParamInterface(static_cast<std::uint32_t>(id));
    if (!param)
        return;
    const std::vector<std::string>& items = param->GetItemNames();
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end())
        return;
    const std::size_t index = static_cast<std::size_t>(found - items.begin());
    const float value = items.size() > 1 ? static_cast<float>(index) / static_cast<float>(items.size() - 1) : 0.f;
    SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(value));
}

void BaseController::OnGetState(const JuceVelquinLib::PresetData&) {}

int BaseController::GetHostKind() const
{
    return GetHostApplication();
}

bool BaseController::ResendsParametersBeforeState() const
{
    const int kind = GetHostKind();
    return kind >= kHostAbletonLive6 && kind <= kHostAbletonLive && !IsVst2Wrapper() &&
           mHostApplicationName != kAuWrapperHostName;
}

bool BaseController::setStateFromPresetData(JuceVelquinLib::PresetData& presetData, bool checkModified)
{
    VLOG(LogChannel::kState, CLog::kInfo, "enter");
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
    VLOG(LogChannel::kState, CLog::kInfo, "exit");
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
