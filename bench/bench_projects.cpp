// Projects against their floors, in one run, on a playlist folder of 20 playlists of 128 presets (each a
// preset file in a folder of its own, as the playlists keep them) with its playlist file:
//  - BM_SaveAgainstFloor: saving the project (staged copy, archive with data descriptors, deflate at the
//    maximum level, project_info.xml), against zipping the same folder with POCO directly.
//  - BM_LoadAgainstFloor: loading it (every entry checked, unpacked, copied beside the live folder and
//    swapped in), against unpacking the same archive with POCO's Decompress.
// "ratio" is project / floor.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Decompress.h>
#include <benchmark/benchmark.h>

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

// With kPlaylists this makes 20 × 128 = 2,560 preset files. It is also the stride of the row
// folder numbers in Setup, which keeps them unique across playlists.
constexpr int kPresets = 128;
constexpr int kPlaylists = 20;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The playlist folder as the project's one content.
class FolderContent : public IProjectContent
{
public:
    explicit FolderContent(fs::path folder) : mFolder(std::move(folder)) {}
    // The folder on disk is the whole state, so there is nothing in memory to flush before a save
    // or reread after a load.
    void Reload() override {}
    void ResetForNewProject(bool) override {}
    void Flush() override {}
    fs::path GetDataPath() override { return mFolder; }
    std::string GetNameInProject() override { return mFolder.filename().string(); }
    void PrepareImport(const fs::path&) override {}
    void PrepareExport(const fs::path&) override {}

private:
    fs::path mFolder;
};

// The manager holds a raw pointer to the content, so the content must outlive it; the member order
// and the destructor both keep to that.
struct Setup
{
    Setup()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real folder name afterwards.
        std::string folder = (fs::temp_directory_path() / "velquin-bench-projects-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        root = folder;
        playlists = root / "Playlist";
        // The playlist folder does not exist until the loop creates it, so the file starts out
        // beside it as Playlist.xml and is renamed into it once the presets are written. Nothing
        // is written to it.
        std::ofstream file(playlists.string() + ".xml");
        for (int list = 0; list < kPlaylists; ++list)
            for (int n = 0; n < kPresets; ++n)
            {
                PresetData preset;
                preset.mId = PresetDataId("Pack", "Preset " + std::to_string(n), "Bass", "Designer");
                preset.mId.mInstrument = GetCurrentProductIndex();
                preset.mId.mPlaylistPreset = 1;
                // Values run from 0 to 96/97 and depend on the playlist too, so presets of the
                // same name differ between playlists. Preset 2, parameter 50, playlist 3 gives 103
                // % 97 = 6, so 6/97, about 0.062.
                for (int p = 0; p < 200; ++p)
                    preset.mValues["Param " + std::to_string(p)] = static_cast<float>((n * p + list) % 97) / 97.0f;
                // Row numbers continue from one playlist to the next: playlist 1, preset 5 goes
                // into "Set 1/r133/User/Pack".
                const fs::path presetFolder = playlists / ("Set " + std::to_string(list)) /
                                              ("r" + std::to_string(list * kPresets + n)) / "User" / "Pack";
                fs::create_directories(presetFolder);
                PresetData::WritePresetFile((presetFolder / preset.mId.mName).string(), preset);
            }
        fs::rename(playlists.string() + ".xml", playlists / "plugin.concert.xml");
        content = std::make_unique<FolderContent>(playlists);
        manager = std::make_unique<ProjectManager>(root, "Concert", std::vector<IProjectContent*>{content.get()});
        manager->NewProject("Live Set");
    }
    ~Setup()
    {
        // The manager goes first, while its content and folder still exist. The error_code
        // overload then keeps a failed removal from throwing out of the destructor, which would
        // end the process.
        manager.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    fs::path playlists;
    std::unique_ptr<FolderContent> content;
    std::unique_ptr<ProjectManager> manager;
};

Setup& Shared()
{
    // Built on the first call, which both benchmarks make before their timed loops, and destroyed
    // at program exit.
    static Setup setup;
    return setup;
}

void BM_SaveAgainstFloor(benchmark::State& state)
{
    Setup& setup = Shared();
    const fs::path floor = setup.root / "floor.zip";
    // Sums over all iterations. The millisecond counters divide them by the iteration count; the
    // ratio needs no division, because the count cancels out.
    double saved = 0;
    double zipped = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        if (!setup.manager->SaveProject())
            state.SkipWithError("save failed");
        saved += Seconds(start);

        start = Clock::now();
        {
            // The inner scope closes the stream before the clock is read, so flushing the last
            // bytes counts towards the floor.
            std::ofstream out(floor, std::ios::binary | std::ios::trunc);
            // false declares the output not seekable, which makes POCO write data descriptors, as
            // the project's archive has.
            Poco::Zip::Compress compress(out, false);
            // The trailing slash makes POCO parse the path as a directory, which addRecursive
            // needs.
            compress.addRecursive(Poco::Path(setup.playlists.string() + "/"), Poco::Zip::ZipCommon::CM_DEFLATE,
                                  Poco::Zip::ZipCommon::CL_MAXIMUM, false, Poco::Path("Live Set.pelconcert/"));
            compress.close();
        }
        zipped += Seconds(start);
    }
    state.counters["save_ms"] = saved * 1000 / static_cast<double>(state.iterations());
    state.counters["zip_ms"] = zipped * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = saved / zipped;
    state.counters["archive_kB"] = static_cast<double>(fs::file_size(setup.manager->GetProjectArchivePath("Live Set"))) / 1024;
    state.counters["floor_kB"] = static_cast<double>(fs::file_size(floor)) / 1024;
}

void BM_LoadAgainstFloor(benchmark::State& state)
{
    Setup& setup = Shared();
    const fs::path archive = setup.manager->GetProjectArchivePath("Live Set");
    const fs::path floor = setup.root / "floor-unpacked";
    double loaded = 0;
    double unpacked = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        if (!setup.manager->LoadProject("Live Set", true, true))
            state.SkipWithError("load failed");
        loaded += Seconds(start);

        start = Clock::now();
        {
            std::ifstream in(archive, std::ios::binary);
            Poco::Zip::Decompress decompress(in, Poco::Path(floor.string() + "/"));
            decompress.decompressAllFiles();
        }
        unpacked += Seconds(start);
        // Removed after the time is taken, so the deletion is not counted and each iteration
        // unpacks into a folder that does not exist yet.
        fs::remove_all(floor);
    }
    state.counters["load_ms"] = loaded * 1000 / static_cast<double>(state.iterations());
    state.counters["unzip_ms"] = unpacked * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = loaded / unpacked;
}

} // namespace

// Benchmarks run in registration order by default, so the load below works on the archive that the
// last save here left.
BENCHMARK(BM_SaveAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
