// The plug-in's preset manager over a controller: the states of a preset load (slot ownership, the
// loading flag, "PresetLoading", the load request, the posted refresh), loads left by exceptions, host
// states, saving with "BuildNumber", a full round trip through a preset file, and the undo history of
// parameter edits and preset loads.
#include "PresetControllerDouble.h"

#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/Preset/PresetParamWrapper.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

using namespace VelquinTest;

namespace {

using Heard = std::vector<std::string>;

// The parameters every test starts from: part 0 of slot 0 unless said otherwise.
struct TestParams
{
    // Ids handed out by Add. Tests pass them to SetParamValue and FloatOf and compare them with
    // the id that mOnSet receives.
    std::uint32_t cutoff, mode, depth, blob, presetLoading, buildNumber, presetMode;

    // Registers the parameters on the controller and keeps their ids. It has to run again for each
    // new controller, since the ids come from that controller's Add.
    static TestParams AddTo(ControllerDouble& controller)
    {
        TestParams p{};
        ParamDescriptor cutoff = ControllerDouble::Float("Cutoff", 0.5f);
        // Unit and mapping shape the texts in the undo history: a normalised 0.2 on the range 0 to
        // 1000 reads "200 Hz".
        cutoff.mUnit = "Hz";
        cutoff.mMapping = MappingTools::Mapping(0.0f, 1000.0f);
        p.cutoff = controller.Add(0, false, cutoff);
        ParamDescriptor mode = ControllerDouble::Float("Mode", 0.0f);
        // A discrete parameter shows an item instead of a number: with these four items the value
        // 0.6 reads "Hard".
        mode.mIsDiscrete = true;
        mode.mItemList = controller.Items({"Off", "Soft", "Hard", "Fold"});
        p.mode = controller.Add(0, false, mode);
        p.depth = controller.Add(0, true, ControllerDouble::Float("Depth", 0.5f));
        // The count constructor is needed here, because a plain literal of zero bytes would give
        // an empty string.
        p.blob = controller.Add(0, true, ControllerDouble::Data("Blob", std::string(8, '\0')));
        ParamDescriptor loading = ControllerDouble::Float("PresetLoading", 0.0f);
        loading.mFlags.reset(); // neither in states nor in presets, and it never marks the preset modified
        loading.mFlags.set(kNotSetModified);
        p.presetLoading = controller.Add(0, true, loading);
        // Keeps the flags it gets from Float, unlike PresetLoading and PresetMode, so it is
        // written into preset files. It starts at 0, which makes the stamp set by saving visible.
        p.buildNumber = controller.Add(0, true, ControllerDouble::Float("BuildNumber", 0.0f));
        ParamDescriptor presetMode = ControllerDouble::Float("PresetMode", 0.0f);
        presetMode.mFlags.reset();
        presetMode.mFlags.set(kNotSetModified);
        p.presetMode = controller.Add(0, true, presetMode);
        return p;
    }
};

// Gives each test a fresh controller and manager wired to each other, with a fake clock, a fake
// browser and a fake playlist. Members are built in declaration order, so JUCE, the test
// environment and the clock exist before the constructor body calls Build.
class WrapperPresetManagerTest : public ::testing::Test
{
protected:
    WrapperPresetManagerTest() { Build(); }
    // The manager goes here, in the destructor body, and not with the members: the listener is
    // declared after the manager and would otherwise be destroyed while still registered with it.
    ~WrapperPresetManagerTest() override { TearDownAll(); }

    // Order matters: the shared descriptor array is emptied before a controller fills it, the
    // parameters exist before the manager is built, and the manager gets a plain pointer to the
    // controller, which must therefore outlive it.
    void Build()
    {
        InstrumentParamDescArray::Destroy();
        controller = std::make_unique<ControllerDouble>(clock.Get());
        params = TestParams::AddTo(*controller);
        manager = std::make_unique<PresetManager>(controller.get());
        // The link back is a plain pointer too, so the controller must not use it once TearDownAll
        // has reset the manager.
        controller->mPresetManager = manager.get();
        auto owned = std::make_unique<FakeBrowser>();
        // Ownership moves to the manager a few lines down; this pointer is kept to set up the fake
        // and is good only as long as the manager keeps this browser.
        browser = owned.get();
        browser->databasePath = presetsRoot + "/db.db3";
        browser->playlist = &playlist;
        manager->SetPresetBrowserController(std::move(owned));
        manager->SetPresetsFolder(presetsRoot);
        // Registered last, so that nothing the setup calls above announce ends up in the recorded
        // list.
        manager->AddListener(&listener);
    }
    // Reverse of Build: the manager first, because it points to the controller, then the
    // controller, then the descriptors shared between instances.
    void TearDownAll()
    {
        manager.reset();
        controller.reset();
        InstrumentParamDescArray::Destroy();
    }
    // A fresh plug-in instance: new parameters at their defaults, a new manager.
    void Rebuild()
    {
        // The clock, the playlist and the presets folder live on, so a preset saved before Rebuild
        // can be read by the new instance. The list is cleared after the teardown, which also
        // drops whatever that announced.
        TearDownAll();
        listener.heard.clear();
        Build();
    }

