// The controller as the host's audio processor: buses, set-up, latency, blocks around the slot mixer,
// and the engine values that come back to the parameters. Runs the product's description on the
// stand-in engine.
#include "ControllerTestSupport.h"
#include "EngineAllocationCounter.h"
#include "HostStateTestSupport.h"
#include "MixerTestSupport.h"

#include "engines/StandInEngine.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <limits>

namespace Velquin::Testing {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using WrapperLib::SlotLoadRequest;

constexpr double kRate = 48000.0;
const std::uint32_t kLatency = TessarinQEngine::BlockSizeForRate(48000.f) + TessarinQEngine::kLatencySamples;

std::string BusName(TestController& controller, MediaType type, BusDirection dir, int32 index)
{
    BusInfo info{};
    if (controller.getBusInfo(type, dir, index, info) != kResultOk)
        return "<none>";
    std::string name;
    for (const TChar* c = info.name; *c; ++c)
        name += static_cast<char>(*c);
    return name;
}

tresult SetUpProcessing(TestController& controller, double rate, int32 sampleSize = kSample32)
{
    ProcessSetup setup{kRealtime, sampleSize, 16384, rate};
    return controller.setupProcessing(setup);
}

// A 441 Hz sine on both channels.
void FillSine(MixerTest::HostBlock& block, std::size_t firstSample)
{
    for (auto& channel : block.in)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(firstSample + i) / kRate));
}

class ControllerProcess : public ControllerTest
{
protected:
    TestController& Ready()
    {
        TestController& controller = CreateInitialized();
        EXPECT_EQ(SetUpProcessing(controller, kRate), kResultOk);
        return controller;
    }

    // Renders `total` samples of the sine in blocks of `blockSize` with "Mix" at `mix`; answers the left channel.
    std::vector<float> Render(TestController& controller, std::size_t total, std::size_t blockSize, double mix)
    {
        const auto mixId = static_cast<ParamID>(IdOf(controller, "Mix"));
        std::vector<float> out;
        for (std::size_t done = 0; done < total; done += blockSize)
        {
            MixerTest::HostBlock block(static_cast<std::uint32_t>(std::min(blockSize, total - done)));
            FillSine(block, done);
            MixerTest::HostParamChanges changes;
            if (done == 0)
                changes.Add(mixId, 0, mix);
            block.data.inputParameterChanges = &changes;
            EXPECT_EQ(controller.process(block.data), kResultOk);
            out.insert(out.end(), block.out[0].begin(), block.out[0].end());
        }
        return out;
    }
};

