// process() per host block of VST3 bundles, hosted through JUCE's VST3 hosting as velquin-host hosts them,
// all in one run:
//
//   bench_process [--benchmark_... flags] <bundle.vst3>...
//
// Stereo at 48 kHz, blocks of 32, 64 and 512 samples, without and with one parameter change per block
// (the parameter named "Mix", else the first one). The input is copied into the block before each call
// (the same small cost for every bundle). At the end every bundle's time per block is given against the
// last bundle's, the reference: below 1.0 is faster than the reference. bench/run-process-bench.sh builds
// the product and the reference bundle and runs this on both.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
const int kBlocks[] = {32, 64, 512};

struct Bundle
{
    std::string path;
    std::string label;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string Name(const Bundle& bundle, int block, bool automate)
{
    return "process/" + bundle.label + "/block:" + std::to_string(block) + "/automate:" + (automate ? "1" : "0");
}

juce::AudioProcessorParameter* AutomatedParameter(juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    for (auto* parameter : parameters)
        if (parameter->getName(64) == "Mix")
            return parameter;
    return parameters.isEmpty() ? nullptr : parameters[0];
}

void BM_Process(benchmark::State& state, juce::AudioPluginInstance* plugin, int block, bool automate)
{
    plugin->prepareToPlay(kSampleRate, block);
    const int channels = std::max({2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()});
    juce::AudioBuffer<float> input(channels, block);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < block; ++n)
            input.setSample(c, n, 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / kSampleRate + c)));
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    juce::AudioProcessorParameter* parameter = automate ? AutomatedParameter(*plugin) : nullptr;
    int step = 0;
    for (auto _ : state)
    {
        if (parameter)
            parameter->setValue(static_cast<float>(step++ % 100) / 100.0f);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input, c, 0, block);
        plugin->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * block);
    plugin->releaseResources();
}

// The console report, keeping each run's time per iteration for the summary.
class Reporter : public benchmark::ConsoleReporter
{
public:
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> mTimes;
};

bool Load(juce::VST3PluginFormat& format, Bundle& bundle)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, juce::String(bundle.path));
    if (types.isEmpty())
    {
        std::cerr << "bench_process: no VST3 plug-in class in " << bundle.path << '\n';
        return false;
    }
    juce::String message;
    bundle.plugin = format.createInstanceFromDescription(*types[0], kSampleRate, 512, message);
    if (!bundle.plugin)
    {
        std::cerr << "bench_process: cannot create " << bundle.path << ": " << message << '\n';
        return false;
    }
    bundle.label = juce::File(bundle.path).getFileNameWithoutExtension().toStdString();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2)
    {
        std::cerr << "usage: bench_process [--benchmark_... flags] <bundle.vst3>... (the last one is the reference)\n";
        return 2;
    }
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        std::vector<Bundle> bundles(static_cast<std::size_t>(argc - 1));
        for (int i = 1; i < argc; ++i)
        {
            bundles[static_cast<std::size_t>(i - 1)].path =
                juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]).getFullPathName().toStdString();
            if (!Load(format, bundles[static_cast<std::size_t>(i - 1)]))
                return 1;
        }
        for (int block : kBlocks)
            for (bool automate : {false, true})
                for (Bundle& bundle : bundles)
                    benchmark::RegisterBenchmark(Name(bundle, block, automate).c_str(), BM_Process,
                                                 bundle.plugin.get(), block, automate)
                        ->Unit(benchmark::kMicrosecond)
                        ->UseRealTime();
        Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        const Bundle& reference = bundles.back();
        std::printf("\nTime per host block against %s (below 1.0 is faster):\n", reference.label.c_str());
        for (int block : kBlocks)
            for (bool automate : {false, true})
                for (std::size_t i = 0; i + 1 < bundles.size(); ++i)
                {
                    const auto mine = reporter.mTimes.find(Name(bundles[i], block, automate));
                    const auto theirs = reporter.mTimes.find(Name(reference, block, automate));
                    if (mine == reporter.mTimes.end() || theirs == reporter.mTimes.end() || theirs->second <= 0.0)
                        continue;
                    std::printf("  %-24s block %4d %-15s %6.2f\n", bundles[i].label.c_str(), block,
                                automate ? "with automation" : "", mine->second / theirs->second);
                }
        for (Bundle& bundle : bundles)
            bundle.plugin.reset();
    }
    benchmark::Shutdown();
    return 0;
}
