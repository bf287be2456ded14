/*
 * Wraps the base preset manager's loading, saving and slot conversions in the parameter, engine,
 * undo and host steps that one plug-in controller needs. A load asks for the slot, takes it from
 * the audio thread, loads engines before values, gives the slot back and then posts the refresh
 * that ends the loading state. Single parameters are reached by looking up an id in the
 * controller's tables, where -1 means there is none. Usage statistics are kept as text under their
 * own mutex. Work that needs the controller is skipped when its pointer is null.
 */
#include "wrapperlib/src/Preset/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "wrapperlib/src/Preset/UsageStatistics.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Preset/PresetParamWrapper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::PresetData;
using JuceVelquinLib::PresetDataId;

namespace {

const std::string kSoundDesignModeFile = "sounddesignmode.txt";
const std::string kMakerFolder = "Velquin";
const std::string kOmniModeParam = "VST3_CtrlOmniModeOn";
const std::string kPolyModeParam = "VST3_CtrlPolyModeOn";
// The build number as the presets store it: 2146 x 0.00001 in single precision.
const float kBuildNumberValue = 2146.0f * 0.00001f;

// Wall-clock time since the system clock's epoch in steps of 100 nanoseconds, so one second is
// 10,000,000. Going through nanoseconds first makes the result independent of the clock's own tick
// length.
std::int64_t NowIn100Ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() /
           100;
}

// Lowers the slot's load request once the slot is taken, or when a load is left by an exception before.
class ScopedLoadRequest
{
public:
    explicit ScopedLoadRequest(SlotLoadRequest* request)
        : mRequest(request)
    {
    }
    ~ScopedLoadRequest() { Clear(); }
    ScopedLoadRequest(const ScopedLoadRequest&) = delete;
    ScopedLoadRequest& operator=(const ScopedLoadRequest&) = delete;

    // Works once: the pointer is dropped afterwards, so the destructor cannot lower a request that
    // somebody raised after the early call. A null request, for a slot without one, is accepted.
    void Clear()
    {
        if (mRequest)
            mRequest->SetRequest(SlotLoadRequest::kIdle);
        mRequest = nullptr;
    }

private:
    SlotLoadRequest* mRequest;
};

// Keeps the audio thread off a slot while it lives.
class SlotLoadHold
{
public:
    SlotLoadHold(IPresetController& controller, std::uint32_t slot)
        : mController(controller)
        , mSlot(slot)
        , mHeld(controller.HoldSlotForLoad(slot))
    {
    }
    ~SlotLoadHold()
    {
        if (mHeld)
            mController.ReleaseSlotAfterLoad(mSlot);
    }
    // A copy would release the same slot twice.
    SlotLoadHold(const SlotLoadHold&) = delete;
    SlotLoadHold& operator=(const SlotLoadHold&) = delete;

private:
    IPresetController& mController;
    std::uint32_t mSlot;
    // Whether the hold was granted. A refused hold, as when there is no slot mixer, must not be
    // released.
    bool mHeld;
};

// The slot-0 id of a host controller parameter ("VST3_..."), from the controller's table.
std::int32_t GetHostControllerParamId(IPresetController& controller, const std::string& name)
{
    // The name's position in the list is also its index in the controller's table. An unknown name
    // gives -1, which the callers or GetFloatValue turn away.
    for (std::size_t i = 0; i < kVst3MidiParamNames.size(); ++i)
        if (name == kVst3MidiParamNames[i])
            return controller.GetParamTables().GetVst3MidiParamId(0, static_cast<std::uint32_t>(i));
    return -1;
}

} // namespace

PresetManager::PresetManager(IPresetController* controller)
    : mController(controller)
    , mCreationTime(NowIn100Ns())
{
    mPresetParamWrapper = std::make_unique<PresetParamWrapper>(this, controller);
    mPresetParamWrapper->SelectNoParameters();

    const std::string path = GetSoundDesignModeFilePath();
    // Without the file both flags keep their initial values. With it, only the first character
    // counts: '0' means off, anything else on.
    std::ifstream file(path, std::ios::binary);
    if (!path.empty() && file)
    {
        mHasSoundDesignFile = true;
        const int first = file.get();
        mSoundDesignMode = first != '0'; // an empty file turns the mode on too
    }
    mCurrentPreset.mId.mInstrument = GetCurrentProductIndex();
}

