// The A/B comparison: which parameters it compares, a switch that writes only what differs (each write a
// gesture of its own) and keeps data of any length, the duplicate, their undo steps (recorded once, with
// the switch's writes not recorded apart, harmless once the action has gone), and the refused creations.
#include "LocalPresetTestSupport.h"
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/ABComparison.h"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ABComparison;
using Lines = std::vector<std::string>;

constexpr std::int32_t Internal(std::int32_t index)
{
    return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

constexpr std::int32_t kCutoff = 0;
constexpr std::int32_t kRes = 1;
constexpr std::int32_t kBypass = 2;
constexpr std::int32_t kDisplay = 3; // not part of the state
constexpr std::int32_t kGain = 5;    // the last host parameter compared; id 4 does not exist
constexpr std::int32_t kAbove = 6;
constexpr std::int32_t kName = Internal(0);  // variable-size data
constexpr std::int32_t kTable = Internal(1); // 6,000 bytes
constexpr std::int32_t kMode = Internal(2);  // the last internal parameter compared
constexpr std::int32_t kView = Internal(3);

struct ParamKinds
{
    std::set<std::int32_t> notState;
    std::int32_t bypass = -1;
};

// A controller whose every set is recorded while the undo system records, as the plug-in's.
class ABController : public UndoRecordingController
{
public:
    ABController(TestParamTable& table, const ParamKinds& kinds, std::int32_t id, UI::IViewControlled* view,
                 JuceVelquinLib::IUndoSystem* undo)
        : UndoRecordingController(table, id, view, undo, true), mKinds(kinds)
    {
    }
    bool AffectsPreset() const override { return mKinds.notState.count(GetParamId()) == 0; }
    bool IsBypass() const override { return GetParamId() == mKinds.bypass; }

private:
    const ParamKinds& mKinds;
};

// An undo system on a clock stepped by hand, or none.
class ABPresets : public JuceVelquinLib::IPresetManager
{
public:
    JuceVelquinLib::IUndoSystem* GetUndoSystem() override { return withUndo ? &undo : nullptr; }
    // Every step a second after the last: no burst merges two, no quiet time swallows one.
    void Tick() { now += 1000000000; }
    bool withUndo = true;
    std::int64_t now = 10000000000;
    JuceVelquinLib::UndoSystem undo{[this] { return now; }};
};

class ABBuilder : public WidgetBuilder
{
public:
    ABBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras, const ParamKinds& kinds,
              ABPresets& presets)
        : WidgetBuilder(root, table, extras), mTable(table), mKinds(kinds), mPresets(presets)
    {
    }
    JuceVelquinLib::IPresetManager* GetPresetManager() const override { return &mPresets; }
    // No controller for a parameter that does not exist, as the plug-in's generator.
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        if (!mTable.Has(paramId))
            return nullptr;
        return new ABController(mTable, mKinds, paramId, view, mPresets.GetUndoSystem());
    }

private:
    TestParamTable& mTable;
    const ParamKinds& mKinds;
    ABPresets& mPresets;
};

class ABComparisonTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        AddParam(kCutoff, "Cutoff", 0.3f).defaultValue = 0.5f;
        AddParam(kRes, "Res", 0.1f);
        AddParam(kBypass, "Bypass");
        AddParam(kDisplay, "Display");
        AddParam(kGain, "Gain", 0.7f);
        AddParam(kAbove, "Above");
        AddParam(kName, "Name").data = true;
        mTable.Get(kName).variableSize = true;
        AddParam(kTable, "Table").data = true;
        AddParam(kMode, "Mode").items = {"Off", "On"};
        AddParam(kView, "ABView").items = {"A", "B"};
        mKinds.notState = {kDisplay, kView};
        mKinds.bypass = kBypass;
        SetBytes(kTable, Pattern(6000, 1));
        SetBytes(kName, {'a', 'b', 'c'});
    }
    void TearDown() override
    {
        mBuilder.reset();
        RoutingFixture::TearDown();
    }

    bool BuildAB(const std::string& text)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<ABBuilder>(mRoot.get(), mTable, mExtras, mKinds, mPresets);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }
    void BuildFixtureAB()
    {
        ASSERT_TRUE(BuildAB(ReadFixture("ab_comparison.xml"))) << Error();
        mAB = Action<ABComparison>("AB");
        ASSERT_NE(mAB, nullptr);
        mSignals.Watch(*mAB, "StartSwitchingStates");
        mTable.journal.clear();
    }

    static std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
    {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
        return bytes;
    }
    void SetBytes(std::int32_t id, const std::vector<std::uint8_t>& bytes)
    {
        mTable.SetData(0, id, bytes.data(), bytes.size());
    }
    std::vector<std::uint8_t> Bytes(std::int32_t id) { return mTable.Get(id).bytes; }
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
    void Switch()
    {
        mPresets.Tick();
        CallSlot<void()>(*mAB, "SwitchStates");
    }
    void Duplicate()
    {
        mPresets.Tick();
        CallSlot<void()>(*mAB, "DuplicateState");
    }
    Lines TakeJournal()
    {
        Lines taken;
        taken.swap(mTable.journal);
        return taken;
    }
    std::string Step(std::size_t index)
    {
        return mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(index));
    }

    ParamKinds mKinds;
    ABPresets mPresets;
    ABComparison* mAB = nullptr;
    SignalJournal mSignals;
};

