// BaseController: parameter value changes, edit gestures, controller messages and slot refreshes.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/InitialPreset.h"
#include "basictools/ProductTable.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"


namespace Velquin {
namespace WrapperLib {

namespace {

const char* const kVariationsParamName = "Variations";
const char* const kUnknownDefaultPresetValue = "Unknown value sent to message eLoadMonoStereoDefaultPreset in "
                                               "BaseController, will not load a default preset.";
constexpr std::uint32_t kRefreshAfterPresetLoad = 4;

// The first position from `from` on whose parameter has listeners, or the list's size. Nothing is called on
// the way, so the list's bounds are read once for the whole run over the thousands without any; a refresh
// reads them again after each notification (a listener may change the list).
std::uint32_t NextListenedPosition(const ParameterModel::Params& list, std::uint32_t from)
{
    BaseParameter* const* const data = list.data();
    const auto count = static_cast<std::uint32_t>(list.size());
    while (from < count && !(data[from] && data[from]->HasListeners()))
        ++from;
    return from;
}

// Values whose change is logged by no one: they change all the time.
bool IsQuietParameter(const ParamDescriptor& desc)
{
    return desc.mEngineListener || desc.mName == "CPU" || desc.mName == "TOOLTIP_TEXT" ||
           desc.mName == "TOOLTIP_UPDATE";
}

std::string ValueText(const ParamValue& value)
{
    if (value.IsFloat())
        return FormatNumber(value.GetFloat(), NumberFormat::kGeneral);
    return "<" + std::to_string(value.GetSize()) + " bytes>";
}

bool HasMappingRole(const ParamDescriptor& desc)
{
    return desc.mMappable || desc.mIsMappingAmountParam || desc.mIsMappingAmountEnvParam ||
           desc.mIsMappingBaseValueParam || desc.mIsMappingTotalValueParam || desc.mIsMacroNameParam;
}

} // namespace

bool BaseController::IsUndoableChange(std::int32_t origin, std::uint32_t id) const
{
    if (!IsUndoRecording() || mControllerState.mStateLoading)
        return false;
    return IsUndoableOrigin(origin, mParamDescProxy.GetDescriptorFromParamId(id));
}



bool BaseController::SetParamValue(std::int32_t origin, std::uint32_t id, const ParamValue& value)
{
    if (!PluginMessageThread::IsCallerOnMessageThread() && mMessageListener)
    {
        // The slow road (a heap message) only for what the store cannot carry.
        if (!mParameterStore.Hop(origin, id, value))
            mMessageListener->Post(kMessageSetParamValue, origin, id, value, GetStateGeneration());
        return true;
    }

    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
    // A refused value changes nothing, and leaves nothing to undo.
    ParamValue admitted = value;
    if (!mParameterStore.Admit(origin, id, admitted))
        return false;

    // The value's text is built only for a log that takes it.
    if (CLog::Instance().IsEnabled(LogChannel::kParameters, CLog::kInfo) && !IsQuietParameter(desc))
        CLog::Log(LogChannel::kParameters, CLog::kInfo, "Controller::SetParamValue(", desc.mName, ") ", ValueText(admitted),
                  " ControllerId:", origin);

    BaseParameter* param = FindParamInterface(id);
    if (!param)
        return false;

    const bool kept = desc.mFlags.test(kSavedInState) || desc.mFlags.test(kSavedInPreset) ||
                      desc.mFlags.test(kSavedInPrefFile);
    if (mPresetManager && OriginMarksPresetModified(origin) && kept && !desc.mFlags.test(kNotSetModified) &&
        !mPresetManager->IsPresetLoading() && !IsAnySlotViewBuilding() && admitted != param->GetParamValue())
        mPresetManager->MarkPresetModified(0, -1);

    const bool hostValueChanged = origin == kOriginEngine && !IsInternalParamId(id) && GetSlotFromParamId(id) == 0 &&
                                  admitted != param->GetParamValue();
    ParameterStore::Store(*param, origin, admitted);
    if (hostValueChanged)
        mHostValuesChanged.store(true, std::memory_order_release);

    // The slot-1 and slot-2 parameters a slot-0 host controller drives; while a part button of the hardware
    // is held, the parts it selects instead.
    if (IsPartButtonHeld())
        TransferParamToParts(id);
    else
    {
        std::vector<std::int32_t> targets;
        ResolveSlotOnlyParams(id, targets);
        for (const std::int32_t target : targets)
            SetParamValue(origin, static_cast<std::uint32_t>(target), admitted);
    }

    mMappingMgr->NoteStoredValue(id, admitted);
    if (OriginDrivesMapping(origin) && HasMappingRole(desc) && admitted.IsFloat() != desc.mIsMacroNameParam)
        CallMappingManager(origin, id, desc, admitted);

    if (!OriginStoresValue(origin))
        return false;

    const bool forwarded = OriginIsForwarded(origin) && !mTerminating &&
                           (mReady || desc.mFlags.test(kForwardedBeforeInitFlag));
    if (!forwarded)
        return true;
    if (mReady && desc.mFlags.test(kSavedInPrefFile))
        SaveParamsToPreferences(static_cast<std::int32_t>(GetSlotFromParamId(id)), static_cast<std::int32_t>(id));
    if (IsInternalParamId(id) || GetSlotFromParamId(id) != 0)
    {
        switch (PushToEngine(id, admitted))
        {
        case EnginePush::kPushed: break;
        case EnginePush::kRefused:
            CLog::Log(LogChannel::kParameters, CLog::kError, "Processor: could not process internal paramdata (id:", id, ")");
            break;
        case EnginePush::kNoEngine:
            CLog::Log(LogChannel::kParameters, CLog::kError, "Processor: could not process internal paramdata (id:", id,
                      ") PluginManager or ProcessDataMgr not initialized");
            break;
        }
        return true;
    }
    const double normalized = static_cast<double>(admitted.GetFloat());
    // Inside an undo transaction (a local preset load, a conversion) each change the host hears of is a
    // gesture of its own, as a host records the edits it can undo; a gesture already open stays the one.
    const bool ownGesture = mUndoSystem.IsTransactionOpen() && mOpenGestures.count(id) == 0;
    if (ownGesture)
        beginEdit(id);
    CLog::Log(LogChannel::kParameters, CLog::kInfo, "Controller::performEdit(", desc.mName, ") ", normalized);
    if (performEdit(id, normalized) != Steinberg::kResultOk)
        CLog::Log(LogChannel::kMessage, CLog::kWarning, "could not send vst param perform edit : id ", id, " name ",
                  desc.mName, " value ", normalized);
    if (ownGesture)
        endEdit(id);
    return true;
}

BaseController::EnginePush BaseController::PushToEngine(std::uint32_t id, const ParamValue& value)
{
    if (!mPlugInsManager || !mProcessDataManager)
        return EnginePush::kNoEngine;
    // A float travels as its 4 bytes.
    float number = 0.f;
    const void* data = value.GetData();
    std::size_t size = value.GetSize();
    if (value.IsFloat())
    {
        number = value.GetFloat();
        data = &number;
        size = sizeof(float);
    }
    return mProcessDataManager->PushParamDataFromProcessorNotify(id, data, size, *mPlugInsManager) ? EnginePush::kPushed
                                                                                                : EnginePush::kRefused;
}

void BaseController::StorePort::ApplyHoppedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value)
{
    // Each value on its own: one that fails leaves the others to run.
    try
    {
        mOwner.SetParamValue(origin, id, value);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kMessage, CLog::kError, "Controller message ", kMessageSetParamValue, " failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kMessage, CLog::kError, "Controller message ", kMessageSetParamValue, " failed");
    }
}

void BaseController::StorePort::RequestDrain()
{
    if (mOwner.mDrainer)
        mOwner.mDrainer->Wake();
}

void BaseController::DrainHoppedValues()
{
    mParameterStore.Drain();
}

void BaseController::ApplyPostedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value,
                                      std::uint32_t generation)
{
    // A state applied since the value was set restored what it holds: the older value must not land on it.
    if (generation != GetStateGeneration() && mParamDescProxy.GetDescriptorFromParamId(id).mFlags.test(kSavedInState))
    {
        CLog::Log(LogChannel::kParameters, CLog::kInfo, "A value set before the host's state was dropped (id:", id, ")");
        return;
    }
    SetParamValue(origin, id, value);
}

