// The controller side and the audio side at once (run again under ThreadSanitizer).
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <thread>

using namespace MixerTest;

TEST(MixerConcurrencyTsan, ControllerPushesAndRebindsWhileTheAudioThreadRuns)
{
    // Declared before the path and so destroyed after it: the path owns a running juce::Timer,
    // which relies on JUCE's message handling for as long as it exists.
    juce::ScopedJuceInitialiser_GUI juce;
    AudioPath path;
    path.controller->GetControllerState().mProcessCalled = true;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        HostParamChanges changes;
        changes.Add(VstId(0, kMix), 0, 0.5);
        while (!stop.load())
        {
            HostBlock host(128);
            host.Fill(0.1f);
            host.data.inputParameterChanges = &changes;
            path.mixer->Process(host.data);
            ++blocks;
        }
    });
    std::thread controller([&] {
        const std::string ask = "?";
        for (int i = 0; i < 400; ++i)
        {
            const float value = static_cast<float>(i % 100) / 100.f;
            for (std::uint32_t slot = 0; slot < 3; ++slot)
                path.processData->PushParamDataFromProcessorNotify(VstId(slot, kDepth), &value, sizeof(value),
                                                                   *path.manager);
            path.processData->PushParamDataFromProcessorNotify(InternalId(1, kReport), ask.data(), ask.size(),
                                                               *path.manager);
            // True for i = 0, 50, ..., 350, so eight rebinds hit slots 0, 1, 2, 0, 1, 2, 0, 1 (the
            // last from 350 / 50 = 7 and 7 % 3 = 1) while blocks are being processed.
            if (i % 50 == 0)
                path.manager->InitBindingForSlot(static_cast<std::uint32_t>(i / 50) % 3, kSavedInPreset);
        }
    });
    // The message thread drains meanwhile.
    AudioPath::RunMessageLoopUntil([&] {
        return blocks.load() > 200 && !path.controller->Received(kOriginEngine, InternalId(1, kReport)).empty();
    }, 10000);
    // The controller thread ends before stop is raised, so the audio thread is still looping
    // during every push and rebind.
    controller.join();
    stop = true;
    audio.join();
    // The condition never holds, so this dispatches for the full 100 ms. The drainer ticks every
    // 20 ms and gets time to deliver what the last blocks queued before the checks below.
    AudioPath::RunMessageLoopUntil([] { return false; }, 100);
    EXPECT_FALSE(path.controller->Received(kOriginEngine, VstId(0, kLfo)).empty());
    EXPECT_FALSE(path.controller->Received(kOriginEngine, InternalId(1, kReport)).empty());
}

TEST(MixerConcurrencyTsan, QueueSetsAppearForTheAudioThreadWhenTheirSlotsLoad)
{
    AudioPath path;
    // A manager of its own, whose sets the slots create one by one while the audio thread asks for them.
    ProcessDataManager data(0);
    data.SetUp(path.controller.get());
    std::atomic<bool> loaded{false};
    std::array<std::atomic<int>, 3> filled{};
    std::thread audio([&] {
        HostBlock host(64);
        for (bool last = false; !last;)
        {
            // Read before the sweep, not after it: once it reads true, one more sweep over all
            // three slots follows with every set already made. Checking after the sweep could end
            // the loop with a late slot still at 0.
            last = loaded.load();
            for (std::uint32_t slot = 0; slot < 3; ++slot)
            {
                RecordTables tables;
                Velquin::Processor::VelquinProcessData record = tables.Record();
                if (data.SetUpVelquinProcessData(host.data, record, slot, *path.manager))
                {
                    ++filled[slot];
                    data.TearDownVelquinProcessData(record, host.data, slot, *path.manager);
                }
            }
        }
    });
    // Each slot's set comes from a different call, and the counts checked at the end require all
    // three calls to make one.
    data.SetUpSlotValues(1);
    data.ResizeFeedbackStreams(2, 1, 44100.f);
    data.GetQueueSet(0);
    loaded = true;
    audio.join();
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_GT(filled[slot].load(), 0) << slot;
    EXPECT_EQ(data.FindQueueSet(3), nullptr);
}
