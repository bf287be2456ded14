// Stepping through presets from the preset bar and by program change, over a generated catalogue of 10,000
// presets (each a real preset file of five values) and a playlist of 128 of them:
//   NextEvery20ms: the bar's Next every 20 ms through 200 presets, the bar's reload timer loading each
//   step; the time from the first Next until the last preset's values are in the parameters, and beside it
//   (last_step_ms) the time from the last Next until then.
//   Floor: a JUCE timer every 20 ms reading the same 200 files in plain code and setting their values
//   (PlainTimerSteps).
//   ProgramChange: a program change selecting entry 127 or 126 of the playlist (the preset manager's load,
//   the playlist's selection) until its values are in the parameters. Floor: that file read and its values
//   set in plain code (PlainProgramLoad).
// Both pairs run in one process on an X display (scripts/xvfb-run.sh); the ratios of the times are the
// figures.
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// JUCE's own dispatch of one message, as the plug-in's message thread uses it (modal loops are off).
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

namespace LP = Velquin::JuceVelquinLib;
namespace BV = Velquin::JuceVelquinLib::BrowserViews;
using Clock = std::chrono::steady_clock;

constexpr int kPresets = 10'000;
constexpr int kSteps = 200;
constexpr int kStepMs = 20;
constexpr int kPlaylistEntries = 128;
const std::array<std::string, 5> kParams = {"LFO_Rate", "LFO_Waveform", "Depth", "Mix", "Feedback"};

std::string Name(int n)
{
    const std::string digits = juce::String(n).paddedLeft('0', 5).toStdString();
    return "Preset " + digits;
}

float ValueOf(int n, std::size_t param)
{
    return static_cast<float>((n * 7 + static_cast<int>(param) * 13) % 100) / 100.0f;
}