void BaseController::DrainEngineOutputs()
{
    // Values that waited for a wake that has not come yet go first, in the order they were set.
    mParameterStore.Drain();
    if (mProcessDataManager)
        mProcessDataManager->timerCallback();
    mMappingMgr->WriteDeferredReports();
    NotifyHostOfValueChanges();
}

void BaseController::NotifyHostOfValueChanges()
{
    // The engines changed host values the host did not set: it reads them again.
    if (mHostValuesChanged.exchange(false, std::memory_order_acq_rel))
        RestartComponent(kRestartParamValuesChanged);
}

void BaseController::BeginEdit(std::int32_t origin, std::uint32_t id)
{
    mOpenGestures.insert(id);
    beginEdit(id);
    // Changes of the parameter during the gesture merge into one undo step.
    if (IsUndoableChange(origin, id))
        mUndoSystem.BeginParameterEdit(static_cast<std::int32_t>(id));
    // The gesture reaches the destinations the source moves.
    for (const std::uint32_t destination : mMappingMgr->GetEditGestureDestinations(id))
        beginEdit(destination);
}

void BaseController::EndEdit(std::int32_t origin, std::uint32_t id)
{
    if (const auto open = mOpenGestures.find(id); open != mOpenGestures.end())
        mOpenGestures.erase(open);
    endEdit(id);
    if (IsUndoableChange(origin, id))
        mUndoSystem.EndParameterEdit(static_cast<std::int32_t>(id));
    for (const std::uint32_t destination : mMappingMgr->GetEditGestureDestinations(id))
        endEdit(destination);
}

