// The controller's undo records: a preset load is one step that restores the whole earlier state, edits
// of saved-in-preset parameters record what the preset held, and a host state empties the history.
// The presets are the product's factory presets that the build writes.
#include "ControllerTestSupport.h"
#include "HostStateTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "wrapperlib/src/Preset/ParameterUndoableChange.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using JuceVelquinLib::PresetData;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;

namespace {

// Changes further apart than the history's merge window are steps of their own.
void NextStep()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

class ControllerUndo : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // With a preset database, so that loads have a browser and its playlists.
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode><database/></rootnode>");
        mEnv.MakeDir("home/.local/share/Velquin/Presets");
        mController = &CreateInitialized();
        mManager = mController->GetPresetManager();
        ASSERT_TRUE(mManager->HasPresetBrowserController()) << AllLog();
        mDepth = static_cast<std::uint32_t>(IdOf(*mController, "Depth"));
        mMix = static_cast<std::uint32_t>(IdOf(*mController, "Mix"));
        // Initialisation empties the history, which then stays quiet for a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    }

    JuceVelquinLib::UndoSystem& Undo() { return *mController->GetUndoSystem(); }

    // A factory preset loaded as a file is, through the loader and the manager.
    void LoadFile(const std::string& pack, const std::string& name)
    {
        ScopedMessageThreadAccess access;
        JuceVelquinLib::PresetLoader& loader = mManager->GetPresetLoader();
        ASSERT_EQ(loader.InitPresetToLoad(0, Velquin::Testing::FactoryPresetPath(pack, name), GetCurrentProductIndex(), false, false),
                  JuceVelquinLib::PresetLoader::kPrepared);
        loader.LoadPreparedPreset();
        ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, name);
    }

    static PresetData ReadFactory(const std::string& pack, const std::string& name)
    {
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(Velquin::Testing::FactoryPresetPath(pack, name), preset, false, true));
        return preset;
    }

    // An edit made with a control of the editor.
    void Edit(std::uint32_t id, float value)
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kFirstGuiControllerCode, id, ParamValue(value));
    }

    float Value(std::uint32_t id) { return mController->GetParamFloat(id); }

    void ExpectValuesOf(const PresetData& preset)
    {
        for (const char* name : {"Depth", "Mix", "Feedback", "LFO_Rate"})
        {
            SCOPED_TRACE(name);
            ASSERT_EQ(preset.mValues.count(name), 1u);
            EXPECT_NEAR(Value(static_cast<std::uint32_t>(IdOf(*mController, name))), preset.mValues.at(name), 1e-5);
        }
    }

    TestController* mController = nullptr;
    JuceVelquinLib::IPresetManager* mManager = nullptr;
    std::uint32_t mDepth = 0;
    std::uint32_t mMix = 0;
};

TEST_F(ControllerUndo, APresetLoadIsOneStepThatRestoresTheStateBeforeIt)
{
    const PresetData a = ReadFactory("Stereo", "Init");
    const PresetData b = ReadFactory("Stereo", "Wide Ensemble");
    ASSERT_NE(a.mValues.at("Mix"), 0.9f);

    LoadFile("Stereo", "Init");
    ASSERT_EQ(Undo().GetNbTransactions(), 1u) << AllLog();
    NextStep();
    Edit(mMix, 0.9f);
    EXPECT_TRUE(mManager->IsModified());
    ASSERT_EQ(Undo().GetNbTransactions(), 2u);
    NextStep();

    // The loader and the manager each open the record: still one step, and the load's own values
    // record nothing.
    LoadFile("Stereo", "Wide Ensemble");
    ASSERT_EQ(Undo().GetNbTransactions(), 3u);
    EXPECT_EQ(Undo().GetTransaction(2).mChanges.size(), 1u);
    EXPECT_TRUE(Undo().GetTransaction(2).HasPresetLoad());
    EXPECT_EQ(Undo().GetTransactionName(3), "Preset Load : Wide Ensemble");
    ExpectValuesOf(b);
    EXPECT_FALSE(mManager->IsModified());
    EXPECT_TRUE(Undo().IsEnabled()) << "recording is back after the load";

    {
        ScopedMessageThreadAccess access;
        Undo().Undo();
    }
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Init");
    PresetData edited = a;
    edited.mValues["Mix"] = 0.9f;
    ExpectValuesOf(edited);
    EXPECT_TRUE(mManager->IsModified());
    EXPECT_EQ(Undo().GetCurrentTransactionIndex(), 2);

    {
        ScopedMessageThreadAccess access;
        Undo().Redo();
    }
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Wide Ensemble");
    ExpectValuesOf(b);
    EXPECT_FALSE(mManager->IsModified());
    EXPECT_EQ(Undo().GetNbTransactions(), 3u);
}

