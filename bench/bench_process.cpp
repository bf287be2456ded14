// What a VST3 bundle costs a host, against a reference bundle, all in one run:
//
//   bench_process [--reps=N] [--instance-reps=N] [--benchmark_... flags] <bundle.vst3>...
//
// The last bundle is the reference. Two parts:
// - process() per host block, stereo at 48 kHz, blocks of 32, 64, 512 and 4096 samples, without and with one
//   parameter change per block (the parameter named "Mix", else the first one), each measured two ways:
//     via:juce    through JUCE's AudioPluginInstance::processBlock, as a JUCE-based host calls a plug-in.
//                 Its own work per block grows with the plug-in's parameter count (it scans a flag per
//                 parameter for changes to send), which the product, with its 2080 MIDI CC helper
//                 parameters, pays more.
//     via:direct  IAudioProcessor::process as a host calls it: a ProcessData built once with separate input
//                 and output buffers, a process context that moves on with every block (playing, tempo,
//                 musical position), empty input and output event lists and parameter change lists.
//   Each case runs --reps times (default 7), the bundles taking turns repetition by repetition, so that a
//   busy moment of a shared machine falls on all of them alike. The summary gives each case's median time
//   per block, its spread (lowest to highest repetition, in percent of the median) and the ratio to the
//   reference: the median of the repetitions' ratios, with their lowest and highest.
// - Instances, each repetition (--instance-reps, default 5) in fresh processes of this program, the bundles
//   taking turns: a host's scan (load the module, its factory, one instance and its parameter list), the
//   first instance of a process from creation to release, each further instance while one stays open, and
//   the resident memory of eight live instances (in all, and per instance beyond the first).
//   Two bundles of one name (two builds of the product, before and after a change) are labelled by their
//   folders. --further-child <bundle.vst3> <count> times further instances alone, to run under a profiler.
//   The same figures come a second time from a bare VST3 host (bench/BareVst3Host.h: factory, component,
//   controller, connection, every parameter's info, set-up, activation, release) as "bare host", so that
//   what the plug-in costs shows apart from what JUCE's hosting costs per instance;
//   --bare-first-child <bundle.vst3> (the first instance alone) and --bare-further-child <bundle.vst3> <count>
//   [<live>] are its modes for a profiler (with live instances the latter also prints the resident memory each
//   of them added). The bare host also times a further instance's initialize and its release (deactivation,
//   terminate and the last references) apart.
// As in a host, the blocks run on a thread of their own while the main thread runs JUCE's message loop:
// JUCE hands the parameter changes to the plug-in's process call and to its edit controller from its timer
// there, as a host's automation and its user interface do, so the controller's side of an edit is not counted
// in the block's time. bench/run-process-bench.sh builds the product and the reference bundle and runs this
// on both; bench/run-process-callgrind.sh counts the instructions of a block with this program's
// --count-blocks mode.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "PluginReport.h"
#include "bench/BareVst3Host.h"
#include "bench/BenchSummary.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELQUIN_BENCH_CALLGRIND 1
#endif

