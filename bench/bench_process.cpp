// process() per host block of VST3 bundles, hosted through JUCE's VST3 hosting as velquin-host hosts them,
// all in one run:
//
//   bench_process [--benchmark_... flags] <bundle.vst3>...
//
// Stereo at 48 kHz, blocks of 32, 64 and 512 samples, without and with one parameter change per block
// (the parameter named "Mix", else the first one), each measured two ways:
//   via:juce    through JUCE's AudioPluginInstance::processBlock, as a JUCE-based host calls a plug-in. Its
//               own work per block grows with the plug-in's parameter count (it scans a flag per parameter
//               for changes to send), which the product, with its 2080 MIDI CC helper parameters, pays more.
//   via:direct  IAudioProcessor::process called with a ProcessData built once, separate input and output
//               buffers and at most the one parameter change: the module's process alone.
// The input is copied into the block before each call (the same small cost for every bundle). As in a host, the blocks run on a thread of their own while the
// main thread runs JUCE's message loop: JUCE hands the parameter changes to the plug-in's process call
// and to its edit controller from its timer there, as a host's automation and its user interface do, so
// the controller's side of an edit is not counted in the block's time. At the end every bundle's time per
// block (the median when repeated) is given against the last bundle's, the reference: below 1.0 is faster
// than the reference. bench/run-process-bench.sh builds the product and the reference bundle and runs
// this on both.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "PluginReport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <thread>
#include <iostream>
#include <map>
#include <array>
#include <functional>
#include <memory>
#include <set>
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

std::string Name(const Bundle& bundle, bool direct, int block, bool automate)
{
    return "process/" + bundle.label + (direct ? "/via:direct" : "/via:juce") + "/block:" + std::to_string(block) +
           "/automate:" + (automate ? "1" : "0");
}

juce::AudioProcessorParameter* AutomatedParameter(juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    for (auto* parameter : parameters)
        if (parameter->getName(64) == "Mix")
            return parameter;
    return parameters.isEmpty() ? nullptr : parameters[0];
}

// Set-up and release belong on the message thread.
void OnMessageThread(std::function<void()> call)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* function) -> void* {
            (*static_cast<std::function<void()>*>(function))();
            return nullptr;
        },
        &call);
}

// The plug-in's processor as JUCE hosts it, with a reference held, or null.
Steinberg::Vst::IAudioProcessor* ProcessorOf(juce::AudioPluginInstance& plugin)
{
    Steinberg::Vst::IComponent* component = Velquin::Tools::ComponentOf(plugin);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (!component ||
        component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) !=
            Steinberg::kResultOk)
        return nullptr;
    return processor;
}

