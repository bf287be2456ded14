#pragma once
// The playlists of the current product: rows of the preset database (Playlists, Preset_Playlists), read
// on a connection of its own to the same file, flattened into one entry list of playlist headers and
// presets. It selects entries (loading their presets through the browser controller), steps and browses
// through them, answers MIDI program changes, and autosaves a modified playlist preset it moves off. It
// edits the playlists (each preset a copy in a folder <playlist folder>/<playlist>/<random>), mirrors them
// in the playlist file and exports and imports them as archives.
// Thread: message (program changes arrive under message-thread access); the job that removes a renamed
// preset's old file runs on a thread of its own and touches only that file.
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <chrono>
#include <functional>
#include <memory>
#include <future>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetBrowserController;
class PresetData;
class ProjectManager;

// A name that may become a playlist's folder: valid UTF-8 text without control characters, a valid file
// name, one safe path part and none of the names the playlist folder uses for itself ("tmp", the playlist
// file and its backups).
bool IsValidPlaylistName(const std::string& name);
// A name from a file or an archive made storable: bytes that are not UTF-8 become U+FFFD and control
// characters blanks. The result may still be no valid name (IsValidPlaylistName decides).
std::string RepairPlaylistName(const std::string& name);

// A preset of a playlist: its stored number (0 for the first), file path and name.
using PlaylistItem = PlaylistEntry;

struct Playlist
{
    std::int32_t mIdx = 0;
    std::string mName;
    std::vector<PlaylistItem> mItems;
};

// One row of the flattened list: a playlist's header, or one of its presets.
struct PlaylistListEntry
{
    bool mIsHeader = false;
    std::int32_t mPlaylistIdx = 0;       // headers
    std::string mPlaylistName;           // headers
    std::vector<PlaylistItem> mItems;    // headers
    std::int32_t mItemIdx = 0;           // presets
    std::string mPath;                   // presets
    std::string mName;                   // presets
};

class PlaylistController : public IPlaylistController
{
public:
    // Never deleted by the controller.
    class IView
    {
    public:
        virtual void OnPlaylistsReady() {}
        virtual void OnControllerDeleted() {}
        virtual void OnPlaylistsReloaded() {}
        virtual void OnEntrySelected(std::int32_t entry) {}
        virtual void OnShowEntry(std::int32_t entry) {}
        virtual void OnEntryBrowsed(std::int32_t entry) {}

    protected:
        ~IView() = default;
    };

    // userDataFolder: the product's folder for what it writes (empty: the user's data folder of the
    // resources service); its User/Playlist folder is created level by level.
    // Throws std::runtime_error without a browser controller, DatabaseError when the file cannot be opened
    // and std::filesystem::filesystem_error when the folders cannot be made.
    PlaylistController(const std::string& databasePath, IPresetManager* host, PresetBrowserController* browser,
                       const std::string& libraryName = kSQLiteLibraryName, const std::string& userDataFolder = "");
    ~PlaylistController() override;
    PlaylistController(const PlaylistController&) = delete;
    PlaylistController& operator=(const PlaylistController&) = delete;

    virtual std::int32_t GetMaxPlaylistCount() { return -1; }
    virtual std::int32_t GetMaxPresetsPerPlaylist() { return 128; }

    // --- Views.
    void AddView(IView* view);
    void RemoveView(IView* view);
    void NotifyPlaylistsReady();
    // -1: the current entry. Out of range: nothing.
    void NotifyShowEntry(std::int32_t entry);

    // --- The model.
    // Rebuilds the playlists and the entry list from the database, tells the views and selects again,
    // select-only, the entry whose path was current. Nothing while a selection runs or reloads are held.
    void ReloadPlaylists() { Reload(true); }
    // False while the last write of the playlist file failed (logged): after a reload, the file lags behind
    // the catalogue; after an edit, the edit was undone.
    bool IsPlaylistFileWritten() const { return mFileWritten; }
    std::vector<PlaylistItem> ReadPlaylistItems(std::int32_t playlist);
    const std::vector<Playlist>& GetPlaylists() const { return mPlaylists; }
    const std::vector<PlaylistListEntry>& GetEntries() const { return mEntries; }
    // Playlist n, or an empty playlist (logged) for a bad n.
    const Playlist& GetPlaylist(std::int32_t playlist) const;
    PlaylistItem GetPlaylistItem(std::int32_t playlist, std::int32_t item) const;
    // The playlist that holds the entry; -1 for a bad entry.
    std::int32_t GetEntryPlaylistIndex(std::int32_t entry) const;
    const std::string& GetPlaylistFolder() const { return mPlaylistFolder; }

