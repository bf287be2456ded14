#pragma once
// A browser with its playlist controller over a temporary presets root, source presets to copy into
// playlists, and readers of what the playlists hold.
#include "PresetBrowserTestSupport.h"
#include "ProjectBrowserSupport.h"

#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <fstream>
#include <map>
#include <sstream>

namespace Velquin::JuceVelquinLib::Testing {

class PlaylistManager : public VelquinTest::TestPresetManager
{
public:
    bool GetPreferenceText(const std::string& key, std::string& value) override
    {
        const auto it = preferences.find(key);
        if (it == preferences.end())
            return false;
        value = it->second;
        return true;
    }
    void SetPreferenceData(const std::string& key, const std::string& value, bool saveNow) override
    {
        preferences[key] = value;
        savedAtOnce = savedAtOnce || saveNow;
    }
    void SetPreferenceFloat(const std::string& key, float value, bool) override
    {
        preferences[key] = FormatFloat(value, 1);
    }
    void SetProgramChangeValue(float program) override { programs.push_back(program); }
    void IncrementStatistic(const std::string& section, const std::string& property) override
    {
        statistics.emplace_back(section, property);
    }
    // A preset called "sampled" plays the sample file, recorded as "Samples/s.wav".
    void AddPresetSamplesToExport(PresetData& preset, std::vector<FileToExport>& files) override
    {
        if (!sample.empty() && preset.mId.mName == "sampled")
            files.push_back({sample, "Samples/s.wav", {}});
    }
    void RestorePresetSamplesFromImport(PresetData& preset, std::vector<FileToImport>& files) override
    {
        restored.push_back(preset.mId.mName);
    }

    std::string sample;
    std::vector<std::string> restored;
    std::map<std::string, std::string> preferences;
    bool savedAtOnce = false; // a text preference was asked to be written at once
    std::vector<float> programs;
    std::vector<std::pair<std::string, std::string>> statistics;
};

using Names = std::vector<std::string>;

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below the folder, relative, sorted.
inline Names FilesBelow(const std::string& folder)
{
    Names files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class PlaylistFixture : public PresetRootFixture
{
protected:
    explicit PlaylistFixture(
        const std::string& logConf = "database error\npreset error\ninit error\ngui error\ninternal error\n")
        : PresetRootFixture(logConf)
        , mDb(DbPath(), kSQLiteLibraryName, false)
    {
        // As the plug-in does: saves go under the test's presets root, never the working folder.
        mManager.SetPresetsFolder(Root());
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        mBrowser = AttachBrowser();
    }

    PresetBrowserController* AttachBrowser()
    {
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        PresetBrowserController* browser = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        browser->WaitForUpdateJob();
        return browser;
    }
    // In place of the plain browser: one that hands out a project manager over the playlist folder, its
    // projects in the user data folder. The playlist file is read again.
    ProjectBrowser* AttachProjectBrowser()
    {
        auto controller = std::make_unique<ProjectBrowser>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        controller->MakeProjects(UserDataFolder());
        ProjectBrowser* browser = controller.get();
        mBrowser = browser;
        mManager.SetPresetBrowserController(std::move(controller));
        browser->WaitForUpdateJob();
        Playlists().InitFromFile();
        return browser;
    }
    PlaylistController& Playlists() { return static_cast<PlaylistController&>(mBrowser->GetPlaylistController()); }
    std::string Folder() const { return UserDataFolder() + "/User/Playlist"; }

    // A factory preset of the product to copy into playlists.
    std::string Source(const std::string& name, const std::string& pack = "Pack")
    {
        return WritePreset(MakeId(pack, name, true));
    }
    std::vector<std::string> Sources(const Names& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(Source(name));
        return paths;
    }
    // A playlist at the end holding copies of the named presets.
    void MakePlaylist(const std::string& name, const Names& presets)
    {
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false)) << name;
        Playlists().DropInConcert(Sources(presets), Playlists().GetPlaylistCount() - 1, -1);
    }

    Names PlaylistNames()
    {
        Names names;
        for (const Playlist& playlist : Playlists().GetPlaylists())
            names.push_back(playlist.mName);
        return names;
    }
    Names PresetNames(std::int32_t playlist)
    {
        Names names;
        for (const PlaylistItem& item : Playlists().GetPlaylist(playlist).mItems)
            names.push_back(item.mName);
        return names;
    }
    // The stored numbers of the product's playlists, or of one playlist's presets, in stored order.
    Names StoredPlaylists()
    {
        return Column(mDb, "SELECT name || ':' || idx FROM Playlists WHERE instrument_id = ? ORDER BY idx",
                      {std::int64_t{GetCurrentProductIndex()}});
    }
    Names StoredPresets(const std::string& playlist)
    {
        return Column(mDb,
                      "SELECT i.name || ':' || pp.idx FROM Preset_Playlists pp, Preset_Id i, Playlists p WHERE "
                      "pp.preset_key = i.key_id AND pp.playlist_key = p.key_id AND p.name = ? ORDER BY pp.idx",
                      {playlist});
    }
    Database mDb;
    PlaylistManager mManager;
    PresetBrowserController* mBrowser = nullptr;
};

} // namespace Velquin::JuceVelquinLib::Testing
