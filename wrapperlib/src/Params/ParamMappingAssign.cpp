// The mapping manager's assignment, labels and display names, selection and selector choices.
#include "wrapperlib/src/Params/ParamMappingMgr.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Velquin {
namespace WrapperLib {

namespace {

// Key of the hardware controls' family in a slot's mFamilies; GetHardwareMappings finds its rows
// under this name.
const char kHardwareFamily[] = "__HW_Mapped__";

// Indexes of the process-wide reserved parameters used here.
constexpr std::uint32_t kMapAssignModeOnIndex = 14;
// Holds the edited macro as a normalized item position, written by SetEditedMacro.
constexpr std::uint32_t kMacroEditedIndex = 17;
// The macro position being assigned, counted from item 1: item 0 means that none is chosen, and
// item 3 stands for position 2.
constexpr std::uint32_t kMacroAssignIndexIndex = 18;
// Carries the global id of the current assignment target as a float, or -1 for none. A float holds
// whole numbers exactly up to 16777216, so larger ids would no longer survive the conversion.
constexpr std::uint32_t kCurrentMapAssignTargetIndex = 19;

} // namespace

// Walks everything reachable from the destination through the present mappings and reports whether
// the source is among it. With A mapped to B and B to C, asking for C to A pops A, then B, then C,
// and answers true. A source offered as its own destination matches at once.
bool ParamMappingMgr::WouldCloseCycle(std::int32_t source, std::int32_t destination)
{
    // Clearing a mapping adds no link, so it can't close a loop.
    if (destination == -1)
        return false;
    std::set<std::int32_t> seen;
    std::vector<std::int32_t> pending{destination};
    while (!pending.empty())
    {
        const std::int32_t at = pending.back();
        pending.pop_back();
        if (at == source)
            return true;
        // The seen set ends the walk even if the stored mappings already contain a loop, and stops
        // shared destinations from being expanded twice. An id that isn't mappable leads nowhere
        // further.
        if (!seen.insert(at).second || !FindMappable(at))
            continue;
        std::vector<std::uint32_t> next;
        GetMappingDestinations(static_cast<std::uint32_t>(at), next);
        for (const std::uint32_t d : next)
            pending.push_back(static_cast<std::int32_t>(d));
    }
    return false;
}

// --- Assignment.

void ParamMappingMgr::StoreMappingTarget(std::int32_t mappingParam, std::int32_t slot, std::int32_t destination)
{
    // The stored form depends on the slot: with kDestSlotAny the global id is kept, with a fixed
    // slot the id inside that slot. -1 means unmapped in both forms and is never converted.
    std::int32_t stored = destination;
    if (destination != -1 && slot != kDestSlotAny)
    {
        // An in-slot id drops the information about its slot, so a destination from another slot
        // would later be read back as a different parameter. It is refused here and the stored
        // value stays as it was.
        std::int32_t destinationSlot = -1;
        if (!mParamDescProxy.GetSlotIdFromParamId(static_cast<std::uint32_t>(destination), destinationSlot) ||
            destinationSlot != slot)
        {
            VLOG(LogChannel::kParameters, CLog::kError, "Can't set mapping: paramid ", destination,
                 " doesn't belong to slot ", slot);
            return;
        }
        stored = static_cast<std::int32_t>(GetInSlotIdFromParamId(static_cast<std::uint32_t>(destination)));
    }
    SetInt32(kOriginEdit, mappingParam, stored);
}

// Changes one destination of a source: d is the new global id or -1 to clear, n the position, with
// -1 standing for the whole of a plain source. The order matters: the checks come first, then the
// undo step, then the old destination, the stored link, the new destination, and last the names
// that depend on the link.
void ParamMappingMgr::SetMapping(std::uint32_t source, std::int32_t d, std::int32_t n)
{
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(source));
    if (!entry)
        return;
    const bool plain = entry->mNbMapping < 2;
    const bool wholeSource = n == -1;
    if (n == -1)
    {
        // A macro has several positions, so -1 doesn't tell which one to change. A plain source
        // has one, and -1 becomes position 0.
        if (!plain)
            return;
        n = 0;
    }
    if (n < 0 || n >= entry->mNbMapping)
        return;
    // The test runs before anything is written, so a refused mapping leaves the values, the labels
    // and the undo history untouched.
    if (d != -1 && WouldCloseCycle(static_cast<std::int32_t>(source), d))
    {
        VLOG(LogChannel::kParameters, CLog::kError, "Can't set mapping: ", entry->mName, " would drive itself through ",
             d);
        return;
    }
    // The same slot must be used to read the old destination and to store the new one, because it
    // decides whether the number is a global or an in-slot id.
    const std::int32_t f = EffectiveSlot(*entry);
    std::int32_t mappingParam = -1;
    std::int32_t amountParam = -1;
    if (!GetFamilyMappingEntry(source, static_cast<std::uint64_t>(n), mappingParam, amountParam))
        return;
    const std::int32_t g = ReadDestination(mappingParam, f);