    // The preset carries a value for Cutoff alone. Tests that need more values, children or the
    // multi flag add them to the result.
    PresetData MakePreset(const std::string& name, float cutoff)
    {
        PresetData preset;
        preset.mId = PresetDataId("Pack", name, "Bass", "Designer");
        preset.mId.mInstrument = GetCurrentProductIndex();
        preset.mValues = {{"Cutoff", cutoff}};
        return preset;
    }
    // Path of a saved user preset: root, product display name, "User", pack, then the preset name
    // without an extension.
    std::string FileOf(const std::string& pack, const std::string& name) const
    {
        return presetsRoot + "/" + GetProductDisplayName(GetCurrentProductIndex()) + "/User/" + pack + "/" + name;
    }
    // Moves the fake clock, no real time passes. The default of 500 ms is long enough for the next
    // edit to become its own undo transaction, while the 50 ms used in the merge test keeps edits
    // in one burst.
    void Later(std::int64_t ms = 500) { clock.AdvanceMs(ms); }

    // Declared first so that it is destroyed last: JUCE's message manager has to be there for as
    // long as the objects below.
    juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::TestEnv env;
    // Uses env in its initialiser, so it must stay declared after it.
    std::string presetsRoot = env.MakeDir("presets");
    FakeClock clock;
    std::unique_ptr<ControllerDouble> controller;
    TestParams params{};
    std::unique_ptr<PresetManager> manager;
    FakePlaylist playlist;
    FakeBrowser* browser = nullptr;
    // Writes each callback down as a short text in order of arrival, so a test can compare the
    // whole sequence and also notices a callback too many.
    class Listener : public JuceVelquinLib::IPresetManager::IListener
    {
    public:
        Heard heard;
        void PresetManagerChanged() override { heard.push_back("manager"); }
        void CurrentPresetChanged() override { heard.push_back("current"); }
        void PresetStateUpdated() override { heard.push_back("state"); }
        void PresetModifiedChanged(const PresetDataId& id, std::int32_t slot, std::int32_t part) override
        {
            // With an unnamed preset the name is empty and two spaces remain, as in "modified  0
            // -1".
            heard.push_back("modified " + id.mName + " " + std::to_string(slot) + " " + std::to_string(part));
        }
    } listener;
};

TEST(WrapperPresetManagerAlone, WithoutAControllerALoadAnswersTrueAndChangesNothing)
{
    PresetManager manager(nullptr);
    PresetData preset;
    preset.mId = PresetDataId("Pack", "Name", "t", "d");
    // The answer is true although nothing is loaded: the checks below find the current preset
    // still unnamed and the loading flag off.
    EXPECT_TRUE(manager.Load(preset, 0));
    EXPECT_EQ("", manager.GetCurrentPreset().mId.mName);
    EXPECT_FALSE(manager.IsPresetLoading());
    EXPECT_FALSE(manager.IsApplyingHostState());
    EXPECT_EQ(nullptr, manager.GetUndoSystem());
    EXPECT_FALSE(manager.IsPolyModeOn());
    EXPECT_EQ("", manager.GetParamNameFromDisplayName("Display Cutoff"));
    // Even the empty current preset carries the index of the running product.
    EXPECT_EQ(GetCurrentProductIndex(), manager.GetCurrentPreset().mId.mInstrument);
}

TEST_F(WrapperPresetManagerTest, ALoadTakesTheSlotRunsTheLoadingStateAndEndsWithThePostedRefresh)
{
    // Snapshot taken from inside the load, at the moment the preset's Cutoff value is set. These
    // states are over by the time Load returns, so they can't be checked afterwards.
    struct Seen
    {
        bool loading;
        bool audioCanRun;
        std::int32_t request;
        float presetLoading;
    };
    std::vector<Seen> whileApplying;
    // Start value for "not seen": if PresetLoading is never set to 1, the comparison below fails.
    std::int32_t requestWhenLoadingBegan = -1;
    // Called by the controller for parameter sets, so it runs in the middle of Load. It looks at
    // two points: PresetLoading going to 1, and Cutoff being applied.
    controller->mOnSet = [&](std::int32_t, std::uint32_t id, const ParamValue& value) {
        if (id == params.presetLoading && value.GetFloat() == 1.0f)
            requestWhenLoadingBegan = controller->LoadRequest(0);
        if (id == params.cutoff)
            whileApplying.push_back({manager->IsPresetLoading(), controller->SlotFreeForAudio(0),
                                     controller->LoadRequest(0), controller->FloatOf(params.presetLoading)});
    };
    PresetData preset = MakePreset("Loaded", 0.8f);
    ASSERT_TRUE(manager->Load(preset, 0));

    // The request is raised before PresetLoading goes to 1, so whoever reacts to the parameter
    // already finds the slot asked for.
    EXPECT_EQ(SlotLoadRequest::kWaitingForAudio, requestWhenLoadingBegan);
    // One entry means that the load sets Cutoff once, not first to a default and then to the
    // preset's value.
    ASSERT_EQ(1u, whileApplying.size());
    EXPECT_TRUE(whileApplying[0].loading);
    // While values are applied the load owns the slot and the audio side can't take it. The
    // request is already back to idle by then, since it covers only the wait for the slot.
    EXPECT_FALSE(whileApplying[0].audioCanRun);
    EXPECT_EQ(SlotLoadRequest::kIdle, whileApplying[0].request);
    EXPECT_FLOAT_EQ(1.0f, whileApplying[0].presetLoading);

    EXPECT_FALSE(manager->IsPresetLoading());
    EXPECT_TRUE(controller->SlotFreeForAudio(0));
    EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetLoading));
    EXPECT_FLOAT_EQ(0.8f, controller->FloatOf(params.cutoff));
    // The whole list in order. Load has returned and the test runs no message loop of its own, so
    // the refresh has to be done by this point.
    EXPECT_EQ(std::vector<std::string>({"clear mapped", "rebind 0", "refresh 4 0", "restart 4"}), controller->mCalls);
    EXPECT_EQ("HW text", controller->mHardwareText);
    // The new preset is announced before the end of the loading state. No "modified" comes in
    // between, as applying a preset is not an edit.
    EXPECT_EQ(Heard({"current", "state"}), listener.heard);
    EXPECT_EQ("Loaded", manager->GetCurrentPreset().mId.mName);
}

