// The host's state through the controller: what getState writes restores another instance, and what is
// not a state changes nothing.
#include "ControllerTestSupport.h"
#include "HostStateTestSupport.h"

#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/HostState.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::LogCapture;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::TestController;
using Velquin::Testing::TestHostApplication;
using Velquin::Testing::TestStream;

namespace {

// Saves the state of one controller, restores it into another and checks what arrives, on which
// thread and in what order. SavedState supplies most of the bytes from a source instance with a
// chosen Mix and modified flag, and the tests hand them to setState of a fresh target. Some checks
// follow setState directly and prove that it has applied the state by then; others first call
// FlushMessageThread, to catch values that land late. Instances with a host context of their own
// are destroyed before that context goes.
class ControllerState : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        CaptureLog("state notice\n");
    }

    // The state of a controller whose Mix was set to mix, after edit.
    std::string SavedState(float mix, bool modified, const std::function<void(TestController&)>& edit = {})
    {
        TestController& source = CreateInitialized();
        const auto id = static_cast<std::uint32_t>(IdOf(source, "Mix"));
        if (edit)
            edit(source);
        // Mix is set after the caller's edit, so an edit that touches other parameters cannot
        // leave Mix at anything but the requested value.
        EXPECT_TRUE(source.SetParamValue(kOriginEdit, id, ParamValue(mix)));
        EXPECT_TRUE(FlushMessageThread());
        // The flag is set after the flush and directly before saving, so work that the edits
        // posted cannot change it again before getState reads it.
        source.GetPresetManager()->SetModified(modified);
        TestStream stream;
        EXPECT_EQ(source.getState(&stream), Steinberg::kResultOk) << AllLog();
        return stream.Bytes();
    }
};

TEST_F(ControllerState, StateOfOneInstanceRestoresAnotherOnTheMessageThread)
{
    for (const bool modified : {false, true})
    {
        SCOPED_TRACE(modified);
        const std::string saved = SavedState(0.25f, modified);
        TestController& target = CreateInitialized();
        const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
        // A target that already stood at 0.25 would pass the later check without restoring
        // anything.
        ASSERT_NE(target.GetParamFloat(mix), 0.25f);

        TestStream stream(saved);
        ASSERT_EQ(target.setState(&stream), Steinberg::kResultOk) << AllLog();
        ASSERT_TRUE(FlushMessageThread());

        EXPECT_FLOAT_EQ(target.GetParamFloat(mix), 0.25f) << AllLog();
        const JuceVelquinLib::PresetData current = target.GetPresetManager()->GetCurrentPreset();
        // The restored preset does not keep the name of the source's preset: name and pack both
        // become kStateName, which marks it as coming from a state.
        EXPECT_EQ(current.mId.mName, kStateName);
        EXPECT_EQ(current.mId.mPack, kStateName);
        EXPECT_EQ(target.GetPresetManager()->IsModified(), modified);
        EXPECT_FALSE(target.GetControllerState().mStateLoading.load());
    }
}

TEST_F(ControllerState, AFreshInstancesStateKeepsVersionedValues)
{
    // Depth's meaning changed between versions: a state must say it holds this version's values.
    const std::string saved = SavedState(0.25f, false, [](TestController& source) {
        source.SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(source, "Depth")), ParamValue(0.2f));
    });
    TestController& target = CreateInitialized();
    TestStream stream(saved);
    ASSERT_EQ(target.setState(&stream), Steinberg::kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_NEAR(target.GetParamFloat(static_cast<std::uint32_t>(IdOf(target, "Depth"))), 0.2f, 1e-6f);
}

