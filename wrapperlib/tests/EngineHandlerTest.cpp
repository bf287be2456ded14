// The engine handler: loading libraries, initialising and setting up engines, processing through the
// rebufferizer, termination, and the stand-in engine driven end to end with real audio.
#include "EngineTestSupport.h"

#include "basictools/SysPaths.h"
#include "basictools/tests/LogCapture.h"
#include "engines/StandInEngine.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

using namespace EngineTest;
using Velquin::DynamicLibrary;
using Velquin::WrapperLib::PlugInHandler;

namespace {

// The stand-in engine loaded through the handler's own loader.
struct StandIn
{
    // When the library does not load, handler stays empty and Start answers false, so a test stops
    // at its ASSERT instead of using a null handler.
    StandIn()
    {
        factory = PlugInHandler::LoadFactory(library, StandInEnginePath());
        if (factory)
            handler = std::make_unique<PlugInHandler>(factory->mName, factory);
    }
    ~StandIn()
    {
        // The handler goes before the factory it was built with. The library is a member and is
        // destroyed after this body, so the code of both objects is still loaded while they are
        // torn down.
        handler.reset();
        delete factory;
    }
    bool Start(float sampleRate = 48000.f)
    {
        ProcessorSetup setup{sampleRate};
        return handler && handler->Init(nullptr, false) && handler->SetUpProcessing(&setup);
    }

    DynamicLibrary library;
    IProcessorFactory* factory = nullptr;
    std::unique_ptr<PlugInHandler> handler;
};

// The factory lives only for this call, so the handler has to be finished with it when its
// constructor returns. Tests keep their raw engine pointer to inspect the fake, but never delete
// it, and use it only while the handler is alive.
std::unique_ptr<PlugInHandler> MakeHandler(IProcessor* engine)
{
    FakeFactory factory(engine);
    return std::make_unique<PlugInHandler>("Fake", &factory);
}

TEST(EngineHandlerTest, LoaderReportsEachWayALibraryCanFail)
{
    EngineLog log;
    // One library object serves all four attempts, so each failed load must leave it fit for the
    // next.
    DynamicLibrary library;
    EXPECT_EQ(PlugInHandler::LoadFactory(library, "/nonexistent/engine.so"), nullptr);
    EXPECT_TRUE(log.Contains("Loading PlugIn /nonexistent/engine.so..."));
    EXPECT_TRUE(log.Contains("Library not found - Path = /nonexistent/engine.so"));

    // A writable array, because mkstemp puts the final name in place of the X characters.
    char notLibrary[] = "/tmp/velquin-not-a-library-XXXXXX";
    const int fd = mkstemp(notLibrary);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "text", 4), 4);
    close(fd);
    // The file exists, so this attempt gets past the "not found" answer and fails in the dynamic
    // loader, whose error text follows the path.
    EXPECT_EQ(PlugInHandler::LoadFactory(library, notLibrary), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Library not loaded - Path = ") + notLibrary + " Error : "));
    std::remove(notLibrary);

    // dladdr gives the path of whichever library holds cbrt, so no system path is written into the
    // test. That library loads, and only the search for the factory function fails.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&::cbrt), &info), 0); // a library without the export
    EXPECT_EQ(PlugInHandler::LoadFactory(library, info.dli_fname), nullptr);
    EXPECT_TRUE(log.Contains("Loaded."));
    EXPECT_TRUE(log.Contains("Factory Create Error : "));
    EXPECT_TRUE(log.Contains("GetProcessorFactory"));

    IProcessorFactory* factory = PlugInHandler::LoadFactory(library, StandInEnginePath());
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(log.Contains("Factory Create Ptr found."));
    EXPECT_TRUE(log.Contains("Factory loaded"));
    EXPECT_TRUE(log.Contains(" -- Version : 1.0.0"));
    EXPECT_TRUE(log.Contains(" -- Vendor  : Redero"));
    EXPECT_TRUE(log.Contains(" -- Name    : TESSARIN-Q Engine"));
    // The caller owns the factory. It has to go before library leaves scope, since its destructor
    // is code from that library.
    delete factory;
}

