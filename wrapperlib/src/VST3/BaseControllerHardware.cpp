// The hardware controllers seen from the controller: the output manager's and the display's port on the
// controller, the controller's reactions to the hardware's reserved parameters (key split, part octaves,
// the controller choice, editor settings, restarts), and the standalone shell's controller name.
#include "wrapperlib/src/VST3/BaseControllerHardware.h"

#include "wrapperlib/src/VST3/NKSHostNotifier.h"

#include "basictools/HostDetection.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Midi/OutputHWDisplay.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace Velquin {
namespace WrapperLib {

namespace {

const char* const kNoBrowser = "The preset Browser Controller hasn't been created yet";
const char* const kHardwareCategory = "HW";
const std::string kSlotTransferPrefix = "SlotTransfer";

constexpr std::int32_t kRestartMidiCCAssignment = 32; // the host re-reads the MIDI controller assignments
constexpr std::int32_t kRestartLatency = 8;

// The browser's flags of the hardware's held buttons.
constexpr std::size_t kBrowserPreviousButton = 0;
constexpr std::size_t kBrowserNextButton = 1;
constexpr std::size_t kBrowserPart1Button = 2;
constexpr std::size_t kBrowserPart2Button = 3;
constexpr std::size_t kBrowserLiveButton = 4;

// A table's names to their indexes (N for a name it lacks), made once per process and only read after:
// a notification names a dozen rows, each of which a search would compare with every name before it.
template <std::size_t N>
class HardwareNameIndex
{
public:
    // The map keeps views and no copies of the names, so the strings in the array must outlive the
    // index.
    explicit HardwareNameIndex(const std::array<const char*, N>& names)
    {
        // emplace keeps the first of two equal names, as a search from the start finds it.
        for (std::size_t i = 0; i < N; ++i)
            mIndexes.emplace(names[i], static_cast<std::uint32_t>(i));
    }
    // A name missing from the table gives N, one past the last index, and no error. The name must
    // not be null, as a string view is made from it.
    std::uint32_t Find(const char* name) const
    {
        const auto found = mIndexes.find(name);
        return found == mIndexes.end() ? static_cast<std::uint32_t>(N) : found->second;
    }

private:
    std::unordered_map<std::string_view, std::uint32_t> mIndexes;
};

template <std::size_t N>
HardwareNameIndex<N> MakeHardwareNameIndex(const std::array<const char*, N>& names)
{
    return HardwareNameIndex<N>(names);
}

std::uint32_t ControllerNameIndexOf(const char* name)
{
    static const auto index = MakeHardwareNameIndex(kControllerParamNames);
    return index.Find(name);
}

std::uint32_t ReservedVstNameIndexOf(const char* name)
{
    static const auto index = MakeHardwareNameIndex(kReservedVstParamNames);
    return index.Find(name);
}

// Maps a value of 0 to 1 onto one of n items of equal width: with 5 items 0.5 gives trunc(2.5) =
// 2. A value of 1.0 gives 5 and is pulled back to 4, the last item. Negative values and NaN give
// 0. So does an empty list, so callers must check for items before indexing.
std::size_t ItemIndex(float value, std::size_t n)
{
    if (n < 1)
        return 0;
    const double index = std::trunc(static_cast<double>(n) * static_cast<double>(value));
    return index > 0.0 ? std::min(static_cast<std::size_t>(index), n - 1) : 0;
}

bool IsTorvaneName(const std::string& name)
{
    return name == "Torvane mkII" || name == "Torvane mkII 88" || name == "Torvane Essential";
}

// The catalogue behind the preset manager's browser port; null without one.
bool InFilterMode(JuceVelquinLib::IPresetManager* manager)
{
    const JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(manager);
    return catalogue && catalogue->IsCategoryNavigation();
}

} // namespace

// Returns the value unchanged except for one controller in one host. There each call flips a state
// stored per parameter and ignores the value: 1, then 0, then 1 again. The call therefore has a
// side effect and must be made once per notification.
float ToggleValueForController(const std::string& controllerName, int hostKind, std::uint32_t id, float value)
{
    if (controllerName != "Skerrin" || hostKind != kHostBitwigStudio)
        return value;
    // Process-wide, as the hardware is.
    static std::mutex mutex;
    static std::map<std::uint32_t, float> toggles;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = toggles.find(id);
    const float toggled = found == toggles.end() || found->second == 0.f ? 1.f : 0.f;
    toggles[id] = toggled;
    return toggled;
}

// Note 60 has 60 % 12 = 0, "C", and octave 60 / 12 - 2 = 3, so it reads "C3". Note 0 is "C-2" and
// note 127 is "G8".
std::string MidiNoteName(std::uint32_t note)
{
    static const char* const kPitchClasses[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kPitchClasses[note % 12]) + std::to_string(static_cast<int>(note / 12) - 2);
}

void BaseController::HardwareServices::ShowEditorMessage(const std::string& text)
{
    JuceVelquinLib::DeclarativeUI::UIBuilder* builder = mOwner.GetSlot0Builder();
    if (builder != nullptr && builder->GetContext().mMessageManager != nullptr)
        builder->GetContext().mMessageManager->ShowMessage(text);
}

// The output manager receives a raw pointer to the services, while mHardware owns them. Replacing
// or resetting mHardware without a new SetHost call would leave the manager with a dangling
// pointer.
void BaseController::CreateHardwareServices()
{
    mHardware = std::make_unique<HardwareServices>(*this);
    mOutputMidiManager->SetHost(mHardware.get());
}

void BaseController::SetHardwareDisplayText(const std::string& text)
{
    if (mHardware)
        mHardware->mDisplay.SetDisplayText(text);
}

void BaseController::ShowOnHardwareDisplay(std::uint32_t id, float value)
{
    const OutputMidiManager::ControllerDescription& current =
        mOutputMidiManager->FindController(mOutputMidiManager->GetCurrentControllerName());
    if (!mHardware || (current.mFlags & OutputMidiManager::kFlagDisplayValues) == 0)
        return;
    // The hardware shows the value now: each view's parameter tooltip and engine description go.
    ForEachViewBuilder([](JuceVelquinLib::DeclarativeUI::UIBuilder& builder) {
        const JuceVelquinLib::DeclarativeUI::XmlBuildContext& context = builder.GetContext();
        if (context.mParamTooltipManager != nullptr)
            context.mParamTooltipManager->HideTooltip(0);
        if (context.mMessageManager != nullptr)
            context.mMessageManager->ClearHoveredParameter();
    });
    mHardware->mDisplay.DisplayParam(id, value);
}

// Note 255 lies outside the 128 keys, and a press stores no value of 0, so the next key pressed
// counts as new in HandleKeyboardNote. The parts' key ranges are left as they are.
void BaseController::ResetKeySplit()
{
    if (!mHardware)
        return;
    mHardware->mSplitActive = false;
    mHardware->mSplitNote = 255;
    mHardware->mSplitValue = 0.f;
}

// Sets up the output side in order: the configuration's actions first, then the listeners, then
// the search for a connected controller. The choice falls to the connected one, else the first of
// the given names, else the one already current.
void BaseController::InitHardwareControllers(const std::vector<std::string>& controllerNames)
{
    const JuceVelquinLib::MidiAssignmentConfig& config = GetCurrentConfig(true);
    const auto& controllers = mOutputMidiManager->GetControllers();
    const bool described = std::any_of(controllers.begin(), controllers.end(),
                                       [&config](const auto& d) { return d.mName == config.GetName(); });
    if (described && !config.GetName().empty())
    {
        mOutputMidiManager->AddActionsFromMidiConfig(config.GetName(), config.mRPNAssignments, false);
        mOutputMidiManager->AddActionsFromMidiConfig(config.GetName(), config.mNRPNAssignments, true);
    }
    mOutputMidiManager->RegisterParamListeners();
    mConnectedControllerName = mOutputMidiManager->FindConnectedController();
    std::string name = mConnectedControllerName;
    if (name.empty())
        name = controllerNames.empty() ? mOutputMidiManager->GetCurrentControllerName() : controllerNames.front();
    SelectMidiControllerItem(name);
}

void BaseController::CountHardwareEvent(const std::string& event)
{
    if (mPresetManager)
        mPresetManager->IncrementStatistic(kHardwareCategory, event);
}

// Gate in front of HandleHardwareNotification. It drops changes with the takeover display's
// origin, changes during MIDI learn, and everything until mHardware exists; the handler and
// HandleKeyboardNote use mHardware unchecked and rely on this. Standard exceptions end here as a
// log line, so the handler may throw to give up on an action.
void BaseController::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (origin == kOriginTakeoverDisplay || IsMidiLearnOn() || !mHardware)
        return;
    // A failing action must not leave the change half applied for the other listeners of the parameter.
    try
    {
        HandleHardwareNotification(id, value, origin);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Hardware action on parameter ", id, " failed: ", e.what());
    }
}

