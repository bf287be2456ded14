// BaseController: initialize and terminate.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "basictools/HostDetection.h"
#include "wrapperlib/src/VST3/InitialPreset.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>

namespace Velquin {
namespace WrapperLib {

namespace {

const char* const kStereoDefaultPreset = "Stereo";
const char* const kPanicParamName = "Panic";
// The parameter with this id is followed as well.
constexpr std::uint32_t kAlsoFollowedParamId = 2;

// Followed parameters that stand for blocks of consecutive ids.
constexpr ParamIdBlock kControllerParamBlocks[] = {{0, 128}, {1, 128}, {2, 2}, {3, 3}};
constexpr ParamIdBlock kReservedVstParamBlocks[] = {{0, 16}, {1, 16}, {2, 16}, {3, 16}};
constexpr ParamIdBlock kReservedInternalParamBlocks[] = {{0, 20}, {1, 20}};

// A refused start names what it misses on the host's standard error as well as in the log, which is silent
// unless configured: the host itself only reports that it found no plug-in class.
Steinberg::tresult RefuseStart(const std::string& reason)
{
    CLog::Log(LogChannel::kInit, CLog::kError, reason);
    std::cerr << kCurrentProductDisplayName << " not started: " << reason << std::endl;
    return Steinberg::kResultFalse;
}

template <std::size_t N>
std::uint32_t BlockLength(const ParamIdBlock (&blocks)[N], std::uint32_t index)
{
    for (const ParamIdBlock& block : blocks)
        if (block.mIndex == index)
            return block.mLength;
    return 1;
}

} // namespace

Steinberg::tresult PLUGIN_API BaseController::initialize(Steinberg::FUnknown* context)
{
    CLog::Log(LogChannel::kInit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    CLog::Log(LogChannel::kDescription, CLog::kNotice, "VST3 64 bits");
    // A second initialize is refused before anything is started or replaced.
    if (mInitializeStarted || hostContext)
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "initialize called on an initialised controller");
        return Steinberg::kResultFalse;
    }
    try
    {
        ScopedMessageThreadAccess access;
        InitJuceGui(this);
        mMessageListener = std::make_unique<BaseControllerMessageListener>(this);
        StartDrainer();
        if (SingleComponentEffect::initialize(context) != Steinberg::kResultOk)
            return Steinberg::kResultFalse;
        mInitializeStarted = true;
        return InitializeController();
    }
    catch (const std::exception& e)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, e.what());
    }
    catch (...)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "false");
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult BaseController::InitializeController()
{
    // Libraries, descriptions, presets and preferences are all found below the user's data folder: without
    // an absolute one they would be taken from wherever the host was started.
    std::string dataFolder;
    if (!GetKnownFolderPath(KnownFolder::ProgramData, dataFolder))
        return RefuseStart("No user data folder: XDG_DATA_HOME and HOME are unset, empty or relative, and the "
                           "password database gives no absolute home for this user");

    // Resources: the folder of the description file.
    const std::string resourcesFolder = GetFolderPath(mParamXML);
    CLog::Log(LogChannel::kDescription, CLog::kNotice, "Set Resources Folder to : ", resourcesFolder);
    Resources::Instance().SetResourcesFolder(resourcesFolder);

    InitSlotPreferences(0, resourcesFolder);

    if (mPresetManager)
        mPresetManager->RemoveListener(this);
    mPresetManager = std::make_unique<PresetManager>(this);
    mPresetManager->AddListener(this);
    // Without a presets folder the instance still runs; preset files are then unavailable.
    try
    {
        mPresetManager->SetPresetsFolder(JuceVelquinLib::GetPresetsRootFolder());
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "No presets folder: ", e.what());
    }
    InitPresetDatabase();

    LoadSlotPreferences(0);

    std::vector<std::string> controllerNames;
    if (!mControllersMidiXML.empty())
        controllerNames = mOutputMidiManager->ParseControllerNames(mControllersMidiXML);

    FillHostApplicationName(hostContext);

    if (LoadDescription(controllerNames) == MultiThreadLoader::kFailed)
        return RefuseStart("The description file could not be read: " + mParamXML);

    mSlots[0].mProductIndex = GetCurrentProductIndex();
    mSlots[0].mProductName = GetProductDisplayName(mSlots[0].mProductIndex);

    // An effect with mono and stereo variations starts from its stereo default; a missing one is no failure.
    const bool variations = IsCurrentProductAnEffect() && ProductModes.count(static_cast<std::uint32_t>(GetCurrentProductIndex()));
    LoadInitPreset(variations ? kStereoDefaultPreset : "", mInitialPreset, mPresetManager->GetPresetsFolder());

    std::optional<ParamMappingMgr::ScopedPublishHold> publishHold(std::in_place, *mMappingMgr);
    CreateAndAddAllParameters(0, 0);
    CreateUnitsAndProgramList();
    CheckInstrumentIds();
    CreateAndAddAllParamActions(0, mSlots[0].mProductName);

    if (!InitProcessing())
    {
        std::string engines;
        for (const ProcessorDescriptor& descriptor : ProcessorDescriptors::Instance().GetDescriptors())
            engines += (engines.empty() ? "" : ", ") + descriptor.mLibraryPath;
        return RefuseStart("The engine could not be loaded: " + (engines.empty() ? std::string("none described") : engines));
    }

    if (!mInitialPreset.mId.mName.empty() && !mInitialPreset.mId.mPack.empty())
    {
        ApplyInitialPreset(true);
    }
    else
    {
        // No preset to load: the engines get the parameters' own values.
        mControllerState.mPresetLoading.store(true);
        RebindSlotParameters(0);
        mControllerState.mPresetLoading.store(false);
    }
    ApplySlotPreferences(0);

    ForEachFollowedParamId([this](std::uint32_t id) {
        if (BaseParameter* param = FindParamInterface(id))
            param->AddListener(this);
    });

    std::int32_t panic = -1;
    mPanicParamId = mParamDescProxy.GetParamIdFromName(0, kPanicParamName, panic) ? panic : -1;

    if (BaseParameter* param = FindParamInterface(kAlsoFollowedParamId))
        param->AddListener(this);

    LoadMidiLearnAndHardwareControllers(controllerNames);

    // The hardware filter display starts on its first item.
    const std::int32_t filterDisplay = GetReservedInternalParamId(0, kHardwareTorvaneMk2FilterDisplay);
    if (filterDisplay != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(filterDisplay), ParamValue(0.f));

    mTerminating = false;
    mReady = true;

    mMappingMgr->SetReady(true);
    mMappingMgr->LoadAllSlots();
    publishHold.reset();
    mPresetManager->SetStatistic(kSessionCategory, "AppName", kCurrentProductDisplayName);
    mPresetManager->SetStatistic(kSessionCategory, "HostName", mHostApplicationName);
    mPresetManager->SetStatistic(kSessionCategory, "HostDescription", GetHostKindDisplayName(GetHostApplication()));
    mPresetManager->SetStatistic(kSessionCategory, "Controller", mConnectedControllerName);
    mPresetManager->SetStatistic(kSessionCategory, "Version_Id", kPluginVersion);

    CLog::Log(LogChannel::kInit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
    return Steinberg::kResultOk;
}

