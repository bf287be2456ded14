// Local presets: the data of the browser's menu (a rescan of both folders and the menu's entries) over
// 1,000 user presets against a plain listing and sort of the same folder; and the load of a 16-parameter
// target against setting the same 16 values directly through the manager's parameter controllers.
// Everything runs through the UI builder with a parameter table of the tests' own. Logging is off.
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"
#include "jucevelquinlib/src/widgets/LocalPresetComboboxBrowser.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
namespace LP = Velquin::JuceVelquinLib;
using Velquin::Testing::TestController;
using Velquin::Testing::TestParamTable;

// Each benchmark constructs its own Fixture, which writes preset files and a GUI description to
// disk, builds the GUI from them and keeps pointers to the resulting browser and manager. The
// timed loops then work only through those two pointers, the parameter table or the preset folder.
// The benchmarks form two pairs, a feature and its floor, and both halves of a pair start from the
// same setup, so their times can be compared directly.
constexpr int kUserPresets = 1000;
constexpr int kTargetParams = 16;

using Builder = Velquin::Testing::TableTestBuilder;

void Write(const std::filesystem::path& path, const std::string& text)
{
    // Creates missing parent folders and accepts existing ones, so callers can write in any order.
    // The temporary stream closes at the end of the next statement, so the file is complete when
    // this returns.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string PresetText(int params, float value)
{
    // The ids in a preset count from 0 and nb-params matches the number of entries: two parameters
    // give nb-params 2 with ids 0 and 1. The table's own ids in Fixture start at 1 instead.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<protection flag=\"User\"/>\n"
                       "\t<size nb-params=\"" + std::to_string(params) + "\"/>\n";
    for (int i = 0; i < params; ++i)
        text += "\t<param id=\"" + std::to_string(i) + "\" value=\"" + Velquin::FormatNumber(value, Velquin::NumberFormat::kFixed, 6) + "\"/>\n";
    return text + "</rootnode>\n";
}

// A resources tree with 1,000 user presets and a GUI of one browser and one manager over 16 parameters.
struct Fixture
{
    Fixture()
    {
        // The widget libraries, once per process, as the host glue registers them.
        static const bool registered = [] {
            // The initialiser of a function-local static runs for the first Fixture only; later
            // ones in the same process skip it.
            LP::RegisterBasicWidgets(UI::WidgetRegistry::Instance());
            LP::RegisterBehaviours(UI::WidgetRegistry::Instance());
            return true;
        }();
        (void)registered;
        // The trailing slash matters, because every path below is made by appending to this
        // string.
        resources = env.MakeDir("resources") + "/";
        Velquin::Resources::Instance().AddNewResourcesPath(resources);
        // Files are created from "Preset 1000" down to "Preset 1", so creation order is not the
        // sorted order. They hold two parameters each, which keeps them small.
        for (int i = 0; i < kUserPresets; ++i)
            Write(resources + "lp/User/Preset " + std::to_string(kUserPresets - i) + ".lp", PresetText(2, 0.5f));
        // The one preset with as many entries as the manager has controlled parameters. Its 0.25
        // differs from the 0.5 the table starts with and equals the value the direct floor sets.
        Write(resources + "lp/Factory/Default.lp", PresetText(kTargetParams, 0.25f));
        std::string block;
        for (int id = 1; id <= kTargetParams; ++id)
        {
            // The same "P" name goes into the table and into the XML, which is how a controlled
            // entry finds its parameter. The table has to be filled before BuildUI runs.
            table.Add(id, "P" + std::to_string(id), 0.5f);
            block += "<controlled param=\"P" + std::to_string(id) + "\"/>";
        }
        // The manager's block refers to this entry through preset-name-param. It is a data
        // parameter with a 64-byte buffer rather than a number, and its id lies outside the 1 to
        // 16 range of the controlled ones.
        TestParam& name = table.Add(100, "P100");
        name.data = true;
        name.bytes.assign(64, 0);
        // Several names here must agree with code elsewhere in the fixture: the manager's path and
        // extension with the "lp/User" and "lp/Factory" files, its handler with the browser's
        // title, and the titles "Browser" and "Presets" with the lookups after the build.
        Write(resources + "main.xml",
              R"(<rootnode><components x="0" y="0" w="800" h="600">
                   <localpresetcombobrowser title="Browser" x="0" y="0" w="200" h="20" show-preset-name="1"
                                            show-save="1"/>
                   <smartcomponent title="LocalPresetSavePopup" x="0" y="0" w="10" h="10" hide="1">
                     <textbox title="Save LocalPreset Name Editor" x="0" y="0" w="10" h="10" editable="1"/>
                     <button title="LocalPreset Save Buttons Ok" x="0" y="0" w="10" h="10"/>
                     <button title="LocalPreset Save Buttons Cancel" x="0" y="0" w="10" h="10"/>
                   </smartcomponent>
                   <message-popup title="MessagePopup" x="0" y="0" w="10" h="10" hide="1">
                     <button title="MessagePopup Title" x="0" y="0" w="10" h="10"/>
                     <smartcomponent title="MessagePopup Message" x="0" y="0" w="10" h="10"/>
                   </message-popup>
                 </components><actions>
                   <localpresetmanager title="Presets" extension="lp" path="lp" handler="Browser">
                     <controlled-block preset-name-param="P100">)"
                  + block + R"(</controlled-block></localpresetmanager></actions></rootnode>)");
        root = std::make_unique<UI::SmartComponent>("root");
        root->setSize(800, 600);
        builder = std::make_unique<Builder>(root.get(), table);
        if (!builder->BuildUI(resources + "main.xml", "", false))
            throw std::runtime_error(builder->GetLastError());
        // Neither pointer owns its object. The cast gives null if a title is missing or has
        // another type, and the benchmarks use both directly, so keep the titles in step with the
        // XML.
        browser = dynamic_cast<LP::LocalPresetComboboxBrowser*>(builder->GetContext().FindComponent("Browser"));
        manager = dynamic_cast<LP::LocalPresetManager*>(builder->GetContext().FindAction("Presets"));
    }
    ~Fixture()
    {
        // The builder goes first because it was given a raw pointer to the root. Both must be gone
        // before the shared look-and-feel, image, font and colour objects are destroyed.
        builder.reset();
        root.reset();
        LP::ALookAndFeel::Destroy();
        LP::VelquinImageManager::Destroy();
        LP::AFont::Destroy();
        LP::AColour::Destroy();
    }

    using TestParam = Velquin::Testing::TestParam;
    // Declared first so that JUCE is initialised before any other member exists and shut down
    // after the last one is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::TestEnv env;
    std::string resources;
    TestParamTable table;
    std::unique_ptr<UI::SmartComponent> root;
    std::unique_ptr<Builder> builder;
    LP::LocalPresetComboboxBrowser* browser = nullptr;
    LP::LocalPresetManager* manager = nullptr;
};

