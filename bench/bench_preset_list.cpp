// The browser's results over a generated catalogue of N presets (one in six named "Warm ...", six types,
// two styles each, two tags each), each filter against sqlite3 on the same file:
//  - BM_FirstScreen: what a keystroke or a pane click costs before the view can draw: the list query
//    prepared and its first 50 rows read (filterPresetPages + GetResultPage); floor: a prepared SELECT of
//    name and path, same LIKE on the name, ORDER BY name LIMIT 50 (BM_Sqlite3FirstScreen); after a sort or
//    catalogue change the first screen is read without the catalogue's order, which the searches' job
//    prepares (BM_FirstScreenAfterSortChange); the type and
//    styles filters against the same filters in plain SQL (BM_Sqlite3FilteredFirstScreen);
//  - BM_CountAndGreying: the row count and the panes' matching values of that query (UpdateResultCounts);
//    floor: a prepared COUNT(*) with the same LIKE (BM_Sqlite3Count) or filters (BM_Sqlite3FilteredCount);
//  - BM_Open: a controller opened on the catalogue as a paged view opens it: the panes' values, the first
//    50 rows, the count and the greying; beside it the integrity check that the first connection runs
//    (BM_Sqlite3IntegrityCheck) and the panes' value lists alone (BM_PaneValues);
//  - BM_UpdatePresetList: the whole list read into rows with the panes' matching values, as before paging;
//    floor: every matching name and path (BM_PlainSelect);
//  - BM_SearchIndexBuild: the search index built from nothing (a missing index file, then one search);
//  - BM_Keystrokes: "w", "wa", "war", "warm" typed in turn, with no pane, a type, or a type and two styles
//    selected: each keystroke's first screen and its count and greying, printed as median [lowest..highest]
//    beside sqlite3's name search with the same filter on the same file (first 50 by name; COUNT) and the
//    ratio; goals: first screen <= 16 ms, count and greying <= 100 ms; beside them the same counts finished
//    off the message thread (StartResultCounts): the message thread's share and the time until applied;
//    the session has searched once before, so its "w" is a later keystroke;
//  - BM_FirstKeystroke: "w" (or, typed at once, "warm") as the first search of a freshly opened browser,
//    typed half a second after opening or at once, each time in a new browser, as the search bar hands it
//    over and the plug-in's list answers it: its first screen from the keystroke until it is read (messages
//    pumped meanwhile), the message thread's hold by the keystroke, by an answer that comes later and the
//    longest dispatch until shown and counted, and the time until its count and greying are applied;
//  - BM_FirstKeystrokeAfterSortChange: a fresh browser sorted by name (that screen), then "w" typed half a
//    second later or at once: its first screen and its count and greying;
//  - BM_KeystrokeAfterChange: "w" or "warm" typed just after another instance or this browser changed the
//    catalogue, at once or half a second later, in a browser that searched before;
//  - BM_BrowserAction: a sort, the favourites-first switch, an INFO edit, deleted presets or a deleted bank
//    as the first action of a freshly opened browser: the longest hold of the message thread until the list
//    is whole, counted and its order prepared, against sqlite3's first screen in the new order;
//  - BM_MenuQueries: the name lists of the bank and type menus (each as the first list of a freshly opened
//    browser, of a controller that no browser opened, as the first after another connection changed the
//    catalogue, and later) and the read of every preset that the bank menu and the loaders' menus are built
//    from, against sqlite3 reading the rows they show.
// The printed figures give the wall time and, for a loaded machine, the thread's processor time too.
// The search case runs with the trigram search index and, third argument 0, with the plain scan.
#include "bench/BenchCatalogue.h"
#include "bench/BenchMessagePump.h"
#include "bench/BenchStepTimes.h"
#include "bench/BenchSummary.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/SearchIndex.h"
#include "platform/tests/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>


namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

constexpr std::int32_t kScreenRows = 50;

namespace Bench = Velquin::Bench;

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
    // The catalogue's order is built once per sort and catalogue change (BM_FirstScreenAfterSortChange), on
    // the searches' job.
    controller->filterPresetPages(search, false, 6, false, 2, false);
    std::size_t rows = controller->GetResultPage(0, kScreenRows).size();
    VelquinTest::DispatchUntil([&] { return !controller->IsSearchPreparationPending(); }, std::chrono::seconds(60));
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

// sqlite3 on the same file, prepared once: the first screen and the count of a name search with a filter.
struct Sqlite3Floor
{
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mFirst = nullptr;
    sqlite3_stmt* mCount = nullptr;
    Sqlite3Floor(const std::string& file, std::int64_t filter)
    {
        sqlite3_open(file.c_str(), &mDb);
        std::string where = " WHERE name LIKE '%' || ?1 || '%'";
        if (filter != kNone)
            where += std::string(" AND ") + (FilterSql(filter) + 7);
        sqlite3_prepare_v2(mDb, ("SELECT name, file_path FROM Preset_Id" + where + " ORDER BY name LIMIT 50").c_str(), -1,
                           &mFirst, nullptr);
        sqlite3_prepare_v2(mDb, ("SELECT COUNT(*) FROM Preset_Id" + where).c_str(), -1, &mCount, nullptr);
    }
    ~Sqlite3Floor()
    {
        sqlite3_finalize(mFirst);
        sqlite3_finalize(mCount);
        sqlite3_close(mDb);
    }
    // The wall time; cpu: the thread's processor time.
    static double Run(sqlite3_stmt* statement, const std::string& text, double& cpu)
    {
        const double start = Bench::NowMs();
        const double startCpu = Velquin::Bench::ThreadCpuMs();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        cpu = Velquin::Bench::ThreadCpuMs() - startCpu;
        return Bench::NowMs() - start;
    }
};

const char* FilterName(std::int64_t filter)
{
    return filter == kNone ? "none" : filter == kType ? "type" : "type+styles";
}

