// The browser's results over a generated catalogue of N presets (one in six named "Warm ...", six types,
// two styles each, two tags each), each filter against sqlite3 on the same file:
//  - BM_FirstScreen: what a keystroke or a pane click costs before the view can draw: the list query
//    prepared and its first 50 rows read (filterPresetPages + GetResultPage); floor: a prepared SELECT of
//    name and path, same LIKE on the name, ORDER BY name LIMIT 50 (BM_Sqlite3FirstScreen); after a sort or
//    catalogue change the catalogue's order is built first (BM_FirstScreenAfterSortChange); the type and
//    styles filters against the same filters in plain SQL (BM_Sqlite3FilteredFirstScreen);
//  - BM_CountAndGreying: the row count and the panes' matching values of that query (UpdateResultCounts);
//    floor: a prepared COUNT(*) with the same LIKE (BM_Sqlite3Count) or filters (BM_Sqlite3FilteredCount);
//  - BM_Open: a controller opened on the catalogue as a paged view opens it: the panes' values, the first
//    50 rows, the count and the greying; beside it the integrity check that the first connection runs
//    (BM_Sqlite3IntegrityCheck) and the panes' value lists alone (BM_PaneValues);
//  - BM_UpdatePresetList: the whole list read into rows with the panes' matching values, as before paging;
//    floor: every matching name and path (BM_PlainSelect);
//  - BM_SearchIndexBuild: the search index built from nothing (a missing index file, then one search).
// The search case runs with the trigram search index and, third argument 0, with the plain scan.
#include "bench/BenchCatalogue.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/SearchIndex.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

constexpr std::int32_t kScreenRows = 50;

std::string CatalogueFile(int count)
{
    return VelquinBench::GeneratedCatalogueFile(count);
}

enum Filter
{
    kNone = 0,
    kSearch = 1,
    kType = 2,
    kStylesAndType = 3,
};

// Sets the panes as the filter says; answers the search text.
std::string ApplyFilter(PresetBrowserController& controller, std::int64_t filter)
{
    if (filter == kType || filter == kStylesAndType)
        controller.GetTypesController().SetSelectedItems({"Lead"}, false);
    if (filter == kStylesAndType)
        controller.GetCharacteristicsController().SetSelectedItems({"Dark", "Acid"}, false);
    return filter == kSearch ? "warm" : "";
}

// A controller on the catalogue with its panes set up, its index current and the filter applied.
std::unique_ptr<PresetBrowserController> OpenController(const benchmark::State& state, std::string& search)
{
    const int count = static_cast<int>(state.range(0));
    auto controller = std::make_unique<PresetBrowserController>(CatalogueFile(count), nullptr,
                                                                std::vector<std::string>{kCurrentProductDisplayName});
    controller->SetUpFilterPanes(false);
    controller->GetModel().mHasSearchIndex = state.range(2) != 0;
    controller->GetModel().RefreshSearchIndex();
    search = ApplyFilter(*controller, state.range(1));
    return controller;
}