namespace {

using VelquinBench::Figures;
using VelquinBench::Fixed;
using VelquinBench::Median;
using VelquinBench::PrintFigure;
using VelquinBench::ResidentKiB;
using VelquinBench::Ratio;
using VelquinBench::Spread;
using VelquinBench::TakeOption;

constexpr double kSampleRate = 48000.0;
const int kBlocks[] = {32, 64, 512, 4096};

struct Bundle
{
    std::string path;
    std::string label;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// A case's name without the bundle and the repetition: "via:direct/block:64/automate:0".
std::string CaseName(bool direct, int block, bool automate)
{
    return std::string(direct ? "via:direct" : "via:juce") + "/block:" + std::to_string(block) +
           "/automate:" + (automate ? "1" : "0");
}

std::string Name(const Bundle& bundle, const std::string& caseName, int rep)
{
    return "process/" + bundle.label + "/" + caseName + "/rep:" + std::to_string(rep);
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

// A host's event list: fixed room, owned by the caller, no allocation while in use.
class EventList : public Steinberg::Vst::IEventList
{
public:
    void Clear() { mCount = 0; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= mCount)
            return Steinberg::kResultFalse;
        e = mEvents[static_cast<std::size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        if (mCount == static_cast<Steinberg::int32>(mEvents.size()))
            return Steinberg::kResultFalse;
        mEvents[static_cast<std::size_t>(mCount++)] = e;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::array<Steinberg::Vst::Event, 128> mEvents{};
    Steinberg::int32 mCount = 0;
};

// Everything a host hands process() for one plug-in, built once and moved on block by block: the buses, a
// playing transport at 120 BPM in 4/4, the parameter change and event lists.
class HostBlocks
{
public:
    HostBlocks(juce::AudioPluginInstance& plugin, int block, bool automate)
        : mBlock(block)
        , mChannels(std::max({2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()}))
        , mInput(mChannels, block)
        , mSource(mChannels, block)
        , mOutput(mChannels, block)
        , mInputs(plugin, true, mInput)
        , mOutputs(plugin, false, mOutput)
    {
        for (int c = 0; c < mChannels; ++c)
            for (int n = 0; n < block; ++n)
                mSource.setSample(c, n, 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / kSampleRate + c)));
        auto* hosted = automate ? dynamic_cast<juce::HostedAudioProcessorParameter*>(AutomatedParameter(plugin)) : nullptr;
        mAutomate = hosted != nullptr;
        mId = hosted ? static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getLargeIntValue()) : 0u;

        mContext.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid |
                         Steinberg::Vst::ProcessContext::kProjectTimeMusicValid |
                         Steinberg::Vst::ProcessContext::kTimeSigValid |
                         Steinberg::Vst::ProcessContext::kContTimeValid;
        mContext.sampleRate = kSampleRate;
        mContext.tempo = 120.0;
        mContext.timeSigNumerator = 4;
        mContext.timeSigDenominator = 4;

        mData.processMode = Steinberg::Vst::kRealtime;
        mData.symbolicSampleSize = Steinberg::Vst::kSample32;
        mData.numSamples = block;
        mData.numInputs = static_cast<Steinberg::int32>(mInputs.mBuffers.size());
        mData.numOutputs = static_cast<Steinberg::int32>(mOutputs.mBuffers.size());
        mData.inputs = mInputs.mBuffers.empty() ? nullptr : mInputs.mBuffers.data();
        mData.outputs = mOutputs.mBuffers.empty() ? nullptr : mOutputs.mBuffers.data();
        mData.inputParameterChanges = &mInChanges;
        mData.outputParameterChanges = &mOutChanges;
        mData.inputEvents = &mInEvents;
        mData.outputEvents = &mOutEvents;
        mData.processContext = &mContext;
    }

    // Gets the next block ready: fresh input, the lists emptied, at most the one change, the time moved on.
    void Next()
    {
        mInChanges.Clear();
        mOutChanges.Clear();
        mInEvents.Clear();
        mOutEvents.Clear();
        if (mAutomate)
        {
            Steinberg::int32 index = 0;
            if (auto* queue = mInChanges.addParameterData(mId, index))
                queue->addPoint(0, static_cast<double>(mStep++ % 100) / 100.0, index);
        }
        for (int c = 0; c < mChannels; ++c)
            mInput.copyFrom(c, 0, mSource, c, 0, mBlock);
        mContext.projectTimeSamples = mSamples;
        mContext.continousTimeSamples = mSamples;
        mContext.projectTimeMusic = static_cast<double>(mSamples) / kSampleRate * mContext.tempo / 60.0;
        mSamples += mBlock;
    }