PresetManager::~PresetManager()
{
    // The wrapper was given this manager, so it goes first, while the manager's other members
    // still exist.
    mPresetParamWrapper.reset();
    mStatistics.clear();
}

// Answers an empty text when the folder is unknown, and the callers then do without the file.
// Trailing slashes are cut before joining, so "C:/ProgramData/" and "C:/ProgramData" lead to the
// same file.
std::string PresetManager::GetSoundDesignModeFilePath()
{
    std::string programData;
    if (!GetKnownFolderPath(KnownFolder::ProgramData, programData) || programData.empty())
        return std::string();
    while (programData.size() > 1 && programData.back() == '/')
        programData.pop_back();
    return programData + "/" + kMakerFolder + "/" + kSoundDesignModeFile;
}

void PresetManager::SetSoundDesignMode(bool on)
{
    // Set before the file is tried, so the mode changes even when there is no path or the file
    // cannot be opened. The character written below is the one the constructor reads.
    mSoundDesignMode = on;
    const std::string path = GetSoundDesignModeFilePath();
    if (path.empty())
        return;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file << (on ? "1" : "0");
}

// A property counted for the first time gets "1"; a stored "41" becomes "42". Reading and writing
// happen under one lock, so two threads counting the same property do not lose a step.
void PresetManager::IncrementStatistic(const std::string& section, const std::string& property)
{
    std::string value = "1";
    const std::lock_guard<std::mutex> lock(mStatisticsMutex);
    const auto found = mStatistics.find(section);
    if (found != mStatistics.end())
    {
        const auto entry = found->second.find(property);
        if (entry != found->second.end())
            value = std::to_string(static_cast<std::int64_t>(std::stoi(entry->second)) + 1); // throws before any change
    }
    mStatistics[section][property] = value;
    CLog::Log(LogChannel::kStats, CLog::kInfo, "[Section] ", section, " [Property] ", property, " : ", value);
}

void PresetManager::SetStatistic(const std::string& section, const std::string& property, const std::string& value)
{
    const std::lock_guard<std::mutex> lock(mStatisticsMutex);
    mStatistics[section][property] = value;
    CLog::Log(LogChannel::kStats, CLog::kInfo, "[Section] ", section, " [Property] ", property, " : ", value);
}

// The slot is tested before its cast to unsigned, where a negative one would become a huge index.
// A slot whose table lacks the parameter is passed over silently.
void PresetManager::SetControllerParam(std::int32_t slot, std::uint32_t index, float value)
{
    if (!mController || slot < 0)
        return;
    const std::int32_t id = mController->GetParamTables().GetControllerParamId(static_cast<std::uint32_t>(slot), index);
    if (id != -1)
        mController->GetParamManager().SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(value));
}

// Writes the value only when it answers true, so a caller's initial value survives a missing
// parameter or one that holds no float.
bool PresetManager::GetFloatValue(std::int32_t id, float& value) const
{
    if (!mController || id == -1)
        return false;
    BaseParameter* parameter = mController->GetParamManager().GetParameter(static_cast<std::uint32_t>(id));
    if (!parameter || !parameter->GetParamValue().IsFloat())
        return false;
    value = parameter->GetParamValue().GetFloat();
    return true;
}

void PresetManager::SetMapFilterMode(float value)
{
    SetControllerParam(0, kMapFilterMode, value);
}

void PresetManager::SetProgramChangeValue(float program)
{
    // The negated test also refuses NaN, for which every comparison is false. Fractions are
    // rounded further down: 63.6 is sent as 64 / 127, about 0.504.
    if (!mController || !(program >= 0.0f && program <= 127.0f))
        return;
    // The reserved ids are looked up by position, so the name's place in the list serves as the
    // index.
    const auto* found = std::find_if(kReservedVstParamNames.begin(), kReservedVstParamNames.end(),
                                     [](const char* name) { return std::string(name) == "VST_ProgramChange_0"; });
    const std::int32_t id = mController->GetParamTables().GetReservedVstParamId(
        0, static_cast<std::uint32_t>(found - kReservedVstParamNames.begin()));
    if (id == -1)
        return;
    // Program n is n / 127, as a program change from the host reads it back.
    mController->GetParamManager().SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id),
                                                 ParamValue(std::round(program) / 127.0f));
}

