#pragma once
// The playlists of the preset database, on a connection of their own to the same file. Today it holds no
// playlist and no current entry; it removes deleted presets from the playlist tables.
// Thread: message.
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetBrowserController;

struct Playlist
{
    std::int32_t mKey = 0;
    std::string mName;
    std::vector<PlaylistEntry> mEntries;
};

class PlaylistController : public IPlaylistController
{
public:
    // Throws DatabaseError when the file cannot be opened.
    PlaylistController(const std::string& databasePath, IPresetManager* host, PresetBrowserController* browser,
                       const std::string& libraryName = kSQLiteLibraryName);

    PlaylistEntry GetCurrentEntry() override { return {}; }
    std::int32_t FindEntryByPath(const std::string& path) override { return -1; }
    // Only -1 (no entry) can be selected while there are no playlists.
    bool SelectEntry(std::int32_t index, bool loadPreset, bool notify) override;

    // Stepping through the entries and playlists of the flattened view, headers skipped. While no
    // playlist is read, no entry is current and nothing moves.
    bool HasCurrentEntry() const { return mCurrentEntry != -1; }
    void SelectNextEntry() {}
    void SelectPreviousEntry() {}
    void ReselectCurrentEntry() {}
    void SelectNextPlaylist() {}
    void SelectPreviousPlaylist() {}
    std::string GetCurrentEntryText() const { return std::string(); }
    std::string GetCurrentPlaylistName() const { return std::string(); }
    std::pair<std::string, std::string> GetCurrentPlaylistAndPresetNames() const { return {}; }

    // For each path: its playlist entry goes, the later entries of that playlist move up by one, and
    // the preset's characteristic links and catalogue row go.
    void RemovePresetFromPlaylists(const std::vector<std::string>& paths);
    // Legacy playlist files are not read yet.
    bool ImportPlaylistLegacy();
    IPresetManager* GetHost() const { return mHost; }

    std::int32_t mCurrentEntry = -1;
    std::vector<Playlist> mPlaylists;
    std::vector<std::string> mViewRows;

private:
    Database mDatabase;
    IPresetManager* mHost; // for loading entries, with the playlist views
    [[maybe_unused]] PresetBrowserController* mBrowser;
};

} // namespace Velquin::JuceVelquinLib