    // --- Selection.
    // The entry's stored number, path and name; empty for a header or none.
    PlaylistEntry GetCurrentEntry() override;
    std::int32_t GetCurrentEntryIndex() const { return mCurrentEntryIndex; }
    std::int32_t GetBrowsedEntryIndex() const { return mBrowsedEntryIndex; }
    std::int32_t FindEntryByPath(const std::string& path) override;
    // -1 clears. Unless skipAutosave, a modified playlist preset being left is saved first; selectOnly
    // makes the entry current without loading its preset (undo's re-selection passes both).
    bool SelectEntry(std::int32_t entry, bool skipAutosave, bool selectOnly) override;
    bool SelectEntryByPath(const std::string& path);
    bool HasCurrentEntry() const { return mCurrentEntryIndex != -1; }
    // Headers passed on the way become current without the views being told.
    bool SelectNextEntry();
    void SelectPreviousEntry();

    // --- Program changes: the playlists are the banks.
    std::int32_t GetPlaylistCount() override { return static_cast<std::int32_t>(mPlaylists.size()); }
    std::int32_t GetCurrentBank() override { return mProgramChangePlaylist; }
    void SetCurrentBank(std::int32_t bank) override;
    bool SelectProgram(std::int32_t program) override { return SelectByProgramChange(program); }
    // Program 0 is the first preset of the current bank; the numbering runs on through the later playlists.
    bool SelectByProgramChange(std::int32_t program);
    // The program that selects the entry; -1 for a header, an entry before the bank or beyond 127.
    std::int32_t GetEntryProgram(std::int32_t entry) const;

    // --- Browsing: a second position, loaded only on request.
    void SetBrowsedEntry(std::int32_t entry);
    void BrowseNextPlaylist();
    void BrowsePreviousPlaylist();
    void SelectBrowsedEntry();
    std::string GetBrowsedPlaylistName() const;
    // The stored number (0 for the first preset), " - " and the name.
    std::string GetBrowsedEntryText() const;

    // --- Texts.
    std::pair<std::string, std::string> GetCurrentPlaylistAndPresetNames() const;
    virtual std::string GetPlaylistTitle(std::int32_t playlist) const;
    virtual std::string GetPlaylistTypeName() const;
    virtual std::string GetPlaylistItemTitle(std::int32_t playlist, std::int32_t item) const;

    // --- Autosave of a modified playlist preset before another entry is selected.
    bool IsPresetAutosaveBypassed() const;
    void SetPresetAutosaveBypassed(bool bypassed);
    // Saves the current preset in place when it is a modified playlist preset of the current entry.
    void AutosaveCurrentPreset();
    // The user's "Update Preset": the current preset entry saved in place, which changes the project.
    void UpdateCurrentPreset();