void BM_MenuData(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        // The menu is created and destroyed within the iteration, so its whole lifetime is part of
        // the measured time.
        std::unique_ptr<LP::LocalPresetPopupMenu> menu = fixture.browser->MakeMenu();
        benchmark::DoNotOptimize(fixture.browser->BuildPopupMenu(*menu));
    }
    // Read after timing, for comparison with kUserPresets: a different count would mean that the
    // run measured another amount of work.
    state.counters["presets"] = static_cast<double>(fixture.manager->GetUserPresets().size());
}
BENCHMARK(BM_MenuData)->Unit(benchmark::kMillisecond);

void BM_MenuDataFloor_ListAndSort(benchmark::State& state)
{
    Fixture fixture;
    const std::filesystem::path folder = fixture.resources + "lp/User";
    for (auto _ : state)
    {
        // A fresh vector per iteration charges the floor for its allocations too. Only the user
        // folder is listed, and stem() turns "Preset 7.lp" into "Preset 7".
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".lp")
                names.push_back(entry.path().stem().string());
        // Plain character order, not numeric: "Preset 10" sorts before "Preset 2".
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_MenuDataFloor_ListAndSort)->Unit(benchmark::kMillisecond);

void BM_LoadPreset16(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fixture.manager->LoadPreset(0, 0));
        // Without this the record would keep growing over the iterations. Clearing it is timed in
        // both benchmarks, so it weighs on both sides.
        fixture.table.journal.clear(); // the table's record of calls, in both benchmarks
    }
}
BENCHMARK(BM_LoadPreset16)->Unit(benchmark::kMicrosecond);

void BM_LoadPreset16Floor_DirectSets(benchmark::State& state)
{
    Fixture fixture;
    std::vector<UI::IParameterController*> controllers;
    // Controllers are fetched before the loop so that lookup is not timed. The ids are those the
    // fixture added, 1 to 16, and the pointers stay valid because the fixture outlives this
    // vector.
    for (int id = 1; id <= kTargetParams; ++id)
        controllers.push_back(fixture.manager->GetParameterController(id));
    for (auto _ : state)
    {
        // One iteration covers all 16 values, so the reported time compares with one whole preset
        // load and not with a single set.
        for (UI::IParameterController* controller : controllers)
            controller->SetValue(0.25f, true);
        fixture.table.journal.clear();
    }
}
BENCHMARK(BM_LoadPreset16Floor_DirectSets)->Unit(benchmark::kMicrosecond);

} // namespace
