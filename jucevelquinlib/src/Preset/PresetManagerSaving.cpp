// The preset manager's saving: the live state into preset files and the preset database, temporary
// preset files, imported presets under names that are free, exports with the additional files.
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

namespace Velquin::JuceVelquinLib {

namespace fs = std::filesystem;

namespace {

const std::string kTempFolder = "tmp";

// Both the save path and PresetFileExists build product folders here, so the display name of a
// product index is part of the on-disk layout: a changed name points to another folder.
std::string ProductFolder(const std::string& presetsFolder, std::int32_t productIndex)
{
    return presetsFolder + "/" + GetProductDisplayName(productIndex);
}

} // namespace

// With a browser the root is the folder that holds its database file; the general presets root
// serves only when there is no browser.
std::string IPresetManager::GetPresetsRoot()
{
    if (Browser())
        return GetFolderPath(Browser()->GetDatabasePath());
    return GetPresetsRootFolder();
}

// Writes the live parameter values under the identity and children of target; the values in target
// itself are not used. Slot 0 saves the whole preset, a higher slot saves that slot as a preset of
// its own.
bool IPresetManager::SavePreset(const PresetData& target, std::int32_t slot, bool makeCurrent)
{
    RequirePresetParamWrapper();
    // Precedes GetCurrentPresetData wherever this code captures the live state, so the capture
    // works on the parameters selected for saving.
    mPresetParamWrapper->SelectParametersForSave();
    PresetData data = mPresetParamWrapper->GetCurrentPresetData(static_cast<std::uint32_t>(slot));
    if (Browser())
        Browser()->OnPresetStored(data);
    // The browser was told of the preset under its live identity; from here on it carries the
    // target's. The children have to be replaced before the save too, because extracting a slot
    // takes the new identity from the child list.
    data.mId = target.mId;
    data.mChildren = target.mChildren;
    data.mNestedChildren = target.mNestedChildren;

    // A failed save ends here, before the current preset or the undo history is touched.
    if (!SavePresetFileAndUpdatePresetList(data, slot, false, makeCurrent))
        return false;
    if (makeCurrent)
    {
        const PresetDataId& current = mCurrentPreset.mId;
        // Compared before SetCurrentPreset, because current refers to the very member that call
        // replaces. Saving under the same name, pack and instrument gives false.
        const bool renamed = current.mName != data.mId.mName || current.mPack != data.mId.mPack ||
                             current.mInstrument != data.mId.mInstrument;
        ScopedPresetLoadUndo undo(*this, renamed);
        // The undo scope opens before this change and ends after it, so it sees both states. The
        // current preset becomes the unconverted data: the slot extraction worked on a copy
        // further down.
        SetCurrentPreset(data, slot);
        undo.End();
    }
    return true;
}

// Works on a copy whose factory flag comes from the sound design mode alone; whatever flag the
// caller set is overridden, and the caller's own preset keeps its flag.
bool IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& preset, std::int32_t slot,
                                                       bool keepVersions, bool reselect)
{
    PresetData saved = preset;
    saved.mId.mIsFactory = IsSoundDesignModeOn(); // sound designers save factory presets
    return SaveSlotAsSinglePreset(saved, slot, keepVersions, reselect);
}

// Has to name the same file that SaveToFile writes, since this is the path recorded in the
// database after a save.
std::string IPresetManager::GetPresetFilePath(const PresetDataId& id) const
{
    return id.GetFilePath(ProductFolder(mPresetsFolder, id.mInstrument));
}