// Presets and states written before the knobs had tips hold no regions: every knob then has none, whatever
// the preset before had, and nothing of it is an error.
TEST_F(ControllerState, OlderPresetsAndStatesWithoutTipsLoadWithNone)
{
    const std::vector<std::string> tips = {"Rate Tip", "Depth Tip", "Mix Tip", "Macro1 Tip", "Macro2 Tip"};
    TestController& controller = CreateInitialized();
    ASSERT_TRUE(FlushMessageThread());
    // Reads a tip's raw bytes as two floats. Any other size gives an empty vector, so a missing or
    // wrongly sized value fails the comparison instead of being read past its end. The copy also
    // avoids relying on the alignment of the raw pointer.
    const auto region = [&](const std::string& name) {
        std::uint32_t size = 0;
        const void* data = nullptr;
        controller.GetParamValueRaw(static_cast<std::uint32_t>(IdOf(controller, name)), size, data);
        std::vector<float> bounds;
        if (size == 2 * sizeof(float))
        {
            bounds.resize(2);
            std::memcpy(bounds.data(), data, size);
        }
        return bounds;
    };
    // Gives all five tips the region 0.2 to 0.6 and confirms one of them. It runs again before
    // each load, because otherwise the second load would find the empty regions left by the first
    // and prove nothing.
    const auto giveTips = [&] {
        const float bounds[2] = {0.2f, 0.6f};
        for (const std::string& name : tips)
            ASSERT_TRUE(controller.SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(controller, name)),
                                                 ParamValue(bounds, sizeof(bounds))))
                << name;
        ASSERT_TRUE(FlushMessageThread());
        ASSERT_EQ(region("Depth Tip"), (std::vector<float>{0.2f, 0.6f}));
    };

    // What this version writes of a preset with tips, less the regions, is what an older one wrote.
    giveTips();
    TestStream written;
    ASSERT_EQ(controller.getState(&written), Steinberg::kResultOk);
    JuceVelquinLib::PresetData older;
    TestStream reading(written.Bytes());
    ReadStateFromStream(older, &reading);
    for (const std::string& name : tips)
        ASSERT_EQ(older.mStringValues.erase(name), 1u) << name;
    older.mId.mPack = "Stereo";
    older.mId.mName = "Older";
    const std::string file = mEnv.Path("Older");
    // The preset file is written before PrepareHostState gets the same object, so the file still
    // holds the preset as named above and only the stream holds it in the form of a host state.
    ASSERT_TRUE(JuceVelquinLib::PresetData::WritePresetFile(file, older));
    PrepareHostState(older, false, {});
    TestStream state;
    ASSERT_TRUE(WriteStateToStream(&state, older));

    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"state",
         [&] {
             TestStream stream(state.Bytes());
             EXPECT_EQ(controller.setState(&stream), Steinberg::kResultOk);
         }},
        {"preset file",
         [&] {
             JuceVelquinLib::PresetData read;
             ASSERT_TRUE(JuceVelquinLib::PresetData::ReadPresetFile(file, read, false, true));
             // A preset load is message-thread work (the browser's); off it, its values would hop to the
             // drainer while the load still reads them.
             ScopedMessageThreadAccess access;
             EXPECT_TRUE(controller.GetPresetManager()->Load(read, 0));
         }},
    };
    for (const auto& [what, load] : loads)
    {
        SCOPED_TRACE(what);
        giveTips();
        // Error levels are captured here as well as the notices, since the check at the end of the
        // round counts error lines and would otherwise have nothing to see.
        CaptureLog("state notice\ngui error\nbrowser error\ndatabase error\n");
        load();
        ASSERT_TRUE(FlushMessageThread());
        for (const std::string& name : tips)
            EXPECT_EQ(region(name), (std::vector<float>{-1.0f, -1.0f})) << name;
        EXPECT_EQ(CountLog(LogCapture::LevelField(CLog::kError)), 0u) << AllLog();
    }
}

