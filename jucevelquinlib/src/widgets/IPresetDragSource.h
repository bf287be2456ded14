#pragma once
// What a drop target reads from a component whose presets are being dragged (the preset result list, the
// playlist views): how many, the presets read from their files, and the one file when only one is dragged.
// Thread: message.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetDragSource
{
public:
    virtual int GetDraggedPresetCount() const = 0;
    // Presets whose file cannot be read are left out (and logged).
    virtual std::vector<PresetData> GetDraggedPresets() const = 0;
    // The file of the dragged preset when exactly one is dragged, else empty.
    virtual std::string GetDraggedPresetPath() const { return std::string(); }

protected:
    ~IPresetDragSource() = default;
};

} // namespace Velquin::JuceVelquinLib