    // Setting the destination that is already there records no undo step, yet the rest of the
    // method still runs and refreshes values and labels.
    if (d != g && mHost.CanRecordUndo())
    {
        // The text is built now, while the old link still stands, because names follow the
        // mappings. It reads "source : old --> new", with an empty text on the side that has no
        // destination.
        const std::string name = Desc(static_cast<std::int32_t>(source)).mDisplayName + " : " +
                                  GetMappedParamDisplayName(g, true) + " --> " + GetMappedParamDisplayName(d, true);
        // Both actions call SetMapping again instead of writing the stored value, so undo and redo
        // also bring the affected values, labels and names up to date. They capture ids by value,
        // and this manager by pointer, so it has to outlive the undo steps.
        mHost.AddUndoStep(
            [this, source, d, n]() {
                SetMapping(source, d, n);
                return true;
            },
            [this, source, g, n]() {
                SetMapping(source, g, n);
                return true;
            },
            name);
    }
    // Works from the cached base value of a destination and not simply from its current one, which
    // a macro may have moved. A plain source passes the base on as the value itself, a macro
    // applies its offset to it.
    const auto reapply = [&](std::int32_t target) {
        const float base = GetCachedBaseValue(static_cast<std::uint32_t>(target), GetFloat(target));
        if (plain)
            SetMappedParamValue(kOriginEdit, static_cast<std::uint32_t>(target), base);
        else
            ApplyMacroOffset(kOriginEdit, target, base);
    };
    // The old destination is handled while its link is still stored; after the store the source
    // would no longer lead to it.
    if (g != -1)
        reapply(g);
    // Publishing is held while the mapping parameter changes, so that one snapshot, taken after
    // the flag is lowered, shows the finished link.
    mPublishHeld = true;
    StoreMappingTarget(mappingParam, f, d);
    mPublishHeld = false;
    PublishSnapshot();
    if (d != -1)
    {
        // The new destination is listened to before its value is applied, so the change made by
        // the next step isn't missed.
        Listen(mCurrentSlot, d);
        reapply(d);
    }
    UpdateMappedLabels(static_cast<std::int32_t>(source), d, n);
    // Plain sources that point at this one show the name at the end of their chain, so they need
    // new names too.
    RenameMappedSources(static_cast<std::int32_t>(source));
    if (wholeSource)
        return;
    // A hardware control that points at this source shows what lies behind it, so its label is
    // refreshed as well. The first matching row is enough to end the search.
    for (const HardwareMappingRow& row : GetHardwareMappings())
        if (row.mFirstDestination == static_cast<std::int32_t>(source))
        {
            UpdateMappedLabels(row.mHardwareControl, static_cast<std::int32_t>(source), n);
            break;
        }
}

// --- Names and labels.

