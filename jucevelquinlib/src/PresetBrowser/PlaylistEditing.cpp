// Editing playlists: creating, naming, renaming and deleting them, adding copies of presets, moving
// presets and whole playlists, renaming and removing single playlist presets.
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistInternal.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include <utf8cpp/utf8.h>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

using namespace PlaylistInternal;

namespace {

// Playlist edits here keep SQLite rows, folders on disk and the in-memory mPlaylists list in step.
// Positions passed in by callers are first turned into row keys, because idx values shift while
// rows are inserted, moved or deleted. New or copied files are put in place before the transaction
// that names them, and files the rows used to name are deleted after CommitEdit succeeds, so a
// failed store can be backed out. A preset in a playlist is a copy of its own, in a randomly named
// folder under the playlist's folder. Successful edits finish with ReloadPlaylists, since
// mPlaylists and the entry index still describe the state before the edit.
constexpr int kRenameAttempts = 10;
// Together with the attempt count this bounds the clean-up after a preset rename: 10 attempts with
// a 250 ms pause after each give at most 2.5 seconds of pausing.
constexpr std::chrono::milliseconds kRenameRetryPause{250};

// Turns an id into that of a playlist's own copy, in place. A factory pack becomes the user pack,
// while other pack names are kept; the pack later forms part of the copy's file path.
void MakePlaylistCopy(PresetDataId& id)
{
    id.mIsFactory = false;
    if (id.mPack == kPresetFactory)
        id.mPack = kPresetUser;
    id.mPlaylistPreset = 1;
    id.mPlaylistPresetMappingInitialized = false;
}

// "Mix (12)" -> "Mix"; a name without such a suffix is its own base.
std::string PlaylistNameBase(const std::string& name)
{
    if (name.empty() || name.back() != ')')
        return name;
    // The last bracket is taken, so "Mix (a) (2)" gives "Mix (a)".
    const std::size_t open = name.rfind('(');
    // A position below 2 would leave an empty base, as in " (1)", and open + 3 demands at least
    // one character between the brackets. For "Mix (12)" open is 4 and the size 8, so it passes;
    // "Mix ()" has size 6, below 7, and is returned whole.
    if (open == std::string::npos || open < 2 || open + 3 > name.size() || name[open - 1] != ' ')
        return name;
    for (std::size_t i = open + 1; i + 1 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return name;
    // The space before the bracket goes too: with open at 4, "Mix (12)" is cut to its first 3
    // characters.
    return name.substr(0, open - 1);
}

bool IsControl(char c)
{
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and would count as below 0x20.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// A name is written into the playlist file as text: it must be UTF-8, and a control character would not
// come back from the file as it went in.
bool IsFileText(const std::string& name)
{
    return utf8::is_valid(name.begin(), name.end()) && std::none_of(name.begin(), name.end(), IsControl);
}

} // namespace

// Gate for names that become both a folder under mPlaylistFolder and text in the playlist file.
// Code below that renames or removes folders relies on it before it joins a stored name to a path.
bool IsValidPlaylistName(const std::string& name)
{
    if (!IsReservedFileName(name) || !IsSafePathPart(name) || !IsFileText(name))
        return false;
    std::string lower = name;
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // rfind with position 0 is a prefix test, so a name that merely starts with kPlaylistFileName
    // is refused as well, whatever the case of its letters. kImportStaging has to match in full.
    return lower != kImportStaging && lower.rfind(kPlaylistFileName, 0) != 0;
}

// Makes a name pass IsFileText: invalid UTF-8 sequences become the replacement character, and
// control characters become spaces, so a tab in "Live\tSet" gives "Live Set". The other tests of
// IsValidPlaylistName are not covered, so the result may still be refused there.
std::string RepairPlaylistName(const std::string& name)
{
    std::string repaired;
    utf8::replace_invalid(name.begin(), name.end(), std::back_inserter(repaired));
    std::replace_if(repaired.begin(), repaired.end(), IsControl, ' ');
    return repaired;
}

// Gives the row key as text for a position within the current instrument. With no row at that
// position the text stays empty, which callers take as "no such playlist"; they convert it with
// ToInteger before binding it.
std::string PlaylistController::PlaylistKey(std::int32_t playlist)
{
    std::string key;
    mDatabase.execute("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = ?",
                      {std::int64_t{playlist}, Instrument()}, key);
    return key;
}

// Ten hex digits allow 16^10, about 1.1 million million, names. Nothing here checks the disk, so
// callers test whether the folder exists and draw again if it does.
std::string PlaylistController::RandomFolderName()
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name(10, '0');
    for (char& c : name)
        c = kHex[digit(mRandom)];
    return name;
}

// Finds the random folder that holds one playlist preset, given the preset's file path. Callers
// delete or copy the whole folder returned, so a path that does not have exactly the expected
// shape gives an empty string and a log line instead.
std::string PlaylistController::PresetFolderOf(const std::string& path) const
{
    std::error_code error;
    // Both paths are resolved before they are compared, so links and ".." parts cannot make a path
    // outside the playlist folder look as if it were inside.
    const fs::path root = fs::weakly_canonical(fs::u8path(mPlaylistFolder), error);
    const fs::path resolved = error ? fs::path() : fs::weakly_canonical(fs::u8path(path), error);
    if (!error && IsInside(resolved, root))
    {
        // <playlist>/<random>/User/<pack>/<name>
        const fs::path relative = resolved.lexically_relative(root);
        // Five parts are needed, as in Mix/0a1b2c3d4e/User/Bank/Lead. A shorter path could name a
        // playlist's folder or the root, and the caller would then remove far more than one
        // preset.
        if (std::distance(relative.begin(), relative.end()) == 5)
        {
            auto part = relative.begin();
            // The increment leaves part on the random folder, so the result for the path above is
            // root/Mix/0a1b2c3d4e.
            const fs::path playlist = *part++;
            if (IsValidPlaylistName(playlist.u8string()) && IsSafePathPart(part->u8string()))
                return Generic(root / playlist / *part);
        }
    }
    VLOG(LogChannel::kInternal, CLog::kError, "Not a playlist preset's folder, left alone: ", path);
    return std::string();
}

// Takes back a copy that was written and registered but never linked to a playlist.
// Preset_Playlists is not touched, so a preset that is already linked must not be passed here.
void PlaylistController::RemoveCopy(std::int32_t presetKey, const std::string& folder)
{
    {
        // The inner block ends the transaction before the files are removed, so the write lock is
        // not held during disk work.
        WriteLock transaction(*this);
        mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {std::int64_t{presetKey}});
        mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {std::int64_t{presetKey}});
        transaction.Commit();
    }
    std::error_code error;
    fs::remove_all(fs::u8path(folder), error);
}

