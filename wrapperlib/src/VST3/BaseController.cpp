// BaseController: construction, destruction, the process-wide bookkeeping, the description files and
// the small host answers.
#include "wrapperlib/src/VST3/BaseController.h"
#include "basictools/Sanitizers.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/GUI/EditorWidgets.h"
#include "wrapperlib/src/GUI/HostRunLoop.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/MidiDevices/UsbMidiDeviceManager.h"
#include "wrapperlib/src/VST3/BaseControllerHardware.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/HostBlockWindow.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <system_error>

namespace Velquin {
namespace WrapperLib {

const char* const kDescriptionFileExtension = ".xml";
const char* const kActionsFileSuffix = "_actions.xml";
const char* const kGuiFileSuffix = "_gui.xml";
const char* const kLogConfFileName = "log.conf";
const char* const kAaxWrapperHostName = "Velquin AAX Wrapper";
const char* const kVst2WrapperHostName = "VST2 Wrapper";
const char* const kStandaloneHostName = "Standalone Velquin";
const char* const kProgramListName = "ProgramList";
const char* const kProgramNamePrefix = "ProgramChange";

namespace {

const char* const kModuleLibPrefix = "lib";
const char* const kFileNotFoundText = "[XML] File not found, unlock and exit.";
const char* const kNoActionsText = "There's no parameter actions XML.";

// Live controllers of the module, and the first-instance log configuration.
std::mutex gInstanceMutex;
int gInstanceCount = 0;
// Controllers registered with the JUCE GUI support, in registration order. Touched on the host's main
// thread only (initialize and terminate).
std::vector<BaseController*> gJuceGuiUsers;
// The product's look and feel is JUCE's default (set by the first editor build).
bool gLookAndFeelInstalled = false;

// What the first editor would wait for is made while the host is idle: a moment after the first
// instance started, when the host's set-up calls (each taking the message thread) are likely over.
constexpr int kEditorGroundDelayMs = 100;
// Making the desktop may fork a settings process, whose child allocates before its exec. AddressSanitizer's
// allocator is not fork-safe: a child forked while another thread allocates hangs there for good. Its
// builds make the desktop only on the editor's call, before the fonts' worker starts, and make nothing
// ahead: their slower work would hold the message thread long enough to shift host tests' timing.
#if defined(VELQUIN_ASAN)
constexpr bool kForkSafeAllocator = false;
#else
constexpr bool kForkSafeAllocator = true;
#endif
// ThreadSanitizer, seeing the fonts' worker open and close files while the settings process's pipe is
// closed, reports a race on the descriptor and then fails its own check describing it. Its builds make the
// desktop before that worker starts too.
#if defined(VELQUIN_TSAN_BUILD)
constexpr bool kDesktopBeforeFonts = true;
#else
constexpr bool kDesktopBeforeFonts = !kForkSafeAllocator;
#endif

class EditorGroundwork : public juce::Timer
{
public:
    // JUCE's callback: nothing thrown leaves it.
    void timerCallback() override
    {
        try
        {
            // A host without an X server (a render on a server) shows no editor: nothing to make for one.
            if (HostRunLoop::ConnectDisplayAhead())
                BaseController::PrepareEditorGround();
            else
                stopTimer();
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kGui, CLog::kError, "The editor's ground not made ahead: ", e.what());
        }
    }
};

// Lives from the first GUI user to the last.
std::unique_ptr<EditorGroundwork> gEditorGroundwork;

// The path Resources found for a file name, or empty.
std::string FindResourceFile(const std::string& name, bool warnWhenMissing)
{
    std::string folder;
    if (!Resources::Instance().FindFile(name, folder, warnWhenMissing))
        return std::string();
    return folder + name;
}

} // namespace

BaseController::BaseController()
    : mOutputMidiManager(std::make_unique<OutputMidiManager>(
          [this](std::uint32_t id) -> ParamInterface* { return FindParamInterface(id); })),
      mMappingMgr(std::make_unique<ParamMappingMgr>(*this, mMappingHost, mParamDescProxy))
{
    CLog::Log(LogChannel::kInit, CLog::kDebug, "In : ", VLOG_CALLSITE, this);
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        if (gInstanceCount == 0)
        {
            const std::string conf = FindResourceFile(kLogConfFileName, false);
            if (!conf.empty())
                CLog::Instance().InitLog(conf, std::string());
        }
        ++gInstanceCount;
    }

