// The product's macros through the controller: out of the box Macro1 moves Depth and Mix and Macro2 Rate and
// Feedback, the editor's selectors show and change what they move, a macro automated
// through process alone moves them on the audio thread, the audio thread allocates nothing while the message
// thread edits the mappings, and a macro, a reassigned destination and the base values of destinations a
// macro holds at an end survive the host's state.
#include "BoundControlsGui.h"
#include "ControllerTestSupport.h"
#include "EngineAllocationCounter.h"
#include "HostStateTestSupport.h"
#include "MappingTestSupport.h"
#include "MixerTestSupport.h"
#include "ProcessDataTestSupport.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/GUI/ParamSelector.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

namespace Velquin::Testing {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;
constexpr int kBlocks = 24;

void FillSine(MixerTest::HostBlock& block, std::size_t firstSample)
{
    for (auto& channel : block.in)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(firstSample + i) / kRate));
}

class ControllerMapping : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        std::filesystem::copy_file(std::string(VELQUIN_SOURCE_DIR) + "/resources/mapping.pref.xml",
                                   mResources + "/mapping.pref.xml");
    }

    TestController& Ready()
    {
        TestController& controller = CreateInitialized();
        ProcessSetup setup{kRealtime, kSample32, 16384, kRate};
        EXPECT_EQ(controller.setupProcessing(setup), kResultOk);
        return controller;
    }

    ParamID Id(TestController& controller, const char* name) { return static_cast<ParamID>(IdOf(controller, name)); }

    // Renders the sine; each block's parameter changes come from `changes(block index, list)`.
    template <typename Changes>
    std::vector<float> Render(TestController& controller, Changes changes)
    {
        std::vector<float> out;
        for (int b = 0; b < kBlocks; ++b)
        {
            MixerTest::HostBlock block(kBlock);
            FillSine(block, static_cast<std::size_t>(b) * kBlock);
            MixerTest::HostParamChanges list;
            changes(b, list);
            block.data.inputParameterChanges = &list;
            EXPECT_EQ(controller.process(block.data), kResultOk);
            out.insert(out.end(), block.out[0].begin(), block.out[0].end());
        }
        return out;
    }

    static double Ramp(int block) { return static_cast<double>(block) / (kBlocks - 1); }

    // A new instance restored from the source's host state, as a DAW reopens a project.
    TestController& Restored(TestController& source)
    {
        TestStream stream;
        EXPECT_EQ(source.getState(&stream), kResultOk);
        TestController& target = Ready();
        TestStream restore(stream.Bytes());
        EXPECT_EQ(target.setState(&restore), kResultOk);
        EXPECT_TRUE(FlushMessageThread());
        return target;
    }

    std::vector<std::uint32_t> Destinations(TestController& controller, const char* macro)
    {
        std::vector<std::uint32_t> out;
        WrapperLib::ScopedMessageThreadAccess access;
        controller.GetMappingMgr()->GetMappingDestinations(Id(controller, macro), out);
        return out;
    }
};