TEST(EngineHandlerTest, StandInEngineInitialisesWithItsParametersAndBlockSize)
{
    EngineLog log;
    StandIn engine;
    ASSERT_TRUE(engine.handler);
    ASSERT_TRUE(engine.Start(48000.f));
    EXPECT_TRUE(log.Contains("TESSARIN-Q stand-in engine initialised")); // through LogFromEngine
    EXPECT_TRUE(log.Contains("Changed rebufferized buffer size to 64 samples"));
    EXPECT_TRUE(log.Contains("SetUpProcessing to audio engine, samplerate=48000"));

    const ProcessorInfo* info = engine.handler->GetInfo();
    EXPECT_EQ(info->mInterfaceVersion, 4u);
    EXPECT_EQ(info->mInputChannels, 2u);
    EXPECT_EQ(info->mOutputChannels, 2u);
    EXPECT_EQ(info->mFeedbackStreams, TessarinQEngine::kFeedbackStreamCount);
    EXPECT_EQ(info->mBlockSize, 64u);
    EXPECT_EQ(engine.handler->GetFeedbackStreamCount(), TessarinQEngine::kFeedbackStreamCount);

    const auto& byName = engine.handler->GetParamIdByName();
    ASSERT_EQ(byName.size(), TessarinQEngine::kParameterCount);
    EXPECT_EQ(byName.at("Rate"), TessarinQEngine::kRate);
    EXPECT_EQ(byName.at("Mix"), TessarinQEngine::kMix);
    EXPECT_EQ(engine.handler->GetParamInfoById().at(TessarinQEngine::kWaveform).mValuesNb, 3u);

    // The block size the handler settled on is written back into the engine's own record.
    auto* v4 = dynamic_cast<IProcessor_V4*>(engine.handler->GetProcessor());
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->mInfo.mBlockSize, 64u);
    // One engine block of rebuffering plus the engine's own delay.
    EXPECT_EQ(engine.handler->GetLatencySamples(), 64u + TessarinQEngine::kLatencySamples);

    // A second set-up without a Terminate between is allowed and settles the block size anew:
    // twice the rate gives 128 instead of 64, and the latency grows by the same 64 samples.
    ProcessorSetup fast{96000.f};
    ASSERT_TRUE(engine.handler->SetUpProcessing(&fast));
    EXPECT_EQ(engine.handler->GetInfo()->mBlockSize, 128u);
    EXPECT_EQ(engine.handler->GetLatencySamples(), 128u + TessarinQEngine::kLatencySamples);
}

TEST(EngineHandlerTest, StandInEngineLatencyShowsExactlyForEveryHostBlockSize)
{
    // Host blocks smaller than the engine's 64 samples, blocks that are no multiple of it (100 and
    // 441), and whole multiples, so that the rebufferizer has to carry remainders from call to
    // call.
    for (uint32_t hostBlock : {32u, 100u, 441u, 512u, 4096u})
    {
        StandIn engine;
        ASSERT_TRUE(engine.Start(48000.f));
        ASSERT_TRUE(engine.handler->SetParameter(TessarinQEngine::kMix, 0.f)); // the dry path alone
        const uint32_t latency = engine.handler->GetLatencySamples();

        // Seeded with the block size, so a failure repeats with the same samples.
        std::mt19937 random(hostBlock);
        std::uniform_real_distribution<float> noise(-1.f, 1.f);
        std::vector<float> input, output;
        // Eight host blocks, but at least 2048 samples, so small blocks also run well past the
        // latency: 32 gives 64 calls, 441 gives 8.
        const uint32_t total = std::max<uint32_t>(8 * hostBlock, 2048);
        for (uint32_t done = 0; done < total; done += hostBlock)
        {
            HostBlock block(hostBlock, 2, 2, TessarinQEngine::kFeedbackStreamCount);
            for (uint32_t i = 0; i < hostBlock; ++i)
                block.in[0][i] = block.in[1][i] = noise(random);
            ASSERT_TRUE(engine.handler->Process(&block.data));
            input.insert(input.end(), block.in[0].begin(), block.in[0].end());
            output.insert(output.end(), block.out[1].begin(), block.out[1].end());
        }
        // Exact comparison, as the dry path must only delay: silence for the first latency
        // samples, then sample i equals input i - latency. Both inputs carry the same noise, so
        // output 1 can be compared with input 0.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < latency ? 0.f : input[i - latency]) << "host block " << hostBlock << " at " << i;
    }
}

TEST(EngineHandlerTest, StandInEngineGetsParameterChangesAtTheEngineBlockStarts)
{
    StandIn engine;
    ASSERT_TRUE(engine.Start(48000.f));
    ASSERT_TRUE(engine.handler->SetParameter(TessarinQEngine::kDepth, 0.f));
    ASSERT_TRUE(engine.handler->SetParameter(TessarinQEngine::kMix, 0.f));
    const uint32_t latency = engine.handler->GetLatencySamples();

    // One impulse per engine block; the dry part of each comes out scaled by 1 - mix of its block.
    std::vector<float> output;
    for (int b = 0; b < 3; ++b)
    {
        HostBlock block(512, 2, 2, TessarinQEngine::kFeedbackStreamCount);
        // An impulse on the first sample of every 64-sample engine block shows the mix that block
        // began with.
        for (uint32_t i = 0; i < 512; i += 64)
            block.in[0][i] = 1.f;
        // Two points make a ramp from 0 at sample 0 to 1 at sample 256. The engine blocks start at
        // 0, 64, 128, 192 and 256, so they get 0, 0.25, 0.5, 0.75 and 1, and the dry impulses come
        // out as 1, 0.75, 0.5, 0.25 and 0. The later host blocks carry no changes; they push the
        // delayed samples out.
        if (b == 0)
            block.SetChanges({{TessarinQEngine::kMix, 0, 0.f}, {TessarinQEngine::kMix, 256, 1.f}});
        ASSERT_TRUE(engine.handler->Process(&block.data));
        output.insert(output.end(), block.out[0].begin(), block.out[0].end());
    }
    const float expected[] = {1.f, 0.75f, 0.5f, 0.25f, 0.f, 0.f, 0.f, 0.f};
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_NEAR(output[k * 64 + latency], expected[k], 1e-6) << "engine block " << k;
    // After the ramp the handler reads back its last point, not the value set before processing.
    float mix = -1.f;
    ASSERT_TRUE(engine.handler->GetParameterValue(TessarinQEngine::kMix, &mix));
    EXPECT_FLOAT_EQ(mix, 1.f);
}