    std::string moduleName = GetFileName(GetDyLibFullPath());
    if (moduleName.compare(0, std::char_traits<char>::length(kModuleLibPrefix), kModuleLibPrefix) == 0)
        moduleName.erase(0, std::char_traits<char>::length(kModuleLibPrefix));
    SetDescriptionFiles(moduleName);
    CreateHardwareServices();
}

BaseController::~BaseController()
{
    int remaining = 0;
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        remaining = gInstanceCount;
    }
    CLog::Log(LogChannel::kExit, CLog::kDebug, "In : ", VLOG_CALLSITE, this, " FirstCtorLastDtor::Id ", remaining);
    if (mPlugView)
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "mPlugView == 0", "PlugView should have been reset in terminate");

    {
        // The message thread must not be inside this controller's listener while it goes.
        ScopedMessageThreadAccess access;
        ReleaseGui();
        // The drainer runs on the message thread: the engine machinery goes while the thread is held, and
        // before what its streams' retirement reaches through the parameters (a host that released the
        // object after a failed initialize never called terminate, which lets it go first).
        StopDrainer(false);
        ReleaseProcessing();
        mMappingMgr.reset();
        if (mMessageListener)
            mMessageListener->DetachController();
        mMessageListener.reset();
        for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
            DestroySlotActions(slot);
        if (mPresetManager)
            mPresetManager->RemoveListener(this);
        mPresetManager.reset();
        // A host that released the object after a failed initialize, without terminate.
        if (std::find(gJuceGuiUsers.begin(), gJuceGuiUsers.end(), this) != gJuceGuiUsers.end())
            ShutdownJuceGui(this);
        // The display's timers stop, and the output manager lets the device registry go.
        mHardware.reset();
        mOutputMidiManager.reset();
    }

    // The last instance ends the USB device watcher, then the log. Nothing may log after this: it would
    // create the log again.
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (--gInstanceCount == 0)
    {
        JuceVelquinLib::UsbMidiDeviceManager::DestroyInstance();
        CLog::Destroy();
    }
}

int BaseController::GetInstanceCount()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    return gInstanceCount;
}

void BaseController::SetDescriptionFiles(const std::string& baseName)
{
    const std::string name = RemoveExtension(baseName);

    // A missing description or GUI file is reported; construction goes on and initialize fails later.
    const auto findRequired = [](const std::string& fileName, const char* label, const char* pathLabel) {
        const std::string path = FindResourceFile(fileName, true);
        if (path.empty())
            CONTROLLER_ASSERT_FAILED(LogChannel::kDescription, "fileStatus", kFileNotFoundText, VLOG_NAMED(label, fileName),
                                     VLOG_NAMED(pathLabel, path));
        return path;
    };
    mParamXML = findRequired(name + kDescriptionFileExtension, "filename", "mParamXML");

    mActionsXML = FindResourceFile(name + kActionsFileSuffix, false);
    if (mActionsXML.empty())
        CLog::Log(LogChannel::kDescription, CLog::kNotice, kNoActionsText);

    // The hardware controllers' file lies beside the description; the common file stands in for it.
    const std::string descriptionFolder = GetFolderPath(mParamXML);
    mControllersMidiXML = descriptionFolder + "/" + JuceVelquinLib::kControllersFolder + "/" +
                          JuceVelquinLib::kControllersMidiFileName;
    if (!CanOpenForReading(mControllersMidiXML))
    {
        mControllersMidiXML = descriptionFolder + "/" + JuceVelquinLib::kControllersFolder + "/" +
                              JuceVelquinLib::kControllersCommonMidiFileName;
        if (!CanOpenForReading(mControllersMidiXML))
            mControllersMidiXML.clear();
    }

    mGUIXML = findRequired(name + kGuiFileSuffix, "filename_gui", "mGUIXML");
}