void PresetManager::SetOmniModeOnItem(float item)
{
    if (!mController)
        return;
    const std::int32_t id = GetHostControllerParamId(*mController, kOmniModeParam);
    if (id == -1)
        return;
    const InstrumentParamDescProxy& descriptors = mController->GetParamTables().GetParamDescProxy();
    const auto items = static_cast<std::int64_t>(
        descriptors.GetDescriptorFromParamId(static_cast<std::uint32_t>(id)).GetNbItemNames());
    // Items are spread evenly over [0, 1], the last one at 1: with 5 items the divisor is 4 and
    // item 3 gives 0.75. A single item would divide by zero and is sent as 0. The fraction of the
    // item is dropped, so 1.9 counts as 1.
    const std::int64_t divisor = items - 1;
    const float value = divisor == 0 ? 0.0f : std::trunc(item) / static_cast<float>(divisor);
    mController->GetParamManager().SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(value));
}

bool PresetManager::IsApplyingHostState() const
{
    return mController && mController->GetProcessingState().mStateLoading.load();
}

bool PresetManager::IsPresetLoading() const
{
    return mController && mController->GetProcessingState().mPresetLoading.load();
}

// Both ends of a load pass through here: true takes the undo snapshot, false closes the undo
// record and then tells the listeners. Each start therefore needs exactly one end.
void PresetManager::SetPresetLoading(bool loading, std::int32_t slot)
{
    if (!mController)
        return;
    mController->GetProcessingState().mPresetLoading.store(loading);
    // The parameter announces only loads of slot 0 that do not come from a host state. The id is
    // checked here as well as in SetControllerParam, so that nothing is logged for a parameter
    // that does not exist.
    if (slot == 0 && !IsApplyingHostState() &&
        mController->GetParamTables().GetControllerParamId(0, kPresetLoading) != -1)
    {
        CLog::Log(LogChannel::kAudioEngine, CLog::kNotice, "[Controller] set param PresetLoading to ", loading ? 1 : 0);
        SetControllerParam(0, kPresetLoading, loading ? 1.0f : 0.0f);
    }
    if (loading)
    {
        // The snapshot is asked for slot 0 whichever slot is loading.
        mController->BeginPresetLoadUndo(0);
        return;
    }
    mController->EndPresetLoadUndo();
    ForEachListener([](IListener& listener) { listener.PresetStateUpdated(); });
}

void PresetManager::UpdatePresetModeParameter(std::int32_t slot)
{
    if (!mController || slot < 0 || slot > 2)
        return;
    if (mController->GetParamTables().GetControllerParamId(static_cast<std::uint32_t>(slot), kPresetMode) == -1)
        return;
    const PresetData& current = mCurrentPreset;
    // Slot 0 shows the preset's own mode. Slot 1 shows child 0 and slot 2 child 1; a slot without
    // a child falls back on the preset's own. Any mMulti other than 1 is sent as 0.
    std::int32_t multi = current.mId.mMulti;
    if (slot >= 1 && static_cast<std::size_t>(slot) <= current.mChildren.size())
        multi = current.mChildren[static_cast<std::size_t>(slot) - 1].mMulti;
    SetControllerParam(slot, kPresetMode, multi == 1 ? 1.0f : 0.0f);
}

void PresetManager::SetCurrentPreset(const PresetData& preset, std::int32_t slot)
{
    // Must come first: the id read below and UpdatePresetModeParameter both use mCurrentPreset,
    // which this call replaces.
    IPresetManager::SetCurrentPreset(preset, slot);
    const PresetDataId& id = mCurrentPreset.mId;
    // For a single preset of the host instrument loaded as a whole, the mode goes to slot 1, where
    // child 0 decides it if there is one.
    const bool singleHostInstrument = id.mInstrument == kHostInstrumentProduct && slot == 0 && id.mMulti == 0;
    UpdatePresetModeParameter(singleHostInstrument ? 1 : slot);
}