TEST_F(ControllerState, AStateIsAppliedBeforeSetStateReturnsEvenWhileTheMessageThreadIsBusy)
{
    const std::string saved = SavedState(0.25f, true);
    TestController& target = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
    TestStream again;
    // The message thread is busy for a while: setState waits for it, then applies the state itself.
    juce::WaitableEvent busy;
    std::atomic<bool> handlerDone{false};
    juce::MessageManager::callAsync([&] {
        busy.signal();
        juce::Thread::sleep(200);
        handlerDone = true;
    });
    // Waits until the handler has really started. Without this, setState could run before the
    // message thread is occupied, and the test would not cover the waiting at all.
    ASSERT_TRUE(busy.wait(10000));
    TestStream stream(saved);
    EXPECT_EQ(target.setState(&stream), Steinberg::kResultOk);
    // No flush stands between setState and these checks on purpose: it would hide a state that is
    // merely queued. The flag is set at the end of the 200 ms sleep, so finding it true shows that
    // setState did not return before the handler was through.
    EXPECT_TRUE(handlerDone.load()) << "the state waits for the message thread, not the other way round";
    EXPECT_FLOAT_EQ(target.GetParamFloat(mix), 0.25f);
    EXPECT_DOUBLE_EQ(target.getParamNormalized(mix), 0.25);
    EXPECT_EQ(target.getState(&again), Steinberg::kResultOk);

    // The saved copy restores the same instance state elsewhere, before setState returns too.
    TestController& third = CreateInitialized();
    TestStream copy(again.Bytes());
    ASSERT_EQ(third.setState(&copy), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(third.GetParamFloat(mix), 0.25f);
    EXPECT_TRUE(third.GetPresetManager()->IsModified());
}

TEST_F(ControllerState, WhatIsNotAStateLeavesTheInstanceAsItWas)
{
    // A real state is needed for the truncated case: its first half begins like a valid archive
    // and then breaks off, unlike the garbage, which is wrong from the first byte.
    const std::string saved = SavedState(0.25f, false);
    struct Case
    {
        const char* label;
        std::string bytes;
        Steinberg::tresult result;
    } const cases[] = {
        {"garbage", "this is not a preset archive", Steinberg::kResultFalse},
        {"truncated", saved.substr(0, saved.size() / 2), Steinberg::kResultFalse},
        {"empty", "", Steinberg::kResultOk},
    };
    TestController& target = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
    const float before = target.GetParamFloat(mix);
    // The id is compared as well as the value, because a failed load could leave Mix alone and
    // still replace the current preset.
    const JuceVelquinLib::PresetDataId idBefore = target.GetPresetManager()->GetCurrentPreset().mId;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestStream stream(c.bytes);
        EXPECT_EQ(target.setState(&stream), c.result);
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_EQ(target.GetParamFloat(mix), before);
        EXPECT_EQ(target.GetPresetManager()->GetCurrentPreset().mId.ToString(), idBefore.ToString());
        EXPECT_FALSE(target.mHostState.HasState());
    }
    EXPECT_EQ(target.setState(nullptr), Steinberg::kResultOk);
    // Every state with bytes counts, whether it could be read or not.
    auto* presets = dynamic_cast<PresetManager*>(target.GetPresetManager());
    ASSERT_NE(presets, nullptr);
    // The garbage and the truncated state make two. The empty stream and the null stream bring no
    // bytes and are not counted.
    EXPECT_EQ(presets->GetStatistics().at("Session").at("SetState"), "2");
}