TEST_F(ABComparisonTest, ComparesTheStateParametersOfBothRangesWithTheViewLast)
{
    BuildFixtureAB();
    std::vector<std::int32_t> bound;
    for (const UI::ParamControllerEntry& entry : mAB->GetEntries())
        bound.push_back(entry.paramId);
    // Not the bypass, not a parameter outside the state, not a missing id, nothing past either last one.
    EXPECT_EQ(bound, (std::vector<std::int32_t>{kCutoff, kRes, kGain, kName, kTable, kMode, kView}));
    EXPECT_EQ(mAB->GetViewParamId(), kView);
    EXPECT_EQ(mAB->GetCurrentValues().size(), 4u);
    EXPECT_EQ(mAB->GetCurrentData().size(), 2u);
    // Both settings hold the live values once the GUI is built; opening the editor records nothing.
    EXPECT_EQ(mAB->GetStoredValues(), mAB->GetCurrentValues());
    EXPECT_FLOAT_EQ(mAB->GetCurrentValues().at(kCutoff), 0.3f);
    EXPECT_EQ(mAB->GetStoredData().at(static_cast<std::uint32_t>(kTable)), Pattern(6000, 1));
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 0u);
}

TEST_F(ABComparisonTest, ASwitchWritesWhatDiffersEachAsAGestureAndASecondOneRestoresIt)
{
    BuildFixtureAB();
    // A equals B: nothing to write, the signal all the same.
    Switch();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(mSignals.Take(), (Lines{"StartSwitchingStates(1)", "StartSwitchingStates(0)"}));

    Set(kCutoff, 0.9f);
    Set(kAbove, 0.4f);
    Set(kDisplay, 0.4f);
    Switch();
    EXPECT_EQ(TakeJournal(), (Lines{"begin 0", "set 0 0.3", "end 0"}));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
    Switch();
    EXPECT_EQ(TakeJournal(), (Lines{"begin 0", "set 0 0.9", "end 0"}));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.9f);

    // After a duplicate both hold the change: a switch writes nothing.
    Duplicate();
    Switch();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.9f);
}