bool PresetManager::Load(PresetData& preset, std::int32_t slot)
{
    // Without a controller there is nothing to load into, and that does not count as a failure.
    if (!mController)
        return true;
    CTiming timing("PresetManager::Load", CLog::kInfo, true);
    // Read once, so that the request below and the host restart at the end go by the same answer.
    const bool applyingHostState = IsApplyingHostState();
    SlotLoadRequest* request = slot >= 0 && static_cast<std::uint32_t>(slot) < kNbSlots
                                   ? &mController->GetProcessingState().mSlotLoadRequests[static_cast<std::size_t>(slot)]
                                   : nullptr;
    // Only an idle request is raised; one that is already up keeps its state. Either way
    // loadRequest takes it over and lowers it.
    if (request && !applyingHostState && request->GetRequest() == SlotLoadRequest::kIdle)
        request->SetRequest(SlotLoadRequest::kWaitingForAudio);
    ScopedLoadRequest loadRequest(request);
    // Locals are destroyed in reverse order. When an exception leaves the load, the slot hold
    // declared further down goes first, then this guard, and last the request if it is still up.
    ScopedPresetLoading loading(*this, slot);
    loading.Begin();
    IParamMappingMgr* mapper = mController->GetMappingManager();
    if (slot == 0 && mapper)
        mapper->ClearPushedDestinationValues();

    // From here the audio thread leaves the slot alone; an exception gives the slot back.
    std::optional<SlotLoadHold> slotHold;
    if (slot >= 0)
        slotHold.emplace(*mController, static_cast<std::uint32_t>(slot));
    // Lowered only after the hold was asked for, so there is no gap in which the slot is neither
    // requested nor held.
    loadRequest.Clear();

    // In the host instrument each slot runs a product of its own, so its engine has to be there
    // before the base class loads the values. Child s - 1 belongs to slot s. Loading slot 0 covers
    // slots 1 and 2 as far as children exist: with one child only slot 1 gets an engine.
    if (preset.mId.mInstrument == kHostInstrumentProduct)
    {
        if (slot >= 1)
            mController->LoadEngineForSlot(slot, preset.GetSlotInstrument(static_cast<std::uint32_t>(slot)));
        else
            for (std::uint32_t s = 1; s <= 2 && s <= preset.mChildren.size(); ++s)
                mController->LoadEngineForSlot(static_cast<std::int32_t>(s), preset.mChildren[s - 1].mInstrument);
    }
    // The result is only passed on at the end. A load that answers false still goes through the
    // rebind, the release and the refresh, so neither the slot nor the loading state stays taken.
    const bool loaded = IPresetManager::Load(preset, slot);
    mController->RebindSlotParameters(slot);
    // Released after the rebind, so the audio thread meets the slot only with its parameters bound
    // again, and before the refresh, which may run at once on this thread.
    slotHold.reset();

    // The refresh ends the loading state, at once when this runs on the message thread.
    mController->NotifySlotRefresh(4, slot);
    // The refresh has taken over ending the loading state. A second end would close the undo
    // record and call the listeners again.
    loading.Dismiss();

    // The values are in place: a missing browser only costs the display text. A browser not opened yet
    // stays closed: it has nothing to show.
    if (IsPresetBrowserDeferred())
        mController->SetHardwareDisplayText(std::string());
    else if (HasPresetBrowserController())
        mController->SetHardwareDisplayText(GetPresetBrowserController().GetHardwareDisplayText());
    // The host must read the values again, except when they came from its own state.
    if (!applyingHostState)
        mController->RestartComponent(kRestartParamValuesChanged);
    return loaded;
}

std::string PresetManager::WriteUsageStatistics()
{
    const std::lock_guard<std::mutex> lock(mStatisticsMutex);
    return WrapperLib::WriteUsageStatistics(mStatistics, mCreationTime);
}

// Answers a copy made under the lock, so the caller can walk through it without holding the mutex.
PresetManager::Statistics PresetManager::GetStatistics() const
{
    const std::lock_guard<std::mutex> lock(mStatisticsMutex);
    return mStatistics;
}

bool PresetManager::SavePreset(const PresetData& target, std::int32_t slot, bool makeCurrent)
{
    // Set as a parameter before the base class saves, so that the stored values carry it.
    // SetControllerParam turns a negative slot away.
    if (slot < 3)
        SetControllerParam(slot, kBuildNumber, kBuildNumberValue);
    // The reserved fields are emptied in a copy, for the preset and for each child; the caller's
    // preset keeps its own.
    PresetData copy = target;
    copy.mId.mReservedIds.clear();
    copy.mId.mReservedText.clear();
    for (PresetDataId& child : copy.mChildren)
    {
        child.mReservedIds.clear();
        child.mReservedText.clear();
    }
    return IPresetManager::SavePreset(copy, slot, makeCurrent);
}