TEST(EngineHandlerTest, StandInEngineSendsItsInputAndOutputPeaksForTheMeters)
{
    struct Case
    {
        float input;
        float level; // of the input and, dry, of the output
    };
    // The level is a magnitude capped at 1: -0.25 reads as 0.25 and 2 as 1. The closing 0 shows
    // that a level falls back and is not held from the case before.
    const Case cases[] = {{0.5f, 0.5f}, {-0.25f, 0.25f}, {2.f, 1.f}, {0.f, 0.f}};
    StandIn engine;
    ASSERT_TRUE(engine.Start(48000.f));
    ASSERT_TRUE(engine.handler->SetParameter(TessarinQEngine::kMix, 0.f));
    for (const Case& c : cases)
        // The second host block is past the latency: its output is the input.
        for (int b = 0; b < 2; ++b)
        {
            HostBlock block(512, 2, 2, TessarinQEngine::kFeedbackStreamCount);
            // Only the second channel carries signal, so a meter that looked at the first alone
            // would read 0.
            for (uint32_t i = 0; i < 512; ++i)
                block.in[1][i] = c.input;
            ASSERT_TRUE(engine.handler->Process(&block.data));
            if (b == 0)
                continue;
            // Entry 0 is the LFO value, which is left to the MIDI test below; the two levels
            // follow it in fixed order.
            ASSERT_EQ(block.data.mNumOutputParams, 3u) << c.input;
            EXPECT_EQ(block.data.mOutputParams[1].mId, TessarinQEngine::kInputLevel);
            EXPECT_FLOAT_EQ(block.data.mOutputParams[1].mValue, c.level) << c.input;
            EXPECT_EQ(block.data.mOutputParams[2].mId, TessarinQEngine::kOutputLevel);
            EXPECT_FLOAT_EQ(block.data.mOutputParams[2].mValue, c.level) << c.input;
            float read = -1.f;
            ASSERT_TRUE(engine.handler->GetParameterValue(TessarinQEngine::kOutputLevel, &read));
            EXPECT_FLOAT_EQ(read, c.level) << c.input;
        }
}

TEST(EngineHandlerTest, StandInEngineEchoesMidiAtItsEngineBlockOffsetAndReports)
{
    StandIn engine;
    ASSERT_TRUE(engine.Start(48000.f));
    HostBlock block(512, 2, 2, TessarinQEngine::kFeedbackStreamCount);
    // Offset 200 falls into engine block 3, which starts at 192, and comes back as 8; offset 511
    // is the last sample of block 7, which starts at 448, and comes back as 63.
    block.SetMidi({Midi(0x90, 60, 100, 200), Midi(0x80, 60, 0, 511)});
    // A parameter data entry with the report id is the request; the engine answers with an output
    // message of the same id in the same call.
    ProcessorParamData ask;
    ask.mId = TessarinQEngine::kReport;
    block.data.mParamData = &ask;
    block.data.mNumParamData = 1;
    ASSERT_TRUE(engine.handler->Process(&block.data));
    ASSERT_EQ(block.data.mNumOutputMidiEvents, 2u);
    EXPECT_EQ(block.data.mOutputMidiEvents[0].mOffset, 200 - 3 * 64);
    EXPECT_EQ(block.data.mOutputMidiEvents[0].Data1(), 60);
    EXPECT_EQ(block.data.mOutputMidiEvents[1].mOffset, 511 - 7 * 64);
    // The LFO and the block's input and output peaks, silent here: the block carries MIDI only.
    ASSERT_EQ(block.data.mNumOutputParams, 3u);
    EXPECT_EQ(block.data.mOutputParams[0].mId, TessarinQEngine::kLfoOut);
    EXPECT_EQ(block.data.mOutputParams[1].mId, TessarinQEngine::kInputLevel);
    EXPECT_EQ(block.data.mOutputParams[2].mId, TessarinQEngine::kOutputLevel);
    EXPECT_EQ(block.data.mOutputParams[1].mValue, 0.f);
    ASSERT_EQ(block.data.mNumOutputMessages, 1u);
    const ProcessorParamData& message = block.data.mOutputMessages[0];
    EXPECT_EQ(message.mId, TessarinQEngine::kReport);
    const std::string text(static_cast<const char*>(message.mData), message.mSize);
    // rfind from position 0 matches a prefix only, so whatever the report says after the wave is
    // left open.
    EXPECT_EQ(text.rfind("rate=0.500 depth=0.500 mix=0.500 feedback=0.000 wave=0", 0), 0u) << text;
    // The feedback stream carries the LFO, one value per sample, one engine block late.
    EXPECT_EQ(block.fb[0][0], 0.f);
    // Sample 100 is past the first 64, which are still silent, and so already belongs to the LFO's
    // first block.
    EXPECT_GT(block.fb[0][100], 0.f);
}