TEST_F(ABComparisonTest, DataOfAnyLengthIsSwitchedWithTheLengthOfTheSettingItComesFrom)
{
    BuildFixtureAB();
    // B: a longer table and a longer name than A, which keeps 6,000 bytes and "abc".
    const std::vector<std::uint8_t> longName = {'l', 'o', 'n', 'g', 'e', 'r', ' ', 'n', 'a', 'm', 'e'};
    SetBytes(kTable, Pattern(6400, 9));
    SetBytes(kName, longName);
    Switch();
    EXPECT_EQ(Bytes(kTable), Pattern(6000, 1));
    EXPECT_EQ(Bytes(kName), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(TakeJournal(), (Lines{"begin " + std::to_string(kName), "data " + std::to_string(kName) + " 3",
                                    "end " + std::to_string(kName), "begin " + std::to_string(kTable),
                                    "data " + std::to_string(kTable) + " 6000", "end " + std::to_string(kTable)}));
    Switch();
    EXPECT_EQ(Bytes(kTable), Pattern(6400, 9));
    EXPECT_EQ(Bytes(kName), longName);
    // An empty name is a value too.
    SetBytes(kName, {});
    Switch();
    EXPECT_EQ(Bytes(kName), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    Switch();
    EXPECT_TRUE(Bytes(kName).empty());
}

TEST_F(ABComparisonTest, EachOperationIsOneNamedUndoStepWhoseWritesAreNotRecordedApart)
{
    BuildFixtureAB();
    Set(kCutoff, 0.9f);
    Switch();
    ASSERT_EQ(mPresets.undo.GetNbTransactions(), 1u);
    EXPECT_EQ(Step(1), "Switch A / B");
    EXPECT_TRUE(mPresets.undo.IsRecording());
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);

    // Undo switches again and flips the view; redo does the same; neither records anything.
    mPresets.Tick();
    mPresets.undo.Undo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.9f);
    EXPECT_FLOAT_EQ(Value(kView), 1.0f);
    mPresets.Tick();
    mPresets.undo.Redo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
    EXPECT_FLOAT_EQ(Value(kView), 0.0f);
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 1u);

    // Undoing a duplicate gives the stored setting back and moves no parameter.
    const auto stored = mAB->GetStoredValues();
    Set(kRes, 0.8f);
    mPresets.Tick();
    Duplicate();
    EXPECT_FLOAT_EQ(mAB->GetStoredValues().at(kRes), 0.8f);
    EXPECT_EQ(Step(mPresets.undo.GetNbTransactions()), "Duplicate A / B");
    TakeJournal();
    mPresets.Tick();
    mPresets.undo.Undo();
    EXPECT_EQ(mAB->GetStoredValues(), stored);
    EXPECT_TRUE(TakeJournal().empty());
    mPresets.Tick();
    mPresets.undo.Redo();
    EXPECT_FLOAT_EQ(mAB->GetStoredValues().at(kRes), 0.8f);
}

TEST_F(ABComparisonTest, StepsLeftInTheHistoryDoNothingOnceTheActionHasGone)
{
    BuildFixtureAB();
    Set(kCutoff, 0.9f);
    Switch();
    Duplicate();
    mBuilder.reset();
    mRoot.reset();
    mTable.journal.clear();
    mPresets.Tick();
    mPresets.undo.Undo();
    mPresets.Tick();
    mPresets.undo.Undo();
    mPresets.Tick();
    mPresets.undo.Redo();
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
}

TEST_F(ABComparisonTest, WithoutAnUndoSystemBothOperationsWork)
{
    mPresets.withUndo = false;
    BuildFixtureAB();
    Set(kCutoff, 0.9f);
    Switch();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
    Duplicate();
    Switch();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 0u);
}

TEST_F(ABComparisonTest, CreationNeedsTheThreeRolesAndRangesOnTheirSideOfTheInternalBit)
{
    const std::string missing =
        "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.";
    const std::string sides =
        "[AB Comparison] LastVSTParam must name a host parameter and LastInternalParam an internal one.";
    const auto gui = [](const std::string& params) {
        return "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\"/><actions><abcomparison title=\"AB\">" +
               params + "</abcomparison></actions></rootnode>";
    };
    const std::string last = R"(<multiple_params param="Gain" title="LastVSTParam"/>)";
    const std::string internal = R"(<multiple_params param="Mode" title="LastInternalParam"/>)";
    const std::string view = R"(<multiple_params param="ABView" title="ABView"/>)";
    const struct
    {
        const char* label;
        std::string params;
        std::string error;
    } cases[] = {
        {"untitled", R"(<multiple_params param="Gain"/>)", missing},
        {"no view", last + internal, missing},
        {"no last host", internal + view, missing},
        {"no last internal", last + view, missing},
        {"internal as host", R"(<multiple_params param="Mode" title="LastVSTParam"/>)" + internal + view, sides},
        {"host as internal", last + R"(<multiple_params param="Gain" title="LastInternalParam"/>)" + view, sides},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildAB(gui(c.params))) << c.label;
        EXPECT_EQ(Error(), c.error) << c.label;
        EXPECT_THAT(mBuilder->GetLastError(), ::testing::HasSubstr("ABComparison::Create")) << c.label;
    }
}

} // namespace
} // namespace Velquin::Testing
