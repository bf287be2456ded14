/*
 * Turns the product's playlist rows into one flat entry list, each playlist's header followed by
 * its presets, and moves a current and a browsed position through that list. Reload builds the
 * list, and both positions are plain indexes into it, so an index taken before a reload may mean
 * another entry afterwards. Selection runs through SelectEntry, which saves the preset being left,
 * loads the new one through the browser controller, then tells the views and the host. Stepping,
 * program changes and browsing work out an entry index and hand it to SelectEntry. While a
 * selection runs, further selections and reloads are refused, which keeps its indexes valid.
 */
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// The preference is stored in the negative: 1 turns the autosave off.
constexpr char kAutosavePreference[] = "BypassPlaylistPresetAutosave";
// MIDI program numbers have seven bits, 0 to 127, so an entry further on has no program.
constexpr std::int32_t kLastProgram = 127;

// SQLite row callback: it appends one item to the vector passed as context. SQLite hands over NULL
// columns as null pointers, hence the test before each use. A nonzero return would abort the whole
// query, so a skipped row returns 0 too.
int ItemCallback(void* context, int columns, char** values, char**)
{
    if (columns >= 3)
    {
        PlaylistItem item;
        const double number = values[0] ? ParseLeadingDouble(values[0]) : 0.0;
        // A number no position can be (a damaged or foreign row) is left out, the other rows stay.
        if (!(number >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
              number <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        {
            VLOG(LogChannel::kDatabase, CLog::kError, "Playlist preset ", values[2] ? values[2] : "",
                 " has the position ", values[0] ? values[0] : "", ", which is out of range: left out");
            return 0;
        }
        item.mNumber = static_cast<std::int32_t>(number);
        item.mName = values[1] ? values[1] : "";
        item.mFilePath = values[2] ? values[2] : "";
        static_cast<std::vector<PlaylistItem>*>(context)->push_back(std::move(item));
    }
    return 0;
}

// Order counts: the same playlists or items in another order are a difference. The four-iterator
// form of std::equal also copes with lists of unequal length.
bool SamePlaylists(const std::vector<Playlist>& a, const std::vector<Playlist>& b)
{
    const auto sameItem = [](const PlaylistItem& x, const PlaylistItem& y) {
        return x.mNumber == y.mNumber && x.mName == y.mName && x.mFilePath == y.mFilePath;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const Playlist& x, const Playlist& y) {
        return x.mIdx == y.mIdx && x.mName == y.mName &&
               std::equal(x.mItems.begin(), x.mItems.end(), y.mItems.begin(), y.mItems.end(), sameItem);
    });
}

// Creates one level; an existing folder is fine.
void CreateLevel(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    // Another instance may make the folder between the test above and this call. A failure
    // therefore counts only if there is still no folder afterwards.
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder))
        throw fs::filesystem_error("Cannot create the playlist folder", folder, error);
}

} // namespace

// Throws when the browser controller or the data folder is missing. The database is opened in the
// initializer list, so a database error comes before these checks.
PlaylistController::PlaylistController(const std::string& databasePath, IPresetManager* host,
                                       PresetBrowserController* browser, const std::string& libraryName,
                                       const std::string& userDataFolder)
    : mPresetManager(host)
    , mBrowserController(browser)
    , mDatabase(databasePath, libraryName, false)
    , mInstrumentId(Decimal(GetCurrentProductIndex()))
    , mInstrumentNumber(GetCurrentProductIndex())
{
    if (!mBrowserController)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    // The resources lie in the read-only installation: the playlists go to the user's data folder.
    std::string base = userDataFolder.empty() ? Resources::Instance().GetUserDataFolder() : userDataFolder;
    if (base.empty())
        throw std::runtime_error("The playlist folder is unknown: no user data folder");
    // Trailing slashes go, but a lone "/" stays: "/data//" becomes "/data".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const fs::path user = fs::u8path(base) / "User";
    const fs::path playlists = user / "Playlist";
    // A fresh installation has no product data folder yet.
    fs::create_directories(fs::u8path(base));
    CreateLevel(user);
    CreateLevel(playlists);
    mPlaylistFolder = playlists.generic_u8string();
    mPlaylistXmlFilePath = (playlists / "plugin.concert.xml").generic_u8string();
    // Program changes select from the playlists with the editor closed too: read them now, not when a view
    // first shows them.
    ReloadPlaylists();
}