TEST_F(ControllerMapping, OutOfTheBoxMacro1MovesDepthAndMixAndNamesItself)
{
    TestController& controller = CreateInitialized();
    EXPECT_EQ(Destinations(controller, "Macro1"),
              (std::vector<std::uint32_t>{Id(controller, "Depth"), Id(controller, "Mix")}));
    EXPECT_EQ(Destinations(controller, "Macro2"),
              (std::vector<std::uint32_t>{Id(controller, "LFO_Rate"), Id(controller, "Feedback")}));
    EXPECT_EQ(controller.GetMappingMgr()->GetSlotState(0).mListened.count(Id(controller, "Depth")), 1u);
    // Moved by the host, the macro moves its destinations from their base values.
    ASSERT_EQ(controller.setParamNormalized(Id(controller, "Depth"), 0.2), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_EQ(controller.setParamNormalized(Id(controller, "Macro1"), 0.5), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_NEAR(controller.GetParamFloat(Id(controller, "Depth")), 0.7f, 1e-6);
    EXPECT_NEAR(controller.GetParamFloat(Id(controller, "Mix")), 1.0f, 1e-6);
    EXPECT_FALSE(mLog->Contains("the mapping manager"));
}

// In hardware assignment a click on a parameter gives it the remembered hardware source, also when the
// clicked parameter is itself a mapping source (a macro): the macro does not take the source's place.
TEST_F(ControllerMapping, InHardwareAssignmentAClickedMacroReceivesTheRememberedSource)
{
    std::string vst = Velquin::Testing::MacroVst();
    // The knob here is a source the hardware assignment remembers.
    const std::string notAssignable = R"(mapping_param="Knob_Dest1" map_assignable="0")";
    vst.replace(vst.find(notAssignable), notAssignable.size(), R"(mapping_param="Knob_Dest1")");
    WriteProductDescription(vst, Velquin::Testing::MacroInternal());
    mEnv.WriteFile("product/resources/mapping.pref.xml", Velquin::Testing::MacroMapping());
    TestController& controller = CreateInitialized();
    WrapperLib::ScopedMessageThreadAccess access;
    WrapperLib::ParamMappingMgr& mapping = *controller.GetMappingMgr();
    const auto knob = static_cast<std::int32_t>(Id(controller, "Knob"));
    const auto macro1 = static_cast<std::int32_t>(Id(controller, "Macro1"));
    controller.SetParamValue(2, Id(controller, "MapAssignModeOn"), ParamValue(1.f));
    ASSERT_TRUE(mapping.IsAssignModeOn());
    ASSERT_EQ(mapping.SetLastSelectedParam(knob), knob);

    controller.SetLastSelectedParameterId(macro1, false, false, nullptr);
    EXPECT_EQ(mapping.GetSelectedMappable(), knob);
    std::int32_t destination = -1;
    EXPECT_TRUE(mapping.GetMappedParamId(static_cast<std::uint32_t>(knob), destination, 0));
    EXPECT_EQ(destination, macro1);
}

// With the GUI built, knobs and value texts bound to the macro and its destinations: a macro moved by the
// host still moves them, and the GUI shows what the parameters hold.
TEST_F(ControllerMapping, WithTheGuiBuiltMacro1StillMovesItsDestinations)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kBoundControlsGui);
    TestController& controller = CreateInitialized();
    {
        WrapperLib::ScopedMessageThreadAccess access;
        ASSERT_TRUE(controller.BuildGui(false)) << controller.GetSlot0Builder()->GetLastError();
    }
    EXPECT_EQ(Destinations(controller, "Macro1"),
              (std::vector<std::uint32_t>{Id(controller, "Depth"), Id(controller, "Mix")}));
    ASSERT_EQ(controller.setParamNormalized(Id(controller, "Depth"), 0.2), kResultOk);
    ASSERT_EQ(controller.setParamNormalized(Id(controller, "Mix"), 0.0), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    for (const double macro : {0.5, 0.25, 0.0})
    {
        ASSERT_EQ(controller.setParamNormalized(Id(controller, "Macro1"), macro), kResultOk);
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_NEAR(controller.GetParamFloat(Id(controller, "Depth")), 0.2 + macro, 1e-6) << macro;
        EXPECT_NEAR(controller.GetParamFloat(Id(controller, "Mix")), macro, 1e-6) << macro;
        EXPECT_NEAR(controller.getParamNormalized(Id(controller, "Mix")), macro, 1e-6) << macro;
    }
}

TEST_F(ControllerMapping, MacroAutomatedThroughProcessAloneSoundsAsItsDestinations)
{
    TestController& direct = Ready();
    const std::vector<float> reference = Render(direct, [&](int b, MixerTest::HostParamChanges& list) {
        list.Add(Id(direct, "Depth"), 0, Ramp(b));
        list.Add(Id(direct, "Mix"), 0, Ramp(b));
    });

    TestController& macro = Ready();
    ASSERT_EQ(macro.setParamNormalized(Id(macro, "Depth"), 0.0), kResultOk);
    ASSERT_EQ(macro.setParamNormalized(Id(macro, "Mix"), 0.0), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    const std::vector<float> rendered = Render(macro, [&](int b, MixerTest::HostParamChanges& list) {
        if (b == 0)
        {
            list.Add(Id(macro, "Depth"), 0, 0.0);
            list.Add(Id(macro, "Mix"), 0, 0.0);
        }
        list.Add(Id(macro, "Macro1"), 0, Ramp(b));
    });
    ASSERT_EQ(rendered.size(), reference.size());
    EXPECT_TRUE(rendered == reference);
    // The controller never heard of the ramp: the parameter still holds its default.
    EXPECT_FLOAT_EQ(macro.GetParamFloat(Id(macro, "Macro1")), 0.f);
}

// Depth and Mix set to 0 by the host, then the macro ramped through process, sound as the ramp of both
// however far the message thread has come: the host's values reach the audio path with the host's block
// alone, or through the controller while its message thread is busy.
TEST_F(ControllerMapping, HostValuesAreTheBasesOfTheMacroWhereverTheMessageThreadIs)
{
    TestController& direct = Ready();
    const std::vector<float> reference = Render(direct, [&](int b, MixerTest::HostParamChanges& list) {
        list.Add(Id(direct, "Depth"), 0, Ramp(b));
        list.Add(Id(direct, "Mix"), 0, Ramp(b));
    });
    for (const bool throughController : {false, true})
    {
        TestController& macro = Ready();
        if (throughController)
        {
            // The message thread is busy for a while: the host's values are stored before its next block.
            juce::WaitableEvent busy;
            juce::MessageManager::callAsync([&] {
                busy.signal();
                juce::Thread::sleep(300);
            });
            ASSERT_TRUE(busy.wait(10000));
            ASSERT_EQ(macro.setParamNormalized(Id(macro, "Depth"), 0.0), kResultOk);
            ASSERT_EQ(macro.setParamNormalized(Id(macro, "Mix"), 0.0), kResultOk);
        }
        const std::vector<float> rendered = Render(macro, [&](int b, MixerTest::HostParamChanges& list) {
            if (b == 0 && !throughController)
            {
                list.Add(Id(macro, "Depth"), 0, 0.0);
                list.Add(Id(macro, "Mix"), 0, 0.0);
            }
            list.Add(Id(macro, "Macro1"), 0, Ramp(b));
        });
        ASSERT_EQ(rendered.size(), reference.size());
        const auto parted = std::mismatch(rendered.begin(), rendered.end(), reference.begin());
        EXPECT_TRUE(parted.first == rendered.end())
            << throughController << ": the renders part at sample " << (parted.first - rendered.begin());
        ASSERT_TRUE(FlushMessageThread());
    }
}

// While an editor opens or closes, the module's message thread is handed over and a host's value of the macro
// waits for it; the host's next value of a destination is set, then waits for the message thread too, which
// applies the macro first and so moves the destination away from what the host set. The host's values are no
// edit of the preset all the same: the current preset stays unmodified, and Depth holds the host's value.
TEST_F(ControllerMapping, HostValuesLandingBehindTheirMacroLeaveThePresetUnmodified)
{
    TestController& controller = CreateInitialized();
    ASSERT_TRUE(FlushMessageThread());
    JuceVelquinLib::IPresetManager& presets = *controller.GetPresetManager();
    ASSERT_FALSE(presets.IsModified());
    const ParamID depth = Id(controller, "Depth");
    const ParamID macro = Id(controller, "Macro1");
    std::thread destination;
    {
        // The message thread waits, as during the hand-over.
        const WrapperLib::ScopedMessageThreadAccess handOver;
        std::thread([&] { controller.SetParamValue(WrapperLib::kOriginHost, macro, ParamValue(0.6f)); }).join();
        destination = std::thread([&] { controller.setParamNormalized(depth, 0.3); });
        // The host's value is set; its arrival waits for the message thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (controller.getParamNormalized(depth) != 0.3 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(controller.getParamNormalized(depth), 0.3);
    }
    destination.join();
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FALSE(presets.IsModified());
    EXPECT_FLOAT_EQ(controller.GetParamFloat(depth), 0.3f);
}

// The host moves the macro away, then sets Depth, Mix and the macro back in one go, as a host restores its
// values, and its next block brings them: that block sounds as one where nothing moved, and the controller
// holds the values the host set, not Depth and Mix less the macro's old offset.
TEST_F(ControllerMapping, ValuesSetBackWithTheirMacroSoundAndStayAsTheHostSetThem)
{
    TestController& still = Ready();
    const std::vector<float> reference = Render(still, [](int, MixerTest::HostParamChanges&) {});
    TestController& moved = Ready();
    const ParamID depth = Id(moved, "Depth");
    const ParamID mix = Id(moved, "Mix");
    const ParamID macro = Id(moved, "Macro1");
    const double depthBefore = moved.getParamNormalized(depth);
    const double mixBefore = moved.getParamNormalized(mix);
    ASSERT_EQ(moved.setParamNormalized(macro, 0.3), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_NE(moved.getParamNormalized(depth), depthBefore);
    for (const auto& [id, value] : {std::pair{depth, depthBefore}, std::pair{mix, mixBefore}, std::pair{macro, 0.0}})
        ASSERT_EQ(moved.setParamNormalized(id, value), kResultOk);
    const std::vector<float> rendered = Render(moved, [&](int b, MixerTest::HostParamChanges& list) {
        if (b != 0)
            return;
        list.Add(depth, 0, depthBefore);
        list.Add(mix, 0, mixBefore);
        list.Add(macro, 0, 0.0);
    });
    ASSERT_EQ(rendered.size(), reference.size());
    const auto parted = std::mismatch(rendered.begin(), rendered.end(), reference.begin());
    EXPECT_TRUE(parted.first == rendered.end()) << "the renders part at sample " << (parted.first - rendered.begin());
    {
        // The drain's tick, as its timer runs it.
        WrapperLib::ScopedMessageThreadAccess access;
        moved.GetProcessDataManager()->timerCallback();
    }
    EXPECT_DOUBLE_EQ(moved.getParamNormalized(depth), depthBefore);
    EXPECT_DOUBLE_EQ(moved.getParamNormalized(mix), mixBefore);
    EXPECT_DOUBLE_EQ(moved.getParamNormalized(macro), 0.0);
}

TEST_F(ControllerMapping, TsanAudioThreadAllocatesNothingWhileMappingsAreEdited)
{
    TestController& controller = Ready();
    const ParamID macro = Id(controller, "Macro1");
    std::atomic<bool> counting{false};
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> allocations{0};
    std::thread audio([&] {
        MixerTest::HostBlock block(256);
        for (std::size_t n = 0; !stop.load(); ++n)
        {
            FillSine(block, n * 256);
            MixerTest::HostParamChanges list;
            // Sample-accurate points: each gives its own destination values.
            list.Add(macro, 0, (n % 4) / 4.0);
            list.Add(macro, 128, (n % 3) / 3.0);
            block.data.inputParameterChanges = &list;
            const bool count = counting.load();
            EngineTest::CountAllocations scope;
            controller.process(block.data);
            if (count)
                allocations += scope.Count();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    counting.store(true);
    const std::int32_t destinations[] = {IdOf(controller, "Feedback"), IdOf(controller, "Depth"),
                                         IdOf(controller, "LFO_Rate")};
    for (int i = 0; i < 60; ++i)
    {
        {
            WrapperLib::ScopedMessageThreadAccess access;
            controller.GetMappingMgr()->SetMapping(macro, destinations[i % 3], 0);
            controller.SetParamValue(WrapperLib::kOriginEdit, static_cast<std::uint32_t>(IdOf(controller, "Macro1_Amount2")),
                                     ParamValue((i % 5) / 4.f));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    counting.store(false);
    stop.store(true);
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    ASSERT_TRUE(FlushMessageThread());
}

// A busy GUI stalls the message thread: the output queues fill and the engine record's tables overflow
// while nobody drains. The audio thread neither allocates nor locks nor logs; it counts what it drops, and
// the drain tick reports each kind once, with its count, when the message thread is back.
TEST_F(ControllerMapping, TsanAudioThreadNeitherAllocatesNorLocksWhileTheMessageThreadStalls)
{
    TestController& controller = Ready();
    CaptureLog("process error\nmidi error\n");
    const ParamID macro = Id(controller, "Macro1");
    constexpr int kWarmUp = 20;
    constexpr int kStalled = 800; // more engine outputs (one a block) than the parameter output queue holds
    // More notes than the engine record takes.
    constexpr std::size_t kNotes = WrapperLib::ProcessDataSizes::kEngineMidiInput + 100;
    EngineTest::FakeEventList notes;
    for (std::size_t i = 0; i < kNotes; ++i)
        notes.NoteOn(0, static_cast<std::int16_t>(i % 128), 0.5f, static_cast<std::int32_t>(i % 256));
    MixerTest::HostBlock host(256);
    for (int n = 0; n < kWarmUp; ++n)
    {
        FillSine(host, static_cast<std::size_t>(n) * 256);
        MixerTest::HostParamChanges list;
        list.Add(macro, 0, (n % 4) / 4.0);
        host.data.inputParameterChanges = &list;
        controller.process(host.data);
    }
    ASSERT_TRUE(FlushMessageThread());
    const std::uint64_t droppedBefore =
        controller.GetProcessDataManager()->GetDrops().Total(WrapperLib::AudioThreadDrops::kParamOutputQueueFull);

    std::uint64_t allocations = 0;
    std::uint64_t locks = 0;
    {
        WrapperLib::ScopedMessageThreadAccess stall;
        // Host changes are made before the counting starts, as a host's own lists are.
        std::vector<MixerTest::HostParamChanges> lists(kStalled);
        for (int n = 0; n < kStalled; ++n)
        {
            lists[static_cast<std::size_t>(n)].Add(macro, 0, (n % 4) / 4.0);
            lists[static_cast<std::size_t>(n)].Add(macro, 128, (n % 3) / 3.0);
        }
        host.data.inputEvents = &notes;
        std::thread audio([&] {
            EngineTest::CountAllocations scope;
            for (int n = 0; n < kStalled; ++n)
            {
                FillSine(host, static_cast<std::size_t>(kWarmUp + n) * 256);
                host.data.inputParameterChanges = &lists[static_cast<std::size_t>(n)];
                controller.process(host.data);
            }
            allocations = scope.Count();
            locks = scope.Locks();
        });
        audio.join();
        EXPECT_FALSE(mLog->Contains("No more space available")) << "logged on the audio thread";
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);

    const WrapperLib::AudioThreadDrops& drops = controller.GetProcessDataManager()->GetDrops();
    EXPECT_GT(drops.Total(WrapperLib::AudioThreadDrops::kParamOutputQueueFull), droppedBefore);
    EXPECT_GE(drops.Total(WrapperLib::AudioThreadDrops::kMidiInputFull), std::uint64_t{100} * kStalled);
    // The drain tick reports once the message thread runs again: one line per kind.
    for (int i = 0; i < 200 && !mLog->Contains("No more space available in the parameter output queue: "); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(FlushMessageThread());
    const std::vector<std::string> lines = mLog->Lines();
    const auto linesWith = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(linesWith("No more space available in the parameter output queue: "), 1) << AllLog();
    EXPECT_EQ(linesWith("too many midi messages in input, overflow, some message are ignored: "), 1) << AllLog();
}

TEST_F(ControllerMapping, MacroAndReassignedDestinationSurviveTheHostState)
{
    TestController& source = Ready();
    {
        WrapperLib::ScopedMessageThreadAccess access;
        source.GetMappingMgr()->SetMapping(Id(source, "Macro1"), IdOf(source, "Feedback"), 0);
    }
    ASSERT_EQ(source.setParamNormalized(Id(source, "Feedback"), 0.1), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_EQ(source.setParamNormalized(Id(source, "Macro1"), 0.4), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    TestController& target = Restored(source);
    EXPECT_EQ(Destinations(target, "Macro1"),
              (std::vector<std::uint32_t>{Id(target, "Feedback"), Id(target, "Mix")}));
    EXPECT_FLOAT_EQ(target.GetParamFloat(Id(target, "Macro1")), 0.4f);
    EXPECT_NEAR(target.GetParamFloat(Id(target, "Feedback")), 0.5f, 1e-6);

    // The same macro ramp from there sounds the same in both: no jump of the base values. The source first
    // plays what its host set, as a host does.
    const auto ramp = [](int b) { return 0.4 + 0.6 * Ramp(b); };
    const std::vector<float> saved = Render(source, [&](int b, MixerTest::HostParamChanges& list) {
        if (b == 0)
            list.Add(Id(source, "Feedback"), 0, 0.1);
        list.Add(Id(source, "Macro1"), 0, ramp(b));
    });
    const std::vector<float> restored = Render(target, [&](int b, MixerTest::HostParamChanges& list) {
        list.Add(Id(target, "Macro1"), 0, ramp(b));
    });
    ASSERT_EQ(saved.size(), restored.size());
    const auto parted = std::mismatch(saved.begin(), saved.end(), restored.begin());
    EXPECT_TRUE(parted.first == saved.end()) << "the renders part at sample " << (parted.first - saved.begin());
}

// A mapping source clicked in the macro assignment mode logs what it drives before it is selected.
TEST_F(ControllerMapping, AClickedSourceInTheAssignmentModePrintsItsMappingState)
{
    TestController& controller = CreateInitialized();
    WrapperLib::ScopedMessageThreadAccess access;
    LogCapture log("LogInRelease 1\nparameters debug\n");
    const auto click = [&](const char* name) {
        testing::internal::CaptureStdout();
        controller.SetLastSelectedParameterId(IdOf(controller, name), false, false, nullptr);
        return testing::internal::GetCapturedStdout();
    };
    // The captured log also writes its lines to the console: a line of the print's own would start with it.
    const auto printed = [](const std::string& out) {
        return out.rfind("ParamName:", 0) == 0 || out.find("\nParamName:") != std::string::npos;
    };
    const std::string line = "ParamName: Macro1 mappable : 1";
    EXPECT_FALSE(printed(click("Macro1"))); // no assignment mode
    EXPECT_EQ(log.Matching(line).size(), 0u);
    // Macro assignment: a click selects the source (hardware assignment gives it a target instead).
    controller.SetParamValue(WrapperLib::kOriginEdit, Id(controller, "MacroAssignIndex"), ParamValue(0.5f));
    // Logged, never printed on the host's output.
    EXPECT_FALSE(printed(click("Macro1")));
    EXPECT_EQ(log.Matching(line).size(), 1u);
}

// Out of the box each macro moves something audible: a render with the macro ramped is not the render
// without it.
TEST_F(ControllerMapping, EachMacroRampedOutOfTheBoxChangesTheSound)
{
    TestController& still = Ready();
    const std::vector<float> plain = Render(still, [](int, MixerTest::HostParamChanges&) {});
    for (const char* macro : {"Macro1", "Macro2"})
    {
        TestController& moved = Ready();
        const std::vector<float> ramped = Render(moved, [&](int b, MixerTest::HostParamChanges& list) {
            list.Add(Id(moved, macro), 0, Ramp(b));
        });
        ASSERT_EQ(ramped.size(), plain.size());
        EXPECT_FALSE(ramped == plain) << macro << " ramped sounds as its absence";
        ASSERT_TRUE(FlushMessageThread());
    }
}

// Depth at 0.645 with Macro1 raised to 0.728 holds Depth and Mix at their ends; lowered again they come back
// to 0.645 and 0.5, in the same instance and in one restored from its state. A state whose base values are
// none (as from before they were kept) takes them from the values, as before.
TEST_F(ControllerMapping, DestinationsAMacroHoldsAtAnEndKeepTheirBasesThroughTheHostState)
{
    TestController& source = Ready();
    ASSERT_EQ(source.setParamNormalized(Id(source, "Depth"), 0.645), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_EQ(source.setParamNormalized(Id(source, "Macro1"), 0.728), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_FLOAT_EQ(source.GetParamFloat(Id(source, "Depth")), 1.f);
    ASSERT_FLOAT_EQ(source.GetParamFloat(Id(source, "Mix")), 1.f);
    TestController& target = Restored(source);
    EXPECT_FLOAT_EQ(target.GetParamFloat(Id(target, "Depth")), 1.f);
    for (TestController* controller : {&source, &target})
    {
        ASSERT_EQ(controller->setParamNormalized(Id(*controller, "Macro1"), 0.0), kResultOk);
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_NEAR(controller->GetParamFloat(Id(*controller, "Depth")), 0.645f, 1e-6)
            << (controller == &source ? "in the same instance" : "restored");
        EXPECT_NEAR(controller->GetParamFloat(Id(*controller, "Mix")), 0.5f, 1e-6)
            << (controller == &source ? "in the same instance" : "restored");
    }

    // Without kept base values the state still loads; the bases are the values less the offset.
    ASSERT_EQ(source.setParamNormalized(Id(source, "Macro1"), 0.728), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    {
        WrapperLib::ScopedMessageThreadAccess access;
        for (const char* name : {"Macro1_Base1", "Macro1_Base2"})
            source.SetParamValue(WrapperLib::kOriginHostState, static_cast<std::uint32_t>(IdOf(source, name)),
                                 ParamValue(-1.f));
    }
    TestController& older = Restored(source);
    ASSERT_EQ(older.setParamNormalized(Id(older, "Macro1"), 0.0), kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_NEAR(older.GetParamFloat(Id(older, "Depth")), 1.f - 0.728f, 1e-6);
    EXPECT_NEAR(older.GetParamFloat(Id(older, "Mix")), 1.f - 0.728f, 1e-6);
}

// The editor's selectors of the macros' positions: built with the editor, each shows its destination; a
// choice from its menu points the position elsewhere, and the host state keeps the choice.
TEST_F(ControllerMapping, SelectorsShowAndChangeTheMacrosDestinations)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <param-selector title="M1D1" x="0" y="0" w="120" h="24" param="Macro1" mapping-index="0"/>
    <param-selector title="M1D2" x="0" y="30" w="120" h="24" param="Macro1" mapping-index="1"/>
    <param-selector title="M2D1" x="0" y="60" w="120" h="24" param="Macro2" mapping-index="0"/>
    <param-selector title="M2D2" x="0" y="90" w="120" h="24" param="Macro2" mapping-index="1"/>
  </components>
</rootnode>)");
    TestController& controller = Ready();
    const auto selector = [&](const char* name) {
        return dynamic_cast<WrapperLib::ParamSelector*>(controller.GetSlot0Builder()->GetContext().FindComponent(name));
    };
    const auto displayName = [&](const char* name) {
        return controller.GetParamDescProxy().GetDescriptorFromParamId(static_cast<std::uint32_t>(IdOf(controller, name))).mDisplayName;
    };
    {
        WrapperLib::ScopedMessageThreadAccess access;
        // As the controller opens its editor.
        controller.GetMappingMgr()->SetViewLoading(true);
        ASSERT_TRUE(controller.BuildGui(false)) << controller.GetSlot0Builder()->GetLastError();
        controller.GetMappingMgr()->SetViewLoading(false);
        for (const auto& [title, name] : std::vector<std::pair<const char*, const char*>>{
                 {"M1D1", "Depth"}, {"M1D2", "Mix"}, {"M2D1", "LFO_Rate"}, {"M2D2", "Feedback"}})
        {
            ASSERT_NE(selector(title), nullptr) << title;
            EXPECT_EQ(selector(title)->GetText(), displayName(name)) << title;
            // Its arrow shows that the position points somewhere, the macro's name refreshed after it.
            EXPECT_TRUE(selector(title)->GetMappedState()) << title;
        }

        // Macro1's second position to Feedback, from its menu.
        WrapperLib::ParamSelector* second = selector("M1D2");
        const juce::PopupMenu menu = second->BuildMenu();
        int feedback = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text.toStdString() == displayName("Feedback"))
                feedback = it.getItem().itemID;
        ASSERT_NE(feedback, 0);
        second->HandleMenuResult(feedback);
        EXPECT_EQ(second->GetText(), displayName("Feedback"));
    }
    EXPECT_EQ(Destinations(controller, "Macro1"),
              (std::vector<std::uint32_t>{Id(controller, "Depth"), Id(controller, "Feedback")}));

    TestController& target = Restored(controller);
    EXPECT_EQ(Destinations(target, "Macro1"),
              (std::vector<std::uint32_t>{Id(target, "Depth"), Id(target, "Feedback")}));
}

} // namespace
} // namespace Velquin::Testing
