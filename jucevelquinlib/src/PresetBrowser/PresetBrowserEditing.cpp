// Editing a preset's information: the file is renamed, moved and rewritten, then the row follows.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// Applies an edit to one preset in both places that hold it, the file on disk and its catalogue
// row. Everything that can refuse the edit is checked first, against the row, the file and the
// target path. Then the preset is written to its target, the old file is removed if the path
// changed, the model and preset manager are told if this preset is the current one, and the row is
// updated last.
constexpr char kUpdatePreset[] = "[ Velquin::JuceVelquinLib::PresetBrowserController::updatePreset ] ";

// The target of a rename does not exist yet, which weakly_canonical accepts. If resolving fails,
// the path comes back as given.
std::string Canonical(const fs::path& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return (error ? path : canonical).string();
}

} // namespace

// Returns false with the row untouched when a check or the write fails. A folder that cannot be
// created or an old file that cannot be removed is only logged.
bool PresetBrowserController::updatePreset(const PresetEditInfo& info, const std::string& keyText, bool applyComment,
                                           bool applyCharacteristics, bool applyTags)
{
    const std::int64_t key = std::strtoll(keyText.c_str(), nullptr, 10);
    Database& db = mModel.GetDatabase();
    std::vector<std::string> row;
    db.execute("SELECT file_path, sound_designer, favorite FROM Preset_Id WHERE key_id = ?", {key}, StringListCallback,
               &row);
    // One row gives its three columns as three strings, so any other size means that the key found
    // no preset.
    if (row.size() != 3)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Preset not found in DB. key_id=", keyText);
        return false;
    }
    std::error_code error;
    if (!fs::is_regular_file(row[0], error))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Preset path not exiting. key_id=", keyText);
        return false;
    }
    // Current, old and target paths are compared as text below, so each goes through Canonical
    // first.
    const std::string fullPath = Canonical(row[0]);
    // These are the names linked to the preset in the catalogue. With their flags set they replace
    // the file's own lists, and an empty result clears them.
    std::vector<std::string> characteristics;
    db.execute("SELECT DISTINCT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON "
               "pc.characteristic_key = c.key_id WHERE pc.preset_key = ?",
               {key}, StringListCallback, &characteristics);
    std::vector<std::string> tags;
    db.execute("SELECT DISTINCT ta.name FROM Tags ta INNER JOIN Preset_Tags pt ON pt.tag_key = ta.key_id WHERE "
               "pt.preset_key = ?",
               {key}, StringListCallback, &tags);
    PresetData preset;
    // The whole preset is read because the same object is written back: what the edit does not
    // touch is carried over.
    if (!PresetData::ReadPresetFile(fullPath, preset, true, true))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "Error Can't read preset File ", fullPath);
        return false;
    }
    PresetDataId& id = preset.mId;
    if (mPresetManager && mPresetManager->IsSoundDesignModeOn())
        id.mIsFactory = true;
    bool isCurrent = false;
    if (id.mPlaylistPreset == 0)
    {
        if (!mModel.mCurrentPresetPath.empty() && fs::exists(mModel.mCurrentPresetPath, error))
            isCurrent = Canonical(mModel.mCurrentPresetPath) == fullPath;
    }
    else if (mPresetManager)
    {
        // A playlist entry loads its preset without a current row: the loaded preset is the manager's.
        const PresetDataId current = mPresetManager->GetCurrentPreset().mId;
        // Must run while id still holds the old name and pack, since these identify the loaded
        // preset, for example "User/Pads/Warm".
        const auto relative = [](const PresetDataId& preset) {
            return (fs::path(preset.mIsFactory ? "Factory" : "User") / preset.mPack / preset.mName).string();
        };
        isCurrent = current.mPlaylistPreset != 0 && relative(current) == relative(id);
    }

    // Name and pack are parts of the path: an unsafe one, or a place another file holds, is refused
    // before anything changes.
    const std::string name = info.mName.empty() ? id.mName : info.mName;
    const std::string pack = info.mPackName.empty() ? id.mPack : info.mPackName;
    const bool packChanged = pack != id.mPack;
    if (!IsSafePathPart(name) || !IsSafePathPart(pack))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Refused name or pack: ", name, " / ", pack);
        return false;
    }
    // With a new pack the folder is rebuilt from root, product, factory flag and pack; a rename
    // alone stays in the file's present folder.
    const fs::path folder = packChanged ? fs::path(GetPresetsRoot()) / GetProductDisplayName(id.mInstrument) /
                                              (id.mIsFactory ? "Factory" : "User") / pack
                                        : fs::path(fullPath).parent_path();
    const std::string target = Canonical(folder / name);
    // An unchanged path is the preset's own file, so it is rewritten in place and not taken for a
    // clash.
    if (target != fullPath && fs::exists(target, error))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Another preset is already at ", target);
        return false;
    }

    id.mName = name;
    id.mPack = pack;
    // An empty designer or type means no change, as with name and pack above.
    if (!info.mSoundDesigner.empty())
        id.mDesigner = info.mSoundDesigner;
    if (!info.mTypeName.empty())
        id.mType = info.mTypeName;
    if (applyCharacteristics)
        id.mCharacteristics = characteristics;
    if (applyTags)
        id.mTags = tags;
    id.mDate = mModel.Now();
    if (applyComment)
        id.mComment = info.mComment;

    fs::create_directories(folder, error);
    if (error)
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, error.message());
    // Written before the old file is removed, so a failed write to a new path leaves the old file
    // there.
    if (!PresetData::WritePresetFile(target, preset))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Cannot write preset ", target);
        return false;
    }
    // The row moves only once the file is in its new place.
    if (target != fullPath && !fs::remove(fullPath, error))
        CLog::Log(LogChannel::kPreset, CLog::kError, kUpdatePreset, "Cannot remove ", fullPath, ": ", error.message());

    if (isCurrent && id.mInstrument != 0)
    {
        mModel.mCurrentPresetId = id;
        mModel.mCurrentPresetPath = target;
        // No list row has index -1, so OnFavoriteToggled matches none as current.
        mModel.mCurrentRow = -1;
        mModel.ClearPendingRow();
    }
    if (isCurrent && mBrowserAttached && mPresetManager)
        mPresetManager->SetCurrentPresetId(id, GetCurrentProductIndex());
    // The edit moves its own preset in the order alone.
    const bool kept = KeepOrderEdits();
    const std::uint64_t time = GetFileTimeInSeconds(target, id.mDate);
    // An edit of several presets whose favourites differ leaves each its own flag.
    id.mIsFavorite = info.mFavorite.empty() ? row[2] == "1" : info.mFavorite == "1";
    // Without a new designer the row keeps its key: "7" in row[1] gives 7.
    const std::int64_t designer = info.mSoundDesigner.empty() ? std::strtoll(row[1].c_str(), nullptr, 10)
                                                              : GetOrAddSoundDesigner(info.mSoundDesigner);
    UpdatePresetRow(key, id, GetOrAddType(id.mType), designer, GetOrAddPack(id.mPack, id.mIsFactory),
                    GetOrAddVariation(id.mModeIndex, id.mInstrument, false),
                    GetOrAddVariation(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false),
                    GetOrAddVariation(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false), time,
                    id.mPlaylistPreset != 0, NormalizePath(target), false);
    // Takes the state read before the row was updated, so the two calls must stay on either side
    // of UpdatePresetRow.
    NoteOrderEdit(kept, key);
    return true;
}

} // namespace Velquin::JuceVelquinLib
