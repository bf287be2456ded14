// The preset manager's loading: a preset into the parameters and as the current preset, merging a
// multi preset into a slot, the single/multi conversions, part loads, part copies and child copies.
#include "PresetManagerTestSupport.h"
#include "UndoTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

using Heard = std::vector<std::string>;
using Values = std::map<std::string, float>;

// The manager under test works on a fake parameter wrapper and reports to a recording listener, so
// a test can compare three things after a call: the parameter values, the current preset and the
// notifications.
class PresetManagerLoadingTest : public ::testing::Test
{
protected:
    PresetManagerLoadingTest()
    {
        manager.AddListener(&listener);
        // The first number is the part or child, the second the slot. Drive lies in slot 1, which
        // is why a preset stores its value as "_Slot1_Drive".
        manager.Wrapper().params = {{"Cutoff", 0, 0, 0.1f}, {"Res", 1, 0, 0.2f}, {"Drive", 0, 1, 0.3f}};
    }

    // Each value differs from the one the constructor gave the parameter (0.9 against 0.1, 0.8
    // against 0.2, 0.7 against 0.3), so a value that was not applied is visible.
    PresetData MakePreset(const std::string& name, std::int32_t product = 0)
    {
        PresetData preset;
        preset.mId = MakeId("Pack", name, product);
        preset.mValues = {{"Cutoff", 0.9f}, {"Res", 0.8f}, {"_Slot1_Drive", 0.7f}};
        return preset;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TestPresetManager manager;
    RecordingListener listener;
};

TEST_F(PresetManagerLoadingTest, LoadAppliesTheValuesAndMakesThePresetCurrentAndUnmodified)
{
    FakeBrowser& browser = manager.AttachBrowser();
    // The mark is set first so that the load has something to clear.
    manager.SetModified(true);
    PresetData preset = MakePreset("Deep");
    ASSERT_TRUE(manager.Load(preset, 0));
    EXPECT_EQ("load", manager.Wrapper().mode);
    EXPECT_FLOAT_EQ(0.9f, manager.Wrapper().Value("Cutoff"));
    EXPECT_FLOAT_EQ(0.7f, manager.Wrapper().Value("Drive"));
    EXPECT_EQ("Deep", manager.Current().mId.mName);
    EXPECT_EQ(manager.Wrapper().GetProductVersion(0), manager.Current().mId.mVersion); // stamped
    EXPECT_FALSE(manager.IsModified());
    EXPECT_EQ("", manager.GetModifiedMarker());
    // Nothing was cleared since SetModified(true), so the single entry also shows that setting the
    // mark records no notification of its own.
    EXPECT_EQ(Heard({"current"}), listener.heard);
    EXPECT_EQ(std::vector<std::string>({"loaded Deep"}), browser.calls);

    // The same call runs in another wrapper mode while the host's state is being applied: "state"
    // instead of "load".
    manager.applyingHostState = true;
    PresetData state = MakePreset("State");
    ASSERT_TRUE(manager.Load(state, 0));
    EXPECT_EQ("state", manager.Wrapper().mode);
}

TEST_F(PresetManagerLoadingTest, LoadRefusesAPresetWithoutNameOrPack)
{
    Velquin::Testing::LogCapture log("preset debug\n");
    // One missing half of the identity is enough for a refusal, although the logged text speaks of
    // both.
    for (const auto& [pack, name] : {std::pair<std::string, std::string>{"", "Name"}, {"Pack", ""}})
    {
        PresetData preset = MakePreset(name);
        preset.mId.mPack = pack;
        EXPECT_FALSE(manager.Load(preset, 0));
    }
    EXPECT_TRUE(listener.heard.empty());
    // The identity is checked before any value is applied, so a refused preset leaves the
    // parameters as they were.
    EXPECT_FLOAT_EQ(0.1f, manager.Wrapper().Value("Cutoff"));
    EXPECT_EQ(2u, log.Matching("[ Velquin::JuceVelquinLib::IPresetManager::Load ] can not load a preset that has no "
                               "bank nor preset name : ")
                      .size());
}

// A false result doesn't mean that nothing happened. The parameters can already hold the new
// values while the current preset still has its old identity, because there is no roll-back.
TEST_F(PresetManagerLoadingTest, LoadReportsAValueThatAParameterRefusedAndKeepsTheCurrentPreset)
{
    manager.Current().mId = MakeId("Pack", "Before");
    // Only Res refuses its value; Cutoff and Drive take theirs.
    manager.Wrapper().params[1].refuses = true;
    PresetData preset = MakePreset("Refused");
    EXPECT_FALSE(manager.Load(preset, 0));
    EXPECT_FLOAT_EQ(0.9f, manager.Wrapper().Value("Cutoff")); // every other value was still applied
    EXPECT_EQ("Before", manager.Current().mId.mName);
    EXPECT_TRUE(listener.heard.empty());
}

// Both loads ask for slot 2. The single preset of product 1 is applied with slot 0, meaning every
// slot, and only the multi preset keeps the slot that was asked for, hence 0 and then 2.
TEST_F(PresetManagerLoadingTest, ASingleHostInstrumentPresetFillsEverySlotWhateverTheSlotAsked)
{
    PresetData single = MakePreset("Single", 1);
    ASSERT_TRUE(manager.Load(single, 2));
    PresetData multi = MakePreset("Multi", 1);
    multi.mId.mMulti = 1;
    // Child 0 describes slot 1 and is left empty; child 1 describes slot 2, the slot being loaded.
    multi.mChildren = {PresetDataId(), MakeId("P", "In slot 2", 13)};
    ASSERT_TRUE(manager.Load(multi, 2));
    EXPECT_EQ(std::vector<std::uint32_t>({0, 2}), manager.Wrapper().askedSlots);
}

TEST_F(PresetManagerLoadingTest, AMultiPresetMergesIntoASlotOfTheCurrentPreset)
{
    PresetData loaded;
    loaded.mId = MakeId("Pack", "Loaded multi", 1);
    loaded.mId.mMulti = 1;
    loaded.mChildren = {MakeId("X", "Slot 1 of loaded"), MakeId("Y", "Slot 2 of loaded", 7)};
    // The outer index is the slot minus one: slot 1 has no parts, slot 2 has two.
    loaded.mNestedChildren = {{}, {MakeId("Y", "Part A", 7), MakeId("Y", "Part B", 7)}};
    loaded.mValues = {{"Cutoff", 0.9f}, {"_Slot2_Cutoff", 0.6f}};

    // A single current preset first becomes a host-instrument multi preset with its content in the slot,
    // which the merge then replaces.
    manager.Current().mId = MakeId("Pack", "Current single", 13);
    manager.Current().mValues = {{"Cutoff", 0.1f}};
    manager.SetModified(true);
    manager.SetCurrentPreset(loaded, 2);
    // The reference stays bound to the manager's preset, so the checks after the second merge read
    // the new state through it.
    const PresetData& current = manager.Current();
    EXPECT_EQ(1, current.mId.mInstrument);
    EXPECT_EQ(1, current.mId.mMulti);
    EXPECT_EQ(2, current.mId.mLoadedSlot);
    ASSERT_EQ(2u, current.mChildren.size());
    // The single preset was placed in slot 2, so slot 1 has never held anything.
    EXPECT_EQ("", current.mChildren[0].mName);
    EXPECT_EQ("Slot 2 of loaded", current.mChildren[1].mName);
    ASSERT_EQ(2u, current.mNestedChildren.size());
    EXPECT_EQ(2u, current.mNestedChildren[1].size());
    // None of the single preset's values is left: its Cutoff of 0.1 gave way to the loaded 0.9.
    EXPECT_EQ(loaded.mValues, current.mValues);
    EXPECT_TRUE(manager.IsModified()); // a merge leaves the mark alone
    EXPECT_EQ(Heard({"current"}), listener.heard);

    // Into a multi preset: the other slot stays; a value present in both keeps the loaded one.
    manager.Current().mChildren[0] = MakeId("A", "Kept in slot 1");
    manager.Current().mValues = {{"Cutoff", 0.1f}, {"_Slot1_Cutoff", 0.2f}, {"_Slot2_Cutoff", 0.3f}};
    // Merging the values for slot 2: Cutoff goes from 0.1 to 0.9 and "_Slot2_Cutoff" from 0.3 to
    // 0.6, because the loaded preset has both. "_Slot1_Cutoff" is missing from it and keeps its
    // 0.2.
    manager.SetCurrentPreset(loaded, 2);
    EXPECT_EQ("Kept in slot 1", current.mChildren[0].mName);
    EXPECT_EQ((Values{{"Cutoff", 0.9f}, {"_Slot1_Cutoff", 0.2f}, {"_Slot2_Cutoff", 0.6f}}), current.mValues);
}

TEST_F(PresetManagerLoadingTest, ConvertMultiToSingleNamesThePresetAfterTheSlotThatStays)
{
    // The argument is the slot that goes: removing slot 2 leaves slot 1, whose child is "First".
    for (const auto& [removed, expected] : {std::pair<int, const char*>{2, "First"}, {1, "Second"}})
    {
        // The conversion overwrites the name and the multi flag, so both are set up again for each
        // round.
        manager.Current().mId = MakeId("Pack", "Whole", 1);
        manager.Current().mId.mMulti = 1;
        manager.Current().mChildren = {MakeId("A", "First"), MakeId("B", "Second")};
        EXPECT_TRUE(manager.ConvertMultiToSingle(removed));
        EXPECT_EQ(expected, manager.Current().mId.mName);
        EXPECT_EQ(0, manager.Current().mId.mMulti);
        // Only the identity changes; the child of the removed slot stays in the list.
        EXPECT_EQ(2u, manager.Current().mChildren.size());
    }
    // The name is still "Second" from the last round while the one child left is "First", so a
    // renaming would show.
    manager.Current().mId.mMulti = 1;
    manager.Current().mChildren.resize(1);
    EXPECT_TRUE(manager.ConvertMultiToSingle(2));
    EXPECT_EQ("Second", manager.Current().mId.mName); // a single child: only the flag changes
    EXPECT_EQ(0, manager.Current().mId.mMulti);
}

TEST_F(PresetManagerLoadingTest, ConvertSingleOnSlot1ToMultiMarksTheCurrentPreset)
{
    // A loaded slot other than 0 is planted so that its reset by the conversion can be seen.
    manager.Current().mId.mLoadedSlot = 2;
    EXPECT_TRUE(manager.ConvertSingleOnSlot1ToMulti());
    const PresetDataId& id = manager.Current().mId;
    EXPECT_EQ(1, id.mMulti);
    EXPECT_TRUE(id.mMultiFromSingle);
    EXPECT_EQ(0, id.mLoadedSlot);
    EXPECT_TRUE(manager.IsModified());
    EXPECT_EQ(Heard({"current"}), listener.heard);
}

// The product decides how many parts the preset gets, and a product without parts still becomes
// multi with an empty child list. Each part starts with the identity of the whole preset.
TEST_F(PresetManagerLoadingTest, TheEditedIdentityBecomesMultiWithThePartsOfItsProduct)
{
    struct Case
    {
        std::int32_t product;
        std::size_t parts;
    };
    for (const Case c : {Case{13, 12}, Case{7, 2}, Case{26, 10}, Case{5, 0}})
    {
        // The preset is replaced as a whole, because children or a multi flag left from the
        // previous product would spoil the count.
        manager.Current() = PresetData();
        manager.Current().mId = MakeId("Pack", "Edited", c.product);
        // With false the parts get their identities only. Filling them with values needs true, as
        // in the next test.
        manager.ConvertCurrentEditedPresetFromSingleToMulti(false);
        EXPECT_EQ(1, manager.Current().mId.mMulti) << c.product;
        ASSERT_EQ(c.parts, manager.Current().mChildren.size()) << c.product;
        for (const PresetDataId& part : manager.Current().mChildren)
            EXPECT_EQ(MakeId("Pack", "Edited", c.product), part);
    }
    manager.hooks.clear();
    manager.ConvertCurrentEditedPresetFromSingleToMulti(false); // already multi: nothing
    EXPECT_TRUE(manager.hooks.empty());

    // The way back reports its mode change too. The hooks were cleared above and the repeated
    // conversion added none, so "mode 0" comes from this call alone.
    manager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(0, manager.Current().mId.mMulti);
    EXPECT_EQ(std::vector<std::string>({"mode 0"}), manager.hooks);
}

TEST_F(PresetManagerLoadingTest, ConvertingASlotFillsItsPartsFromPartZeroInOneTransaction)
{
    // The undo system takes its time from the fake clock. The clock is declared first so that it
    // outlives the system that uses it.
    FakeClock clock;
    UndoSystem undo(clock.Get());
    manager.undo = &undo;
    manager.Current().mId = MakeId("Pack", "Whole", 1);
    manager.Current().mId.mMulti = 1;
    manager.Current().mChildren = {MakeId("A", "In slot 1", 7), PresetDataId()};
    // With slot 1 current, the conversion works on that slot's child and its nested children
    // instead of on the whole preset.
    manager.SetCurrentSlot(1);
    // Both parameters lie in slot 1, as parts 0 and 1. Their values differ, so copying part 0 over
    // part 1 shows as 0.9 turning into 0.3.
    manager.Wrapper().params = {{"PROG1_Cutoff", 0, 1, 0.3f}, {"PROG2_Cutoff", 1, 1, 0.9f}};

    manager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_EQ(1, manager.Current().mChildren[0].mMulti);
    ASSERT_EQ(2u, manager.Current().mNestedChildren.at(0).size());
    EXPECT_FLOAT_EQ(0.3f, manager.Wrapper().Value("PROG2_Cutoff")); // part 1 is a copy of part 0
    // The order matters: the undo record opens before any value changes, the mode changes only
    // after the loading state is lowered, and the record is taken back at the end even though the
    // conversion succeeded.
    EXPECT_EQ(std::vector<std::string>({"begin undo 0", "loading 1", "loaded 1", "mode 1", "cancel undo"}),
              manager.hooks);
    EXPECT_FALSE(undo.IsTransactionOpen());
}

TEST_F(PresetManagerLoadingTest, AConversionLeftByAnExceptionClosesItsTransactionAndTakesTheRecordBack)
{
    FakeClock clock;
    UndoSystem undo(clock.Get());
    manager.undo = &undo;
    // Product 7 has two parts, so the conversion has something to fill and reaches the point where
    // it needs the wrapper.
    manager.Current().mId = MakeId("Pack", "Edited", 7);
    manager.DropWrapper(); // filling the parts needs the wrapper
    EXPECT_THROW(manager.ConvertCurrentEditedPresetFromSingleToMulti(true), Velquin::CException);
    EXPECT_FALSE(undo.IsTransactionOpen());
    // The exception comes before the loading state is raised, so there is no loading entry to
    // balance; only the undo record has to be taken back.
    EXPECT_EQ(std::vector<std::string>({"begin undo 0", "cancel undo"}), manager.hooks);
}

// The current preset is a multi preset of product 7 with two parts holding 0.1 and 0.2. The file
// on disk holds 0.6 and 0.8, so any value seen in a test tells which part of which preset it came
// from.
class PartLoadTest : public PresetManagerLoadingTest
{
protected:
    PartLoadTest()
    {
        manager.Current().mId = MakeId("Pack", "Whole", 7);
        manager.Current().mId.mMulti = 1;
        manager.Current().mChildren = {MakeId("Pack", "Part one", 7), MakeId("Pack", "Part two", 7)};
        manager.Wrapper().params = {{"PROG1_Cutoff", 0, 0, 0.1f}, {"PROG2_Cutoff", 1, 0, 0.2f}};
        // A preset of the same product ("PROG<n>_" parts) whose parts hold 0.6 and 0.8.
        PresetData file;
        file.mId = MakeId("Lib", "Source", 7);
        file.mValues = {{"PROG1_Cutoff", 0.6f}, {"PROG2_Cutoff", 0.8f}};
        path = env.Root() + "/Lib/Source"; // pack and name agree with the file's place
        EXPECT_TRUE(PresetData::WritePresetFile(path, file));
        browser = &manager.AttachBrowser();
        // LoadPartPreset is given an identity and no path, so the browser has to know which file
        // belongs to it.
        browser->AddFile(file.mId, path);
    }

