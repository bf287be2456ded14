#pragma once
// The preset that the browser has prepared for loading into one slot, until it is loaded or dropped.
// The preset manager owns the one loader; a conversion between single and multi drops what it holds.
// Thread: message.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

class PresetLoader
{
public:
    explicit PresetLoader(IPresetManager* presetManager)
        : mPresetManager(presetManager)
    {
    }
    virtual ~PresetLoader() = default;
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    // Drops the prepared preset; the path of the last loaded file is kept.
    void Reset()
    {
        mPresetToLoad = PresetData();
        mPath.clear();
        mSlot = 0;
        mMarkModified = false;
    }
    // While a preset is prepared, its name and pack are set.
    bool HasPreparedPreset() const { return !mPresetToLoad.mId.mName.empty() && !mPresetToLoad.mId.mPack.empty(); }

    IPresetManager* mPresetManager; // the owner
    PresetData mPresetToLoad;
    std::string mLastLoadedPath;
    std::int32_t mSlot = 0;
    std::string mPath;
    bool mMarkModified = false;
};

} // namespace Velquin::JuceVelquinLib