// Typing "w", "wa", "war", "warm" (none of them a preset's whole name), each keystroke's first screen
// (filterPresetPages + GetResultPage) and its count and greying (UpdateResultCounts), against sqlite3's name
// search with the same filter on the same file (first 50 by name; COUNT). Goals: first screen <= 16 ms,
// count and greying <= 100 ms. Prints each step's median [lowest..highest] with its floor and the ratio.
void BM_Keystrokes(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::string ignored;
    auto controller = OpenController(state, ignored);
    const std::int64_t filter = state.range(1);
    Sqlite3Floor floor(CatalogueFile(static_cast<int>(state.range(0))), filter);
    static const char* const kTexts[] = {"w", "wa", "war", "warm"};
    // The catalogue's order and the held texts once, as after the first keystroke of a session.
    controller->filterPresetPages("w", false, 6, false, 2, false);
    controller->GetResultPage(0, kScreenRows);
    VelquinTest::DispatchUntil([&] { return !controller->IsSearchPreparationPending(); }, std::chrono::seconds(60));
    std::vector<double> first[4], counts[4], firstFloor[4], countFloor[4];
    std::vector<double> firstCpu[4], countCpu[4], firstFloorCpu[4], countFloorCpu[4];
    // The counts finished off the message thread: what the message thread pays to start them, and the time
    // until they are applied there.
    std::vector<double> started[4], finished[4];
    std::int64_t found[4] = {};
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
        {
            double start = Bench::NowMs();
            double startCpu = Velquin::Bench::ThreadCpuMs();
            controller->filterPresetPages(kTexts[i], false, 6, false, 2, false);
            benchmark::DoNotOptimize(controller->GetResultPage(0, kScreenRows));
            first[i].push_back(Bench::NowMs() - start);
            firstCpu[i].push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
            start = Bench::NowMs();
            startCpu = Velquin::Bench::ThreadCpuMs();
            controller->UpdateResultCounts();
            counts[i].push_back(Bench::NowMs() - start);
            countCpu[i].push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
            found[i] = controller->GetResultCount();
            controller->filterPresetPages(kTexts[i], false, 6, false, 2, false);
            bool applied = false;
            start = Bench::NowMs();
            controller->StartResultCounts([&applied] { applied = true; });
            started[i].push_back(Bench::NowMs() - start);
            VelquinTest::DispatchUntil([&applied] { return applied; }, std::chrono::seconds(30));
            finished[i].push_back(Bench::NowMs() - start);
            if (controller->GetResultCount() != found[i])
                state.SkipWithError("the counts off the message thread differ");
            double cpu = 0.0;
            firstFloor[i].push_back(Sqlite3Floor::Run(floor.mFirst, kTexts[i], cpu));
            firstFloorCpu[i].push_back(cpu);
            countFloor[i].push_back(Sqlite3Floor::Run(floor.mCount, kTexts[i], cpu));
            countFloorCpu[i].push_back(cpu);
        }
    double load[3] = {};
    getloadavg(load, 3);
    for (int i = 0; i < 4; ++i)
    {
        const std::string tag = std::to_string(i + 1);
        state.counters["first" + tag + "_ms"] = VelquinBench::Median(first[i]);
        state.counters["count" + tag + "_ms"] = VelquinBench::Median(counts[i]);
        std::printf("keystrokes %6lld %-11s %-4s first %7s ms [%s] floor %6s ms ratio %s | count %7s ms [%s] floor "
                    "%6s ms ratio %s | processor time: first %s ms floor %s ms, count %s ms floor %s ms | off the "
                    "message thread: started in %s ms [%s], applied after %s ms [%s] | %lld found, load %s\n",
                    static_cast<long long>(state.range(0)), FilterName(filter), kTexts[i],
                    VelquinBench::Fixed(VelquinBench::Median(first[i]), 2).c_str(), VelquinBench::Range(first[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(firstFloor[i]), 2).c_str(),
                    VelquinBench::Ratio(first[i], firstFloor[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(counts[i]), 2).c_str(), VelquinBench::Range(counts[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(countFloor[i]), 2).c_str(),
                    VelquinBench::Ratio(counts[i], countFloor[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(firstCpu[i]), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(firstFloorCpu[i]), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(countCpu[i]), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(countFloorCpu[i]), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(started[i]), 2).c_str(), VelquinBench::Range(started[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(finished[i]), 2).c_str(),
                    VelquinBench::Range(finished[i]).c_str(), static_cast<long long>(found[i]),
                    VelquinBench::Fixed(load[0], 2).c_str());
    }
}

// A browser opened as a paged view opens it: its panes (their values on their job, as the plug-in opens its
// browser), first screen, count and greying.
std::unique_ptr<PresetBrowserController> OpenAsAView(const std::string& file, std::int64_t filter)
{
    auto controller =
        std::make_unique<PresetBrowserController>(file, nullptr, std::vector<std::string>{kCurrentProductDisplayName});
    controller->SetUpFilterPanes(false, true);
    ApplyFilter(*controller, filter);
    controller->filterPresetPages("", false, 6, false, 2, false);
    benchmark::DoNotOptimize(controller->GetResultPage(0, kScreenRows));
    controller->UpdateResultCounts();
    return controller;
}

// A search typed as the first of fresh browsers ("w", or mText), as the search bar hands it over
// (TypeSearchText, which may answer it only once the searches' preparation hands over) and the plug-in's list
// answers it (ListResultsPaged, in the browser's sort): each one's first screen from the keystroke until it is
// read, with the messages pumped meanwhile (first), the time the keystroke itself holds the message thread
// (hold) and the time the answer holds it when it comes later (answer), the time from the first screen until
// its count and greying are applied, and sqlite3's name search with the same filter on a connection as new
// (first 50 by name; COUNT).
struct FirstSearches
{
    std::vector<double> mFirst, mFirstCpu, mHold, mAnswer, mLongest, mCounts, mCountCpu, mFirstFloor, mCountFloor;
    std::vector<double> mOpen, mOpenCpu;
    std::int64_t mFound = 0;
    std::string mText = "w";

    void Type(PresetBrowserController& controller)
    {
        double start = Bench::NowMs();
        double startCpu = Velquin::Bench::ThreadCpuMs();
        double answered = -1.0;
        double answerStart = 0.0;
        controller.TypeSearchText(mText, [&] {
            answerStart = Bench::NowMs();
            controller.ListResultsPaged();
            answered = Bench::NowMs();
        });
        const double returned = Bench::NowMs();
        mHold.push_back(returned - start);
        const bool later = answered < 0.0;
        const Bench::Held held = Bench::PumpUntil([&] { return answered >= 0.0; });
        mFirst.push_back(answered - start);
        mFirstCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
        mAnswer.push_back(later ? answered - answerStart : 0.0);
        // The longest hold on the way, the answer's included.
        mLongest.push_back(std::max(mHold.back(), held.ms));
        start = Bench::NowMs();
        startCpu = Velquin::Bench::ThreadCpuMs();
        const Bench::Held counting = Bench::PumpUntil([&] { return !controller.AreResultCountsPending(); });
        mCounts.push_back(Bench::NowMs() - start);
        mCountCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
        mLongest.back() = std::max(mLongest.back(), counting.ms);
        mFound = controller.GetResultCount();
        // The rest of the list is not waited for: the next browser is a new one.
    }
    // Each round a browser opened as a view (its opening timed; opened: what it is given to do next), then
    // the search typed after the pause; the browser goes before the floor is measured, outside the timing.
    void Run(benchmark::State& state, const std::string& file, std::int64_t filter, std::chrono::milliseconds pause,
             const std::function<void(PresetBrowserController&)>& opened)
    {
        for (auto _ : state)
        {
            const double start = Bench::NowMs();
            const double startCpu = Velquin::Bench::ThreadCpuMs();
            auto controller = OpenAsAView(file, filter);
            mOpen.push_back(Bench::NowMs() - start);
            mOpenCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
            opened(*controller);
            VelquinTest::DispatchUntil([] { return false; }, pause);
            Type(*controller);
            state.PauseTiming();
            controller.reset();
            Floor(file, filter);
            state.ResumeTiming();
        }
        Count(state);
    }
    void Floor(const std::string& file, std::int64_t filter)
    {
        Sqlite3Floor floor(file, filter);
        double cpu = 0.0;
        mFirstFloor.push_back(Sqlite3Floor::Run(floor.mFirst, mText, cpu));
        mCountFloor.push_back(Sqlite3Floor::Run(floor.mCount, mText, cpu));
    }
    void Count(benchmark::State& state) const
    {
        state.counters["first_ms"] = VelquinBench::Median(mFirst);
        state.counters["hold_ms"] = VelquinBench::Median(mHold);
        state.counters["count_ms"] = VelquinBench::Median(mCounts);
    }
    // "w first ... | hold ... | count ... | processor time: ...".
    std::string Summary() const
    {
        char text[800];
        std::snprintf(text, sizeof(text),
                      "%s first %7s ms [%s] floor %6s ms ratio %s | message thread held by the keystroke %s ms [%s], "
                      "by a later answer %s ms [%s], longest until shown and counted %s ms [%s] | count %7s ms [%s] "
                      "floor %6s ms ratio %s | processor time: first %s ms, count %s ms",
                      mText.c_str(), VelquinBench::Fixed(VelquinBench::Median(mFirst), 2).c_str(), VelquinBench::Range(mFirst).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mFirstFloor), 2).c_str(),
                      VelquinBench::Ratio(mFirst, mFirstFloor).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mHold), 2).c_str(), VelquinBench::Range(mHold).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mAnswer), 2).c_str(), VelquinBench::Range(mAnswer).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mLongest), 2).c_str(), VelquinBench::Range(mLongest).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mCounts), 2).c_str(), VelquinBench::Range(mCounts).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mCountFloor), 2).c_str(),
                      VelquinBench::Ratio(mCounts, mCountFloor).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mFirstCpu), 2).c_str(),
                      VelquinBench::Fixed(VelquinBench::Median(mCountCpu), 2).c_str());
        return text;
    }
};

