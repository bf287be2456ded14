// The controller's push toward the engines and the message thread's drain of their outputs.
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstring>
#include <string>

using namespace MixerTest;

namespace {

float EngineValue(AudioPath& path, std::uint32_t slot, std::uint32_t engineId)
{
    float value = -1.f;
    path.manager->GetHandler(slot)->GetParameterValue(engineId, &value);
    return value;
}

void RunBlocks(AudioPath& path, int blocks, std::uint32_t size = 256)
{
    for (int i = 0; i < blocks; ++i)
    {
        HostBlock host(size);
        path.mixer->Process(host.data);
    }
}

} // namespace

TEST(DrainTest, PushedValuesReachTheEngineAtOnceBeforeProcessingAndAtTheNextBlockAfter)
{
    AudioPath path;
    const float before = 0.125f;
    ASSERT_TRUE(path.processData->PushParamDataFromProcessorNotify(VstId(1, kMix), &before, sizeof(before), *path.manager));
    EXPECT_EQ(EngineValue(path, 1, TessarinQEngine::kMix), before);

    path.controller->GetControllerState().mProcessCalled = true;
    const float after = 0.75f;
    ASSERT_TRUE(path.processData->PushParamDataFromProcessorNotify(VstId(1, kMix), &after, sizeof(after), *path.manager));
    EXPECT_EQ(EngineValue(path, 1, TessarinQEngine::kMix), before);
    RunBlocks(path, 1);
    EXPECT_EQ(EngineValue(path, 1, TessarinQEngine::kMix), after);
}

TEST(DrainTest, EngineOutputsComeBackThroughTheTimerWithOriginEngine)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AudioPath path;
    path.controller->GetControllerState().mProcessCalled = true;
    const std::string ask = "?";
    ASSERT_TRUE(path.processData->PushParamDataFromProcessorNotify(InternalId(2, kReport), ask.data(), ask.size(),
                                                                   *path.manager));
    RunBlocks(path, 4);
    ASSERT_TRUE(AudioPath::RunMessageLoopUntil([&] {
        return !path.controller->Received(kOriginEngine, VstId(0, kLfo)).empty() &&
               !path.controller->Received(kOriginEngine, InternalId(2, kReport)).empty();
    }));
    const ParamValue report = path.controller->Received(kOriginEngine, InternalId(2, kReport)).front();
    ASSERT_TRUE(report.IsData());
    EXPECT_NE(std::string(reinterpret_cast<const char*>(report.GetData()), report.GetSize()).find("rate="),
              std::string::npos);
    EXPECT_GT(path.controller->engineOutputTicks.load(), 0);
    // The data block the engine saw was handed back and freed by the tick (ASan would report a leak).
    EXPECT_EQ(path.processData->GetQueueSet(2).mMessageReleaseQueue.read_available(), 0u);
}

TEST(DrainTest, FullQueuesAreRefusedAndAnOutputOverflowWaitsForTheNextTick)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PathLog log;
    AudioPath path;
    path.controller->GetControllerState().mProcessCalled = true;
    const float value = 0.5f;
    for (std::uint32_t i = 0; i < ProcessDataSizes::kParamInput; ++i)
        ASSERT_TRUE(path.processData->PushParamDataFromProcessorNotify(VstId(1, kRate), &value, sizeof(value), *path.manager));
    EXPECT_FALSE(path.processData->PushParamDataFromProcessorNotify(VstId(1, kRate), &value, sizeof(value), *path.manager));
    EXPECT_TRUE(log.Contains(" Push failed in mParamInputQueue for param Rate"));

    // Slot 0's output queue is full: the engine's next output sets the overflow flag, the tick clears it.
    ProcessorParamChange filler;
    filler.mId = VstId(0, kRate);
    while (path.processData->AddParameterPacketOnOutputQueue(filler, 0))
    {
    }
    RunBlocks(path, 2);
    EXPECT_TRUE(path.processData->GetOutputOverflowFlag(0));
    ASSERT_TRUE(AudioPath::RunMessageLoopUntil([&] { return !path.processData->GetOutputOverflowFlag(0); }));
}
