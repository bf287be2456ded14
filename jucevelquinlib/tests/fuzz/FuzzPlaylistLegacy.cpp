// libFuzzer target: the playlist controller's legacy import on an arbitrary legacy playlist file.
// Whatever the input, nothing outside the playlist folder changes, no preset beside the presets root is
// read into a playlist, and the file is gone or kept as it was.
#include "basictools/ProductTable.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Velquin::JuceVelquinLib;
namespace fs = std::filesystem;

namespace {

void WritePreset(const std::string& folder, const std::string& name)
{
    fs::create_directories(folder);
    PresetData preset;
    preset.mId = PresetDataId("Pack", name, "Bass", "Designer");
    preset.mId.mInstrument = Velquin::GetCurrentProductIndex();
    preset.mValues["Gain"] = 0.5f;
    PresetData::WritePresetFile(folder + "/" + name, preset);
}

struct Setup
{
    Setup()
    {
        juce::MessageManager::getInstance();
        presets = env.MakeDir("Presets");
        user = env.MakeDir("UserData");
        // The seeds name "/Pack/a" and "/Pack/b"; "Secret/Pack/outsider" lies beside the root.
        WritePreset(presets + "/Pack", "a");
        WritePreset(presets + "/Pack", "b");
        WritePreset(presets + "Secret/Pack", "outsider");
        browser = std::make_unique<PresetBrowserController>(
            presets + "/db.db3", nullptr, std::vector<std::string>{Velquin::kCurrentProductDisplayName});
        browser->SetUserDataFolder(user);
        browser->WaitForUpdateJob();
        playlists = std::make_unique<PlaylistController>(presets + "/db.db3", nullptr, browser.get(),
                                                         kSQLiteLibraryName, user);
        playlists->InitFromFile();
    }
    ~Setup()
    {
        playlists.reset();
        browser.reset();
        juce::MessageManager::deleteInstance();
    }
    Velquin::Testing::TestEnv env;
    std::string presets, user;
    std::unique_ptr<PresetBrowserController> browser;
    std::unique_ptr<PlaylistController> playlists;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    const std::string legacy = setup.user + "/User/plugin.playlist.xml";
    std::ofstream(legacy, std::ios::binary | std::ios::trunc) << std::string(reinterpret_cast<const char*>(data), size);
    setup.playlists->ImportPlaylistLegacy();
    for (const Playlist& playlist : setup.playlists->GetPlaylists())
        for (const PlaylistItem& item : playlist.mItems)
            if (item.mName == "outsider")
                std::abort();
    if (fs::exists(setup.env.Root() + "/evil") || !fs::exists(setup.presets + "Secret/Pack/outsider"))
        std::abort();
    // The next input starts from no playlist.
    std::vector<std::int32_t> all;
    for (std::int32_t i = 0; i < setup.playlists->GetPlaylistCount(); ++i)
        all.push_back(i);
    setup.playlists->DeletePlaylists(all);
    fs::remove(legacy);
    return 0;
}