void BaseController::CallMappingManager(std::int32_t origin, std::uint32_t id, const ParamDescriptor& desc,
                                        const ParamValue& value)
{
    ParamMappingMgr& mapper = *mMappingMgr;
    if (desc.mMappable)
    {
        if (desc.mNbMapping == 1)
            mapper.SetMappedParamValue(origin, id, value.GetFloat());
        else
            mapper.SetMacroValue(origin, id, value.GetFloat());
    }
    else if (desc.mIsMappingAmountParam || desc.mIsMappingAmountEnvParam)
        mapper.RefreshMappingDestination(origin, id);
    else if (desc.mIsMappingBaseValueParam || desc.mIsMappingTotalValueParam)
    {
        std::int32_t destination = -1;
        if (desc.mMappingIndex >= 0 &&
            mapper.GetDestinationOfMappingParam(desc.mMappableParamName, destination,
                                                static_cast<std::uint64_t>(desc.mMappingIndex)))
        {
            if (desc.mIsMappingBaseValueParam)
                mapper.ApplyMacroOffset(origin, destination, value.GetFloat());
            else
                mapper.RemoveMacroOffset(origin, destination, value.GetFloat());
        }
    }
    else if (desc.mIsMacroNameParam)
        mapper.UpdateMacroName(static_cast<std::int32_t>(id));
}

// --- Controller messages.

void BaseController::PostControllerMessage(std::int32_t kind, std::int32_t value, float payload)
{
    if (kind == kMessageSlotRefresh)
    {
        NotifySlotRefresh(value, 0);
        return;
    }
    if (mMessageListener)
        mMessageListener->Post(kind, value, kNoMessageSlot, ParamValue(payload));
}

void BaseController::NotifySlotRefresh(std::int32_t value, std::int32_t slot)
{
    if (slot < 0 || static_cast<std::uint32_t>(slot) >= kNbSlots)
        return;
    if (slot == 0)
        for (SlotRecord& record : mSlots)
            record.mRefreshPending = true;
    else
        mSlots[static_cast<std::size_t>(slot)].mRefreshPending = true;
    if (mMessageListener)
        mMessageListener->Post(kMessageSlotRefresh, value, static_cast<std::uint32_t>(slot), ParamValue(0.f));
}

void BaseController::HandleSlotRefreshMessage(std::uint32_t slot, std::int32_t reason)
{
    if (slot == 0 || slot == kNoMessageSlot)
    {
        for (std::uint32_t s = 0; s < kNbSlots; ++s)
            if (mSlots[s].mRefreshPending && mSlots[s].mProductIndex != 0)
                RefreshSlotParams(s, reason);
    }
    else if (slot < kNbSlots && mSlots[slot].mRefreshPending)
    {
        RefreshSlotParams(slot, reason);
    }
    if (static_cast<std::uint32_t>(reason) == kRefreshAfterPresetLoad)
    {
        const std::uint32_t loaded = slot == kNoMessageSlot ? 0 : slot;
        RefreshSlotAfterPresetLoad(loaded);
        if (mPresetManager)
            mPresetManager->SetPresetLoading(false, static_cast<std::int32_t>(loaded));
    }
}