    Steinberg::Vst::ProcessData& Data() { return mData; }
    const float* Output() const { return mOutput.getReadPointer(0); }

private:
    int mBlock;
    int mChannels;
    juce::AudioBuffer<float> mInput;
    juce::AudioBuffer<float> mSource;
    juce::AudioBuffer<float> mOutput;
    Buses mInputs;
    Buses mOutputs;
    ParameterChanges mInChanges;
    ParameterChanges mOutChanges;
    EventList mInEvents;
    EventList mOutEvents;
    Steinberg::Vst::ProcessContext mContext{};
    Steinberg::Vst::ProcessData mData;
    bool mAutomate = false;
    Steinberg::Vst::ParamID mId = 0;
    int mStep = 0;
    Steinberg::int64 mSamples = 0;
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
    HostBlocks host(*plugin, block, automate);
    for (auto _ : state)
    {
        host.Next();
        processor->process(host.Data());
        benchmark::DoNotOptimize(host.Output());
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
// repetitions when Google Benchmark repeats it, else its one run.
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
    return true;
}

// --- Instances: measured in processes of their own, so that each starts as a host's does.

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

std::unique_ptr<juce::AudioPluginInstance> CreateInstance(juce::VST3PluginFormat& format,
                                                          const juce::PluginDescription& description)
{
    juce::String message;
    auto instance = format.createInstanceFromDescription(description, kSampleRate, 512, message);
    if (!instance)
        std::cerr << "bench_process: cannot create an instance: " << message << '\n';
    return instance;
}

// What a host reads of the parameters after creating an instance for its plug-in list.
int ListParameters(juce::AudioPluginInstance& instance)
{
    int length = 0;
    for (auto* parameter : instance.getParameters())
        length += parameter->getName(128).length();
    return length;
}

// A host's scan: load the module, read its factory, create one instance for its parameter list, release.
// Prints the microseconds it took.
int ScanChild(const std::string& path)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    const auto start = Clock::now();
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, juce::String(path));
    if (types.isEmpty())
        return 1;
    auto instance = CreateInstance(format, *types[0]);
    if (!instance)
        return 1;
    benchmark::DoNotOptimize(ListParameters(*instance));
    instance.reset();
    PrintFigure("scan", MicrosecondsSince(start), 1);
    return 0;
}