void ParamMappingMgr::GetMappedParamName(std::int32_t param, std::string& name, std::string& prefix)
{
    // A fixed array remembers the chain without allocating. A repeated id, or a chain of
    // kMaxChainDepth entries, ends with an empty name, which GetMappedParamDisplayName turns into
    // an empty text whatever prefix was gathered.
    std::int32_t visited[kMaxChainDepth];
    std::size_t depth = 0;
    while (true)
    {
        if (std::find(visited, visited + depth, param) != visited + depth || depth == kMaxChainDepth)
        {
            name.clear();
            return;
        }
        visited[depth++] = param;
        const ParamDescriptor& desc = Desc(param);
        name = desc.mDisplayName;
        // Without a valid current slot the rules of product 0 apply. A negative product index
        // skips the product rules and leaves the descriptor's display name.
        const std::int32_t k = mCurrentSlot < 3 ? mSlots[mCurrentSlot].mProductIndex : 0;
        const std::int32_t slot = static_cast<std::int32_t>(mCurrentSlot);
        if (k >= 0 && k < static_cast<std::int32_t>(kNbInstrumentMappingInfos))
        {
            const InstrumentMappingInfo& info = InstrumentInfos()[k];
            const MappingDisplayRule* applied = nullptr;
            // The first rule that names this parameter and whose condition holds wins, so the
            // order of the rules matters. A rule without a condition hides later ones for the same
            // parameter.
            for (const MappingDisplayRule& rule : info.mDisplayRules)
            {
                std::int32_t id = -1;
                if (!ResolveInSlot(slot, rule.mParam, id) || id != param)
                    continue;
                if (!rule.mCondParam.empty())
                {
                    std::int32_t cond = -1;
                    BaseParameter* condParam = ResolveInSlot(slot, rule.mCondParam, cond)
                                                   ? mParamManager.GetParameter(static_cast<std::uint32_t>(cond))
                                                   : nullptr;
                    // A condition can be met only by an existing discrete parameter that stands at
                    // the given item; otherwise the search goes on to the next rule.
                    if (!condParam || condParam->GetKind() == 0 || DiscreteIndex(cond) != rule.mCondDiscreteValue)
                        continue;
                }
                applied = &rule;
                break;
            }
            const MappingNameSource* source = nullptr;
            for (const MappingNameSource& candidate : info.mNameSources)
            {
                std::int32_t id = -1;
                if (ResolveInSlot(slot, candidate.mName, id) && id == param)
                {
                    source = &candidate;
                    break;
                }
            }
            // A name source takes precedence over a display rule. If its text can't be read, the
            // descriptor's name stays and the rule is still not used.
            if (source)
            {
                std::int32_t display = -1;
                std::string bytes;
                // The data may be padded, so the name ends at the first zero byte. Without one,
                // find gives npos and substr takes the whole text.
                if (ResolveInSlot(slot, source->mDisplayParamName, display) &&
                    mParamManager.GetParamDataString(static_cast<std::uint32_t>(display), bytes))
                    name = bytes.substr(0, bytes.find('\0'));
            }
            else if (applied)
                name = applied->mDisplayName;
        }
        const MappableEntry* entry = desc.mMappable ? FindMappable(param) : nullptr;
        if (!entry)
            return;
        // A plain source has no lasting name of its own: the loop moves on to its destination and
        // the name found there replaces this one. An unmapped plain source gives an empty name.
        if (entry->mNbMapping < 2)
        {
            std::int32_t d = -1;
            if (!GetMappedParamId(static_cast<std::uint32_t>(param), *entry, d, 0))
            {
                name.clear();
                return;
            }
            // Prefixes are appended in chain order. If A leads to B in slot 1 and B to C in slot
            // 2, the prefix is A's text for slot 1 followed by B's text for slot 2, and the name
            // is C's.
            std::int32_t dSlot = -1;
            if (mParamDescProxy.GetSlotIdFromParamId(static_cast<std::uint32_t>(d), dSlot) && dSlot >= 0 && dSlot < 3)
                prefix += entry->mConfig->mSlotPrefixes[dSlot];
            param = d;
            continue;
        }
        // A macro ends the chain, since it has no single destination to be named after. Its user
        // name wins, then the descriptor's name, and both override the product rules above.
        const auto macro = std::find(mMacroIds.begin(), mMacroIds.end(), static_cast<std::uint32_t>(param));
        const std::string& macroName =
            macro == mMacroIds.end() ? std::string() : mMacroNames[static_cast<std::size_t>(macro - mMacroIds.begin())];
        name = macroName.empty() ? desc.mDisplayName : macroName;
        return;
    }
}

std::string ParamMappingMgr::GetMappedParamDisplayName(std::int32_t param, bool withPrefix)
{
    if (param == -1)
        return std::string();
    std::string name;
    std::string prefix;
    GetMappedParamName(param, name, prefix);
    if (!withPrefix)
        return name;
    // A prefix alone would look like a destination, so an empty name drops it.
    return name.empty() ? std::string() : prefix + name;
}

