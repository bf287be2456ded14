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

// A host value set through the controller waits for the host's block to bring it to the engine: a value
// the engine was read to hold before that never replaces it; what it holds afterwards does.
TEST(DrainTest, ValuesReadBeforeTheHostsBlockLeaveTheHostsValue)
{
    AudioPath path;
    const std::uint32_t lfo = VstId(0, kLfo);
    auto lfoCalls = [&path, lfo] {
        std::size_t found = 0;
        for (const SetCall& call : path.controller->Calls())
            found += call.origin == kOriginEngine && call.id == lfo ? 1 : 0;
        return found;
    };
    ASSERT_TRUE(path.manager->ReadBackEngineValues(*path.processData));
    const float read = path.manager->GetReadBackValues()[0].mAlwaysForwarded[0].mValue.GetFloat();
    path.processData->NoteHostValueSet(lfo);
    path.controller->values[lfo] = ParamValue(read + 0.25f);
    path.processData->timerCallback();
    EXPECT_EQ(lfoCalls(), 0u);
    // Read again before the host's block: still the old value.
    ASSERT_TRUE(path.manager->ReadBackEngineValues(*path.processData));
    path.processData->timerCallback();
    EXPECT_EQ(lfoCalls(), 0u);

    HostBlock host(256);
    HostParamChanges changes;
    changes.Add(lfo, 0, read + 0.25f);
    host.data.inputParameterChanges = &changes;
    path.mixer->Process(host.data);
    path.controller->values[lfo] = ParamValue(read + 0.5f);
    ASSERT_TRUE(path.manager->ReadBackEngineValues(*path.processData));
    path.processData->timerCallback();
    EXPECT_GE(lfoCalls(), 1u);
}

// The engines' outputs and the values read back from them travel on one queue per slot, and one drain hands
// them to the parameters in the order the audio thread pushed them. A value read back reaches its parameter
// only when it differs from it, and not while a preset loads.
TEST(DrainTest, OutputsAndReadBackValuesReachTheParametersThroughOneDrainInTheirOrder)
{
    AudioPath path;
    const std::uint32_t rate = VstId(0, kRate);
    const std::uint32_t lfo = VstId(0, kLfo);
    auto engineCalls = [&path] {
        std::vector<SetCall> found;
        for (const SetCall& call : path.controller->Calls())
            if (call.origin == kOriginEngine && GetSlotFromParamId(call.id) == 0)
                found.push_back(call);
        return found;
    };
    auto tick = [&path](float output) {
        ASSERT_TRUE(path.processData->AddParameterPacketOnOutputQueue({VstId(0, kRate), 0, output}, 0));
        ASSERT_TRUE(path.manager->ReadBackEngineValues(*path.processData));
        ASSERT_TRUE(path.processData->AddParameterPacketOnOutputQueue({VstId(0, kRate), 7, output + 0.5f}, 0));
        path.processData->timerCallback();
    };

    tick(0.25f);
    const float read = path.manager->GetReadBackValues()[0].mAlwaysForwarded[0].mValue.GetFloat();
    std::vector<SetCall> calls = engineCalls();
    ASSERT_EQ(calls.size(), 3u);
    const std::uint32_t ids[] = {rate, lfo, rate};
    const float values[] = {0.25f, read, 0.75f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(calls[i].id, ids[i]) << i;
        EXPECT_FLOAT_EQ(calls[i].value.GetFloat(), values[i]) << i;
    }

    // The parameter already holds what the engine says: only the outputs come.
    path.controller->values[lfo] = ParamValue(read);
    tick(0.f);
    EXPECT_EQ(engineCalls().size(), 5u);

    // A preset is loading: the read-back would undo it.
    path.controller->values[lfo] = ParamValue(read + 0.5f);
    path.controller->GetControllerState().mPresetLoading = true;
    tick(0.f);
    calls = engineCalls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[5].id, rate);
    EXPECT_EQ(calls[6].id, rate);
    path.controller->GetControllerState().mPresetLoading = false;
    tick(0.f);
    calls = engineCalls();
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[8].id, lfo);
    EXPECT_FLOAT_EQ(calls[8].value.GetFloat(), read);
}