TEST(EngineHandlerTest, BlockSizeAboveTheMaximumOrZeroIsRefusedBeforeTheEngineIsSetUp)
{
    struct Case
    {
        uint32_t blockSize;
        bool accepted;
        const char* text;
    };
    // The limit from both sides: 4096 itself is accepted, 4097 is the first size refused, and 0
    // has a message of its own.
    for (const Case c : {Case{4096, true, "Changed rebufferized buffer size to 4096 samples"},
                         Case{4097, false, "New buffer size (4097) is bigger than max allowed (4096)"},
                         Case{0, false, "New buffer size (0) is not allowed"}})
    {
        EngineLog log;
        auto* fake = new FakeEngineV4(4, 64);
        fake->mBlockSizeAnswer = c.blockSize;
        auto handler = MakeHandler(fake);
        ASSERT_TRUE(handler->Init(nullptr, false));
        ProcessorSetup setup{44100.f};
        EXPECT_EQ(handler->SetUpProcessing(&setup), c.accepted) << c.blockSize;
        EXPECT_TRUE(log.Contains(c.text)) << log.All();
        // A refused size ends the set-up before the engine hears of it, and both the handler's
        // copy and the engine's record keep the 64 samples from Init.
        EXPECT_EQ(fake->setUpCalls, c.accepted ? 1 : 0);
        EXPECT_EQ(handler->GetInfo()->mBlockSize, c.accepted ? c.blockSize : 64u);
        EXPECT_EQ(fake->mInfo.mBlockSize, c.accepted ? c.blockSize : 64u);
    }
}

TEST(EngineHandlerTest, VersionOneEngineIsProcessedDirectlyWithoutBlockSizeQuery)
{
    auto* fake = new FakeEngineV1(4, 64); // not an IProcessor_V2: version 1 whatever its record says
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    // The engine's record was made with version 4, yet the handler's copy says 0: the type of the
    // engine object decides, not the number it reports.
    EXPECT_EQ(handler->GetInfo()->mInterfaceVersion, 0u);
    EXPECT_EQ(handler->GetInfo()->mFeedbackStreams, 0u);
    ProcessorSetup setup{44100.f};
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    EXPECT_EQ(fake->blockSizeQueries, 0);
    // 100 samples are no multiple of 64. They still reach the engine in a single direct call,
    // which shows that nothing is rebuffered, and so the latency is 0.
    HostBlock block(100, 2, 2, 0);
    EXPECT_TRUE(handler->Process(&block.data));
    EXPECT_EQ(fake->directProcessCalls, 1);
    EXPECT_EQ(fake->v4Blocks, 0);
    EXPECT_EQ(handler->GetLatencySamples(), 0u);
}

TEST(EngineHandlerTest, LegacyFlagKeepsOnlyTheChannelCounts)
{
    auto* fake = new FakeEngineV4(4, 64);
    auto handler = MakeHandler(fake);
    // The second argument is the legacy flag. It is handed on to the engine and makes the handler
    // treat even a version 4 engine like a version 1 engine: version 0 in the copy and direct
    // processing.
    ASSERT_TRUE(handler->Init(nullptr, true));
    EXPECT_TRUE(fake->lastLegacy);
    EXPECT_EQ(handler->GetInfo()->mInterfaceVersion, 0u);
    EXPECT_EQ(handler->GetInfo()->mOutputChannels, 2u);
    // No set-up came before this: Init alone is enough for a block to be processed.
    HostBlock block(64, 2, 2, 0);
    EXPECT_TRUE(handler->Process(&block.data));
    EXPECT_EQ(fake->directProcessCalls, 1);
}

