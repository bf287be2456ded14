#pragma once
// The bridge between preset records and the live parameters. The implementation knows the parameters;
// this interface fixes the order of the operations and builds on them: taking the current values into a
// preset, applying a preset with conversion of values saved by older versions, copying one part onto
// another, and stamping the product version into a preset's identities.
// Thread: message thread (the preset manager's).
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

// The version text this product writes into the presets it saves.
extern const std::string kPluginProductVersion; // "1.0.0.2146"

class IPresetParamWrapper
{
public:
    explicit IPresetParamWrapper(IPresetManager* presetManager)
        : mPresetManager(presetManager)
    {
    }
    virtual ~IPresetParamWrapper() = default;

    // Choose which parameters GetParameterIds lists for the operations that follow.
    virtual void SelectNoParameters() {}
    virtual void SelectParametersForFullLoad() {}
    virtual void SelectParametersForLoad() {}
    virtual void SelectParametersForSave() {}
    virtual void SelectParametersForPartLoad() {}
    // Convert values saved by an older product version, in place in the preset.
    virtual void ConvertParameterValue(PresetData& preset, std::uint32_t id) {}
    virtual bool ConvertSlotValues(PresetData& preset, std::uint32_t slot) { return false; }
    // Set the parameter from the preset (false when the parameter refused the value) / store its current
    // value into the preset (slot-prefixed above 0).
    virtual bool ApplyParameterValue(PresetData& preset, std::uint32_t id) = 0;
    virtual void StoreParameterValue(PresetData& preset, std::uint32_t id) = 0;
    virtual std::string GetParameterLabel(std::uint32_t id) = 0;
    virtual std::string GetParameterName(std::uint32_t id) = 0; // the key of the parameter in presets
    virtual std::int32_t GetParameterPart(std::uint32_t id) = 0;
    // The selected parameters of a slot; slot 0 lists every slot.
    virtual std::vector<std::uint32_t> GetParameterIds(std::uint32_t slot) = 0;
    // kPluginProductVersion for this product, the major version of another product, "0" beyond the table.
    virtual std::string GetProductVersion(std::uint32_t productIndex);

    // The manager's current preset with the current values of the slot's parameters.
    PresetData GetCurrentPresetData(std::uint32_t slot);
    std::vector<std::uint32_t> GetSlotIdsOfKind(std::int32_t kind, std::uint32_t slot);
    // An empty preset with the current values of one part's parameters of the slot.
    PresetData GetPresetDataForSlots(std::int32_t kind, std::uint32_t slot);
    // Applies the preset's values to the parameters, converting values of older versions first unless the
    // slot's identity has no name or no pack. Every value is tried; false when one was refused.
    bool ApplyPresetData(const std::vector<std::uint32_t>& ids, PresetData& preset, std::uint32_t slot);
    // The identity a part copy gives its values: the edited slot's child in a host-instrument preset, else
    // the current preset's.
    PresetDataId GetPartCopyIdentity();
    // Copies the current values of part a of the slot onto part b; false, with nothing written, when the
    // identity's product has no parts.
    bool CopyPartValues(std::int32_t sourcePart, std::int32_t destinationPart, std::uint32_t slot);
    void StampProductVersion(PresetData& preset);

protected:
    // Every id in order, whatever the answers; false when one value was refused.
    bool ApplyParameterValues(const std::vector<std::uint32_t>& ids, PresetData& preset);

    IPresetManager* mPresetManager; // not owned; the manager owns the wrapper
};

} // namespace Velquin::JuceVelquinLib