double LoadAverage()
{
    double load[3] = {};
    getloadavg(load, 3);
    return load[0];
}

// A freshly opened browser's first keystroke: a browser opened as a paged view opens it, then, after a pause
// of the third argument's milliseconds (500: a click into the search bar and the bar's own 250 ms delay; 1:
// typed at once, after what opening posted has run, as a key comes after it in a message loop; 0: before
// even that), "w" typed as its first search, each browser a new one (FirstSearches). Goals as for
// BM_Keystrokes.
void BM_FirstKeystroke(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int count = static_cast<int>(state.range(0));
    const std::int64_t filter = state.range(1);
    const auto pause = std::chrono::milliseconds(state.range(2));
    const std::string file = CatalogueFile(count);
    FirstSearches searches;
    // Fourth argument 1: "warm", which the search index answers.
    if (state.range(3) == 1)
        searches.mText = "warm";
    searches.Run(state, file, filter, pause, [](PresetBrowserController&) {});
    std::printf("first keystroke %6lld %-11s after %4lld ms: %s | opened in %s ms [%s], processor time %s ms | %lld "
                "found, load %s\n",
                static_cast<long long>(count), FilterName(filter), static_cast<long long>(state.range(2)),
                searches.Summary().c_str(), VelquinBench::Fixed(VelquinBench::Median(searches.mOpen), 2).c_str(),
                VelquinBench::Range(searches.mOpen).c_str(), VelquinBench::Fixed(VelquinBench::Median(searches.mOpenCpu), 2).c_str(),
                static_cast<long long>(searches.mFound), VelquinBench::Fixed(LoadAverage(), 2).c_str());
}

// The first keystroke after a change of sort: a browser opened as in BM_FirstKeystroke, left for half a
// second, then sorted by name (that first screen), then, after the third argument's milliseconds, "w" typed
// as its first search, each browser a new one (FirstSearches). Goals as for BM_Keystrokes.
void BM_FirstKeystrokeAfterSortChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int count = static_cast<int>(state.range(0));
    const std::int64_t filter = state.range(1);
    const auto pause = std::chrono::milliseconds(state.range(2));
    const std::string file = CatalogueFile(count);
    std::vector<double> sorted, sortedCpu;
    FirstSearches searches;
    searches.Run(state, file, filter, pause, [&](PresetBrowserController& controller) {
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(500));
        const double start = Bench::NowMs();
        const double startCpu = Velquin::Bench::ThreadCpuMs();
        controller.filterPresetPages("", false, 1, false, 2, false);
        benchmark::DoNotOptimize(controller.GetResultPage(0, kScreenRows));
        sorted.push_back(Bench::NowMs() - start);
        sortedCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
    });
    state.counters["sorted_ms"] = VelquinBench::Median(sorted);
    std::printf("after a sort change %6lld %-11s sorted %7s ms [%s] (processor time %s ms), after %4lld ms: %s | %lld "
                "found, load %s\n",
                static_cast<long long>(count), FilterName(filter), VelquinBench::Fixed(VelquinBench::Median(sorted), 2).c_str(),
                VelquinBench::Range(sorted).c_str(), VelquinBench::Fixed(VelquinBench::Median(sortedCpu), 2).c_str(),
                static_cast<long long>(state.range(2)), searches.Summary().c_str(),
                static_cast<long long>(searches.mFound), VelquinBench::Fixed(LoadAverage(), 2).c_str());
}