// ------------------------------------------------------------------------------------- playlists

bool PlaylistController::CreatePlaylist(const std::string& name, std::int32_t position, bool makeUnique)
{
    // Checked before anything is touched, because the name becomes a folder.
    if (!IsValidPlaylistName(name))
        return false;
    std::string countText;
    if (mDatabase.execute("SELECT COUNT(key_id) FROM Playlists WHERE instrument_id = ?", {Instrument()},
                          countText) != kSqliteOk)
        return false;
    const auto count = static_cast<std::int32_t>(ToInteger(countText));
    // A maximum of zero or less means no limit.
    if (GetMaxPlaylistCount() > 0 && count >= GetMaxPlaylistCount())
        return false;
    // A position outside the present rows appends. With 3 playlists, -1, 3 and 7 all become 3.
    if (position < 0 || position >= count)
        position = count;
    const std::string unique = makeUnique ? MakeUniquePlaylistName(name) : name;
    std::string clash;
    // The name must be free whatever its case. SQLite's lower() folds ASCII letters by default, so
    // "Mix" clashes with "mix". MakeUniquePlaylistName gives an empty string for an invalid name,
    // which also ends here.
    if (unique.empty() ||
        mDatabase.execute("SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
                          {unique, Instrument()}, clash) != kSqliteOk ||
        clash != "0")
        return false;
    const fs::path folder = fs::u8path(mPlaylistFolder) / fs::u8path(unique);
    std::error_code error;
    // The folder comes before the row, so a failure here leaves the database unchanged. The result
    // is false when the folder was already there, and the clean-up further down depends on that.
    const bool made = fs::create_directories(folder, error);
    if (error)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Cannot create the folder of playlist ", unique, ": ", error.message());
        return false;
    }
    bool stored = false;
    {
        WriteLock transaction(*this);
        // Inserting at 1 among 3 playlists first turns idx 1 and 2 into 2 and 3, which frees 1 for
        // the new row. Appending needs no shift.
        if (transaction.IsHeld() && position < count)
            mDatabase.execute("UPDATE Playlists SET idx = idx + 1 WHERE idx >= ? AND instrument_id = ?",
                              {std::int64_t{position}, Instrument()});
        stored = transaction.IsHeld() &&
                 mDatabase.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, ?, ?)",
                                   {unique, std::int64_t{position}, std::int64_t{GetCurrentProductIndex()}}) == kSqliteOk &&
                 CommitEdit(transaction) == kSqliteOk;
    }
    if (!stored)
    {
        // A folder that existed before the call is kept. fs::remove also refuses a directory that
        // is not empty, so nothing inside can be lost.
        if (made)
            fs::remove(folder, error);
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist ", unique, " could not be stored: not created");
        return false;
    }
    ReloadPlaylists();
    return true;
}

