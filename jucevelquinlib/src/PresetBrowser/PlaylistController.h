#pragma once
// The playlists of the current product: rows of the preset database (Playlists, Preset_Playlists), read
// on a connection of its own to the same file, flattened into one entry list of playlist headers and
// presets. It selects entries (loading their presets through the browser controller), steps and browses
// through them, answers MIDI program changes, and autosaves a modified playlist preset it moves off.
// Thread: message (program changes arrive under message-thread access).
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetBrowserController;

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
    void ReloadPlaylists();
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

    // For each path: its playlist entry goes, the later entries of that playlist move up by one, and
    // the preset's characteristic links and catalogue row go.
    void RemovePresetFromPlaylists(const std::vector<std::string>& paths);
    // Legacy playlist files are not read yet.
    bool ImportPlaylistLegacy();
    IPresetManager* GetHost() const { return mPresetManager; }

    // The rows the playlist views show; emptied when the views detach.
    std::vector<std::string> mViewRows;

private:
    bool IsPresetEntry(std::int32_t entry) const;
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
    bool mReloadSuspended = false;
    Database mDatabase;
    std::string mPlaylistFolder;
    Playlist mEmptyPlaylist;
    std::string mInstrumentId;
};

} // namespace Velquin::JuceVelquinLib