// Works through groups of parameters in a fixed order: keyboard notes, the controller choice,
// editor settings, browser and button rows, then the modes and host restarts. Many branches return
// early and skip the key colours at the end, so the controller choice paints them itself.
void BaseController::HandleHardwareNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    // Every row here is a number; a data parameter (a display's text, a controller's name) has none.
    if (!value.IsFloat())
        return;
    const float v = value.GetFloat();
    const auto controllerId = [this](const char* name) {
        return GetControllerParamId(0, ControllerNameIndexOf(name));
    };
    const auto vstId = [this](const char* name) { return GetReservedVstParamId(0, ReservedVstNameIndexOf(name)); };
    // Absent parameters have the id -1, which as an unsigned number would be 4294967295; the test
    // keeps that from matching a real id.
    const auto is = [id](std::int32_t paramId) { return paramId != -1 && static_cast<std::uint32_t>(paramId) == id; };

    // The 128 keys have consecutive ids: with the first at 1000, id 1060 is note 60.
    const std::int32_t firstNote = GetControllerParamId(0, kKeyboardNote1);
    if (firstNote != -1 && id >= static_cast<std::uint32_t>(firstNote) && id < static_cast<std::uint32_t>(firstNote) + 128)
    {
        HandleKeyboardNote(id - static_cast<std::uint32_t>(firstNote), v);
        return;
    }

    // A Torvane browses presets and filters with the same two controls, outside filter mode as presets.
    std::uint32_t row = id;
    // From here on, row says which browser action runs, while id stays the parameter that moved
    // and supplies the value. In filter mode a move of "Browse Preset" runs the "Browse Filter"
    // row, and outside it the reverse.
    if (IsTorvaneName(mOutputMidiManager->GetCurrentControllerName())
        && (is(vstId("Browse Preset")) || is(vstId("Validate Preset")) || is(vstId("Browse Filter"))
            || is(vstId("Validate Filter"))))
    {
        if (!mPresetManager || !mPresetManager->HasPresetBrowserController())
            throw std::runtime_error(kNoBrowser);
        const bool filterMode = InFilterMode(mPresetManager.get());
        if (filterMode && is(vstId("Browse Preset")))
            row = static_cast<std::uint32_t>(vstId("Browse Filter"));
        else if (filterMode && is(vstId("Validate Preset")))
            row = static_cast<std::uint32_t>(vstId("Validate Filter"));
        else if (!filterMode && is(vstId("Browse Filter")))
            row = static_cast<std::uint32_t>(vstId("Browse Preset"));
        else if (!filterMode && is(vstId("Validate Filter")))
            row = static_cast<std::uint32_t>(vstId("Validate Preset"));
    }
    const auto isRow = [row](std::int32_t paramId) { return paramId != -1 && static_cast<std::uint32_t>(paramId) == row; };

    if (is(GetReservedInternalParamId(0, kMidiController)))
    {
        BaseParameter* param = FindParamInterface(id);
        const std::vector<std::string> items = param ? param->GetItemNames() : std::vector<std::string>();
        // The list may be empty, for instance when the parameter is not found. ItemIndex returns 0
        // then, which would be out of range, so the name is left empty.
        const std::string name = items.empty() ? std::string() : items[ItemIndex(v, items.size())];
        SetHardwareControllerModel(name);
        // Selected before the device name and the Torvane test below, since both ask for the
        // current controller.
        mOutputMidiManager->SelectController(name);
        const std::int32_t nameId = GetReservedInternalParamId(0, kMidiControllerName);
        if (nameId != -1)
        {
            std::string bytes = name;
            const ParamDescriptor& descriptor = mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(nameId));
            // A data parameter keeps the size of its default: "Skerrin" in one of 16 bytes is
            // followed by 9 zero bytes, and a longer name is cut.
            if (descriptor.mDefaultValue.IsData())
                bytes.resize(descriptor.mDefaultValue.GetSize(), '\0');
            SetParamValue(origin, static_cast<std::uint32_t>(nameId), ParamValue(bytes.data(), bytes.size()));
        }
        const std::string device = CurrentMidiDeviceName();
        if (!device.empty() && origin != kOriginHost)
            NotifyHost(1, device.c_str());
        // The Torvane's knobs follow the parts outside the browser's filter mode.
        const std::int32_t mapFilterMode = controllerId("MapFilterMode");
        if (mPresetManager && mapFilterMode != -1 && IsTorvaneName(mOutputMidiManager->GetCurrentControllerName()))
            SetParamValue(kOriginEdit, static_cast<std::uint32_t>(mapFilterMode),
                          ParamValue(InFilterMode(mPresetManager.get()) ? 0.f : 1.f));
        UpdateKeyColours(id, v);
        return;
    }

    // Editor settings the plug-in itself sets (preferences, presets).
    if (origin == kOriginEdit)
    {
        const auto itemIndex = [this, id, v] {
            BaseParameter* param = FindParamInterface(id);
            const std::vector<std::string> items = param ? param->GetItemNames() : std::vector<std::string>();
            return std::make_pair(ItemIndex(v, items.size()), items);
        };
        // While a view is being created it sizes itself (from the stored size or the screen).
        if (is(controllerId("GUI Size")) && mSlot0Builder && !mViewLoading)
        {
            const auto [index, items] = itemIndex();
            JuceVelquinLib::DeclarativeUI::ResolutionEntry resolution;
            resolution.name = items.empty() ? std::string() : items[index];
            mSlot0Builder->SetResolution(resolution);
            if (mPlugView && mRootView)
                mRootView->UpdateDisplayScale();
        }
        else if (is(controllerId("Anti-aliasing")) && mRootView)
        {
            mRootView->SetMultisampling(v >= 0.5f);
            mRootView->ApplyOpenGLPixelFormat();
        }
        else if (is(controllerId("FrameLimiter")) && mRootView && mRootView->GetOpenGLContext())
            mRootView->GetOpenGLContext()->setSwapInterval(std::max(static_cast<int>(itemIndex().first), 1));
    }

    // A browser row's own part before the browser's: the encoder's step, the validate toggle and the usage
    // event. False when the row stops there.
    std::int32_t step = 0;
    // Step and toggle are written by countBrowserRow and read by runBrowserRow, so the first must
    // run before the second for each notification.
    float toggle = 0.f;
    const auto countBrowserRow = [&](const std::string& name) {
        if (name == "Browse Preset" || name == "Browse Filter")
        {
            step = GetRelativeEncoderStep(id, v);
            if (step == 0)
                return false;
            CountHardwareEvent(name);
        }
        else if (name == "Validate Preset" || name == "Validate Filter")
        {
            // The result is kept rather than asked for twice, because ToggleValueForController may
            // flip its state with each call.
            toggle = ToggleValueForController(mOutputMidiManager->GetCurrentControllerName(), GetHostApplication(), id, v);
            if (toggle >= 0.5f)
                CountHardwareEvent(name);
        }
        return true;
    };

    // The rows the catalogue serves; false for those it cannot serve yet.
    const auto runBrowserRow = [&](const std::string& name) {
        JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(mPresetManager.get());
        if (!catalogue)
            return false;
        if (name == "Select Preset Timeout")
        {
            // A centred value is the control at rest.
            if (v == 0.f || v == 64.f / 127.f)
                return true;
            // Distance from the centre in MIDI steps: 70/127 gives 70 - 64 = 6. Only its sign
            // counts, so one notification moves one preset however far the control was turned.
            const std::int32_t move = static_cast<std::int32_t>(std::lround(v * 127.f)) - 64;
            catalogue->StepPreset(move > 0 ? 1 : (move < 0 ? -1 : 0));
            // With each step timer 1 starts over with 1000 ms, so it fires only once the control
            // has rested that long.
            catalogue->startTimer(1, 1000);
            // Returns the control to its centre for the next move. The edit origin keeps this
            // change out of the MIDI rows, so it cannot step again.
            SetParamValue(kOriginEdit, id, ParamValue(64.f / 127.f));
            return true;
        }
        if (name == "Select Multi Filter")
        {
            // The catalogue has no multi-filter choice: a press is taken back.
            if (v >= 0.5f)
                SetParamValue(kOriginEdit, id, ParamValue(0.f));
            return true;
        }
        if (name == "Select TorvaneMk2 Filter")
        {
            // Odd steps count a snapshot: 5/127 gives trunc(5.04) = 5 and so "Snapshot_3". A value
            // of 1.0 gives 128, held to 127, and "Snapshot_64". Even steps count nothing.
            const std::int32_t k = std::clamp(static_cast<std::int32_t>(v * 128.f), 0, 127);
            if (k % 2 == 1)
                CountHardwareEvent("Snapshot_" + std::to_string(k / 2 + 1));
            return true;
        }
        if (name == "Browse Preset")
        {
            const JuceVelquinLib::PresetTexts texts = catalogue->StepPreset(step);
            if (!texts.first.empty() && !texts.second.empty())
                SetHardwareDisplayText(FormatDisplayText("Preset", texts.second));
            return true;
        }
        if (name == "Validate Preset")
        {
            // At 0.5 or more the pending row is loaded; below that, only the current preset's name
            // is shown, after an asterisk.
            if (toggle >= 0.5f)
                catalogue->LoadPendingRow();
            else
                SetHardwareDisplayText("Preset:\n*" + mPresetManager->GetCurrentPreset().mId.mName);
            return true;
        }
        if (name == "Previous Preset" || name == "Next Preset")
        {
            const bool next = name == "Next Preset";
            // Held, the button keeps the editor's own previous or next control still.
            catalogue->SetControllerButtonHeld(next ? kBrowserNextButton : kBrowserPreviousButton, v > 0.f);
            // The release ends here, after the held flag above has been cleared; only the press
            // steps.
            if (v == 0.f)
                return true;
            CountHardwareEvent(next ? "Next" : "Previous");
            const bool torvane = IsTorvaneName(mOutputMidiManager->GetCurrentControllerName());
            // A Torvane's button lights while its value is up: in filter mode it goes out at once, and the
            // host is not told.
            if (torvane && catalogue->IsCategoryNavigation())
                if (BaseParameter* param = FindParamInterface(id))
                    param->SetParamValue(ParamValue(0.f), kOriginEdit, kNotifyAlways);
            next ? catalogue->StepForward(!torvane) : catalogue->StepBackward(!torvane);
            SetHardwareDisplayText(catalogue->GetCategoryNavigationName());
            return true;
        }
        // The filter rows show the category value they reach, marked when it is selected.
        const auto showFilter = [this](const JuceVelquinLib::NavigationTexts& texts) {
            if (!texts.mFirst.empty())
                SetHardwareDisplayText(PresetHardwareDisplay{texts.mFirst, texts.mSecond, texts.mFlag}.GetDisplayText());
        };
        if (name == "Browse Filter")
        {
            showFilter(catalogue->StepCategoryValue(step));
            return true;
        }
        if (name == "Validate Filter")
        {
            showFilter(catalogue->ApplyCategoryValue(toggle >= 0.5f));
            return true;
        }
        if ((name == "Active Filter Preset" || name == "Active Filter Category") && v >= 0.5f)
        {
            CountHardwareEvent(name);
            if (name == "Active Filter Category")
            {
                showFilter(catalogue->EnterCategoryNavigation());
                return true;
            }
            const JuceVelquinLib::PresetTexts texts = catalogue->LeaveCategoryNavigation();
            if (!texts.first.empty())
                SetHardwareDisplayText(FormatDisplayText("Preset", texts.second));
            return true;
        }
        // The release of either button is a handled row with nothing to do. Without this line it
        // would reach the false below and be logged as an absent service.
        if (name == "Active Filter Preset" || name == "Active Filter Category")
            return true;
        if (name == "Clear Filters")
        {
            if (v >= 0.5f)
            {
                CountHardwareEvent("Clear Filter");
                catalogue->OnClearAllFilters();
            }
            return true;
        }
        return false;
    };

    // The browser rows, octave buttons and tabs act only on changes from the hardware itself. The
    // same parameters set with another origin pass by.
    if (origin == kOriginMidiController)
    {
        // Rows that need the preset browser refuse without one.
        static const char* const kBrowserRows[] = {"Select Preset Timeout", "Browse Preset",   "Validate Preset",
                                                   "Browse Filter",         "Validate Filter", "Select Multi Filter",
                                                   "Select TorvaneMk2 Filter", "Previous Preset", "Next Preset",
                                                   "Clear Filters",         "Active Filter Preset",
                                                   "Active Filter Category"};
        for (const char* name : kBrowserRows)
            if (isRow(vstId(name)))
            {
                if (!mPresetManager || !mPresetManager->HasPresetBrowserController())
                    throw std::runtime_error(kNoBrowser);
                // Busy while the browser's toolbar shows one of its popups.
                const JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(mPresetManager.get());
                if (catalogue && catalogue->IsToolbarPopupShowing() && std::string(name) != "Clear Filters")
                    return;
                if (!countBrowserRow(name))
                    return;
                if (!runBrowserRow(name))
                    LogAbsentService("the preset browser's hardware browsing", name);
                return;
            }
        if ((is(vstId("Oct Minus")) || is(vstId("Oct Plus"))) && v > 0.f)
        {
            const bool plus = is(vstId("Oct Plus"));
            CountHardwareEvent(plus ? "Oct Plus" : "Oct Minus");
            // Each part whose button is held moves by one octave item, both if both are held. With
            // neither held only the event is counted.
            for (std::uint32_t part = 1; part <= 2; ++part)
                if (mMappingMgr && mMappingMgr->IsSlotButtonHeld(part))
                    ShiftPartOctave(part, plus ? 1 : -1);
            return;
        }
        const std::int32_t firstTab = controllerId("ControllerTabSelect1");
        if (firstTab != -1 && id >= static_cast<std::uint32_t>(firstTab) && id < static_cast<std::uint32_t>(firstTab) + 3)
        {
            const std::uint32_t tab = id - static_cast<std::uint32_t>(firstTab);
            static const char* const kTabs[] = {"Live", "Part 1", "Part 2"};
            // The browser numbers its flags differently from the tabs: tab 0, Live, is flag 4, and
            // tab 1 is flag 2.
            static const std::size_t kTabButtons[] = {kBrowserLiveButton, kBrowserPart1Button, kBrowserPart2Button};
            if (v > 0.f)
                CountHardwareEvent(kTabs[tab]);
            if (!mPresetManager || !mPresetManager->HasPresetBrowserController())
                throw std::runtime_error(kNoBrowser);
            if (JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(mPresetManager.get()))
                catalogue->SetControllerButtonHeld(kTabButtons[tab], v > 0.f);
            else
                LogAbsentService("the preset browser's hardware buttons", kTabs[tab]);
            return;
        }
        if (is(vstId("SendValuesToMIDIController")) && v >= 0.5f)
        {
            mOutputMidiManager->SendAllParamValues();
            return;
        }
    }

    if (is(controllerId("MIDITakeOverMode")) || is(controllerId("MIDIAccelerationMode")))
    {
        BaseParameter* param = FindParamInterface(id);
        const std::size_t n = param ? param->GetItemNames().size() : 0;
        const std::size_t index = n ? ItemIndex(v, n) : 0;
        // Only indexes 0 to 2 are applied: 3 items at 0.5 give 1. A higher index from a longer
        // list is ignored rather than cast.
        if (index < 3)
        {
            if (is(controllerId("MIDITakeOverMode")))
                SetDefaultTakeover(static_cast<JuceVelquinLib::TakeoverMode>(index));
            else
                SetKnobSpeed(static_cast<std::int32_t>(index));
        }
    }
    else if (is(controllerId("MPE_Enabled")))
    {
        const float current = GetParamFloat(id);
        // The last value is remembered because a notification may repeat it; the host is asked to
        // re-read the assignments only on a real change.
        if (current != mHardware->mLastMpeEnabled && componentHandler)
            componentHandler->restartComponent(kRestartMidiCCAssignment);
        mHardware->mLastMpeEnabled = current;
    }
    else if (is(controllerId("LatencyUpdated")))
    {
        // Acts on the rising edge: 0.2 to 0.8 asks the host to restart, 0.8 to 1.0 does not, and a
        // drop to 0.5 or below arms it again.
        const bool above = GetParamFloat(id) > 0.5f;
        if (above && !mHardware->mLatencyAbove && componentHandler)
            componentHandler->restartComponent(kRestartLatency);
        mHardware->mLatencyAbove = above;
    }
    UpdateKeyColours(id, v);
}

