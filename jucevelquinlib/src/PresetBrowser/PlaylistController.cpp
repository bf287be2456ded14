#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"

#include <cstdlib>

namespace Velquin::JuceVelquinLib {

namespace {

int KeyPairCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2 && values[0] && values[1])
        static_cast<std::vector<std::pair<std::int64_t, std::int64_t>>*>(context)->emplace_back(
            std::strtoll(values[0], nullptr, 10), std::strtoll(values[1], nullptr, 10));
    return 0;
}

} // namespace

PlaylistController::PlaylistController(const std::string& databasePath, IPresetManager* host,
                                       PresetBrowserController* browser, const std::string& libraryName)
    : mDatabase(databasePath, libraryName, false)
    , mHost(host)
    , mBrowser(browser)
{
}

bool PlaylistController::SelectEntry(std::int32_t index, bool, bool)
{
    if (index != -1)
        return false;
    mCurrentEntry = -1;
    return true;
}

void PlaylistController::RemovePresetFromPlaylists(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        DatabaseTransaction transaction(mDatabase);
        // (preset key, playlist entry) of every entry that holds the preset.
        std::vector<std::pair<std::int64_t, std::int64_t>> entries;
        mDatabase.execute("SELECT pi.key_id, pp.key_id FROM Preset_Id pi INNER JOIN Preset_Playlists pp ON "
                          "pp.preset_key = pi.key_id WHERE pi.file_path = ?",
                          {path}, KeyPairCallback, &entries);
        std::string keyText;
        mDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, keyText);
        if (keyText.empty())
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Failed remove preset ", path,
                      " from playlists : not in the database");
            continue;
        }
        const std::int64_t key = std::strtoll(keyText.c_str(), nullptr, 10);
        bool failed = false;
        for (const auto& entry : entries)
        {
            std::vector<std::pair<std::int64_t, std::int64_t>> place;
            mDatabase.execute("SELECT playlist_key, idx FROM Preset_Playlists WHERE key_id = ?", {entry.second},
                              KeyPairCallback, &place);
            failed |= mDatabase.execute("DELETE FROM Preset_Playlists WHERE key_id = ?", {entry.second}) != kSqliteOk;
            if (!place.empty())
                failed |= mDatabase.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ? AND idx > ?",
                                            {place[0].first, place[0].second}) != kSqliteOk;
        }
        failed |= mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key}) != kSqliteOk;
        failed |= mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key}) != kSqliteOk;
        if (failed)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Failed remove preset ", path, " from playlists : a statement failed");
            continue;
        }
        transaction.Commit();
    }
}

bool PlaylistController::ImportPlaylistLegacy()
{
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "Not in this build: legacy playlist files; skipped: importing them");
    return true;
}

} // namespace Velquin::JuceVelquinLib
