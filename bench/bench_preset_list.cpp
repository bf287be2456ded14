// The browser's list update (the list query and the panes' matching queries) over a generated catalogue of
// N presets, with no filter, with a search text, and with two styles and a type, against its floor: one
// plain prepared SELECT of name and path with the same LIKE on the name, on the same file. The search case
// runs with the trigram search index and, third argument 0, with the plain scan.
#include "basictools/ProductTable.h"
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

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

// One catalogue per preset count, written once per run and removed when it ends.
struct Catalogues
{
    std::map<int, std::string> mByCount;
    ~Catalogues()
    {
        std::error_code ignored;
        for (const auto& entry : mByCount)
            fs::remove_all(entry.second, ignored);
    }
};

const std::string& CataloguePath(int count)
{
    static Catalogues catalogues;
    std::string& path = catalogues.mByCount[count];
    if (!path.empty())
        return path;
    std::string folder = (fs::temp_directory_path() / "velquin-bench-list-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    path = folder;
    PresetBrowserController controller(path + "/" + kDatabaseFileName, nullptr, {kCurrentProductDisplayName});
    controller.AddAllVariations();
    DatabaseTransaction transaction(controller.GetModel().GetDatabase());
    for (int n = 0; n < count; ++n)
    {
        PresetDataId id("Pack " + std::to_string(n % 20), "Preset " + std::to_string(n), n % 2 ? "Bass" : "Lead",
                        "Designer " + std::to_string(n % 5));
        id.mInstrument = GetCurrentProductIndex();
        id.mIsFactory = true;
        id.mCharacteristics = {"Dark", n % 3 ? "Bright" : "Acid"};
        id.mTags = {"tag " + std::to_string(n % 7), "tag " + std::to_string(n % 11)};
        id.mComment = "comment " + std::to_string(n % 13);
        controller.AddOrUpdatePreset(id, path + "/" + id.mPack + "/" + id.mName, 1, false);
    }
    transaction.Commit();
    return path;
}

enum Filter
{
    kNone = 0,
    kSearch = 1,
    kStylesAndType = 2,
};

void BM_UpdatePresetList(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string& path = CataloguePath(static_cast<int>(state.range(0)));
    PresetBrowserController controller(path + "/" + kDatabaseFileName, nullptr, {kCurrentProductDisplayName});
    controller.SetUpFilterPanes();
    controller.GetModel().mHasSearchIndex = state.range(2) != 0;
    std::string search;
    if (state.range(1) == kSearch)
        search = "preset 12";
    if (state.range(1) == kStylesAndType)
    {
        controller.GetCharacteristicsController().SetSelectedItems({"Dark", "Acid"}, false);
        controller.GetTypesController().SetSelectedItems({"Lead"}, false);
    }
    controller.filterPresetList(search, false, 6, false, 2, false);
    for (auto _ : state)
        controller.UpdatePresetList(true, true);
    state.counters["rows"] = static_cast<double>(controller.GetModel().mRows.size());
}

void BM_PlainSelect(benchmark::State& state)
{
    const std::string& path = CataloguePath(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open((path + "/" + kDatabaseFileName).c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, file_path FROM Preset_Id WHERE name LIKE '%' || ? || '%'", -1, &select,
                       nullptr);
    const std::string search = state.range(1) == kSearch ? "preset 12" : "";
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

BENCHMARK(BM_UpdatePresetList)
    ->ArgsProduct({{10000, 100000}, {kNone, kSearch, kStylesAndType}, {1}})
    ->ArgsProduct({{10000, 100000}, {kSearch}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PlainSelect)
    ->ArgsProduct({{10000, 100000}, {kNone, kSearch}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
