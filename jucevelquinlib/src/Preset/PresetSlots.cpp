// Multi presets of the host-instrument product: placing a preset into a slot, taking a slot out,
// emptying a slot, and moving the values of one part to another. Each conversion checks everything it
// needs before it changes anything, so a refusal leaves the preset as it was.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetInternal.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace Velquin::JuceVelquinLib {

using namespace PresetInternal;

namespace {

const std::string kHardwareMapped = "__HW_Mapped__";
constexpr std::uint32_t kNoControl = 0xFFFFFFFFu; // -1
constexpr std::uint32_t kSlot2ControlShift = 20;

// Slot 2 keeps hardware-mapping control indexes 20 higher. Values shorter than four bytes hold no index
// and are left as they are.
void ShiftHardwareMapping(const std::string& plainName, std::string& value, bool up)
{
    std::uint32_t control = 0;
    // The -1 mark has to be left alone: shifted up by 20 it would wrap to 19 and look like a real
    // control.
    if (!BeginsWith(plainName, kHardwareMapped) || !ReadLe32(value, control) || control == kNoControl)
        return;
    value = Le32Text(up ? control + kSlot2ControlShift : control - kSlot2ControlShift); // wraps, never overflows
}

// Rebuilds both value maps: a value whose name `rename` maps to a new name stays under it (string values
// then pass through `adjust` with that new name), the others are dropped. Values are taken in key order.
template <typename Rename, typename Adjust>
void RemapValues(PresetData& preset, Rename rename, Adjust adjust)
{
    // The maps are moved out first so that renamed entries never mix with those still to be
    // visited. A moved-from map has no guaranteed content, hence the clear calls.
    std::map<std::string, float> values = std::move(preset.mValues);
    std::map<std::string, std::string> strings = std::move(preset.mStringValues);
    preset.mValues.clear();
    preset.mStringValues.clear();
    for (auto& [name, value] : values)
        if (std::optional<std::string> renamed = rename(name))
            preset.mValues[*renamed] = value;
    for (auto& [name, value] : strings)
    {
        if (std::optional<std::string> renamed = rename(name))
        {
            // Runs before the move, while value still holds the text to adjust.
            adjust(*renamed, value);
            preset.mStringValues[*renamed] = std::move(value);
        }
    }
}

// An empty result tells RemapValues to drop the value. With from "A." and to "B.", "A.Gain"
// becomes "B.Gain" and "C.Gain" is dropped.
std::optional<std::string> Replaced(const std::string& name, const std::string& from, const std::string& to)
{
    if (!BeginsWith(name, from))
        return std::nullopt;
    return to + name.substr(from.size());
}

std::string SlotsMessage(std::uint32_t slot, std::size_t children)
{
    return "Cannot get instrument on slot " + std::to_string(slot) + " - only " + std::to_string(children) +
           " slots availables";
}

} // namespace

namespace PresetInternal {

std::string SlotPrefix(std::uint32_t slot)
{
    return GetProductPartPrefix(static_cast<int>(slot), kHostInstrumentProduct).mPrefix;
}

} // namespace PresetInternal

// Slot 0 is the preset itself and slot n is child n - 1. A slot without a child is logged and
// gives 0.
std::int32_t PresetData::GetSlotInstrument(std::uint32_t slot) const
{
    if (slot == 0)
        return mId.mInstrument;
    if (slot <= mChildren.size())
        return mChildren[slot - 1].mInstrument;
    CLog::Log(LogChannel::kPreset, CLog::kInfo, SlotsMessage(slot, mChildren.size()));
    return 0;
}

std::int32_t PresetData::GetSlotModeIndex(std::uint32_t slot) const
{
    if (slot == 0)
        return mId.mModeIndex;
    // A child's negative index is raised to 0, so for slots from 1 up the result -1 means only
    // that the slot does not exist. Slot 0 returns its index unchanged.
    if (slot <= mChildren.size())
        return std::max(mChildren[slot - 1].mModeIndex, 0);
    CLog::Log(LogChannel::kPreset, CLog::kInfo, SlotsMessage(slot, mChildren.size()));
    return -1;
}

// Wraps a preset as one slot of a new host preset: its identity becomes a child, its children move
// one level down, and its values get the slot's prefix. The other slot is left with a default
// identity.
bool PresetData::ConvertPresetToPelmiraSlot(std::uint32_t slot, std::int32_t multi)
{
    if (slot == 0)
    {
        CLog::Log(LogChannel::kPreset, CLog::kInfo, "Cannot load a preset on slot 0 ", mId.ToString());
        return false;
    }
    if (slot > 2)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot convert on slot bigger than 2 (pelmira slots nb)", mId.ToString());
        return false;
    }
    // Moved out because the host identity and the child entry are both built from it, and the
    // child lists are reset next.
    PresetDataId former = std::move(mId);
    std::vector<PresetDataId> formerChildren = std::move(mChildren);
    mChildren.assign(2, PresetDataId());
    mNestedChildren.assign(2, std::vector<PresetDataId>());
    // The host preset starts as a copy of the former identity, so the name and pack carry over;
    // only the product, multi and part fields change below.
    mId = former;
    if (slot == 1)
    {
        mId.mInstrumentPart1 = former.mInstrument;
        mId.mInstrumentPart1VariationIdx = former.mModeIndex;
    }
    else
    {
        mId.mInstrumentPart2 = former.mInstrument;
        mId.mInstrumentPart2VariationIdx = former.mModeIndex;
    }
    mId.mInstrument = kHostInstrumentProduct;
    mId.mMulti = multi;
    // Comes last of the uses of former, whose contents are given away here.
    mChildren[slot - 1] = std::move(former);
    mNestedChildren[slot - 1] = std::move(formerChildren);

    const std::string prefix = SlotPrefix(slot);
    // The rename never returns an empty result, so no value is dropped.
    RemapValues(
        *this, [&](const std::string& name) { return std::optional<std::string>(prefix + name); },
        [&](const std::string& name, std::string& value) {
            // The prefix is cut off again because the mapping test looks at the start of the plain
            // name. Control 5 becomes 25 in slot 2.
            if (slot == 2)
                ShiftHardwareMapping(name.substr(prefix.size()), value, true);
        });
    return true;
}

