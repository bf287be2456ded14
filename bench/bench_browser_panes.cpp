// The preset browser's filter panes over a generated catalogue of 10,000 presets in 40 banks and 25 types.
//   PaneClick: a click on a type in its pane until the three panes (banks, types, styles) and the result
//   list are painted again: the controller's filter query, the panes' refresh and the list's new rows.
//   Floor: the same presets selected by one prepared statement (sqlite3) filling a juce::ListBox, painted.
//   PackMenu: the bank menu (banks, their types, their presets) from one query of every preset's name, type
//   and pack (the loaders' menus' own read), grouped,
//   against one grouped query filling the same juce::PopupMenu; PackMenuOfTheLoader: the loader's own pack
//   menu (PresetPopupMenu: one query, every submenu a selection of it, without the "FILTER" submenus).
//   Menus: every menu the browser, its toolbars and the loaders build (banks, user banks, types, the
//   product's packs and types, the bank menu, the loader's pack and type menus, and the pack menu's entries
//   that a loader's first step builds without the menu), in a browser opened on it, over the generated
//   catalogue of 10,000 and 100,000 presets, each printed as median [lowest..highest] beside sqlite3 reading
//   the rows it shows from the same file (every column's text of each row; the full menus' floor is checked
//   to read each preset once), and the ratio; goals: <= 16 ms at 10,000, <= 100 ms at 100,000.
//   The loaders' menus built there read their presets each time (the catalogue changes before each).
//   The loader's pack and type menus are also measured as a user meets them: from the click
//   (PresetPopupMenu::ShowPopupMenu) until JUCE's menu window is on the desktop, the first opening of a
//   fresh loader's menu just after the catalogue changed (its presets read) and without a change (the
//   presets read before kept) as cases of their own, with the longest single hold of the message thread on
//   the way and while the menu closes again; goal: a built menu within 1.5 times sqlite3's reading of its
//   rows. The clicks come as in an open editor: the product's look and feel, its fonts read ahead.
// Run both in one process, on an X display (scripts/xvfb-run.sh); the ratios of the times are the figures.
#include "bench/BenchCatalogue.h"
#include "bench/BenchMessagePump.h"
#include "bench/BenchStepTimes.h"
#include "bench/BenchSummary.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>



namespace {

namespace LP = Velquin::JuceVelquinLib;
namespace BV = Velquin::JuceVelquinLib::BrowserViews;

constexpr int kPresets = 10'000;
constexpr int kBanks = 40;
constexpr int kTypes = 25;
constexpr int kListWidth = 420;
constexpr int kListHeight = 560;

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + juce::String(n).toStdString();
}