TEST_F(ControllerProcess, BusesSampleSizesAndLatencyFollowTheEngine)
{
    TestController& controller = CreateInitialized();
    EXPECT_EQ(controller.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(BusName(controller, kAudio, kOutput, 0), "Stereo Out");
    EXPECT_EQ(controller.getBusCount(kAudio, kInput), 1) << "the engine has inputs and no side-chain";
    EXPECT_EQ(BusName(controller, kAudio, kInput, 0), "Stereo In");
    EXPECT_EQ(BusName(controller, kEvent, kInput, 0), "Midi In");
    EXPECT_EQ(controller.getBusCount(kEvent, kOutput), 0);

    EXPECT_EQ(controller.canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(controller.canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(controller.getTailSamples(), 0u);

    EXPECT_EQ(SetUpProcessing(controller, kRate), kResultOk);
    EXPECT_EQ(controller.getLatencySamples(), kLatency);
    // A refused sample size still reaches the engines with its rate.
    EXPECT_EQ(SetUpProcessing(controller, 96000.0, kSample64), kResultFalse);
    EXPECT_FLOAT_EQ(controller.GetMixerContext()->GetSampleRate(), 96000.f);
    EXPECT_EQ(controller.getLatencySamples(),
              TessarinQEngine::BlockSizeForRate(96000.f) + TessarinQEngine::kLatencySamples);
}

TEST_F(ControllerProcess, AHostsRateBeforeActivationSetsTheEngineUpOnceAndSoundsTheSame)
{
    constexpr const char* kSetUp = "SetUpProcessing to audio engine, samplerate=";
    std::vector<float> once;
    {
        EngineTest::EngineLog log;
        TestController& controller = CreateInitialized();
        EXPECT_EQ(log.Count(kSetUp), 0u) << "no set-up before the host's";
        ASSERT_EQ(SetUpProcessing(controller, kRate), kResultOk);
        ASSERT_EQ(controller.setActive(true), kResultOk);
        EXPECT_EQ(log.Count(kSetUp), 1u) << log.All();
        EXPECT_EQ(log.Count(std::string(kSetUp) + "48000"), 1u);
        EXPECT_EQ(controller.getLatencySamples(), kLatency);
        once = Render(controller, 4096, 512, 0.7);
        controller.setActive(false);
    }
    // Asked for its latency first, an instance is set up at the default rate, then again at the host's.
    EngineTest::EngineLog log;
    TestController& twice = CreateInitialized();
    EXPECT_EQ(twice.getLatencySamples(),
              TessarinQEngine::BlockSizeForRate(44100.f) + TessarinQEngine::kLatencySamples);
    ASSERT_EQ(SetUpProcessing(twice, kRate), kResultOk);
    ASSERT_EQ(twice.setActive(true), kResultOk);
    EXPECT_EQ(log.Count(kSetUp), 2u);
    EXPECT_EQ(Render(twice, 4096, 512, 0.7), once);
    twice.setActive(false);
}

// A rate the engine refuses is refused to the host, and the next set-up it takes is taken.
TEST_F(ControllerProcess, ARateTheEngineRefusesIsRefusedToTheHost)
{
    TestController& controller = CreateInitialized();
    EXPECT_EQ(SetUpProcessing(controller, 1000000.0), kResultFalse);
    EXPECT_EQ(SetUpProcessing(controller, kRate), kResultOk);
    ASSERT_EQ(controller.setActive(true), kResultOk);
    EXPECT_EQ(controller.getLatencySamples(), kLatency);
    controller.setActive(false);
}

// Activated without a set-up of its own, an instance's engine takes the default rate.
TEST_F(ControllerProcess, AnActivationWithoutTheHostsSetUpSetsTheEngineUpAtTheDefaultRate)
{
    EngineTest::EngineLog log;
    TestController& controller = CreateInitialized();
    ASSERT_EQ(controller.setActive(true), kResultOk);
    EXPECT_EQ(log.Count("SetUpProcessing to audio engine, samplerate=44100"), 1u) << log.All();
    EXPECT_EQ(controller.getLatencySamples(),
              TessarinQEngine::BlockSizeForRate(44100.f) + TessarinQEngine::kLatencySamples);
    controller.setActive(false);
}

TEST_F(ControllerProcess, BusArrangementsSetTheMonoSwitchesAndTheDefaultPreset)
{
    struct Case
    {
        int32 ins;
        SpeakerArrangement in;
        SpeakerArrangement out;
        tresult result;
        float mono, monoInput, monoOutput;
        float variation; // "Variations" afterwards: the posted default, or 0 when none was posted
    };
    const Case cases[] = {
        {1, SpeakerArr::k30Cine, SpeakerArr::kStereo, kResultFalse, 0.f, 0.f, 0.f, 0.f},
        {1, SpeakerArr::kMono, SpeakerArr::kStereo, kResultOk, 0.f, 1.f, 0.f, 0.5f},
        {1, SpeakerArr::kMono, SpeakerArr::kMono, kResultOk, 1.f, 1.f, 1.f, 1.f},
        {1, SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk, 0.f, 0.f, 0.f, 0.f},
        {0, SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk, 0.f, 0.f, 0.f, 0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "inputs " << c.ins << " arrangement " << c.in << " -> " << c.out);
        TestController& controller = CreateInitialized();
        SpeakerArrangement in = c.in;
        SpeakerArrangement out = c.out;
        EXPECT_EQ(controller.setBusArrangements(&in, c.ins, &out, 1), c.result);
        ASSERT_TRUE(FlushMessageThread());
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_EQ(controller.GetParamFloat(static_cast<std::uint32_t>(IdOf(controller, "Mono"))), c.mono);
        EXPECT_EQ(controller.GetParamFloat(static_cast<std::uint32_t>(IdOf(controller, "MonoInput"))), c.monoInput);
        EXPECT_EQ(controller.GetParamFloat(static_cast<std::uint32_t>(IdOf(controller, "MonoOutput"))), c.monoOutput);
        EXPECT_EQ(controller.GetParamFloat(static_cast<std::uint32_t>(IdOf(controller, "Variations"))), c.variation);
        SpeakerArrangement input = 0;
        controller.getBusArrangement(kInput, 0, input);
        EXPECT_EQ(input, c.result == kResultOk && c.ins == 1 ? c.in : SpeakerArr::kStereo);
        Destroy(controller);
    }
}

TEST_F(ControllerProcess, TheEngineRunsAndLongHostBlocksAreProcessedInWindows)
{
    // Mix 0: the engine passes the input through, delayed by exactly its latency.
    TestController& small = Ready();
    const std::vector<float> inSmallBlocks = Render(small, 12000, 512, 0.0);
    TestController& large = Ready();
    const std::vector<float> inOneBlock = Render(large, 12000, 12000, 0.0);

    MixerTest::HostBlock reference(12000);
    FillSine(reference, 0);
    ASSERT_EQ(inOneBlock.size(), inSmallBlocks.size());
    float energy = 0.f;
    for (std::size_t i = kLatency; i < inOneBlock.size(); ++i)
    {
        ASSERT_NEAR(inSmallBlocks[i], reference.in[0][i - kLatency], 1e-6f) << "sample " << i;
        ASSERT_NEAR(inOneBlock[i], inSmallBlocks[i], 1e-6f) << "sample " << i;
        energy += std::fabs(inOneBlock[i]);
    }
    EXPECT_GT(energy, 1000.f) << "a long block is not silenced";

    // With the default mix the chorus is heard.
    TestController& wet = Ready();
    const std::vector<float> chorus = Render(wet, 12000, 512, 0.5);
    float difference = 0.f;
    for (std::size_t i = kLatency; i < chorus.size(); ++i)
        difference = std::max(difference, std::fabs(chorus[i] - reference.in[0][i - kLatency]));
    EXPECT_GT(difference, 0.01f);
}

TEST_F(ControllerProcess, SilencedBlocksCheckEveryBufferAndLeaveTheStartUpCounterAlone)
{
    TestController& controller = Ready();
    WrapperLib::ControllerState& state = controller.GetControllerState();

    MixerTest::HostBlock block(256);
    block.Fill(0.5f);
    std::fill(block.out[0].begin(), block.out[0].end(), 1.f);
    block.data.numSamples = 0;
    EXPECT_EQ(controller.process(block.data), kResultOk);
    EXPECT_EQ(block.out[0][0], 1.f) << "an empty block touches nothing";
    block.data.numSamples = 256;

    state.mSlotLoadRequests[0].SetRequest(SlotLoadRequest::kWaitingForAudio);
    state.mStateLoading.store(true);
    EXPECT_EQ(controller.process(block.data), kResultOk);
    EXPECT_EQ(block.Energy(), 0.f) << "a block during a state load is silent";
    EXPECT_EQ(state.mSlotLoadRequests[0].GetSampleCount(), 0);

    // Hosts that hand over missing buses or channels get silence where there are buffers.
    block.outPtr[1] = nullptr;
    std::fill(block.out[0].begin(), block.out[0].end(), 1.f);
    EXPECT_EQ(controller.process(block.data), kResultOk);
    EXPECT_EQ(block.out[0][255], 0.f);
    block.outBus.channelBuffers32 = nullptr;
    EXPECT_EQ(controller.process(block.data), kResultOk);
    block.data.outputs = nullptr;
    EXPECT_EQ(controller.process(block.data), kResultOk);
    state.mStateLoading.store(false);
}

TEST_F(ControllerProcess, ARebufferizerHeldThroughSilencedBlocksIsResetBeforeItPlaysAgain)
{
    TestController& controller = Ready();
    WrapperLib::ControllerState& state = controller.GetControllerState();
    const std::uint32_t engineBlock = TessarinQEngine::BlockSizeForRate(48000.f);
    MixerTest::HostBlock block(4 * engineBlock);
    for (std::size_t i = 0; i < 8; ++i)
    {
        FillSine(block, i * block.out[0].size());
        ASSERT_EQ(controller.process(block.data), kResultOk);
    }
    ASSERT_GT(block.Energy(), 0.f);
    // The last engine block's output waits in the rebufferizer for the next block. Blocks silenced while
    // another thread holds the slot cannot reset it: the first block after the hold must, or it plays that
    // stale output.
    {
        WrapperLib::PlugInsManager::SlotHold hold(*controller.GetPlugInsManager(), 0);
        state.mStateLoading.store(true);
        EXPECT_EQ(controller.process(block.data), kResultOk);
        state.mStateLoading.store(false);
        EXPECT_EQ(controller.process(block.data), kResultOk); // the slot still held: silenced again
        EXPECT_EQ(block.Energy(), 0.f);
    }
    block.Fill(0.f);
    ASSERT_EQ(controller.process(block.data), kResultOk);
    for (std::uint32_t i = 0; i < engineBlock; ++i)
        ASSERT_EQ(block.out[0][i], 0.f) << "sample " << i;
}

TEST_F(ControllerProcess, AStartUpWaitEndsOnTheBlockThatBringsFiftyMilliseconds)
{
    TestController& controller = Ready();
    SlotLoadRequest& request = controller.GetControllerState().mSlotLoadRequests[0];
    request.SetRequest(SlotLoadRequest::kWaitingForAudio);
    MixerTest::HostBlock block(512);
    for (int i = 0; i < 4; ++i)
        controller.process(block.data);
    EXPECT_EQ(request.GetRequest(), SlotLoadRequest::kWaitingForAudio) << "2048 samples are less than 2400";
    controller.process(block.data);
    EXPECT_EQ(request.GetRequest(), SlotLoadRequest::kAudioHasRun);
}

TEST_F(ControllerProcess, OnlyASlotInUseWaitingForAudioCountsBlocksWhateverTheOtherSlotsRequests)
{
    // Blocks are counted for a waiting slot in use, whatever the requests of the others; a request on a
    // slot beyond those in use, or one that has already run, is left as it is.
    TestController& controller = Ready();
    auto& requests = controller.GetControllerState().mSlotLoadRequests;
    const std::uint32_t inUse = std::min(controller.GetPlugInsManager()->GetNbSlots(), Velquin::kNbSlots);
    constexpr std::int32_t kIdle = SlotLoadRequest::kIdle;
    constexpr std::int32_t kWaiting = SlotLoadRequest::kWaitingForAudio;
    constexpr std::int32_t kHasRun = SlotLoadRequest::kAudioHasRun;
    const std::array<std::int32_t, Velquin::kNbSlots> cases[] = {
        {kWaiting, kIdle, kIdle},   {kWaiting, kHasRun, kWaiting}, {kIdle, kWaiting, kIdle},
        {kHasRun, kIdle, kIdle},    {kIdle, kIdle, kWaiting},      {kIdle, kIdle, kIdle},
    };
    MixerTest::HostBlock block(512);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        for (std::uint32_t s = 0; s < Velquin::kNbSlots; ++s)
            requests[s].SetRequest(cases[i][s]);
        for (int b = 0; b < 5; ++b) // 2560 samples: more than 50 ms at 48 kHz
            controller.process(block.data);
        for (std::uint32_t s = 0; s < Velquin::kNbSlots; ++s)
        {
            const bool counted = s < inUse && cases[i][s] == kWaiting;
            EXPECT_EQ(requests[s].GetRequest(), counted ? kHasRun : cases[i][s]) << i << " slot " << s;
            EXPECT_EQ(requests[s].GetSampleCount(), 0) << i << " slot " << s;
        }
    }
    for (SlotLoadRequest& request : requests)
        request.SetRequest(kIdle);
}

TEST_F(ControllerProcess, EngineValuesChangeParametersOnlyWhenTheyDiffer)
{
    TestController& controller = Ready();
    WrapperLib::ScopedMessageThreadAccess access;
    WrapperLib::PlugInHandler* handler = controller.GetPlugInsManager()->GetHandler(0);
    ASSERT_NE(handler, nullptr);
    const auto mix = static_cast<std::uint32_t>(IdOf(controller, "Mix"));
    RecordingParamListener listener;
    controller.GetParameter(mix)->AddListener(&listener);

    controller.ApplyEngineValue(*handler, 0, mix, ParamValue(0.25f));
    EXPECT_FLOAT_EQ(controller.GetParamFloat(mix), 0.25f);
    controller.ApplyEngineValue(*handler, 0, mix, ParamValue(0.25f));
    controller.ApplyEngineValue(*handler, 0, mix, ParamValue(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(listener.Notifications().size(), 1u) << "equal and NaN values change nothing";
    EXPECT_FLOAT_EQ(controller.GetParamFloat(mix), 0.25f);

    controller.ApplyEngineValue(*handler, 0, 5000, ParamValue(0.5f));
    EXPECT_TRUE(mLog->Contains("Can't send engine value to controller: param 5000 doesn't exist in slot 0"));
    controller.GetParameter(mix)->RemoveListener(&listener);

    EXPECT_TRUE(controller.RebindSlotParameters(3)) << "a slot above 2 does nothing";
}

TEST_F(ControllerProcess, SteadyBlocksAllocateNothing)
{
    TestController& controller = Ready();
    MixerTest::HostBlock block(512);
    FillSine(block, 0);
    MixerTest::HostBlock longBlock(9000);
    FillSine(longBlock, 0);
    for (int i = 0; i < 200; ++i)
        controller.process(block.data);
    controller.process(longBlock.data);
    EngineTest::CountAllocations scope;
    for (int i = 0; i < 100; ++i)
        controller.process(block.data);
    controller.process(longBlock.data);
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(ControllerProcess, InitializeAppliesTheStereoDefaultPresetWhenItIsInstalled)
{
    std::filesystem::copy(std::string(VELQUIN_BINARY_DIR) + "/tools/make-factory-presets/presets",
                          mEnv.DataHome() + "/Velquin/Presets", std::filesystem::copy_options::recursive);
    TestController& controller = CreateInitialized();
    ASSERT_TRUE(FlushMessageThread());
    const JuceVelquinLib::PresetData current = controller.GetPresetManager()->GetCurrentPreset();
    EXPECT_EQ(current.mId.mName, "Init");
    EXPECT_EQ(current.mId.mPack, "Stereo");
    EXPECT_FALSE(controller.GetPresetManager()->IsModified());
    EXPECT_FALSE(controller.GetControllerState().mStateLoading.load());
}

TEST_F(ControllerProcess, EngineOutputsReachTheirParametersOnTheMessageThreadsTimer)
{
    TestController& controller = Ready();
    const auto lfo = static_cast<std::uint32_t>(IdOf(controller, "LFO"));
    // The LFO only feeds a display: it is read back while the editor is shown.
    controller.GetControllerState().mSlotGuiVisible[0].store(true);
    MixerTest::HostBlock block(512);
    FillSine(block, 0);
    float value = 0.f;
    for (int i = 0; i < 100 && value == 0.f; ++i)
    {
        controller.process(block.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        value = controller.GetParamFloat(lfo);
    }
    EXPECT_GT(value, 0.f) << "the engine's LFO output came back to its parameter";
}

// The reads of the parameters modifier are any thread's, the audio thread's included, without a lock: an engine
// output's float and its changed flag stay whole while the drainer stores the outputs on the message thread.
TEST_F(ControllerProcess, EngineOutputsAreReadOnOtherThreadsWhileTheMessageThreadStoresThemTsan)
{
    TestController& controller = Ready();
    const auto lfo = static_cast<std::uint32_t>(IdOf(controller, "LFO"));
    controller.GetControllerState().mSlotGuiVisible[0].store(true);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        MixerTest::HostBlock block(512);
        FillSine(block, 0);
        for (int i = 0; i < 60; ++i)
        {
            controller.process(block.data);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done = true;
    });
    float highest = 0.f;
    std::size_t outside = 0;
    while (!done)
    {
        bool changed = false;
        const float value = controller.GetParamFloat(lfo, changed);
        if (changed)
            highest = std::max(highest, value);
        if (!(value >= 0.f && value <= 1.f))
            ++outside;
    }
    audio.join();
    EXPECT_GT(highest, 0.f) << "the engine's LFO output came back to its parameter";
    EXPECT_EQ(outside, 0u);
}

TEST_F(ControllerProcess, TheFeedbackStreamsArePublishedRetiredAndKeptOutOfStates)
{
    TestController& controller = Ready();
    ASSERT_TRUE(FlushMessageThread());
    const auto addressOf = [&](const char* name) {
        std::uint32_t size = 0;
        const void* data = nullptr;
        controller.GetParamValueRaw(static_cast<std::uint32_t>(IdOf(controller, name)), size, data);
        std::uint64_t address = 0;
        EXPECT_EQ(size, sizeof(address)) << name;
        if (size == sizeof(address))
            std::memcpy(&address, data, sizeof(address));
        return address;
    };
    // The LFO, the left output and the left input, each through its own parameter.
    const char* const names[] = {"LFO Stream", "Output Stream", "Input Stream"};
    WrapperLib::FeedbackStream* streams[3] = {};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        streams[i] = controller.GetProcessDataManager()->GetFeedbackStream(0, i);
        ASSERT_NE(streams[i], nullptr) << names[i];
        EXPECT_EQ(addressOf(names[i]), reinterpret_cast<std::uintptr_t>(static_cast<IFeedbackStream*>(streams[i])))
            << names[i];
        // A display reading it: from now on the stream keeps what the engine writes.
        EXPECT_EQ(streams[i]->GetWaiting(), 0u);
    }

    // They fill while audio runs: the input is the host's sine; the output its dry half past the latency.
    MixerTest::HostBlock block(512);
    for (int i = 0; i < 4; ++i)
    {
        FillSine(block, static_cast<std::size_t>(i) * 512);
        controller.process(block.data);
    }
    std::array<float, 1024> values{};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const std::size_t read = streams[i]->Read(values.data(), values.size());
        ASSERT_GT(read, 0u) << names[i];
        EXPECT_GT(*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(read)), 0.1f)
            << names[i];
    }

    // No state carries an address.
    TestStream saved;
    ASSERT_EQ(controller.getState(&saved), kResultOk);
    for (const char* name : names)
        EXPECT_EQ(saved.Bytes().find(name), std::string::npos) << name;

    // Before streams go, every parameter names none: a widget forgets its stream before it is freed.
    controller.PublishFeedbackStreams(0, true);
    ASSERT_TRUE(FlushMessageThread());
    for (const char* name : names)
        EXPECT_EQ(addressOf(name), 0u) << name;
    controller.PublishFeedbackStreams(0);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(addressOf("Input Stream"), reinterpret_cast<std::uintptr_t>(static_cast<IFeedbackStream*>(streams[2])));

    // A smaller engine's streams: the ones it drops stay readable, empty, for a reader that has not heard yet.
    controller.GetProcessDataManager()->ResizeFeedbackStreams(0, 1, 48000.f);
    EXPECT_EQ(streams[2]->Read(values.data(), values.size()), 0u);
    EXPECT_EQ(streams[2]->GetWaiting(), 0u);
    EXPECT_EQ(streams[2]->GetSampleRate(), 0.f);
}

// The audio thread processes while the message thread applies edits, engine values and the engine
// queue's traffic: no data race, and the edits reach the engine.
TEST_F(ControllerProcess, ProcessTsanRunsBesideTheMessageThread)
{
    TestController& controller = Ready();
    const auto mixId = static_cast<ParamID>(IdOf(controller, "Mix"));
    const auto guiSize = static_cast<std::uint32_t>(IdOf(controller, "GUI Size"));
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        MixerTest::HostBlock block(256);
        for (std::size_t n = 0; !stop.load(); ++n)
        {
            FillSine(block, n * 256);
            MixerTest::HostParamChanges changes;
            changes.Add(mixId, 0, (n % 2) ? 0.25 : 0.75);
            block.data.inputParameterChanges = &changes;
            controller.process(block.data);
        }
    });
    // The scope and the tracer read the streams here while the audio thread writes them.
    WrapperLib::ProcessDataManager* data = controller.GetProcessDataManager();
    std::array<float, 512> values{};
    std::size_t streamed = 0;
    for (int i = 0; i < 100; ++i)
    {
        controller.SetParamValue(WrapperLib::kOriginEdit, guiSize, ParamValue((i % 3) / 2.f));
        controller.setParamNormalized(mixId, (i % 10) / 10.0);
        for (std::uint32_t s = 0; s < data->GetFeedbackStreamCount(0); ++s)
            if (IFeedbackStream* stream = data->GetFeedbackStream(0, s))
                streamed += stream->GetWaiting() > 0 ? stream->Read(values.data(), values.size()) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(streamed, 0u);
    ASSERT_TRUE(FlushMessageThread());
    stop.store(true);
    audio.join();
    EXPECT_FALSE(mLog->Contains("Unknown error in BaseProcessr process"));
}

} // namespace
} // namespace Velquin::Testing