// Common end of the saving paths: extracts the slot, completes the identity, writes the file, and
// only then updates the database and the lists. The caller's preset is not changed.
bool IPresetManager::SaveSlotAsSinglePreset(const PresetData& preset, std::int32_t slot, bool keepVersions,
                                            bool reselect)
{
    PresetData saved = preset;
    // The result is ignored on purpose of the flow: a refused conversion leaves the copy as it
    // was, so slot 0, or a product without slots, is saved whole.
    saved.ConvertPelmiraSlotToPluginSingle(static_cast<std::uint32_t>(slot));
    // Has to follow the conversion, which replaces the whole identity by that of the slot.
    saved.ComputeModeIndex();
    // Still true only when no slot was extracted. The part fields are then refreshed from the
    // children; a slot without a child gives instrument 0 and variation -1.
    if (saved.mId.mInstrument == kHostInstrumentProduct)
    {
        saved.mId.mInstrumentPart1 = saved.GetSlotInstrument(1);
        saved.mId.mInstrumentPart2 = saved.GetSlotInstrument(2);
        saved.mId.mInstrumentPart1VariationIdx = saved.GetSlotModeIndex(1);
        saved.mId.mInstrumentPart2VariationIdx = saved.GetSlotModeIndex(2);
    }
    // Imports can ask to keep the versions they came with; otherwise the copy is stamped, provided
    // there is a wrapper to do it.
    if (!keepVersions && mPresetParamWrapper)
        mPresetParamWrapper->StampProductVersion(saved);

    bool written = false;
    // A playlist preset goes back into the file of the playlist's current entry and not into a
    // product folder, which is why it needs the browser. An empty entry path counts as a failed
    // save.
    if (saved.mId.mPlaylistPreset != 0)
    {
        saved.mId.mPlaylistPresetMappingInitialized = true;
        if (!Browser())
        {
            VLOG(LogChannel::kPreset, CLog::kError, "a playlist preset needs the preset browser to be saved: ", saved.mId.ToString());
        }
        else
        {
            const std::string path = Browser()->GetPlaylistController().GetCurrentEntry().mFilePath;
            written = !path.empty() && saved.SaveToFileFromFullPath(path);
            if (written)
                Browser()->AddOrUpdatePreset(saved.mId, path, 0, true);
        }
    }
    else
    {
        const std::string productFolder = ProductFolder(mPresetsFolder, saved.mId.mInstrument);
        written = saved.SaveToFile(productFolder);
        // The database learns of the preset only once its file exists. Without a browser the file
        // alone makes the save a success.
        if (written && Browser())
            Browser()->AddOrUpdatePreset(saved.mId, GetPresetFilePath(saved.mId), 0, true);
    }

    if (!written)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "could not save to file ", saved.mId.ToString());
        return false;
    }
    if (Browser())
    {
        Browser()->UpdateSmartFilledControllers(false);
        Browser()->UpdatePresetList(true, reselect);
    }
    return true;
}

namespace {

// Writes the preset into the presets root's "tmp" folder, named after the preset, and sets path. A name
// that is not one plain file name is refused (logged) and leaves path alone.
bool WriteTempFile(const std::string& presetsRoot, const PresetData& preset, std::string& path)
{
    // The name becomes the last part of the path below, so a separator in it would lead to another
    // folder.
    if (!IsSafePathPart(preset.mId.mName))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "preset name must be a plain file name : ", preset.mId.ToString());
        return false;
    }
    // The path depends on the name alone, so two presets of one name share a temporary file. It is
    // set before the write and stays set if the write fails: callers must go by the return value.
    path = presetsRoot + "/" + kTempFolder + "/" + preset.mId.mName;
    return PresetData::WritePresetFile(path, preset);
}

} // namespace

bool IPresetManager::SaveCurrentPresetToTempFile(std::string& path)
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectParametersForSave();
    return WriteTempFile(GetPresetsRoot(), mPresetParamWrapper->GetCurrentPresetData(0), path);
}

// Captures the live state and extracts the slot from it. If the extraction is refused, as for slot
// 0, the whole preset is written instead.
bool IPresetManager::SaveSlotToTempFile(std::string& path, std::int32_t slot)
{
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectParametersForSave();
    PresetData data = mPresetParamWrapper->GetCurrentPresetData(static_cast<std::uint32_t>(slot));
    data.ConvertPelmiraSlotToPluginSingle(static_cast<std::uint32_t>(slot));
    return WriteTempFile(GetPresetsRoot(), data, path);
}

// Takes the slot from a preset file instead of the live state, so no parameter wrapper is needed.
// An unreadable file returns false and leaves path alone.
bool IPresetManager::SaveFileSlotToTempFile(std::string& path, std::int32_t slot, const std::string& filePath)
{
    PresetData data;
    if (!PresetData::ReadPresetFile(filePath, data, true, true))
        return false;
    data.ConvertPelmiraSlotToPluginSingle(static_cast<std::uint32_t>(slot));
    return WriteTempFile(GetPresetsRoot(), data, path);
}