// The current count as position puts the new playlist last, and the unique flag lets repeated
// calls succeed by numbering the name.
bool PlaylistController::CreateNewPlaylist()
{
    return CreatePlaylist("Untitled " + GetPlaylistTypeName(), GetPlaylistCount(), true);
}

// Returns the first free name in the series base, base (1), base (2) and so on. The number given
// is dropped first: "Mix (3)" yields "Mix" if that is free, otherwise "Mix (1)", even when "Mix
// (3)" itself is unused. An invalid name gives an empty string.
std::string PlaylistController::MakeUniquePlaylistName(const std::string& name)
{
    if (!IsValidPlaylistName(name))
        return std::string();
    const std::string base = PlaylistNameBase(name);
    std::string candidate = base;
    for (std::int64_t k = 1;; ++k)
    {
        std::string key;
        mDatabase.execute("SELECT key_id FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
                          {candidate, Instrument()}, key);
        if (key.empty())
            return candidate;
        candidate = base + " (" + Decimal(k) + ")";
    }
}

// The folder is renamed first, then the playlist row and the file paths of its presets change in
// one transaction. If that fails, the folder is renamed back so that the rows match the disk
// again.
bool PlaylistController::RenamePlaylist(std::int32_t playlist, const std::string& name)
{
    if (playlist < 0 || playlist >= GetPlaylistCount() || !IsValidPlaylistName(name))
        return false;
    const std::string oldName = mPlaylists[static_cast<std::size_t>(playlist)].mName;
    std::string clash;
    // The count includes this playlist's own row, so changing "Mix" to "mix" is refused. On a file
    // system that ignores case both names are one folder, which the removal of an existing target
    // below would delete.
    if (oldName == name ||
        mDatabase.execute("SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND instrument_id = ?",
                          {name, Instrument()}, clash) != kSqliteOk ||
        clash != "0")
        return false;
    const std::string key = PlaylistKey(playlist);
    if (key.empty())
        return false;
    const fs::path from = fs::u8path(mPlaylistFolder) / fs::u8path(oldName);
    const fs::path to = fs::u8path(mPlaylistFolder) / fs::u8path(name);
    std::error_code error;
    // A folder left by no playlist of the product (none has the name) would block the rename.
    if (fs::symlink_status(to, error).type() != fs::file_type::not_found)
        fs::remove_all(to, error);
    else
        error.clear();
    if (!error)
    {
        std::error_code kind;
        // If the old folder is missing, is a link or has a name that is no folder name, there is
        // nothing to rename, and an empty folder is made for the new name.
        if (IsValidPlaylistName(oldName) && fs::is_directory(fs::symlink_status(from, kind)))
            fs::rename(from, to, error);
        else
            fs::create_directory(to, error);
    }
    if (error)
    {
        VLOG(LogChannel::kInternal, CLog::kWarning, "There was an error on copy file while renaming the playlist (",
             error.message(), "). The playlist may be corrupted.");
        return false;
    }
    // The closing slash keeps the match to this folder: without it "Mix" would also match paths
    // under "Mix 2".
    const std::string oldPrefix = Generic(from) + "/";
    const std::string newPrefix = Generic(to) + "/";
    WriteLock transaction(*this);
    // The path update swaps the leading part and keeps the rest: .../Mix/0a1b2c3d4e/User/Bank/Lead
    // becomes .../Set/0a1b2c3d4e/User/Bank/Lead. Comparing with substr instead of LIKE means that
    // "%" and "_" in a name have no special meaning. The chain stops at the first failing
    // statement, so CommitEdit is not reached.
    const bool written =
        mDatabase.execute("UPDATE Playlists SET name = ? WHERE key_id = ?", {name, ToInteger(key)}) == kSqliteOk &&
        mDatabase.execute("UPDATE Preset_Id SET file_path = ? || substr(file_path, length(?) + 1) WHERE "
                          "substr(file_path, 1, length(?)) = ? AND key_id IN (SELECT preset_key FROM "
                          "Preset_Playlists WHERE playlist_key = ?)",
                          {newPrefix, oldPrefix, oldPrefix, oldPrefix, ToInteger(key)}) == kSqliteOk &&
        CommitEdit(transaction) == kSqliteOk;
    if (!written)
    {
        // The rows still name the old folder: it goes back.
        std::error_code back;
        fs::rename(to, from, back);
        VLOG(LogChannel::kInternal, CLog::kWarning, "Renaming playlist ", oldName, " to ", name,
             " could not be stored; nothing changed");
        return false;
    }
    ReloadPlaylists();
    return true;
}