// Written once into a temporary folder, removed at exit.
struct Catalogue
{
    std::string folder;
    Catalogue()
    {
        folder = (std::filesystem::temp_directory_path() / "velquin-bench-panes-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        LP::PresetBrowserController controller(File(), nullptr, {Velquin::kCurrentProductDisplayName});
        controller.AddAllVariations();
        LP::DatabaseTransaction transaction(controller.GetModel().GetDatabase());
        for (int n = 0; n < kPresets; ++n)
        {
            LP::PresetDataId id("Bank " + Two(n % kBanks), "Preset " + juce::String(n).toStdString(),
                                "Type " + Two((n / kBanks) % kTypes), "Designer");
            id.mInstrument = Velquin::GetCurrentProductIndex();
            id.mIsFactory = n % kBanks < 10;
            id.mCharacteristics = {n % 3 ? "Bright" : "Dark", "Style " + Two(n % 12)};
            id.mTags = {};
            const std::string path = folder + "/" + id.mPack + "/" + id.mName;
            controller.AddOrUpdatePreset(id, path, 1, false);
            // Each controller's start-up drops the rows whose file is gone: every row gets one (its
            // contents are never read, and the scan of the banks' folders looks one level deeper).
            std::filesystem::create_directories(folder + "/" + id.mPack);
            std::ofstream(path).put('\n');
        }
        transaction.Commit();
    }
    ~Catalogue()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File() const { return folder + "/" + LP::kDatabaseFileName; }
};

const Catalogue& TheCatalogue()
{
    static const Catalogue catalogue;
    return catalogue;
}

BV::SmartFilledComponent::SmartFilledAttributes PaneLook(int columns)
{
    BV::SmartFilledComponent::SmartFilledAttributes a;
    a.elemByRow = columns;
    a.padding = 2;
    a.itemHeight = 20;
    a.itemBackground = juce::Colour(0xFF2C2C36u);
    a.itemActive = juce::Colour(0xFF3A66B0u);
    a.textActive = juce::Colours::white;
    return a;
}

// The browser view: the panes by name, and the result rows handed to the list.
class BenchBrowser : public LP::PresetBrowser
{
public:
    void SelectResultRow(std::int32_t, bool) override {}
    void UpdateResultRows(const std::vector<LP::PresetRow>& rows) override
    {
        std::vector<LP::SBrowserRow> shown;
        shown.reserve(rows.size());
        for (const LP::PresetRow& row : rows)
            shown.push_back({row.mId.mName, row.mId.mPack, 0});
        mList->SetRows(std::move(shown));
    }
    void SelectCurrentPresetRow() override {}
    void OnResultSelectionChanged(std::int32_t) override {}
    LP::PresetBrowserResultList* GetResultList() override { return mList; }
    LP::PresetBrowserResultListHeader* GetResultListHeader() override { return nullptr; }
    LP::SearchBarView* GetSearchBar() override { return nullptr; }
    LP::SmartFilledComponent* FindFilterPane(const std::string& name) override
    {
        for (BV::SmartFilledComponent* pane : mPanes)
            if (pane->getName().toStdString() == name)
                return pane;
        return nullptr;
    }
    LP::PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t&) const override { return false; }
    void AutoScrollFilters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    LP::PresetResultList* mList = nullptr;
    std::vector<BV::SmartFilledComponent*> mPanes;
};

void BM_PaneClick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LP::PresetBrowserController controller(TheCatalogue().File(), nullptr, {Velquin::kCurrentProductDisplayName});
    controller.WaitForUpdateJob();
    LP::DeclarativeUI::SmartComponent root("root");
    root.setSize(760, kListHeight);
    LP::MessagePopup popup("MessagePopup");
    root.addChildComponent(popup);
    BV::SmartFilledComponent packs("Packs Filter", PaneLook(4));
    BV::SmartFilledComponent types("Types Filter", PaneLook(0));
    BV::SmartFilledComponent styles("Characteristics Filter", PaneLook(0));
    BenchBrowser browser;
    int y = 0;
    for (BV::SmartFilledComponent* pane : {&packs, &types, &styles})
    {
        pane->setBounds(0, y, 320, 60);
        root.addAndMakeVisible(pane);
        pane->InitAfterAllGUILoaded(&root);
        browser.mPanes.push_back(pane);
        y += 200;
    }
    LP::ResultListAttributes attributes;
    attributes.fontSize = 13.0f;
    attributes.rowHeight = 22.0f;
    attributes.hoverBackgroundColour = juce::Colour(0xFF33304Au);
    attributes.activeBackgroundColour = juce::Colour(0xFF6A3CA8u);
    attributes.hoverTextColour = juce::Colours::white;
    attributes.activeTextColour = juce::Colour(0xFFFFF4D0u);
    attributes.greyTextColour = juce::Colour(0xFF9890A8u);
    LP::ZoomableComponent view("View", LP::ZoomableComponent::Settings{"Results", "", false});
    view.setBounds(330, 0, kListWidth, kListHeight);
    auto* list = new LP::PresetResultList("Results", attributes, nullptr, 0, Velquin::GetCurrentProductIndex());
    list->setBounds(0, 0, kListWidth - 8, kListHeight);
    view.addAndMakeVisible(list);
    view.AddOwnedChild(list);
    list->UpdateAfterChildrenLoading();
    view.UpdateAfterChildrenLoading();
    view.UpdateChildrenBounds();
    root.addAndMakeVisible(view);
    browser.mList = list;

    controller.SetUpFilterPanes(true);
    controller.SetPresetBrowser(&browser);
    controller.GetPacksController().SetExpanded(true);
    controller.UpdateSmartFilledControllers(false);
    controller.UpdatePresetList(true, true);

    juce::Image frame(juce::Image::ARGB, root.getWidth(), root.getHeight(), true, juce::SoftwareImageType());
    int n = 0;
    std::size_t rows = 0;
    for (auto _ : state)
    {
        const std::string name = "Type " + Two(n++ % kTypes);
        BV::FilterItem* item = nullptr;
        for (std::size_t i = 0; i < types.GetPoolSize() && !item; ++i)
            if (types.GetItem(i)->GetFullText() == name)
                item = types.GetItem(i);
        if (!item)
        {
            const std::string why = "no button " + name + " among " + juce::String(int(types.GetPoolSize())).toStdString() +
                                    ", values " + juce::String(int(controller.GetTypesController().mValues.size())).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        item->SetToggleState(!item->GetToggleState(), false);
        types.onSmartComponentClicked(
            item, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, item, item, juce::Time(), {}, juce::Time(), 1, false));
        juce::Graphics g(frame);
        root.paintEntireComponent(g, false);
        rows += list->GetBrowserRows().size();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    controller.SetBrowserAttached(false);
}