void BaseController::InitJuceGui(BaseController* controller)
{
    if (gJuceGuiUsers.empty())
    {
        CLog::Log(LogChannel::kGui, CLog::kNotice, "JUCE INITIALIZE GUI");
        RegisterEditorWidgets();
        if (kForkSafeAllocator)
        {
            gEditorGroundwork = std::make_unique<EditorGroundwork>();
            gEditorGroundwork->startTimer(kEditorGroundDelayMs);
        }
    }
    else
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "JUCE already initialized, ", gJuceGuiUsers.size(), " running.");
    }
    gJuceGuiUsers.push_back(controller);
}

void BaseController::UseEditorLookAndFeel()
{
    if (gLookAndFeelInstalled)
        return;
    PrepareEditorGround();
    juce::LookAndFeel::setDefaultLookAndFeel(&JuceVelquinLib::ALookAndFeel::Instance());
    gLookAndFeelInstalled = true;
}

void BaseController::PrepareEditorGround()
{
    if (gEditorGroundwork)
        gEditorGroundwork->stopTimer();
    // The look and feel's fonts need the system's font list, and making the desktop waits on a settings
    // process where no settings daemon runs: the fonts are read meanwhile. Nothing else reads fonts
    // before the join, and the JUCE copy in this module is ours alone.
    if (kDesktopBeforeFonts)
        juce::Desktop::getInstance();
    std::atomic<bool> desktopMade{false};
    std::future<JuceVelquinLib::AFont::ReadAhead> fonts;
    if (!JuceVelquinLib::AFont::Exists())
    {
        try
        {
            fonts = std::async(std::launch::async,
                               [&desktopMade] { return JuceVelquinLib::AFont::ReadFontsAhead(desktopMade); });
        }
        catch (const std::system_error&)
        {
            // no thread to be had: the list is read in place below
        }
    }
    if (!kDesktopBeforeFonts)
        juce::Desktop::getInstance();
    desktopMade = true;
    if (fonts.valid())
    {
        try
        {
            // Before the look and feel: JUCE keeps the first typeface it is given for a font.
            JuceVelquinLib::AFont::Instance().UseReadAhead(fonts.get());
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kGui, CLog::kError, "Fonts not read ahead: ", e.what());
        }
    }
}

namespace {

// The modal manager's finishing of the popups that closed with their editors, which it does on its next
// message: now, while JUCE is whole (its own shutdown would delete what is left with JUCE half gone).
struct ClosedPopups : juce::ModalComponentManager
{
    static void Finish()
    {
        if (juce::ModalComponentManager* manager = getInstanceWithoutCreating())
            (manager->*(&ClosedPopups::handleAsyncUpdate))();
    }
};

} // namespace

void BaseController::ShutdownJuceGui(BaseController* controller)
{
    const auto found = std::find(gJuceGuiUsers.begin(), gJuceGuiUsers.end(), controller);
    if (found != gJuceGuiUsers.end())
        gJuceGuiUsers.erase(found);
    if (!gJuceGuiUsers.empty())
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "JUCE shutdowned asked, still ", gJuceGuiUsers.size(), " running.");
        return;
    }
    CLog::Log(LogChannel::kGui, CLog::kNotice, "JUCE SHUTDOWN GUI ", 0, " instance");
    ClosedPopups::Finish();
    gEditorGroundwork.reset();
    // JUCE must stop pointing at the look and feel before it goes; it takes the colours and fonts with it.
    // Without an editor it was never installed: nothing to tell, and no Desktop made for the telling.
    if (gLookAndFeelInstalled)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    gLookAndFeelInstalled = false;
    JuceVelquinLib::ALookAndFeel::Destroy();
    // Fonts read ahead without an editor have no look and feel to take them.
    JuceVelquinLib::AFont::Destroy();
    JuceVelquinLib::VelquinImageManager::Destroy();
}

