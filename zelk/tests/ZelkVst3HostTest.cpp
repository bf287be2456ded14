// The built bundle in a bare VST3 host: the module loaded from the bundle, its factory, component, edit
// controller and processor driven directly, without a host framework in between. A project reloaded from
// an instance's state sounds as that instance did.
#include "ZelkHostSupport.h"
#include "wrapperlib/tests/HostParamChanges.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using Velquin::Testing::ByteStream;
using Velquin::Testing::HostApplication;
using Velquin::Testing::PrivateDataFolder;

constexpr double kSampleRate = 44100.0;
// Process() handles exactly this many frames, which is also the maximum announced in SetUp().
constexpr int kBlock = 512;

// One instance: the component, which is its own edit controller and processor.
class BareInstance
{
public:
    // An early return leaves the controller and processor null, so a test asks Ready() before
    // going further. The destructor copes with each of these half-built stages.
    BareInstance(IPluginFactory& factory, HostApplication& host)
    {
        PClassInfo info{};
        factory.getClassInfo(0, &info);
        void* object = nullptr;
        if (factory.createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk || !object)
            return;
        mComponent = static_cast<Vst::IComponent*>(object);
        // If this fails, mComponent is already set, so the destructor still terminates and
        // releases it.
        if (mComponent->initialize(&host) != kResultOk)
            return;
        mComponent->queryInterface(Vst::IEditController::iid, &object);
        mController = static_cast<Vst::IEditController*>(object);
        mComponent->queryInterface(Vst::IAudioProcessor::iid, &object);
        mProcessor = static_cast<Vst::IAudioProcessor*>(object);
        for (int32 i = 0; mController && i < mController->getParameterCount(); ++i)
        {
            Vst::ParameterInfo parameter{};
            if (mController->getParameterInfo(i, parameter) != kResultOk)
                continue;
            std::string title;
            // Titles are UTF-16 and are narrowed unit by unit, which is exact for the ASCII titles
            // the test looks up.
            for (const Vst::TChar* c = parameter.title; *c; ++c)
                title += static_cast<char>(*c);
            // emplace keeps the first id when two parameters share a title.
            mIds.emplace(title, parameter.id);
        }
    }
    // mActive guards the switching off, so an instance that was never activated goes straight to
    // its releases. Each pointer holds its own reference, and terminate() comes before the
    // component's last one is given up.
    ~BareInstance()
    {
        if (mActive)
        {
            mProcessor->setProcessing(false);
            mComponent->setActive(false);
        }
        if (mController)
            mController->release();
        if (mProcessor)
            mProcessor->release();
        if (mComponent)
        {
            mComponent->terminate();
            mComponent->release();
        }
    }
    BareInstance(const BareInstance&) = delete;
    BareInstance& operator=(const BareInstance&) = delete;

    bool Ready() const { return mController && mProcessor; }
    // An unknown title is recorded as a test failure, but the call still returns, with id 0, so
    // the test runs on.
    Vst::ParamID Id(const std::string& title) const
    {
        const auto found = mIds.find(title);
        EXPECT_NE(found, mIds.end()) << title;
        return found == mIds.end() ? 0 : found->second;
    }
    // Must come before Activate(), since both calls configure an inactive component. Only the main
    // stereo input is arranged, which matches the single input bus Process() passes.
    void SetUp()
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kSampleRate};
        EXPECT_EQ(mProcessor->setupProcessing(setup), kResultOk);
        Vst::SpeakerArrangement stereo[1] = {Vst::SpeakerArr::kStereo};
        Vst::SpeakerArrangement output[1] = {Vst::SpeakerArr::kStereo};
        EXPECT_EQ(mProcessor->setBusArrangements(stereo, 1, output, 1), kResultOk);
    }
    void Activate()
    {
        // Remembers success only, so the destructor does not deactivate a component that refused
        // to start.
        mActive = mComponent->setActive(true) == kResultOk;
        EXPECT_TRUE(mActive);
        mProcessor->setProcessing(true);
    }
    // One block of the input, on both channels, from sample `first`; the output's frames are appended to out.
    void Process(const std::vector<float>& input, std::size_t first, Vst::IParameterChanges* changes,
                 std::vector<float>& out)
    {
        // The input must reach at least to first + kBlock. The copies provide the non-const
        // buffers the interface wants.
        std::vector<float> left(input.begin() + static_cast<std::ptrdiff_t>(first),
                                input.begin() + static_cast<std::ptrdiff_t>(first + kBlock));
        std::vector<float> right = left;
        std::vector<float> outLeft(kBlock, 0.f);
        std::vector<float> outRight(kBlock, 0.f);
        float* ins[2] = {left.data(), right.data()};
        float* outs[2] = {outLeft.data(), outRight.data()};
        Vst::AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = ins;
        Vst::AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outs;
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numInputs = 1;
        data.inputs = &inBus;
        data.numOutputs = 1;
        data.outputs = &outBus;
        // The processor reads the changes during this call, so the caller's list only has to live
        // until it returns.
        data.inputParameterChanges = changes;
        EXPECT_EQ(mProcessor->process(data), kResultOk);
        for (int i = 0; i < kBlock; ++i)
        {
            // Interleaves left and right: each call appends 1024 floats, and index i belongs to
            // frame i / 2.
            out.push_back(outLeft[static_cast<std::size_t>(i)]);
            out.push_back(outRight[static_cast<std::size_t>(i)]);
        }
    }

    Vst::IComponent* mComponent = nullptr;
    Vst::IEditController* mController = nullptr;
    Vst::IAudioProcessor* mProcessor = nullptr;