// A keystroke just after the catalogue changed, in a browser whose searches were prepared and answered
// before: each round the first preset's rating is raised by another connection (second argument 0) or its
// favourite mark set or cleared by this browser (1), then, after the fourth argument's milliseconds with the
// messages pumped, "w" (third argument 0) or "warm" (1) is typed (FirstSearches), "warm" and "w" in turn, so
// that each keystroke is a new search. Goals as for BM_Keystrokes.
void BM_KeystrokeAfterChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    const bool own = state.range(1) == 1;
    const std::string text = state.range(2) == 1 ? "warm" : "w";
    const auto pause = std::chrono::milliseconds(state.range(3));
    auto controller = OpenAsAView(file, kNone);
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::seconds(1));
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    std::int64_t first = 0;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT MIN(key_id) FROM Preset_Id", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        first = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    FirstSearches searches, other;
    searches.mText = text;
    other.mText = text == "w" ? "warm" : "w";
    other.Type(*controller);
    bool favorite = false;
    for (auto _ : state)
    {
        const std::string before = controller->GetModel().GetChanges().Mark();
        if (own)
            controller->SetFavorites({first}, favorite = !favorite);
        else
            sqlite3_exec(db, "UPDATE Preset_Id SET rating = rating + 1 WHERE key_id = (SELECT MIN(key_id) FROM "
                             "Preset_Id)", nullptr, nullptr, nullptr);
        // A write that went nowhere would measure a keystroke without a change.
        if (controller->GetModel().GetChanges().Mark() == before)
        {
            state.SkipWithError("the change did not reach the catalogue");
            break;
        }
        VelquinTest::DispatchUntil([] { return false; }, pause);
        searches.Type(*controller);
        state.PauseTiming();
        other.Type(*controller);
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(200));
        searches.Floor(file, kNone);
        state.ResumeTiming();
    }
    searches.Count(state);
    sqlite3_close(db);
    std::printf("after a change %6lld by %-7s after %4lld ms: %s | %lld found, load %s\n",
                static_cast<long long>(state.range(0)), own ? "this" : "another", static_cast<long long>(state.range(3)),
                searches.Summary().c_str(), static_cast<long long>(searches.mFound),
                VelquinBench::Fixed(LoadAverage(), 2).c_str());
}

// The browser view as the plug-in's builds its rows (a name and one column's text each), freeing a long list
// in a message of its own as the plug-in's list does, and nothing else.
class RowsView : public PresetBrowser
{
public:
    void SelectResultRow(std::int32_t, bool) override {}
    void UpdateResultRows(const std::vector<PresetRow>& rows) override
    {
        std::vector<SBrowserRow> shown;
        shown.reserve(rows.size());
        for (const PresetRow& row : rows)
            shown.push_back({row.mId.mName, row.mId.mType, row.mId.mIsFavorite ? SBrowserRow::kFavorite : 0u});
        std::vector<SBrowserRow> old = std::exchange(mRows, std::move(shown));
        if (old.size() >= 10000)
            juce::MessageManager::callAsync([freed = std::make_shared<std::vector<SBrowserRow>>(std::move(old))] {});
    }
    // As the plug-in's: looks for the current preset's row.
    void SelectCurrentPresetRow() override
    {
        PresetDataId id;
        std::string path;
        benchmark::DoNotOptimize(mController->FindCurrentPresetRow(id, path));
    }
    void OnResultSelectionChanged(std::int32_t) override {}
    PresetBrowserResultList* GetResultList() override { return nullptr; }
    PresetBrowserResultListHeader* GetResultListHeader() override { return nullptr; }
    SearchBarView* GetSearchBar() override { return nullptr; }
    SmartFilledComponent* FindFilterPane(const std::string&) override { return nullptr; }
    PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t&) const override { return false; }
    void AutoScrollFilters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    std::vector<SBrowserRow> mRows;
    PresetBrowserController* mController = nullptr;
};

// The plug-in's browser list as the search bar's keystrokes change it: "w", "wa", "war", "warm", then the
// search cleared, in a browser whose list holds every row and whose searches are prepared. Third argument 0:
// the answer reads the whole list with its counts (UpdatePresetList), as before; 1: the search bar's list
// (ListResultsPaged), the rest and the counts on their jobs; 2 and 3: the same two ways for a click that selects
// the type "Lead" in its pane and one that clears it again. Per step: the message thread's hold by the
// keystroke (its first screen is shown when it returns), the longest dispatch until the list is whole and
// counted, the time until counted and until whole; beside it sqlite3's first screen of the same search.
// Goals: first screen <= 16 ms, count <= 100 ms, no hold of the message thread past 16 ms.
void BM_SearchBarList(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    const std::int64_t filter = state.range(1);
    const bool paged = state.range(2) % 2 != 0;
    const bool panes = state.range(2) >= 2;
    auto controller =
        std::make_unique<PresetBrowserController>(file, nullptr, std::vector<std::string>{kCurrentProductDisplayName});
    RowsView view;
    view.mController = controller.get();
    controller->SetUpFilterPanes(false);
    ApplyFilter(*controller, filter);
    controller->SetPresetBrowser(&view);
    controller->UpdatePresetList(true, true);
    controller->PrepareSearchesAhead();
    VelquinTest::DispatchUntil([&] { return !controller->IsSearchPreparationPending(); }, std::chrono::seconds(60));
    // The search index is built once in the catalogue's life, at its first search (BM_SearchIndexBuild).
    controller->GetModel().RefreshSearchIndex();
    Sqlite3Floor floor(file, filter);
    static const char* const kTexts[] = {"w", "wa", "war", "warm", ""};
    static const char* const kClicks[] = {"Lead", "-Lead"};
    const int kSteps = panes ? 2 : 5;
    SmartFilledController& types = controller->GetTypesController();
    std::vector<double> hold[5], longest[5], counted[5], whole[5], floorMs[5];
    std::size_t rows[5] = {};
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i)
        {
            const double start = Bench::NowMs();
            bool answered = false;
            if (panes)
            {
                types.ToggleItem("Lead", false, paged, false);
                if (!paged)
                    controller->UpdatePresetList(true, true);
                answered = true;
            }
            else
                controller->TypeSearchText(kTexts[i], [&] {
                    if (paged)
                        controller->ListResultsPaged();
                    else
                        controller->UpdatePresetList(true, true);
                    answered = true;
                });
            hold[i].push_back(Bench::NowMs() - start);
            double countedAt = -1.0;
            const Bench::Held held = Bench::PumpUntil([&] {
                if (countedAt < 0.0 && answered && !controller->AreResultCountsPending())
                    countedAt = Bench::NowMs();
                return countedAt >= 0.0 && controller->AreListRowsComplete();
            });
            counted[i].push_back(countedAt - start);
            whole[i].push_back(Bench::NowMs() - start);
            longest[i].push_back(held.ms);
            rows[i] = view.mRows.size();
            if (rows[i] != static_cast<std::size_t>(std::max<std::int64_t>(controller->GetResultCount(), 0)))
                state.SkipWithError("the list and its count differ");
            double cpu = 0.0;
            floorMs[i].push_back(Sqlite3Floor::Run(floor.mFirst, panes ? "" : kTexts[i], cpu));
        }
    for (int i = 0; i < kSteps; ++i)
    {
        state.counters["hold" + std::to_string(i + 1) + "_ms"] = VelquinBench::Median(hold[i]);
        std::printf("search bar list %6lld %-11s %-5s '%s' held by the step %7s ms [%s] (floor: sqlite3's first "
                    "screen %s ms) | longest dispatch until whole %s ms [%s] | counted after %s ms [%s] | whole after %s "
                    "ms [%s] | %zu rows, load %s\n",
                    static_cast<long long>(state.range(0)), FilterName(filter), paged ? "paged" : "whole",
                    panes ? kClicks[i] : kTexts[i],
                    VelquinBench::Fixed(VelquinBench::Median(hold[i]), 2).c_str(), VelquinBench::Range(hold[i]).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(floorMs[i]), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(longest[i]), 2).c_str(),
                    VelquinBench::Range(longest[i]).c_str(), VelquinBench::Fixed(VelquinBench::Median(counted[i]), 2).c_str(),
                    VelquinBench::Range(counted[i]).c_str(), VelquinBench::Fixed(VelquinBench::Median(whole[i]), 2).c_str(),
                    VelquinBench::Range(whole[i]).c_str(), rows[i], VelquinBench::Fixed(LoadAverage(), 2).c_str());
    }
    controller->SetBrowserAttached(false);
}

