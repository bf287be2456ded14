// The mapping manager's slot loading and its control parameters.
#include "wrapperlib/src/Params/ParamMappingMgr.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/ProductTable.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

namespace {

// Besides naming the family in LoadCurrentSlot, this text is part of the preset keys that
// HasStoredHardwareMapping looks up; changed, it would no longer find values stored under the
// present keys.
const char kHardwareFamily[] = "__HW_Mapped__";
const char kMappedFamily[] = "__Mapped__";
const char kSwappingController[] = "Torvane mkII";
constexpr std::uint32_t kMidiControllerNameIndex = 8;
constexpr std::uint32_t kCurrentParamIdSelectedIndex = 3;
constexpr std::uint32_t kMapAssignModeOnIndex = 14;
constexpr std::uint32_t kMapControllerTabIndex = 15;
constexpr std::uint32_t kMacroEditedIndex = 17;
constexpr std::uint32_t kMacroAssignIndexIndex = 18;
constexpr std::int32_t kNbHardwareMappings = 20;

// The single presets of the host-instrument product live in slot 1; every other product keeps them in
// slot 0, where its parameters and macros are.
std::uint32_t SinglePresetSlot()
{
    return GetCurrentProductIndex() == kHostInstrumentProduct ? 1u : 0u;
}

} // namespace

// Turns the controller parameter's value into one of its item names. The result is empty when the
// parameter doesn't exist or has no items; the knob swap in LoadCurrentSlot then doesn't apply.
std::string ParamMappingMgr::GetCurrentControllerName()
{
    const std::int32_t id = SlotControlParam(kMidiController);
    BaseParameter* param = id == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(id));
    if (!param || param->GetItemNames().empty())
        return std::string();
    return param->GetItemNames()[static_cast<std::size_t>(DiscreteIndex(id))];
}

// Finds out whether the preset holds at least one hardware target other than -1, under keys such
// as "_Slot1___HW_Mapped__0". Slot 0 gives false, so there only the playlist flags can keep
// LoadAllSlots from writing defaults.
bool ParamMappingMgr::HasStoredHardwareMapping(std::int32_t slot)
{
    if (slot != 1 && slot != 2)
        return false;
    const std::string prefix = "_Slot" + std::to_string(slot) + "_";
    for (std::int32_t i = 0; i < kNbHardwareMappings; ++i)
    {
        std::string bytes;
        if (!mHost.GetCurrentPresetValue(prefix + kHardwareFamily + std::to_string(i), bytes) ||
            bytes.size() < sizeof(std::int32_t))
            continue;
        // Shorter entries were skipped above, so the copy stays inside the string; memcpy also
        // avoids reading an int32 from an address that may not be aligned.
        std::int32_t value = -1;
        std::memcpy(&value, bytes.data(), sizeof(value));
        if (value != -1)
            return true;
    }
    return false;
}