TEST(EngineHandlerTest, VersionThreeEngineAnswersLatencyWithItsBlockSize)
{
    auto* fake = new FakeEngineV4(3, 128);
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    ProcessorSetup setup{44100.f};
    // Changed after construction, so the engine's record says 128 while its answer at set-up is
    // 256.
    fake->mBlockSizeAnswer = 256;
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    EXPECT_EQ(handler->GetLatencySamples(), 128u); // the copy keeps the block size of Init below version 4
    EXPECT_EQ(fake->mInfo.mBlockSize, 128u);       // and nothing is written back
    // The 256 from the set-up does decide how audio is cut: 256 samples make one engine block,
    // where 128 would make two. Only the reported latency stays at 128.
    HostBlock block(256);
    EXPECT_TRUE(handler->Process(&block.data));
    EXPECT_EQ(fake->v3Blocks, 1);
}

TEST(EngineHandlerTest, ParameterListIsReadWithPreparedRecords)
{
    EngineLog log;
    auto* fake = new FakeEngineV4(4, 64, 3);
    // The same name twice, for ids 7 and 9: the map by name has room for one of them, the map by
    // id keeps all three parameters.
    fake->paramNames = {"Cutoff", "Drive", "Cutoff"};
    fake->paramIds = {7, 8, 9};
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    EXPECT_EQ(handler->GetParamIdByName().at("Cutoff"), 9u); // the later id wins
    EXPECT_EQ(handler->GetParamInfoById().size(), 3u);
    ASSERT_EQ(fake->seenInfoPresets.size(), 3u);
    // The record as the engine received it, before filling it in. An engine that leaves a field
    // alone ends up with these values, such as a range of 0 to 1.
    const ProcessorParamInfo& preset = fake->seenInfoPresets[0];
    EXPECT_EQ(preset.mName[0], '\0');
    EXPECT_EQ(preset.mMin, 0.f);
    EXPECT_EQ(preset.mMax, 1.f);
    EXPECT_EQ(preset.mValuesNb, 0u);
    EXPECT_EQ(preset.mReserved0, 0u);
    EXPECT_EQ(preset.mReserved1, 1u);
    EXPECT_EQ(preset.mReservedPtr, nullptr);

    auto* empty = new FakeEngineV4(4, 64, 0);
    auto emptyHandler = MakeHandler(empty);
    // An engine without parameters is reported in the log but still initialises.
    EXPECT_TRUE(emptyHandler->Init(nullptr, false));
    EXPECT_TRUE(log.Contains("assert fail  => mProcessor->GetInfo().mParameterNumber!=0"));
    EXPECT_TRUE(log.Contains("ERROR : mProcessor->GetInfo().mParameterNumber empty !"));

    auto* refusing = new FakeEngineV4(4, 64, 3);
    // Index 0 is still answered and index 1 is not; one missing record is enough to fail the whole
    // Init.
    refusing->failParamInfoFrom = 1;
    auto refusingHandler = MakeHandler(refusing);
    EXPECT_FALSE(refusingHandler->Init(nullptr, false));
    EXPECT_FALSE(refusingHandler->IsInitialized());
    EXPECT_TRUE(log.Contains("ERROR : Processor Parameters info can not be accessed for idx 1"));

    auto* failing = new FakeEngineV4();
    failing->initAnswer = false;
    // The handler is a temporary and is gone after this statement, so the fake is not touched
    // again below.
    EXPECT_FALSE(MakeHandler(failing)->Init(nullptr, false));
    EXPECT_TRUE(log.Contains("Processor init failed"));
    // A handler can be built around a null engine; the failure shows at Init.
    EXPECT_FALSE(MakeHandler(nullptr)->Init(nullptr, false));
    EXPECT_TRUE(log.Contains("Processor has not been initialized"));
}

TEST(EngineHandlerTest, UninitialisedHandlerRefusesWork)
{
    EngineLog log;
    auto* fake = new FakeEngineV4();
    auto handler = MakeHandler(fake);
    ProcessorSetup setup{44100.f};
    EXPECT_FALSE(handler->SetUpProcessing(&setup));
    EXPECT_TRUE(log.Contains("PlugInHandler : audio engine not yet initialized"));
    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(log.Contains("ERROR : Handler is not initialized, always call initialize first"));
    HostBlock block(64);
    EXPECT_FALSE(handler->Process(&block.data));
    float value = 0.f;
    EXPECT_FALSE(handler->SetParameter(0, 1.f));
    EXPECT_FALSE(handler->GetParameterValue(0, &value));
    // The refusal happens in the handler, before the engine is called.
    EXPECT_EQ(fake->setParameterCalls, 0);
}

TEST(EngineHandlerTest, ProcessDuringTerminateGivesUpAtOnce)
{
    EngineLog log;
    auto* fake = new FakeEngineV4();
    // The latches hold Terminate open inside the engine: entered tells this thread that it is
    // under way, release lets it finish.
    Latch entered, release;
    fake->onTerminate = [&] {
        entered.Open();
        release.Wait();
    };
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    // Until the join below, checks must be EXPECT: an ASSERT that returned early would destroy a
    // joinable thread, which ends the program.
    std::thread terminating([&] { handler->Terminate(); });
    entered.Wait();
    HostBlock block(64);
    // release is still closed here, so a Process that waited for Terminate would hang the test; it
    // has to answer false at once.
    EXPECT_FALSE(handler->Process(&block.data));
    // The audio thread only counts the refusal; the report writes it out.
    EXPECT_FALSE(log.Contains("Trying to process while terminating processor"));
    handler->ReportDeferredMessages();
    EXPECT_TRUE(log.Contains("Trying to process while terminating processor: 1 blocks refused since the last report"));
    release.Open();
    // Joined before the state is read, so that Terminate has run to its end.
    terminating.join();
    EXPECT_FALSE(handler->IsInitialized());
}

