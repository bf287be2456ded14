// Binding a slot's descriptors to its engine, and the engine values read back.
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace MixerTest;

TEST(BindingTest, DescriptorsBindToTheEngineAndCurrentValuesAreSent)
{
    PathLog log;
    // The descriptor array is shared by the whole process. It is dropped before AudioPath is
    // built, so the bindings checked below come from this path. The log capture is created earlier
    // still, to catch the binding message.
    InstrumentParamDescArray::Destroy();
    AudioPath path;
    const InstrumentParamDesc& slot1 = InstrumentParamDescArray::Instance().EnsureInstrument(1);
    EXPECT_EQ(slot1.mVstParamDescriptors[kDepth].mPlugInParamId, static_cast<std::int32_t>(TessarinQEngine::kDepth));
    EXPECT_EQ(slot1.mInternalParamDescriptors[kReport].mPlugInParamId, static_cast<std::int32_t>(TessarinQEngine::kReport));
    EXPECT_TRUE(log.Contains("[XML] Binding between vst3 and engine parameters OK"));

    // A second binding of the same engine only sends the values.
    path.controller->values[VstId(1, kFeedback)] = ParamValue(0.4f);
    EXPECT_FALSE(path.manager->IsRebindNeeded(1));
    // The 0.4 was only put in the controller's map, so the engine can return it below only if this
    // call sent it.
    EXPECT_TRUE(path.manager->InitBindingForSlot(1, kSavedInPreset));
    float value = 0.f;
    path.manager->GetHandler(1)->GetParameterValue(TessarinQEngine::kFeedback, &value);
    EXPECT_EQ(value, 0.4f);
}

TEST(BindingTest, AnUnknownEngineNameFailsTheSlotButTheOthersStillBind)
{
    PathLog log;
    AudioPath path;
    InstrumentParamDesc& slot2 = InstrumentParamDescArray::Instance().EnsureInstrument(2);
    slot2.mVstParamDescriptors[kRate].mProcessorParamName = "Speed";
    slot2.mFirstMIDIHelper = 100; // the reader's own parameters start at 20: "Rate" is one of the description's
    // Clearing the id makes the last check prove that this binding wrote it, not an earlier one.
    slot2.mVstParamDescriptors[kDepth].mPlugInParamId = -1;
    ASSERT_TRUE(path.manager->SetPlugInOnSlot(2, 2, 0)); // a new engine: bind again
    EXPECT_FALSE(path.manager->InitBindingForSlot(2, kSavedInPreset));
    EXPECT_TRUE(log.Contains("param Speed not found in the engine"));
    EXPECT_TRUE(log.Contains("[XML] Binding between vst3 and engine parameters FAILED for slot 2"));
    // Depth is bound although Rate failed in the same slot: one unknown name fails the result but
    // does not stop the remaining parameters.
    EXPECT_EQ(slot2.mVstParamDescriptors[kDepth].mPlugInParamId, static_cast<std::int32_t>(TessarinQEngine::kDepth));
}

TEST(BindingTest, BindingWaitsWhileAnotherThreadHoldsTheSlot)
{
    AudioPath path;
    ASSERT_TRUE(path.manager->SetPlugInOnSlot(1, 1, 0));
    path.manager->AcquireSlot(1);
    std::atomic<bool> bound{false};
    std::thread binder([&] {
        path.manager->InitBindingForSlot(1, kSavedInPreset);
        // Set after the call returns, so true means that the binding is over.
        bound = true;
    });
    // The audio thread goes on meanwhile, without slot 1.
    for (int i = 0; i < 20; ++i)
    {
        HostBlock host(256);
        EXPECT_TRUE(path.mixer->Process(host.data));
    }
    EXPECT_FALSE(bound.load());
    // The slot must be released before the join: the binder waits for it, and joining first would
    // wait forever.
    path.manager->ReleaseSlot(1);
    binder.join();
    EXPECT_TRUE(bound.load());
}

TEST(BindingTest, ReadBackPushesTheBoundValuesOnTheirSlotsOutputQueues)
{
    AudioPath path;
    EXPECT_TRUE(path.manager->ReadBackEngineValues(*path.processData));
    for (std::uint32_t slot = 0; slot < 3; ++slot)
    {
        const auto& lists = path.manager->GetReadBackValues()[slot];
        ASSERT_EQ(lists.mAlwaysForwarded.size(), 1u);
        // mInSlotId is the parameter's place within its slot, the same for the three slots, while
        // the queued change below carries the id that VstId builds from slot and parameter.
        EXPECT_EQ(lists.mAlwaysForwarded[0].mInSlotId, static_cast<std::uint32_t>(kLfo));
        ASSERT_TRUE(lists.mAlwaysForwarded[0].mValue.IsFloat());
        // The value read, in the engine's units, marked as read back.
        ProcessorParamChange change;
        ASSERT_TRUE(path.processData->GetQueueSet(slot).mParamOutputQueue.pop(change)) << slot;
        EXPECT_EQ(change.mId, VstId(slot, kLfo));
        EXPECT_EQ(change.mOffset, kReadBackOffset);
        EXPECT_EQ(change.mValue, lists.mAlwaysForwarded[0].mValue.GetFloat());
        // The second pop must fail: one bound value gives exactly one change per slot.
        EXPECT_FALSE(path.processData->GetQueueSet(slot).mParamOutputQueue.pop(change)) << slot;
    }
}