// Loads one slot for a single preset, or slots 0, 1 and 2 for a multi, and ends on the slot of
// mControllerTab. Nothing happens until mReady is set or while a state is being applied.
void ParamMappingMgr::LoadAllSlots()
{
    if (!mReady || mApplyingState)
        return;
    const IParamMappingHost::PresetFlags flags = mHost.GetCurrentPresetFlags();
    std::vector<std::uint32_t> slots;
    if (!flags.mMulti)
    {
        mControllerTab = static_cast<std::int32_t>(SinglePresetSlot());
        slots.push_back(SinglePresetSlot());
    }
    else
    {
        if (flags.mConverted)
            mControllerTab = 1;
        slots = {0, 1, 2};
    }
    if (!flags.mConverted)
        mMacrosEditedSinceConversion = false;
    // The macros are reset before any slot is read; the LoadCurrentSlot calls below then assign
    // them with reset false. Once mMacrosEditedSinceConversion is set both steps are skipped, so
    // edited macros survive.
    if (flags.mConverted && flags.mConvertedSlot >= 1 && !mMacrosEditedSinceConversion)
        AutoAssignSlotMacros(flags.mConvertedSlot, true);
    // Holds publishing over the whole loop, so that one snapshot goes out at the end and none with
    // slots still to be loaded.
    mPublishHeld = true;
    for (const std::uint32_t s : slots)
    {
        mCurrentSlot = s;
        // Defaults are written unless keep is true. A factory preset outside a playlist therefore
        // gets its defaults even if it has stored targets.
        const bool keep = (flags.mPlaylistPreset != 0 && flags.mPlaylistMappingInitialized) ||
                          (!flags.mFactory && HasStoredHardwareMapping(static_cast<std::int32_t>(s)));
        LoadCurrentSlot(kOriginPreset, !keep);
    }
    // LoadCurrentSlot empties all labels first, so after the loop they belong to slot 2. One more
    // pass fills them for the tab's slot, with false because the loop has already settled the
    // defaults.
    mCurrentSlot = static_cast<std::uint32_t>(mControllerTab);
    if (slots.size() > 1)
        LoadCurrentSlot(kOriginPreset, false);
    else
        mCurrentSlot = slots.front();
    mPublishHeld = false;
    PublishSnapshot();
    // ParamChangedNotification returns at once for kOriginNotifyOnly, so this doesn't load the
    // slot again. Tab 2 is sent as 0.6666667, which reads back as trunc(3 * 0.6666667) = 2.
    // Nothing is sent while HandleTabButton waits for SwitchControllerTab.
    const std::int32_t tab = ControlParam(kMapControllerTabIndex);
    if (tab != -1 && !mSelectingSlot)
        SetFloat(kOriginNotifyOnly, tab, static_cast<float>(mControllerTab) * 0.33333334f);
    const std::int32_t edited = ControlParam(kMacroEditedIndex);
    if (edited != -1 && GetFloat(edited) > 0.f && mControllerTab != 0)
        SetFloat(kOriginEdit, edited, 0.f);
}

// Joins up to three tests, mIf, mAndIf and mAnd2If, with a logical and. The return value only says
// whether the mIf parameter was found; the outcome is in holds, which stays untouched on false.
bool ParamMappingMgr::TestCondition(const MappingCondition& condition, std::int32_t slot, bool& holds)
{
    std::int32_t id = -1;
    if (!ResolveInSlot(slot, condition.mIf, id))
    {
        VLOG(LogChannel::kParameters, CLog::kError, "ParamMappingMgr: Can't find parameter '", condition.mIf,
             "' in slot ", mCurrentSlot);
        return false;
    }
    const ParamDescriptor& desc = Desc(id);
    if (desc.mFlags.test(kIsAudioSampleObject))
    {
        std::string bytes;
        mParamManager.GetParamDataString(static_cast<std::uint32_t>(id), bytes);
        const bool named = !ISamplesManager::AudioSample::FromBinaryString(bytes).GetName().empty();
        holds = condition.mSampleActive && named;
    }
    else
    {
        const float value = GetFloat(id);
        const float index = static_cast<float>(DiscreteIndex(id));
        // The first field that isn't kMappingUnset decides and the later ones are ignored.
        // mGreaterThan and mLessThan include the limit: a value of 0.5 passes mGreaterThan 0.5.
        // With no field set the test holds.
        if (condition.mDiscreteValue != kMappingUnset)
            holds = index == condition.mDiscreteValue;
        else if (condition.mNotDiscreteValue != kMappingUnset)
            holds = index != condition.mNotDiscreteValue;
        else if (condition.mValue != kMappingUnset)
            holds = value == condition.mValue;
        else if (condition.mGreaterThan != kMappingUnset)
            holds = value >= condition.mGreaterThan;
        else if (condition.mLessThan != kMappingUnset)
            holds = value <= condition.mLessThan;
        else
            holds = true;
    }
    if (!condition.mAndIf.empty())
    {
        // A missing mAndIf parameter is logged and leaves holds as it was, unlike a missing mIf,
        // which ends the evaluation. The same goes for mAnd2If below.
        std::int32_t andId = -1;
        if (!ResolveInSlot(slot, condition.mAndIf, andId))
            VLOG(LogChannel::kParameters, CLog::kError, "ParamMappingMgr: Can't find parameter '", condition.mAndIf,
                 "' in slot ", mCurrentSlot);
        else
        {
            const float value = GetFloat(andId);
            const float index = static_cast<float>(DiscreteIndex(andId));
            if (condition.mAndGreaterThan != kMappingUnset)
                holds = holds && value >= condition.mAndGreaterThan;
            else if (condition.mAndLessThan != kMappingUnset)
                holds = holds && value <= condition.mAndLessThan;
            else if (condition.mAndDiscreteValue != kMappingUnset)
                holds = holds && index == condition.mAndDiscreteValue;
            else if (condition.mAndValue != kMappingUnset)
                holds = holds && value == condition.mAndValue;
            else if (condition.mAndNotValue != kMappingUnset)
                holds = holds && value != condition.mAndNotValue;
        }
    }
    if (!condition.mAnd2If.empty())
    {
        std::int32_t and2 = -1;
        if (!ResolveInSlot(slot, condition.mAnd2If, and2))
            VLOG(LogChannel::kParameters, CLog::kError, "ParamMappingMgr: Can't find parameter '", condition.mAnd2If,
                 "' in slot ", mCurrentSlot);
        else
            holds = holds && static_cast<float>(DiscreteIndex(and2)) == condition.mAnd2DiscreteValue;
    }
    return true;
}

