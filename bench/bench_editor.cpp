// What a plug-in's editor costs to show, against a reference bundle, all on one X display:
//
//   bench_editor [--reps=N] [--cycles=N] [--benchmark_... flags] <bundle.vst3>...
//
// The last bundle is the reference (bench/run-editor-bench.sh passes the reference plug-in: JUCE's generic
// editor on the same engine, five sliders with their value text). Each bundle's instance is hosted through
// JUCE's VST3 hosting, its editor in a top-level window as velquin-host shows it.
// First, in a process of its own for each bundle (N repetitions, the bundles taking turns), the editor is
// opened and closed --cycles times (20), as a host that destroys the editor window on close does:
//   resident-instance    the whole process's resident memory (KiB) with the instance loaded and the host
//                        idle, before any editor: what a plug-in prepares ahead for its editor shows here;
//   first-open           the process's first editor, open-to-first-paint: it builds the GUI, creates the
//                        look and feel and loads fonts, images and graphics drivers;
//   later-open           the median open-to-first-paint of the further cycles;
//   resident-open        resident memory added by the first editor while it is open (KiB, /proc statm);
//   resident-closed      what is left of it once that editor is closed;
//   resident-cycles      what is left after the last of the cycles, against the level before the first open.
// Then, in this process, two cases:
//   open-to-first-paint  from asking the plug-in for its editor to the first moment its window shows
//                        more than one colour (read with XGetImage between turns of the message loop);
//                        the editor is closed again after each.
//   full-repaint         the open editor's window is filled with a marker colour and every window in it
//                        gets an Expose event for all of it; the time until no marked pixel is left.
// A repetition of a case is a benchmark of its own (manual time, a few iterations each), the bundles taking
// turns repetition by repetition. The summary gives each figure's median, its spread and the ratio to the
// reference (of each repetition's pair: the median, the lowest and the highest). A bundle without an editor
// is reported ("no editor") and skipped.
// Everything runs on JUCE's message thread, which the measurement keeps turning.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "EditorHost.h"
#include "bench/BenchSummary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Velquin::Tools::EditorWindow;
using Velquin::Tools::XSession;
using VelquinBench::Figures;
using VelquinBench::Fixed;
using VelquinBench::Median;
using VelquinBench::PrintFigure;
using VelquinBench::Ratio;
using VelquinBench::ResidentKiB;
using VelquinBench::Spread;
using VelquinBench::TakeOption;

constexpr int kTimeoutMs = 10000;
constexpr int kIterations = 5;
// What a closed editor's messages and timers need to settle before the memory is read.
constexpr int kSettleMs = 300;

struct Bundle
{
    std::string path;
    std::string label;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    bool hasEditor = false;
};

// Every iteration's milliseconds, by "<case>/<label>".
std::map<std::string, std::vector<double>> gTimes;
XSession* gX = nullptr;

void BM_OpenToFirstPaint(benchmark::State& state, Bundle* bundle)
{
    std::string error;
    for (auto _ : state)
    {
        EditorWindow editor(*bundle->plugin, *gX);
        double ms = -1.0;
        if (editor.Open(0, 0, error))
            ms = editor.AwaitPaint(kTimeoutMs);
        if (ms < 0.0)
        {
            state.SkipWithError(error.empty() ? "the editor did not paint" : error.c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        gTimes["open-to-first-paint/" + bundle->label].push_back(ms);
        editor.Close();
        // The window is gone from the screen before the next one comes.
        Velquin::Tools::PumpMessages(20);
    }
}

// Opens the editor and waits for its first paint; the milliseconds, or below 0. No hasEditor() first: for a
// VST3 plug-in it creates and drops a view of its own, and with it the GUI this is meant to measure.
double OpenAndPaint(EditorWindow& editor)
{
    std::string error;
    return editor.Open(0, 0, error) ? editor.AwaitPaint(kTimeoutMs) : -1.0;
}

std::unique_ptr<juce::AudioPluginInstance> LoadBundle(juce::VST3PluginFormat& format, const std::string& path,
                                                      juce::String& message)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, juce::String(path));
    if (types.isEmpty())
        return nullptr;
    return format.createInstanceFromDescription(*types[0], 48000.0, 512, message);
}