// A favourite toggled by its star in the plug-in's list (third argument 0), or the header's favourites-first
// switch (1), in a browser whose list holds every row of its search (second argument: none or "warm"), the
// mark or the switch set and cleared in turn: the message thread's hold by the click, the longest dispatch
// until the list is whole and counted again, and the time until then; beside it sqlite3's first screen of the
// same search. Goals as for BM_SearchBarList.
void BM_FavoriteToggled(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    const std::string text = state.range(1) == kSearch ? "warm" : "";
    auto controller =
        std::make_unique<PresetBrowserController>(file, nullptr, std::vector<std::string>{kCurrentProductDisplayName});
    RowsView view;
    view.mController = controller.get();
    controller->SetUpFilterPanes(false);
    controller->SetPresetBrowser(&view);
    controller->SetSearchText(text);
    controller->ListResultsPaged();
    VelquinTest::DispatchUntil(
        [&] { return controller->AreListRowsComplete() && !controller->AreResultCountsPending() &&
                     !controller->IsSearchPreparationPending(); },
        std::chrono::seconds(60));
    Sqlite3Floor floor(file, kNone);
    std::vector<double> hold, longest, whole, floorMs;
    const std::size_t before = view.mRows.size();
    const std::int32_t row = static_cast<std::int32_t>(std::min<std::size_t>(before / 2, 5000));
    const bool header = state.range(2) == 1;
    bool favorite = false;
    for (auto _ : state)
    {
        const double start = Bench::NowMs();
        if (header)
            controller->OnFavoritesFirstChanged(favorite = !favorite);
        else
            controller->OnFavoriteToggled(row, favorite = !favorite);
        hold.push_back(Bench::NowMs() - start);
        const Bench::Held held = Bench::PumpUntil([&] {
            return !controller->IsTypedSearchPending() && controller->AreListRowsComplete() &&
                   !controller->AreResultCountsPending();
        });
        whole.push_back(Bench::NowMs() - start);
        longest.push_back(held.ms);
        if (view.mRows.size() != before ||
            (!header && controller->GetModel().mRows.at(static_cast<std::size_t>(row)).mId.mIsFavorite != favorite))
            state.SkipWithError("the list changed, or its row lost the mark");
        double cpu = 0.0;
        floorMs.push_back(Sqlite3Floor::Run(floor.mFirst, text, cpu));
    }
    state.counters["hold_ms"] = VelquinBench::Median(hold);
    std::printf("%s %6lld %-6s held by the click %7s ms [%s] (floor: sqlite3's first screen %s ms) | "
                "longest dispatch until whole %s ms [%s] | whole and counted after %s ms [%s] | %zu rows, load %s\n",
                header ? "favourites first" : "favourite toggled", static_cast<long long>(state.range(0)),
                text.empty() ? "none" : text.c_str(),
                VelquinBench::Fixed(VelquinBench::Median(hold), 2).c_str(), VelquinBench::Range(hold).c_str(),
                VelquinBench::Fixed(VelquinBench::Median(floorMs), 2).c_str(),
                VelquinBench::Fixed(VelquinBench::Median(longest), 2).c_str(), VelquinBench::Range(longest).c_str(),
                VelquinBench::Fixed(VelquinBench::Median(whole), 2).c_str(), VelquinBench::Range(whole).c_str(),
                before, VelquinBench::Fixed(LoadAverage(), 2).c_str());
    controller->SetBrowserAttached(false);
}

// The INFO panel's refresh after its edit of presets (updatePreset done), as the panel runs it.
void RefreshAfterInfoEdit(PresetBrowserController& controller)
{
    controller.UpdateSmartFilledControllers(false);
    controller.RemoveOrphanEntries(true);
    controller.ListAfterEdit(true);
}

// The INFO panel's refresh after it deleted presets, as the panel runs it.
void RefreshAfterDeletion(PresetBrowserController& controller)
{
    controller.RemoveOrphanEntries(true);
    controller.UpdateSmartFilledControllers(false);
    controller.ListAfterEdit(true);
    controller.LoadPresetAtRow(0);
}

// A copy of the generated catalogue (and its search index) that an action may change, its presets' paths
// inside its own folder, which is the presets root of a controller on it.
struct CatalogueCopy
{
    std::string mFolder;
    std::string mFile;
    explicit CatalogueCopy(int count)
    {
        mFolder = VelquinBench::MakeTemporaryFolder("velquin-bench-edit");
        const std::string from = VelquinBench::GeneratedCatalogueFolder(count);
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(mFolder) / entry.path().filename());
        mFile = mFolder + "/" + kDatabaseFileName;
        sqlite3* db = nullptr;
        sqlite3_open(mFile.c_str(), &db);
        const std::string update = "UPDATE Preset_Id SET file_path = '" + mFolder + "' || substr(file_path, " +
                                   std::to_string(from.size() + 1) + ")";
        sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~CatalogueCopy()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
};

enum BrowserAction
{
    kSortByName = 0,
    kFavoritesFirstOn = 1,
    kFavoritesFirstOff = 2,
    kInfoEdit = 3,
    kDeletePresets = 4,
    kDeleteBank = 5,
    kSortByType = 6,
    kOpen = 7,
    kOpenAgain = 8,
};

const char* ActionName(std::int64_t action)
{
    static const char* const kNames[] = {"sort by name", "favourites first on", "favourites first off",
                                         "INFO edit",    "delete 3 presets",    "delete a bank",
                                         "sort by type", "open",                "open again"};
    return kNames[action];
}