// Written once into a temporary folder, removed at exit.
struct Catalogue
{
    std::string folder;
    std::vector<std::string> paths;
    Catalogue()
    {
        folder = (std::filesystem::temp_directory_path() / "velquin-bench-steps-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        LP::PresetBrowserController controller(File(), nullptr, {Velquin::kCurrentProductDisplayName});
        controller.AddAllVariations();
        LP::DatabaseTransaction transaction(controller.GetModel().GetDatabase());
        for (int n = 0; n < kPresets; ++n)
        {
            LP::PresetData preset;
            preset.mId = LP::PresetDataId("Bank " + juce::String(n % 20).toStdString(), Name(n), "Pad", "Designer");
            preset.mId.mInstrument = Velquin::GetCurrentProductIndex();
            preset.mId.mIsFactory = true;
            for (std::size_t p = 0; p < kParams.size(); ++p)
                preset.mValues[kParams[p]] = ValueOf(n, p);
            const std::string dir = folder + "/" + Velquin::kCurrentProductDisplayName + "/Factory/" + preset.mId.mPack;
            std::filesystem::create_directories(dir);
            const std::string path = dir + "/" + preset.mId.mName;
            if (!LP::PresetData::WritePresetFile(path, preset))
                std::abort();
            // The file's own time: the scan of the next controller finds nothing to read again.
            controller.AddOrUpdatePreset(preset.mId, path, LP::GetFileTimeInSeconds(path, 0), false);
            paths.push_back(path);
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

// One playlist of the first 128 presets, written as rows of the catalogue.
bool WritePlaylist(const std::string& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK)
        return false;
    std::string sql = "DELETE FROM Preset_Playlists; DELETE FROM Playlists; INSERT INTO Playlists (key_id, name, idx, "
                      "instrument_id) VALUES (1, 'Bench', 0, " +
                      juce::String(Velquin::GetCurrentProductIndex()).toStdString() + ");";
    for (int n = 0; n < kPlaylistEntries; ++n)
    {
        const std::string i = juce::String(n).toStdString();
        sql += "INSERT INTO Preset_Playlists (key_id, preset_key, playlist_key, idx) SELECT " +
               juce::String(n + 1).toStdString() + ", key_id, 1, " + i + " FROM Preset_Id WHERE name = '" + Name(n) +
               "';";
    }
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The manager, its browser over the catalogue and the bar with its buttons, as the editor has them.
struct Editor
{
    Editor()
    {
        const Catalogue& catalogue = TheCatalogue();
        WritePlaylist(catalogue.File());
        for (const std::string& name : kParams)
            manager.Wrapper().params.push_back({name, 0, 0, 0.0f});
        auto owned = std::make_unique<LP::PresetBrowserController>(
            catalogue.File(), &manager, std::vector<std::string>{Velquin::kCurrentProductDisplayName});
        owned->SetUserDataFolder(catalogue.folder + "/UserData");
        controller = owned.get();
        manager.SetPresetBrowserController(std::move(owned));
        controller->WaitForUpdateJob();
        controller->SetUpFilterPanes();
        controller->UpdateSmartFilledControllers(false);
        controller->UpdatePresetList(true, true);
        dynamic_cast<LP::PlaylistController&>(controller->GetPlaylistController()).ReloadPlaylists();

        root.setSize(800, 100);
        auto* popup = new LP::MessagePopup("MessagePopup");
        root.addChildComponent(popup);
        root.AddOwnedChild(popup);
        toolbar = std::make_unique<BV::BrowserToolbarPreset>("PresetToolbar", &manager, "", false, 0);
        toolbar->setBounds(0, 0, 600, 22);
        const char* names[] = {"Toolbar_Preset_Previous", "Toolbar_Preset_Preset", "Toolbar_Preset_Next",
                               "Toolbar_Preset_Type", "Toolbar_Settings_Button"};
        int x = 0;
        for (const char* name : names)
        {
            auto* button = new LP::Button(name, false);
            button->setBounds(x, 0, 100, 22);
            toolbar->addAndMakeVisible(button);
            toolbar->AddOwnedChild(button);
            x += 110;
        }
        root.addAndMakeVisible(*toolbar);
        toolbar->UpdateAfterChildrenLoading();
        toolbar->InitAfterAllGUILoaded(&root);
    }

    // The first preset current, the browser's selection left where the last run ended.
    void LoadFirst() { controller->LoadPresetFile(0, TheCatalogue().paths[0], true); }
    bool HasValuesOf(int n)
    {
        if (manager.GetCurrentPreset().mId.mName != Name(n))
            return false;
        for (std::size_t p = 0; p < kParams.size(); ++p)
            if (std::abs(manager.Wrapper().Value(kParams[p]) - ValueOf(n, p)) > 1e-6f)
                return false;
        return true;
    }

    VelquinTest::TestPresetManager manager;
    LP::PresetBrowserController* controller = nullptr;
    LP::DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<BV::BrowserToolbarPreset> toolbar;
};

// Calls step(i) every 20 ms for kSteps steps.
class Stepper : public juce::Timer
{
public:
    explicit Stepper(std::function<void(int)> step)
        : mStep(std::move(step))
    {
    }
    void timerCallback() override
    {
        if (mNext >= kSteps)
        {
            stopTimer();
            return;
        }
        mStep(mNext++);
        if (mNext == kSteps)
            mLastStep = Clock::now();
    }
    bool Finished() const { return mNext >= kSteps; }
    // Milliseconds from the last step until now.
    double SinceLastStepMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - mLastStep).count(); }

private:
    std::function<void(int)> mStep;
    int mNext = 0;
    Clock::time_point mLastStep;
};

// Runs the message loop until done() holds; the seconds taken, or a negative number after 30 s.
double RunUntil(Clock::time_point start, const std::function<bool()>& done)
{
    while (!done())
    {
        if (Clock::now() - start > std::chrono::seconds(30))
            return -1.0;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_NextEvery20ms(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Editor editor;
    double lastMs = 0.0;
    for (auto _ : state)
    {
        editor.LoadFirst();
        if (!editor.HasValuesOf(0))
        {
            state.SkipWithError("the first preset did not load");
            break;
        }
        Stepper stepper([&](int) { editor.toolbar->OnNextPreset(1.0f); });
        const Clock::time_point start = Clock::now();
        stepper.startTimer(kStepMs);
        // The last step's preset, as the browser selected it.
        const auto last = [&] {
            const std::string& name = editor.controller->GetModel().mCurrentPresetId.mName;
            return name.size() > 7 ? static_cast<int>(Velquin::ParseNumber<double>(name.substr(7))) : -1;
        };
        const double seconds = RunUntil(start, [&] { return stepper.Finished() && editor.HasValuesOf(last()); });
        stepper.stopTimer();
        if (seconds < 0.0)
        {
            const std::string why = "the last preset's values never arrived: current " +
                                    editor.manager.GetCurrentPreset().mId.mName + ", selected " +
                                    editor.controller->GetModel().mCurrentPresetId.mName;
            state.SkipWithError(why.c_str());
            break;
        }
        lastMs += stepper.SinceLastStepMs();
        state.SetIterationTime(seconds);
    }
    state.counters["last_step_ms"] = benchmark::Counter(lastMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NextEvery20ms)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Reads a preset file and sets its values, as plain code would.
void ReadAndSet(const std::string& path, std::array<float, 5>& values)
{
    LP::PresetData preset;
    if (!LP::PresetData::ReadPresetFile(path, preset, false, true))
        std::abort();
    for (std::size_t p = 0; p < kParams.size(); ++p)
        values[p] = preset.mValues[kParams[p]];
}

void BM_PlainTimerSteps(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const Catalogue& catalogue = TheCatalogue();
    std::array<float, 5> values{};
    double lastMs = 0.0;
    for (auto _ : state)
    {
        values = {};
        Stepper stepper([&](int i) { ReadAndSet(catalogue.paths[static_cast<std::size_t>(i + 1)], values); });
        const Clock::time_point start = Clock::now();
        stepper.startTimer(kStepMs);
        const double seconds = RunUntil(start, [&] { return stepper.Finished() && values[2] == ValueOf(kSteps, 2); });
        stepper.stopTimer();
        if (seconds < 0.0)
        {
            state.SkipWithError("the last values never arrived");
            break;
        }
        lastMs += stepper.SinceLastStepMs();
        state.SetIterationTime(seconds);
    }
    state.counters["last_step_ms"] = benchmark::Counter(lastMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainTimerSteps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ProgramChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Editor editor;
    LP::IPlaylistController& playlist = editor.controller->GetPlaylistController();
    int program = kPlaylistEntries - 1;
    for (auto _ : state)
    {
        if (!playlist.SelectProgram(program) || !editor.HasValuesOf(program))
        {
            state.SkipWithError("the program's preset did not load");
            break;
        }
        program = program == kPlaylistEntries - 1 ? kPlaylistEntries - 2 : kPlaylistEntries - 1;
    }
}
BENCHMARK(BM_ProgramChange)->Unit(benchmark::kMicrosecond);

void BM_PlainProgramLoad(benchmark::State& state)
{
    const Catalogue& catalogue = TheCatalogue();
    std::array<float, 5> values{};
    int program = kPlaylistEntries - 1;
    for (auto _ : state)
    {
        ReadAndSet(catalogue.paths[static_cast<std::size_t>(program)], values);
        benchmark::DoNotOptimize(values);
        program = program == kPlaylistEntries - 1 ? kPlaylistEntries - 2 : kPlaylistEntries - 1;
    }
}
BENCHMARK(BM_PlainProgramLoad)->Unit(benchmark::kMicrosecond);

} // namespace