// In a process of its own: the bundle's editor opened and closed `cycles` times; prints the figures that the
// header lists as "key value" lines.
int RunCycleChild(const std::string& path, int cycles)
{
    juce::ScopedJuceInitialiser_GUI juce;
    XSession x;
    if (!x.IsOpen())
        return 1;
    juce::VST3PluginFormat format;
    juce::String message;
    std::unique_ptr<juce::AudioPluginInstance> plugin = LoadBundle(format, path, message);
    if (!plugin)
        return 1;
    Velquin::Tools::PumpMessages(kSettleMs);
    const double before = ResidentKiB();
    PrintFigure("resident-instance", before, 0);
    std::vector<double> later;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        EditorWindow editor(*plugin, x);
        const double ms = OpenAndPaint(editor);
        if (ms < 0.0)
            return 1;
        if (cycle == 0)
        {
            Velquin::Tools::PumpMessages(kSettleMs);
            PrintFigure("first-open", ms, 3);
            PrintFigure("resident-open", ResidentKiB() - before, 0);
        }
        else
            later.push_back(ms);
        editor.Close();
        Velquin::Tools::PumpMessages(kSettleMs);
        if (cycle == 0)
            PrintFigure("resident-closed", ResidentKiB() - before, 0);
    }
    if (!later.empty())
        PrintFigure("later-open", Median(later), 3);
    PrintFigure("resident-cycles", ResidentKiB() - before, 0);
    plugin.reset();
    return 0;
}