void ParamMappingMgr::UpdateMappedLabels(std::int32_t source, std::int32_t d, std::int32_t n)
{
    const MappableEntry* entry = FindMappable(source);
    if (!entry)
        return;
    const auto found = mMappingLabels.find(static_cast<std::uint32_t>(source));
    if (found == mMappingLabels.end() || found->second.empty())
        return;
    std::string name;
    std::string prefix;
    if (d != -1)
    {
        std::int32_t dSlot = -1;
        if (mParamDescProxy.GetSlotIdFromParamId(static_cast<std::uint32_t>(d), dSlot) && dSlot >= 0 && dSlot < 3)
        {
            // The source's own prefix goes first, because GetMappedParamName starts at d and
            // appends just the prefixes of the links behind it.
            prefix = entry->mConfig->mSlotPrefixes[dSlot];
            GetMappedParamName(d, name, prefix);
        }
    }
    // Whether a label counts as mapped depends on the end of the link. An ordinary or plain
    // destination needs a name, so a plain one that leads nowhere counts as unmapped; a macro
    // needs at least one position with a destination.
    const bool plain = entry->mNbMapping < 2;
    bool mapped = false;
    if (d != -1)
    {
        const MappableEntry* target = FindMappable(d);
        if (!target || target->mNbMapping < 2)
            mapped = !name.empty();
        else
            for (std::int64_t k = 0; k < target->mNbMapping && !mapped; ++k)
            {
                // The mapping parameters of a macro's positions have consecutive ids in slot 0, so
                // position k is found at first + k. The search stops at the first one that is set.
                std::int32_t first = -1;
                ResolveInSlot(0, target->mMappingParamName, first);
                std::int32_t value = -1;
                if (first != -1)
                    GetInt32(first + static_cast<std::int32_t>(k), value);
                mapped = value != -1;
            }
    }
    for (IMappingLabel* label : found->second)
    {
        // Position -1 marks a label for the source as a whole. For a macro changed at position 1,
        // the label at -1 shows the macro's name, the label at 1 the destination's name, and the
        // label at 0 is left alone.
        const std::int32_t index = label->GetPositionIndex();
        if (index == -1 && !plain)
        {
            const auto macro = std::find(mMacroIds.begin(), mMacroIds.end(), static_cast<std::uint32_t>(source));
            const std::string macroName = macro == mMacroIds.end()
                                              ? std::string()
                                              : mMacroNames[static_cast<std::size_t>(macro - mMacroIds.begin())];
            label->SetLabelText(macroName.empty() ? Desc(source).mDisplayName : macroName);
        }
        else if (index == n || index == -1)
            label->SetLabelText(label->ShowsPrefix() ? (name.empty() ? std::string() : prefix + name) : name);
        else if (!plain)
            continue; // a label of a macro's other position shows whether its own destination is set
        label->SetMappedState(mapped);
    }
}

void ParamMappingMgr::RenameMappedSources(std::int32_t source)
{
    // Depth first over the plain sources that point at the source; each is renamed once.
    std::set<std::int32_t> renamed;
    std::vector<std::int32_t> pending{source};
    while (!pending.empty())
    {
        const std::int32_t at = pending.back();
        pending.pop_back();
        if (at == -1 || !renamed.insert(at).second)
            continue;
        mHost.SetParamName(static_cast<std::uint32_t>(at), GetMappedParamDisplayName(at, true));
        std::vector<MappingContribution> contributions;
        GetAllMappablesAndAmountsForMapped(at, contributions);
        // Pushed in reverse, so that the stack yields them in their listed order. A contribution
        // with an amount parameter comes from a macro, whose name doesn't follow its destinations,
        // so it is not renamed.
        for (auto it = contributions.rbegin(); it != contributions.rend(); ++it)
            if (it->mSource != -1 && it->mAmountParam == -1)
                pending.push_back(it->mSource);
    }
}

std::vector<HardwareMappingRow> ParamMappingMgr::GetHardwareMappings()
{
    std::vector<HardwareMappingRow> rows;
    if (mCurrentSlot >= 3)
        return rows;
    const auto found = mSlots[mCurrentSlot].mFamilies.find(kHardwareFamily);
    if (found == mSlots[mCurrentSlot].mFamilies.end())
        return rows;
    const MappingFamily& family = found->second;
    std::int32_t run = 0;
    for (std::size_t j = 0; j < family.mOwners.size(); ++j)
    {
        const std::int32_t o = family.mOwners[j];
        // Counts the position inside a run of equal neighbouring owners. Owners 7, 7, 7, 9, -1, -1
        // give 0, 1, 2, 0, 0, 0: unowned entries never form a run.
        run = (j == 0 || o == -1 || o != family.mOwners[j - 1]) ? 0 : run + 1;
        std::int32_t d = -1;
        if (IsPlainSource(o))
            GetMappedParamId(static_cast<std::uint32_t>(o), d, 0);
        if (d == -1)
        {
            // A control without a destination still gets a row, so that RefreshHardwareLabels can
            // show it as unmapped.
            rows.push_back({run, -1, -1, o});
            continue;
        }
        // Looks one link further: if the first destination is itself plain, the final one is what
        // it leads to, or -1 when it leads nowhere. Otherwise both are the same parameter.
        std::int32_t e = d;
        if (IsPlainSource(d) && !GetMappedParamId(static_cast<std::uint32_t>(d), e, 0))
            e = -1;
        rows.push_back({run, e, d, o});
    }
    return rows;
}