// For hardware, the layout named like the current controller replaces mName, and the last match
// wins because the loop runs on. Otherwise the conditions decide, with mName as the fallback. The
// result can be empty, which LoadCurrentSlot checks for.
std::string ParamMappingMgr::ResolveDestinationName(const MappingDestination& destination, bool hardware,
                                                    std::int32_t slot)
{
    std::string name = destination.mName;
    if (hardware)
    {
        const std::string controller = GetCurrentControllerName();
        for (const MappingLayout& layout : destination.mLayouts)
            if (layout.mName == controller)
                name = layout.mParam;
        return name;
    }
    for (const MappingCondition& condition : destination.mConditions)
    {
        bool holds = false;
        if (!TestCondition(condition, slot, holds))
            return name;
        if (holds)
            return condition.mParam;
        // An else name is final too: if the first condition fails and has the else name X, the
        // result is X even when the second would hold. Later conditions are reached only past a
        // failure without an else name.
        if (!condition.mElseParam.empty())
            return condition.mElseParam;
    }
    return name;
}

// Reads the mapping families of mCurrentSlot, writing default targets if applyDefaults is true,
// then brings macro offsets, labels and hardware values in line. Labels wait in refreshes until
// the targets are final.
void ParamMappingMgr::LoadCurrentSlot(std::int32_t origin, bool applyDefaults)
{
    for (auto& [source, labels] : mMappingLabels)
        for (IMappingLabel* label : labels)
            label->SetLabelText(std::string());
    const IParamMappingHost::PresetFlags flags = mHost.GetCurrentPresetFlags();
    if (!flags.mMulti)
    {
        mCurrentSlot = SinglePresetSlot();
        mControllerTab = static_cast<std::int32_t>(SinglePresetSlot());
    }
    if (mCurrentSlot > 2)
        return;
    struct LabelRefresh
    {
        std::int32_t mRun;
        std::int32_t mDestination;
        std::int32_t mSource;
    };
    std::vector<LabelRefresh> refreshes;
    // A set, because several sources can share a destination and its offset is to be worked out
    // once.
    std::set<std::int32_t> destinations;
    // Restored later and not simply cleared, because LoadAllSlots calls this with publishing
    // already held; clearing it would publish after the first slot.
    const bool heldBefore = mPublishHeld;
    mPublishHeld = true;
    SlotMappingState& state = mSlots[mCurrentSlot];
    for (auto& [familyName, family] : state.mFamilies)
    {
        const MappedParamConfig* config = FindConfig(familyName);
        if (!config)
        {
            VLOG(LogChannel::kParameters, CLog::kError, "Can't find mapping family ", familyName);
            continue;
        }
        // Targets are resolved in the config's own slot unless it says kDestSlotCurrent, so a
        // family of one slot can point at parameters of another.
        const std::int32_t ds = config->mDestSlot == kDestSlotCurrent ? static_cast<std::int32_t>(mCurrentSlot)
                                                                      : config->mDestSlot;
        const std::uint32_t t = GetCurrentMappingPage(config->mKind);
        if (t >= config->mDestinations.size())
        {
            std::string suffix;
            if (config->mKind == kMappingKindInstrument)
                suffix = " in instrument " + GetProductName(static_cast<int>(t));
            else if (config->mKind == kMappingKindSlot)
                suffix = " in slot " + std::to_string(t);
            VLOG(LogChannel::kParameters, CLog::kError, "No mapping for param ", familyName, suffix);
            continue;
        }
        const std::vector<MappingDestination>& list = config->mDestinations[t];
        std::int32_t run = 0;
        for (std::size_t j = 0; j < family.mMembers.size(); ++j)
        {
            const std::int32_t m = family.mMembers[j];
            const std::int32_t w = family.mOwners[j];
            // Numbers neighbouring members with the same owner, starting again at 0 when the owner
            // changes or is -1: owners 5, 5, -1, 5 give 0, 1, 0, 0. mOwners needs an entry for
            // each member.
            run = (j == 0 || w == -1 || w != family.mOwners[j - 1]) ? 0 : run + 1;
            std::int32_t h = ReadDestination(m, ds);
            if (familyName == kHardwareFamily)
            {
                if (!applyDefaults)
                    StoreMappingTarget(m, ds, h);
                else
                {
                    const std::string e = j < list.size() ? ResolveDestinationName(list[j], true, ds) : std::string();
                    std::int32_t resolved = -1;
                    if (!e.empty() && ResolveInSlot(ds, e, resolved))
                    {
                        h = resolved;
                        StoreMappingTarget(m, ds, h);
                    }
                    else if (!e.empty())
                        VLOG(LogChannel::kParameters, CLog::kError, "ParamMappingMgr: Can't find parameter '", e,
                             "' in slot ", mCurrentSlot);
                }
            }
            else if (familyName == kMappedFamily)
            {
                if (!applyDefaults)
                {
                    if (h != -1)
                    {
                        const std::string& hName = Desc(h).mName;
                        if (std::none_of(list.begin(), list.end(),
                                         [&](const MappingDestination& d) { return d.mName == hName; }))
                            family.mExtraDestinations.insert(hName);
                    }
                }
                else
                {
                    // Forgets the target just read, so a default name that can't be resolved
                    // leaves h at -1, with no listener and no offset.
                    h = -1;
                    if (!config->mDefaultMapping || j >= list.size())
                    {
                        if (w != -1)
                        {
                            const auto labels = mMappingLabels.find(static_cast<std::uint32_t>(w));
                            if (labels != mMappingLabels.end())
                                for (IMappingLabel* label : labels->second)
                                    label->SetLabelText("-");
                        }
                        continue;
                    }
                    std::size_t entry = j;
                    // This controller's knobs 6 and 8 trade places, except on a few pages; a list too
                    // short for both keeps its own order.
                    if (GetCurrentControllerName() == kSwappingController && t != 22 && t != 25 && t != 36 &&
                        t != 37 && list.size() >= 8)
                        entry = j == 5 ? 7 : j == 7 ? 5 : j;
                    const std::string chosen = ResolveDestinationName(list[entry], false, ds);
                    std::int32_t resolved = -1;
                    if (chosen.empty())
                        SetInt32(kOriginEdit, m, -1);
                    else if (ResolveInSlot(ds, chosen, resolved))
                    {
                        h = resolved;
                        StoreMappingTarget(m, ds, h);
                    }
                    else
                        VLOG(LogChannel::kParameters, CLog::kError, "ParamMappingMgr: Can't find parameter '", chosen,
                             "' in slot ", mCurrentSlot);
                }
            }
            // A loaded mapping that makes a source drive itself is refused.
            if (h != -1 && w != -1 && WouldCloseCycle(w, h))
            {
                VLOG(LogChannel::kParameters, CLog::kError, "Mapping of ", Desc(w).mName, " to ", Desc(h).mName,
                     " would make it drive itself: cleared");
                // The refused target is cleared in the parameter and in h, so the block below adds
                // no listener and the label refresh gets -1.
                SetInt32(kOriginEdit, m, -1);
                h = -1;
            }
            if (h != -1)
            {
                Listen(mCurrentSlot, h);
                destinations.insert(h);
            }
            refreshes.push_back({run, h, w});
        }
    }
    mPublishHeld = heldBefore;
    if (!mPublishHeld)
        PublishSnapshot();
    // Comes after the families, since the macros take their targets from the hardware rows, and
    // before the offsets, which then work with the new assignments.
    if (flags.mConverted && !mMacrosEditedSinceConversion)
        AutoAssignSlotMacros(flags.mConvertedSlot, false);
    // The offset goes on top of the kept base, not on the current value, which may already contain
    // one.
    for (const std::int32_t d : destinations)
    {
        float base = 0.f;
        if (GetKeptBaseValue(d, base))
            ApplyMacroOffset(origin, d, base);
        else
            RemoveMacroOffset(origin, d, GetFloat(d));
    }
    for (const LabelRefresh& refresh : refreshes)
    {
        UpdateMappedLabels(refresh.mSource, refresh.mDestination, refresh.mRun);
        RenameMappedSources(refresh.mSource);
    }
    if (mCurrentSlot == 0)
        for (const std::int32_t id : mMacroNameParamIds)
            UpdateMacroName(id);
    // Sends each hardware control its own value again. kOriginUnmapped is notified and forwarded
    // but drives no mapping, so no destination moves.
    const auto hardware = state.mFamilies.find(kHardwareFamily);
    if (hardware != state.mFamilies.end())
        for (const std::int32_t owner : hardware->second.mOwners)
            if (owner != -1)
                SetFloat(kOriginUnmapped, owner, GetFloat(owner));
    RefreshHardwareLabels();
}

