// libFuzzer target: the playlist controller on an arbitrary playlist file (first byte even) or playlist
// archive (odd). Whatever the input, nothing outside the playlist and staging folders changes and no
// staging folder stays behind an import.
#include "basictools/ProductTable.h"
#include "basictools/tests/TestEnv.h"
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

// Feeds arbitrary bytes to a playlist controller, either as its own playlist file or as an archive
// to import, and aborts when files turn up or vanish where they should not. The folders, browser
// and controller are built once and shared by all inputs, so state left by one input is there for
// the next. Each run replaces one file, lets the controller read it, then counts what lies in the
// outside folder.
struct Setup
{
    Setup()
    {
        juce::MessageManager::getInstance();
        presets = env.MakeDir("Presets");
        user = env.MakeDir("UserData");
        outside = env.MakeDir("Outside");
        std::ofstream(outside + "/keep") << "keep";
        browser = std::make_unique<PresetBrowserController>(
            presets + "/db.db3", nullptr, std::vector<std::string>{Velquin::kCurrentProductDisplayName});
        browser->SetUserDataFolder(user);
        // The update job ends before the playlist controller is created on the same database path.
        browser->WaitForUpdateJob();
        playlists = std::make_unique<PlaylistController>(presets + "/db.db3", nullptr, browser.get(),
                                                         kSQLiteLibraryName, user);
        playlists->SetArchiveLimits(64, 1 << 20);
    }
    ~Setup()
    {
        // The playlist controller was given a raw pointer to the browser, so it goes first; both
        // go before the message manager.
        playlists.reset();
        browser.reset();
        juce::MessageManager::deleteInstance();
    }
    Velquin::Testing::TestEnv env;
    std::string presets, user, outside;
    std::unique_ptr<PresetBrowserController> browser;
    std::unique_ptr<PlaylistController> playlists;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    // The first byte only picks the branch and is not part of the file content.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the controller reads them.
        std::ofstream(setup.playlists->GetPlaylistFilePath(), std::ios::binary | std::ios::trunc) << bytes;
        setup.playlists->InitFromFile();
    }
    else
    {
        const std::string archive = setup.outside + "/in.pelplaylist";
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        setup.playlists->ImportPlaylists(archive);
        // Removed before the count below, which would otherwise find two files.
        fs::remove(archive);
        if (fs::exists(setup.playlists->GetPlaylistFolder() + "/tmp"))
            std::abort();
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(setup.outside))
        files += entry.is_regular_file() ? 1 : 0;
    // Only "keep" may remain: a count of 0 means it was deleted, 2 that something was written
    // beside it.
    if (files != 1 || fs::exists(setup.env.Root() + "/evil"))
        std::abort();
    return 0;
}