void ParamMappingMgr::RefreshHardwareLabels()
{
    const JuceVelquinLib::IMidiAssignmentManager* midi = mParamManager.GetMidiAssignmentManager();
    const std::int32_t k = mCurrentSlot < 3 ? mSlots[mCurrentSlot].mProductIndex : -1;
    for (const HardwareMappingRow& row : GetHardwareMappings())
    {
        const auto found = mMappingLabels.find(static_cast<std::uint32_t>(row.mHardwareControl));
        if (found == mMappingLabels.end())
            continue;
        // The indicators are cleared before the checks below can skip the row; otherwise marks of
        // an earlier mapping would stay visible.
        for (IMappingLabel* label : found->second)
        {
            label->SetMappedState(row.mFinalDestination != -1);
            label->ShowTwoStepIndicator(false);
            label->ShowBipolarIndicator(false);
        }
        // Only a control that a MIDI controller drives tells what its knob does.
        const JuceVelquinLib::MidiAssignmentConfig::ControllerRef* ref =
            midi ? midi->GetCurrentConfig(true).FindParamController(row.mHardwareControl) : nullptr;
        if (!ref || ref->mKind != JuceVelquinLib::eCC)
            continue;
        if (row.mFinalDestination == -1 || k < 0 || k >= static_cast<std::int32_t>(kNbInstrumentMappingInfos))
            continue;
        const ParamDescriptor& destination = Desc(row.mFinalDestination);
        const std::vector<std::string>& bipolar = InstrumentInfos()[static_cast<std::size_t>(k)].mBipolar;
        // The product lists its bipolar parameters by name, so the comparison uses the
        // descriptor's name and not the display name.
        const bool isBipolar = std::find(bipolar.begin(), bipolar.end(), destination.mName) != bipolar.end();
        const bool twoSteps = destination.mIsDiscrete && destination.GetNbItemNames() == 2;
        for (IMappingLabel* label : found->second)
        {
            if (isBipolar)
                label->ShowBipolarIndicator(true);
            if (twoSteps)
                label->ShowTwoStepIndicator(true);
            // This product's preset manager never holds the hardware labels' clicks back.
            label->EnableClicks(true);
        }
    }
}

// Follows the mapping for at most two links and returns the logged lines, stopping early where
// there is nothing more to follow.
std::string ParamMappingMgr::PrintMappingInfo(std::int32_t param)
{
    // A debug aid: its lines go to the log (channel "parameters", debug), never onto the host's output.
    std::string text;
    const auto line = [&text](const std::string& part) {
        CLog::Log(LogChannel::kParameters, CLog::kDebug, part);
        text += part + "\n";
    };
    const ParamDescriptor& desc = Desc(param);
    line("ParamName: " + desc.mName + " mappable : " + (desc.mMappable ? "1" : "0"));
    std::int32_t mapped = -1;
    if (mMappables.empty() || mCurrentSlot >= 3 || !IsPlainSource(param) ||
        !GetMappedParamId(static_cast<std::uint32_t>(param), mapped, 0))
        return text;
    const ParamDescriptor& target = Desc(mapped);
    line("Mapped: " + target.mName);
    line("Mapped - NbMapping: " + std::to_string(target.mNbMapping));
    line(std::string("Mapped - Mappable:") + (target.mMappable ? "1" : "0"));
    if (!target.mMappable)
        return text;
    std::int32_t second = -1;
    if (IsPlainSource(mapped) && GetMappedParamId(static_cast<std::uint32_t>(mapped), second, 0))
        line("MappedMapped: " + Desc(second).mName);
    else
        line("MappedMapped: NONE");
    return text;
}

void ParamMappingMgr::RefreshPositionLabels()
{
    if (mMappables.empty() || mCurrentSlot >= 3)
        return;
    // Copied: a label's refresh may add or remove labels.
    std::vector<std::pair<std::uint32_t, std::int32_t>> positions;
    for (const auto& [source, labels] : mMappingLabels)
        for (const IMappingLabel* label : labels)
            if (label->GetPositionIndex() >= 0)
                positions.emplace_back(source, label->GetPositionIndex());
    // A failed lookup is passed on as -1, which empties the label's text and marks it unmapped.
    // Two labels on one position cause a repeated but harmless update.
    for (const auto& [source, n] : positions)
    {
        std::int32_t d = -1;
        if (!GetMappedParamId(source, d, static_cast<std::uint64_t>(n)))
            d = -1;
        UpdateMappedLabels(static_cast<std::int32_t>(source), d, n);
    }
}