TEST_F(ControllerUndo, EditsOfASavedParameterRecordThePresetsValueThenTheEditBefore)
{
    const PresetData a = ReadFactory("Stereo", "Wide Ensemble");
    LoadFile("Stereo", "Wide Ensemble");
    const float loaded = a.mValues.at("Depth");
    ASSERT_NE(loaded, 0.1f);
    NextStep();
    Edit(mDepth, 0.1f);
    NextStep();
    Edit(mDepth, 0.2f);
    // The same value again is no change.
    NextStep();
    Edit(mDepth, 0.2f);

    ASSERT_EQ(Undo().GetNbTransactions(), 3u);
    const auto record = [&](std::size_t index) {
        const auto* change =
            dynamic_cast<const ParameterUndoableChange*>(Undo().GetTransaction(index).mChanges.at(0).get());
        EXPECT_NE(change, nullptr);
        return change;
    };
    const ParameterUndoableChange* first = record(1);
    const ParameterUndoableChange* second = record(2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetId(), mDepth);
    EXPECT_NEAR(first->GetBefore().GetFloat(), loaded, 1e-6);
    EXPECT_NEAR(first->GetAfter().GetFloat(), 0.1f, 1e-6);
    EXPECT_NEAR(second->GetBefore().GetFloat(), 0.1f, 1e-6);
    EXPECT_NEAR(second->GetAfter().GetFloat(), 0.2f, 1e-6);

    // The snapshot follows the edits.
    ParamValue snapshot;
    ASSERT_TRUE(mController->GetSnapshotValue(mDepth, snapshot));
    EXPECT_NEAR(snapshot.GetFloat(), 0.2f, 1e-6);
}

// What the instance's start stored stands for each saved parameter until the parameter is changed through the
// controller: a parameter moved behind the controller's back is recorded from the start's value, and an edit
// since is newer than the start's value.
TEST_F(ControllerUndo, TheStartsValuesAreWhatTheFirstEditsAreRecordedAgainst)
{
    const float startDepth = 0.55f;
    const float startMix = 0.45f;
    PresetData start;
    start.mId = JuceVelquinLib::PresetDataId("Stereo", "Start", "Chorus", "Redero");
    start.mId.mInstrument = 54;
    start.mId.mIsFactory = true;
    start.mValues = {{"Depth", startDepth}, {"Mix", startMix}};
    const std::string product = "home/.local/share/Velquin/Presets/Redero TESSARIN-Q/";
    mEnv.WriteFile(product + "Factory/Stereo/Start", Velquin::Testing::ArchiveOf(start));
    mEnv.WriteFile(product + "presets.featured.xml", "<?xml version=\"1.0\"?>\n<rootnode>\n"
                                                     "  <item path=\"/Redero TESSARIN-Q/Factory/Stereo/Start\"/>\n"
                                                     "</rootnode>\n");
    mController = &CreateInitialized();
    mManager = mController->GetPresetManager();
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, "Start") << AllLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    ParamValue snapshot;
    ASSERT_TRUE(mController->GetSnapshotValue(mDepth, snapshot));
    EXPECT_NEAR(snapshot.GetFloat(), startDepth, 1e-6);

    {
        ScopedMessageThreadAccess access;
        mController->FindParamInterface(mDepth)->SetParamValue(ParamValue(0.37f), kOriginPreset, kNotifyNone);
    }
    Edit(mDepth, 0.1f);
    NextStep();
    Edit(mMix, 0.8f);
    NextStep();
    Edit(mDepth, 0.2f);

    struct Case
    {
        std::uint32_t id;
        float before;
        float after;
    };
    const Case cases[] = {{mDepth, startDepth, 0.1f}, {mMix, startMix, 0.8f}, {mDepth, 0.1f, 0.2f}};
    ASSERT_EQ(Undo().GetNbTransactions(), std::size(cases)) << AllLog();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const auto* change =
            dynamic_cast<const ParameterUndoableChange*>(Undo().GetTransaction(i).mChanges.at(0).get());
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->GetId(), cases[i].id);
        EXPECT_NEAR(change->GetBefore().GetFloat(), cases[i].before, 1e-6);
        EXPECT_NEAR(change->GetAfter().GetFloat(), cases[i].after, 1e-6);
    }
    ASSERT_TRUE(mController->GetSnapshotValue(mDepth, snapshot));
    EXPECT_NEAR(snapshot.GetFloat(), 0.2f, 1e-6);
}

TEST_F(ControllerUndo, AHostStateEmptiesTheHistory)
{
    LoadFile("Stereo", "Init");
    NextStep();
    Edit(mMix, 0.3f);
    ASSERT_EQ(Undo().GetNbTransactions(), 2u);

    Velquin::Testing::TestStream stream;
    ASSERT_EQ(mController->getState(&stream), Steinberg::kResultOk);
    Velquin::Testing::TestStream copy(stream.Bytes());
    ASSERT_EQ(mController->setState(&copy), Steinberg::kResultOk) << AllLog();
    ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    EXPECT_EQ(Undo().GetNbTransactions(), 0u);
    EXPECT_TRUE(Undo().IsEnabled());
}

TEST_F(ControllerUndo, AFailedLoadLeavesRecordingOn)
{
    // The loader opens the record before it reads the file; a file it cannot read takes it back.
    {
        ScopedMessageThreadAccess access;
        JuceVelquinLib::PresetLoader& loader = mManager->GetPresetLoader();
        EXPECT_EQ(loader.InitPresetToLoad(0, Velquin::Testing::FactoryPresetPath("Stereo", "No Such Preset"), GetCurrentProductIndex(), false, false),
                  JuceVelquinLib::PresetLoader::kFileNotOpened);
    }
    EXPECT_TRUE(Undo().IsEnabled());
    Edit(mMix, 0.3f);
    EXPECT_EQ(Undo().GetNbTransactions(), 1u);
}

} // namespace