void BaseController::RefreshSlotParams(std::uint32_t slot, std::int32_t reason)
{
    if (slot >= kNbSlots)
        return;
    SlotRecord& record = mSlots[slot];
    record.mRefreshPending = false;
    const bool afterLoad = reason == kOriginPreset;
    // Past a list of descriptions, the look-up logs what is missing.
    const std::vector<ParamDescriptor>& internalDescriptors = mParamDescProxy.SlotDescriptors(slot, true);
    const std::vector<ParamDescriptor>& hostDescriptors = mParamDescProxy.SlotDescriptors(slot, false);
    const ParameterModel::Params& internals = mParameterStore.Model().InSlot(slot, true);
    for (std::uint32_t i = NextListenedPosition(internals, 0); i < internals.size();
         i = NextListenedPosition(internals, i + 1))
    {
        const ParamDescriptor& desc =
            i < internalDescriptors.size()
                ? internalDescriptors[i]
                : mParamDescProxy.GetDescriptorInSlot(static_cast<int>(slot), i | kInternalParamBit);
        if (desc.mFlags.test(kIgnoreOnLoad) || (afterLoad && !desc.mFlags.test(kSavedInPreset)))
            continue;
        internals[i]->NotifyValueChanged(reason);
    }
    const ParameterModel::Params& hosts = mParameterStore.Model().InSlot(slot, false);
    // Only listeners hear of a refresh: a parameter without any is passed over before its description.
    for (std::uint32_t i = NextListenedPosition(hosts, 0); i < hosts.size(); i = NextListenedPosition(hosts, i + 1))
    {
        const ParamDescriptor& desc = i < hostDescriptors.size()
                                          ? hostDescriptors[i]
                                          : mParamDescProxy.GetDescriptorInSlot(static_cast<int>(slot), i);
        BaseParameter* param = hosts[i];
        if (desc.mFlags.test(kIgnoreOnLoad))
            continue;
        const bool onlyWhenChanged = desc.mFlags.test(kOptimizeLoad) && !param->HasChanged();
        if (afterLoad && (!desc.mFlags.test(kSavedInPreset) || onlyWhenChanged))
            continue;
        if (reason == kOriginHostState && onlyWhenChanged)
            continue;
        param->NotifyValueChanged(reason);
    }
}

void BaseController::HandleMonoStereoDefaultPresetMessage(const ParamValue& payload)
{
    const bool valid = payload.IsFloat() && (payload.GetFloat() == 1.0f || payload.GetFloat() == 0.5f);
    if (!valid)
    {
        CLog::Log(LogChannel::kPreset, CLog::kWarning, kUnknownDefaultPresetValue);
        return;
    }
    // A state from the host wins over the default preset of the channel layout.
    if (mHostState.HasState())
        return;
    const float variation = payload.GetFloat();
    // The first default that exists; "Factory" stands in for the others. When even that is missing the
    // initial preset stays as it was.
    const char* const monoDefaults[] = {"Mono", "Factory"};
    const char* const stereoDefaults[] = {"MonoToStereo", "Stereo", "Factory"};
    if (variation == 1.0f)
    {
        for (const char* name : monoDefaults)
            if (LoadInitPreset(name, mInitialPreset))
                break;
    }
    else
    {
        for (const char* name : stereoDefaults)
            if (LoadInitPreset(name, mInitialPreset))
                break;
    }
    SetVariation(variation);
    // A factory default, not a host's state: what it says of unsaved edits does not apply.
    ApplyInitialPreset(false);
    // The host did not ask for these values: it reads them again.
    RestartComponent(kRestartParamValuesChanged);
}

void BaseController::ApplyInitialPreset(bool checkModified)
{
    // A preset that was never read is no preset: the instance keeps what it has.
    if (!mInitialPreset.mId.mName.empty() && !mInitialPreset.mId.mPack.empty())
        setStateFromPresetData(mInitialPreset, checkModified);
}

void BaseController::SetVariation(float value)
{
    for (const auto& param : mParameterStore.Model().InSlot(0, true))
        if (mParamDescProxy.GetDescriptorFromParamId(param->GetId()).mName == kVariationsParamName)
            param->SetParamValue(ParamValue(value), kOriginEdit, kNotifyAlways);
    const std::int32_t product = GetCurrentProductIndex();
    const auto modes = ProductModes.find(static_cast<std::uint32_t>(product));
    if (!mPresetManager || modes == ProductModes.end())
        return;
    // "Stereo", "Mono": 1.0 is mode 1 and 0.5 mode 0.
    JuceVelquinLib::PresetDataId id = mPresetManager->GetCurrentPreset().mId;
    id.mModeIndex = static_cast<std::int32_t>(static_cast<float>(modes->second.mModeNames.size() - 1) * value);
    mPresetManager->SetCurrentPresetId(id, product);
}

} // namespace WrapperLib
} // namespace Velquin
