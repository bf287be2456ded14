// What a plug-in's editor costs to show, against a reference bundle, all in one run on one X display:
//
//   bench_editor [--reps=N] [--benchmark_... flags] <bundle.vst3>...
//
// The last bundle is the reference (bench/run-editor-bench.sh passes the reference plug-in: JUCE's generic
// editor on the same engine, five sliders with their value text). Each bundle's instance is hosted through
// JUCE's VST3 hosting, its editor in a top-level window as velquin-host shows it. First, once per bundle:
//   first-open           the instance's first editor, measured as open-to-first-paint: it builds the GUI,
//                        creates the look and feel and loads the graphics drivers (a single figure);
// then two cases:
//   open-to-first-paint  from asking the plug-in for its editor to the first moment its window shows
//                        more than one colour (read with XGetImage between turns of the message loop);
//                        the editor is closed again after each.
//   full-repaint         the open editor's window is filled with a marker colour and every window in it
//                        gets an Expose event for all of it; the time until no marked pixel is left.
// A repetition of a case is a benchmark of its own (manual time, a few iterations each), the bundles taking
// turns repetition by repetition. The summary gives each case's median in milliseconds, its spread and the
// ratio to the reference (of each iteration's pair: the median, the lowest and the highest). A bundle without an editor is reported ("no editor") and skipped.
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
using VelquinBench::Median;
using VelquinBench::Ratio;
using VelquinBench::Spread;
using VelquinBench::TakeOption;

constexpr int kTimeoutMs = 10000;
constexpr int kIterations = 5;

struct Bundle
{
    std::string path;
    std::string label;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double firstOpenMs = -1.0; // below 0: the bundle has no editor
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

// The instance's first editor, which builds what later ones reuse. No hasEditor() first: for a VST3 plug-in
// it creates and drops a view of its own, and with it the GUI this is meant to measure.
double MeasureFirstOpen(Bundle& bundle)
{
    std::string error;
    EditorWindow editor(*bundle.plugin, *gX);
    const double ms = editor.Open(0, 0, error) ? editor.AwaitPaint(kTimeoutMs) : -1.0;
    editor.Close();
    Velquin::Tools::PumpMessages(20);
    return ms;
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

} // namespace

int main(int argc, char** argv)
{
    const int reps = TakeOption(argc, argv, "reps", 5);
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
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, juce::String(bundle.path));
        juce::String message;
        if (!types.isEmpty())
            bundle.plugin = format.createInstanceFromDescription(*types[0], 48000.0, 512, message);
        if (!bundle.plugin)
        {
            std::cerr << "bench_editor: cannot load " << bundle.path << ' ' << message << '\n';
            return 1;
        }
        bundle.firstOpenMs = MeasureFirstOpen(bundle);
        if (bundle.firstOpenMs < 0.0)
            std::printf("%s: no editor, skipped\n", bundle.label.c_str());
        else
            withEditor.push_back(&bundle);
    }
    if (withEditor.empty() || withEditor.back() != &bundles.back())
    {
        std::cerr << "bench_editor: the reference has no editor\n";
        return withEditor.empty() ? 0 : 1;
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
    std::printf("\nEditor, %d repetitions of %d taking turns; against %s (below 1.0 is faster, goal at most 2.0)\n",
                reps, kIterations, reference.label.c_str());
    std::printf("  %-20s %-22s %10s %-16s %10s %-16s %s\n", "bundle", "case", "median ms", "spread", "reference",
                "spread", "ratio [lowest..highest]");
    for (std::size_t i = 0; i + 1 < withEditor.size(); ++i)
        std::printf("  %-20s %-22s %10.2f %-16s %10.2f %-16s %.2f\n", withEditor[i]->label.c_str(), "first-open",
                    withEditor[i]->firstOpenMs, "(once)", reference.firstOpenMs, "(once)",
                    withEditor[i]->firstOpenMs / reference.firstOpenMs);
    for (const char* caseName : {"open-to-first-paint", "full-repaint"})
    {
        const std::vector<double>& theirs = gTimes[std::string(caseName) + "/" + reference.label];
        for (std::size_t i = 0; i + 1 < withEditor.size(); ++i)
        {
            const std::vector<double>& mine = gTimes[std::string(caseName) + "/" + withEditor[i]->label];
            if (mine.empty() || theirs.empty())
                continue;
            std::printf("  %-20s %-22s %10.2f %-16s %10.2f %-16s %s\n", withEditor[i]->label.c_str(), caseName,
                        Median(mine), Spread(mine).c_str(), Median(theirs), Spread(theirs).c_str(),
                        Ratio(mine, theirs).c_str());
        }
        if (withEditor.size() == 1 && !theirs.empty())
            std::printf("  %-20s %-22s %10.2f %-16s\n", reference.label.c_str(), caseName, Median(theirs),
                        Spread(theirs).c_str());
    }
    for (Bundle& bundle : bundles)
        bundle.plugin.reset();
    benchmark::Shutdown();
    return 0;
}
