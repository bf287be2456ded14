// The unison/poly constrainer: the poly choice lowered to the largest voice-list entry that fits the unison
// count (each write a gesture of its own), "DisableItem" position by position, the user's choice back when
// unison goes off, the unison cap, and the refused creations.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/UnisonPolyConstrainer.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::UnisonPolyConstrainer;

// These ids appear as plain numbers in the expected journals: "begin 3" is a gesture on kPoly,
// "set 2 1" a write to kUnison. Renumbering them means changing those strings too.
constexpr std::int32_t kPolyMode = 1;
constexpr std::int32_t kUnison = 2;
constexpr std::int32_t kPoly = 3;
constexpr std::int32_t kHold = 4;
constexpr std::int32_t kUnisonOn = 5;

// Tests move parameters through Choose and Set, then compare what the action wrote (the table's
// journal) and what it reported (mDisabled and mReports). The expected journals hold no entry for
// the test's own Choose or Set, so what is left comes from the action.
class UnisonPolyConstrainerTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // Positions matter more than counts here: 8 voices is item 7, 16 is item 8 and 32 is item
        // 9. Item k of the ten is set as k / 9.
        const std::vector<std::string> voices = {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"};
        AddParam(kPolyMode, "PolyMode").items = {"Mono", "Poly"};
        AddParam(kUnison, "Unison").items = voices;
        AddParam(kPoly, "Poly").items = voices;
        AddParam(kHold, "Hold");
        AddParam(kUnisonOn, "UnisonOn");
        // Two items, deliberately unlike the ten-entry voice list; RefusedCreations uses it for
        // both the unison and the poly parameter.
        AddParam(6, "Short").items = {"1", "2"};
    }

    // A failed ASSERT leaves just this function, so callers must check HasFatalFailure before
    // touching mAction.
    void BuildVoices()
    {
        ASSERT_TRUE(BuildFixture("unisonpolyconstrainer.xml")) << Error();
        mAction = Action<UnisonPolyConstrainer>("Voices");
        ASSERT_NE(mAction, nullptr);
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(mAction->GetSignal("DisableItem", entry));
        // The entry holds a pointer to the signal, and any_cast throws unless the type matches
        // exactly; a changed signal signature must be changed here as well.
        mConnection = boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)
                          ->connect([this](int position, int disabled) {
                              // Positions reported as enabled are counted in mReports but not
                              // listed, so an empty mDisabled can still follow a full round of
                              // reports.
                              if (disabled != 0)
                                  mDisabled.push_back(position);
                              ++mReports;
                          });
    }

    // Built, in poly mode with unison on and 32 poly voices chosen, nothing recorded yet.
    void BuildAt32Voices(float polyMode = 1.0f)
    {
        BuildVoices();
        if (::testing::Test::HasFatalFailure())
            return;
        // Mode and unison are set before the poly choice, and the records are cleared last, so a
        // test sees just the effects of its own changes. Item 9 is 9 / 9 = 1, the 32 voices.
        Set(kPolyMode, polyMode);
        Set(kUnisonOn, 1.0f);
        Choose(kPoly, 9);
        TakeJournal();
        TakeDisabled();
        mReports = 0;
    }

    // Item k of the ten voice-list entries.
    void Choose(std::int32_t id, int item) { mTable.SetValue(0, id, static_cast<float>(item) / 9.0f); }
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    std::vector<std::string> TakeJournal()
    {
        // Swapping empties the journal, so each take covers the writes since the one before.
        std::vector<std::string> taken;
        taken.swap(mTable.journal);
        return taken;
    }
    std::vector<int> TakeDisabled()
    {
        std::vector<int> taken;
        taken.swap(mDisabled);
        return taken;
    }

    UnisonPolyConstrainer* mAction = nullptr;
    // Assigning a new connection drops the old one, so a test that builds repeatedly has one live
    // listener, and destruction disconnects the lambda that holds this.
    boost::signals2::scoped_connection mConnection;
    std::vector<int> mDisabled;
    int mReports = 0;
};