    // --- Editing. Every operation that changes something ends with a reload. The playlist file follows
    // each change within its lock: when it cannot be written the change is undone (logged) and the operation
    // answers false, with IsPlaylistFileWritten() false.
    // position beyond the end appends; makeUnique gives a taken name a " (n)" suffix.
    bool CreatePlaylist(const std::string& name, std::int32_t position, bool makeUnique);
    virtual bool CreateNewPlaylist();
    // Empty when the name is not valid.
    std::string MakeUniquePlaylistName(const std::string& name);
    // The folder is renamed in one step, then the name and the presets' paths in one transaction; on
    // failure nothing changes.
    bool RenamePlaylist(std::int32_t playlist, const std::string& name);
    // False when a playlist could not be deleted; the others still are.
    bool DeletePlaylists(std::vector<std::int32_t> playlists);
    // playlist -1: the last one; position -1: the end. A batch beyond the preset cap is refused whole.
    // True when every preset came in; a save that fails ends the batch.
    bool AddPresetsToPlaylist(const std::vector<PresetData>& presets, std::int32_t playlist, std::int32_t position);
    // True when every file was read and came in.
    bool DropInConcert(const std::vector<std::string>& paths, std::int32_t playlist, std::int32_t position);
    // A move onto its own place is no failure.
    bool MovePlaylistPreset(std::int32_t sourcePlaylist, std::int32_t sourcePosition, std::int32_t targetPlaylist,
                            std::int32_t targetPosition);
    bool MovePlaylist(std::int32_t from, std::int32_t to);

    // --- Single playlist presets.
    bool RenamePresetInPlaylists(std::int32_t playlist, std::int32_t position, const std::string& name);
    // Stops at the first path it cannot resolve or remove (false); the ones before stay removed and nothing
    // is reloaded.
    bool RemovePresetFromPlaylists(const std::vector<std::string>& paths);
    // Waits for the job that removes a renamed preset's old file.
    void WaitForRenameJob();
    // The rename job's pause between attempts (tests make it instant).
    void SetRetryPause(std::function<void(std::chrono::milliseconds)> pause) { mRetryPause = std::move(pause); }

    // --- The playlist file, the durable record of the playlists. Every writer of the playlist rows and of
    // the file holds the catalogue's write lock, and the file is written from what the catalogue holds
    // under it, so that instances that start or edit at the same time never write each other's half state.
    // Once per start: rebuilds the product's playlists in the database from the file, unless the database
    // holds them already; a start that changes nothing leaves the file as it is.
    void InitFromFile();
    bool ParseFromFile(std::vector<Playlist>& playlists, const std::string& path);
    void PurgePlaylistsFromDB(const std::vector<Playlist>& playlists);
    void LoadFromFileIntoDB(const std::vector<Playlist>& playlists);
    // Written through a temporary file renamed over the old one, from a fresh read of the catalogue under
    // its write lock; a file that holds that already is not rewritten.
    bool SaveToFile();
    static void BackupFile(const std::string& path);
    const std::string& GetPlaylistFilePath() const { return mPlaylistXmlFilePath; }
    bool IsInitializedFromFile() const { return mInitializedFromFile; }

    // --- Archives (".pelplaylist"): a zip of a staged copy of the playlist folder.
    bool ExportAllPlaylists(const std::string& target);
    bool ExportPlaylists(const std::string& target, const std::vector<std::string>& names);
    // True when every playlist and preset came in. The archive is checked whole before anything is
    // written.
    bool ImportPlaylists(const std::string& archive);
    std::string GetExportFolder() const;
    void PrepareForExport(const std::string& folder);
    void PrepareForImport(const std::string& folder);
    // Bounds of an imported archive: its entries and its unpacked bytes.
    void SetArchiveLimits(std::size_t entries, std::uint64_t bytes);

    // The legacy playlist file: its items are read below the presets root only.
    // With a project manager, a file that holds a playlist that can be made starts a project of this name,
    // and the playlists are added to it and saved once it has started. True when the file was read and a
    // playlist was made, or waits for the start.
    static constexpr char kLegacyProjectName[] = "Legacy Playlists";
    bool ImportPlaylistLegacy();
    IPresetManager* GetHost() const { return mPresetManager; }

    // The rows the playlist views show; emptied when the views detach.
    std::vector<std::string> mViewRows;

private:
    // The playlist file's elements that the last read could not use: the file keeps them as they were.
    struct KeptElements;
    // kept, when given, receives the elements that could not be used.
    bool ParseFromFile(std::vector<Playlist>& playlists, const std::string& path, std::shared_ptr<KeptElements>* kept);