private:
    std::map<std::string, Vst::ParamID> mIds;
    bool mActive = false;
};

class ZelkVst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModule = dlopen(ZELK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mModule, nullptr) << dlerror();
        using Entry = bool (*)(void*);
        auto entry = reinterpret_cast<Entry>(dlsym(mModule, "ModuleEntry"));
        ASSERT_NE(entry, nullptr);
        // On Linux the module entry takes the library's handle and has to run before the factory
        // is requested.
        ASSERT_TRUE(entry(mModule));
        using GetFactory = IPluginFactory* (*)();
        auto get = reinterpret_cast<GetFactory>(dlsym(mModule, "GetPluginFactory"));
        ASSERT_NE(get, nullptr);
        mFactory = get();
        ASSERT_NE(mFactory, nullptr);
    }
    // Works backwards through SetUp(): factory, module exit, then unloading. A set-up that stopped
    // halfway leaves null pointers, and those steps are skipped. The instances are locals of the
    // test body, so they are destroyed before this runs.
    void TearDown() override
    {
        if (mFactory)
            mFactory->release();
        using Exit = bool (*)();
        if (auto exit = mModule ? reinterpret_cast<Exit>(dlsym(mModule, "ModuleExit")) : nullptr)
            exit();
        if (mModule)
            dlclose(mModule);
    }

    // As the first member it sets the environment before SetUp() loads the module and restores it
    // after TearDown() has unloaded it.
    PrivateDataFolder mData{"zelk-vst3"};
    HostApplication mHost;
    void* mModule = nullptr;
    IPluginFactory* mFactory = nullptr;
};

TEST_F(ZelkVst3HostTest, AnInstanceRestoredFromAStateSoundsAsTheSavedOne)
{
    // The values edited together: a new LFO shape makes the controller reset the rate, and Depth is
    // a macro's destination.
    const std::vector<std::string> edited = {"LFO Rate", "LFO Waveform", "Depth"};
    constexpr double kEdited = 0.8;
    // Rounded down to whole blocks, because Process() takes 512 frames at a time: 88200 / 512
    // gives 172, and 172 * 512 is 88064 frames, just under two seconds.
    constexpr std::size_t kFrames = static_cast<std::size_t>(2 * kSampleRate) / kBlock * kBlock;
    std::vector<float> sine(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / kSampleRate));

    BareInstance saved(*mFactory, mHost);
    ASSERT_TRUE(saved.Ready());
    // The order matters: the waveform follows the rate and can reset it, so the saved state need
    // not hold 0.8 for the rate.
    for (const std::string& title : edited)
        ASSERT_EQ(saved.mController->setParamNormalized(saved.Id(title), kEdited), kResultOk) << title;
    ByteStream state;
    ASSERT_EQ(saved.mComponent->getState(&state), kResultOk);
    saved.SetUp();

    BareInstance restored(*mFactory, mHost);
    ASSERT_TRUE(restored.Ready());
    ByteStream stream(state.mBytes);
    // The state is loaded before processing is set up or activated, as when a host opens a
    // project.
    ASSERT_EQ(restored.mComponent->setState(&stream), kResultOk);
    restored.SetUp();
    for (const std::string& title : edited)
        EXPECT_EQ(restored.mController->getParamNormalized(restored.Id(title)),
                  saved.mController->getParamNormalized(saved.Id(title)))
            << title;

    saved.Activate();
    restored.Activate();
    std::vector<float> savedOut;
    std::vector<float> restoredOut;
    for (std::size_t first = 0; first < kFrames; first += kBlock)
    {
        // The host plays its own values into the saved instance at the start.
        MixerTest::HostParamChanges changes;
        // Only the saved instance receives these values, and only in its first block. The restored
        // one gets empty lists throughout, so whatever it sounds like comes from the state alone.
        if (first == 0)
            for (const std::string& title : edited)
                changes.Add(saved.Id(title), 0, kEdited);
        saved.Process(sine, first, &changes, savedOut);
        MixerTest::HostParamChanges none;
        restored.Process(sine, first, &none, restoredOut);
    }
    // Stops on unequal lengths, as the loop below indexes both vectors by the first one's size.
    ASSERT_EQ(savedOut.size(), restoredOut.size());
    // The size serves as "no difference" and also ends the loop at the first mismatch. Index 1025,
    // for example, is reported as frame 512, in its right channel.
    std::size_t firstDifference = savedOut.size();
    for (std::size_t i = 0; i < savedOut.size() && firstDifference == savedOut.size(); ++i)
        if (savedOut[i] != restoredOut[i])
            firstDifference = i;
    EXPECT_EQ(firstDifference, savedOut.size()) << "the outputs part at frame " << firstDifference / 2;
    // Checked again because the played values passed through one instance only; they must not have
    // moved its controller away from the other's.
    for (const std::string& title : edited)
        EXPECT_EQ(restored.mController->getParamNormalized(restored.Id(title)),
                  saved.mController->getParamNormalized(saved.Id(title)))
            << title;
}

} // namespace