void ParamMappingMgr::AddMappingLabel(std::uint32_t source, IMappingLabel* label)
{
    // The list keeps the bare pointer and doesn't own the label, so the label must be removed
    // before it is destroyed. A null label is ignored, and adding one twice lists it twice.
    if (label)
        mMappingLabels[source].push_back(label);
}

void ParamMappingMgr::RemoveMappingLabel(std::uint32_t source, IMappingLabel* label)
{
    const auto found = mMappingLabels.find(source);
    // Removes all entries of this label, even repeated ones. The list may stay behind empty, which
    // UpdateMappedLabels treats like a missing one.
    if (found != mMappingLabels.end())
        found->second.erase(std::remove(found->second.begin(), found->second.end(), label), found->second.end());
}

// --- Selection.

bool ParamMappingMgr::IsMappedToMacro(std::uint32_t id)
{
    std::int32_t d = -1;
    if (!FindMappable(static_cast<std::int32_t>(id)) || !GetMappedParamId(id, d, 0))
        return false;
    // More than one position is what tells a macro from a plain source. Just the first destination
    // is looked at, not the rest of the chain.
    return Desc(d).mNbMapping > 1;
}

bool ParamMappingMgr::IsMappedToNonMappable(std::uint32_t id)
{
    if (!FindMappable(static_cast<std::int32_t>(id)))
        return false;
    std::int32_t d = -1;
    // An unmapped source counts as leading to something non-mappable while controller tab 0 is
    // shown, so callers that need the destination must look it up themselves.
    if (!GetMappedParamId(id, d, 0))
        return mControllerTab == 0;
    return !Desc(d).mMappable;
}

// Leaves three outcomes: a source on a macro clears the selection and gives -1, a source on an
// ordinary parameter is selected and gives its destination, and anything else returns the fallback
// with the selection unchanged.
std::int32_t ParamMappingMgr::SelectParamForMapping(std::uint32_t id, std::int32_t fallback)
{
    if (IsMappedToMacro(id))
    {
        mSelectedMappable = -1;
        return -1;
    }
    std::int32_t d = -1;
    // The lookup is repeated because IsMappedToNonMappable can also be true for an unmapped
    // source, which has no destination to report.
    if (IsMappedToNonMappable(id) && mCurrentSlot < 3 && GetMappedParamId(id, d, 0))
    {
        mSelectedMappable = static_cast<std::int32_t>(id);
        SetFloat(kOriginEdit, ControlParam(kCurrentMapAssignTargetIndex), static_cast<float>(d));
        return d;
    }
    return fallback;
}

// Turns a clicked parameter into the mappable that assignments will act on, then writes that
// mappable's present destination to the target parameter. It returns the selection, or -1 when
// nothing can be assigned.
std::int32_t ParamMappingMgr::SetLastSelectedParam(std::int32_t id)
{
    const MappableEntry* entry = FindMappable(id);
    if (!entry || !Desc(id).mMappable)
        mSelectedMappable = -1;
    else if (Desc(id).mMapAssignable)
        mSelectedMappable = id;
    else if (entry->mNbMapping == 1)
    {
        // A plain source that can't be assigned directly hands the selection to its destination.
        // If it has none, the first free assignable mappable of the current tab is linked to it
        // and selected.
        std::int32_t d = -1;
        if (GetMappedParamId(static_cast<std::uint32_t>(id), d, 0))
            mSelectedMappable = d;
        else
            for (const auto& [s, candidate] : mMappables)
            {
                const ParamDescriptor& desc = Desc(static_cast<std::int32_t>(s));
                std::int32_t none = -1;
                // Free means that its position 0 has no destination, so a mappable already in use
                // is not taken over.
                if (desc.mMappable && desc.mMapAssignable && candidate.mMappedSlot == mControllerTab &&
                    !GetMappedParamId(s, candidate, none, 0))
                {
                    mSelectedMappable = static_cast<std::int32_t>(s);
                    SetMapping(static_cast<std::uint32_t>(id), static_cast<std::int32_t>(s), 0);
                    break;
                }
            }
    }
    else
        mSelectedMappable = -1;

    const std::int32_t target = ControlParam(kCurrentMapAssignTargetIndex);
    if (target != -1)
    {
        std::int32_t t = -1;
        if (mSelectedMappable != -1)
        {
            std::int64_t pos = 0;
            // For a macro the chosen position decides which destination is shown. Item 3 gives
            // position 2; item 0 means no position, so the selection is dropped and the target
            // becomes -1.
            if (entry && entry->mNbMapping > 1)
            {
                const std::int32_t index = ControlParam(kMacroAssignIndexIndex);
                if (index == -1 || GetFloat(index) == 0.f)
                    mSelectedMappable = -1;
                else
                    pos = DiscreteIndex(index) - 1;
            }
            if (mSelectedMappable != -1 && pos >= 0)
                GetMappedParamId(static_cast<std::uint32_t>(mSelectedMappable), t, static_cast<std::uint64_t>(pos));
        }
        SetFloat(kOriginEdit, target, static_cast<float>(t));
    }
    return mSelectedMappable;
}

