// Playlist editing and export against their floors, in one run:
//  - BM_DropAgainstFloor: 128 presets dropped into an empty playlist (a copy of each file in a folder of
//    its own, its catalogue row and link, the reload and the playlist file), against copying the same
//    128 files into fresh folders; "ratio" is drop / copy.
//  - BM_ExportAgainstFloor: 20 playlists of 128 presets exported as one archive (staged copy, playlist
//    file, deflate at the maximum level), against zipping the same playlist folder with POCO directly;
//    "ratio" is export / zip.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;
using Clock = std::chrono::steady_clock;

// Measures playlist drops and exports, each beside a plain file operation on the same data, using
// a steady clock around just the compared steps. One lazily built setup serves both cases: it
// writes the preset files, opens the browser on them and then the playlist controller on the
// browser. The drop case deletes its playlist after each round, while the export case fills up the
// missing playlists and leaves them in place. Results are reported as counters, since the
// library's own time also covers the preparation and clean-up inside the loops.
constexpr int kPresets = 128;
constexpr int kPlaylists = 20;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Setup
{
    Setup()
    {
        // Creates JUCE's message manager on this thread, which makes it the message thread, before
        // the controllers exist.
        juce::MessageManager::getInstance();
        std::string folder = (fs::temp_directory_path() / "velquin-bench-playlists-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so the folder name is read
        // back from there afterwards.
        if (!mkdtemp(folder.data()))
            std::abort();
        root = folder;
        fs::create_directories(root + "/Presets/Product/Factory/Pack");
        for (int n = 0; n < kPresets; ++n)
        {
            PresetData preset;
            preset.mId = PresetDataId("Pack", "Preset " + std::to_string(n), "Bass", "Designer");
            preset.mId.mInstrument = GetCurrentProductIndex();
            preset.mId.mIsFactory = true;
            // Gives the files varied content, with values from 0 up to 96/97: preset 3, parameter
            // 40 gets 120 % 97 = 23, so about 0.237. Preset 0 is all zeros.
            for (int p = 0; p < 200; ++p)
                preset.mValues["Param " + std::to_string(p)] = static_cast<float>((n * p) % 97) / 97.0f;
            // The position in sources equals the preset's number, which the copy loop of the drop
            // case relies on.
            sources.push_back(root + "/Presets/Product/Factory/Pack/Preset " + std::to_string(n));
            PresetData::WritePresetFile(sources.back(), preset);
        }
        browser = std::make_unique<PresetBrowserController>(root + "/Presets/db.db3", nullptr,
                                                            std::vector<std::string>{kCurrentProductDisplayName});
        browser->SetUserDataFolder(root + "/UserData");
        // Waits for the browser's background update, so that it does not run into the timed work.
        browser->WaitForUpdateJob();
        // Takes a raw pointer to the browser, which therefore has to be created first and
        // destroyed last.
        playlists = std::make_unique<PlaylistController>(root + "/Presets/db.db3", nullptr, browser.get(),
                                                         kSQLiteLibraryName, root + "/UserData");
        playlists->InitFromFile();
    }
    ~Setup()
    {
        // Members are destroyed only after this body, so both controllers are released by hand,
        // the dependent one first, before their database and folders are removed. The error code
        // keeps a failed removal from throwing out of the destructor.
        playlists.reset();
        browser.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
    std::vector<std::string> sources;
    std::unique_ptr<PresetBrowserController> browser;
    std::unique_ptr<PlaylistController> playlists;
};

// Built at the first call and kept until the program exits, so whichever case runs first pays for
// it, outside its loop.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_DropAgainstFloor(benchmark::State& state)
{
    Setup& setup = Shared();
    double drop = 0;
    double copy = 0;
    for (auto _ : state)
    {
        setup.playlists->CreatePlaylist("Drop", -1, false);
        // The new playlist is taken to be the last one, whatever number of playlists is already
        // there.
        const auto playlist = setup.playlists->GetPlaylistCount() - 1;
        auto start = Clock::now();
        setup.playlists->DropInConcert(setup.sources, playlist, -1);
        drop += Seconds(start);
        // A partial drop would look fast. The error does not leave the loop body, so the rest of
        // this round still runs.
        if (setup.playlists->GetPlaylist(playlist).mItems.size() != kPresets)
            state.SkipWithError("not every preset was dropped");
        // Brings the setup back to where the round began, so that rounds do not slow each other
        // down and the export case finds no leftover playlist.
        setup.playlists->DeletePlaylists({playlist});

        const std::string floor = setup.root + "/Floor";
        start = Clock::now();
        for (int n = 0; n < kPresets; ++n)
        {
            const std::string folder = floor + "/" + std::to_string(n) + "/User/Pack";
            fs::create_directories(folder);
            fs::copy_file(setup.sources[static_cast<std::size_t>(n)], folder + "/Preset " + std::to_string(n));
        }
        copy += Seconds(start);
        // Untimed, but required: copy_file throws when its target exists, so the next round needs
        // the folder gone.
        fs::remove_all(floor);
    }
    // Mean milliseconds per round: 0.5 s summed over 5 rounds reads as 100. The ratio needs no
    // such division, as both sums cover the same rounds.
    state.counters["drop_ms"] = drop * 1000 / static_cast<double>(state.iterations());
    state.counters["copy_ms"] = copy * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = drop / copy;
}

void BM_ExportAgainstFloor(benchmark::State& state)
{
    Setup& setup = Shared();
    // Counting what exists makes this repeatable: a second run of the case adds nothing. From an
    // empty setup it creates "Set 0" to "Set 19", 2560 presets in all.
    while (setup.playlists->GetPlaylistCount() < kPlaylists)
    {
        setup.playlists->CreatePlaylist("Set " + std::to_string(setup.playlists->GetPlaylistCount()), -1, false);
        setup.playlists->DropInConcert(setup.sources, setup.playlists->GetPlaylistCount() - 1, -1);
    }
    const std::string target = setup.root + "/all.pelplaylist";
    const std::string floorTarget = setup.root + "/floor.zip";
    double exported = 0;
    double zipped = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        if (!setup.playlists->ExportAllPlaylists(target))
            state.SkipWithError("export failed");
        exported += Seconds(start);

        // The inner block destroys the stream before the clock is read, so flushing and closing
        // the file count towards the floor.
        start = Clock::now();
        {
            std::ofstream out(floorTarget, std::ios::binary | std::ios::trunc);
            // True tells POCO that the output can seek, as a local file can.
            Poco::Zip::Compress compress(out, true);
            // The trailing slash makes POCO parse the path as a directory rather than a file name;
            // the last argument puts the entries under a folder of that name in the archive.
            compress.addRecursive(Poco::Path(setup.playlists->GetPlaylistFolder() + "/"), Poco::Zip::ZipCommon::CM_DEFLATE,
                                  Poco::Zip::ZipCommon::CL_MAXIMUM, false, Poco::Path("all.pelplaylist/"));
            // Writes the archive's central directory, so it has to come while the stream is still
            // open.
            compress.close();
        }
        zipped += Seconds(start);
    }
    state.counters["export_ms"] = exported * 1000 / static_cast<double>(state.iterations());
    state.counters["zip_ms"] = zipped * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = exported / zipped;
    // Sizes of the last round's archives, which show whether the two timings wrote a comparable
    // amount of data.
    state.counters["archive_kB"] = static_cast<double>(fs::file_size(target)) / 1024;
    state.counters["floor_kB"] = static_cast<double>(fs::file_size(floorTarget)) / 1024;
}

} // namespace

// Fixed iteration counts keep the library from rerunning these slow cases to find a count of its
// own.
BENCHMARK(BM_DropAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