TEST(EngineHandlerTest, EngineThatRefusesTerminateDoesNotProcessUntilInitialisedAgain)
{
    auto* fake = new FakeEngineV4();
    fake->terminateAnswer = false;
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    HostBlock block(64);
    ASSERT_TRUE(handler->Process(&block.data));
    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(handler->IsInitialized()); // the engine said no
    const int blocksBefore = fake->v4Blocks;
    // Enough samples for the engine to be called, so an unchanged block count shows that the
    // handler stopped them.
    HostBlock again(128);
    EXPECT_FALSE(handler->Process(&again.data)); // but its rebufferizer arrays are gone
    EXPECT_EQ(fake->v4Blocks, blocksBefore);

    // Init is accepted although IsInitialized still answers true; together with a new set-up it
    // brings processing back.
    ASSERT_TRUE(handler->Init(nullptr, false));
    ProcessorSetup setup{44100.f};
    ASSERT_TRUE(handler->SetUpProcessing(&setup));
    HostBlock after(64);
    EXPECT_TRUE(handler->Process(&after.data));
    EXPECT_EQ(fake->v4Blocks, blocksBefore + 1);
    // Set before the handler leaves scope, so that a Terminate from here on is accepted.
    fake->terminateAnswer = true;
}

TEST(EngineHandlerTest, EngineLogsAndDumpsThroughTheHandler)
{
    EngineLog log;
    auto handler = MakeHandler(new FakeEngineV4());
    // The second argument picks the log level: 1 is a warning, 2 an error and 0 a notice.
    handler->LogFromEngine("careful", 1);
    handler->LogFromEngine("broken", 2);
    handler->LogFromEngine("hello", 0);
    const std::string all = log.All();
    EXPECT_NE(all.find("warning | careful"), std::string::npos) << all;
    EXPECT_NE(all.find("error  | broken"), std::string::npos);
    EXPECT_NE(all.find("notice | hello"), std::string::npos);

    char dir[] = "/tmp/velquin-dump-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The dump goes to the working directory under a bare file name, so the test moves to a
    // directory of its own to find and remove it.
    ASSERT_EQ(chdir(dir), 0);
    // Written up to the first NUL, never beyond the given length.
    const std::pair<std::string, std::string> cases[] = {{std::string("dumped\0hidden", 13), "dumped"},
                                                         {"abcdef", "abc"}};
    for (const auto& [data, expected] : cases)
    {
        // Cleared for each case, or the search below would find the file name of the case before.
        log.Clear();
        // The first case passes all 13 bytes and is cut at the NUL after "dumped"; the second
        // passes 3 of 6 bytes without a NUL among them and is cut by the length.
        handler->DumpData(data.data(), static_cast<uint32_t>(expected == "abc" ? 3 : data.size()));
        const std::string line = log.All();
        const auto at = line.find("Dump data in file ");
        ASSERT_NE(at, std::string::npos);
        // "Dump data in file " has 18 characters; the name is the rest of that line.
        const std::string name = line.substr(at + 18, line.find('\n', at) - at - 18);
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        // "ThuAug1410:20:302020.dumplog" (a day below 10 has one digit)
        EXPECT_TRUE(name.size() == 27u || name.size() == 28u) << name;
        EXPECT_EQ(name.substr(name.size() - 8), ".dumplog");
        std::ifstream file(name, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, expected);
        std::remove(name.c_str());
    }
    // Back before the directory is removed, so that later tests do not run in one that no longer
    // exists. rmdir needs it empty, which the removal of each dump has seen to.
    ASSERT_EQ(chdir(previous), 0);
    rmdir(dir);
}

TEST(EngineHandlerTest, DeferredRefusalsAreWrittenOutsideTheAudioThread)
{
    auto* fake = new FakeEngineV4();
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));
    // No feedback stream, while the handler was initialised for one: Process refuses the block.
    HostBlock block(64, 2, 2, 0);
    // Standard output is captured around Process alone, and must stay empty: the audio thread
    // writes nothing, even for a refusal.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(handler->Process(&block.data));
    const std::string duringProcess = testing::internal::GetCapturedStdout();
    EXPECT_EQ(duringProcess, "");
    {
        Velquin::Testing::LogCapture log("process notice\n");
        testing::internal::CaptureStdout();
        handler->ReportDeferredMessages();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.Matching("Data feedback (0) not equal to rebufferizer init (1)").size(), 1u);
        // Logged, not printed on the host's output by itself.
        EXPECT_EQ(printed.rfind("Data feedback", 0), std::string::npos);
        // A log line has its level in front of the text, so a line that begins with the text
        // itself would be a bare print. The check above covers the start of the output, this one
        // every later line.
        EXPECT_EQ(printed.find("\nData feedback"), std::string::npos);
    }
}

} // namespace