class PlainModel : public juce::ListBoxModel
{
public:
    int getNumRows() override { return static_cast<int>(mRows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (row < 0 || row >= getNumRows())
            return;
        const auto& r = mRows[static_cast<std::size_t>(row)];
        g.setFont(13.0f);
        g.setColour(juce::Colour(0xFFE8E4F0u));
        g.drawText(juce::String::fromUTF8(r.first.c_str()), 4, 0, width * 2 / 3, height,
                   juce::Justification::centredLeft, true);
        g.setColour(juce::Colour(0xFF9890A8u));
        g.drawText(juce::String::fromUTF8(r.second.c_str()), width * 2 / 3, 0, width / 3 - 4, height,
                   juce::Justification::centredRight, true);
    }
    std::vector<std::pair<std::string, std::string>> mRows;
};

void BM_PaneClickFloor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sqlite3* db = nullptr;
    sqlite3_open(TheCatalogue().File().c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pi.name, p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.type = "
                       "(SELECT key_id FROM Types WHERE name = ?1) ORDER BY LOWER(pi.name)",
                       -1, &select, nullptr);
    PlainModel model;
    juce::ListBox box("Plain", &model);
    box.setRowHeight(22);
    box.setBounds(0, 0, kListWidth, kListHeight);
    juce::Image frame(juce::Image::ARGB, kListWidth, kListHeight, true, juce::SoftwareImageType());
    int n = 0;
    std::size_t rows = 0;
    for (auto _ : state)
    {
        const std::string name = "Type " + Two(n++ % kTypes);
        sqlite3_reset(select);
        sqlite3_bind_text(select, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        model.mRows.clear();
        while (sqlite3_step(select) == SQLITE_ROW)
            model.mRows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
        box.updateContent();
        juce::Graphics g(frame);
        box.paintEntireComponent(g, false);
        rows += model.mRows.size();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The bank menu: banks, their types, the presets of each, from the banks' names and one query of every
// preset's name, type and pack (in name order), grouped here: a bank and a type index for each preset, then
// one counting pass.
juce::PopupMenu BuildBankMenu(LP::PresetBrowserController& controller, int& items)
{
    LP::MenuPresetRows presets;
    controller.GetMenuPresets(2, LP::PresetBrowserController::kAnyInstrument, presets);
    // A bank is a pack's name, factory or not.
    std::unordered_map<std::string_view, std::size_t> bankIndex;
    std::vector<std::size_t> bankOfPack(presets.mPacks.size());
    for (std::size_t pack = 0; pack < presets.mPacks.size(); ++pack)
        bankOfPack[pack] = bankIndex.try_emplace(presets.mPacks[pack].mName, bankIndex.size()).first->second;
    const std::vector<std::string>& types = presets.mTypes;
    std::vector<std::size_t> bankOf(presets.mRows.size());
    std::vector<std::size_t> typeOf(presets.mRows.size());
    std::vector<juce::String> names(presets.mRows.size());
    for (std::size_t i = 0; i < presets.mRows.size(); ++i)
    {
        const LP::MenuPresetRows::Row& row = presets.mRows[i];
        const std::string_view name = presets.Name(row);
        names[i] = juce::String::fromUTF8(name.data(), static_cast<int>(name.size()));
        bankOf[i] = bankOfPack[row.mPack];
        typeOf[i] = row.mType;
    }
    // Types by name (SQLite's LOWER, ASCII only), then by their bytes.
    std::vector<std::string> keys;
    for (const std::string& type : types)
        keys.push_back(LP::AsciiLowered(type));
    std::vector<std::size_t> order(types.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(keys[a], types[a]) < std::tie(keys[b], types[b]);
    });
    std::vector<std::size_t> rank(types.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    // Each (bank, type rank) group's presets, in their order.
    std::vector<std::size_t> starts(bankIndex.size() * types.size() + 1);
    for (std::size_t i = 0; i < presets.mRows.size(); ++i)
        ++starts[bankOf[i] * types.size() + rank[typeOf[i]] + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::size_t> grouped(presets.mRows.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < presets.mRows.size(); ++i)
        grouped[next[bankOf[i] * types.size() + rank[typeOf[i]]]++] = i;

    juce::PopupMenu menu;
    std::vector<bool> shown(bankIndex.size());
    int id = 1;
    for (const std::string& pack : controller.GetPackNames(2))
    {
        const auto bank = bankIndex.find(pack);
        if (bank == bankIndex.end() || shown[bank->second])
            continue;
        shown[bank->second] = true;
        juce::PopupMenu packMenu;
        for (std::size_t r = 0; r < types.size(); ++r)
        {
            const std::size_t group = bank->second * types.size() + r;
            if (starts[group] == starts[group + 1])
                continue;
            juce::PopupMenu typeMenu;
            for (std::size_t k = starts[group]; k < starts[group + 1]; ++k)
                typeMenu.addItem(id++, names[grouped[k]]);
            packMenu.addSubMenu(juce::String::fromUTF8(types[order[r]].c_str()), std::move(typeMenu));
        }
        menu.addSubMenu(juce::String::fromUTF8(pack.c_str()), std::move(packMenu));
    }
    items = id - 1;
    return menu;
}

void BM_PackMenu(benchmark::State& state)
{
    LP::PresetBrowserController controller(TheCatalogue().File(), nullptr, {Velquin::kCurrentProductDisplayName});
    controller.WaitForUpdateJob();
    int items = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBankMenu(controller, items).getNumItems());
    state.counters["items"] = items;
}

void BM_PackMenuOfTheLoader(benchmark::State& state)
{
    VelquinTest::TestPresetManager manager;
    auto controller = std::make_unique<LP::PresetBrowserController>(
        TheCatalogue().File(), nullptr, std::vector<std::string>{Velquin::kCurrentProductDisplayName});
    controller->WaitForUpdateJob();
    manager.SetPresetBrowserController(std::move(controller));
    LP::PresetPopupMenu loaderMenu(&manager, LP::PresetPopupMenu::kAll, true);
    loaderMenu.mShowFilterMenu = false;
    int items = 0;
    for (auto _ : state)
    {
        juce::PopupMenu menu = loaderMenu.BuildMenu(LP::PresetPopupMenu::kPackMenu);
        items = static_cast<int>(loaderMenu.GetEntries().size());
        benchmark::DoNotOptimize(menu.getNumItems());
    }
    state.counters["items"] = items;
}

void BM_PackMenuFloor(benchmark::State& state)
{
    TheCatalogue();
    sqlite3* db = nullptr;
    sqlite3_open(TheCatalogue().File().c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT p.name, t.name, pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack JOIN "
                       "Types t ON t.key_id = pi.type ORDER BY p.key_id, LOWER(t.name), LOWER(pi.name)",
                       -1, &select, nullptr);
    int items = 0;
    for (auto _ : state)
    {
        sqlite3_reset(select);
        juce::PopupMenu menu;
        juce::PopupMenu packMenu;
        juce::PopupMenu typeMenu;
        std::string pack;
        std::string type;
        int id = 1;
        const auto closeType = [&] {
            if (!type.empty())
                packMenu.addSubMenu(juce::String::fromUTF8(type.c_str()), typeMenu);
            typeMenu = juce::PopupMenu();
        };
        const auto closePack = [&] {
            closeType();
            if (!pack.empty())
                menu.addSubMenu(juce::String::fromUTF8(pack.c_str()), packMenu);
            packMenu = juce::PopupMenu();
        };
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            const std::string p = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const std::string t = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            if (p != pack)
            {
                closePack();
                pack = p;
                type.clear();
            }
            if (t != type)
            {
                closeType();
                type = t;
            }
            typeMenu.addItem(id++, juce::String::fromUTF8(reinterpret_cast<const char*>(sqlite3_column_text(select, 2))));
        }
        closePack();
        items = id - 1;
        benchmark::DoNotOptimize(menu.getNumItems());
    }
    state.counters["items"] = items;
    sqlite3_finalize(select);
    sqlite3_close(db);
}

juce::PopupMenu NameMenu(const std::vector<std::string>& names)
{
    juce::PopupMenu menu;
    int id = 1;
    for (const std::string& name : names)
        menu.addItem(id++, juce::String::fromUTF8(name.c_str()));
    return menu;
}

// The time of a statement's rows read with sqlite3 (prepared each time, as a menu would), every column's
// text of every row; cpu: the thread's processor time, rows: how many.
double Sqlite3Rows(sqlite3* db, const char* query, double& cpu, int* rows = nullptr)
{
    const double start = Velquin::Bench::NowMs();
    const double startCpu = Velquin::Bench::ThreadCpuMs();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, query, -1, &select, nullptr);
    const int columns = sqlite3_column_count(select);
    int count = 0;
    for (; sqlite3_step(select) == SQLITE_ROW; ++count)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(select, column));
    sqlite3_finalize(select);
    if (rows != nullptr)
        *rows = count;
    cpu = Velquin::Bench::ThreadCpuMs() - startCpu;
    return Velquin::Bench::NowMs() - start;
}