// Slot 1 stands for macros 1 to 4 and slot 2 for 5 to 8; another value handles all eight. With
// reset true the targets are cleared and default names return; with false each macro takes the
// target of a hardware row.
void ParamMappingMgr::AutoAssignSlotMacros(std::int32_t slot, bool reset)
{
    const std::uint32_t saved = mCurrentSlot;
    for (std::int32_t j = 1; j <= 8; ++j)
    {
        if ((slot == 1 && j > 4) || (slot == 2 && j < 5))
            continue;
        const std::string macroName = "Macro" + std::to_string(j);
        std::int32_t nameParam = -1;
        std::int32_t macro = -1;
        std::int32_t amount = -1;
        if (!ResolveInSlot(0, macroName + "_Name", nameParam) || !ResolveInSlot(0, macroName, macro) ||
            !ResolveInSlot(0, macroName + "_Amount1", amount))
            continue;
        const std::uint32_t v = j <= 4 ? 1 : 2;
        mCurrentSlot = v;
        const std::vector<HardwareMappingRow> rows = GetHardwareMappings();
        // Takes the second row of each pair: macros 1, 2, 3, 4 use rows 1, 3, 5, 7, and macros 5
        // to 8 the same rows of slot 2.
        const std::size_t r = static_cast<std::size_t>(((j - 1) % 4) * 2 + 1);
        std::string name = "Macro " + std::to_string(j);
        // Without row r the macro is neither assigned nor reset: it keeps its default name.
        if (rows.size() > static_cast<std::size_t>(j) && r < rows.size())
        {
            const HardwareMappingRow& row = rows[r];
            // The rows are read with mCurrentSlot at v, but the macro is set with it at 0, where
            // its id was resolved. row stays valid meanwhile because rows is a local copy.
            mCurrentSlot = 0;
            if (reset)
            {
                SetMapping(static_cast<std::uint32_t>(macro), -1, 0);
                SetFloat(kOriginEdit, macro, 0.f);
            }
            else
                SetMapping(static_cast<std::uint32_t>(macro), row.mFinalDestination, 0);
            SetFloat(kOriginEdit, amount, reset ? 0.5f : 1.0f);
            mCurrentSlot = v;
            std::string composed;
            std::string prefix;
            GetMappedParamName(row.mHardwareControl, composed, prefix);
            if (!reset && !composed.empty())
                name = (j <= 4 ? "P1 " : "P2 ") + composed;
        }
        mParamManager.SetParamValue(kOriginEdit, static_cast<std::uint32_t>(nameParam),
                                    ParamValue(name.data(), name.size()));
    }
    mCurrentSlot = saved;
}