// The views hear of the end first, while the members are still intact. An exception that left a
// destructor would end the program, so a failure of the rename job is just logged.
PlaylistController::~PlaylistController()
{
    ForEachView([](IView& view) { view.OnControllerDeleted(); });
    try
    {
        WaitForRenameJob();
    }
    catch (const std::exception& e)
    {
        VLOG_EXCEPTION(e);
    }
}

// ------------------------------------------------------------------------------------- views

void PlaylistController::AddView(IView* view)
{
    if (view && std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

void PlaylistController::RemoveView(IView* view)
{
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
}

void PlaylistController::NotifyPlaylistsReady()
{
    ForEachView([](IView& view) { view.OnPlaylistsReady(); });
}

// With no current entry, -1 stays -1 and the range check ends the call.
void PlaylistController::NotifyShowEntry(std::int32_t entry)
{
    const std::int32_t index = entry == -1 ? mCurrentEntryIndex : entry;
    if (index < 0 || index >= static_cast<std::int32_t>(mEntries.size()))
        return;
    ForEachView([index](IView& view) { view.OnShowEntry(index); });
}

// ------------------------------------------------------------------------------------- model

PlaylistController::WriteLock::WriteLock(PlaylistController& owner)
    : mOwner(owner)
    , mOuter(owner.mLockDepth == 0)
{
    // SQLite refuses a BEGIN inside a transaction, so an inner lock opens a savepoint. IMMEDIATE
    // takes the write lock at once instead of at the first write. If this fails, the depth stays
    // as it was and IsHeld answers false, which the caller has to check before it writes.
    mCode = owner.mDatabase.execute(mOuter ? "BEGIN IMMEDIATE" : "SAVEPOINT playlist");
    mHeld = mCode == kSqliteOk;
    if (mHeld)
        ++owner.mLockDepth;
}

// After a successful Commit nothing is held any more and this does nothing. On every other way
// out, exceptions included, the changes are rolled back.
PlaylistController::WriteLock::~WriteLock()
{
    End("ROLLBACK", "ROLLBACK TO playlist");
}

// Without a held lock the answer is never kSqliteOk: it is the error of the failed begin, or
// kSqliteError when the lock began well but has ended since.
int PlaylistController::WriteLock::Commit()
{
    if (!mHeld)
        return mCode == kSqliteOk ? kSqliteError : mCode;
    const int code = mOwner.mDatabase.execute(mOuter ? "COMMIT" : "RELEASE playlist");
    if (code == kSqliteOk)
    {
        mHeld = false;
        --mOwner.mLockDepth;
        return code;
    }
    // A failed COMMIT, for instance on a busy database, can leave the transaction open. It is
    // rolled back here so that the connection can begin a new one, and the caller gets the
    // commit's own error code.
    End("ROLLBACK", "ROLLBACK TO playlist");
    return code;
}

void PlaylistController::WriteLock::End(const char* outer, const char* inner)
{
    if (!mHeld)
        return;
    // The flag is cleared before the statements run, so that a later call, such as the
    // destructor's, doesn't roll back a second time.
    mHeld = false;
    --mOwner.mLockDepth;
    mOwner.mDatabase.execute(mOuter ? outer : inner);
    // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack. RELEASE takes it
    // off, and the outer transaction goes on.
    if (!mOuter)
        mOwner.mDatabase.execute("RELEASE playlist");
}

std::vector<Playlist> PlaylistController::ReadCatalogue()
{
    std::vector<Playlist> read;
    // This query fills the list completely before the items are read with further queries, one
    // round per playlist.
    mDatabase.execute("SELECT idx, name FROM Playlists WHERE instrument_id = '" + mInstrumentId + "' ORDER BY idx ASC",
                      PlaylistRowCallback, &read);
    for (Playlist& playlist : read)
        for (PlaylistItem& item : ReadPlaylistItems(playlist.mIdx))
            if (!item.mFilePath.empty() && !item.mName.empty())
                playlist.mItems.push_back(std::move(item));
    return read;
}

// Rereads everything instead of patching the list. save false leaves the playlist file unwritten,
// but the project is still marked when the playlists changed.
void PlaylistController::Reload(bool save)
{
    if (mSelecting || mReloadSuspended)
        return;
    // The path is kept because the index loses its meaning once the list is rebuilt. A header or
    // no selection gives an empty path, which finds no entry below.
    const std::string currentPath = mCurrentEntryIndex != -1 ? GetCurrentEntry().mFilePath : std::string();
    const std::vector<Playlist> before = std::move(mPlaylists);
    mEntries.clear();
    mPlaylists = ReadCatalogue();
    // Two playlists with two presets and one give header 0, presets 1 and 2, header 3, preset 4.
    // The entry searches rely on each header standing directly before its own presets.
    for (const Playlist& playlist : mPlaylists)
    {
        PlaylistListEntry header;
        header.mIsHeader = true;
        header.mPlaylistIdx = playlist.mIdx;
        header.mPlaylistName = playlist.mName;
        header.mItems = playlist.mItems;
        mEntries.push_back(std::move(header));
        for (const PlaylistItem& item : playlist.mItems)
        {
            PlaylistListEntry entry;
            entry.mItemIdx = item.mNumber;
            entry.mPath = item.mFilePath;
            entry.mName = item.mName;
            mEntries.push_back(std::move(entry));
        }
    }
    // Until the start has read the file, the rows may lag behind it: the file is left as it is.
    if (mInitializedFromFile)
    {
        if (save)
        {
            mFileWritten = SaveToFile();
            if (!mFileWritten)
                VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] The playlist file ", mPlaylistXmlFilePath,
                     " could not be brought in line with the playlists: they are kept in the catalogue only");
        }
        // Comparing with the state before keeps a reload that reads the same playlists from
        // marking the project as modified.
        if (ProjectManager* projects = mBrowserController->GetProjectManager(); projects && !SamePlaylists(before, mPlaylists))
            projects->SetModified(true);
    }
    // The views learn of the new list before the selection below sends them an index into it.
    ForEachView([](IView& view) { view.OnPlaylistsReloaded(); });
    // Select-only: reloading the preset from its file would lose its unsaved changes, and an edit of the
    // playlists is no preset load to undo.
    const std::int32_t found = FindEntryByPath(currentPath);
    if (found != -1)
        SelectEntry(found, true, true);
}