void BaseController::LoadMidiLearnAndHardwareControllers(const std::vector<std::string>& controllerNames)
{
    const JuceVelquinLib::MidiParamNameResolver resolver = [this](const std::string& name) -> std::int32_t {
        std::int32_t inSlotId = -1;
        if (!mParamDescProxy.GetParamIdFromName(0, name, inSlotId))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId)));
    };
    JuceVelquinLib::LoadMidiLearnFiles(*this, Resources::Instance().GetResourcesFolder(), mControllersMidiXML,
                                       resolver);
    if (mControllersMidiXML.empty())
        return;

    mOutputMidiManager->LoadMIDIControllersFromFile(mControllersMidiXML, [&resolver](const std::string& name) {
        return static_cast<std::uint32_t>(resolver(name));
    });
    InitHardwareControllers(controllerNames);
}

int BaseController::LoadDescription(const std::vector<std::string>& controllerNames)
{
    // Each description file is read once per process; later instances share what the first read.
    ContentLoader loader(0, controllerNames);
    // That host shows read-only parameters as automatable: they get no host flag at all there.
    loader.SetReadOnlyWithoutFlags(GetHostKind() == kHostStudioOne);
    return loader.Load(mParamXML, mHostApplicationName);
}

void BaseController::ForEachFollowedParamId(const std::function<void(std::uint32_t)>& call) const
{
    auto walk = [&call](std::int32_t first, std::uint32_t length) {
        if (first == -1)
            return;
        for (std::uint32_t i = 0; i < length; ++i)
            call(static_cast<std::uint32_t>(first) + i);
    };
    for (std::uint32_t i = 0; i < kNbControllerParams; ++i)
        walk(GetControllerParamId(0, i), BlockLength(kControllerParamBlocks, i));
    for (std::uint32_t i = 0; i < kNbReservedVstParams; ++i)
        walk(GetReservedVstParamId(0, i), BlockLength(kReservedVstParamBlocks, i));
    for (std::uint32_t i = 0; i < kNbReservedInternalParams; ++i)
        walk(GetReservedInternalParamId(0, i), BlockLength(kReservedInternalParamBlocks, i));
}

