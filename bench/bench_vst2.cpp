// The product's VST2 entry against its VST3 class, both from the same built module in one run:
//
//   bench_vst2 [--benchmark_... flags]
//
// Stereo at 48 kHz, blocks of 32, 64 and 512 samples: processReplacing through VSTPluginMain's effect,
// and IAudioProcessor::process called directly with a ProcessData built once. Each block carries one
// parameter change of "Mix" in both formats (setParameter before the VST2 block). At the end the VST2 time
// per block is given against the VST3 one (the goal is parity: 1.0). The module runs with a private
// program-data folder holding the built engine.
#include <benchmark/benchmark.h>

#include "basictools/StringUtils.h"
#include "platform/vst2/Vst2Interface.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;

constexpr double kRate = 48000.0;
// Length of each channel buffer, so a block size registered below must not exceed it; the largest,
// 512, fills the buffers exactly.
constexpr int kMaxBlock = 512;

// Answers the version query with 2400 and every other opcode with 0, so an effect that asks for a
// host service gets none.
VstIntPtr HostCallback(AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Vst3Blocks keeps this object on the stack, so the reference counts are constants and release
// never deletes. It has to outlive the component's terminate call.
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) SMTG_OVERRIDE
    {
        const char16_t text[] = u"bench_vst2";
        // sizeof counts the terminating zero as well: ten characters and the zero make 22 bytes.
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        *obj = FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) ? this : nullptr;
        return *obj ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

// One parameter change per block, the same one every time.
class OneChange : public Vst::IParameterChanges, public Vst::IParamValueQueue
{
public:
    Vst::ParamID mId = 0;
    double mValue = 0.5;
    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return 1; }
    // The object is its own queue. The list has one entry, so the index is ignored and this
    // converts to the IParamValueQueue base, whose methods then supply the id and the point.
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32) SMTG_OVERRIDE { return this; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) SMTG_OVERRIDE { return nullptr; }
    Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return mId; }
    int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return 1; }
    // The point lies at sample 0, so the change holds from the start of the block. Reading it uses
    // nothing up, which lets the same ProcessData serve for block after block.
    tresult PLUGIN_API getPoint(int32, int32& offset, Vst::ParamValue& value) SMTG_OVERRIDE
    {
        offset = 0;
        value = mValue;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

struct Module
{
    Module()
    {
        // The process id keeps simultaneous runs from sharing a folder. The engine has to be in
        // place and XDG_DATA_HOME set before dlopen, so that even code the module runs while
        // loading finds them.
        const std::filesystem::path data = std::filesystem::temp_directory_path() / ("bench-vst2-" + std::to_string(getpid()));
        std::filesystem::create_directories(data / "Velquin/Engines");
        std::filesystem::copy_file(BENCH_ENGINE_PATH, data / "Velquin/Engines/TessarinQEngine.so",
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        mData = data;
        // RTLD_NOW makes an unresolved function fail here, with a message from dlerror, rather
        // than in the middle of a measurement; RTLD_LOCAL keeps the module's symbols out of other
        // libraries' lookups.
        mHandle = dlopen(BENCH_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!mHandle)
        {
            std::cerr << "bench_vst2: " << dlerror() << '\n';
            std::exit(2);
        }
    }
    ~Module()
    {
        dlclose(mHandle);
        std::filesystem::remove_all(mData);
    }
    void* mHandle = nullptr;
    std::filesystem::path mData;
};

// Built on the first call and destroyed at normal exit. main makes that first call, so the time to
// load the module falls in no benchmark.
Module& TheModule()
{
    static Module module;
    return module;
}

// Buffers 0 and 1 are the stereo input, 2 and 3 the output. Each call writes the input sine again,
// so calls belong before the timed loop; the vectors are not resized, so pointers from earlier
// calls stay valid. At 0.05 radians per sample a period takes about 126 samples, near 382 Hz at 48
// kHz.
std::vector<float>& Buffer(int index)
{
    static std::vector<std::vector<float>> buffers(4, std::vector<float>(kMaxBlock, 0.f));
    for (int i = 0; i < kMaxBlock; ++i)
        buffers[0][static_cast<std::size_t>(i)] = buffers[1][static_cast<std::size_t>(i)] = 0.3f * std::sin(0.05f * i);
    return buffers[static_cast<std::size_t>(index)];
}

void Vst2Blocks(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    auto main = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(TheModule().mHandle, "VSTPluginMain"));
    AEffect* effect = main(&HostCallback);
    // The rate travels in the float argument and the block size in the integer one. Both are set
    // before effMainsChanged with 1 switches the effect on.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.f);
    int mix = 0;
    for (int i = 0; i < effect->numParams; ++i)
    {
        char name[256] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, name, 0.f);
        if (std::string(name) == "Mix")
        {
            mix = i;
            break;
        }
    }
    float* ins[2] = {Buffer(0).data(), Buffer(1).data()};
    float* outs[2] = {Buffer(2).data(), Buffer(3).data()};
    for (auto _ : state)
    {
        effect->setParameter(effect, mix, 0.5f);
        effect->processReplacing(effect, ins, outs, block);
        benchmark::DoNotOptimize(outs[0][0]);
    }
    // Processing is switched off before effClose, after which the effect pointer must not be used.
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.f);
}

