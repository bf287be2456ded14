// The undo records of preset loads and of caller-supplied functions.
#include "PresetManagerTestSupport.h"
#include "UndoTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

class PresetUndoableChangeTest : public ::testing::Test
{
protected:
    PresetUndoableChangeTest()
    {
        manager.AddListener(&listener);
        manager.Wrapper().params = {{"Cutoff", 0, 0, 0.5f}};
        manager.Wrapper().SelectParametersForLoad();
        before.mId = MakeId("Pack", "Before");
        before.mValues = {{"Cutoff", 0.2f}};
        after.mId = MakeId("Pack", "After");
        after.mValues = {{"Cutoff", 0.8f}};
        // The order matters: the record's "before" path is entry 0 and its "after" path entry 1,
        // the indices the selection check expects.
        playlist.entryPaths = {"/lists/before", "/lists/after"};
    }

    PresetUndoableChange Change(bool modifiedBefore, std::int32_t slot = 0)
    {
        return PresetUndoableChange(&manager, modifiedBefore, before, after, slot, "/lists/before", "/lists/after");
    }

    // Declared first, so JUCE is up before the manager is built and goes down after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    TestPresetManager manager;
    RecordingListener listener;
    FakePlaylist playlist;
    PresetData before;
    PresetData after;
};

TEST_F(PresetUndoableChangeTest, DescribedByTheLoadedPresetOrTheSlotItWentTo)
{
    EXPECT_EQ("Preset Load : After", Change(false).GetDescription());
    // Slots count from 1 here: slot 2 takes the second child's name, while slot 0 above described
    // the whole preset.
    after.mChildren = {MakeId("P", "In slot 1"), MakeId("P", "In slot 2")};
    EXPECT_EQ("Preset Load (Part 2) : In slot 2", Change(false, 2).GetDescription());
    PresetUndoableChange change = Change(false);
    EXPECT_TRUE(change.IsPresetLoad());
    EXPECT_FALSE(change.IsNoOp());
    EXPECT_FALSE(change.MergeWith(Change(false)));
}

TEST_F(PresetUndoableChangeTest, UndoAndRedoLoadThePresetAndSelectItsPlaylistEntry)
{
    manager.AttachBrowser().playlist = &playlist;
    PresetUndoableChange change = Change(true);
    ASSERT_TRUE(change.Undo());
    EXPECT_FLOAT_EQ(0.2f, manager.Wrapper().Value("Cutoff"));
    EXPECT_EQ("Before", manager.Current().mId.mName);
    EXPECT_TRUE(manager.IsModified()); // it was modified before the load
    EXPECT_EQ(std::vector<std::string>({"current", "modified Before 0 -1"}), listener.heard);

    listener.heard.clear();
    ASSERT_TRUE(change.Redo());
    EXPECT_FLOAT_EQ(0.8f, manager.Wrapper().Value("Cutoff"));
    EXPECT_EQ("After", manager.Current().mId.mName);
    EXPECT_FALSE(manager.IsModified());
    EXPECT_EQ(std::vector<std::string>({"current"}), listener.heard);
    // This list was not cleared between the two calls, so it holds Undo's entry 0 and then Redo's
    // entry 1.
    EXPECT_EQ(std::vector<std::int32_t>({0, 1}), playlist.selected);
    EXPECT_EQ("After", change.GetAfter().mId.mName); // the record keeps its own copies
}

TEST_F(PresetUndoableChangeTest, WithoutTheBrowserTheLoadHappensAndTheRecordThrows)
{
    PresetUndoableChange change = Change(false);
    // The exception comes after the load, so a caller that catches it already has the new preset
    // current.
    EXPECT_THROW(change.Redo(), std::runtime_error);
    EXPECT_EQ("After", manager.Current().mId.mName);
    manager.AttachBrowser(); // no playlist controller yet
    EXPECT_THROW(change.Undo(), Velquin::CException);
    EXPECT_EQ("Before", manager.Current().mId.mName);
}

TEST(LambdaUndoableChangeTest, RunsItsFunctionsAndAnswersTheirResults)
{
    int value = 0;
    // Undo takes the value from 1 back to 0, and 0 > 0 is false: the record must pass on that
    // result, not a fixed success.
    LambdaUndoableChange change([&] { return ++value > 0; }, [&] { return --value > 0; }, "Counter");
    EXPECT_EQ("Counter", change.GetDescription());
    EXPECT_TRUE(change.Redo());
    EXPECT_FALSE(change.Undo());
    EXPECT_EQ(0, value);
    EXPECT_FALSE(change.IsPresetLoad());
}

} // namespace