// --- Control parameters.

void ParamMappingMgr::SelectEditedMacro()
{
    const std::int32_t edited = ControlParam(kMacroEditedIndex);
    BaseParameter* param = edited == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(edited));
    if (!param)
        return;
    // The first item is no macro, so five names stand for four macros. Casting before the
    // subtraction makes n -1 when there are no names, not a huge unsigned number.
    const std::int64_t n = static_cast<std::int64_t>(param->GetNbItemNames()) - 1;
    if (n != static_cast<std::int64_t>(mMacroIds.size()))
        VLOG(LogChannel::kParameters, CLog::kError, "The parameter Macro Edited has ", n,
             " macros, but there are actually ", mMacroIds.size(),
             " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
             "nb_mapping=\"X\", X > 1)");
    std::int64_t k = 0;
    // Item 0 selects nothing. With n = 4, a value of 0.5 gives trunc(5 * 0.5) = 2 and selects
    // mMacroIds[1]; 1.0 gives 5, clamped to 4. The check below keeps the index valid when the
    // counts differ.
    if (n >= 0)
        k = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc((n + 1) * GetFloat(edited))), 0, n);
    if (k >= 1 && k <= static_cast<std::int64_t>(mMacroIds.size()))
        SetLastSelectedParam(static_cast<std::int32_t>(mMacroIds[static_cast<std::size_t>(k - 1)]));
}