// The way back from a slot to a preset of its own: the child's identity becomes the preset's, and
// only values with the slot's prefix stay, without it. Values of the other slot and of the host
// itself are lost, so callers that still need them pass a copy.
bool PresetData::ConvertPelmiraSlotToPluginSingle(std::uint32_t slot)
{
    if (slot == 0)
    {
        CLog::Log(LogChannel::kPreset, CLog::kInfo, "Cannot convert slot 0 (Not supported) - ", mId.ToString());
        return false;
    }
    if (mId.mInstrument != kHostInstrumentProduct)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Can convert ONLY pelmira - ", mId.ToString());
        return false;
    }
    // A host preset that is not a multi has only slot 1 to give.
    if (mId.mMulti == 0 && slot != 1)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot convert slot ", slot, " as the current slot is a Single - ", mId.ToString());
        return false;
    }
    if (mChildren.size() < slot)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Trying to extract slot ", slot, " to single when preset only has ", mChildren.size(),
             " children - ", mId.ToString());
        return false;
    }
    // A preset of an archive without part lists (class version 2 and older) has no parts in its slots.
    std::vector<PresetDataId> parts;
    // Taken before the lists are overwritten below; an absent list leaves the parts empty.
    if (slot <= mNestedChildren.size())
        parts = std::move(mNestedChildren[slot - 1]);
    // Has to precede the next assignment, which replaces the list this child is read from.
    mId = mChildren[slot - 1];
    mChildren = std::move(parts);
    mNestedChildren.resize(mChildren.size());

    const std::string prefix = SlotPrefix(slot);
    RemapValues(
        *this, [&](const std::string& name) { return Replaced(name, prefix, ""); },
        [&](const std::string& plain, std::string& value) {
            // Undoes the shift made when a preset was placed in slot 2: control 25 becomes 5
            // again. The name arrives here already without its prefix.
            if (slot == 2)
                ShiftHardwareMapping(plain, value, false);
        });
    return true;
}

// Empties the slot but keeps its place in the child list, so the other slots keep their numbers:
// after removing slot 1, slot 2 is still child 1. Values without the slot's prefix stay.
bool PresetData::RemoveSlot(std::uint32_t slot)
{
    if (slot == 0)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "This preset is a Single - cannot remove slot - ", mId.ToString());
        return false;
    }
    if (mId.mInstrument != kHostInstrumentProduct)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Can remove slot ONLY on pelmira - ", mId.ToString());
        return false;
    }
    if (mChildren.size() < slot)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Trying to remove slot ", slot, " when preset only has ", mChildren.size(),
             " children - ", mId.ToString());
        return false;
    }
    if (slot == 1)
    {
        // The same pair, 0 and -1, that the slot getters give for a slot that does not exist.
        mId.mInstrumentPart1 = 0;
        mId.mInstrumentPart1VariationIdx = -1;
    }
    else if (slot == 2)
    {
        mId.mInstrumentPart2 = 0;
        mId.mInstrumentPart2VariationIdx = -1;
    }
    mChildren[slot - 1] = PresetDataId();
    // The part lists can be shorter than the child list, so the index needs its own check.
    if (slot <= mNestedChildren.size())
        mNestedChildren[slot - 1].clear();

    const std::string prefix = SlotPrefix(slot);
    // erase returns the next entry; advancing the old iterator after it would be invalid.
    for (auto it = mValues.begin(); it != mValues.end();)
        it = BeginsWith(it->first, prefix) ? mValues.erase(it) : std::next(it);
    for (auto it = mStringValues.begin(); it != mStringValues.end();)
        it = BeginsWith(it->first, prefix) ? mStringValues.erase(it) : std::next(it);
    return true;
}

// Renames the values of one part to another's prefix and drops all that do not start with the
// source prefix, including those the destination had. The identity and the children are not
// changed.
bool PresetData::ConvertPresetChildXToChildY(std::int32_t sourcePart, std::int32_t destinationPart)
{
    if (sourcePart == destinationPart)
    {
        CLog::Log(LogChannel::kPreset, CLog::kInfo, "Do not convert when src and dest are identical");
        return false;
    }
    // Parts count from 0 and the prefix table from 1, so 1 is added below; at the largest value
    // that would overflow a signed integer.
    if (sourcePart == std::numeric_limits<std::int32_t>::max() ||
        destinationPart == std::numeric_limits<std::int32_t>::max())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot convert part ", sourcePart, " to part ", destinationPart, " - ",
             mId.ToString());
        return false;
    }
    if (GetProductPartPrefix(0, mId.mInstrument).mPrefix.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot convert slot when no instrument specified - ", mId.ToString());
        return false;
    }
    // Part 0 uses prefix index 1, since index 0 stands for the preset as a whole.
    const std::string source = GetProductPartPrefix(sourcePart + 1, mId.mInstrument).mPrefix;
    const std::string destination = GetProductPartPrefix(destinationPart + 1, mId.mInstrument).mPrefix;
    // String values keep their content here; only their names change.
    RemapValues(
        *this, [&](const std::string& name) { return Replaced(name, source, destination); },
        [](const std::string&, std::string&) {});
    return true;
}

} // namespace Velquin::JuceVelquinLib
