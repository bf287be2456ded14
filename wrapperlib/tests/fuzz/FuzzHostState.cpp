// libFuzzer target: a host state handed to a real controller running the product's description on the
// stand-in engine. Whatever the bytes, setState answers, a few audio blocks afterwards give finite
// output, and getState writes an archive that reads back.
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/tests/HostStateTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 480;

// Waits until the message thread has handled everything posted before.
void FlushMessageThread()
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&done] { done.signal(); });
    if (!done.wait(10000))
        std::abort(); // the message thread hangs
}

// One initialised, processing instance for the whole run, in a private HOME.
struct Instance
{
    Instance()
    {
        const std::string resources = env.MakeDir("product/resources");
        std::filesystem::copy_file(std::string(VELQUIN_SOURCE_DIR) + "/resources/TESSARIN-Q.xml",
                                   resources + "/TESSARIN-Q.xml");
        const std::string engines = env.MakeDir("home/.local/share/Velquin/Engines");
        std::filesystem::copy_file(VELQUIN_STANDIN_ENGINE_PATH, engines + "/TessarinQEngine.so");
        Velquin::Resources::Instance().SetResourcesFolder(resources);
        controller = new Velquin::WrapperLib::BaseController;
        controller->SetDescriptionFiles("TESSARIN-Q");
        ProcessSetup setup{kRealtime, kSample32, 16384, kRate};
        if (controller->initialize(nullptr) != kResultOk || controller->setupProcessing(setup) != kResultOk ||
            controller->setActive(true) != kResultOk)
            std::abort();
        controller->setProcessing(true);
    }
    // Destroyed at exit, after the last input.
    ~Instance()
    {
        controller->setProcessing(false);
        controller->setActive(false);
        controller->terminate();
        controller->release();
    }

    // A 441 Hz sine through a few blocks; every output sample must be finite.
    void Render()
    {
        std::vector<std::vector<float>> in(2, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock));
        float* inPtr[2] = {in[0].data(), in[1].data()};
        float* outPtr[2] = {out[0].data(), out[1].data()};
        AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPtr;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPtr;
        ProcessData data{};
        data.numSamples = kBlock;
        data.numInputs = 1;
        data.inputs = &inBus;
        data.numOutputs = 1;
        data.outputs = &outBus;
        data.symbolicSampleSize = kSample32;
        data.processMode = kRealtime;
        for (int block = 0; block < 4; ++block)
        {
            for (auto& channel : in)
                for (int32 i = 0; i < kBlock; ++i)
                    channel[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(
                        2.0 * M_PI * 441.0 * static_cast<double>(mSamples + i) / kRate));
            mSamples += kBlock;
            if (controller->process(data) != kResultOk)
                std::abort();
            for (const auto& channel : out)
                for (float v : channel)
                    if (!std::isfinite(v))
                        std::abort();
        }
    }

    Velquin::Testing::TestEnv env;
    Velquin::WrapperLib::BaseController* controller = nullptr;
    std::int64_t mSamples = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Instance instance;
    Velquin::Testing::TestStream in(std::string(reinterpret_cast<const char*>(data), size));
    const tresult result = instance.controller->setState(&in);
    if (result != kResultOk && result != kResultFalse)
        std::abort();
    FlushMessageThread();
    instance.Render();

    Velquin::Testing::TestStream out;
    if (instance.controller->getState(&out) != kResultOk)
        std::abort();
    try
    {
        Velquin::JuceVelquinLib::PresetData written;
        std::istringstream bytes(out.Bytes());
        Velquin::JuceVelquinLib::PresetData::ReadFromStream(written, bytes);
        for (const auto& [name, value] : written.mValues)
            if (!std::isfinite(value))
                std::abort(); // a non-finite value kept from the state
    }
    catch (const std::exception&)
    {
        std::abort(); // what getState writes must read back
    }
    return 0;
}