// JUCE, the VST3 format and the bundle's plug-in types, as a host holds them once the module is loaded.
struct LoadedModule
{
    explicit LoadedModule(const std::string& path) { format.findAllTypesForFile(types, juce::String(path)); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

// The microseconds of `count` instances, each made by `create` and released in turn.
template <typename Create>
std::vector<double> TimeInstances(Create create, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
    {
        const auto start = Clock::now();
        create().reset();
        times.push_back(MicrosecondsSince(start));
    }
    return times;
}

// After the module is loaded: the first instance from creation to release, further ones while one instance
// stays open, and the resident memory of eight live instances. `create` gives an instance or null. Prints
// the figures, each key with `prefix` before it.
template <typename Create>
int MeasureInstances(Create create, const char* prefix)
{
    constexpr int kFurther = 5;
    constexpr int kLive = 8;
    const double base = ResidentKiB();

    auto start = Clock::now();
    auto instance = create();
    if (!instance)
        return 1;
    instance.reset();
    const double first = MicrosecondsSince(start);

    // Further instances while one stays open, as in a host's session.
    std::vector<decltype(create())> live;
    live.push_back(create());
    const double one = ResidentKiB();
    const std::vector<double> further = TimeInstances(create, kFurther);

    while (live.size() < static_cast<std::size_t>(kLive))
        live.push_back(create());
    const double eight = ResidentKiB();
    live.clear();
    const std::string key(prefix);
    PrintFigure((key + "first").c_str(), first, 1);
    PrintFigure((key + "further").c_str(), Median(further), 1);
    PrintFigure((key + "live8").c_str(), eight - base, 1);
    PrintFigure((key + "extra").c_str(), (eight - one) / (kLive - 1), 1);
    return 0;
}

int InstanceChild(const std::string& path)
{
    LoadedModule module(path);
    if (module.types.isEmpty())
        return 1;
    const juce::PluginDescription& description = *module.types[0];
    return MeasureInstances([&] { return CreateInstance(module.format, description); }, "");
}

// For a profiler: `count` further instances, each created and released while one instance stays open.
// Prints the median microseconds.
int FurtherChild(const std::string& path, int count)
{
    LoadedModule module(path);
    if (module.types.isEmpty())
        return 1;
    auto create = [&] { return CreateInstance(module.format, *module.types[0]); };
    auto open = create();
    if (!open)
        return 1;
    PrintFigure("further", Median(TimeInstances(create, count)), 1);
    return 0;
}

// --- The same in a bare VST3 host (bench/BareVst3Host.h): what the plug-in costs apart from JUCE's hosting.

std::unique_ptr<VelquinBench::BareInstance> CreateBareInstance(VelquinBench::BareModule& module,
                                                               bool readParameterInfos = true)
{
    auto instance = std::make_unique<VelquinBench::BareInstance>(module, readParameterInfos);
    if (!instance->Ready())
    {
        std::cerr << "bench_process: a bare host cannot set up an instance\n";
        return nullptr;
    }
    return instance;
}

int BareScanChild(const std::string& path)
{
    const auto start = Clock::now();
    VelquinBench::BareModule module(path);
    if (!module.Ready())
        return 1;
    auto instance = CreateBareInstance(module);
    if (!instance)
        return 1;
    benchmark::DoNotOptimize(instance->TitleLength());
    instance.reset();
    PrintFigure("bare-scan", MicrosecondsSince(start), 1);
    return 0;
}

// `count` further instances in the bare host while one stays open: the median microseconds of their initialize
// and of their release (deactivation, terminate and the last references), printed.
bool PrintBareInitializeAndRelease(VelquinBench::BareModule& module, int count)
{
    auto open = CreateBareInstance(module);
    if (!open)
        return false;
    std::vector<double> initialize;
    std::vector<double> release;
    for (int i = 0; i < count; ++i)
    {
        auto instance = CreateBareInstance(module);
        if (!instance)
            return false;
        initialize.push_back(instance->InitializeMicroseconds());
        const auto start = Clock::now();
        instance.reset();
        release.push_back(MicrosecondsSince(start));
    }
    PrintFigure("bare-init", Median(initialize), 1);
    PrintFigure("bare-release", Median(release), 1);
    return true;
}

int BareInstanceChild(const std::string& path)
{
    VelquinBench::BareModule module(path);
    if (!module.Ready())
        return 1;
    if (MeasureInstances([&] { return CreateBareInstance(module); }, "bare-") != 0)
        return 1;
    return PrintBareInitializeAndRelease(module, 5) ? 0 : 1;
}

// For a profiler: the first instance in the bare host, created and released once the module is loaded (callgrind
// can count it alone with --toggle-collect='*BareFirstInstance*'). Prints its microseconds, the process's CPU
// microseconds in that time (the rest is waiting) and its page faults.
[[gnu::noinline]] bool BareFirstInstance(VelquinBench::BareModule& module)
{
    return CreateBareInstance(module) != nullptr;
}

int BareFirstChild(const std::string& path)
{
    VelquinBench::BareModule module(path);
    if (!module.Ready())
        return 1;
    auto usage = [] {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        return now;
    };
    auto cpuMicroseconds = [](const rusage& at) {
        return 1e6 * static_cast<double>(at.ru_utime.tv_sec + at.ru_stime.tv_sec) +
               static_cast<double>(at.ru_utime.tv_usec + at.ru_stime.tv_usec);
    };
    const rusage before = usage();
    const auto start = Clock::now();
    if (!BareFirstInstance(module))
        return 1;
    const double elapsed = MicrosecondsSince(start);
    const rusage after = usage();
    PrintFigure("bare-first", elapsed, 1);
    PrintFigure("bare-first-cpu", cpuMicroseconds(after) - cpuMicroseconds(before), 1);
    PrintFigure("bare-first-faults", static_cast<double>(after.ru_minflt - before.ru_minflt), 0);
    return 0;
}

// For a profiler: `count` further instances in the bare host while one stays open, then `live` more kept open
// together until the end. Prints the median microseconds of the further ones and, with live ones, the resident
// KiB each live one added.
int BareFurtherChild(const std::string& path, int count, int live)
{
    VelquinBench::BareModule module(path);
    if (!module.Ready())
        return 1;
    auto create = [&] { return CreateBareInstance(module); };
    auto open = create();
    if (!open)
        return 1;
    PrintFigure("bare-further", Median(TimeInstances(create, count)), 1);
    if (!PrintBareInitializeAndRelease(module, count))
        return 1;
    const double before = ResidentKiB();
    std::vector<std::unique_ptr<VelquinBench::BareInstance>> kept;
    for (int i = 0; i < live; ++i)
        kept.push_back(create());
    if (live > 0)
        PrintFigure("bare-live-extra", (ResidentKiB() - before) / live, 1);
    return 0;
}

// For a profiler: `count` further instances in the bare host while one stays open, each counted from its
// creation to its setActive (the first thing a host does with a fresh instance) over all threads, what it posted
// to its message thread included; with readParameterInfos, the host reads every parameter's info on the way.
// Under callgrind each span is a dump of its own ("further-active", after one of what came before it,
// "further-settled"), followed by one of an idle span as long ("further-idle", one instance more still live),
// which the script subtracts: what the live instances' message threads spend meanwhile is not the instance's.
// Outside callgrind it only runs.
int BareActiveChild(const std::string& path, int count, bool readParameterInfos)
{
    VelquinBench::BareModule module(path);
    if (!module.Ready())
        return 1;
    auto open = CreateBareInstance(module);
    if (!open)
        return 1;
    // Long enough under callgrind for a posted message to have run.
    constexpr auto kSettle = std::chrono::milliseconds(400);
    for (int i = 0; i < count; ++i)
    {
        std::this_thread::sleep_for(kSettle);
#ifdef VELQUIN_BENCH_CALLGRIND
        // A dump starts every thread's count afresh (a zeroing would start this thread's alone).
        CALLGRIND_DUMP_STATS_AT("further-settled");
#endif
        auto instance = CreateBareInstance(module, readParameterInfos);
        if (!instance)
            return 1;
        std::this_thread::sleep_for(kSettle);
#ifdef VELQUIN_BENCH_CALLGRIND
        CALLGRIND_DUMP_STATS_AT("further-active");
#endif
        std::this_thread::sleep_for(kSettle);
#ifdef VELQUIN_BENCH_CALLGRIND
        CALLGRIND_DUMP_STATS_AT("further-idle");
#endif
        instance.reset();
    }
    return 0;
}

// Runs this program in `mode` on the bundle and adds each "key value" pair it prints to the figures.
bool RunChild(const std::string& self, const std::string& mode, const std::string& path, Figures& figures)
{
    return VelquinBench::RunChild(self, mode + " '" + path + "'", figures);
}

// --- Instruction counts: a fixed number of direct blocks inside one function that callgrind collects alone
// (--toggle-collect=CountedBlocks*).

constexpr double kMessageTickSeconds = 0.02; // the plug-in's output-queue drain period
constexpr int kMessageCatchUpMs = 30;

__attribute__((noinline)) void CountedBlocks(Steinberg::Vst::IAudioProcessor* processor, HostBlocks& host, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        host.Next();
        processor->process(host.Data());
        benchmark::DoNotOptimize(host.Output());
    }
}

int CountChild(const std::string& path, int block, int blocks, bool automate)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    Bundle bundle;
    bundle.path = path;
    if (!Load(format, bundle))
        return 1;
    Steinberg::Vst::IAudioProcessor* processor = ProcessorOf(*bundle.plugin);
    if (!processor)
        return 1;
    bundle.plugin->prepareToPlay(kSampleRate, block);
    HostBlocks host(*bundle.plugin, block, automate);
    for (int i = 0; i < 64; ++i) // past the first blocks' one-time work
    {
        host.Next();
        processor->process(host.Data());
    }
    // A host's message thread drains what the blocks report while they play. Under a profiler the blocks
    // crawl and the plug-in's message thread may not get a turn at all, so its output queues would fill
    // part of the way through and the later blocks would cost less than a host's: the blocks go in runs of
    // about one message-thread tick of audio, with a pause between runs in which that thread catches up.
    const int blocksPerTick = std::max(1, static_cast<int>(kSampleRate * kMessageTickSeconds) / block);
    for (int done = 0; done < blocks; done += blocksPerTick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kMessageCatchUpMs));
        CountedBlocks(processor, host, std::min(blocksPerTick, blocks - done));
    }
    processor->release();
    bundle.plugin->releaseResources();
    bundle.plugin.reset();
    return 0;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--scan-child") == 0)
        return ScanChild(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--instance-child") == 0)
        return InstanceChild(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--further-child") == 0)
        return FurtherChild(argv[2], std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "--bare-scan-child") == 0)
        return BareScanChild(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--bare-instance-child") == 0)
        return BareInstanceChild(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--bare-first-child") == 0)
        return BareFirstChild(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--bare-further-child") == 0)
        return BareFurtherChild(argv[2], std::atoi(argv[3]), argc >= 5 ? std::atoi(argv[4]) : 0);
    if (argc >= 4 && std::strcmp(argv[1], "--bare-active-child") == 0)
        return BareActiveChild(argv[2], std::atoi(argv[3]), argc < 5 || std::atoi(argv[4]) != 0);
    if (argc >= 5 && std::strcmp(argv[1], "--count-blocks") == 0)
        return CountChild(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc >= 6 && std::atoi(argv[5]) != 0);

    const int reps = TakeOption(argc, argv, "reps", 7);
    const int instanceReps = TakeOption(argc, argv, "instance-reps", 5);
    benchmark::Initialize(&argc, argv);
    if (argc < 2)
    {
        std::cerr << "usage: bench_process [--reps=N] [--instance-reps=N] [--benchmark_... flags] <bundle.vst3>... "
                     "(the last one is the reference)\n"
                     "       bench_process --count-blocks <bundle.vst3> <block> <blocks> [automate]\n"
                     "       bench_process --further-child <bundle.vst3> <count>\n"
                     "       bench_process --bare-first-child <bundle.vst3>\n"
                     "       bench_process --bare-further-child <bundle.vst3> <count> [<live>]\n"
                     "       bench_process --bare-active-child <bundle.vst3> <count> [<read-infos 0|1>]\n";
        return 2;
    }
    std::vector<Bundle> bundles(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
    {
        Bundle& bundle = bundles[static_cast<std::size_t>(i - 1)];
        bundle.path = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]).getFullPathName().toStdString();
        bundle.label = juce::File(bundle.path).getFileNameWithoutExtension().toStdString();
    }
    // Two builds of one bundle (before and after a change) are told apart by their folders.
    for (Bundle& bundle : bundles)
        if (std::count_if(bundles.begin(), bundles.end(), [&](const Bundle& other) {
                return juce::File(other.path).getFileName() == juce::File(bundle.path).getFileName();
            }) > 1)
            bundle.label = juce::File(bundle.path).getParentDirectory().getFileName().toStdString() + "/" +
                           bundle.label;

    // Instances first, in processes of their own, the bundles taking turns (the order turns round too).
    std::map<std::string, Figures> instances; // by bundle label
    const std::string self = SelfPath();
    for (int rep = 0; rep < instanceReps; ++rep)
        for (std::size_t k = 0; k < bundles.size(); ++k)
        {
            const Bundle& bundle = bundles[rep % 2 ? bundles.size() - 1 - k : k];
            Figures& figures = instances[bundle.label];
            if (!RunChild(self, "--scan-child", bundle.path, figures) ||
                !RunChild(self, "--instance-child", bundle.path, figures) ||
                !RunChild(self, "--bare-scan-child", bundle.path, figures) ||
                !RunChild(self, "--bare-instance-child", bundle.path, figures))
                std::cerr << "bench_process: instance figures of " << bundle.label << " failed\n";
        }

    Reporter reporter;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        for (Bundle& bundle : bundles)
            if (!Load(format, bundle))
                return 1;
        // Every repetition of a case is a benchmark of its own, registered bundle after bundle, so the
        // bundles take turns.
        for (bool direct : {true, false})
            for (int block : kBlocks)
                for (bool automate : {false, true})
                    for (int rep = 0; rep < reps; ++rep)
                        for (std::size_t k = 0; k < bundles.size(); ++k)
                        {
                            Bundle& bundle = bundles[rep % 2 ? bundles.size() - 1 - k : k];
                            benchmark::RegisterBenchmark(Name(bundle, CaseName(direct, block, automate), rep).c_str(),
                                                         direct ? BM_ProcessDirect : BM_Process, bundle.plugin.get(),
                                                         block, automate)
                                ->Unit(benchmark::kMicrosecond)
                                ->MinTime(0.1)
                                ->UseRealTime();
                        }
        std::thread audio([&reporter] {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        audio.join();
        for (Bundle& bundle : bundles)
            bundle.plugin.reset();
    }

    const Bundle& reference = bundles.back();
    auto times = [&](const Bundle& bundle, const std::string& caseName) {
        std::vector<double> values;
        for (int rep = 0; rep < reps; ++rep)
        {
            const auto found = reporter.mTimes.find(Name(bundle, caseName, rep));
            if (found != reporter.mTimes.end())
                values.push_back(found->second);
        }
        return values;
    };
    std::printf("\nprocess() per host block, %d repetitions taking turns; against %s (below 1.0 is faster)\n", reps,
                reference.label.c_str());
    std::printf("  %-20s %-32s %10s %-16s %10s %-16s %s\n", "bundle", "case", "median us", "spread", "reference",
                "spread", "ratio [lowest..highest]");
    for (bool direct : {true, false})
        for (int block : kBlocks)
            for (bool automate : {false, true})
            {
                const std::string caseName = CaseName(direct, block, automate);
                const std::vector<double> theirs = times(reference, caseName);
                for (std::size_t i = 0; i + 1 < bundles.size(); ++i)
                {
                    const std::vector<double> mine = times(bundles[i], caseName);
                    if (mine.empty() || theirs.empty())
                        continue; // filtered out
                    std::printf("  %-20s %-32s %10s %-16s %10s %-16s %s\n", bundles[i].label.c_str(),
                                caseName.c_str(), Fixed(Median(mine), 3).c_str(), Spread(mine).c_str(),
                                Fixed(Median(theirs), 3).c_str(), Spread(theirs).c_str(), Ratio(mine, theirs).c_str());
                }
            }

    struct InstanceFigure
    {
        const char* key;
        const char* text;
        const char* unit;
    };
    const InstanceFigure figures[] = {
        {"scan", "host scan (load, factory, one instance, parameters)", "ms"},
        {"first", "first instance, create to release", "ms"},
        {"further", "further instance (one open), create to release", "ms"},
        {"live8", "eight live instances, resident", "MiB"},
        {"extra", "resident per instance beyond the first", "MiB"},
        {"bare-scan", "bare host: scan", "ms"},
        {"bare-first", "bare host: first instance", "ms"},
        {"bare-further", "bare host: further instance (one open)", "ms"},
        {"bare-live8", "bare host: eight live instances, resident", "MiB"},
        {"bare-extra", "bare host: resident per instance beyond the first", "MiB"},
        {"bare-init", "bare host: initialize of a further instance", "ms"},
        {"bare-release", "bare host: release of a further instance", "ms"},
    };
    std::printf("\nInstances, %d repetitions in fresh processes taking turns; against %s\n", instanceReps,
                reference.label.c_str());
    std::printf("  %-20s %-54s %10s %-16s %10s %-16s %s\n", "bundle", "figure", "median", "spread", "reference",
                "spread", "ratio [lowest..highest]");
    for (const InstanceFigure& figure : figures)
    {
        const double scale = std::strcmp(figure.unit, "ms") == 0 ? 1e-3 : 1.0 / 1024.0;
        auto scaled = [&](const Bundle& bundle) {
            std::vector<double> values = instances[bundle.label][figure.key];
            for (double& value : values)
                value *= scale;
            return values;
        };
        const std::vector<double> theirs = scaled(reference);
        for (std::size_t i = 0; i + 1 < bundles.size(); ++i)
        {
            const std::vector<double> mine = scaled(bundles[i]);
            if (mine.empty() || theirs.empty())
                continue;
            const std::string text = std::string(figure.text) + " (" + figure.unit + ")";
            std::printf("  %-20s %-54s %10s %-16s %10s %-16s %s\n", bundles[i].label.c_str(), text.c_str(),
                        Fixed(Median(mine), 2).c_str(), Spread(mine).c_str(), Fixed(Median(theirs), 2).c_str(),
                        Spread(theirs).c_str(), Ratio(mine, theirs).c_str());
        }
    }
    benchmark::Shutdown();
    return 0;
}