// One action of the browser as the first of a freshly opened one (second argument, BrowserAction), or the
// opening itself (the catalogue opened, its panes set up and its list read as the plug-in's opening does, the
// panes' values on their job, then bound to the view, one step; until whole includes the panes' values shown):
// the browser opened so, left until what opening started has ended and half a second more,
// then the action: a sort by name (the header's first column set to names) or by type (a click on the second
// column's title), the favourites-first switch on (or, once on and settled,
// off), a preset renamed in INFO (its file written first), three presets deleted there, or a user bank (1 in 20
// presets) deleted from its pane, each as the panel or pane runs it, on a copy of the catalogue whose presets'
// paths lie in its own folder. Per action: the message thread's hold by the action itself, the longest dispatch until
// the list is whole, counted and its order prepared, the time until then, and the ratio of the longest hold to
// the floor: sqlite3's first screen of the list in its new order on a connection of its own (name, path, 50 rows;
// for an edit, the row's update first). The list is checked against its count, and an edited name must be in it.
// Every case starts from one state, alone or after other cases: a fresh copy of the generated catalogue as a
// user has it once a browser opened it before (its filter, link and name indexes made, no write-ahead log
// left, the file in the page cache as just written), opened by a new browser whose opening has ended; the
// opening drops the browser's indexes from its copy (a library new to the browser), the opening again opens
// a copy that a browser opened and closed before. No case writes the generated catalogue itself.
// Goal: no hold past 100 ms at 100,000 presets, 16 ms at 10,000.
void BM_BrowserAction(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int count = static_cast<int>(state.range(0));
    const std::int64_t action = state.range(1);
    const bool changes = action >= kInfoEdit;
    std::vector<double> hold, longest, whole, floorMs;
    std::size_t rows = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto copy = std::make_unique<CatalogueCopy>(count);
        const std::string file = copy->mFile;
        RowsView view;
        std::unique_ptr<PresetBrowserController> controller;
        // The catalogue opened as the plug-in opens it for its browser (its panes set up and its list read),
        // then bound to the browser's view, in one step of the message thread.
        auto open = [&] {
            controller = std::make_unique<PresetBrowserController>(file, nullptr,
                                                                   std::vector<std::string>{kCurrentProductDisplayName});
            controller->SetUpFilterPanes(true, true);
            view.mController = controller.get();
            controller->SetPresetBrowser(&view);
            controller->UpdatePresetList(false, false);
        };
        auto settled = [&] {
            return controller->AreListRowsComplete() && !controller->AreResultCountsPending() &&
                   !controller->IsSearchPreparationPending() && !controller->IsTypedSearchPending() &&
                   !controller->ArePaneValuesPending() && !controller->AreDeletionsPending();
        };
        if (action == kOpen)
        {
            sqlite3* plain = nullptr;
            sqlite3_open(file.c_str(), &plain);
            for (const char* index : {"Preset_Id_Filters", "Preset_Characteristics_Values", "Preset_Tags_Values"})
                sqlite3_exec(plain, (std::string("DROP INDEX IF EXISTS ") + index).c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(plain);
        }
        if (action == kOpenAgain)
        {
            PresetBrowserController before(file, nullptr, std::vector<std::string>{kCurrentProductDisplayName});
            before.SetUpFilterPanes(false);
        }
        const bool opening = action == kOpen || action == kOpenAgain;
        if (!opening)
        {
            open();
            VelquinTest::DispatchUntil(settled, std::chrono::seconds(60));
        }
        if (action == kFavoritesFirstOff)
        {
            controller->OnFavoritesFirstChanged(true);
            VelquinTest::DispatchUntil(settled, std::chrono::seconds(60));
        }
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(500));
        std::unique_ptr<PresetBrowserController> reader;
        if (opening)
            reader = std::make_unique<PresetBrowserController>(file, nullptr,
                                                               std::vector<std::string>{kCurrentProductDisplayName});
        Database& db = (reader ? *reader : *controller).GetModel().GetDatabase();
        std::string firstKey;
        db.execute("SELECT MIN(key_id) FROM Preset_Id", firstKey);
        const std::int64_t key = std::strtoll(firstKey.c_str(), nullptr, 10);
        const std::string renamed = "Renamed Preset " + std::to_string(hold.size());
        // The edited or deleted presets' files, which the actions rename or remove.
        std::vector<std::pair<std::int64_t, std::string>> files;
        if (changes)
            for (std::int64_t k = key; k < key + 3; ++k)
            {
                std::string path;
                db.execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {k}, path);
                PresetData preset;
                preset.mId = (reader ? *reader : *controller).GetPresetInfoByKey(k);
                fs::create_directories(fs::path(path).parent_path());
                if (!PresetData::WritePresetFile(path, preset))
                    state.SkipWithError("a preset file could not be written");
                files.emplace_back(k, path);
            }
        state.ResumeTiming();
        const double start = Bench::NowMs();
        reader.reset();
        switch (action)
        {
        case kOpen:
        case kOpenAgain:
            open();
            break;
        case kSortByName:
            // The first column shows the names: the list is sorted by them.
            controller->OnColumnKindChanged(0, 1);
            break;
        case kSortByType:
            controller->OnSortRequested(1, 0, true);
            break;
        case kFavoritesFirstOn:
            controller->OnFavoritesFirstChanged(true);
            break;
        case kFavoritesFirstOff:
            controller->OnFavoritesFirstChanged(false);
            break;
        case kInfoEdit:
        {
            PresetEditInfo info;
            info.mName = renamed;
            if (!controller->updatePreset(info, std::to_string(key), true, true, true))
                state.SkipWithError("the edit was refused");
            RefreshAfterInfoEdit(*controller);
            break;
        }
        case kDeletePresets:
            for (const auto& [k, path] : files)
                controller->DeletePreset(k, path);
            RefreshAfterDeletion(*controller);
            break;
        case kDeleteBank:
            // A user bank: 1 in 20 presets.
            controller->GetPacksController().DeletePack("Pack 17");
            break;
        default:
            break;
        }
        hold.push_back(Bench::NowMs() - start);
        const Bench::Held held = Bench::PumpUntil(settled);
        whole.push_back(Bench::NowMs() - start);
        longest.push_back(std::max(hold.back(), held.ms));
        state.PauseTiming();
        rows = view.mRows.size();
        if (rows != static_cast<std::size_t>(std::max<std::int64_t>(controller->GetResultCount(), 0)))
            state.SkipWithError("the list and its count differ");
        const std::size_t expected = action == kDeletePresets ? static_cast<std::size_t>(count) - 3
                                     : action == kDeleteBank ? static_cast<std::size_t>(count) - static_cast<std::size_t>(count) / 20
                                                             : static_cast<std::size_t>(count);
        if (rows != expected)
            state.SkipWithError("the list lacks presets or holds deleted ones");
        // The deletion committed: the catalogue holds none of the bank's presets.
        std::string stored;
        controller->GetModel().GetDatabase().execute(
            "SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Pack 17'", stored);
        if (action == kDeleteBank && stored != "0")
            state.SkipWithError("the catalogue still holds the deleted bank's presets");
        if (action == kInfoEdit &&
            std::none_of(view.mRows.begin(), view.mRows.end(), [&](const SBrowserRow& row) { return row.mName == renamed; }))
            state.SkipWithError("the edited name is not in the list");
        controller->SetBrowserAttached(false);
        controller.reset();
        // The floor: sqlite3 on a connection of its own, the list's first screen in its new order.
        sqlite3* floorDb = nullptr;
        sqlite3_open(file.c_str(), &floorDb);
        const double floorStart = Bench::NowMs();
        if (changes)
            sqlite3_exec(floorDb, "UPDATE Preset_Id SET rating = rating WHERE key_id = (SELECT MIN(key_id) FROM Preset_Id)",
                         nullptr, nullptr, nullptr);
        const char* order = action == kSortByType         ? "type, name"
                            : action == kFavoritesFirstOn ? "favorite DESC, name"
                                                          : "name";
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(floorDb, ("SELECT name, file_path FROM Preset_Id ORDER BY " + std::string(order) + " LIMIT 50").c_str(),
                           -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        sqlite3_finalize(select);
        floorMs.push_back(Bench::NowMs() - floorStart);
        sqlite3_close(floorDb);
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = VelquinBench::Median(longest);
    std::printf("browser action %6d %-20s held by the action %8s ms [%s] | longest dispatch until whole %8s ms [%s] "
                "floor %6s ms ratio %s | whole, counted and prepared after %8s ms [%s] | %zu rows, load %s\n",
                count, ActionName(action), VelquinBench::Fixed(VelquinBench::Median(hold), 2).c_str(),
                VelquinBench::Range(hold).c_str(), VelquinBench::Fixed(VelquinBench::Median(longest), 2).c_str(),
                VelquinBench::Range(longest).c_str(), VelquinBench::Fixed(VelquinBench::Median(floorMs), 2).c_str(),
                VelquinBench::Ratio(longest, floorMs).c_str(), VelquinBench::Fixed(VelquinBench::Median(whole), 2).c_str(),
                VelquinBench::Range(whole).c_str(), rows, VelquinBench::Fixed(LoadAverage(), 2).c_str());
}