TEST_F(WrapperPresetManagerTest, ALoadWaitsUntilTheAudioThreadLeavesTheSlot)
{
    // Taken on the test's own thread before Load starts, so Load is certain to find the slot busy.
    // The other thread gives it back.
    ASSERT_TRUE(controller->mMixer.TryAcquireSlotForAudio(0)); // the audio thread runs slot 0
    std::atomic<bool> released{false};
    std::thread audio([&] {
        // Gives Load time to reach its wait. The check itself doesn't depend on this length.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Set before the slot is released: a load that gets the slot afterwards must see true. The
        // other way round, a correct load could still read false.
        released = true;
        controller->mMixer.ReleaseSlotFromAudio(0); // end of its block
    });
    std::vector<bool> appliedAfterRelease;
    controller->mOnSet = [&](std::int32_t, std::uint32_t id, const ParamValue&) {
        if (id == params.cutoff)
            appliedAfterRelease.push_back(released.load());
    };
    PresetData preset = MakePreset("Waited for", 0.8f);
    ASSERT_TRUE(manager->Load(preset, 0));
    // A std::thread that is still joinable when destroyed ends the process, and the lambda uses
    // locals of this test.
    audio.join();
    // Exactly one entry, and it is true: Cutoff was set once, and after the slot was given back.
    EXPECT_EQ(std::vector<bool>({true}), appliedAfterRelease);
    EXPECT_TRUE(controller->SlotFreeForAudio(0));
    EXPECT_EQ(SlotLoadRequest::kIdle, controller->LoadRequest(0));
}

TEST_F(WrapperPresetManagerTest, AHostStateLoadsWithoutLoadRequestPresetLoadingOrRestart)
{
    controller->SetApplyingHostState(true);
    std::map<std::uint32_t, std::int32_t> origins;
    // Checks on every set during the load, so a request or a PresetLoading change that is undone
    // before Load returns is caught as well.
    controller->mOnSet = [&](std::int32_t origin, std::uint32_t id, const ParamValue&) {
        EXPECT_NE(params.presetLoading, id);
        EXPECT_EQ(SlotLoadRequest::kIdle, controller->LoadRequest(0));
        origins[id] = origin;
    };
    PresetData state = MakePreset("STATE", 0.3f);
    ASSERT_TRUE(manager->Load(state, 0));
    EXPECT_FLOAT_EQ(0.3f, controller->FloatOf(params.cutoff));
    EXPECT_EQ(1, origins.at(params.cutoff)); // the values of a host state
    // The state holds no value for Depth, so this entry shows that the load also sets parameters
    // the state leaves out, with the same origin. User edits in these tests use origin 10.
    EXPECT_EQ(1, origins.at(params.depth));
    // The same calls as for a normal preset load, without the closing "restart 4".
    EXPECT_EQ(std::vector<std::string>({"clear mapped", "rebind 0", "refresh 4 0"}), controller->mCalls);
    // A host state leaves nothing to undo.
    EXPECT_EQ(0u, controller->mUndo.GetNbTransactions());
}

TEST_F(WrapperPresetManagerTest, ALoadLeftByAnExceptionReleasesTheSlotTheLoadingStateAndUndoRecording)
{
    // Each case arms one failure inside the load and takes it away again, so the load after the
    // loop can succeed.
    struct Case
    {
        const char* what;
        std::function<void()> arm;
        std::function<void()> disarm;
    };
    const Case cases[] = {
        {"engine load", [&] { controller->mThrowOnEngineLoad = true; }, [&] { controller->mThrowOnEngineLoad = false; }},
        {"parameter", [&] {
             // Throws for Cutoff alone. PresetLoading must still be settable, because the load has
             // to bring it back to 0 on its way out.
             controller->mOnSet = [&](std::int32_t, std::uint32_t id, const ParamValue&) {
                 if (id == params.cutoff)
                     throw std::runtime_error("parameter failed");
             };
         },
         [&] { controller->mOnSet = nullptr; }},
    };
    // Both cases run on the same manager, so the second one also starts from whatever the first
    // left behind.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        listener.heard.clear();
        c.arm();
        PresetData preset = MakePreset("Throws", 0.8f);
        preset.mId.mInstrument = 1; // host-instrument: engines are loaded for its slots
        preset.mId.mMulti = 1;
        preset.mChildren = {PresetDataId(), PresetDataId()};
        preset.mChildren[0].mInstrument = 13;
        // The exception has to reach the caller. Everything taken for the load is given back while
        // it passes through, as the checks below show.
        EXPECT_THROW(manager->Load(preset, 0), std::runtime_error);
        c.disarm();
        EXPECT_TRUE(controller->SlotFreeForAudio(0));
        EXPECT_EQ(SlotLoadRequest::kIdle, controller->LoadRequest(0));
        EXPECT_FALSE(manager->IsPresetLoading());
        EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetLoading));
        EXPECT_TRUE(controller->mUndo.IsEnabled());
        // Only the end of the loading state is announced, no "current": listeners are not told of
        // a preset that failed to load.
        EXPECT_EQ(Heard({"state"}), listener.heard);
    }
    Later();
    PresetData next = MakePreset("Next", 0.6f);
    EXPECT_TRUE(manager->Load(next, 0));
    // A count of one also shows that the two failed loads left no transaction behind.
    EXPECT_EQ(1u, controller->mUndo.GetNbTransactions()); // recording works again
}