// Deletes playlists with their presets, one transaction per playlist. One that cannot be stored
// makes the result false but does not stop the rest.
bool PlaylistController::DeletePlaylists(std::vector<std::int32_t> playlists)
{
    bool deleted = true;
    // Highest position first: deleting 3 and then 1 leaves 1 valid, while after deleting 1 the old
    // 3 would sit at 2. It also keeps positions in the database equal to those in mPlaylists,
    // which is not reloaded until the end.
    std::sort(playlists.begin(), playlists.end(), std::greater<>());
    // A repeated number would delete the playlist that had just moved down into the freed
    // position.
    playlists.erase(std::unique(playlists.begin(), playlists.end()), playlists.end());
    const std::int32_t currentPlaylist = GetEntryPlaylistIndex(mCurrentEntryIndex);
    for (const std::int32_t number : playlists)
    {
        const std::string key = PlaylistKey(number);
        if (!key.empty())
        {
            WriteLock transaction(*this);
            // The preset keys are collected before the links go, because the links are the way to
            // find them.
            std::vector<std::string> presets;
            mDatabase.execute("SELECT preset_key FROM Preset_Playlists WHERE playlist_key = ?", {ToInteger(key)},
                              StringListCallback, &presets);
            mDatabase.execute("DELETE FROM Preset_Playlists WHERE playlist_key = ?", {ToInteger(key)});
            for (const std::string& preset : presets)
            {
                mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {ToInteger(preset)});
                mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ToInteger(preset)});
            }
            mDatabase.execute("DELETE FROM Playlists WHERE key_id = ?", {ToInteger(key)});
            mDatabase.execute("UPDATE Playlists SET idx = idx - 1 WHERE idx >= ? AND instrument_id = ?",
                              {std::int64_t{number}, Instrument()});
            // Undone: its presets' files stay with it.
            if (CommitEdit(transaction) != kSqliteOk)
            {
                deleted = false;
                continue;
            }
        }
        // Reached after a commit, and also when no row had this position; the folder of a playlist
        // still in mPlaylists is removed in both cases.
        if (number == currentPlaylist)
            mCurrentEntryIndex = -1;
        if (number < 0 || number >= GetPlaylistCount())
            continue;
        const std::string& name = mPlaylists[static_cast<std::size_t>(number)].mName;
        // remove_all deletes whatever path the name forms, so a name that is not a plain folder
        // name must not reach it.
        if (!IsValidPlaylistName(name))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Playlist name ", name, " is no folder name: no folder removed");
            continue;
        }
        std::error_code error;
        fs::remove_all(fs::u8path(mPlaylistFolder) / fs::u8path(name), error);
    }
    ReloadPlaylists();
    return deleted;
}

// Changes the order in the database; folders stay put because they are named after the playlist
// and not its position.
bool PlaylistController::MovePlaylist(std::int32_t from, std::int32_t to)
{
    if (from == to)
        return true;
    if (from < 0 || to < 0 || from >= GetPlaylistCount() || to >= GetPlaylistCount())
        return false;
    // The key is read before the shift. Afterwards the moved row and a neighbour share an idx for
    // a moment, and only key_id tells them apart.
    const std::string key = PlaylistKey(from);
    if (key.empty())
        return false;
    WriteLock transaction(*this);
    // Only the rows between the two positions move. From 1 to 3, idx 2 and 3 become 1 and 2; from
    // 3 to 1, idx 1 and 2 become 2 and 3. The moved row then takes the free number.
    if (from < to)
        mDatabase.execute("UPDATE Playlists SET idx = idx - 1 WHERE idx > ? AND idx <= ? AND instrument_id = ?",
                          {std::int64_t{from}, std::int64_t{to}, Instrument()});
    else
        mDatabase.execute("UPDATE Playlists SET idx = idx + 1 WHERE idx >= ? AND idx < ? AND instrument_id = ?",
                          {std::int64_t{to}, std::int64_t{from}, Instrument()});
    mDatabase.execute("UPDATE Playlists SET idx = ? WHERE key_id = ?", {std::int64_t{to}, ToInteger(key)});
    if (CommitEdit(transaction) != kSqliteOk)
        return false;
    ReloadPlaylists();
    return true;
}