// Takes two steps: the playlist's number gives its row key, then a join over that key gives the
// presets in order. An unknown playlist gives an empty list. Unlike ReadCatalogue, this keeps
// items without a name or path.
std::vector<PlaylistItem> PlaylistController::ReadPlaylistItems(std::int32_t playlist)
{
    std::vector<PlaylistItem> items;
    items.reserve(static_cast<std::size_t>(GetMaxPresetsPerPlaylist()));
    std::vector<std::string> keys;
    mDatabase.execute("SELECT key_id FROM Playlists WHERE idx = '" + Decimal(playlist) +
                          "' AND instrument_id = " + mInstrumentId,
                      StringListCallback, &keys);
    if (keys.empty())
        return items;
    mDatabase.execute("SELECT Preset_Playlists.idx, Preset_id.name, Preset_id.file_path FROM Preset_Playlists, "
                      "Preset_id WHERE Preset_id.key_id = Preset_Playlists.preset_key AND "
                      "Preset_Playlists.playlist_key = '" + Database::EscapeString(keys.back()) +
                          "' ORDER BY Preset_Playlists.idx ASC ",
                      ItemCallback, &items);
    return items;
}

// The argument is a position in mPlaylists. The reference points into that vector or to the empty
// member, so it must not be kept across a reload.
const Playlist& PlaylistController::GetPlaylist(std::int32_t playlist) const
{
    if (playlist >= 0 && playlist < static_cast<std::int32_t>(mPlaylists.size()))
        return mPlaylists[static_cast<std::size_t>(playlist)];
    CLog::Log(LogChannel::kGui, CLog::kError, "[PlaylistController] Error : GetPlaylist() called with argument ",
              playlist, " when there is only ", mPlaylists.size(), " playlists.");
    return mEmptyPlaylist;
}

