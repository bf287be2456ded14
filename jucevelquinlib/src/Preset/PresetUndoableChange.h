#pragma once
// The undo record of a preset load: the whole preset before and after the load, the modified mark
// before it and the playlist entries selected before and after. Undo and redo load the preset again
// and select its playlist entry; undoing a load of a modified preset marks it modified again.
// Thread: message.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/UndoableChange.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

class PresetUndoableChange : public UndoableChange
{
public:
    // slot 0 is a load of the whole preset, n >= 1 a load into slot n of a multi preset; it only names the
    // step, since before and after are whole presets.
    PresetUndoableChange(IPresetManager* presetManager, bool modifiedBefore, PresetData before, PresetData after,
                         std::int32_t slot, std::string beforeEntryPath, std::string afterEntryPath);

    // Both throw std::runtime_error without the preset browser, once the preset is loaded.
    bool Redo() override;
    bool Undo() override;
    bool IsPresetLoad() const override { return true; }

    const PresetData& GetBefore() const { return mBefore; }
    const PresetData& GetAfter() const { return mAfter; }

private:
    void LoadAndSelect(const PresetData& preset, const std::string& entryPath);

    IPresetManager* mPresetManager; // not owned
    PresetData mBefore;
    PresetData mAfter;
    bool mModifiedBefore;
    std::string mBeforeEntryPath;
    std::string mAfterEntryPath;
};

} // namespace Velquin::JuceVelquinLib