// Imports all presets into one pack, that of the first preset. The caller's presets are changed to
// the final pack and names. There is no result: a preset that fails is logged and the others still
// go in.
void IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions)
{
    if (presets.empty())
        return;
    std::string pack = presets.front().mId.mPack;
    // Names come from an archive: a pack or name that is not one plain file name is refused before it
    // reaches the database or the file system.
    if (!IsSafePathPart(pack))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Import : the pack name is not a plain file name : ", presets.front().mId.ToString());
        return;
    }
    if (Browser())
    {
        // One preset already known under its pack and name is enough to move the whole import to a
        // new pack, which keeps it together: with "Keys" taken, everything goes to "Keys_1" if
        // that is free.
        for (const PresetData& preset : presets)
        {
            // The name checks come first so that an unfit name is never used for a lookup.
            if (IsSafePathPart(preset.mId.mName) && IsSafePathPart(preset.mId.mPack) &&
                !Browser()->FindPresetPath(preset.mId, false).empty())
            {
                pack = MakeUniquePackName(pack);
                break;
            }
        }
    }
    for (PresetData& preset : presets)
    {
        // Set before the lookup below, which has to search in the final pack.
        preset.mId.mPack = pack;
        if (!IsSafePathPart(preset.mId.mName))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Import : could not save to file ", preset.mId.ToString());
            continue;
        }
        // Each saved preset enters the database before the next is looked up, so this also catches
        // doubles within the import: a second "Pad" becomes "Pad_1".
        if (Browser() && !Browser()->FindPresetPath(preset.mId, true).empty())
            preset.mId.mName = MakeUniquePresetName(preset.mId.mName);
        preset.mId.mIsFactory = false;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepVersions, false))
            VLOG(LogChannel::kPreset, CLog::kError, "Import : could not save to file ", preset.mId.ToString());
    }
    if (Browser())
        Browser()->UpdateSmartFilledControllers(true);
}

// The list is taken by value, so putting the live state in place of the stored current preset does
// not reach the caller. Only the first entry matching the current pack and name is replaced.
bool IPresetManager::ExportPresets(const std::string& archivePath, std::vector<PresetData> presets)
{
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->SelectParametersForSave();
        const PresetDataId& current = mCurrentPreset.mId;
        for (PresetData& preset : presets)
        {
            if (preset.mId.mPack == current.mPack && preset.mId.mName == current.mName)
            {
                preset = mPresetParamWrapper->GetCurrentPresetData(0); // the live state
                break;
            }
        }
    }
    return Export(archivePath, presets,
                  [this](PresetData& preset, std::vector<FileToExport>& files) { AddPresetSamplesToExport(preset, files); });
}

// Looks for root/product/factory or user folder/pack/name. Unfit names give false without touching
// the disk, and so does a file system error, since the error_code overload does not throw.
bool IPresetManager::PresetFileExists(const PresetDataId& id)
{
    if (!IsSafePathPart(id.mPack) || !IsSafePathPart(id.mName))
        return false;
    const std::string path = ProductFolder(GetPresetsRoot(), id.mInstrument) + "/" +
                             (id.mIsFactory ? kPresetFactory : kPresetUser) + "/" + id.mPack + "/" + id.mName;
    std::error_code error;
    return fs::exists(path, error);
}

// Cuts a number after the last underscore: "Bass_12" gives "Bass" and "Bass_1_2" gives "Bass_1",
// while "Bass_Deep" and "Bass_" stay as they are.
std::string IPresetManager::StripNumericSuffix(const std::string& name)
{
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string::npos)
        return name;
    // A decimal number after blanks and an optional sign, within the 32-bit range.
    const char* text = name.c_str() + underscore + 1;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would make a good
    // number look out of range.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Where long has 64 bits the two comparisons catch a number beyond 32 bits; where it has 32
    // bits ERANGE does.
    if (end == text || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return name;
    return name.substr(0, underscore);
}

// Tries the name without its number first, then numbered ones until one is free. Without a browser
// nothing counts as taken and the stripped name is returned.
std::string IPresetManager::MakeUniquePresetName(const std::string& name)
{
    std::string candidate = StripNumericSuffix(name);
    // Numbered candidates come from the name as given: "Bass_3" whose "Bass" is taken becomes "Bass_3_1".
    for (int n = 1; Browser() && Browser()->PresetNameExists(candidate); ++n)
        candidate = name + "_" + std::to_string(n);
    return candidate;
}

// Same scheme as for preset names, but tested against the pack names: "Keys_2" gives "Keys" if
// free, else "Keys_2_1".
std::string IPresetManager::MakeUniquePackName(const std::string& pack)
{
    std::string candidate = StripNumericSuffix(pack);
    for (int n = 1; Browser() && Browser()->PackNameExists(candidate); ++n)
        candidate = pack + "_" + std::to_string(n);
    return candidate;
}

} // namespace Velquin::JuceVelquinLib