bool BaseController::IsAaxWrapper() const
{
    return mHostApplicationName == kAaxWrapperHostName;
}

bool BaseController::IsVst2Wrapper() const
{
    return mHostApplicationName == kVst2WrapperHostName;
}

bool BaseController::IsStandalone() const
{
    return mHostApplicationName == kStandaloneHostName;
}

void BaseController::FillHostApplicationName(Steinberg::FUnknown* context)
{
    mHostApplicationName.clear();
    if (!context)
        return;
    Steinberg::Vst::IHostApplication* host = nullptr;
    if (context->queryInterface(Steinberg::Vst::IHostApplication::iid, reinterpret_cast<void**>(&host)) !=
            Steinberg::kResultOk ||
        !host)
        return;
    Steinberg::Vst::String128 name{};
    if (host->getName(name) == Steinberg::kResultOk)
        mHostApplicationName = ToUtf8(name);
    host->release();
}

Steinberg::tresult PLUGIN_API BaseController::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return SingleComponentEffect::queryInterface(iid, obj);
}

Steinberg::tresult PLUGIN_API BaseController::getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection,
                                                Steinberg::int32, Steinberg::int32, Steinberg::Vst::UnitID& unitId)
{
    unitId = kProgramUnitId;
    return Steinberg::kResultOk;
}

// --- MIDI assignment manager.

bool BaseController::IsAftertouchController(std::int32_t cc) const
{
    return cc == 128;
}

bool BaseController::IsPitchBendController(std::int32_t cc) const
{
    return cc == 129;
}

bool BaseController::CheckControllerTableSize(std::int32_t channels, std::int32_t controllers) const
{
    return channels == 16 && controllers == 130;
}

bool BaseController::IsMidiLearnOn() const
{
    const std::int32_t id = GetReservedInternalParamId(0, kMidiAssign);
    const BaseParameter* param = id == -1 ? nullptr : FindParamInterface(static_cast<std::uint32_t>(id));
    if (!param)
        return false;
    // A data value logs its error in GetFloat and reads as 0.
    return const_cast<BaseParameter*>(param)->GetParamValue().GetFloat() > 0.f;
}

std::int32_t BaseController::GetMidiLearnParamId() const
{
    return GetReservedInternalParamId(0, kMidiAssign);
}

std::int32_t BaseController::GetAssignmentChangedParamId() const
{
    return GetReservedInternalParamId(0, kParamIdMidiAssignmentChanged);
}

std::int32_t BaseController::GetSelectedParamIdParam() const
{
    return GetReservedInternalParamId(0, kParamIdMidiAssignmentChanged);
}

std::string BaseController::GetParamName(std::int32_t paramId) const
{
    return mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(paramId)).mName;
}

std::string BaseController::GetParamDisplayName(std::int32_t paramId) const
{
    if (const BaseParameter* param = FindParamInterface(static_cast<std::uint32_t>(paramId)))
        return param->GetName();
    return GetParamName(paramId);
}

// --- Small hooks whose services come with other subsystems.


std::int32_t BaseController::GetSlotProductIndex(std::uint32_t slot) const
{
    return slot < kNbSlots ? mSlots[slot].mProductIndex : 0;
}

bool BaseController::IsSlotGuiVisible(std::int32_t slot)
{
    return slot >= 0 && static_cast<std::uint32_t>(slot) < kNbSlots &&
           mControllerState.mSlotGuiVisible[static_cast<std::size_t>(slot)].load();
}

} // namespace WrapperLib
} // namespace Velquin