TEST_F(WrapperPresetManagerTest, WithoutThePresetBrowserALoadIsRefusedAndNothingStaysOn)
{
    manager->SetPresetBrowserController(nullptr);
    PresetData preset = MakePreset("No browser", 0.8f);
    // Written out instead of EXPECT_THROW to compare the message too. FAIL returns from the test,
    // so the checks after the block run only if Load has thrown.
    try
    {
        manager->Load(preset, 0);
        FAIL() << "no browser controller";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("The preset Browser Controller hasn't been created yet", e.what());
    }
    EXPECT_FALSE(manager->IsPresetLoading());
    EXPECT_TRUE(controller->SlotFreeForAudio(0));
    EXPECT_TRUE(controller->mUndo.IsEnabled());
}

TEST_F(WrapperPresetManagerTest, SavingStampsTheBuildNumberAndEmptiesTheReservedFields)
{
    // Built with the same float product as the expected stamp. The literal 0.02146f is a different
    // float, so the comparisons below are exact instead of approximate.
    const float buildNumber = 2146.0f * 0.00001f;
    ASSERT_NE(buildNumber, 0.02146f); // one unit in the last place below the nearest float
    PresetData target = MakePreset("Saved", 0.0f);
    // Filled on the preset and on its child, so that finding them empty in the file shows that
    // saving cleared them at both levels.
    target.mId.mReservedIds = {1, 2};
    target.mId.mReservedText = "reserved";
    target.mChildren = {PresetDataId()};
    target.mChildren[0].mReservedIds = {3};
    target.mChildren[0].mReservedText = "child";
    ASSERT_TRUE(manager->SavePreset(target, 0, false));
    // Saving sets the live parameter as well, not just the value in the file.
    EXPECT_EQ(buildNumber, controller->FloatOf(params.buildNumber));

    PresetData written;
    ASSERT_TRUE(PresetData::ReadPresetFile(FileOf("Pack", "Saved"), written, false, false));
    ASSERT_TRUE(written.mValues.count("BuildNumber"));
    const float stored = written.mValues.at("BuildNumber");
    // Compares the bits, so a stamp that went through a rounded text would be noticed.
    EXPECT_EQ(0, std::memcmp(&stored, &buildNumber, sizeof(float)));
    EXPECT_TRUE(written.mId.mReservedIds.empty());
    EXPECT_TRUE(written.mId.mReservedText.empty());
    // The child itself stays in the file; just its reserved fields are emptied.
    ASSERT_EQ(1u, written.mChildren.size());
    EXPECT_TRUE(written.mChildren[0].mReservedIds.empty());
    EXPECT_TRUE(written.mChildren[0].mReservedText.empty());
}

TEST_F(WrapperPresetManagerTest, APresetSavedFromLiveParametersRestoresEveryValueInAFreshInstance)
{
    // The length is given because the second byte is zero: without it the string would end after
    // one byte.
    const std::string bytes("\x01\x00\xff\x7f\x10\x20\x30\x40", 8);
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.8f)));
    ASSERT_TRUE(controller->SetParamValue(10, params.mode, ParamValue(0.75f)));
    ASSERT_TRUE(controller->SetParamValue(10, params.depth, ParamValue(0.25f)));
    ASSERT_TRUE(controller->SetParamValue(10, params.blob, ParamValue(bytes.data(), bytes.size())));
    EXPECT_TRUE(manager->IsModified());
    EXPECT_EQ("*", manager->GetModifiedMarker());

    listener.heard.clear();
    // The preset passed in says Cutoff 0.0, but the file gets the live 0.8, as the load further
    // down shows. What counts from the argument is its identity.
    ASSERT_TRUE(manager->SavePreset(MakePreset("Round trip", 0.0f), 0, true));
    EXPECT_FALSE(manager->IsModified());
    EXPECT_EQ("", manager->GetModifiedMarker());
    EXPECT_EQ("Round trip", manager->GetCurrentPreset().mId.mName);

    Rebuild();
    // Back at the default, so the values found after the load can come only from the file.
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(params.cutoff));
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(FileOf("Pack", "Round trip"), preset, true, true));
    ASSERT_TRUE(manager->Load(preset, 0));
    EXPECT_FLOAT_EQ(0.8f, controller->FloatOf(params.cutoff));
    EXPECT_FLOAT_EQ(0.75f, controller->FloatOf(params.mode));
    EXPECT_FLOAT_EQ(0.25f, controller->FloatOf(params.depth));
    EXPECT_EQ(bytes, controller->Bytes(params.blob));
    EXPECT_EQ(2146.0f * 0.00001f, controller->FloatOf(params.buildNumber));
    EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetLoading)); // not a preset value
    EXPECT_FALSE(manager->IsModified());
    EXPECT_EQ("Round trip", manager->GetCurrentPreset().mId.mName);
    // Rebuild emptied the list, so this is the load alone, and it reports no modification.
    EXPECT_EQ(Heard({"current", "state"}), listener.heard);
}