// The least a host hands process(): a few parameter queues of one point each, owned by the caller, no
// allocation while in use.
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return mPoints; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                               Steinberg::Vst::ParamValue& value) override
        {
            if (index != 0 || mPoints == 0)
                return Steinberg::kResultFalse;
            offset = mOffset;
            value = mValue;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                               Steinberg::int32& index) override
        {
            mOffset = offset;
            mValue = value;
            mPoints = 1;
            index = 0;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
        {
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID mId = 0;
        Steinberg::int32 mPoints = 0;
        Steinberg::int32 mOffset = 0;
        Steinberg::Vst::ParamValue mValue = 0.0;
    };

    void Clear() { mCount = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < mCount ? &mQueues[static_cast<std::size_t>(index)] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        for (index = 0; index < mCount; ++index)
            if (mQueues[static_cast<std::size_t>(index)].mId == id)
                return &mQueues[static_cast<std::size_t>(index)];
        if (mCount == static_cast<Steinberg::int32>(mQueues.size()))
            return nullptr;
        Queue& queue = mQueues[static_cast<std::size_t>(mCount++)];
        queue.mId = id;
        queue.mPoints = 0;
        return &queue;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::array<Queue, 64> mQueues;
    Steinberg::int32 mCount = 0;
};

// Audio buses of one direction as JUCE set them up, their channels the rows of `audio` in order.
struct Buses
{
    Buses(juce::AudioPluginInstance& plugin, bool input, juce::AudioBuffer<float>& audio)
    {
        int row = 0;
        for (int b = 0; b < plugin.getBusCount(input); ++b)
        {
            const int channels = plugin.getChannelCountOfBus(input, b);
            std::vector<float*> pointers;
            for (int c = 0; c < channels; ++c, ++row)
                pointers.push_back(audio.getWritePointer(std::min(row, audio.getNumChannels() - 1)));
            mPointers.push_back(std::move(pointers));
        }
        mBuffers.resize(mPointers.size());
        for (std::size_t b = 0; b < mPointers.size(); ++b)
        {
            mBuffers[b].numChannels = static_cast<Steinberg::int32>(mPointers[b].size());
            mBuffers[b].silenceFlags = 0;
            mBuffers[b].channelBuffers32 = mPointers[b].data();
        }
    }
    std::vector<std::vector<float*>> mPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> mBuffers;
};

void BM_ProcessDirect(benchmark::State& state, juce::AudioPluginInstance* plugin, int block, bool automate)
{
    Steinberg::Vst::IAudioProcessor* processor = ProcessorOf(*plugin);
    if (!processor)
    {
        state.SkipWithError("no IAudioProcessor");
        return;
    }
    OnMessageThread([&] { plugin->prepareToPlay(kSampleRate, block); });
    const int channels = std::max({2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()});
    juce::AudioBuffer<float> input(channels, block);
    juce::AudioBuffer<float> source(channels, block);
    juce::AudioBuffer<float> output(channels, block);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < block; ++n)
            source.setSample(c, n, 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / kSampleRate + c)));
    Buses inputs(*plugin, true, input);
    Buses outputs(*plugin, false, output);
    ParameterChanges inChanges;
    ParameterChanges outChanges;
    auto* hosted = automate ? dynamic_cast<juce::HostedAudioProcessorParameter*>(AutomatedParameter(*plugin)) : nullptr;
    const auto id = hosted ? static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getLargeIntValue()) : 0u;

    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = block;
    data.numInputs = static_cast<Steinberg::int32>(inputs.mBuffers.size());
    data.numOutputs = static_cast<Steinberg::int32>(outputs.mBuffers.size());
    data.inputs = inputs.mBuffers.empty() ? nullptr : inputs.mBuffers.data();
    data.outputs = outputs.mBuffers.empty() ? nullptr : outputs.mBuffers.data();
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    int step = 0;
    for (auto _ : state)
    {
        inChanges.Clear();
        outChanges.Clear();
        if (hosted)
        {
            Steinberg::int32 index = 0;
            if (auto* queue = inChanges.addParameterData(id, index))
                queue->addPoint(0, static_cast<double>(step++ % 100) / 100.0, index);
        }
        for (int c = 0; c < channels; ++c)
            input.copyFrom(c, 0, source, c, 0, block);
        processor->process(data);
        benchmark::DoNotOptimize(output.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * block);
    processor->release();
    OnMessageThread([&] { plugin->releaseResources(); });
}

void BM_Process(benchmark::State& state, juce::AudioPluginInstance* plugin, int block, bool automate)
{
    OnMessageThread([&] { plugin->prepareToPlay(kSampleRate, block); });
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
    OnMessageThread([&] { plugin->releaseResources(); });
}

// The console report, keeping each benchmark's time per iteration for the summary: the median of its
// repetitions when repeated, else its one run.
class Reporter : public benchmark::ConsoleReporter
{
public:
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                mTimes[name] = run.GetAdjustedRealTime();
                mMedians.insert(name);
            }
            else if (run.run_type == Run::RT_Iteration && mMedians.count(name) == 0)
                mTimes[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> mTimes;

private:
    std::set<std::string> mMedians;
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
        for (bool direct : {false, true})
            for (int block : kBlocks)
                for (bool automate : {false, true})
                    for (Bundle& bundle : bundles)
                        benchmark::RegisterBenchmark(Name(bundle, direct, block, automate).c_str(),
                                                     direct ? BM_ProcessDirect : BM_Process, bundle.plugin.get(),
                                                     block, automate)
                            ->Unit(benchmark::kMicrosecond)
                            ->UseRealTime();
        Reporter reporter;
        std::thread audio([&reporter] {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        audio.join();

        const Bundle& reference = bundles.back();
        std::printf("\nTime per host block against %s (below 1.0 is faster):\n", reference.label.c_str());
        for (bool direct : {false, true})
            for (int block : kBlocks)
                for (bool automate : {false, true})
                    for (std::size_t i = 0; i + 1 < bundles.size(); ++i)
                    {
                        const auto mine = reporter.mTimes.find(Name(bundles[i], direct, block, automate));
                        const auto theirs = reporter.mTimes.find(Name(reference, direct, block, automate));
                        if (mine == reporter.mTimes.end() || theirs == reporter.mTimes.end() || theirs->second <= 0.0)
                            continue;
                        std::printf("  %-24s %-10s block %4d %-15s %6.2f\n", bundles[i].label.c_str(),
                                    direct ? "direct" : "via JUCE", block, automate ? "with automation" : "",
                                    mine->second / theirs->second);
                    }
        for (Bundle& bundle : bundles)
            bundle.plugin.reset();
    }
    benchmark::Shutdown();
    return 0;
}