// Each block below tests the changed id against its own parameters and paints over what earlier
// changes left, so a key shows the colour of the last block that painted it.
void BaseController::UpdateKeyColours(std::uint32_t id, float v)
{
    if (!mNKSHostNotifier)
        return;
    NKSHostNotifier& keys = *mNKSHostNotifier;
    const auto paramId = [this](const char* name) { return GetControllerParamId(0, ControllerNameIndexOf(name)); };
    const auto is = [id](std::int32_t other) { return other != -1 && static_cast<std::uint32_t>(other) == id; };
    const auto value = [this](std::int32_t other) { return GetParamFloat(static_cast<std::uint32_t>(other)); };
    // Both ends are inclusive and cut to keys 0 to 127. A range whose end lies before its start
    // paints nothing, and the blocks below rely on that for empty zones.
    const auto paint = [&keys](int from, int to, std::uint8_t colour) {
        for (int key = std::max(from, 0); key <= std::min(to, 127); ++key)
            keys.SetKeyColour(static_cast<std::uint8_t>(key), colour);
    };

    const std::int32_t firstPlayable = paramId("FirstPlayableNote");
    if (is(firstPlayable))
    {
        BaseParameter* param = FindParamInterface(id);
        // Colours the keys below the first playable one: 128 items at 36/127 give item 36, so keys
        // 0 to 35. Item 0 gives the range 0 to -1, which is empty.
        paint(0, static_cast<int>(ItemIndex(v, param ? param->GetItemNames().size() : 0)) - 1, 17);
    }
    const std::int32_t firstColour = GetControllerParamId(0, kNoteColor1);
    // The parameter's value is the colour number itself, cut to an integer, and not a position
    // from 0 to 1.
    if (firstColour != -1 && id >= static_cast<std::uint32_t>(firstColour) && id < static_cast<std::uint32_t>(firstColour) + 128)
        keys.SetKeyColour(static_cast<std::uint8_t>(id - static_cast<std::uint32_t>(firstColour)),
                          static_cast<std::uint8_t>(static_cast<int>(v)));

    const std::int32_t splitPoint = paramId("Split Point");
    const std::int32_t splitMode = paramId("Split Mode");
    if ((is(splitPoint) || is(splitMode)) && splitPoint != -1)
    {
        // Without a split mode parameter the split counts as on.
        if (splitMode == -1 || value(splitMode) != 0.f)
        {
            // A split point of 1.0 is the last key, not a key beyond the keyboard.
            const int split = std::min(static_cast<int>(value(splitPoint) * 128.f), 127);
            // At 0.5 the split is key 64. This call colours it too, and the next one paints over
            // it, so key 64 ends up in the upper zone.
            paint(0, split, 1);
            paint(split, 127, 6);
        }
        else
        {
            paint(0, 127, 16);
        }
    }

    const std::int32_t bass = paramId("Bass On/Off");
    const std::int32_t grey = paramId("Grey Keys");
    if ((is(bass) || is(grey)) && bass != -1 && grey != -1)
    {
        paint(0, 20, 17);
        if (value(bass) != 0.f)
        {
            // First key of the upper zone: with the bass on, the lower zone is keys 21 to 59 or 21
            // to 47. Keys 21 to 108 are the 88 keys of a piano; those outside get colour 17
            // whatever the bass setting.
            const int b = value(grey) != 0.f ? 60 : 48;
            paint(21, b - 1, 1);
            paint(b, 108, 6);
        }
        else
        {
            paint(21, 108, 16);
        }
        paint(109, 127, 17);
    }

    const std::int32_t midiMode = paramId("MIDI Mode");
    if (midiMode == -1)
        return;
    const std::int32_t lower = paramId("Lower Split");
    const std::int32_t upper = paramId("Upper Split");
    // Five modes spread over 0 to 1 in quarters: 0.25 gives 1, 0.5 gives 2 and 1.0 gives 4.
    const int mode = static_cast<int>(std::lround(value(midiMode) * 4.f));
    // Modes other than 1 repaint only when the mode itself changes; mode 1 also follows its two
    // split points.
    const bool modeChanged = is(midiMode);
    if ((mode == 0 || mode == 4) && modeChanged)
    {
        paint(0, 127, 17);
        paint(36, 84, 6);
    }
    else if (mode == 1 && (modeChanged || is(lower) || is(upper)) && lower != -1 && upper != -1)
    {
        paint(0, 127, 17);
        // Turns the lower split into a key, no lower than 36: 0.4 gives lround(51.6) - 1 = 51, and
        // 0 gives -1, raised to 36.
        const int lo = std::max(36, static_cast<int>(std::lround(value(lower) * 129.f)) - 1);
        // Colour 10 stops at key 48 even if the lower split lies higher. With a split of 51, keys
        // 49 and 50 keep the background 17; with a split of 36 the range is empty.
        paint(36, std::min(lo, 49) - 1, 10);
        // The limit is 85 and not 84, so that at 1.0 the middle zone reaches key 84 and the upper
        // one is empty. At 0.5 the result is 64: keys from the lower split to 63 get colour 1, and
        // keys 64 to 84 colour 6.
        const int hi = std::clamp(static_cast<int>(std::lround(value(upper) * 129.f)) - 1, 36, 85);
        paint(lo, hi - 1, 1);
        paint(hi, 84, 6);
    }
    else if (mode == 2 && modeChanged)
    {
        paint(0, 127, 17);
        paint(36, 48, 10);
    }
    else if (mode == 3 && modeChanged)
    {
        paint(0, 127, 17);
        paint(36, 84, 1);
    }
    else if (modeChanged && mode != 1)
    {
        paint(0, 127, 17);
        paint(0, 127, 16);
    }
}