TEST_F(UnisonPolyConstrainerTest, UnisonLowersThePolyChoiceAndOffBringsItBack)
{
    BuildAt32Voices();
    if (HasFatalFailure())
        return;
    // Three unison voices: 32 / 3 = 10, so 8 at most; 16 and 32 out of reach.
    Choose(kUnison, 2);
    EXPECT_EQ(mAction->GetPolyVoices(), 8);
    // The earlier choice is kept apart from the lowered one; it is what comes back when unison
    // goes off.
    EXPECT_EQ(mAction->GetSavedPolyVoices(), 32);
    // 8 voices is item 7, and 7 / 9 gives 0.777778.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"begin 3", "set 3 0.777778", "end 3"}));
    EXPECT_EQ(TakeDisabled(), (std::vector<int>{8, 9}));
    // One report for each of the ten positions, enabled ones included.
    EXPECT_EQ(mReports, 10);

    // Unison off: the 32 voices chosen before come back, nothing is out of reach.
    Set(kUnisonOn, 0.0f);
    EXPECT_EQ(mAction->GetPolyVoices(), 32);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"begin 3", "set 3 1", "end 3"}));
    EXPECT_TRUE(TakeDisabled().empty());

    // Held, a larger unison count changes nothing until unison is switched again.
    Set(kHold, 1.0f);
    Set(kUnisonOn, 1.0f);
    // Drops whatever switching unison on produced, so the check below judges the held change
    // alone. Unheld, two unison voices would bring 32 down to 16.
    TakeJournal();
    TakeDisabled();
    Choose(kUnison, 1);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(UnisonPolyConstrainerTest, TheLimitOfEachUnisonCount)
{
    struct Case
    {
        int unisonItem;
        int unisonVoices; // after the cap of 4
        int poly;         // from 32
        std::vector<int> disabled;
    };
    // The limit is 32 divided by the capped unison count, rounded down to a list entry: 2 gives
    // 16, 3 gives 10 and so 8, 4 gives exactly 8. The disabled positions are the entries above
    // that limit.
    const std::vector<Case> cases = {
        {0, 1, 32, {}},
        {1, 2, 16, {9}},
        {2, 3, 8, {8, 9}},
        {3, 4, 8, {8, 9}},
        {9, 4, 8, {8, 9}}, // 32 unison voices: capped at 4
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unisonItem);
        // Each case starts from a fresh build at 32 voices, since a choice lowered by the case
        // before would change the result.
        BuildAt32Voices();
        if (HasFatalFailure())
            return;
        Choose(kUnison, c.unisonItem);
        EXPECT_EQ(mAction->GetUnisonVoices(), c.unisonVoices);
        EXPECT_EQ(mAction->GetPolyVoices(), c.poly);
        EXPECT_EQ(TakeDisabled(), c.disabled);
        const std::vector<std::string> journal = TakeJournal();
        if (c.unisonItem == 9)
        {
            // The unison parameter goes to its last item, a gesture of its own, before the poly write.
            ASSERT_GE(journal.size(), 3u);
            EXPECT_EQ(journal[0], "begin 2");
            EXPECT_EQ(journal[1], "set 2 1");
            EXPECT_EQ(journal[2], "end 2");
        }
    }
}

// With mode 0, the "Mono" item, three unison voices would otherwise cap the choice at 8; it stays
// at 32 and nothing is written.
TEST_F(UnisonPolyConstrainerTest, PolyModeOffLeavesThePolyChoice)
{
    BuildAt32Voices(0.0f);
    if (HasFatalFailure())
        return;
    Choose(kUnison, 2);
    EXPECT_TRUE(TakeJournal().empty()) << "not in poly mode";
    EXPECT_EQ(mAction->GetPolyVoices(), 32);
}

// Parameters are taken by position, in the order the first error message lists them, so the order
// of the multiple_params elements is part of the setup.
TEST_F(UnisonPolyConstrainerTest, RefusedCreations)
{
    const std::string params = R"(<multiple_params param="PolyMode"/><multiple_params param="Unison"/>)"
                               R"(<multiple_params param="Poly"/><multiple_params param="Hold"/>)";
    const std::string five = params + R"(<multiple_params param="UnisonOn"/>)";
    // Five parameters, so the count check passes and the refusal comes from the voice list
    // instead.
    const std::string shortList = R"(<multiple_params param="PolyMode"/><multiple_params param="Short"/>)"
                                  R"(<multiple_params param="Short"/><multiple_params param="Hold"/>)"
                                  R"(<multiple_params param="UnisonOn"/>)";
    struct Case
    {
        std::string label;
        std::string actions;
        std::string error;
    };
    // Messages are compared whole. A bad entry is quoted by itself, and "2x" is refused rather
    // than read as 2. Leaving out poly-voices means a list of ten, hence the mismatch with two
    // items. The cap case uses the ten-item parameters, which fit that list, so the cap is what
    // fails.
    const std::vector<Case> cases = {
        {"four parameters", "<unisonpolyconstrainer title=\"U\">" + params + "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U needs five parameters (poly mode, unison voices, poly voices, hold, unison on)"},
        {"a count of 0", "<unisonpolyconstrainer title=\"U\" poly-voices=\"0,1\">" + shortList + "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U: poly-voices holds no count of at least 1 in \"0\""},
        {"no count", "<unisonpolyconstrainer title=\"U\" poly-voices=\"1,2x\">" + shortList + "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U: poly-voices holds no count of at least 1 in \"2x\""},
        {"items and list differ", "<unisonpolyconstrainer title=\"U\" poly-voices=\"1,2,4\">" + shortList +
                                      "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U: the unison voices parameter has 2 items for a voice list of 3"},
        {"default list, two items", "<unisonpolyconstrainer title=\"U\">" + shortList + "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U: the unison voices parameter has 2 items for a voice list of 10"},
        {"unison cap 0", "<unisonpolyconstrainer title=\"U\" max-unison-voices=\"0\">" + five + "</unisonpolyconstrainer>",
         "[UnisonPolyConstrainer] U: max-unison-voices must be at least 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
    // A short list that the parameters match builds.
    EXPECT_EQ(ErrorOf("<unisonpolyconstrainer title=\"U\" poly-voices=\"2, 1\">" + shortList +
                      "</unisonpolyconstrainer>"),
              "<built>");
}

} // namespace
} // namespace Velquin::Testing