using Velquin::Bench::Held;
using Velquin::Bench::PumpUntil;

struct MenuTimes
{
    double shown = 0.0; // from the click to the menu window on the desktop
    Held held;          // the longest the message thread was held on the way
    Held closeHeld;     // the longest while the menu closed again
};

// A click on a loader: the menu asked for, shown by JUCE, then dismissed.
MenuTimes OpenAndClose(LP::PresetPopupMenu& menu, juce::Component& owner, std::int32_t kind)
{
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    const int before = modal.getNumModalComponents();
    bool answered = false;
    MenuTimes times;
    const double start = Velquin::Bench::NowMs();
    const double startCpu = Velquin::Bench::ThreadCpuMs();
    menu.ShowPopupMenu(owner, kind, [&](int) { answered = true; });
    times.held.Take(Velquin::Bench::NowMs() - start, Velquin::Bench::ThreadCpuMs() - startCpu);
    const Held shown = PumpUntil([&] { return modal.getNumModalComponents() > before || answered; });
    times.held.Take(shown.ms, shown.cpu);
    times.shown = Velquin::Bench::NowMs() - start;
    juce::PopupMenu::dismissAllActiveMenus();
    times.closeHeld = PumpUntil([&] { return answered; });
    // What the closed window leaves behind goes before the next click.
    PumpUntil([&, until = Velquin::Bench::NowMs() + 20.0] { return Velquin::Bench::NowMs() > until; });
    return times;
}

