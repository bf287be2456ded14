// The preset catalogue's synchronisation and opening against their floors:
//  - a full scan of N generated preset files into a fresh catalogue, against reading the same files'
//    identities and inserting raw rows with one prepared statement in one transaction;
//  - a rescan of unchanged files, against a walk that only stats them;
//  - BM_ScanAgainstFloor: both of the first, alternating in each repetition, with their ratio (goal <= 2),
//    by the wall clock and by the process's processor time;
//  - BM_OpenAgainstFloor: a catalogue of N presets opened as the browser opens it (the connection and its
//    checks, the panes' values, the first 50 rows, the count and the greying; goal <= 200 ms at 100,000),
//    against sqlite3 opening the same file and reading the first 50 rows by name and the count; "model" is
//    the catalogue's connection alone, "panes", "page" and "counts" the steps after it, "check" the full
//    integrity check that now runs after opening.
#include "bench/BenchCatalogue.h"
#include "bench/BenchSummary.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

// One presets root per file count, generated once per run.
const std::string& PresetsRoot(int count)
{
    // The static map outlives each benchmark, so the returned reference stays usable and a second
    // request for the same count finds a non-empty path and writes no files. BM_ScanAgainstFloor
    // thus shares its 10000-file root with the later benchmarks of that size.
    static VelquinBench::GeneratedFolders roots;
    auto& root = roots.mByCount[count];
    if (!root.empty())
        return root;
    root = VelquinBench::MakeTemporaryFolder("velquin-bench-presets");
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        // The remainders spread the values: n = 7 gives "Pack 7", "Bass", "Designer 2", "Bright"
        // and "tag 0", while n = 6 gives "Lead" and "Acid". Names never repeat, because n is part
        // of each one, and 10000 files fall into 20 packs of 500.
        preset.mId = PresetDataId("Pack " + std::to_string(n % 20), "Preset " + std::to_string(n),
                                  n % 2 ? "Bass" : "Lead", "Designer " + std::to_string(n % 5));
        preset.mId.mInstrument = GetCurrentProductIndex();
        preset.mId.mIsFactory = true;
        preset.mId.mCharacteristics = {"Dark", n % 3 ? "Bright" : "Acid"};
        preset.mId.mTags = {"tag " + std::to_string(n % 7)};
        preset.mValues["Gain"] = 0.5f;
        // The product folder has the same name that Scan passes to the controller, so the two must
        // change together. create_directories does nothing for a pack folder that is already
        // there.
        const fs::path dir = fs::path(root) / kCurrentProductDisplayName / "Factory" / preset.mId.mPack;
        fs::create_directories(dir);
        PresetData::WritePresetFile((dir / preset.mId.mName).string(), preset);
    }
    return root;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's processor time in milliseconds, all threads: less moved than the wall clock by other
// programs' load and disk writes on a shared machine.
double ProcessorMilliseconds()
{
    // The reading means something only as the difference of two calls. It adds up all threads, so
    // it can grow faster than the wall clock; 2 s and 500,000,000 ns give 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// SQLite's -wal and -shm files belong to the database beside them, so they go with it and no new
// database meets old ones. A file that isn't there is no error for fs::remove.
void RemoveDatabase(const std::string& root)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(root + "/" + kDatabaseFileName + suffix);
}

// Whether this is a full scan or a rescan depends on the caller: after RemoveDatabase the
// controller starts without a catalogue, otherwise it meets the one from the scan before. The
// controller is local, so its opening and closing count in each measured scan.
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
        // Deleting the old catalogue is kept off the clock, yet it has to happen in every
        // iteration, or the second one would measure a rescan.
        state.PauseTiming();
        RemoveDatabase(root);
        state.ResumeTiming();
        Scan(root);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reads the files' identities and inserts raw rows with one prepared statement in one transaction.