void ParamMappingMgr::AssignSelectedMappingTo(std::int32_t target)
{
    const MappableEntry* entry = FindMappable(mSelectedMappable);
    if (!entry)
        return;
    const std::int32_t ds = EffectiveSlot(*entry);
    std::int32_t targetSlot = -1;
    // -1 is not a known target, so this method can't be used to clear a mapping.
    const bool known = target != -1 && mParamDescProxy.GetSlotIdFromParamId(static_cast<std::uint32_t>(target), targetSlot);
    // A mappable with a fixed slot accepts targets of that slot alone; with kDestSlotAny a target
    // of any slot will do.
    if (!known || (ds != kDestSlotAny && ds != targetSlot))
        VLOG(LogChannel::kGui, CLog::kWarning, "Cannot assign parameter ", mSelectedMappable, " to parameter ", target,
             " on slot ", ds == kDestSlotAny ? targetSlot : ds);
    else
    {
        std::int32_t pos = 0;
        if (entry->mNbMapping > 1)
        {
            const std::int32_t index = ControlParam(kMacroAssignIndexIndex);
            // A macro without a chosen position has nowhere to store the target, so the method
            // leaves before it touches the target parameter.
            if (index == -1 || GetFloat(index) == 0.f)
                return;
            pos = DiscreteIndex(index) - 1;
        }
        SetMapping(static_cast<std::uint32_t>(mSelectedMappable), target, pos);
    }
    SetFloat(kOriginEdit, ControlParam(kCurrentMapAssignTargetIndex), static_cast<float>(target));
}

// Maps the selector found in slot 0 to the parameter a choice stands for. With steps at 0 that is
// the named parameter itself; with 1, if the name is a plain source leading to B, the selector is
// mapped to B.
bool ParamMappingMgr::FindMappedParamByName(const std::string& selectorName, const std::string& choiceName,
                                            std::int32_t position, std::int32_t steps)
{
    SetFloat(kOriginEdit, ControlParam(kMapAssignModeOnIndex), 0.f);
    std::int32_t m = -1;
    if (!ResolveInSlot(0, selectorName, m))
        return false;
    const MappableEntry* entry = FindMappable(m);
    if (!entry)
        return false;
    // The slot is chosen as in GetMappingChoices, so a name offered there resolves to the same
    // parameter here.
    std::int32_t ds = EffectiveSlot(*entry);
    if (ds == kDestSlotAny)
        ds = entry->mMappedSlot >= 0 ? entry->mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
    std::int32_t d = -1;
    const bool found = ResolveInSlot(ds, choiceName, d);
    // The selector counts as visited from the start, so a chain that leads back to it ends in -1
    // instead of mapping it to itself.
    std::set<std::int32_t> visited{m};
    for (std::int32_t step = 0; step < steps && d != -1 && Desc(d).mMappable; ++step)
    {
        std::int32_t next = -1;
        // A mappable that isn't plain or has no destination can't be followed for the steps still
        // due, and the choice then becomes -1.
        if (!IsPlainSource(d) || !GetMappedParamId(static_cast<std::uint32_t>(d), next, 0) ||
            !visited.insert(d).second)
        {
            d = -1;
            break;
        }
        d = next;
    }
    // With -1 this clears the position. The result tells whether the choice's name was resolved,
    // not whether a destination was stored.
    SetMapping(static_cast<std::uint32_t>(m), d, position);
    if (mHost.HasPresetManager())
        mHost.MarkPresetModified();
    return found;
}

std::uint32_t ParamMappingMgr::GetCurrentMappingPage(std::uint32_t kind)
{
    switch (kind)
    {
    case kMappingKindParam:
        return 0;
    case kMappingKindInstrument:
        // A negative product index becomes a very large unsigned page, which GetMappingChoices
        // rejects as beyond the list.
        return mCurrentSlot < 3 ? static_cast<std::uint32_t>(mSlots[mCurrentSlot].mProductIndex) : 0;
    case kMappingKindSlot:
        return mCurrentSlot;
    default:
        VLOG(LogChannel::kParameters, CLog::kError, "unknown param mapping type", kind);
        throw std::out_of_range("unknown param mapping type" + std::to_string(kind));
    }
}