// --- Undo

TEST_F(WrapperPresetManagerTest, APresetLoadIsOneUndoStepThatRestoresTheEarlierStateAndPlaylistEntry)
{
    // Two entries with the first one selected. The load of the second preset moves the selection,
    // and undo and redo have to bring it back and forth.
    playlist.entryPaths = {"/playlist/first", "/playlist/second"};
    playlist.current = 0;
    manager->SetCurrentPresetId(PresetDataId("Pack", "Init", "t", "d"), GetCurrentProductIndex());
    PresetData first = MakePreset("First", 0.2f);
    ASSERT_TRUE(manager->Load(first, 0));
    Later();
    // Moves Cutoff from the loaded 0.2 to 0.3, which the history shows as 200 Hz to 300 Hz.
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.3f))); // a user edit
    EXPECT_TRUE(manager->IsModified());
    Later();
    // The playlist selects its entry while the preset of the entry loads.
    controller->mOnSet = [&](std::int32_t, std::uint32_t id, const ParamValue&) {
        // The selection changes in the middle of the load. Undo can return to entry 0 only if the
        // load noted the entry before applying any value.
        if (id == params.cutoff)
            playlist.current = 1;
    };
    PresetData second = MakePreset("Second", 0.9f);
    // A second value in the step, so undo has to restore more than Cutoff: Depth goes from 0.5 to
    // 0.1 and back.
    second.mValues["Depth"] = 0.1f;
    ASSERT_TRUE(manager->Load(second, 0));
    // Removed before undo, which sets Cutoff again and would move the selection to entry 1 through
    // this hook.
    controller->mOnSet = nullptr;

    JuceVelquinLib::UndoSystem& undo = controller->mUndo;
    // Load, edit, load. Transaction names count from 1; position 0 is the state before the first
    // step.
    ASSERT_EQ(3u, undo.GetNbTransactions());
    EXPECT_EQ("Preset Load : First", undo.GetTransactionName(1));
    EXPECT_EQ("Cutoff : 200 Hz --> 300 Hz", undo.GetTransactionName(2));
    EXPECT_EQ("Preset Load : Second", undo.GetTransactionName(3));
    EXPECT_FALSE(manager->IsModified());

    Later();
    listener.heard.clear();
    undo.Undo();
    EXPECT_FLOAT_EQ(0.3f, controller->FloatOf(params.cutoff)); // the edited value, not the stored one
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(params.depth));
    EXPECT_EQ("First", manager->GetCurrentPreset().mId.mName);
    EXPECT_TRUE(manager->IsModified()); // it was modified before the load
    EXPECT_EQ(std::vector<std::int32_t>({0}), playlist.selected);
    // Still three: undoing replays a preset load, and that must not be recorded as a new one.
    EXPECT_EQ(2u + 1u, undo.GetNbTransactions()); // the load recorded nothing new

    Later();
    undo.Redo();
    EXPECT_FLOAT_EQ(0.9f, controller->FloatOf(params.cutoff));
    EXPECT_FLOAT_EQ(0.1f, controller->FloatOf(params.depth));
    EXPECT_EQ("Second", manager->GetCurrentPreset().mId.mName);
    EXPECT_FALSE(manager->IsModified());
    EXPECT_EQ(std::vector<std::int32_t>({0, 1}), playlist.selected);
    // After the redo the position is at the last of the three steps again.
    EXPECT_EQ(3, undo.GetCurrentTransactionIndex());
}

TEST_F(WrapperPresetManagerTest, GoingToATransactionSkipsTheStepsThatAPresetLoadCovers)
{
    JuceVelquinLib::UndoSystem& undo = controller->mUndo;
    // Gives the starting state a name, so that going back to position 0 can be told from an empty
    // preset.
    manager->SetCurrentPresetId(PresetDataId("Pack", "Init", "t", "d"), GetCurrentProductIndex());
    PresetData first = MakePreset("First", 0.2f);
    ASSERT_TRUE(manager->Load(first, 0));
    Later();
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.3f)));
    Later();
    ASSERT_TRUE(controller->SetParamValue(10, params.depth, ParamValue(0.4f)));
    // Step 1 is the load, step 2 the Cutoff edit, step 3 the Depth edit.
    ASSERT_EQ(3u, undo.GetNbTransactions());

    Later();
    // Leaves just the begin and end calls that the undo system itself causes.
    controller->mEdits.clear();
    undo.GoToTransaction(0); // back over the first load: the two edits are not undone one by one
    EXPECT_TRUE(controller->mEdits.empty());
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(params.cutoff));
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(params.depth));
    EXPECT_EQ("Init", manager->GetCurrentPreset().mId.mName);

    Later();
    undo.GoToTransaction(3); // forward: the load is redone, then the edits after it
    // Two pairs for the two edits. The redone load adds none, as it doesn't go through begin and
    // end.
    EXPECT_EQ(std::vector<std::string>({"begin 2", "end 2", "begin 2", "end 2"}), controller->mEdits);
    EXPECT_FLOAT_EQ(0.3f, controller->FloatOf(params.cutoff));
    EXPECT_FLOAT_EQ(0.4f, controller->FloatOf(params.depth));
}