void BM_FullRepaint(benchmark::State& state, Bundle* bundle)
{
    std::string error;
    EditorWindow editor(*bundle->plugin, *gX);
    if (!editor.Open(0, 0, error) || editor.AwaitPaint(kTimeoutMs) < 0.0)
    {
        state.SkipWithError(error.empty() ? "the editor did not paint" : error.c_str());
        for (auto _ : state)
        {
        }
        return;
    }
    // Whatever the editor does after its first paint (a second layout pass, a timer) settles first.
    Velquin::Tools::PumpMessages(200);
    for (auto _ : state)
    {
        const double ms = editor.MeasureFullRepaint(kTimeoutMs);
        if (ms < 0.0)
        {
            state.SkipWithError("the editor did not repaint all of its window");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        gTimes["full-repaint/" + bundle->label].push_back(ms);
        Velquin::Tools::PumpMessages(20);
    }
}

void PrintRow(const std::string& label, const char* figure, const char* unit, const std::vector<double>& mine,
              const std::vector<double>& theirs)
{
    if (mine.empty() || theirs.empty())
        return;
    std::printf("  %-20s %-22s %10s %-16s %10s %-16s %s\n", label.c_str(), (std::string(figure) + unit).c_str(),
                Fixed(Median(mine), 2).c_str(), Spread(mine).c_str(), Fixed(Median(theirs), 2).c_str(),
                Spread(theirs).c_str(), Ratio(mine, theirs).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = TakeOption(argc, argv, "reps", 5);
    const int cycles = TakeOption(argc, argv, "cycles", 20);
    if (argc == 3 && std::strcmp(argv[1], "--cycle-child") == 0)
        return RunCycleChild(argv[2], cycles);
    benchmark::Initialize(&argc, argv);
    if (argc < 2)
    {
        std::cerr << "usage: bench_editor [--reps=N] [--benchmark_... flags] <bundle.vst3>... "
                     "(the last one is the reference)\n";
        return 2;
    }
    std::vector<Bundle> bundles(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
    {
        Bundle& bundle = bundles[static_cast<std::size_t>(i - 1)];
        bundle.path = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]).getFullPathName().toStdString();
        bundle.label = juce::File(bundle.path).getFileNameWithoutExtension().toStdString();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    XSession x;
    if (!x.IsOpen())
    {
        std::cerr << "bench_editor: no X display (run under scripts/xvfb-run.sh)\n";
        return 1;
    }
    gX = &x;
    juce::VST3PluginFormat format;
    std::vector<Bundle*> withEditor;
    for (Bundle& bundle : bundles)
    {
        juce::String message;
        bundle.plugin = LoadBundle(format, bundle.path, message);
        if (!bundle.plugin)
        {
            std::cerr << "bench_editor: cannot load " << bundle.path << ' ' << message << '\n';
            return 1;
        }
        {
            EditorWindow editor(*bundle.plugin, x);
            bundle.hasEditor = OpenAndPaint(editor) >= 0.0;
        }
        Velquin::Tools::PumpMessages(20);
        if (!bundle.hasEditor)
            std::printf("%s: no editor, skipped\n", bundle.label.c_str());
        else
            withEditor.push_back(&bundle);
    }
    if (withEditor.empty() || withEditor.back() != &bundles.back())
    {
        std::cerr << "bench_editor: the reference has no editor\n";
        return withEditor.empty() ? 0 : 1;
    }

    // The processes of their own, the bundles taking turns.
    const std::string self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::map<std::string, Figures> cycleFigures;
    for (int rep = 0; rep < reps; ++rep)
        for (std::size_t k = 0; k < withEditor.size(); ++k)
        {
            Bundle* bundle = withEditor[rep % 2 ? withEditor.size() - 1 - k : k];
            if (!VelquinBench::RunChild(self, "--cycles=" + std::to_string(cycles) + " --cycle-child '" + bundle->path + "'",
                                        cycleFigures[bundle->label]))
                std::cerr << "bench_editor: the open/close cycles of " << bundle->label << " failed\n";
        }

    for (const char* caseName : {"open-to-first-paint", "full-repaint"})
        for (int rep = 0; rep < reps; ++rep)
            for (std::size_t k = 0; k < withEditor.size(); ++k)
            {
                Bundle* bundle = withEditor[rep % 2 ? withEditor.size() - 1 - k : k];
                const std::string name = std::string(caseName) + "/" + bundle->label + "/rep:" + std::to_string(rep);
                benchmark::RegisterBenchmark(name.c_str(),
                                             std::strcmp(caseName, "full-repaint") == 0 ? BM_FullRepaint
                                                                                       : BM_OpenToFirstPaint,
                                             bundle)
                    ->Iterations(kIterations)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::RunSpecifiedBenchmarks();

    const Bundle& reference = *withEditor.back();
    std::printf("\nEditor, %d repetitions taking turns (%d iterations in this process, %d open/close cycles in one "
                "of their own); against %s (below 1.0 is less, goal at most 1.5)\n",
                reps, kIterations, cycles, reference.label.c_str());
    std::printf("  %-20s %-22s %10s %-16s %10s %-16s %s\n", "bundle", "figure", "median", "spread", "reference",
                "spread", "ratio [lowest..highest]");
    Figures& theirs = cycleFigures[reference.label];
    for (std::size_t i = 0; i + 1 < withEditor.size(); ++i)
    {
        Figures& mine = cycleFigures[withEditor[i]->label];
        for (const char* figure : {"first-open", "later-open"})
            PrintRow(withEditor[i]->label, figure, " ms", mine[figure], theirs[figure]);
        for (const char* figure : {"resident-instance", "resident-open", "resident-closed", "resident-cycles"})
            PrintRow(withEditor[i]->label, figure, " KiB", mine[figure], theirs[figure]);
    }
    for (const char* caseName : {"open-to-first-paint", "full-repaint"})
    {
        const std::vector<double>& times = gTimes[std::string(caseName) + "/" + reference.label];
        for (std::size_t i = 0; i + 1 < withEditor.size(); ++i)
            PrintRow(withEditor[i]->label, caseName, " ms", gTimes[std::string(caseName) + "/" + withEditor[i]->label],
                     times);
        if (withEditor.size() == 1 && !times.empty())
            std::printf("  %-20s %-22s %10s %-16s\n", reference.label.c_str(), caseName, Fixed(Median(times), 2).c_str(),
                        Spread(times).c_str());
    }
    for (Bundle& bundle : bundles)
        bundle.plugin.reset();
    benchmark::Shutdown();
    return 0;
}