// A state holding non-finite values leaves none in the parameters, and none goes back to the host.
TEST_F(ControllerState, NonFiniteValuesOfAStateAreClamped)
{
    // The state is unpacked and packed again by hand, since non-finite numbers have to get into an
    // otherwise valid archive without passing through a controller's parameters.
    JuceVelquinLib::PresetData state;
    {
        const std::string saved = SavedState(0.25f, false);
        std::istringstream in(saved);
        JuceVelquinLib::PresetData::ReadFromStream(state, in);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    state.mValues["MIDI Channel"] = nan;
    state.mValues["Mix"] = inf;

    TestController& target = CreateInitialized();
    TestStream stream(Velquin::Testing::ArchiveOf(state));
    ASSERT_EQ(target.setState(&stream), Steinberg::kResultOk) << AllLog();
    ASSERT_TRUE(FlushMessageThread());
    // NaN has no nearest bound and ends as 0, while positive infinity is cut to the upper end, 1.
    EXPECT_FLOAT_EQ(target.GetParamFloat(static_cast<std::uint32_t>(IdOf(target, "MIDI Channel"))), 0.0f);
    EXPECT_FLOAT_EQ(target.GetParamFloat(static_cast<std::uint32_t>(IdOf(target, "Mix"))), 1.0f);

    TestStream saved;
    ASSERT_EQ(target.getState(&saved), Steinberg::kResultOk);
    JuceVelquinLib::PresetData written;
    std::istringstream in(saved.Bytes());
    JuceVelquinLib::PresetData::ReadFromStream(written, in);
    // All written values are checked, not just the two that were spoiled, so a non-finite value
    // that spread to another parameter would be found too.
    for (const auto& [name, value] : written.mValues)
        EXPECT_TRUE(std::isfinite(value)) << name;
}

TEST_F(ControllerState, AbletonLiveIsSentEveryParameterBeforeEachState)
{
    struct Case
    {
        const char* label;
        int kind;
        const char16_t* hostName;
        bool resent;
    } const cases[] = {
        {"Live 6", kHostAbletonLive6, nullptr, true},
        {"Live", kHostAbletonLive, nullptr, true},
        {"Audition", kHostAdobeAudition, nullptr, false},
        {"unknown host", kHostUnknown, nullptr, false},
        {"Live through the VST2 entry", kHostAbletonLive, u"VST2 Wrapper", false},
        {"Live through the AU wrapper", kHostAbletonLive8, u"VST3-AU Wrapper", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::unique_ptr<TestHostApplication> host;
        if (c.hostName)
            host = std::make_unique<TestHostApplication>(c.hostName);
        TestController& controller = CreateInitialized(host.get());
        // The kind is set by hand after initialization, so the result depends on what getState
        // sees at the time of the call. The cases with a host name show that the kind alone is not
        // enough: behind a VST2 or AU wrapper nothing is sent.
        controller.mHostKind = c.kind;
        ASSERT_TRUE(controller.SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(controller, "Mix")),
                                             ParamValue(0.25f)));
        ASSERT_TRUE(FlushMessageThread());

        RecordingComponentHandler handler;
        // The handler is attached only after the edit of Mix has been flushed, so what it records
        // comes from getState.
        controller.setComponentHandler(&handler);
        TestStream stream;
        EXPECT_EQ(controller.getState(&stream), Steinberg::kResultOk);
        // The handler is a local object and must be detached before the round ends, or the
        // controller would keep a pointer to it while being destroyed.
        controller.setComponentHandler(nullptr);

        const auto edits = handler.Edits();
        if (!c.resent)
        {
            EXPECT_TRUE(edits.empty());
        }
        else
        {
            // Every host parameter, in the order of the list, with its current value.
            ASSERT_EQ(edits.size(), static_cast<std::size_t>(controller.getParameterCount()));
            // Mismatches are summed and checked once, so a wrong order gives one failure instead
            // of one per parameter. An entry counts as wrong if its kind, its id or its value
            // differs from the parameter at the same index.
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < edits.size(); ++i)
            {
                Steinberg::Vst::ParameterInfo info{};
                controller.getParameterInfo(static_cast<Steinberg::int32>(i), info);
                wrong += edits[i].mKind != 'p' || edits[i].mId != info.id ||
                         edits[i].mValue != controller.getParamNormalized(info.id);
            }
            EXPECT_EQ(wrong, 0u);
        }
        // The controller goes first: host was declared before it in this scope and is freed at the
        // end of the round, while the controller was initialized with it.
        Destroy(controller);
    }
}