TEST_F(WrapperPresetManagerTest, ParameterChangesMergeAndDescribeThemselvesInTheParametersTexts)
{
    JuceVelquinLib::UndoSystem& undo = controller->mUndo;
    using Change = ParameterUndoableChange;
    // Builds a change directly, without the undo system, to look at nothing but its text.
    struct Case
    {
        std::uint32_t id;
        ParamValue before, after;
        const char* description;
    };
    const Case cases[] = {
        {params.depth, ParamValue(0.5f), ParamValue(0.25f), "Depth : 0.500 --> 0.250"},
        {params.mode, ParamValue(0.0f), ParamValue(0.6f), "Mode : Off --> Hard"},
        {params.blob, ParamValue("ab", 2), ParamValue("cd", 2), "Blob modified"},
        {params.cutoff, ParamValue(0.2f), ParamValue(0.7f), "Cutoff : 200 Hz --> 700 Hz"},
    };
    // The four texts cover a plain number with three decimals, an item name, data without any
    // values, and a mapped number with its unit.
    for (const Case& c : cases)
        EXPECT_EQ(c.description, Change(c.id, c.before, c.after, controller.get()).GetDescription());

    // One burst: 0.2 -> 0.5 -> 0.7 is one change, described by its ends; back to 0.2 it is gone.
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.2f)));
    // Long enough to close the first step, 0.5 to 0.2, so that the burst below starts a
    // transaction of its own.
    Later();
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.5f)));
    Later(50);
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.7f)));
    // The step to 0.2 and the burst. The 0.5 in the middle of the burst appears nowhere in the
    // history.
    ASSERT_EQ(2u, undo.GetNbTransactions());
    ASSERT_EQ(1u, undo.GetTransaction(1).mChanges.size());
    EXPECT_EQ("Cutoff : 200 Hz --> 700 Hz", undo.GetTransactionName(2));
    Later(50);
    // The burst now ends where it began, 0.2 to 0.2, so its transaction is dropped and one
    // remains.
    ASSERT_TRUE(controller->SetParamValue(10, params.cutoff, ParamValue(0.2f)));
    EXPECT_EQ(1u, undo.GetNbTransactions());

    // Undo and redo set the value with the edit origin and report the preset modified.
    Later();
    // Cleared so that the flag found below can come only from the undo.
    manager->SetModified(false);
    listener.heard.clear();
    controller->mEdits.clear();
    // Undoes the one step left, 0.5 to 0.2, so Cutoff returns to its default of 0.5.
    undo.Undo();
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(params.cutoff));
    EXPECT_EQ(std::vector<std::string>({"begin 2", "end 2"}), controller->mEdits);
    EXPECT_TRUE(manager->IsModified());
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ("modified  0 -1", listener.heard.back());
    EXPECT_EQ(1u, undo.GetNbTransactions()); // undo recorded nothing
}

// --- Statistics, sound design mode and the controller's answers

TEST_F(WrapperPresetManagerTest, StatisticsCountAsDecimalTexts)
{
    // A statistic that doesn't exist yet counts from zero, so two calls give "2".
    manager->IncrementStatistic("Browser", "Open");
    manager->IncrementStatistic("Browser", "Open");
    EXPECT_EQ("2", manager->GetStatistics().at("Browser").at("Open"));
    // Leading digits are enough: "12abc" is read as 12 and stored as "13", and the rest of the
    // text is lost.
    manager->SetStatistic("Browser", "Odd", "12abc");
    manager->IncrementStatistic("Browser", "Odd");
    EXPECT_EQ("13", manager->GetStatistics().at("Browser").at("Odd"));
    // Without leading digits the count throws and the stored text stays as it was.
    manager->SetStatistic("Browser", "Text", "abc");
    EXPECT_THROW(manager->IncrementStatistic("Browser", "Text"), std::invalid_argument);
    EXPECT_EQ("abc", manager->GetStatistics().at("Browser").at("Text"));
    manager->SetStatistic("Browser", "Huge", "99999999999");
    EXPECT_THROW(manager->IncrementStatistic("Browser", "Huge"), std::out_of_range);
    // The text must fit an int to be read, but the sum is formed in a wider type: 2147483647
    // becomes 2147483648 without overflowing.
    manager->SetStatistic("Browser", "Max", "2147483647");
    manager->IncrementStatistic("Browser", "Max");
    EXPECT_EQ("2147483648", manager->GetStatistics().at("Browser").at("Max"));
}

// The host's thread counts host states while the message thread records its own events.
TEST_F(WrapperPresetManagerTest, StatisticsTsanCountFromTwoThreads)
{
    // The threads write to different groups of the same store. The count comes out at 500 only if
    // no increment is lost while the other thread writes.
    std::thread host([this] {
        for (int i = 0; i < 500; ++i)
            manager->IncrementStatistic("Session", "SetState");
    });
    for (int i = 0; i < 500; ++i)
        manager->SetStatistic("Browser", "Last", std::to_string(i));
    // The reading below must come after the last increment.
    host.join();
    EXPECT_EQ("500", manager->GetStatistics().at("Session").at("SetState"));
}