void Vst3Blocks(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(TheModule().mHandle, "GetPluginFactory"));
    IPluginFactory* factory = getFactory();
    PClassInfo info{};
    factory->getClassInfo(0, &info);
    void* object = nullptr;
    factory->createInstance(info.cid, Vst::IComponent::iid, &object);
    auto* component = static_cast<Vst::IComponent*>(object);
    HostApplication host;
    component->initialize(&host);
    component->queryInterface(Vst::IAudioProcessor::iid, &object);
    auto* processor = static_cast<Vst::IAudioProcessor*>(object);
    // The controller is asked of the component itself, so this needs a class that is both in one
    // object. A successful query adds a reference, which the release calls at the end give back.
    component->queryInterface(Vst::IEditController::iid, &object);
    auto* controller = static_cast<Vst::IEditController*>(object);
    OneChange change;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo parameter{};
        controller->getParameterInfo(i, parameter);
        // Titles are UTF-16, so they are compared by character; the test for zero in fourth place
        // rejects a longer title such as "Mixer".
        if (parameter.title[0] == u'M' && parameter.title[1] == u'i' && parameter.title[2] == u'x' && !parameter.title[3])
        {
            change.mId = parameter.id;
            break;
        }
    }
    // The arrays below have room for two input buses, so the component may report two at most.
    const int inputBuses = component->getBusCount(Vst::kAudio, Vst::kInput);
    Vst::SpeakerArrangement stereo[2] = {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo};
    processor->setBusArrangements(stereo, inputBuses, stereo, 1);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, block, kRate};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);

    // A second input bus gets the same two channels as the first: ins + 2 points at entries 2 and
    // 3.
    float* ins[4] = {Buffer(0).data(), Buffer(1).data(), Buffer(0).data(), Buffer(1).data()};
    float* outs[2] = {Buffer(2).data(), Buffer(3).data()};
    Vst::AudioBusBuffers inputs[2]{}, output{};
    inputs[0].numChannels = inputs[1].numChannels = 2;
    inputs[0].channelBuffers32 = ins;
    inputs[1].channelBuffers32 = ins + 2;
    output.numChannels = 2;
    output.channelBuffers32 = outs;
    // Zero-initialised, so pointers not set below stay null. The sample size has to match the
    // ProcessSetup, and numSamples must not exceed its maximum block.
    Vst::ProcessData data{};
    data.numSamples = block;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = inputBuses;
    data.inputs = inputs;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = &change;
    for (auto _ : state)
    {
        processor->process(data);
        benchmark::DoNotOptimize(outs[0][0]);
    }
    // Stops in the reverse order of the start: processing, then the active state, then the extra
    // references, and terminate before the component's last release.
    processor->setProcessing(false);
    component->setActive(false);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    factory->release();
}

// Finalize looks the results up as "process/vst2/32" and so on, so these names and sizes have to
// match the strings there.
BENCHMARK(Vst2Blocks)->Arg(32)->Arg(64)->Arg(512)->Name("process/vst2");
BENCHMARK(Vst3Blocks)->Arg(32)->Arg(64)->Arg(512)->Name("process/vst3");

// Prints the VST2 time per block against the VST3 one after the usual report.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // With repetitions the single runs come first and the median after them under the same run
    // name, so the median overwrites them; without repetitions the run itself is kept.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* block : {"32", "64", "512"})
        {
            // A benchmark filtered out on the command line has no entry, and operator[] then gives
            // 0.0, which the test below uses to skip a missing VST3 time. Times of 3.0 and 2.4
            // give 1.25.
            const double vst2 = mTimes["process/vst2/" + std::string(block)];
            const double vst3 = mTimes["process/vst3/" + std::string(block)];
            if (vst3 > 0.0)
                std::printf("ratio vst2/vst3 block:%s: %s\n", block,
                            Velquin::FormatNumber(vst2 / vst3, Velquin::NumberFormat::kFixed, 3).c_str());
        }
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TheModule();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