// The AAX wrapper sends each state twice: the first of each pair is dropped, and so is the state it sends
// on start-up, which is the unmodified initial preset.
TEST_F(ControllerState, AaxFirstOfEachPairAndTheDefaultStateAreIgnored)
{
    TestHostApplication aax(u"Velquin AAX Wrapper");
    struct Case
    {
        const char* label;
        bool modified;
        bool stateIsInitialPreset;
        bool applied;
    } const cases[] = {
        {"another preset", false, false, true},
        {"the initial preset", false, true, false},
        {"the initial preset, modified", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string saved = SavedState(0.25f, c.modified);
        TestController& target = CreateInitialized(&aax);
        // Restored states go by kStateName for both name and pack. Giving the initial preset the
        // same two names makes the incoming state look like the one that is sent on start-up.
        if (c.stateIsInitialPreset)
        {
            target.mInitialPreset.mId.mName = kStateName;
            target.mInitialPreset.mId.mPack = kStateName;
        }
        const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
        const float before = target.GetParamFloat(mix);

        TestStream first(saved);
        EXPECT_EQ(target.setState(&first), Steinberg::kResultOk);
        ASSERT_TRUE(FlushMessageThread());
        EXPECT_EQ(target.GetParamFloat(mix), before);
        // A dropped state must not stay behind as pending either, or a later getState could answer
        // with it.
        EXPECT_FALSE(target.mHostState.HasState());

        TestStream second(saved);
        EXPECT_EQ(target.setState(&second), Steinberg::kResultOk);
        ASSERT_TRUE(FlushMessageThread());
        // The second state passes the pair rule in all three cases. It is then dropped only if it
        // names the initial preset and is unmodified, which is the middle case; the modified flag
        // alone is enough to let the third one through.
        EXPECT_EQ(target.GetParamFloat(mix), c.applied ? 0.25f : before);
        Destroy(target); // before its host context goes
    }
    // The log runs through all rounds without being cleared: three rounds drop one first state
    // each, and one round also drops its second.
    EXPECT_EQ(CountLog("[PROTOOLS] Do not process this state (aax send states in double)"), 3u);
    EXPECT_EQ(CountLog("[PROTOOLS] Do not process the default state send on init"), 1u);
}

// The hardware controller that a state names becomes the current one, and the controller choice follows;
// the standalone shell keeps its own, and a state that names none changes nothing.
TEST_F(ControllerState, StateRestoresItsHardwareController)
{
    // The file has to exist before the controllers are created. It makes Pad the default, so a
    // target starts on Pad and only a change to Keys can show that the state had an effect.
    mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><defaultcontroller name=\"Pad\"/>"
                   "<controller name=\"Keys\" midiname=\"Keys Out\"/><controller name=\"Pad\" midiname=\"Pad Out\"/>"
                   "<defaultmidiconfig name=\"Pad\"/><midiconfig name=\"Pad\"/><midiconfig name=\"Keys\"/>"
                   "</rootnode>\n");
    // Builds the edit for SavedState. The inner function keeps its own copy of the name, because
    // it is called after the outer one has returned. An empty name is stored with size 0 and
    // stands for a state that names no controller.
    const auto naming = [](const std::string& name) {
        return [name](TestController& source) {
            const auto id = static_cast<std::uint32_t>(IdOf(source, "MidiControllerName"));
            EXPECT_TRUE(source.SetParamValue(kOriginEdit, id, ParamValue(name.data(), name.size())));
        };
    };
    struct Case
    {
        const char* label;
        const char16_t* hostName;
        std::string stateController;
        std::string expected;
        float expectedChoice; // item 1 of "Pad", "Keys", "Pad"
    } const cases[] = {
        {"plug-in", nullptr, "Keys", "Keys", 0.5f},
        {"standalone shell", u"Standalone Velquin", "Keys", "Pad", 0.f},
        {"no controller named", nullptr, "", "Pad", 0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string saved = SavedState(0.25f, false, naming(c.stateController));
        std::unique_ptr<TestHostApplication> host;
        if (c.hostName)
            host = std::make_unique<TestHostApplication>(c.hostName);
        TestController& target = CreateInitialized(host.get());
        // Saving and initializing may log too, so the log is emptied here and the count below
        // covers setState alone.
        mLog->Clear();
        TestStream stream(saved);
        ASSERT_EQ(target.setState(&stream), Steinberg::kResultOk);
        ASSERT_TRUE(FlushMessageThread());

        // The output manager, the controller's configuration and the choice parameter hold the
        // name separately, so all three are compared to show that they moved together.
        EXPECT_EQ(target.mOutputMidiManager->GetCurrentControllerName(), c.expected);
        EXPECT_EQ(target.GetCurrentControllerConfigName(), c.expected);
        const auto choice = static_cast<std::uint32_t>(IdOf(target, "MIDI Controller"));
        EXPECT_FLOAT_EQ(target.GetParamFloat(choice), c.expectedChoice);
        EXPECT_EQ(CountLog("Reset the midi controller config to Keys for state except for standalone"),
                  c.expected == "Keys" ? 1u : 0u);
        Destroy(target);
    }
}

} // namespace