TEST_F(WrapperPresetManagerTest, TheSoundDesignSwitchFileLiesInTheMakersProgramDataFolder)
{
    const std::string path = env.DataHome() + "/Velquin/sounddesignmode.txt";
    EXPECT_EQ(path, PresetManager::GetSoundDesignModeFilePath());
    EXPECT_FALSE(manager->HasSoundDesignModeFile());
    EXPECT_FALSE(manager->IsSoundDesignModeOn());
    struct Case
    {
        const char* content;
        bool on;
    };
    // Only a leading "0" switches the mode off. An empty file or any other text switches it on.
    for (const Case c : {Case{"", true}, Case{"0", false}, Case{"0 and more", false}, Case{"1", true}, Case{"x", true}})
    {
        env.WriteFile("home/.local/share/Velquin/sounddesignmode.txt", c.content);
        // The file is read at construction, so each content needs a manager of its own.
        PresetManager other(controller.get());
        EXPECT_TRUE(other.HasSoundDesignModeFile()) << c.content;
        EXPECT_EQ(c.on, other.IsSoundDesignModeOn()) << c.content;
    }
    // The loop leaves "x" in the file, so the "1" read below was written by this call.
    manager->SetSoundDesignMode(true);
    EXPECT_TRUE(manager->IsSoundDesignModeOn());
    EXPECT_FALSE(manager->HasSoundDesignModeFile()); // reflects the file at construction only
    std::ifstream file(path);
    std::string written;
    std::getline(file, written);
    EXPECT_EQ("1", written);
}

TEST_F(WrapperPresetManagerTest, SetPresetLoadingDrivesThePresetLoadingParameterOfSlot0)
{
    Velquin::Testing::LogCapture log("audio_engine debug\n");
    manager->SetPresetLoading(true, 0);
    EXPECT_TRUE(manager->IsPresetLoading());
    EXPECT_FLOAT_EQ(1.0f, controller->FloatOf(params.presetLoading));
    manager->SetPresetLoading(false, 0);
    EXPECT_FALSE(manager->IsPresetLoading());
    EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetLoading));
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 1"));
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 0"));
    // PresetLoading stays at 0 here, although the call is the same as above except for the slot.
    manager->SetPresetLoading(true, 1); // other slots leave the parameter alone
    EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetLoading));
    manager->SetPresetLoading(false, 1);
    // Four calls give two notifications, as many as there are pairs of on and off.
    EXPECT_EQ(Heard({"state", "state"}), listener.heard);
}

TEST_F(WrapperPresetManagerTest, ThePresetModeParameterFollowsTheMultiFlag)
{
    PresetData multi = MakePreset("Multi", 0.5f);
    multi.mId.mMulti = 1;
    manager->SetCurrentPreset(multi, 0);
    EXPECT_FLOAT_EQ(1.0f, controller->FloatOf(params.presetMode));
    // Set after a multi preset, so the 0 below is a real change and not the default.
    manager->SetCurrentPreset(MakePreset("Single", 0.5f), 0);
    EXPECT_FLOAT_EQ(0.0f, controller->FloatOf(params.presetMode));
}

TEST_F(WrapperPresetManagerTest, ControllerParametersBehindTheModesAndSwitches)
{
    // These parameters are added after the manager was built, so it has to look them up when asked
    // and not at construction.
    ParamDescriptor poly = ControllerDouble::Float("VST3_CtrlPolyModeOn", 0.0f);
    const std::uint32_t polyId = controller->Add(0, false, poly);
    ParamDescriptor omni = ControllerDouble::Float("VST3_CtrlOmniModeOn", 0.0f);
    omni.mItemList = controller->Items({"a", "b", "c", "d", "e"});
    const std::uint32_t omniId = controller->Add(0, false, omni);
    const std::uint32_t fx = controller->Add(0, false, ControllerDouble::Float("FXBus2_FX1_SELECTOR", 0.0f));
    controller->Add(0, true, ControllerDouble::Float("MapFilterMode", 0.0f));

    EXPECT_FALSE(manager->IsPolyModeOn());
    // The value 0.8 answers state 3 and 0.3 answers state 1, so the state is finer than the plain
    // on or off of IsPolyModeOn.
    ASSERT_TRUE(controller->SetParamValue(1, polyId, ParamValue(0.8f)));
    EXPECT_TRUE(manager->IsPolyModeOn());
    EXPECT_EQ(3, manager->GetPolyModeState());
    ASSERT_TRUE(controller->SetParamValue(1, polyId, ParamValue(0.3f)));
    EXPECT_EQ(1, manager->GetPolyModeState());

    // The fraction is cut off, not rounded: 2.7 becomes item 2, and 2 of the 4 steps between 5
    // items is 0.5. Rounding to item 3 would give 0.75.
    manager->SetOmniModeOnItem(2.7f); // whole item 2 of 5 items
    EXPECT_FLOAT_EQ(0.5f, controller->FloatOf(omniId));
    manager->SetMapFilterMode(0.25f);
    EXPECT_FLOAT_EQ(0.25f, controller->FloatOf(static_cast<std::uint32_t>(controller->GetControllerParamId(0, kMapFilterMode))));

    Velquin::Testing::LogCapture log("parameters debug\n");
    // FXBus1 has no parameter in this test. It is logged as unknown and the search goes on, since
    // switching on the FXBus2 selector turns the answer to true below.
    EXPECT_FALSE(manager->HasSecondSlotOrActiveFxBus());
    EXPECT_TRUE(log.Contains("Unknown parameter FXBus1_FX1_SELECTOR"));
    ASSERT_TRUE(controller->SetParamValue(1, fx, ParamValue(1.0f)));
    EXPECT_TRUE(manager->HasSecondSlotOrActiveFxBus());

    EXPECT_EQ("Cutoff", manager->GetParamNameFromDisplayName("Display Cutoff"));
    EXPECT_EQ("", manager->GetParamNameFromDisplayName("Nothing"));
}