    Velquin::Testing::TestEnv env;
    std::string path;
    // The browser is attached to the manager; this pointer is for the tests to reach it.
    FakeBrowser* browser = nullptr;
};

TEST_F(PartLoadTest, APartLoadTakesTheSourcePartOfTheFileIntoTheTargetPart)
{
    FakeClock clock;
    UndoSystem undo(clock.Get());
    manager.undo = &undo;
    const PresetDataId source = MakeId("Lib", "Source", 7);
    // Source part -1 names no part and gives the value of the first, 0.6; source part 1 gives 0.8.
    // Both land in target part 1, so a value stored under "PROG1_" has to be written to the
    // parameter of "PROG2_".
    for (const auto& [sourcePart, expected] : {std::pair<int, float>{-1, 0.6f}, {1, 0.8f}})
    {
        ASSERT_TRUE(manager.LoadPartPreset(source, sourcePart, 1));
        EXPECT_FLOAT_EQ(expected, manager.Wrapper().Value("PROG2_Cutoff"));
        EXPECT_FLOAT_EQ(0.1f, manager.Wrapper().Value("PROG1_Cutoff")); // the other part is untouched
        // The target part takes over the identity of the loaded file, while the current preset as
        // a whole stays the same one.
        EXPECT_EQ(source, manager.Current().mChildren[1]);
        EXPECT_EQ("part", manager.Wrapper().mode);
    }
    EXPECT_FALSE(undo.IsTransactionOpen());
    // Each load has its own loading bracket, and no undo record is begun or taken back on the way.
    EXPECT_EQ(std::vector<std::string>({"loading 0", "loaded 0", "loading 0", "loaded 0"}), manager.hooks);
}

TEST_F(PartLoadTest, APartLoadWithoutAKnownFileRefusesAndKeepsThePart)
{
    FakeClock clock;
    UndoSystem undo(clock.Get());
    manager.undo = &undo;
    // The browser was never told of this identity, so no path can be found for it.
    EXPECT_FALSE(manager.LoadPartPreset(MakeId("Lib", "Unknown", 7), 0, 1));
    EXPECT_FLOAT_EQ(0.2f, manager.Wrapper().Value("PROG2_Cutoff"));
    EXPECT_EQ("Part two", manager.Current().mChildren[1].mName);
    EXPECT_FALSE(undo.IsTransactionOpen());
    // The loading state is raised before the file is looked up, so a refusal has to lower it
    // again.
    EXPECT_EQ(std::vector<std::string>({"loading 0", "loaded 0"}), manager.hooks);
}

TEST_F(PartLoadTest, APartLoadLeftByAnExceptionLowersTheLoadingStateAndClosesTheTransaction)
{
    FakeClock clock;
    UndoSystem undo(clock.Get());
    manager.undo = &undo;
    // The exception comes out of the loading hook itself, after the hook has recorded its call but
    // before any value is written.
    manager.throwOnLoading = true;
    EXPECT_THROW(manager.LoadPartPreset(MakeId("Lib", "Source", 7), 0, 1), std::runtime_error);
    EXPECT_FALSE(undo.IsTransactionOpen());
    // Unwinding runs in a fixed order: the undo record is taken back while the loading state is
    // still up, and that state is lowered last.
    EXPECT_EQ(std::vector<std::string>({"loading 0", "cancel undo", "loaded 0"}), manager.hooks);
}

// Parts are counted from zero, so part 0 is "PROG1_" and its live 0.1 replaces the 0.2 of
// "PROG2_". No preset file or browser look-up is involved in the values compared.
TEST_F(PartLoadTest, CopyPartValuesCopiesTheLiveValuesOfOnePartOntoAnother)
{
    EXPECT_TRUE(manager.CopyPartValues(0, 1));
    EXPECT_FLOAT_EQ(0.1f, manager.Wrapper().Value("PROG2_Cutoff"));
    EXPECT_EQ(std::vector<std::string>({"loading 0", "loaded 0"}), manager.hooks);
}

// Three voices of a product whose presets keep one child per voice ("Voice<n>_"), and a value of none.
class ChildCopyTest : public PresetManagerLoadingTest
{
protected:
    ChildCopyTest()
    {
        manager.Current().mId = MakeId("Pack", "Voices", 13);
        // The first number is the child, counted from zero while the names count from one. Global
        // has -1: it belongs to no voice, and a copy must leave it alone.
        manager.Wrapper().params = {{"Voice1_Cutoff", 0, 0, 0.1f}, {"Voice1_Reso", 0, 0, 0.2f},
                                    {"Voice2_Cutoff", 1, 0, 0.3f}, {"Voice2_Reso", 1, 0, 0.4f},
                                    {"Voice3_Cutoff", 2, 0, 0.5f}, {"Voice3_Reso", 2, 0, 0.6f},
                                    {"Global", -1, 0, 0.9f}};
    }
    // The whole set of values is taken by name, so one comparison also catches a write to a
    // parameter that should not have changed.
    Values Live()
    {
        Values values;
        for (const FakeParamWrapper::Param& p : manager.Wrapper().params)
            values[p.name] = p.value;
        return values;
    }
};

TEST_F(ChildCopyTest, AChildsValuesLandInTheOtherChildAsOneLoad)
{
    // Child 0 onto child 2 puts the values of Voice1, 0.1 and 0.2, into Voice3. Voice2, lying
    // between them, and Global stay as they were.
    ASSERT_TRUE(manager.CopyChildToChild(0, 2));
    EXPECT_EQ(Live(), (Values{{"Voice1_Cutoff", 0.1f}, {"Voice1_Reso", 0.2f}, {"Voice2_Cutoff", 0.3f},
                              {"Voice2_Reso", 0.4f}, {"Voice3_Cutoff", 0.1f}, {"Voice3_Reso", 0.2f},
                              {"Global", 0.9f}}));
    // One loading bracket: the plug-in's manager records it as one undo step.
    EXPECT_EQ(manager.hooks, (Heard{"loading 0", "loaded 0"}));
    EXPECT_EQ(manager.Wrapper().mode, "part");

    // The other way round, from a later child onto an earlier one.
    manager.Wrapper().params[4].value = 0.7f;
    // Voice3_Cutoff has just been set to 0.7, so the value arriving in Voice2 proves that the live
    // value is copied. Voice1 keeps its 0.1.
    ASSERT_TRUE(manager.CopyChildToChild(2, 1));
    EXPECT_FLOAT_EQ(manager.Wrapper().Value("Voice2_Cutoff"), 0.7f);
    EXPECT_FLOAT_EQ(manager.Wrapper().Value("Voice3_Cutoff"), 0.7f);
    EXPECT_FLOAT_EQ(manager.Wrapper().Value("Voice1_Cutoff"), 0.1f);
}

TEST_F(ChildCopyTest, BadChildrenAreRefusedAndLoggedWithNothingWritten)
{
    struct Case
    {
        std::int32_t source;
        std::int32_t destination;
        std::int32_t product;
        std::string logged;
    };
    // With three voices the valid children are 0 to 2, so 3 is the first one past the end. Copying
    // a child onto itself is refused like a child out of range.
    const std::vector<Case> cases = {
        {1, 1, 13, "Cannot copy child 1 onto child 1: no such pair of children in slot 0"},
        {-1, 0, 13, "Cannot copy child -1 onto child 0: no such pair of children in slot 0"},
        {0, -1, 13, "Cannot copy child 0 onto child -1: no such pair of children in slot 0"},
        {0, 3, 13, "Cannot copy child 0 onto child 3: no such pair of children in slot 0"},
        {7, 0, 13, "Cannot copy child 7 onto child 0: no such pair of children in slot 0"},
        // This plug-in's presets have no children: the copy would only reset child 1 to its defaults.
        {0, 1, 54, "Cannot copy child 0 onto child 1: the presets of product 54 have no children"},
    };
    // One snapshot serves every case, since no refused copy may write anything.
    const Values before = Live();
    for (const Case& c : cases)
    {
        manager.Current().mId.mInstrument = c.product;
        // A new capture for each case keeps a message of an earlier case from satisfying this one.
        Velquin::Testing::LogCapture log("preset debug\n");
        EXPECT_FALSE(manager.CopyChildToChild(c.source, c.destination)) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(Live(), before) << c.logged;
        // The children are checked before the loading state is raised, so a refusal leaves no
        // bracket behind.
        EXPECT_TRUE(manager.hooks.empty()) << c.logged;
    }
}

TEST_F(ChildCopyTest, WithoutAWrapperTheCopyThrows)
{
    manager.DropWrapper();
    // The exception is caught by hand because its text is checked as well as its type.
    try
    {
        manager.CopyChildToChild(0, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velquin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("You need to define a mPresetParamWrapper to use this function "),
                  std::string::npos);
    }
    // The wrapper is asked for before loading starts, so there is no loading state to lower when
    // the exception leaves.
    EXPECT_TRUE(manager.hooks.empty());
}

} // namespace