bool PresetManager::ConvertSingleOnSlot1ToMulti()
{
    // The qualified name calls the base class's conversion; without it the lambda would call this
    // method again without end.
    return ConvertSlotLayout("Cannot convert to multi during a preset load",
                             [this] { IPresetManager::ConvertSingleOnSlot1ToMulti(); });
}

bool PresetManager::ConvertMultiToSingle(std::int32_t removedSlot)
{
    return ConvertSlotLayout("Cannot come back to single during a preset load",
                             [this, removedSlot] { IPresetManager::ConvertMultiToSingle(removedSlot); });
}

// Shared frame of both conversions; answers false only when it refused and changed nothing. A
// preset already prepared in the loader blocks the conversion, which would otherwise change the
// slot layout in the middle of that load.
bool PresetManager::ConvertSlotLayout(const char* refusal, const std::function<void()>& convert)
{
    if (mPresetLoader->HasPreparedPreset())
    {
        CLog::LogWarning(LogChannel::kPreset, refusal);
        return false;
    }
    convert();
    // Everything from here on follows the new layout, so it has to come after the conversion: the
    // loader starts afresh and the mapper loads all slots again.
    mPresetLoader->Reset();
    if (mController)
    {
        if (IParamMappingMgr* mapper = mController->GetMappingManager())
            mapper->LoadAllSlots();
        // In the host instrument the host is also told to ask for its MIDI controller assignments
        // again.
        if (GetCurrentProductIndex() == kHostInstrumentProduct)
            mController->RestartComponent(kRestartMidiCCAssignmentChanged);
    }
    return true;
}

bool PresetManager::HasSecondSlotOrActiveFxBus()
{
    // Child 1 is the second slot; a child that holds no product does not count as one.
    if (mCurrentPreset.mChildren.size() == 2 && mCurrentPreset.mChildren[1].mInstrument != kNoProduct)
        return true;
    if (!mController)
        return false;
    const InstrumentParamDescProxy& proxy = mController->GetParamTables().GetParamDescProxy();
    // Six selectors are tried, "FXBus1_FX1_SELECTOR" to "FXBus3_FX2_SELECTOR", and the first with
    // a value other than 0 settles the answer. A name the descriptors do not know is logged and
    // passed over, so the remaining ones still count.
    for (int bus = 1; bus <= 3; ++bus)
    {
        for (int fx = 1; fx <= 2; ++fx)
        {
            const std::string name = "FXBus" + std::to_string(bus) + "_FX" + std::to_string(fx) + "_SELECTOR";
            std::int32_t inSlotId = -1;
            if (!proxy.GetParamIdFromName(0, name, inSlotId))
            {
                VLOG(LogChannel::kParameters, CLog::kError, "Unknown parameter ", name);
                continue;
            }
            float value = 0.0f;
            // The descriptor look-up gives an id within the slot, while the parameter manager
            // wants the global one. A value that cannot be read counts as inactive.
            if (GetFloatValue(static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId))),
                              value) &&
                value != 0.0f)
                return true;
        }
    }
    return false;
}

void PresetManager::SetCurrentSlot(std::int32_t slot)
{
    // Stored before the editor is updated, so that code run by the update already reads the new
    // slot. Slot 0 asks for no update.
    mCurrentSlot.store(slot);
    if (slot != 0 && mController)
        mController->UpdateSlotGui(slot);
}

void PresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool fillParts)
{
    IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(fillParts);
    // Comes after the conversion, because the mode is read from the preset that the conversion
    // changes.
    UpdatePresetModeParameter(mCurrentSlot.load());
}

void PresetManager::ImportSysExPresets(const std::string& file, std::vector<PresetData>& presets,
                                       const std::string& packName)
{
    // Only a reader of system-exclusive banks could import; this product's controller offers none.
    CanImportSysEx(file, presets, packName);
}

bool PresetManager::CanImportSysEx(const std::string& file, std::vector<PresetData>& presets,
                                   const std::string& packName)
{
    return mController && mController->HasSysExBankReader(file, presets, packName);
}

bool PresetManager::GetPreferenceText(const std::string& key, std::string& value)
{
    return mController && mController->GetPreferenceText(key, value);
}

bool PresetManager::GetPreferenceInt(const std::string& key, std::int32_t& value)
{
    return mController && mController->GetPreferenceInt(key, value);
}