void InsertRawRows(const std::string& root)
{
    // The raw database lies inside the folder that is walked below, so the walk has to step over
    // it.
    const std::string path = root + "/raw.db3";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Entry 5 has to be the statement that creates Preset_Id, since it is the only table made here
    // and the INSERT below names it. A change in the order of that list must be followed here.
    sqlite3_exec(db, kCreateTableStatements[5].second.c_str(), nullptr, nullptr, nullptr);
    // Without an open transaction SQLite would commit after each row, and the floor would measure
    // commits rather than inserts.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Type, sound designer and pack are the constant 1, so the floor pays for no lookups or rows
    // in other tables. The five placeholders are numbered from left to right: name,
    // instrument_key, file_path, time_last_save, comment.
    sqlite3_prepare_v2(db,
                       "INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, "
                       "time_last_save, comment) VALUES (?, 1, ?, 1, 1, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        // The extension test alone doesn't catch the side files: the extension of "raw.db3-wal" is
        // ".db3-wal", hence the two searches in the path.
        if (!entry.is_regular_file() || entry.path().extension() == ".db3" ||
            entry.path().string().find("-wal") != std::string::npos ||
            entry.path().string().find("-shm") != std::string::npos)
            continue;
        PresetDataId id;
        // Reading the identity is part of the floor, as the scan can't do without it either. A
        // file that yields none adds no row.
        if (!PresetData::ReadPresetIdFromFile(entry.path().string(), id))
            continue;
        const std::string file = entry.path().string();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding doesn't
        // depend on the lifetime of id and file, which end with this pass.
        sqlite3_bind_text(insert, 1, id.mName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, id.mInstrument);
        sqlite3_bind_text(insert, 3, file.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, 0);
        sqlite3_bind_text(insert, 5, id.mComment.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before it takes new values. The reset
        // keeps the old bindings, but each pass sets all five again.
        sqlite3_reset(insert);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // prepared statement is left.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Leaves only the presets behind for the other benchmarks that walk this root, BM_StatWalk
    // among them, which counts every regular file.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix);
}

// The time includes making, filling and deleting the raw database, as InsertRawRows does all
// three.
void BM_RawRowsOfTheSameFiles(benchmark::State& state)
{
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        InsertRawRows(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnchangedRescan(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    // This first scan builds the catalogue before the timed loop starts. Nothing writes to the
    // presets afterwards, so each timed scan finds them as recorded.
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
            // The word struct is needed because the function stat has the same name and would hide
            // the type.
            struct stat info
            {
            };
            if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
                ++files;
        }
        // Keeps the count in use, so that the optimiser can't drop the work that leads to it.
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The scan and its floor in turns, so that both meet the same machine load.
void BM_ScanAgainstFloor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string& root = PresetsRoot(static_cast<int>(state.range(0)));
    std::vector<double> scans;
    std::vector<double> floors;
    std::vector<double> scanProcessor;
    std::vector<double> floorProcessor;
    for (auto _ : state)
    {
        // Done before both clocks are read, so the deletion counts in neither figure of the scan.
        RemoveDatabase(root);
        auto start = std::chrono::steady_clock::now();
        double processor = ProcessorMilliseconds();
        Scan(root);
        scans.push_back(MillisecondsSince(start));
        scanProcessor.push_back(ProcessorMilliseconds() - processor);
        start = std::chrono::steady_clock::now();
        processor = ProcessorMilliseconds();
        InsertRawRows(root);
        floors.push_back(MillisecondsSince(start));
        floorProcessor.push_back(ProcessorMilliseconds() - processor);
    }
    // The counters divide one median by the other, while the label is built from the single
    // passes. A scan of 900 ms over a floor of 500 ms gives 1.8, within the goal; a floor of 0
    // gives 0 instead of a division by zero.
    const double scan = VelquinBench::Median(scans);
    const double floor = VelquinBench::Median(floors);
    state.counters["scan_ms"] = scan;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? scan / floor : 0;
    const double scanCpu = VelquinBench::Median(scanProcessor);
    const double floorCpu = VelquinBench::Median(floorProcessor);
    state.counters["scan_cpu_ms"] = scanCpu;
    state.counters["floor_cpu_ms"] = floorCpu;
    state.counters["cpu_ratio"] = floorCpu > 0 ? scanCpu / floorCpu : 0;
    state.SetLabel("ratio per run " + VelquinBench::Ratio(scans, floors) + ", processor time " +
                   VelquinBench::Ratio(scanProcessor, floorProcessor));
}

void BM_OpenAgainstFloor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Made before the loop, so generating the catalogue is in no figure.
    const std::string file = VelquinBench::GeneratedCatalogueFile(static_cast<int>(state.range(0)));
    std::vector<double> opens;
    std::vector<double> models;
    std::vector<double> floors;
    std::vector<double> checks;
    std::vector<double> panes;
    std::vector<double> pages;
    std::vector<double> counts;
    std::size_t rows = 0;
    for (auto _ : state)
    {
        // start stays fixed while step is set anew before each later stage, so open_ms covers the
        // stages together: 40, 30, 20 and 50 ms would give about 140. The inner block destroys the
        // controller after the last reading and before the floor opens the same file, so its
        // closing is not measured.
        auto start = std::chrono::steady_clock::now();
        {
            PresetBrowserController controller(file, nullptr, {kCurrentProductDisplayName});
            models.push_back(MillisecondsSince(start));
            auto step = std::chrono::steady_clock::now();
            controller.SetUpFilterPanes(false);
            panes.push_back(MillisecondsSince(step));
            step = std::chrono::steady_clock::now();
            controller.filterPresetPages("", false, 6, false, 2, false);
            rows = controller.GetResultPage(0, 50).size();
            pages.push_back(MillisecondsSince(step));
            step = std::chrono::steady_clock::now();
            controller.UpdateResultCounts();
            counts.push_back(MillisecondsSince(step));
            opens.push_back(MillisecondsSince(start));
        }
        start = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // The floor includes opening the connection, preparing both queries and reading their
        // rows; the second returns a single row.
        for (const char* query : {"SELECT name, file_path FROM Preset_Id ORDER BY name LIMIT 50",
                                  "SELECT COUNT(*) FROM Preset_Id"})
        {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, query, -1, &select, nullptr);
            while (sqlite3_step(select) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
            sqlite3_finalize(select);
        }
        floors.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        // Runs on the connection that is already open, after the floor's time is taken, so it adds
        // to neither side. With no callback the result rows are dropped and only the duration is
        // used.
        sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
        checks.push_back(MillisecondsSince(start));
        sqlite3_close(db);
    }
    state.counters["open_ms"] = VelquinBench::Median(opens);
    state.counters["model_ms"] = VelquinBench::Median(models);
    state.counters["panes_ms"] = VelquinBench::Median(panes);
    state.counters["page_ms"] = VelquinBench::Median(pages);
    state.counters["counts_ms"] = VelquinBench::Median(counts);
    state.counters["floor_ms"] = VelquinBench::Median(floors);
    state.counters["check_ms"] = VelquinBench::Median(checks);
    // The row count of the last pass shows whether the page really had rows when it was timed.
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel("open/floor per run " + VelquinBench::Ratio(opens, floors));
}

// Each iteration adds one entry to the vectors behind the medians, so the fixed count is also the
// number of samples: three here, five for the opening.
BENCHMARK(BM_ScanAgainstFloor)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAgainstFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawRowsOfTheSameFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnchangedRescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StatWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