// The slot changes on release, not on press, so that a second button or a parameter touched
// meanwhile can cancel the choice. i must be 0 to 2, which the caller checks.
void ParamMappingMgr::HandleTabButton(std::uint32_t i, float value)
{
    // Sends the tab parameter the value it already has. The tab branch of ParamChangedNotification
    // loads nothing when that tab equals mControllerTab.
    const auto resend = [this]() {
        const std::int32_t tab = ControlParam(kMapControllerTabIndex);
        SetFloat(kOriginEdit, tab, GetFloat(tab));
    };
    if (mAssignModeOn || mMacroAssignOn)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "Cannot process hw event to select slot : mapping in progress");
        resend();
        return;
    }
    if (value == 1.f)
    {
        mSlots[i].mSlotButtonHeld = true;
        if (mSlots[1].mSlotButtonHeld && mSlots[2].mSlotButtonHeld)
            mBothSlotButtonsHeld = true;
        resend();
        return;
    }
    if (value != 0.f)
    {
        resend();
        return;
    }
    // A press during an assign mode isn't recorded, so its release, if it comes after the mode has
    // ended, stops here.
    if (!mSlots[i].mSlotButtonHeld)
        return;
    mSlots[i].mSlotButtonHeld = false;
    const bool anyHeld = mSlots[0].mSlotButtonHeld || mSlots[1].mSlotButtonHeld || mSlots[2].mSlotButtonHeld;
    // The flag lasts until all buttons are up. After pressing 1 and 2, releasing 1 leaves it set
    // and releasing 2 clears it; neither release changes the slot.
    if (mBothSlotButtonsHeld)
    {
        if (!anyHeld)
            mBothSlotButtonsHeld = false;
        resend();
        return;
    }
    if (mParamTouchedWhileSlotButtonHeld)
    {
        if (!anyHeld)
            mParamTouchedWhileSlotButtonHeld = false;
        resend();
        return;
    }
    bool yes = false;
    std::string message;
    if (mHost.HasPresetManager())
    {
        // While this is true LoadAllSlots doesn't announce its tab. It must be cleared on an
        // exception too, or later loads would stay silent.
        mSelectingSlot = true;
        try
        {
            yes = mHost.SwitchControllerTab(mControllerTab, static_cast<std::int32_t>(i), message);
        }
        catch (...)
        {
            mSelectingSlot = false;
            throw;
        }
        mSelectingSlot = false;
    }
    if (yes)
    {
        VLOG(LogChannel::kGui, CLog::kInfo, "Process hw event to select slot - idx = ", i);
        // Slots 0, 1 and 2 become 0, 0.5 and 1. The tab branch takes trunc(3 * v), capped at 2:
        // 1.5 gives 1 and 3 gives 2.
        SetFloat(kOriginEdit, ControlParam(kMapControllerTabIndex), static_cast<float>(i) * 0.5f);
        if (!message.empty())
            mHost.ShowOnHardwareDisplay(message);
        return;
    }
    resend();
}