// ------------------------------------------------------------------------------------- presets

bool PlaylistController::AddPresetsToPlaylist(const std::vector<PresetData>& presets, std::int32_t playlist,
                                              std::int32_t position)
{
    // A negative playlist means the last one. With no playlists it stays -1, and the key lookup
    // then fails.
    if (playlist < 0)
        playlist = GetPlaylistCount() - 1;
    const std::string key = PlaylistKey(playlist);
    if (key.empty())
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Could not find playlist with index ", playlist, " in database.");
        return false;
    }
    if (playlist >= GetPlaylistCount())
        return false;
    const std::string name = mPlaylists[static_cast<std::size_t>(playlist)].mName;
    std::string countText;
    if (mDatabase.execute("SELECT COALESCE(max(idx) + 1, 0) FROM Preset_Playlists WHERE playlist_key = ?",
                          {ToInteger(key)}, countText) != kSqliteOk ||
        countText.empty())
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Could not find playlist preset indexes for playlist ", name,
             " in database.");
        return false;
    }
    const auto count = static_cast<std::int32_t>(ToInteger(countText));
    if (position < 0 || position > count)
        position = count;
    // The limit is checked for the whole batch before any file is written. With a limit of 100 and
    // 98 presets present, adding 3 is refused and none of them is added.
    if (static_cast<std::size_t>(GetMaxPresetsPerPlaylist()) < presets.size() + static_cast<std::size_t>(count))
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Presets could not be inserted into playlist ", name,
             " because it would exceed the maximum number of presets inside a playlist");
        return false;
    }
    if (!IsValidPlaylistName(name))
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist name ", name, " is no folder name: nothing inserted");
        return false;
    }
    bool added = true;
    const fs::path playlistFolder = fs::u8path(mPlaylistFolder) / fs::u8path(name);
    // The order per preset is file, preset row, link. A preset that fails is skipped and the
    // result becomes false, but the ones already linked stay.
    for (const PresetData& source : presets)
    {
        PresetData copy = source;
        MakePlaylistCopy(copy.mId);
        if (copy.mId.mInstrument == kHostInstrumentProduct)
            for (PresetDataId& child : copy.mChildren)
                MakePlaylistCopy(child);
        // The pack and the name become path parts below, and both are also stored as text.
        if (!IsSafePathPart(copy.mId.mPack) || !IsSafePathPart(copy.mId.mName) || !IsFileText(copy.mId.mPack) ||
            !IsFileText(copy.mId.mName))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", copy.mId.mName, " of bank ", copy.mId.mPack,
                 " has no file name: skipped");
            added = false;
            continue;
        }
        fs::path folder;
        std::error_code taken;
        do
            folder = playlistFolder / RandomFolderName();
        while (fs::exists(fs::symlink_status(folder, taken)));
        // Held until the copy is linked: a start elsewhere meanwhile takes it for no orphan.
        std::error_code made;
        fs::create_directories(folder, made);
        const FolderClaim claim(folder, true);
        // This layout must agree with PresetFolderOf, which expects five parts below the playlist
        // root before it lets a folder be moved or removed.
        const std::string path = Generic(folder / kPresetUser / fs::u8path(copy.mId.mPack) / fs::u8path(copy.mId.mName));
        if (!PresetData::WritePresetFile(path, copy))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", path, " could not be written");
            added = false;
            continue;
        }
        const std::int32_t presetKey = mBrowserController->addPresetFromFile(copy.mId, path, 0, true, true);
        if (presetKey < 0)
        {
            VLOG(LogChannel::kInternal, CLog::kError, path, " was written but could not be added to database");
            added = false;
            continue;
        }
        // The pointer is the flag and the text is extra detail for the log: nullptr means success,
        // while an empty string is still a failure.
        const char* failure = nullptr;
        {
            // The block closes this transaction before RemoveCopy opens its own WriteLock.
            WriteLock transaction(*this);
            if (mDatabase.execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE idx >= ? AND playlist_key = ?",
                                  {std::int64_t{position}, ToInteger(key)}) != kSqliteOk)
                failure = " (index shifting failed)";
            else if (mDatabase.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                                       {std::int64_t{presetKey}, ToInteger(key), std::int64_t{position}}) != kSqliteOk ||
                     CommitEdit(transaction) != kSqliteOk)
                failure = "";
        }
        if (failure)
        {
            // No playlist lists the copy: it goes with its row.
            VLOG(LogChannel::kInternal, CLog::kError, path, " could not be added to the playlist", failure, ": removed");
            RemoveCopy(presetKey, Generic(folder));
            added = false;
            // A playlist file that cannot be written refuses the rest too.
            if (!mFileWritten)
                break;
            continue;
        }
        // Advances after a success and not after a skip, so the presets keep their order without
        // gaps: two added at 2 land on 2 and 3.
        ++position;
    }
    // The reload finds the current preset again by its path, without loading it.
    ReloadPlaylists();
    return added;
}