Steinberg::tresult PLUGIN_API BaseController::terminate()
{
    CLog::Log(LogChannel::kExit, CLog::kDebug, "In : ", VLOG_CALLSITE);
    mTerminating = true;
    try
    {
        ScopedMessageThreadAccess access;
        TerminateController();
        CLog::Log(LogChannel::kExit, CLog::kDebug, "Out : ", VLOG_CALLSITE);
        const Steinberg::tresult result = SingleComponentEffect::terminate();
        // The host's container let its parameters go: the store forgets them with it.
        mParameterStore.Model().Clear(0, false);
        mReady = false;
        mInitializeStarted = false;
        ShutdownJuceGui(this);
        return result;
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not terminate with exception : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not terminate");
    }
    return Steinberg::kResultFalse;
}

void BaseController::StartDrainer()
{
    mDrainer = std::make_unique<MessageThreadDrainer>([this] { DrainHoppedValues(); }, [this] { DrainEngineOutputs(); });
    mDrainer->Start();
}

void BaseController::StopDrainer(bool applyWaitingValues)
{
    if (mDrainer)
    {
        mDrainer->Stop();
        mDrainer.reset();
    }
    // What the host set last still reaches the parameters, and so the preference file.
    if (applyWaitingValues)
        mParameterStore.Drain();
}

void BaseController::TerminateController()
{
    // JUCE's timers may be gone after terminate: the NKS refresh goes with the controller's services.
    mNKSColorUpdater.reset();
    SetHardwareDisplayText(std::string());
    StopDrainer(true);
    ReleaseProcessing();

    ForEachFollowedParamId([this](std::uint32_t id) {
        if (BaseParameter* param = FindParamInterface(id))
            param->RemoveListener(this);
    });
    if (BaseParameter* param = FindParamInterface(kAlsoFollowedParamId))
        param->RemoveListener(this);

    mOutputMidiManager->UnregisterParamListeners();
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
        mMappingMgr->ClearSlot(slot);
    mMappingMgr->RemoveAllListeners();
    if (mPresetManager)
        mPresetManager->WriteUsageStatistics();

    // The view belongs to the host, which releases its own reference; the controller only forgets it.
    mPlugView = nullptr;
    ReleaseGui();

    JuceVelquinLib::SaveUserMidiLearnFile(*this, Resources::Instance().GetResourcesFolder());

    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kNbSlots); ++slot)
        SaveParamsToPreferences(slot, -1);

    // Actions watch parameters and the preset manager: they go first.
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
        DestroySlotActions(slot);
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
    mPresetManager.reset();
    for (SlotRecord& record : mSlots)
        record.mProductName.clear();

    RemoveUnitsAndProgramLists();
}

} // namespace WrapperLib
} // namespace Velquin