PlaylistItem PlaylistController::GetPlaylistItem(std::int32_t playlist, std::int32_t item) const
{
    if (playlist < 0 || playlist >= static_cast<std::int32_t>(mPlaylists.size()))
        return {0, {}, {}};
    const std::vector<PlaylistItem>& items = mPlaylists[static_cast<std::size_t>(playlist)].mItems;
    if (item < 0 || item >= static_cast<std::int32_t>(items.size()))
        return {0, {}, {}};
    return items[static_cast<std::size_t>(item)];
}

// Preset entries don't record their playlist, so this walks back to the nearest header. The result
// is the playlist's stored number, which callers here use as a position in mPlaylists: the stored
// numbers have to run from 0 without gaps.
std::int32_t PlaylistController::GetEntryPlaylistIndex(std::int32_t entry) const
{
    if (entry < 0 || entry >= static_cast<std::int32_t>(mEntries.size()))
        return -1;
    for (std::int32_t i = entry; i >= 0; --i)
        if (mEntries[static_cast<std::size_t>(i)].mIsHeader)
            return mEntries[static_cast<std::size_t>(i)].mPlaylistIdx;
    return -1;
}

bool PlaylistController::IsPresetEntry(std::int32_t entry) const
{
    return entry >= 0 && entry < static_cast<std::int32_t>(mEntries.size()) &&
           !mEntries[static_cast<std::size_t>(entry)].mIsHeader;
}

std::int32_t PlaylistController::FindHeader(std::int32_t playlist) const
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].mIsHeader && mEntries[i].mPlaylistIdx == playlist)
            return static_cast<std::int32_t>(i);
    return -1;
}

// ------------------------------------------------------------------------------------- selection

PlaylistEntry PlaylistController::GetCurrentEntry()
{
    if (!IsPresetEntry(mCurrentEntryIndex))
        return {0, {}, {}};
    const PlaylistListEntry& entry = mEntries[static_cast<std::size_t>(mCurrentEntryIndex)];
    return {entry.mItemIdx, entry.mPath, entry.mName};
}