bool PlaylistController::DropInConcert(const std::vector<std::string>& paths, std::int32_t playlist,
                                       std::int32_t position)
{
    bool read = true;
    std::vector<PresetData> presets;
    for (const std::string& path : paths)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(path, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", path, " could not be read");
            read = false;
            continue;
        }
        // Must come before the move below, which leaves preset without its contents.
        if (mPresetManager)
            mPresetManager->IncrementStatistic("Preset", "[DropInConcert] " + preset.mId.GetDisplayLabel());
        presets.push_back(std::move(preset));
    }
    // The call stands before read, so the presets that could be read are added even if another
    // file failed; the result is still false then.
    return AddPresetsToPlaylist(presets, playlist, position) && read;
}

bool PlaylistController::MovePlaylistPreset(std::int32_t sourcePlaylist, std::int32_t sourcePosition,
                                            std::int32_t targetPlaylist, std::int32_t targetPosition)
{
    const std::string sourceKey = PlaylistKey(sourcePlaylist);
    if (sourceKey.empty())
        return false;
    const bool within = targetPlaylist == sourcePlaylist;
    const std::string targetKey = within ? sourceKey : PlaylistKey(targetPlaylist);
    if (targetKey.empty())
        return false;
    std::string countText;
    mDatabase.execute("SELECT COALESCE(max(idx + 1), 0) FROM Preset_Playlists WHERE playlist_key = ?",
                      {ToInteger(targetKey)}, countText);
    auto count = static_cast<std::int32_t>(ToInteger(countText));
    // The moved preset leaves its own slot free, so the last valid target is one lower. With 4
    // presets, targets run from 0 to 3 inside the playlist, but from 0 to 4 in another playlist of
    // 4.
    if (within)
        --count;
    if (targetPosition < 0 || targetPosition > count)
        targetPosition = count;
    std::string linkKey;
    mDatabase.execute("SELECT key_id FROM Preset_Playlists WHERE idx = ? AND playlist_key = ?",
                      {std::int64_t{sourcePosition}, ToInteger(sourceKey)}, linkKey);
    if (linkKey.empty())
        return false;
    if (within)
    {
        // Compared after the target was limited, so sending the last preset to -1 ends here with
        // nothing to do.
        if (sourcePosition == targetPosition)
            return true;
        WriteLock transaction(*this);
        // The same shift as in MovePlaylist, limited to the links of one playlist. No file moves,
        // because the path does not depend on the position.
        if (sourcePosition < targetPosition)
            mDatabase.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE idx > ? AND idx <= ? AND playlist_key = ?",
                              {std::int64_t{sourcePosition}, std::int64_t{targetPosition}, ToInteger(sourceKey)});
        else
            mDatabase.execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE idx >= ? AND idx < ? AND playlist_key = ?",
                              {std::int64_t{targetPosition}, std::int64_t{sourcePosition}, ToInteger(sourceKey)});
        mDatabase.execute("UPDATE Preset_Playlists SET idx = ? WHERE key_id = ?",
                          {std::int64_t{targetPosition}, ToInteger(linkKey)});
        if (CommitEdit(transaction) != kSqliteOk)
            return false;
        ReloadPlaylists();
        return true;
    }
    // The size limit matters only between playlists, since a move inside one adds nothing. The
    // range check protects the index into mPlaylists below.
    if (count >= GetMaxPresetsPerPlaylist() || targetPlaylist < 0 || targetPlaylist >= GetPlaylistCount())
        return false;
    const std::string path = GetPlaylistItem(sourcePlaylist, sourcePosition).mFilePath;
    const std::string targetName = mPlaylists[static_cast<std::size_t>(targetPlaylist)].mName;
    const std::string sourceFolder = path.empty() ? std::string() : PresetFolderOf(path);
    if (sourceFolder.empty() || !IsValidPlaylistName(targetName))
        return false;
    // The folder moves first: a failed copy leaves links and rows as they were.
    fs::path target = fs::u8path(mPlaylistFolder) / fs::u8path(targetName) / fs::u8path(sourceFolder).filename();
    std::error_code taken;
    while (fs::exists(fs::symlink_status(target, taken)))
        target.replace_filename(RandomFolderName());
    try
    {
        CopyDirectory(sourceFolder, Generic(target));
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to copy preset in playlists: ", sourceFolder,
             " cannot be copied to ", Generic(target), " because :", e.what());
        std::error_code ignored;
        // A copy that broke off may have left some files, and no row names them.
        fs::remove_all(target, ignored);
        return false;
    }
    // The part below the random folder stays as it was, so .../Mix/0a1b2c3d4e/User/Bank/Lead
    // becomes .../Set/0a1b2c3d4e/User/Bank/Lead.
    const std::string movedPath = Generic(target) + "/" + Generic(fs::u8path(path).lexically_relative(fs::u8path(sourceFolder)));
    // Read before the rows change and the list reloads, while the current entry still carries the
    // old path.
    const bool wasCurrent = GetCurrentEntry().mFilePath == path;
    WriteLock transaction(*this);
    // Closes the gap in the source playlist and opens a slot in the target before the link changes
    // sides. If the link were switched first, the target shift would move it as well.
    mDatabase.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ? AND idx > ?",
                      {ToInteger(sourceKey), std::int64_t{sourcePosition}});
    mDatabase.execute("UPDATE Preset_Playlists SET idx = idx + 1 WHERE playlist_key = ? AND idx >= ?",
                      {ToInteger(targetKey), std::int64_t{targetPosition}});
    mDatabase.execute("UPDATE Preset_Playlists SET playlist_key = ?, idx = ? WHERE key_id = ?",
                      {ToInteger(targetKey), std::int64_t{targetPosition}, ToInteger(linkKey)});
    mDatabase.execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {movedPath, path});
    std::error_code error;
    if (CommitEdit(transaction) != kSqliteOk)
    {
        fs::remove_all(target, error);
        return false;
    }
    // The original goes last, once the stored rows name the copy; until then a failure can simply
    // drop the copy.
    fs::remove_all(fs::u8path(sourceFolder), error);
    ReloadPlaylists();
    // The current preset moved with its folder: it stays current.
    if (wasCurrent)
    {
        const std::int32_t entry = FindEntryByPath(movedPath);
        if (entry != -1)
            SelectEntry(entry, true, true);
    }
    return true;
}