// Sorts a change by its id: control parameters first, then the tab buttons, then mapped values.
// The order matters, because the control parameters also react to origins that the filter further
// down drops.
void ParamMappingMgr::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (origin == kOriginTakeoverDisplay || origin == kOriginNotifyOnly)
        return;
    const std::int32_t sid = static_cast<std::int32_t>(id);
    const float v = value.IsFloat() ? value.GetFloat() : 0.f;
    const std::int32_t assignMode = ControlParam(kMapAssignModeOnIndex);
    const std::int32_t controllerTab = ControlParam(kMapControllerTabIndex);
    const std::int32_t edited = ControlParam(kMacroEditedIndex);
    const std::int32_t assignIndex = ControlParam(kMacroAssignIndexIndex);
    const std::int32_t midiAssign = SlotControlParam(kMidiAssign);
    const std::int32_t tabSelect = ControlParam(kControllerTabSelect1);

    if (sid == SlotControlParam(kMidiControllerNameIndex))
    {
        if (origin != kOriginPreset && !mViewLoading)
            LoadAllSlots();
        return;
    }
    if (sid == assignMode)
    {
        // The assign modes switch one another off by writing 0. A value of 0 skips this block, so
        // the exchange ends there instead of going round.
        if (v > 0.f)
        {
            SetFloat(kOriginEdit, midiAssign, 0.f);
            SetFloat(kOriginEdit, assignIndex, 0.f);
            SetFloat(kOriginEdit, edited, 0.f);
            SetFloat(kOriginEdit, SlotControlParam(kCurrentParamIdSelectedIndex), -1.f);
            SetLastSelectedParam(-1);
        }
        mAssignModeOn = v > 0.f;
        // The flags serve both modes, so they are worked out from both: ending one must not clear
        // them while the other is on.
        for (auto& flag : mInProgress)
            flag.store(mAssignModeOn || mMacroAssignOn, std::memory_order_release);
        for (const HardwareMappingRow& row : GetHardwareMappings())
        {
            const auto labels = mMappingLabels.find(static_cast<std::uint32_t>(row.mHardwareControl));
            if (labels == mMappingLabels.end())
                continue;
            for (IMappingLabel* label : labels->second)
                if (mAssignModeOn)
                    label->ShowMappedIndicator(true);
                else
                    label->SetMappedState(label->GetMappedState());
        }
        return;
    }
    if (sid == assignIndex)
    {
        if (v > 0.f)
        {
            if (mHost.HasPresetManager())
                mHost.CountUsageEvent("Macro", "Assign");
            SetFloat(kOriginEdit, midiAssign, 0.f);
            SetFloat(kOriginEdit, assignMode, 0.f);
            if (edited != -1 && GetFloat(edited) > 0.f)
                SelectEditedMacro();
        }
        mMacroAssignOn = v > 0.f;
        for (auto& flag : mInProgress)
            flag.store(mAssignModeOn || mMacroAssignOn, std::memory_order_release);
        return;
    }
    bool handled = false;
    if (sid == edited)
    {
        if (v > 0.f && mHost.HasPresetManager())
            mHost.CountUsageEvent("Macro", "Edit");
        if (assignIndex != -1 && GetFloat(assignIndex) > 0.f)
            SelectEditedMacro();
        handled = true;
    }
    if (sid == midiAssign)
    {
        if (v > 0.f)
        {
            SetFloat(kOriginEdit, assignMode, 0.f);
            SetFloat(kOriginEdit, assignIndex, 0.f);
        }
        return;
    }
    if (handled)
        return;
    if (sid == controllerTab)
    {
        if (origin == kOriginPreset || mViewLoading)
            return;
        const std::int32_t t = static_cast<std::int32_t>(std::clamp(std::trunc(3.f * v), 0.f, 2.f));
        if (t == mControllerTab)
            return;
        mControllerTab = t;
        mCurrentSlot = static_cast<std::uint32_t>(t);
        LoadCurrentSlot(kOriginEdit, false);
        SetFloat(kOriginEdit, assignIndex, 0.f);
        if (t != 0)
            SetFloat(kOriginEdit, edited, 0.f);
        return;
    }
    // The three buttons have consecutive ids, so the distance from tabSelect is the slot. Placed
    // before the origin filter, this also accepts kOriginMidiController, which the filter would
    // drop.
    if (tabSelect != -1 && controllerTab != -1 && value.IsFloat() && sid >= tabSelect && sid - tabSelect < 3)
    {
        HandleTabButton(static_cast<std::uint32_t>(sid - tabSelect), v);
        return;
    }
    // Only the host and GUI controllers, codes 10 and up, get past this. Values this class sets
    // with kOriginEdit stop here and aren't taken for a move by the user.
    if (origin != kOriginHost && origin < kOriginFirstGuiController)
        return;
    if (FindMappable(sid))
        SetMappedParamValue(origin, id, v);
    else if (value.IsFloat())
    {
        // A destination moved by the user or the host: the macros move it from there on.
        std::vector<MappingContribution> contributions;
        GetAllMappablesAndAmountsForMapped(sid, contributions);
        if (!contributions.empty())
        {
            // The base is the value without the macros' share: 0.7 with an offset of 0.2 stores
            // 0.5. The clamp is needed because 0.1 with the same offset would give -0.1.
            const float base = v - ComputeMacroOffset(contributions);
            StoreCached(id, ClampMappedValue(base));
        }
    }
}

void ParamMappingMgr::SetViewLoading(bool loading)
{
    // While this is set, changes of the controller name or the tab load nothing. Labels and macro
    // names are refreshed at the start and again at the end of loading.
    mViewLoading = loading;
    for (const HardwareMappingRow& row : GetHardwareMappings())
        UpdateMappedLabels(row.mHardwareControl, row.mFirstDestination, row.mRunIndex);
    // A view built after the last slot load: its selectors show what their positions point at now.
    if (!loading)
        RefreshPositionLabels();
    for (const std::int32_t id : mMacroNameParamIds)
        UpdateMacroName(id);
}

} // namespace WrapperLib
} // namespace Velquin
