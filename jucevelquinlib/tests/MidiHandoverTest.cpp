// Assignment edits on the message and controller threads while the audio thread resolves controllers and
// applies takeover. Built and run under ThreadSanitizer by the test command (the "Tsan" suffix).
#include "MidiTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Velquin::JuceVelquinLib;
using Velquin::Testing::TestMidiAssignmentManager;

namespace {

constexpr std::int32_t kControllers = 16;

// Every configuration of this test ties a parameter's range to its id, so a resolution that mixes two
// configurations (or reads a freed one) breaks the tie.
struct Family
{
    std::int32_t firstParam;
    float min;
    float max;
};
const Family kFamilies[] = {
    {100, 0.0f, 1.0f},                    // user "A"
    {200, 10.0f / 127.0f, 117.0f / 127.0f}, // user "B"
    {300, 0.0f, 1.0f},                    // learned on the message thread
    {400, 0.0f, 1.0f},                    // learned on the controller thread
    {500, 20.0f / 127.0f, 40.0f / 127.0f}, // hardware "Pads"
};

bool Consistent(std::int32_t paramId, float min, float max)
{
    if (paramId == -1)
        return min == 0.0f && max == 1.0f;
    for (const Family& f : kFamilies)
        if (paramId >= f.firstParam && paramId < f.firstParam + 100)
            return min == f.min && max == f.max;
    return false;
}

MidiAssignmentConfig MakeFamilyConfig(const std::string& name, const Family& family, TakeoverMode mode)
{
    MidiAssignmentConfig config(name);
    for (std::int32_t cc = 0; cc < kControllers; ++cc)
    {
        config.SetCCAssignment(cc, 0, family.firstParam + cc);
        config.SetCCMinMax(cc, 0, family.min, family.max);
        config.SetCCTakeover(cc, 0, mode);
    }
    return config;
}

} // namespace

TEST(MidiHandoverTsan, EditsWhileTheAudioAndControllerThreadsResolve)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("A", MakeFamilyConfig("A", kFamilies[0], eTakeoverNone), false);
    manager.AddOrReplaceConfig("B", MakeFamilyConfig("B", kFamilies[1], eTakeoverHook), false);
    manager.AddOrReplaceConfig("Pads", MakeFamilyConfig("Pads", kFamilies[4], eTakeoverScale), true);
    manager.SetCurrentConfig("A");

    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::atomic<long> audioReads{0};

    // Resolves every controller and applies takeover on the thread's own row.
    auto resolveAll = [&](std::int32_t row, float& param) {
        for (std::int32_t cc = 0; cc < kControllers; ++cc)
        {
            float min = 0, max = 0;
            bool relative = false;
            TakeoverMode mode = eTakeoverNone;
            const std::int32_t id = manager.GetCCAssignment(cc, 0, true, min, max, relative, mode);
            if (!Consistent(id, min, max))
                broken.fetch_add(1);
            if (id == -1)
                continue;
            float value = param;
            if (manager.ApplyTakeover(row, cc, 0, mode, min + (max - min) * (static_cast<float>(cc) / 15.0f), value))
                param = value;
            if (!(param >= 0.0f && param <= 1.0f))
                broken.fetch_add(1);
        }
    };

    std::thread audio([&] {
        float param = 0.5f;
        while (!done.load(std::memory_order_acquire))
        {
            resolveAll(1, param);
            audioReads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread controllerThread([&] {
        float param = 0.5f;
        for (std::int32_t i = 0; !done.load(std::memory_order_acquire); ++i)
        {
            resolveAll(0, param);
            // MIDI learn on the controller thread.
            manager.SetMIDICCAssigned(400 + i % kControllers, i % kControllers, 0, false);
            std::int32_t cc = 0, channel = 0;
            manager.GetAssignedCC(400 + i % kControllers, false, cc, channel);
        }
    });
    std::thread message([&] {
        for (std::int32_t i = 0; i < 600; ++i)
        {
            switch (i % 6)
            {
            case 0:
                manager.SetCurrentConfig(i % 12 ? "A" : "B");
                break;
            case 1:
                manager.SetMIDICCAssigned(300 + i % kControllers, (i * 7) % kControllers, 0, false);
                break;
            case 2:
                manager.SetMIDICCAssigned(300 + i % kControllers, -1, -1, false);
                break;
            case 3:
                manager.SetHardwareControllerModel(i % 4 ? "Pads" : "Default");
                break;
            case 4:
                manager.RemoveConfig("Currently Used");
                break;
            default:
                manager.AddOrReplaceConfig("B", MakeFamilyConfig("B", kFamilies[1], eTakeoverScale), false);
                break;
            }
        }
        done.store(true, std::memory_order_release);
    });

    message.join();
    controllerThread.join();
    audio.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(audioReads.load(), 0);
}