// Reports the key to the notifier on press and release, then handles the key split if slot button
// 0 is held. Pressing a key puts the split there, and pressing the key of an active split turns it
// off, giving both parts the full range again.
void BaseController::HandleKeyboardNote(std::uint32_t note, float value)
{
    if (mNKSHostNotifier)
        mNKSHostNotifier->SetKeyState(static_cast<std::uint8_t>(note), value > 0.f);
    const auto id = [this](std::uint32_t index) { return GetControllerParamId(0, index); };
    if (!mMappingMgr || !mMappingMgr->IsSlotButtonHeld(0) || value <= 0.f)
        return;
    const std::int32_t low1 = id(kSlot1LowNote), high1 = id(kSlot1HighNote);
    const std::int32_t low2 = id(kSlot2LowNote), high2 = id(kSlot2HighNote);
    if (low1 == -1 || high1 == -1 || low2 == -1 || high2 == -1)
        return;
    CountHardwareEvent("SplitPoint");
    HardwareServices& hw = *mHardware;
    // A repeat of the last handled press, same key and same value, is dropped. Otherwise a
    // duplicate notification would switch the split off right after it was set.
    if (note == hw.mSplitNote && value == hw.mSplitValue)
        return;
    const auto set = [this](std::int32_t paramId, float v) {
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(paramId), ParamValue(v));
    };
    if (hw.mSplitActive && note == hw.mSplitNote)
    {
        hw.mSplitActive = false;
        hw.mSplitValue = value;
        set(low1, 0.f);
        set(high1, 1.f);
        set(low2, 0.f);
        set(high2, 1.f);
        SetHardwareDisplayText("Split Point:\nOff");
        return;
    }
    // The parts meet without overlap: note 60 gives part 1 the range 0 to 59/127 and part 2 the
    // range 60/127 to 1, and the display reads "C3".
    hw.mSplitActive = true;
    hw.mSplitNote = static_cast<std::uint8_t>(note);
    hw.mSplitValue = value;
    // Key 0 has no key below it: part 1 then covers nothing rather than a key below the keyboard.
    set(low1, 0.f);
    set(high1, note == 0 ? 0.f : static_cast<float>(note - 1) / 127.f);
    set(low2, static_cast<float>(note) / 127.f);
    set(high2, 1.f);
    SetHardwareDisplayText("Split Point:\n" + MidiNoteName(note));
}