namespace {

TEST_F(ControllerState, StatesTsanRestoredOnAHostThreadWhileAnotherSetsValues)
{
    const std::string low = SavedState(0.25f, false);
    const std::string high = SavedState(0.75f, false);
    // Both states are saved before the target exists and before any thread starts, so the threads
    // meet only in the target.
    TestController& target = CreateInitialized();
    const auto mix = static_cast<std::uint32_t>(IdOf(target, "Mix"));
    const auto depth = static_cast<std::uint32_t>(IdOf(target, "Depth"));
    std::atomic<bool> done{false};
    // Automation of another parameter on one host thread ...
    std::thread automation([&] {
        // Runs until told to stop and steps Depth through 0.00 to 0.99, so automation is still
        // arriving during every restore. It never touches Mix, which leaves the restored state as
        // the only source of that value.
        for (int i = 0; !done.load(); ++i)
            target.setParamNormalized(depth, static_cast<double>(i % 100) / 100.0);
    });
    // ... while another restores states and reads each one back at once.
    int stale = 0;
    std::thread restorer([&] {
        for (int i = 0; i < 20; ++i)
        {
            TestStream stream(i % 2 ? high : low);
            EXPECT_EQ(target.setState(&stream), Steinberg::kResultOk);
            // The exact comparison is sound because 0.25 and 0.75 have exact binary forms, so
            // float and double agree. Even rounds restore low and odd ones high; the last round is
            // 19, which is why Mix must end at 0.75.
            stale += target.getParamNormalized(mix) == (i % 2 ? 0.75 : 0.25) ? 0 : 1;
        }
    });
    restorer.join();
    // The stop flag comes after the join of the restoring thread, so the automation covers all
    // twenty restores.
    done = true;
    automation.join();
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(stale, 0);
    EXPECT_FLOAT_EQ(target.GetParamFloat(mix), 0.75f);
}

TEST_F(ControllerState, HostValuesSetBeforeTsanAStateNeverLandAfterIt)
{
    // As a host's state test does: values set from another thread, the state restored at once, every
    // parameter read back, then read again once the message thread has caught up.
    TestController& target = CreateInitialized();
    std::vector<std::uint32_t> ids;
    for (const char* name : {"LFO_Rate", "LFO_Waveform", "Depth", "Mix", "Feedback", "Macro1", "Macro2"})
    {
        ASSERT_NE(IdOf(target, name), -1) << name;
        ids.push_back(static_cast<std::uint32_t>(IdOf(target, name)));
    }
    const std::vector<double> values = {0.3, 0.5, 0.2, 0.7, 0.4, 0.1, 0.6};
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        ASSERT_EQ(target.setParamNormalized(ids[i], values[i]), Steinberg::kResultOk);
        ASSERT_TRUE(FlushMessageThread()); // one at a time: a new LFO shape resets the rate
    }
    // The reference is what the controller answers, not the list of values set, so a parameter
    // that rounds to steps is measured against its own stored value.
    std::vector<double> saved;
    for (const std::uint32_t id : ids)
        saved.push_back(target.getParamNormalized(id));
    TestStream state;
    ASSERT_EQ(target.getState(&state), Steinberg::kResultOk);

    int wrongAtOnce = 0;
    int wrongLater = 0;
    // Adds to the counter it is given, so each total covers seven parameters over forty rounds and
    // must end at zero.
    const auto countWrong = [&](int& wrong) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (std::abs(target.getParamNormalized(ids[i]) - saved[i]) > 1e-6)
                ++wrong;
    };
    // The fixed seed repeats the same values in each run, so a failing round can be reproduced.
    juce::Random random(40);
    for (int round = 0; round < 40; ++round)
    {
        // Every other round the message thread is busy meanwhile, so the values are still waiting.
        if (round % 2 == 1)
            juce::MessageManager::callAsync([] { juce::Thread::sleep(5); });
        std::vector<double> randomValues;
        for (std::size_t i = 0; i < ids.size(); ++i)
            randomValues.push_back(random.nextDouble());
        std::thread host([&] {
            for (std::size_t i = 0; i < ids.size(); ++i)
                target.setParamNormalized(ids[i], randomValues[i]);
        });
        // Joining before setState fixes the order: the random values have all been handed over
        // when the restore begins, so any of them seen afterwards was applied too late.
        host.join();
        TestStream restore(state.Bytes());
        ASSERT_EQ(target.setState(&restore), Steinberg::kResultOk);
        // The two counts tell different failures apart: wrong at once means that setState returned
        // before the state was applied, wrong after the flush means that an older value was still
        // queued and overwrote it.
        countWrong(wrongAtOnce);
        ASSERT_TRUE(FlushMessageThread());
        countWrong(wrongLater);
    }
    EXPECT_EQ(wrongAtOnce, 0);
    EXPECT_EQ(wrongLater, 0);
}