// The name lists behind the browser's and toolbars' bank and type menus, and the one read of every preset
// that the bank menu and the loaders' pack and type menus are built from, against sqlite3 reading the rows
// they show from the same file. Each name list in four cases: the first list of a freshly opened browser (the
// catalogue opened, its panes set up and its list read as the plug-in opens its browser, then left until what
// opening started has ended and 300 ms more, as a user reaches a menu), the first of a controller that no
// browser opened (a save dialog's without the browser), each beside a fresh sqlite3 connection with its
// schema read; the first after another connection changed the catalogue, in an open browser whose list was
// read whole (floor: a connection that did not write the change either and that reads only the names: the
// floor's read of every preset has a connection of its own) and a later one. Prints each as median
// [lowest..highest], its floor and the ratio.
void BM_MenuQueries(benchmark::State& state)
{
    // The INFO panel's styles: those of the shown preset's category, here the product's own.
    const std::int32_t stylesCategory = GetProductCategory(GetCurrentProductIndex());
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string file = CatalogueFile(static_cast<int>(state.range(0)));
    using Read = std::function<std::size_t(PresetBrowserController&)>;
    const std::int32_t product = GetCurrentProductIndex();
    const std::int32_t any = PresetBrowserController::kAnyInstrument;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3* writer = nullptr;
    sqlite3_open(file.c_str(), &writer);
    sqlite3* rowsDb = nullptr;
    sqlite3_open(file.c_str(), &rowsDb);
    enum Case
    {
        kFirst,
        kUnopened,
        kChanged,
        kLater,
        kCases
    };
    const char* const kCaseNames[kCases] = {"first", "unopened", "changed", "later"};
    struct Times
    {
        std::vector<double> mMs{}, mCpu{}, mFloorMs{}, mFloorCpu{};
    };
    struct Query
    {
        Query(const char* name, Read read, const char* floor, bool names = true)
            : mName(name)
            , mRead(std::move(read))
            , mFloor(floor)
            , mNames(names)
        {
        }
        const char* mName;
        Read mRead;
        const char* mFloor;
        bool mNames; // a name list: measured in every case
        Times mTimes[kCases]{};
        std::size_t mRows = 0;
    };
    std::vector<Query> queries;
    queries.emplace_back("banks", [](PresetBrowserController& c) { return c.GetPackNames(2).size(); },
                         "SELECT name FROM Packs ORDER BY key_id");
    queries.emplace_back("user banks", [](PresetBrowserController& c) { return c.GetPackNames(1).size(); },
                         "SELECT name FROM Packs WHERE factory = 0 ORDER BY key_id");
    queries.emplace_back("factory banks", [](PresetBrowserController& c) { return c.GetPackNames(0).size(); },
                         "SELECT name FROM Packs WHERE factory = 1 ORDER BY key_id");
    queries.emplace_back("types", [](PresetBrowserController& c) { return c.GetTypeNames(0).size(); },
                         "SELECT name FROM Types ORDER BY LOWER(name)");
    queries.emplace_back("packs of the product",
                         [product](PresetBrowserController& c) { return c.GetPackNamesOfInstrument(2, 2, product).size(); },
                         "SELECT name FROM Packs ORDER BY LOWER(name)");
    queries.emplace_back("types of the product",
                         [product](PresetBrowserController& c) {
                             return c.GetTypesOfPack(2, std::string(), 2, product).size();
                         },
                         "SELECT name FROM Types ORDER BY LOWER(name)");
    queries.emplace_back("styles", [](PresetBrowserController& c) { return c.GetCharacteristicNames(0).size(); },
                         "SELECT name FROM Characteristics ORDER BY name == 'Vintage Factory' DESC, LOWER(name)");
    queries.emplace_back("styles of a category",
                         [stylesCategory](PresetBrowserController& c) {
                             return c.GetCharacteristicNames(stylesCategory).size();
                         },
                         "SELECT name FROM Characteristics ORDER BY name == 'Vintage Factory' DESC, LOWER(name)");
    queries.emplace_back("tags", [](PresetBrowserController& c) { return c.GetTagNames(0).size(); },
                         "SELECT name FROM Tags ORDER BY name == 'Vintage Factory' DESC, LOWER(name)");
    queries.emplace_back("every preset (menus)",
                         [any](PresetBrowserController& c) { return c.GetPresetsOfInstrument(2, any).size(); },
                         "SELECT p.name, t.name, pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack JOIN Types t "
                         "ON t.key_id = pi.type ORDER BY LOWER(pi.name)",
                         false);
    const auto floor = [](sqlite3* connection, const char* statement, Times& times) {
        const double start = Bench::NowMs();
        const double startCpu = Velquin::Bench::ThreadCpuMs();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(connection, statement, -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        sqlite3_finalize(select);
        times.mFloorMs.push_back(Bench::NowMs() - start);
        times.mFloorCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
    };
    const auto timed = [](PresetBrowserController& controller, Query& query, Times& times) {
        const double start = Bench::NowMs();
        const double startCpu = Velquin::Bench::ThreadCpuMs();
        query.mRows = query.mRead(controller);
        times.mMs.push_back(Bench::NowMs() - start);
        times.mCpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
    };
    // A browser opened as the plug-in opens it, left until what its opening started has ended and then as
    // long as a user takes to reach a menu.
    struct OpenBrowser
    {
        RowsView mView;
        std::unique_ptr<PresetBrowserController> mController;
        explicit OpenBrowser(const std::string& path)
            : mController(std::make_unique<PresetBrowserController>(path, nullptr,
                                                                    std::vector<std::string>{kCurrentProductDisplayName}))
        {
            PresetBrowserController& c = *mController;
            c.SetUpFilterPanes(true, true);
            mView.mController = &c;
            c.SetPresetBrowser(&mView);
            c.UpdatePresetList(false, false);
            Bench::PumpUntil([&c] {
                return c.AreListRowsComplete() && !c.AreResultCountsPending() && !c.IsSearchPreparationPending() &&
                       !c.IsTypedSearchPending() && !c.ArePaneValuesPending();
            });
            Bench::PumpUntil([until = Bench::NowMs() + 300.0] { return Bench::NowMs() > until; });
        }
        ~OpenBrowser()
        {
            mController->SetBrowserAttached(false);
            mController.reset();
        }
    };
    const auto freshConnection = [&file] {
        sqlite3* fresh = nullptr;
        sqlite3_open(file.c_str(), &fresh);
        sqlite3_exec(fresh, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        return fresh;
    };
    // The catalogue as a browser finds it after its first session: whatever the browser makes of it once
    // (its indexes) is made before any case is timed.
    OpenBrowser open(file);
    PresetBrowserController& controller = *open.mController;
    for (Query& query : queries)
        query.mRead(controller);
    for (auto _ : state)
        for (Query& query : queries)
        {
            if (query.mNames)
            {
                // The first list of a freshly opened browser.
                state.PauseTiming();
                {
                    OpenBrowser fresh(file);
                    sqlite3* freshDb = freshConnection();
                    state.ResumeTiming();
                    timed(*fresh.mController, query, query.mTimes[kFirst]);
                    floor(freshDb, query.mFloor, query.mTimes[kFirst]);
                    state.PauseTiming();
                    sqlite3_close(freshDb);
                }
                // The first of a controller that no browser opened.
                {
                    PresetBrowserController unopened(file, nullptr, {kCurrentProductDisplayName});
                    sqlite3* freshDb = freshConnection();
                    state.ResumeTiming();
                    timed(unopened, query, query.mTimes[kUnopened]);
                    floor(freshDb, query.mFloor, query.mTimes[kUnopened]);
                    sqlite3_close(freshDb);
                }
                // Another instance rates a preset: the catalogue's mark changes, the names stay.
                sqlite3_exec(writer,
                             "UPDATE Preset_Id SET rating = rating + 1 WHERE key_id = (SELECT MIN(key_id) FROM Preset_Id)",
                             nullptr, nullptr, nullptr);
                timed(controller, query, query.mTimes[kChanged]);
                floor(db, query.mFloor, query.mTimes[kChanged]);
            }
            timed(controller, query, query.mTimes[kLater]);
            floor(query.mNames ? db : rowsDb, query.mFloor, query.mTimes[kLater]);
        }
    sqlite3_close(rowsDb);
    sqlite3_close(writer);
    sqlite3_close(db);
    double load[3] = {};
    getloadavg(load, 3);
    for (const Query& query : queries)
        for (int kind = 0; kind < kCases; ++kind)
        {
            const Times& times = query.mTimes[kind];
            if (times.mMs.empty())
                continue;
            std::printf("menu query %6lld %-21s %-7s %8s ms [%s] floor %7s ms ratio %s | processor time %s ms floor %s "
                        "ms | %zu rows, load %s\n",
                        static_cast<long long>(state.range(0)), query.mName, kCaseNames[kind],
                        VelquinBench::Fixed(VelquinBench::Median(times.mMs), 3).c_str(),
                        VelquinBench::Range(times.mMs).c_str(),
                        VelquinBench::Fixed(VelquinBench::Median(times.mFloorMs), 3).c_str(),
                        VelquinBench::Ratio(times.mMs, times.mFloorMs).c_str(),
                        VelquinBench::Fixed(VelquinBench::Median(times.mCpu), 3).c_str(),
                        VelquinBench::Fixed(VelquinBench::Median(times.mFloorCpu), 3).c_str(), query.mRows,
                        VelquinBench::Fixed(load[0], 2).c_str());
        }
}

const std::vector<std::int64_t> kCounts = {10000, 100000};

BENCHMARK(BM_FirstScreen)
    ->ArgsProduct({kCounts, {kNone, kSearch, kType, kStylesAndType}, {1}})
    ->ArgsProduct({kCounts, {kSearch}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuQueries)->ArgsProduct({kCounts})->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Keystrokes)
    ->ArgsProduct({kCounts, {kNone, kType, kStylesAndType}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_FirstKeystroke)
    ->ArgsProduct({kCounts, {kNone, kType, kStylesAndType}, {500}, {0}})
    ->ArgsProduct({kCounts, {kNone}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK(BM_SearchBarList)
    ->ArgsProduct({kCounts, {kNone, kType}, {0, 1}})
    ->ArgsProduct({kCounts, {kNone}, {2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FavoriteToggled)
    ->ArgsProduct({kCounts, {kNone, kSearch}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_BrowserAction)
    ->ArgsProduct({kCounts, {kOpen, kOpenAgain, kSortByName, kSortByType, kFavoritesFirstOn, kFavoritesFirstOff, kInfoEdit, kDeletePresets, kDeleteBank}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_KeystrokeAfterChange)
    ->ArgsProduct({kCounts, {0, 1}, {0, 1}, {1, 500}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK(BM_FirstKeystrokeAfterSortChange)
    ->ArgsProduct({kCounts, {kNone}, {500, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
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