// Moves a part's octave parameter by step items and shows the text it reaches. Part 1 has its own
// parameter; any other number is taken as part 2.
void BaseController::ShiftPartOctave(std::uint32_t part, std::int32_t step)
{
    const std::int32_t paramId = GetControllerParamId(0, part == 1 ? kSlot1TransposeOctave : kSlot2TransposeOctave);
    BaseParameter* param = paramId == -1 ? nullptr : FindParamInterface(static_cast<std::uint32_t>(paramId));
    if (!param)
        return;
    const std::vector<std::string>& items = param->GetItemNames();
    const std::int64_t n = static_cast<std::int64_t>(items.size());
    const std::int64_t i = static_cast<std::int64_t>(ItemIndex(GetParamFloat(static_cast<std::uint32_t>(paramId)), items.size()));
    // Stops at either end of the list, which needs signed numbers: item 0 with a step of -1 gives
    // -1 and then 0. An empty list makes n - 1 equal to -1, and the outer max brings j back to 0.
    const std::int64_t j = std::max<std::int64_t>(std::min<std::int64_t>(i + step, n - 1), 0);
    // Item 3 of 5 becomes 3/4 = 0.75, which ItemIndex reads back as trunc(3.75) = 3. One item or
    // none gives 0 and avoids a division by zero.
    const float value = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.f;
    SetParamValue(kOriginEdit, static_cast<std::uint32_t>(paramId), ParamValue(value));
    const std::string text = n > 0 ? items[static_cast<std::size_t>(j)] : std::string();
    SetHardwareDisplayText("Part " + std::to_string(part) + " Oct:\n" + text);
}