namespace {

using Velquin::WrapperLib::ItemList;
using Velquin::WrapperLib::ParamDescriptor;

// A handler around a fake engine whose parameter 0 (id 10) has `valuesNb` discrete values.
struct ScalingFixture
{
    explicit ScalingFixture(uint32_t valuesNb)
    {
        auto* fake = new FakeEngineV4(4, 64, 2);
        fake->valuesNb = {valuesNb, 0};
        handler = MakeHandler(fake);
        // Kept for the test to assert on, because a constructor cannot use ASSERT.
        initialised = handler->Init(nullptr, false);
        desc.mName = "Mode";
        desc.mPlugInParamId = 10;
        desc.mIsDiscrete = true;
        // Points at the fixture's own member, so a copied fixture would still refer to the first
        // one's items. Tests fill the list afterwards and the handler sees it through this
        // pointer.
        desc.mItemList = &items;
    }
    std::unique_ptr<PlugInHandler> handler;
    bool initialised = false;
    ItemList items;
    ParamDescriptor desc;
};

TEST(EngineHandlerTest, DiscreteValuesMapBetweenItemsAndEngineValues)
{
    struct Case
    {
        std::vector<int32_t> processorValues;
        uint32_t valuesNb;
        float normalized;     // host side
        float engine;         // what the engine receives for it
        float readBack;       // engine value that is read back ...
        float readBackNorm;   // ... and its normalised value
    };
    // The normalised value picks an item, the item gives its engine value, and that is divided by
    // the count less one. In the first row 0.5 picks item 1 of 3, value 1, and 1 / 2 is sent. In
    // the row with {2, 0, 1}, 0.1 picks item 0, whose value 2 is sent as 1; back, 0.99 means
    // engine value 2, which is item 0 again, so 0. A single item has no steps to divide by and
    // gives 0 both ways.
    const Case cases[] = {
        {{0, 1, 2}, 3, 0.5f, 0.5f, 0.5f, 0.5f},
        {{0, 1, 2}, 3, 0.0f, 0.0f, 1.0f, 1.0f},
        {{0, 1, 2}, 3, 1.0f, 1.0f, 0.0f, 0.0f},
        {{0, 1, 2}, 0, 0.9f, 1.0f, 0.34f, 0.5f}, // no engine count: the item count
        {{2, 0, 1}, 3, 0.1f, 1.0f, 0.99f, 0.0f}, // explicit engine values
        {{0}, 1, 0.7f, 0.0f, 0.7f, 0.0f},        // one item: sends 0, reads back 0
    };
    for (const Case& c : cases)
    {
        ScalingFixture f(c.valuesNb);
        ASSERT_TRUE(f.initialised);
        f.items.mProcessorValues = c.processorValues;
        f.items.mItemNames.assign(c.processorValues.size(), "item");
        ProcessorParamChange packet;
        ASSERT_TRUE(f.handler->CreateParameterPacket(f.desc, c.normalized, packet));
        EXPECT_EQ(packet.mId, 10u);
        EXPECT_EQ(packet.mOffset, 0);
        EXPECT_FLOAT_EQ(packet.mValue, c.engine) << c.normalized;
        EXPECT_FLOAT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, c.readBack), c.readBackNorm) << c.readBack;
    }
}

TEST(EngineHandlerTest, ContinuousValuesPassUnchanged)
{
    // With the discrete flag off the item list plays no part; the value goes through as it is in
    // both directions.
    ScalingFixture f(0);
    f.desc.mIsDiscrete = false;
    ProcessorParamChange packet;
    ASSERT_TRUE(f.handler->CreateParameterPacket(f.desc, 0.37f, packet));
    EXPECT_FLOAT_EQ(packet.mValue, 0.37f);
    EXPECT_FLOAT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, 0.81f), 0.81f);
}