// Writes the preset under the new name next to the old file, points the row at it and then deletes
// the old file in the background. The preset is read and rewritten because its name is also part
// of its data.
bool PlaylistController::RenamePresetInPlaylists(std::int32_t playlist, std::int32_t position, const std::string& name)
{
    if (playlist < 0 || playlist >= GetPlaylistCount() || position < 0 || !IsReservedFileName(name) ||
        !IsSafePathPart(name) || !IsFileText(name))
        return false;
    // Entries form one flat list in which a playlist's header stands before its presets: with the
    // header at 5, position 2 is entry 8. Saving must come before the file is read below, so that
    // the new file is made from the saved state.
    if (FindHeader(playlist) + position + 1 == mCurrentEntryIndex)
        AutosaveCurrentPreset();
    const PlaylistItem item = GetPlaylistItem(playlist, position);
    if (mPlaylists[static_cast<std::size_t>(playlist)].mName.empty() || item.mFilePath.empty())
        return false;
    const std::string oldPath = item.mFilePath;
    const std::string newPath = Generic(fs::u8path(oldPath).parent_path() / fs::u8path(name));
    PresetData preset;
    if (!PresetData::ReadPresetFile(oldPath, preset, true, true))
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Preset ", oldPath, " could not be read");
        return false;
    }
    preset.mId.mName = name;
    if (!PresetData::WritePresetFile(newPath, preset))
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Preset ", newPath, " could not be written");
        return false;
    }
    std::error_code error;
    // On a file system that ignores case, "Lead" and "lead" are one file, and deleting the old
    // path would delete the new file. equivalent() needs existing files, so this comes after the
    // write.
    const bool samePath = oldPath == newPath || fs::equivalent(fs::u8path(oldPath), fs::u8path(newPath), error);
    {
        WriteLock transaction(*this);
        mDatabase.execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE name = ? AND file_path = ?",
                          {name, newPath, item.mName, oldPath});
        if (CommitEdit(transaction) != kSqliteOk)
        {
            // The rows still name the old file: the new one goes.
            if (!samePath)
                fs::remove(fs::u8path(newPath), error);
            return false;
        }
    }
    // A rename changes no positions, so the saved index still means the same entry after the
    // reload, although its path may be new.
    const std::int32_t current = mCurrentEntryIndex;
    ReloadPlaylists();
    mCurrentEntryIndex = -1;
    SelectEntry(current, false, false);
    // mRenameJob holds one job, so an earlier one is finished before the member is used again.
    WaitForRenameJob();
    if (!samePath)
    {
        auto pause = mRetryPause;
        // The lambda holds its own copies of the path and the pause function and does not use
        // this, so it does not depend on the controller's state while it runs.
        mRenameJob = std::async(std::launch::async, [oldPath, pause] {
            std::error_code gone;
            // Repeats while the file is still there, for instance because another program holds it
            // open. After a removal that works there is one more pause before exists() ends the
            // loop.
            for (int attempt = 0; attempt < kRenameAttempts && fs::exists(fs::u8path(oldPath), gone); ++attempt)
            {
                std::error_code removeError;
                fs::remove(fs::u8path(oldPath), removeError);
                if (removeError)
                    VLOG(LogChannel::kInternal, CLog::kWarning, removeError.message(), ": ", oldPath);
                // A set mRetryPause takes the place of the sleep and is called on the job's
                // thread.
                if (pause)
                    pause(kRenameRetryPause);
                else
                    std::this_thread::sleep_for(kRenameRetryPause);
            }
        });
    }
    return true;
}