// Every menu the browser, its toolbars and the loaders build, over the generated catalogue of N presets
// (20 banks, 6 types), each against sqlite3 reading the rows it shows from the same file. Goal: <= 16 ms at
// 10,000 presets, <= 100 ms at 100,000. Prints each menu's median [lowest..highest], its floor and the ratio.
void BM_Menus(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The loader's menu needs a preset manager, whose controller scans its folder when it opens and drops
    // every preset without a file: the catalogue is written after that scan, into the open controller.
    struct Folder
    {
        std::string mPath = VelquinBench::MakeTemporaryFolder("velquin-bench-menus");
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(mPath, ignored);
        }
    } folder;
    const std::string file = folder.mPath + "/" + LP::kDatabaseFileName;
    VelquinTest::TestPresetManager manager;
    manager.SetPresetBrowserController(std::make_unique<LP::PresetBrowserController>(
        file, nullptr, std::vector<std::string>{Velquin::kCurrentProductDisplayName}));
    auto& controller = dynamic_cast<LP::PresetBrowserController&>(manager.GetPresetBrowserController());
    controller.WaitForUpdateJob();
    VelquinBench::FillCatalogue(controller, folder.mPath, static_cast<int>(state.range(0)));
    if (controller.GetPresetsOfInstrument(2, LP::PresetBrowserController::kAnyInstrument).size() !=
        static_cast<std::size_t>(state.range(0)))
    {
        state.SkipWithError("the generated catalogue lost presets");
        return;
    }
    // The browser opened on it, as the plug-in opens it, and left until what its opening started has ended.
    // The controller's own timers (the check of other instances' changes every 5 s, which here refreshes
    // every generated preset's variation from its missing file, and the file check after opening) would
    // hold the message thread while it waits: they stop, so that only the browser's own messages count.
    for (const int timer : {0, 1, 2, 3})
        controller.stopTimer(timer);
    controller.SetUpFilterPanes(true, true);
    PumpUntil([&] { return !controller.ArePaneValuesPending() && !controller.IsSearchPreparationPending(); });
    PumpUntil([until = Velquin::Bench::NowMs() + 300.0] { return Velquin::Bench::NowMs() > until; });
    const std::int32_t product = Velquin::GetCurrentProductIndex();
    LP::PresetPopupMenu loaderMenu(&manager, LP::PresetPopupMenu::kAll, true);
    loaderMenu.mShowFilterMenu = false;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const char* const kEveryPreset = "SELECT p.name, t.name, pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = "
                                     "pi.pack JOIN Types t ON t.key_id = pi.type ORDER BY p.key_id, LOWER(t.name), "
                                     "LOWER(pi.name)";
    struct Menu
    {
        const char* name;
        std::function<int()> build;
        const char* floor;
        bool changeFirst = false; // the catalogue changes before each build: the presets it reads are not kept
        std::vector<double> ms{};
        std::vector<double> floorMs{};
        std::vector<double> cpu{};
        std::vector<double> floorCpu{};
        int items = 0;
        int floorRows = 0;
    };
    int bankItems = 0;
    std::vector<Menu> menus;
    menus.push_back({"banks", [&] { return NameMenu(controller.GetPackNames(2)).getNumItems(); },
                     "SELECT name FROM Packs ORDER BY key_id"});
    menus.push_back({"user banks", [&] { return NameMenu(controller.GetPackNames(1)).getNumItems(); },
                     "SELECT name FROM Packs WHERE factory = 0 ORDER BY key_id"});
    menus.push_back({"types", [&] { return NameMenu(controller.GetTypeNames(0)).getNumItems(); },
                     "SELECT name FROM Types ORDER BY LOWER(name)"});
    menus.push_back({"packs of the product",
                     [&] { return NameMenu(controller.GetPackNamesOfInstrument(2, 2, product)).getNumItems(); },
                     "SELECT name FROM Packs ORDER BY LOWER(name)"});
    menus.push_back({"types of the product",
                     [&] { return NameMenu(controller.GetTypesOfPack(2, std::string(), 2, product)).getNumItems(); },
                     "SELECT name FROM Types ORDER BY LOWER(name)"});
    menus.push_back({"bank menu", [&] { return BuildBankMenu(controller, bankItems).getNumItems(); }, kEveryPreset});
    menus.push_back({"loader pack menu",
                     [&] {
                         loaderMenu.BuildMenu(LP::PresetPopupMenu::kPackMenu);
                         return static_cast<int>(loaderMenu.GetEntries().size());
                     },
                     kEveryPreset, true});
    menus.push_back({"loader type menu",
                     [&] {
                         loaderMenu.BuildMenu(LP::PresetPopupMenu::kTypeMenu);
                         return static_cast<int>(loaderMenu.GetEntries().size());
                     },
                     kEveryPreset, true});
    // A loader's first step: the pack menu's entries without its items.
    menus.push_back({"loader step entries",
                     [&] {
                         loaderMenu.BuildEntries(LP::PresetPopupMenu::kPackMenu);
                         return static_cast<int>(loaderMenu.GetEntries().size());
                     },
                     kEveryPreset, true});
    // The full menus' floor reads each preset the menus show once, with its name, type and pack.
    {
        double cpu = 0.0;
        int rows = 0;
        Sqlite3Rows(db, kEveryPreset, cpu, &rows);
        if (rows != state.range(0))
        {
            state.SkipWithError("the floor reads other rows than the menus show");
            return;
        }
    }
    // Another instance rates a preset: the catalogue's mark changes, the menus' texts stay the same. (A write
    // of the same value is no change to SQLite.)
    auto change = [db] {
        sqlite3_exec(db, "UPDATE Preset_Id SET rating = rating + 1 WHERE key_id = (SELECT MIN(key_id) FROM Preset_Id)",
                     nullptr, nullptr, nullptr);
    };
    for (auto _ : state)
        for (Menu& menu : menus)
        {
            if (menu.changeFirst)
                change();
            const double start = Velquin::Bench::NowMs();
            const double startCpu = Velquin::Bench::ThreadCpuMs();
            menu.items = menu.build();
            menu.ms.push_back(Velquin::Bench::NowMs() - start);
            menu.cpu.push_back(Velquin::Bench::ThreadCpuMs() - startCpu);
            double cpu = 0.0;
            menu.floorMs.push_back(Sqlite3Rows(db, menu.floor, cpu, &menu.floorRows));
            menu.floorCpu.push_back(cpu);
        }
    // The loader's menus from the click to the window shown, then closed: a fresh loader's first opening
    // and a loader's later openings, each beside the floor read just before it.
    // A loader is clicked in an open editor: the product's look and feel draws the menu, with the fonts read
    // ahead as the editor's groundwork reads them before the first editor opens. (Without them, the first
    // menu of the process read the system's font list and the default face, 9-10 ms of its longest hold.)
    struct EditorLook
    {
        EditorLook()
        {
            const std::atomic<bool> whole{false};
            LP::AFont::Instance().UseReadAhead(LP::AFont::ReadFontsAhead(whole));
            juce::LookAndFeel::setDefaultLookAndFeel(&LP::ALookAndFeel::Instance());
        }
        ~EditorLook()
        {
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
            LP::ALookAndFeel::Destroy();
            LP::AFont::Destroy();
        }
    } editorLook;
    juce::Component owner;
    owner.setBounds(40, 40, 240, 24);
    owner.addToDesktop(0);
    owner.setVisible(true);
    struct Shown
    {
        const char* name;
        std::int32_t kind;
        bool fresh;
        bool changed; // the catalogue changed just before: the presets read kept for the menus are not used
        std::vector<double> ms, held, heldCpu, closeHeld, floorMs;
    };
    std::vector<Shown> shown;
    for (const auto& [name, kind] : {std::pair<const char*, std::int32_t>{"loader pack menu", LP::PresetPopupMenu::kPackMenu},
                                     std::pair<const char*, std::int32_t>{"loader type menu", LP::PresetPopupMenu::kTypeMenu}})
        for (const auto& [fresh, changed] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}})
            shown.push_back({name, kind, fresh, changed, {}, {}, {}, {}, {}});
    LP::PresetPopupMenu openedMenu(&manager, LP::PresetPopupMenu::kAll, true);
    openedMenu.mShowFilterMenu = false;
    for (int round = 0; round < static_cast<int>(menus.front().ms.size()); ++round)
        for (Shown& menu : shown)
        {
            double cpu = 0.0;
            if (menu.changed)
                change();
            menu.floorMs.push_back(Sqlite3Rows(db, kEveryPreset, cpu));
            std::unique_ptr<LP::PresetPopupMenu> freshMenu;
            if (menu.fresh)
            {
                freshMenu = std::make_unique<LP::PresetPopupMenu>(&manager, LP::PresetPopupMenu::kAll, true);
                freshMenu->mShowFilterMenu = false;
            }
            LP::PresetPopupMenu& popup = menu.fresh ? *freshMenu : openedMenu;
            const MenuTimes times = OpenAndClose(popup, owner, menu.kind);
            menu.ms.push_back(times.shown);
            menu.held.push_back(times.held.ms);
            menu.heldCpu.push_back(times.held.cpu);
            menu.closeHeld.push_back(times.closeHeld.ms);
        }
    sqlite3_close(db);
    double load[3] = {};
    getloadavg(load, 3);
    for (const Shown& menu : shown)
        std::printf("menus %6lld %-16s %-7s shown %8s ms [%s] floor %7s ms ratio %s | longest hold %s ms [%s] "
                    "(processor %s ms), closing %s ms | load %s\n",
                    static_cast<long long>(state.range(0)), menu.name,
                    menu.changed ? "changed" : menu.fresh ? "first" : "later",
                    VelquinBench::Fixed(VelquinBench::Median(menu.ms), 2).c_str(), VelquinBench::Range(menu.ms).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.floorMs), 2).c_str(),
                    VelquinBench::Ratio(menu.ms, menu.floorMs).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.held), 2).c_str(),
                    VelquinBench::Range(menu.held).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.heldCpu), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.closeHeld), 2).c_str(),
                    VelquinBench::Fixed(load[0], 2).c_str());
    for (const Menu& menu : menus)
    {
        state.counters[std::string(menu.name) + "_ms"] = VelquinBench::Median(menu.ms);
        std::printf("menus %6lld %-21s %8s ms [%s] floor %7s ms ratio %s | processor time %s ms floor %s ms | %d "
                    "items, floor %d rows, load %s\n",
                    static_cast<long long>(state.range(0)), menu.name,
                    VelquinBench::Fixed(VelquinBench::Median(menu.ms), 2).c_str(), VelquinBench::Range(menu.ms).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.floorMs), 2).c_str(),
                    VelquinBench::Ratio(menu.ms, menu.floorMs).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.cpu), 2).c_str(),
                    VelquinBench::Fixed(VelquinBench::Median(menu.floorCpu), 2).c_str(), menu.items,
                    menu.floorRows, VelquinBench::Fixed(load[0], 2).c_str());
    }
}

BENCHMARK(BM_Menus)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_PaneClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneClickFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackMenuOfTheLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackMenuFloor)->Unit(benchmark::kMillisecond);

} // namespace