TEST(EngineHandlerTest, FailedDiscreteMappingIsAFailureNotAMinusOnePacket)
{
    EngineLog log;
    ScalingFixture f(3);
    f.items.mItemNames = {"a", "b", "c"};
    f.items.mProcessorValues = {0, 1, 5}; // the engine knows 3 values: 5 cannot be sent
    ProcessorParamChange packet;
    // The normalised 1 picks the last item, whose value 5 is beyond 2, the highest of three engine
    // values. The call has to answer false, so that no packet with an error value is sent.
    EXPECT_FALSE(f.handler->CreateParameterPacket(f.desc, 1.f, packet));
    EXPECT_TRUE(log.Contains("couldnot map"));
    EXPECT_TRUE(log.Contains("wrong value to map"));
    EXPECT_TRUE(log.Contains("[LOG] ## _desc_value_mapped = 5"));

    f.items.mProcessorValues = {0, 1}; // fewer values than items
    log.Clear();
    // Now the last of three names has index 2, but there are only two values to look it up in; the
    // index and the size are both logged.
    EXPECT_FALSE(f.handler->CreateParameterPacket(f.desc, 1.f, packet));
    EXPECT_TRUE(log.Contains("[LOG] ## _tmp = 2"));
    EXPECT_TRUE(log.Contains("[LOG] ## processor_values_size = 2"));

    f.items.mProcessorValues = {0, 1, 2};
    EXPECT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, 0.5f), 0.5f);
    f.items.mProcessorValues = {0, 2, 2}; // nothing answers engine value 1
    log.Clear();
    // Engine value 0.5 of three means 1. No item has that value, so the answer falls back to 0 and
    // the log names the 1 that was looked for.
    EXPECT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, 0.5f), 0.f);
    EXPECT_TRUE(log.Contains("[LOG] ## processor_int = 1"));
}

// Engine parameters are looked up by id through a table for small ids and the map beyond it: every id
// the engine declares is found after each Init, and no other.
TEST(EngineHandlerTest, PacketsFindEveryEngineParameterOfTheCurrentInitOnly)
{
    EngineLog log;
    auto* fake = new FakeEngineV4(2, 64, 2);
    // One small id and one large, to go through both ways of looking up.
    fake->paramIds = {3, 70000};
    fake->valuesNb = {3, 5};
    auto handler = MakeHandler(fake);
    ASSERT_TRUE(handler->Init(nullptr, false));

    ItemList items;
    items.mItemNames = {"a", "b", "c"};
    items.mProcessorValues = {0, 1, 2};
    ParamDescriptor desc;
    desc.mName = "Mode";
    desc.mIsDiscrete = true;
    desc.mItemList = &items;
    struct Case
    {
        int32_t engineId;
        bool found;
        float engineValue; // item 2 of 3 over the engine's value count
    };
    // Item 2 of 3 is sent as 2 / 2 = 1 to the parameter with three values and as 2 / 4 = 0.5 to
    // the one with five. Each call changes the id in the shared descriptor and leaves the rest
    // alone.
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases)
        {
            desc.mPlugInParamId = c.engineId;
            ProcessorParamChange packet;
            EXPECT_EQ(handler->CreateParameterPacket(desc, 1.f, packet), c.found) << c.engineId;
            if (c.found)
                EXPECT_FLOAT_EQ(packet.mValue, c.engineValue) << c.engineId;
        }
    };
    // Beside the two declared ids stand 0 and their neighbours 4 and 69999, which must not be
    // found.
    check({{3, true, 1.f}, {70000, true, 0.5f}, {0, false, 0.f}, {4, false, 0.f}, {69999, false, 0.f}});

    ASSERT_TRUE(handler->Terminate());
    // The same engine now declares other ids, with the value counts unchanged. An entry left over
    // from the first Init would still answer for 3 or 70000.
    fake->paramIds = {4, 70001};
    ASSERT_TRUE(handler->Init(nullptr, false));
    check({{3, false, 0.f}, {70000, false, 0.f}, {4, true, 1.f}, {70001, true, 0.5f}});
}

TEST(EngineHandlerTest, PacketsNeedAnInitialisedHandlerAndAKnownEngineParameter)
{
    EngineLog log;
    ScalingFixture f(0);
    f.desc.mIsDiscrete = false;
    ProcessorParamChange packet;
    f.desc.mPlugInParamId = 99;
    // The descriptor is continuous and needs no mapping, yet a packet for an id the engine does
    // not declare is refused.
    EXPECT_FALSE(f.handler->CreateParameterPacket(f.desc, 0.5f, packet));
    EXPECT_TRUE(log.Contains("processor param id 99 (Mode) not found on audio engine"));
    // Reading back is more lenient: a continuous value passes without the engine parameter, while
    // the discrete one below comes out as 0.
    EXPECT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, 0.5f), 0.5f);
    f.desc.mIsDiscrete = true;
    EXPECT_EQ(f.handler->ScaleIProcessorValueToParam(f.desc, 0.5f), 0.f);

    // Id 10 is one the engine declared, so the log must now name the terminated handler as the
    // reason and not an unknown parameter.
    f.desc.mPlugInParamId = 10;
    ASSERT_TRUE(f.handler->Terminate());
    EXPECT_FALSE(f.handler->CreateParameterPacket(f.desc, 0.5f, packet));
    EXPECT_TRUE(log.Contains(" The Pluginhandler is not initialized "));
}

} // namespace