TEST_F(WrapperPresetManagerTest, ConversionsAreRefusedWhileTheLoaderHoldsAPreparedPreset)
{
    Velquin::Testing::LogCapture log("preset debug\n");
    // A name together with a pack is what marks a preset as prepared. While one is held, both
    // conversions answer false and leave the current preset as it is.
    manager->GetPresetLoader().mPresetToLoad.mId = PresetDataId("Pack", "Prepared", "t", "d");
    EXPECT_FALSE(manager->ConvertSingleOnSlot1ToMulti());
    EXPECT_FALSE(manager->ConvertMultiToSingle(2));
    EXPECT_TRUE(log.Contains("Cannot convert to multi during a preset load"));
    EXPECT_TRUE(log.Contains("Cannot come back to single during a preset load"));
    EXPECT_EQ(0, manager->GetCurrentPreset().mId.mMulti);

    manager->GetPresetLoader().Reset();
    manager->GetPresetLoader().mPresetToLoad.mId = PresetDataId("Pack", "Prepared", "t", "d");
    // The name is still there, so this shows that the pack alone decides here.
    manager->GetPresetLoader().mPresetToLoad.mId.mPack.clear(); // not prepared without a pack
    EXPECT_TRUE(manager->ConvertSingleOnSlot1ToMulti());
    EXPECT_EQ(1, manager->GetCurrentPreset().mId.mMulti);
    EXPECT_EQ("", manager->GetPresetLoader().mPresetToLoad.mId.mName); // reset
    // One call in total: the refused conversions did not reach the controller.
    EXPECT_EQ(std::vector<std::string>({"mappings"}), controller->mCalls);
}

TEST_F(WrapperPresetManagerTest, PreferencesSlotsAndSamplesGoToTheController)
{
    controller->mPrefTexts["Skin"] = "Dark";
    std::string text;
    EXPECT_TRUE(manager->GetPreferenceText("Skin", text));
    EXPECT_EQ("Dark", text);
    std::int32_t number = 0;
    // A preference that was never stored answers false.
    EXPECT_FALSE(manager->GetPreferenceInt("Zoom", number));
    manager->SetPreferenceFloat("Zoom", 1.5f, false);
    manager->SetPreferenceData("Blob", "xyz", true);
    EXPECT_FLOAT_EQ(1.5f, controller->mPrefFloats.at("Zoom"));
    EXPECT_EQ("xyz", controller->mPrefData.at("Blob"));
    // Slot 0 is already current, so this call leaves no trace; only the change to slot 2 appears
    // as "gui 2" below.
    manager->SetCurrentSlot(0);
    manager->SetCurrentSlot(2);
    EXPECT_EQ(2, manager->GetCurrentSlot());
    PresetData preset = MakePreset("Sampled", 0.5f);
    std::vector<JuceVelquinLib::FileToExport> files;
    manager->AddPresetSamplesToExport(preset, files);
    // Two preferences were written, yet there is one save. The two calls differ in their last
    // argument.
    EXPECT_EQ(std::vector<std::string>({"save prefs 0 -1", "gui 2", "export samples Sampled"}), controller->mCalls);
    EXPECT_FALSE(manager->QueryController(2));
    std::vector<PresetData> presets;
    EXPECT_FALSE(manager->CanImportSysEx("bank.syx", presets, "Pack"));
    // The manager hands out the controller's undo system and has none of its own.
    EXPECT_EQ(&controller->mUndo, manager->GetUndoSystem());
}

TEST_F(WrapperPresetManagerTest, RemovingASlotNeedsANamedCurrentPreset)
{
    // Starts without a name to show the refusal, and is given one further down for the removal
    // that works.
    PresetData multi = MakePreset("", 0.5f);
    multi.mId.mInstrument = 1;
    multi.mId.mMulti = 1;
    multi.mChildren = {PresetDataId("A", "One", "t", "d"), PresetDataId("B", "Two", "t", "d")};
    manager->SetCurrentPreset(multi, 0);
    // Slots count from 1 here, so slot 2 is mChildren[1].
    manager->RemoveSlotFromCurrentPreset(2);
    EXPECT_EQ("Two", manager->GetCurrentPreset().mChildren[1].mName); // no name: nothing removed
    multi.mId.mName = "Named";
    manager->SetCurrentPreset(multi, 0);
    manager->RemoveSlotFromCurrentPreset(2);
    // The child is emptied in place and not erased, so the other slots keep their positions.
    EXPECT_EQ("", manager->GetCurrentPreset().mChildren[1].mName);
}

} // namespace