bool PresetManager::GetStoredPreferenceInt(const std::string& key, std::int32_t& value)
{
    if (!mController)
        return false;
    // Takes in what other instances have stored since, which GetPreferenceInt alone does not do.
    mController->TakeStoredPreferences();
    return mController->GetPreferenceInt(key, value);
}

void PresetManager::SetPreferenceData(const std::string& key, const std::string& value, bool saveNow)
{
    if (!mController)
        return;
    mController->SetPreferenceData(key, value);
    // The -1 writes every kept parameter of slot 0 to the file, not only the key just set.
    if (saveNow)
        mController->SaveParamsToPreferences(0, -1);
}

void PresetManager::SetPreferenceFloat(const std::string& key, float value, bool saveNow)
{
    if (!mController)
        return;
    mController->SetPreferenceFloat(key, value);
    if (saveNow)
        mController->SaveParamsToPreferences(0, -1);
}

bool PresetManager::IsMidiLearnOn() const
{
    if (!mController)
        return false;
    const JuceVelquinLib::IMidiAssignmentManager* midi = mController->GetParamManager().GetMidiAssignmentManager();
    return midi && midi->IsMidiLearnOn();
}

bool PresetManager::IsPolyModeOn() const
{
    float value = 0.0f;
    // A name without an id gives -1, which GetFloatValue refuses, so a missing parameter reads as
    // off.
    return mController && GetFloatValue(GetHostControllerParamId(*mController, kPolyModeParam), value) && value > 0.0f;
}

std::int32_t PresetManager::GetPolyModeState() const
{
    float value = 0.0f;
    if (!mController || !GetFloatValue(GetHostControllerParamId(*mController, kPolyModeParam), value))
        return 0;
    // Four states share the range: 0.5 gives 2.0, so state 2, and 1.0 gives 4.0, clamped to state
    // 3. A value that is not finite gives 0, like a missing parameter, and never reaches the
    // integer cast.
    const float scaled = 4.0f * value;
    return std::isfinite(scaled) ? static_cast<std::int32_t>(std::clamp(scaled, 0.0f, 3.0f)) : 0;
}

std::string PresetManager::GetParamNameFromDisplayName(const std::string& text)
{
    if (!mController)
        return std::string();
    const InstrumentParamDescProxy& proxy = mController->GetParamTables().GetParamDescProxy();
    // Searches the parameters of slot 0 in order, so the first one wins when several share a
    // display name. No match gives an empty text.
    for (std::uint32_t i = 0; i < proxy.GetNbVstParams(0); ++i)
    {
        const ParamDescriptor& descriptor = proxy.GetDescriptorInSlot(0, i);
        if (descriptor.mDisplayName == text)
            return descriptor.mName;
    }
    return std::string();
}

void PresetManager::AddPresetSamplesToExport(PresetData& preset, std::vector<JuceVelquinLib::FileToExport>& files)
{
    if (mController)
        mController->AddPresetSamplesToExport(preset, files);
}

void PresetManager::RestorePresetSamplesFromImport(PresetData& preset, std::vector<JuceVelquinLib::FileToImport>& files)
{
    if (mController)
        mController->RestorePresetSamplesFromImport(preset, files);
}

JuceVelquinLib::IUndoSystem* PresetManager::GetUndoSystem()
{
    return mController ? mController->GetUndoSystem() : nullptr;
}

void PresetManager::BeginPresetLoadUndo(std::int32_t slot)
{
    if (mController)
        mController->BeginPresetLoadUndo(slot);
}

void PresetManager::EndPresetLoadUndo()
{
    if (mController)
        mController->EndPresetLoadUndo();
}

void PresetManager::CancelPresetLoadUndo()
{
    if (mController)
        mController->CancelPresetLoadUndo();
}

void PresetManager::RemoveSlotFromCurrentPreset(std::int32_t slot)
{
    // A preset without a name or a pack is left as it is. A negative slot must stop here, before
    // the cast to unsigned.
    if (mCurrentPreset.mId.mName.empty() || mCurrentPreset.mId.mPack.empty() || slot < 0)
        return;
    // Held until the method returns, so the removal is done entirely under the lock.
    auto lock = LockCurrentPreset();
    mCurrentPreset.RemoveSlot(static_cast<std::uint32_t>(slot));
}

bool PresetManager::QueryController(std::int32_t slot)
{
    return mController && mController->QueryController(slot);
}

} // namespace WrapperLib
} // namespace Velquin
