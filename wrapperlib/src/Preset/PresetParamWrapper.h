#pragma once
// Moves values between a preset and the controller's live parameters, one parameter at a time, and
// decides which parameters take part: those saved in states (when the controller collects or applies
// a host state) or those saved in presets. The descriptors say how a parameter is keyed, which kind of
// value it holds and how values saved by older versions are read. Stream parameters hold the address
// of a feedback stream, which means nothing outside this process: they never take part.
// Thread: message (the controller also collects the host state through it).
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "wrapperlib/src/Preset/IPresetController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class ParamDescriptor;
class InstrumentParamDesc;

// Which parameters take part (bits of ParamDescFlags).
enum PresetParamMode : std::int32_t
{
    kPresetParamsNone = 0,
    kPresetParamsSavedInState = 1,
    kPresetParamsSavedInPreset = 2,
};

// What a converter of values saved by older versions gets for one slot of a preset.
struct PresetConversionContext
{
    const InstrumentParamDesc* mInstrument = nullptr;
    std::string mParamPrefix; // "" for slot 0, "_Slot<n>_" otherwise
    std::uint32_t mSlot = 0;
    JuceVelquinLib::PresetData* mPreset = nullptr;
    JuceVelquinLib::PresetDataId* mSlotId = nullptr;
};

// The product's converter of presets saved by older versions; one per process. This product has no
// such conversion: it changes nothing and answers false.
class VersionnedPresetConverter
{
public:
    static VersionnedPresetConverter& Instance();
    bool Convert(PresetConversionContext& context) { return false; }
};

class PresetParamWrapper : public JuceVelquinLib::IPresetParamWrapper
{
public:
    PresetParamWrapper(JuceVelquinLib::IPresetManager* presetManager, IPresetController* controller);

    // Modes: none; state (origin 1); preset for loading and for saving (origin 4); part edits (origin 2).
    void SelectNoParameters() override;
    void SelectParametersForFullLoad() override;
    void SelectParametersForLoad() override;
    void SelectParametersForSave() override;
    void SelectParametersForPartLoad() override;

    // Rewrites the stored value of a float parameter saved by an older version (versioned items or
    // mappings), in place. A value saved with the current mapping stays as it is.
    void ConvertParameterValue(JuceVelquinLib::PresetData& preset, std::uint32_t id) override;
    bool ConvertSlotValues(JuceVelquinLib::PresetData& preset, std::uint32_t slot) override;
    // Sets the parameter from the preset, or to its default when the preset has no value for it.
    // False when the controller refused the value.
    bool ApplyParameterValue(JuceVelquinLib::PresetData& preset, std::uint32_t id) override;
    void StoreParameterValue(JuceVelquinLib::PresetData& preset, std::uint32_t id) override;
    std::string GetParameterLabel(std::uint32_t id) override;
    std::string GetParameterName(std::uint32_t id) override;
    std::int32_t GetParameterPart(std::uint32_t id) override;
    // Slot 0 lists every slot in use; internal parameters first, then host parameters, per slot.
    std::vector<std::uint32_t> GetParameterIds(std::uint32_t slot) override;
    // This product's version text for its own index; another product's description version.
    std::string GetProductVersion(std::uint32_t productIndex) override;

    std::int32_t GetMode() const { return mMode; }
    std::int32_t GetOrigin() const { return mOrigin; }

private:
    // The descriptor and the slot, or the preset key, of a parameter; false when the parameter's slot is unknown.
    bool Describe(std::uint32_t id, const ParamDescriptor*& descriptor, std::int32_t& slot) const;
    bool Describe(std::uint32_t id, const ParamDescriptor*& descriptor, std::string& key) const;
    // The parameter's current float value (-1 when it is not a float or there is no parameter).
    float GetCurrentFloat(std::uint32_t id) const;
    bool Set(std::uint32_t id, const ParamValue& value);

    IPresetController* mController; // not owned
    std::int32_t mMode = kPresetParamsNone;
    std::int32_t mOrigin = 4;
};

} // namespace WrapperLib
} // namespace Velquin
