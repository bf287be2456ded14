#pragma once
// The preset that the browser has prepared for loading into one slot, until it is loaded or dropped.
// Loading takes two steps, so that the caller can report a failed preparation before anything of the
// current preset changes: InitPresetToLoad reads and checks the file, LoadPreparedPreset loads it.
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
    // Results of InitPresetToLoad.
    static constexpr std::int32_t kPrepared = 0;
    static constexpr std::int32_t kFileNotOpened = 1; // slot 0 only
    static constexpr std::int32_t kFileNotRead = 2;   // unreadable, or made by a newer major version

    // Prepares the file for the slot (0: the whole preset, n: slot n of a multi preset) and records the
    // state before the load for undo. A missing file for slot n prepares the current preset without slot
    // n. For slot n the current preset is reported modified at once. Only regular files are read; a slot
    // outside 0..2, or a missing file for a slot the current preset does not have, prepares nothing
    // (kFileNotRead). Throws nothing.
    std::int32_t InitPresetToLoad(std::int32_t slot, const std::string& path, std::int32_t productIndex,
                                  bool checkAgainstFileSystem, bool markModified);
    // Loads what InitPresetToLoad prepared through the preset manager, then resets; nothing after a
    // failed preparation.
    void LoadPreparedPreset();

    // While a preset is prepared, its name and pack are set.
    bool HasPreparedPreset() const { return !mPresetToLoad.mId.mName.empty() && !mPresetToLoad.mId.mPack.empty(); }

private:
    // The major version before the version text's first '.' is not above the product's.
    bool IsVersionAccepted(const PresetDataId& id) const;
    // Drops the preparation and its undo record; answers the result.
    std::int32_t Refuse(std::int32_t result);
    void ReportSlotModified();

public:
    IPresetManager* mPresetManager; // the owner
    PresetData mPresetToLoad;
    std::string mLastLoadedPath;
    std::int32_t mSlot = 0;
    std::string mPath;
    bool mMarkModified = false;
};

} // namespace Velquin::JuceVelquinLib