bool BaseController::IsPartButtonHeld() const
{
    return mMappingMgr
           && (mMappingMgr->IsSlotButtonHeld(0) || mMappingMgr->IsSlotButtonHeld(1) || mMappingMgr->IsSlotButtonHeld(2));
}

// Uses the held part buttons to choose which parts a parameter is switched on for. The switches
// are found by name in slot 0: for "Cutoff" they are "SlotTransfer1_Cutoff" and
// "SlotTransfer2_Cutoff". With only button 1 held the first is set to 1 and the second to 0; with
// neither held both go to 0. A parameter without any switch changes nothing.
void BaseController::TransferParamToParts(std::uint32_t id)
{
    const ParamDescriptor& descriptor = mParamDescProxy.GetDescriptorFromParamId(id);
    if (descriptor.mName.empty() || !mMappingMgr)
        return;
    const bool held[] = {mMappingMgr->IsSlotButtonHeld(1), mMappingMgr->IsSlotButtonHeld(2)};
    bool switched = false;
    for (std::uint32_t part = 1; part <= 2; ++part)
    {
        std::int32_t inSlot = -1;
        const std::string name = kSlotTransferPrefix + std::to_string(part) + "_" + descriptor.mName;
        if (!mParamDescProxy.GetParamIdFromName(0, name, inSlot))
            continue;
        switched = true;
        SetParamValue(kOriginEdit, MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlot)),
                      ParamValue(held[part - 1] ? 1.f : 0.f));
    }
    if (!switched)
        return;
    // The button served as a modifier: its release selects no tab.
    mMappingMgr->SetParamTouchedWhileSlotButtonHeld();
    const char* state = held[0] ? (held[1] ? "Part 1 + 2 : On" : "Part1 On (2 Off)")
                                : (held[1] ? "Part2 On (1 Off)" : "Disabled");
    SetHardwareDisplayText(descriptor.mDisplayName + ":\n" + state);
}