    // The catalogue's write lock (BEGIN IMMEDIATE, as every writer of the shared file takes it); within
    // a lock this controller already holds, a savepoint. Rolled back unless committed.
    class WriteLock
    {
    public:
        explicit WriteLock(PlaylistController& owner);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;
        bool IsHeld() const { return mHeld; }
        int Commit();

    private:
        void End(const char* outer, const char* inner);
        PlaylistController& mOwner;
        int mCode = kSqliteOk;
        bool mOuter = false;
        bool mHeld = false;
    };

    void Reload(bool save);
    // The product's playlists as the catalogue holds them, presets without path or name left out.
    std::vector<Playlist> ReadCatalogue();
    // Within an edit's lock: the file follows the change before another instance can read it; false
    // (logged) when it could not be written.
    bool SaveWithinLock();
    // Saves, then commits; a failed save leaves the lock to roll the change back (an error code).
    int CommitEdit(WriteLock& lock) { return SaveWithinLock() ? lock.Commit() : kSqliteError; }
    // Links and playlists of the parsed file; presets the catalogue lacks are registered unless a lock
    // is held (the browser's connection would wait for it). Answers whether everything came in.
    bool LoadRows(const std::vector<Playlist>& playlists, KeptElements* kept = nullptr);
    // The files the parsed playlists list that the catalogue does not know yet.
    std::vector<std::string> UnknownPresetFiles(const std::vector<Playlist>& playlists);
    void RegisterPresetFiles(const std::vector<std::string>& paths);
    // Under the lock at start: preset copies no playlist lists (a fill that was killed) and temporaries
    // of killed writes go.
    void RemoveLeftovers();
    // The legacy file's playlists into the current state, saved into the project when given; the file
    // goes once the playlist file took them. True when a playlist was made and the file went.
    bool AddLegacyPlaylists(const std::vector<Playlist>& playlists, const std::string& file, ProjectManager* project);
    bool IsPresetEntry(std::int32_t entry) const;
    // The product's index as the playlist rows store it.
    SqlValue Instrument() const { return std::int64_t{mInstrumentNumber}; }
    // The key of playlist n of the product; empty when none.
    std::string PlaylistKey(std::int32_t playlist);
    std::string RandomFolderName();
    // The preset's own folder, <playlist folder>/<playlist>/<random>, links resolved; empty (logged) for
    // a path that does not lie in such a folder.
    std::string PresetFolderOf(const std::string& path) const;
    // A copy no playlist lists: its rows and its folder go.
    void RemoveCopy(std::int32_t presetKey, const std::string& folder);
    bool WriteArchive(const std::string& target, const std::string& staging);
    bool StageArchive(const std::string& archive, const std::string& staging, std::string& top);
    bool IsInstrumentAccepted(std::int32_t instrument) const;
    std::int32_t FindHeader(std::int32_t playlist) const;
    template <typename Call>
    void ForEachView(Call call)
    {
        // A view may leave while it is told.
        const std::vector<IView*> views = mViews;
        for (IView* view : views)
            call(*view);
    }

    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowserController;
    std::vector<IView*> mViews;
    std::vector<Playlist> mPlaylists;
    std::vector<PlaylistListEntry> mEntries;
    std::int32_t mCurrentEntryIndex = -1;
    std::int32_t mBrowsedEntryIndex = -1;
    std::int32_t mProgramChangePlaylist = -1;
    bool mSelecting = false;
    bool mInitializedFromFile = false;
    bool mReloadSuspended = false;
    bool mFileWritten = true;
    int mLockDepth = 0;
    std::shared_ptr<KeptElements> mKept;
    std::future<void> mRenameJob;
    std::function<void(std::chrono::milliseconds)> mRetryPause;
    std::size_t mMaxArchiveEntries = 20000;
    std::uint64_t mMaxArchiveBytes = std::uint64_t{2} << 30;
    std::mt19937 mRandom{std::random_device{}()};
    Database mDatabase;
    std::string mPlaylistFolder;
    std::string mPlaylistXmlFilePath;
    Playlist mEmptyPlaylist;
    std::string mInstrumentId;
    std::int32_t mInstrumentNumber = 0;
};

} // namespace Velquin::JuceVelquinLib
