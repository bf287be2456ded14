// The preset catalogue's synchronisation against its floor:
//  - a full scan of N generated preset files into a fresh catalogue, against reading the same files'
//    identities and inserting raw rows with one prepared statement in one transaction;
//  - a rescan of unchanged files, against a walk that only stats them.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

// The generated roots, removed when the run ends.
struct Roots
{
    std::map<int, std::string> mByCount;
    ~Roots()
    {
        std::error_code ignored;
        for (const auto& entry : mByCount)
            fs::remove_all(entry.second, ignored);
    }
};

// One presets root per file count, generated once per run.
const std::string& PresetsRoot(int count)
{
    static Roots roots;
    auto& root = roots.mByCount[count];
    if (!root.empty())
        return root;
    std::string folder = (fs::temp_directory_path() / "velquin-bench-catalogue-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    root = folder;
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        preset.mId = PresetDataId("Pack " + std::to_string(n % 20), "Preset " + std::to_string(n),
                                  n % 2 ? "Bass" : "Lead", "Designer " + std::to_string(n % 5));
        preset.mId.mInstrument = GetCurrentProductIndex();
        preset.mId.mIsFactory = true;
        preset.mId.mCharacteristics = {"Dark", n % 3 ? "Bright" : "Acid"};
        preset.mId.mTags = {"tag " + std::to_string(n % 7)};
        preset.mValues["Gain"] = 0.5f;
        const fs::path dir = fs::path(root) / kCurrentProductDisplayName / "Factory" / preset.mId.mPack;
        fs::create_directories(dir);
        PresetData::WritePresetFile((dir / preset.mId.mName).string(), preset);
    }
    return root;
}

void RemoveDatabase(const std::string& root)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(root + "/" + kDatabaseFileName + suffix);
}

void Scan(const std::string& root)
{
    PresetBrowserController controller(root + "/" + kDatabaseFileName, nullptr, {kCurrentProductDisplayName});
    controller.StartDatabaseUpdate(false);
}

void BM_FullScan(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveDatabase(root);
        state.ResumeTiming();
        Scan(root);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawRowsOfTheSameFiles(benchmark::State& state)
{
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    const std::string path = root + "/raw.db3";
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path + suffix);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kCreateTableStatements[5].second.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, "
                           "time_last_save, comment) VALUES (?, 1, ?, 1, 1, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file() || entry.path().extension() == ".db3" ||
                entry.path().string().find("-wal") != std::string::npos ||
                entry.path().string().find("-shm") != std::string::npos)
                continue;
            PresetDataId id;
            if (!PresetData::ReadPresetIdFromFile(entry.path().string(), id))
                continue;
            const std::string file = entry.path().string();
            sqlite3_bind_text(insert, 1, id.mName.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, id.mInstrument);
            sqlite3_bind_text(insert, 3, file.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, 0);
            sqlite3_bind_text(insert, 5, id.mComment.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnchangedRescan(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    RemoveDatabase(root);
    Scan(root);
    for (auto _ : state)
        Scan(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StatWalk(benchmark::State& state)
{
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            struct stat info
            {
            };
            if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
                ++files;
        }
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FullScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawRowsOfTheSameFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnchangedRescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StatWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