// The port in use comes first; without one, the first MIDI name listed for the current controller.
// The result is empty if that controller lists none, and the callers here then send nothing.
std::string BaseController::CurrentMidiDeviceName() const
{
    if (!mOutputMidiManager->mCurrentOutputPortName.empty())
        return mOutputMidiManager->mCurrentOutputPortName;
    const auto& current = mOutputMidiManager->FindController(mOutputMidiManager->GetCurrentControllerName());
    return current.mMidiNames.empty() ? std::string() : current.mMidiNames.front();
}

void BaseController::OnStandaloneHostData(IStandaloneHost* host)
{
    // The base class gets the host first, then the device name is sent, so that a host arriving
    // after the controller choice still learns it.
    StandaloneHostNotifier::OnStandaloneHostData(host);
    const std::string device = CurrentMidiDeviceName();
    if (!device.empty())
        NotifyHost(1, device.c_str());
}

// Follows a device choice made in the standalone shell: event 0 carries the device name, while
// other events and empty texts are ignored. The manager switches first, then the choice parameter
// is brought in line with host origin, so that HandleHardwareNotification does not send the name
// back.
void BaseController::OnStandaloneHostEvent(std::int32_t event, const char* text)
{
    if (event != 0 || !text || !*text)
        return;
    if (!mOutputMidiManager->SelectControllerForDevice(text))
        return;
    // The choice parameter follows: the name's item among its texts.
    const std::int32_t id = GetReservedInternalParamId(0, kMidiController);
    BaseParameter* param = id == -1 ? nullptr : FindParamInterface(static_cast<std::uint32_t>(id));
    if (!param)
        return;
    const std::string name = mOutputMidiManager->GetCurrentControllerName();
    if (name.empty())
    {
        SetParamValue(kOriginHost, static_cast<std::uint32_t>(id), ParamValue(-0.0f));
        return;
    }
    const std::vector<std::string>& items = param->GetItemNames();
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end())
        return;
    const std::size_t n = items.size();
    // Item 2 of 4 becomes 2/3, which ItemIndex reads back as trunc(2.67) = 2.
    const float value = n > 1 ? static_cast<float>(found - items.begin()) / static_cast<float>(n - 1) : 0.f;
    SetParamValue(kOriginHost, static_cast<std::uint32_t>(id), ParamValue(value));
}

} // namespace WrapperLib
} // namespace Velquin