void BM_FirstScreen(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string search;
    auto controller = OpenController(state, search);
    // The catalogue's order is built once per sort and catalogue change (BM_FirstScreenAfterSortChange).
    controller->filterPresetPages(search, false, 6, false, 2, false);
    std::size_t rows = controller->GetResultPage(0, kScreenRows).size();
    for (auto _ : state)
    {
        controller->filterPresetPages(search, false, 6, false, 2, false);
        rows = controller->GetResultPage(0, kScreenRows).size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_FirstScreenAfterSortChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string search;
    auto controller = OpenController(state, search);
    std::size_t rows = 0;
    bool byName = false;
    for (auto _ : state)
    {
        byName = !byName;
        controller->filterPresetPages(search, false, byName ? 1 : 6, false, 2, false);
        rows = controller->GetResultPage(0, kScreenRows).size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_CountAndGreying(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string search;
    auto controller = OpenController(state, search);
    controller->filterPresetPages(search, false, 6, false, 2, false);
    for (auto _ : state)
        controller->UpdateResultCounts();
    state.counters["count"] = static_cast<double>(controller->GetResultCount());
}

void BM_UpdatePresetList(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string search;
    auto controller = OpenController(state, search);
    controller->filterPresetList(search, false, 6, false, 2, false);
    for (auto _ : state)
        controller->UpdatePresetList(true, true);
    state.counters["rows"] = static_cast<double>(controller->GetModel().mRows.size());
}

void BM_Open(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state)
    {
        PresetBrowserController controller(file, nullptr, {kCurrentProductDisplayName});
        controller.SetUpFilterPanes(false);
        controller.filterPresetPages("", false, 6, false, 2, false);
        rows = controller.GetResultPage(0, kScreenRows).size();
        controller.UpdateResultCounts();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The panes' value lists, which opening fills.
void BM_PaneValues(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string search;
    auto controller = OpenController(state, search);
    for (auto _ : state)
        controller->UpdateSmartFilledControllers(false);
}

void BM_SearchIndexBuild(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    const std::string index = SearchIndex::PathFor(file);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(index + suffix);
        state.ResumeTiming();
        PresetBrowserController controller(file, nullptr, {kCurrentProductDisplayName});
        benchmark::DoNotOptimize(controller.GetModel().RefreshSearchIndex());
    }
}

// sqlite3 on the same file: one prepared statement, the search text bound.
void RunSqlite3(benchmark::State& state, const char* query)
{
    sqlite3* db = nullptr;
    sqlite3_open(CatalogueFile(static_cast<int>(state.range(0))).c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, query, -1, &select, nullptr);
    const std::string search = state.range(1) == kSearch ? "warm" : "";
    std::size_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        sqlite3_bind_text(select, 1, search.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(select);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void BM_Sqlite3FirstScreen(benchmark::State& state)
{
    RunSqlite3(state, "SELECT name, file_path FROM Preset_Id WHERE name LIKE '%' || ? || '%' ORDER BY name LIMIT 50");
}

void BM_Sqlite3Count(benchmark::State& state)
{
    RunSqlite3(state, "SELECT COUNT(*) FROM Preset_Id WHERE name LIKE '%' || ? || '%'");
}

// What opening pays before any query: the integrity check every first connection runs.
void BM_Sqlite3IntegrityCheck(benchmark::State& state)
{
    RunSqlite3(state, "PRAGMA integrity_check");
}

void BM_PlainSelect(benchmark::State& state)
{
    RunSqlite3(state, "SELECT name, file_path FROM Preset_Id WHERE name LIKE '%' || ? || '%'");
}

// The pane filters in plain SQL on the same file, for the first screen and the count of kType and
// kStylesAndType: the type by its key, the styles as one EXISTS each.
const char* FilterSql(std::int64_t filter)
{
    if (filter == kType)
        return " WHERE type = (SELECT key_id FROM Types WHERE name = 'Lead')";
    return " WHERE type = (SELECT key_id FROM Types WHERE name = 'Lead') AND EXISTS (SELECT 1 FROM "
           "Preset_Characteristics pc INNER JOIN Characteristics c ON c.key_id = pc.characteristic_key WHERE "
           "pc.preset_key = Preset_Id.key_id AND c.name = 'Dark') AND EXISTS (SELECT 1 FROM Preset_Characteristics pc "
           "INNER JOIN Characteristics c ON c.key_id = pc.characteristic_key WHERE pc.preset_key = Preset_Id.key_id "
           "AND c.name = 'Acid')";
}

void BM_Sqlite3FilteredFirstScreen(benchmark::State& state)
{
    const std::string query =
        std::string("SELECT name, file_path FROM Preset_Id") + FilterSql(state.range(1)) + " ORDER BY name LIMIT 50";
    RunSqlite3(state, query.c_str());
}

void BM_Sqlite3FilteredCount(benchmark::State& state)
{
    const std::string query = std::string("SELECT COUNT(*) FROM Preset_Id") + FilterSql(state.range(1));
    RunSqlite3(state, query.c_str());
}

const std::vector<std::int64_t> kCounts = {10000, 100000};

BENCHMARK(BM_FirstScreen)
    ->ArgsProduct({kCounts, {kNone, kSearch, kType, kStylesAndType}, {1}})
    ->ArgsProduct({kCounts, {kSearch}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenAfterSortChange)->ArgsProduct({kCounts, {kNone}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3FirstScreen)->ArgsProduct({kCounts, {kNone, kSearch}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountAndGreying)
    ->ArgsProduct({kCounts, {kNone, kSearch, kType, kStylesAndType}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Count)->ArgsProduct({kCounts, {kNone, kSearch}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3FilteredFirstScreen)
    ->ArgsProduct({kCounts, {kType, kStylesAndType}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3FilteredCount)->ArgsProduct({kCounts, {kType, kStylesAndType}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->ArgsProduct({kCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneValues)->ArgsProduct({kCounts, {kNone}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3IntegrityCheck)->ArgsProduct({kCounts, {kNone}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdatePresetList)
    ->ArgsProduct({kCounts, {kNone, kSearch, kStylesAndType}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlainSelect)->ArgsProduct({kCounts, {kNone, kSearch}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIndexBuild)->ArgsProduct({kCounts})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