// get() waits for the job and leaves the future invalid, so a second call returns at once. An
// exception thrown in the job would come out here.
void PlaylistController::WaitForRenameJob()
{
    if (mRenameJob.valid())
        mRenameJob.get();
}

// Each path gets its own lookups and transaction. The first failure returns false, and paths
// handled before it stay removed.
bool PlaylistController::RemovePresetFromPlaylists(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        std::string presetKey;
        if (mDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, presetKey) != kSqliteOk ||
            presetKey.empty())
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Failed remove preset ", path,
                 " from playlists : preset key id not found in database.");
            return false;
        }
        std::string playlistKey;
        // Joining Playlists limits the search to playlists of the current instrument.
        if (mDatabase.execute("SELECT Playlists.key_id FROM Playlists, Preset_Playlists WHERE "
                              "Preset_Playlists.playlist_key = Playlists.key_id AND Playlists.instrument_id = ? AND "
                              "Preset_Playlists.preset_key = ?",
                              {Instrument(), ToInteger(presetKey)}, playlistKey) != kSqliteOk ||
            playlistKey.empty())
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Failed remove preset ", path,
                 " from playlists : playlist key id not found in database.");
            return false;
        }
        // Read before the link is deleted, because the later shift needs the old position: after
        // removing 2, idx 3 and 4 become 2 and 3.
        std::string position;
        if (mDatabase.execute("SELECT idx FROM Preset_Playlists WHERE playlist_key = ? AND preset_key = ?",
                              {ToInteger(playlistKey), ToInteger(presetKey)}, position) != kSqliteOk ||
            position.empty())
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Failed remove preset ", path,
                 " from playlists : inner index not found in database.");
            return false;
        }
        WriteLock transaction(*this);
        mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {ToInteger(presetKey)});
        mDatabase.execute("DELETE FROM Preset_Playlists WHERE preset_key = ? AND playlist_key = ?",
                          {ToInteger(presetKey), ToInteger(playlistKey)});
        mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ToInteger(presetKey)});
        mDatabase.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE idx > ? AND playlist_key = ?",
                          {ToInteger(position), ToInteger(playlistKey)});
        if (CommitEdit(transaction) != kSqliteOk)
            return false;
        // The files go after the commit. If the path does not have a playlist preset's shape, the
        // folder is left alone, but the rows are already gone.
        const std::string folder = PresetFolderOf(path);
        std::error_code error;
        if (!folder.empty())
            fs::remove_all(fs::u8path(folder), error);
        // Compared by path while the entry list is still the old one, before the reload below.
        if (GetCurrentEntry().mFilePath == path)
            mCurrentEntryIndex = -1;
    }
    ReloadPlaylists();
    return true;
}

} // namespace Velquin::JuceVelquinLib