std::vector<MappingChoice> ParamMappingMgr::GetMappingChoices(std::uint32_t id, bool withPrefix)
{
    std::vector<MappingChoice> choices;
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(id));
    if (mCurrentSlot >= 3 || !entry || !entry->mConfig)
        return choices;
    const MappedParamConfig& config = *entry->mConfig;
    const std::uint32_t page = GetCurrentMappingPage(config.mKind);
    if (page >= config.mDestinations.size())
        return choices;
    // A copy, because the slot's extra destinations and the empty choice are added to it and the
    // shared configuration must stay as it is.
    std::vector<MappingDestination> list = config.mDestinations[page];
    // Indexing the map creates an empty family if the slot has none of this name, so this look-up
    // can change mFamilies.
    for (const std::string& extra : mSlots[mCurrentSlot].mFamilies[config.mName].mExtraDestinations)
    {
        MappingDestination destination;
        destination.mName = extra;
        list.push_back(destination);
    }
    // The empty choice is added last, and not at all when the configuration already places "-"
    // somewhere in its list.
    if (config.mAllowEmpty &&
        std::none_of(list.begin(), list.end(), [](const MappingDestination& d) { return d.mName == "-"; }))
    {
        MappingDestination empty;
        empty.mName = "-";
        list.push_back(empty);
    }
    std::int32_t ds = EffectiveSlot(*entry);
    if (ds == kDestSlotAny)
        ds = entry->mMappedSlot >= 0 ? entry->mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
    for (const MappingDestination& destination : list)
    {
        if (!destination.mSelectable)
            continue;
        if (destination.mName == "-")
        {
            choices.emplace_back("-", "-");
            continue;
        }
        std::int32_t d = -1;
        // Names that the slot's instrument doesn't define are left out, so one list can serve
        // several instruments.
        if (!ResolveInSlot(ds, destination.mName, d))
            continue;
        const std::string prefix = withPrefix && ds >= 0 && ds < 3 ? config.mSlotPrefixes[ds] : std::string();
        const std::string label = prefix + GetMappedParamDisplayName(d, withPrefix);
        // The first text is the name that FindMappedParamByName takes as its choice, the second is
        // what the user sees.
        if (!label.empty())
            choices.emplace_back(destination.mName, label);
    }
    return choices;
}

// Follows plain links from the parameter until it meets a macro and gives its number counted from
// 1. The visited set ends a loop, and number is left alone when the answer is false.
bool ParamMappingMgr::GetMacroNumberOfParam(std::uint32_t id, std::int32_t& number)
{
    std::set<std::uint32_t> visited;
    while (visited.insert(id).second)
    {
        const auto macro = std::find(mMacroIds.begin(), mMacroIds.end(), id);
        if (macro != mMacroIds.end())
        {
            number = static_cast<std::int32_t>(macro - mMacroIds.begin()) + 1;
            return true;
        }
        std::int32_t d = -1;
        if (mCurrentSlot >= 3 || !IsPlainSource(static_cast<std::int32_t>(id)) || !GetMappedParamId(id, d, 0))
            return false;
        id = static_cast<std::uint32_t>(d);
    }
    return false;
}

void ParamMappingMgr::SetEditedMacro(std::int32_t number)
{
    // Item n of "Macro Edited": n x 0.125 for its nine items, and the same item for a shorter list.
    const std::int32_t edited = ControlParam(kMacroEditedIndex);
    BaseParameter* param = edited == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(edited));
    const std::size_t items = param ? param->GetNbItemNames() : 0;
    // With nine items, macro 3 gives 3 / 8 = 0.375. Fewer than two items would divide by zero or
    // less, so the fixed step is used instead.
    const float value = items > 1 ? static_cast<float>(number) / static_cast<float>(items - 1)
                                  : static_cast<float>(number) * 0.125f;
    SetFloat(kOriginEdit, edited, value);
    // Value 0 doesn't count as editing a macro, so selecting it leaves the mark unset, as does a
    // preset that wasn't converted.
    if (mHost.HasPresetManager() && mHost.GetCurrentPresetFlags().mConverted && value > 0.f)
        mMacrosEditedSinceConversion = true;
}

} // namespace WrapperLib
} // namespace Velquin