TEST_F(ControllerState, AValuePostedBeforeAStateOnTheMessageThreadDoesNotLandAfterIt)
{
    // A value too large to hop waits as a controller message; a host that restores on the message thread
    // itself gets there first, and the older value must not land on the restored one afterwards.
    TestController& target = CreateInitialized();
    const auto name = static_cast<std::uint32_t>(IdOf(target, "LFO Preset Name"));
    const std::string kept = "kept";
    {
        // With message-thread access the value is set directly, so it is in place when getState
        // saves it below.
        ScopedMessageThreadAccess access;
        ASSERT_TRUE(target.SetParamValue(kOriginEdit, name, ParamValue(kept.data(), kept.size())));
    }
    TestStream state;
    ASSERT_EQ(target.getState(&state), Steinberg::kResultOk);
    juce::WaitableEvent done;
    // The whole sequence runs inside one message callback. The message thread cannot handle the
    // posted value until this callback returns, so the restore is certain to come before it.
    juce::MessageManager::callAsync([&] {
        std::thread other([&] {
            // Forty characters make the value large enough to take the message route described
            // above; a short text would not test it.
            const std::string posted(40, 'p');
            target.SetParamValue(kOriginEdit, name, ParamValue(posted.data(), posted.size()));
        });
        // The message thread waits here for the other thread. This works only as long as
        // SetParamValue posts and returns; if it waited for the message thread, both would stand
        // still.
        other.join();
        TestStream restore(state.Bytes());
        EXPECT_EQ(target.setState(&restore), Steinberg::kResultOk);
        done.signal();
    });
    ASSERT_TRUE(done.wait(10000));
    ASSERT_TRUE(FlushMessageThread());
    std::string text;
    ASSERT_TRUE(target.GetParamDataString(name, text));
    // Going through c_str cuts the text at its first zero byte, so padding behind the name does
    // not affect the comparison.
    EXPECT_EQ(std::string(text.c_str()), kept);
}

} // namespace

namespace {

// A controller whose application of a state fails.
class FailingStateController : public TestController
{
public:
    bool setStateFromPresetData(JuceVelquinLib::PresetData&, bool) override
    {
        // The exception leaves from inside the application of an already readable state, so the
        // test reaches the failure path behind the parsing, unlike the garbage case above.
        throw std::runtime_error("the preset manager failed");
    }
};

TEST_F(ControllerState, AStateThatFailsToApplyIsAnsweredFalse)
{
    const std::string saved = SavedState(0.25f, false);
    Resources::Instance().SetResourcesFolder(mResources);
    // CreateInitialized makes the usual controller, so this one is built by hand. Placing it in
    // mControllers before initialize hands it to the fixture, which releases it even if an
    // assertion ends the test early.
    mControllers.push_back(std::unique_ptr<TestController, Releaser>(new FailingStateController));
    TestController& target = *mControllers.back();
    // The description must be chosen before initialize, which builds the parameters from it.
    target.SetDescriptionFiles("TESSARIN-Q");
    ASSERT_EQ(target.initialize(nullptr), Steinberg::kResultOk);
    TestStream stream(saved);
    EXPECT_EQ(target.setState(&stream), Steinberg::kResultFalse);
    // The log line ends with the text of the exception, which shows that setState caught this very
    // failure and did not answer false for another reason.
    EXPECT_TRUE(mLog->Contains("could not apply the host's state: the preset manager failed"));
    // Nothing waits to be applied: getState answers the live values again.
    TestStream again;
    EXPECT_EQ(target.getState(&again), Steinberg::kResultOk);
}

} // namespace
