/*
 * Moves values between preset records and the live parameters through the store, convert and apply
 * hooks that a derived class supplies. Taking values loops over the listed ids and stores each
 * into a preset; applying converts, stamps versions and then sets the parameters. A part copy
 * chains both: it takes one part into a temporary preset, has PresetData convert it to the other
 * part and applies the result. The Select methods must have chosen the listed ids beforehand.
 */
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

namespace Velquin::JuceVelquinLib {

const std::string kPluginProductVersion = "1.0.0.2146";

std::string IPresetParamWrapper::GetProductVersion(std::uint32_t productIndex)
{
    if (productIndex == static_cast<std::uint32_t>(GetCurrentProductIndex()))
        return kPluginProductVersion;
    // A negative instrument cast to unsigned lands here too: -1 arrives as 4294967295 and gets "0"
    // instead of reaching the product table.
    if (productIndex >= static_cast<std::uint32_t>(kProductCount))
        return "0";
    return std::to_string(GetProductMajorVersion(static_cast<int>(productIndex)));
}

PresetData IPresetParamWrapper::GetCurrentPresetData(std::uint32_t slot)
{
    // The values go into a local copy; whatever the listed ids do not overwrite stays as the
    // manager's preset has it.
    PresetData preset = mPresetManager->GetCurrentPreset();
    for (std::uint32_t id : GetParameterIds(slot))
        StoreParameterValue(preset, id);
    return preset;
}

std::vector<std::uint32_t> IPresetParamWrapper::GetSlotIdsOfKind(std::int32_t kind, std::uint32_t slot)
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : GetParameterIds(slot))
        if (GetParameterPart(id) == kind)
            ids.push_back(id);
    return ids;
}

PresetData IPresetParamWrapper::GetPresetDataForSlots(std::int32_t kind, std::uint32_t slot)
{
    PresetData preset;
    for (std::uint32_t id : GetSlotIdsOfKind(kind, slot))
        StoreParameterValue(preset, id);
    return preset;
}

bool IPresetParamWrapper::ApplyParameterValues(const std::vector<std::uint32_t>& ids, PresetData& preset)
{
    bool applied = true;
    // The call stands left of && so that it runs even after a refusal; the other way round, the
    // first false would skip the remaining ids.
    for (std::uint32_t id : ids)
        applied = ApplyParameterValue(preset, id) && applied;
    return applied;
}

bool IPresetParamWrapper::ApplyPresetData(const std::vector<std::uint32_t>& ids, PresetData& preset,
                                          std::uint32_t slot)
{
    // Slots count from 1, so slot 2 looks at mChildren[1]; the size test must come before the
    // indexing. Slot 0, or a slot without a child, takes the converting path.
    if (slot >= 1 && preset.mChildren.size() >= slot &&
        (preset.mChildren[slot - 1].mName.empty() || preset.mChildren[slot - 1].mPack.empty()))
    {
        return ApplyParameterValues(ids, preset);
    }
    for (std::uint32_t id : ids)
        ConvertParameterValue(preset, id);
    ConvertSlotValues(preset, slot);
    // Stamping must follow the conversions, because it overwrites the saved versions that tell how
    // old the values are.
    StampProductVersion(preset);
    return ApplyParameterValues(ids, preset);
}

bool IPresetParamWrapper::CopyPartValues(std::int32_t sourcePart, std::int32_t destinationPart, std::uint32_t slot)
{
    PresetData preset = GetPresetDataForSlots(sourcePart, slot);
    if (slot >= 1)
    {
        // A multi preset, so that slot 2 can be taken out as well as slot 1 and the values lose their
        // slot prefix.
        preset.mId.mInstrument = kHostInstrumentProduct;
        preset.mId.mMulti = 1;
        preset.mChildren.resize(2);
        preset.mNestedChildren.resize(2);
        preset.ConvertPelmiraSlotToPluginSingle(slot);
    }
    preset.mId = GetPartCopyIdentity();
    // A refused conversion (a product whose presets have no parts) would apply nothing of part a and
    // reset part b to its defaults; a part copied onto itself keeps its values either way.
    if (!preset.ConvertPresetChildXToChildY(sourcePart, destinationPart) && sourcePart != destinationPart)
        return false;
    preset.ConvertPresetToPelmiraSlot(slot, 2);
    return ApplyPresetData(GetSlotIdsOfKind(destinationPart, slot), preset, slot);
}

PresetDataId IPresetParamWrapper::GetPartCopyIdentity()
{
    const PresetData current = mPresetManager->GetCurrentPreset();
    const std::int32_t currentSlot = mPresetManager->GetCurrentSlot();
    // Testing for at least 1 before the cast keeps 0 or a negative slot from wrapping to a huge
    // index.
    if (current.mId.mInstrument == kHostInstrumentProduct && currentSlot >= 1 &&
        current.mChildren.size() >= static_cast<std::size_t>(currentSlot))
        return current.mChildren[static_cast<std::size_t>(currentSlot) - 1];
    return current.mId;
}

void IPresetParamWrapper::StampProductVersion(PresetData& preset)
{
    preset.mId.mVersion = GetProductVersion(static_cast<std::uint32_t>(preset.mId.mInstrument));
    // Each identity is stamped by its own instrument, so a child of another product gets just that
    // product's major version.
    for (PresetDataId& child : preset.mChildren)
        child.mVersion = GetProductVersion(static_cast<std::uint32_t>(child.mInstrument));
    for (auto& list : preset.mNestedChildren)
        for (PresetDataId& part : list)
            part.mVersion = GetProductVersion(static_cast<std::uint32_t>(part.mInstrument));
}

} // namespace Velquin::JuceVelquinLib
