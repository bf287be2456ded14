#pragma once
// The preset manager, as far as the preset-parameter wrapper reads it: the current preset (identity,
// slots and parts; its values are collected from the live parameters on demand) and the slot being
// edited. The manager's operations are added by the code that owns presets at run time.
// Thread: message thread (the controller also reads it from host threads while collecting a state).
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>

namespace Velquin::JuceVelquinLib {

class IPresetManager
{
public:
    virtual ~IPresetManager() = default;

    const PresetData& GetCurrentPreset() const { return mCurrentPreset; }
    std::int32_t GetCurrentSlot() const { return mCurrentSlot; }

protected:
    PresetData mCurrentPreset;
    std::int32_t mCurrentSlot = 0; // 0, 1 or 2
};

} // namespace Velquin::JuceVelquinLib