// Headers are passed over, and when several entries share a path the first one is found.
std::int32_t PlaylistController::FindEntryByPath(const std::string& path)
{
    if (path.empty())
        return -1;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (!mEntries[i].mIsHeader && mEntries[i].mPath == path)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Returns false for an index out of range or while another selection runs. The order of the steps
// matters: the autosave and the path comparison both need the old entry to be still current. A
// header given here doesn't become current, but the views are told of it.
bool PlaylistController::SelectEntry(std::int32_t entry, bool skipAutosave, bool selectOnly)
{
    if (entry < -1 || entry >= static_cast<std::int32_t>(mEntries.size()) || mSelecting)
        return false;
    mSelecting = true;
    // A load that throws must not leave every later selection refused.
    struct ClearAtExit
    {
        bool& mFlag;
        ~ClearAtExit() { mFlag = false; }
    } clearAtExit{mSelecting};
    if (!IsPresetAutosaveBypassed() && entry != mCurrentEntryIndex && mCurrentEntryIndex != -1 && !skipAutosave)
        AutosaveCurrentPreset();
    if (entry == -1)
        mCurrentEntryIndex = -1;
    else if (IsPresetEntry(entry) && mBrowserController)
    {
        const std::string path = mEntries[static_cast<std::size_t>(entry)].mPath;
        // A preset with the same path as the current one is not loaded again. If the current entry
        // is a header or none, its path is empty and the load takes place.
        const bool differs = selectOnly ? false : GetCurrentEntry().mFilePath != path;
        // The undo step begins while the old entry is still current and before the load replaces
        // the preset.
        if (differs && mPresetManager)
            mPresetManager->BeginPresetLoadUndo(0);
        mCurrentEntryIndex = entry;
        // The browser's load clears the playlist selection; that nested call is refused while selecting.
        if (differs)
            mBrowserController->LoadPresetFile(0, path, false);
    }
    if (entry != -1)
        NotifyShowEntry(entry);
    ForEachView([entry](IView& view) { view.OnEntrySelected(entry); });
    if (entry != -1 && mPresetManager)
    {
        // The host's program value follows the selection. An entry no program can reach leaves it
        // unchanged.
        const std::int32_t program = GetEntryProgram(entry);
        if (program != -1)
            mPresetManager->SetProgramChangeValue(static_cast<float>(program));
    }
    return true;
}

bool PlaylistController::SelectEntryByPath(const std::string& path)
{
    const std::int32_t entry = FindEntryByPath(path);
    if (entry == -1)
        return false;
    SelectEntry(entry, false, false);
    return true;
}

// With header 0, presets 1 and 2, header 3 and preset 4, a step from 2 makes 3 current and then
// selects 4. Without a current entry the search starts at 0. If just headers follow, or nothing,
// the answer is false.
bool PlaylistController::SelectNextEntry()
{
    const auto count = static_cast<std::int32_t>(mEntries.size());
    for (std::int32_t i = mCurrentEntryIndex == -1 ? 0 : mCurrentEntryIndex + 1; i < count; ++i)
    {
        if (mEntries[static_cast<std::size_t>(i)].mIsHeader)
        {
            mCurrentEntryIndex = i;
            continue;
        }
        return SelectEntry(i, false, false);
    }
    return false;
}

// From the first preset the step ends on its header, and nothing is selected. Without a current
// entry the loop starts below 0 and does nothing.
void PlaylistController::SelectPreviousEntry()
{
    for (std::int32_t i = mCurrentEntryIndex - 1; i >= 0; --i)
    {
        if (mEntries[static_cast<std::size_t>(i)].mIsHeader)
        {
            mCurrentEntryIndex = i;
            continue;
        }
        SelectEntry(i, false, false);
        return;
    }
}

// ------------------------------------------------------------------------------------- program changes

void PlaylistController::SetCurrentBank(std::int32_t bank)
{
    if (bank >= 0 && bank < GetPlaylistCount())
        mProgramChangePlaylist = bank;
}

bool PlaylistController::SelectByProgramChange(std::int32_t program)
{
    // The bank can lie beyond the end when playlists were removed after it was set.
    if (program < 0 || mProgramChangePlaylist >= GetPlaylistCount())
        return false;
    if (mProgramChangePlaylist == -1)
        mProgramChangePlaylist = 0;
    const std::int32_t start = FindHeader(mProgramChangePlaylist);
    if (start == -1)
        return false;
    // Program 0 is the start playlist's first preset; the headers up to the target don't count.
    std::int32_t target = start + program;
    for (std::size_t i = static_cast<std::size_t>(start); i < mEntries.size(); ++i)
    {
        if (static_cast<std::int32_t>(i) > target)
            break;
        if (mEntries[i].mIsHeader)
            ++target;
    }
    if (target >= static_cast<std::int32_t>(mEntries.size()))
        return false;
    return SelectEntry(target, false, false);
}

// The inverse of SelectByProgramChange: it counts the presets from the bank's header up to the
// entry. With header 0, presets 1 and 2, header 3 and preset 4, entry 4 gives program 2. A bank
// not yet set counts as 0 here, without being stored.
std::int32_t PlaylistController::GetEntryProgram(std::int32_t entry) const
{
    if (!IsPresetEntry(entry))
        return -1;
    const std::int32_t start = FindHeader(mProgramChangePlaylist == -1 ? 0 : mProgramChangePlaylist);
    if (start == -1 || entry < start)
        return -1;
    std::int32_t program = -1;
    for (std::int32_t i = start; i <= entry; ++i)
        if (!mEntries[static_cast<std::size_t>(i)].mIsHeader)
            ++program;
    return program <= kLastProgram ? program : -1;
}

// ------------------------------------------------------------------------------------- browsing

void PlaylistController::SetBrowsedEntry(std::int32_t entry)
{
    if (entry < -1 || entry >= static_cast<std::int32_t>(mEntries.size()))
        return;
    mBrowsedEntryIndex = entry;
    ForEachView([entry](IView& view) { view.OnEntryBrowsed(entry); });
    // -1 must not be passed on, since NotifyShowEntry takes it for the current entry.
    if (entry >= 0)
        NotifyShowEntry(entry);
}

// Goes to the first preset of the next playlist that has presets and another name than the browsed
// one. From the last playlist's header onwards nothing happens. With no browsed entry the name is
// empty and the search starts at entry 0.
void PlaylistController::BrowseNextPlaylist()
{
    if (mEntries.empty())
        return;
    const std::int32_t last = FindHeader(GetPlaylistCount() - 1);
    if (last == -1 || mBrowsedEntryIndex >= last)
        return;
    const std::string name = GetBrowsedPlaylistName();
    for (std::size_t i = static_cast<std::size_t>(mBrowsedEntryIndex + 1); i < mEntries.size(); ++i)
    {
        const PlaylistListEntry& header = mEntries[i];
        if (header.mIsHeader && header.mPlaylistName != name && !header.mItems.empty())
        {
            if (IsPresetEntry(static_cast<std::int32_t>(i) + 1))
                SetBrowsedEntry(static_cast<std::int32_t>(i) + 1);
            return;
        }
    }
}

// The walk back meets the browsed playlist's own header first, and the name comparison passes over
// it. With header 0, presets 1 and 2, header 3 and preset 4, browsing back from 4 leads to 1. From
// 1 there is no earlier playlist, so the target stays -1 and the browsed position is cleared.
void PlaylistController::BrowsePreviousPlaylist()
{
    if (mBrowsedEntryIndex <= 0)
        return;
    const std::string name = GetBrowsedPlaylistName();
    std::int32_t target = -1;
    for (std::int32_t i = mBrowsedEntryIndex - 1; i >= 0; --i)
    {
        const PlaylistListEntry& header = mEntries[static_cast<std::size_t>(i)];
        if (header.mIsHeader && header.mPlaylistName != name && !header.mItems.empty())
        {
            target = IsPresetEntry(i + 1) ? i + 1 : i;
            break;
        }
    }
    SetBrowsedEntry(target);
}

// Goes through the full selection, so the autosave and the load apply; a header or no browsed
// entry does nothing.
void PlaylistController::SelectBrowsedEntry()
{
    if (IsPresetEntry(mBrowsedEntryIndex))
        SelectEntry(mBrowsedEntryIndex, false, false);
}

std::string PlaylistController::GetBrowsedPlaylistName() const
{
    const std::int32_t playlist = GetEntryPlaylistIndex(mBrowsedEntryIndex);
    if (playlist < 0 || playlist >= static_cast<std::int32_t>(mPlaylists.size()))
        return std::string();
    return mPlaylists[static_cast<std::size_t>(playlist)].mName;
}

std::string PlaylistController::GetBrowsedEntryText() const
{
    if (!IsPresetEntry(mBrowsedEntryIndex))
        return std::string();
    const PlaylistListEntry& entry = mEntries[static_cast<std::size_t>(mBrowsedEntryIndex)];
    return Decimal(entry.mItemIdx) + " - " + entry.mName;
}

// ------------------------------------------------------------------------------------- texts

std::pair<std::string, std::string> PlaylistController::GetCurrentPlaylistAndPresetNames() const
{
    if (mCurrentEntryIndex == -1)
        return {};
    const std::int32_t playlist = GetEntryPlaylistIndex(mCurrentEntryIndex);
    const bool valid = playlist >= 0 && playlist < static_cast<std::int32_t>(mPlaylists.size());
    std::string playlistName = valid ? mPlaylists[static_cast<std::size_t>(playlist)].mName : std::string();
    if (!IsPresetEntry(mCurrentEntryIndex) || mEntries[static_cast<std::size_t>(mCurrentEntryIndex)].mItemIdx < 0)
        return {playlistName, "No preset"};
    // The stored number serves as a position in mItems, so the numbers have to run from 0 without
    // gaps to name the right file.
    const std::int32_t number = mEntries[static_cast<std::size_t>(mCurrentEntryIndex)].mItemIdx;
    if (!valid || number >= static_cast<std::int32_t>(mPlaylists[static_cast<std::size_t>(playlist)].mItems.size()))
        return {playlistName, std::string()};
    const std::string& path = mPlaylists[static_cast<std::size_t>(playlist)].mItems[static_cast<std::size_t>(number)].mFilePath;
    // Everything up to the last slash is cut: "Live/x/Lead" gives "Lead".
    const std::size_t slash = path.rfind('/');
    return {playlistName, slash == std::string::npos ? path : path.substr(slash + 1)};
}

// Titles count from 1: playlist 0 named "Live" becomes "Playlist 1 - Live", or "Song 1 - Live" for
// product 1.
std::string PlaylistController::GetPlaylistTitle(std::int32_t playlist) const
{
    if (playlist < 0 || playlist >= static_cast<std::int32_t>(mPlaylists.size()))
        return std::string();
    return GetPlaylistTypeName() + " " + Decimal(playlist + 1) + " - " + mPlaylists[static_cast<std::size_t>(playlist)].mName;
}

std::string PlaylistController::GetPlaylistTypeName() const
{
    return GetCurrentProductIndex() == 1 ? "Song" : "Playlist";
}

// Built from the position plus 1, where GetBrowsedEntryText shows the stored number as it is: a
// first preset "Lead" reads "1 - Lead" here and "0 - Lead" there.
std::string PlaylistController::GetPlaylistItemTitle(std::int32_t playlist, std::int32_t item) const
{
    if (playlist < 0 || playlist >= static_cast<std::int32_t>(mPlaylists.size()))
        return std::string();
    const std::vector<PlaylistItem>& items = mPlaylists[static_cast<std::size_t>(playlist)].mItems;
    if (item < 0 || item >= static_cast<std::int32_t>(items.size()))
        return std::string();
    return Decimal(item + 1) + " - " + items[static_cast<std::size_t>(item)].mName;
}

// ------------------------------------------------------------------------------------- autosave

bool PlaylistController::IsPresetAutosaveBypassed() const
{
    std::string text;
    if (mPresetManager && mPresetManager->GetPreferenceText(kAutosavePreference, text))
        return ParseLeadingDouble(text) == 1.0;
    return GetCurrentProductIndex() != 1;
}

void PlaylistController::SetPresetAutosaveBypassed(bool bypassed)
{
    if (mPresetManager)
        mPresetManager->SetPreferenceFloat(kAutosavePreference, bypassed ? 1.0f : 0.0f, false);
}

// The user asked for this save, so the bypass preference is not consulted.
void PlaylistController::UpdateCurrentPreset()
{
    if (!IsPresetEntry(mCurrentEntryIndex))
        return;
    AutosaveCurrentPreset();
    if (ProjectManager* projects = mBrowserController ? mBrowserController->GetProjectManager() : nullptr)
        projects->SetModified(true);
}

void PlaylistController::AutosaveCurrentPreset()
{
    // SelectEntry relies on these checks: it calls this without knowing whether there is anything
    // to save.
    if (!mPresetManager || !mPresetManager->IsModified() || !IsPresetEntry(mCurrentEntryIndex))
        return;
    PresetData preset = mPresetManager->GetCurrentPreset();
    // The current preset may not be a playlist's copy even though a playlist entry is current;
    // such a preset is not saved from here.
    if (preset.mId.mPlaylistPreset == 0)
        return;
    // In place, as the toolbar's direct save does, so that it works with the editor closed too.
    preset.mId.mDate = GetCurrentTimeInSeconds();
    bool saved = false;
    try
    {
        saved = mPresetManager->SavePreset(preset, 0, false);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, e.what());
    }
    if (!saved)
        CLog::Log(LogChannel::kPreset, CLog::kError, "could not autosave the playlist preset ",
                  GetCurrentEntry().mFilePath);
}
} // namespace Velquin::JuceVelquinLib
