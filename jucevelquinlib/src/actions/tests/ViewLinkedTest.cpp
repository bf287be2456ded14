// View links: the three modes, the link affinities on linking and unlinking, resets on unlinking, a
// negative toggle, the ignore condition, no move while a preset loads, the controlled link with its undo
// flag, and the creation errors.
#include "LinkingTestSupport.h"

#include "jucevelquinlib/src/actions/ViewLinked.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ViewLinked;
using Values = std::vector<float>;

// Table ids stand in for names throughout: 41 to 43 are Link1 to Link3, 45 to 47 are Step1 to
// Step3, 61 to 63 are moved by the controlled link and 48 is its control.
class ViewLinkedTest : public LinkingFixture
{
protected:
    // Link1..3 (or Step1..3 from 45) at `values` before the build, without telling anybody.
    void Place(std::int32_t first, const Values& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            mTable.Get(first + static_cast<std::int32_t>(i)).value = values[i];
    }
    // Reads three consecutive ids and compares as exact floats, so the link must copy a value
    // unchanged rather than recompute it.
    Values ValuesFrom(std::int32_t first) { return {Value(first), Value(first + 1), Value(first + 2)}; }
    // Attributes are spliced in verbatim, so an empty string gives a link with default settings.
    // The fixed title "V" is what the tests pass to Action to find the link again.
    static std::string Link(const std::string& attributes, const std::string& prefix = "Link")
    {
        return R"(<view_linked title="V" )" + attributes + "><multiple_params param=\"" + prefix
               + "1\"/><multiple_params param=\"" + prefix + "2\"/><multiple_params param=\"" + prefix
               + "3\"/></view_linked>";
    }
};

// Every row builds a new link over freshly placed values, so no row depends on what the previous
// one left behind.
TEST_F(ViewLinkedTest, EachModeKeepsTheParametersInStep)
{
    struct Case
    {
        const char* label;
        std::string attributes;
        // Also selects the prefix of the link's parameters: 45 builds over Step1 to Step3, any
        // other id over Link1 to Link3.
        std::int32_t first;
        Values before;
        std::int32_t moved;
        float value;
        Values after;
    };
    // In the increasing rows the moved parameter pushes its neighbours just far enough to keep the
    // order. Raising 42 to 0.9 lifts 43 from 0.8 to 0.9 and leaves 41 at 0.2; lowering 42 to 0.1
    // pulls 41 from 0.2 down to 0.1 and leaves 43 at 0.8.
    const std::vector<Case> cases = {
        {"notified", "", 41, {0.2f, 0.5f, 0.8f}, 42, 0.6f, {0.6f, 0.6f, 0.6f}},
        {"increasing up", R"(mode="increasing")", 41, {0.2f, 0.5f, 0.8f}, 42, 0.9f, {0.2f, 0.9f, 0.9f}},
        {"increasing down", R"(mode="increasing")", 41, {0.2f, 0.5f, 0.8f}, 42, 0.1f, {0.1f, 0.1f, 0.8f}},
        // Item 2 of 4 written as 2 / 4; a later parameter above item 2 stays.
        {"discrete", R"(mode="discrete-increasing")", 45, {0.0f, 0.0f, 0.8f}, 45, 0.5f, {0.5f, 0.5f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        Place(c.first, c.before);
        ASSERT_TRUE(BuildActions(Link(c.attributes, c.first == 45 ? "Step" : "Link"))) << c.label << Error();
        EXPECT_EQ(ValuesFrom(c.first), c.before) << c.label << ": creation moves nothing";
        // Discards anything recorded up to here, so the journal read below holds the gestures of
        // this one move.
        TakeJournal();
        Set(c.moved, c.value);
        EXPECT_EQ(ValuesFrom(c.first), c.after) << c.label;
        // Each set one gesture.
        const std::vector<std::string> journal = TakeJournal();
        // Must stop the test on failure, since front() and back() on an empty vector are
        // undefined.
        ASSERT_FALSE(journal.empty()) << c.label;
        // rfind with position 0 can match at the start alone, which makes it a "starts with"
        // check.
        EXPECT_EQ(journal.front().rfind("begin ", 0), 0u) << c.label;
        EXPECT_EQ(journal.back().rfind("end ", 0), 0u) << c.label;
    }
    // An inactive entry neither starts nor, notified, receives a propagation.
    Place(41, {0.2f, 0.5f, 0.8f});
    ASSERT_TRUE(BuildActions(Link("")));
    auto* link = Action<ViewLinked>("V");
    // Index 2 counts from zero within the link, so this switches off 43. Moving 43 then leaves 41
    // and 42 alone, and moving 41 to 0.4 carries 42 along but not 43.
    CallSlot<void(int, int)>(*link, "Parameter_NotifyIdx", 2, 0);
    Set(43, 0.3f);
    EXPECT_EQ(ValuesFrom(41), (Values{0.2f, 0.5f, 0.3f}));
    Set(41, 0.4f);
    EXPECT_EQ(ValuesFrom(41), (Values{0.4f, 0.4f, 0.3f}));
}

TEST_F(ViewLinkedTest, LinkingAppliesTheAffinityAndUnlinkingTheResets)
{
    struct Case
    {
        const char* affinity;
        Values linked;
        Values unlinked;
    };
    // Three different defaults, none equal to a placed value, so a reset to each parameter's own
    // default can't be confused with one value spread over all three.
    mTable.Get(41).defaultValue = 0.3f;
    mTable.Get(42).defaultValue = 0.35f;
    mTable.Get(43).defaultValue = 0.45f;
    // Starting from 0.1, 0.7, 0.4, "max" spreads 0.7 and "min" spreads 0.1; without an affinity
    // the result is 0.1 too. Unlinking moves nothing unless rst-on-unlink lists positions.
    const std::vector<Case> cases = {
        {R"(link-affinity="max")", {0.7f, 0.7f, 0.7f}, {0.7f, 0.7f, 0.7f}},
        {R"(link-affinity="min")", {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}},
        {"", {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}},
        {R"(link-affinity="reset")", {0.3f, 0.35f, 0.45f}, {0.3f, 0.35f, 0.45f}},
        // Positions 0 and 2 go back to their defaults on unlinking, without notification.
        {R"(rst-on-unlink="0;2")", {0.1f, 0.1f, 0.1f}, {0.3f, 0.1f, 0.45f}},
    };
    for (const Case& c : cases)
    {
        Place(41, {0.1f, 0.7f, 0.4f});
        // Starts unlinked so that the toggle to 1 is a real change of state and applies the
        // affinity.
        ASSERT_TRUE(BuildActions(Link(std::string(R"(start-as-unlinked="1" )") + c.affinity))) << c.affinity;
        auto* link = Action<ViewLinked>("V");
        EXPECT_FALSE(link->IsLinked());
        CallSlot<void(int)>(*link, "ToggleLinkedViewActive", 1);
        EXPECT_EQ(ValuesFrom(41), c.linked) << c.affinity;
        // Puts the expected linked values back, so the unlinking half starts from a known state
        // even when the check above failed.
        Place(41, c.linked);
        TakeJournal();
        CallSlot<void(int)>(*link, "ToggleLinkedViewActive", 0);
        EXPECT_EQ(ValuesFrom(41), c.unlinked) << c.affinity;
        // The journal must name 41 and 43 in position order, each as a full begin, set, end
        // gesture, with no entry for 42.
        if (std::string(c.affinity).find("rst") != std::string::npos)
            EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"begin 41", "set 41 0.3", "end 41", "begin 43",
                                                               "set 43 0.45", "end 43"}));
    }
    // A negative value unlinks without the unlink's actions.
    Place(41, {0.1f, 0.7f, 0.4f});
    // This link starts linked. Had -1 run the unlink's reset, position 0 would have gone from 0.1
    // to its default 0.3 and left a gesture in the journal.
    ASSERT_TRUE(BuildActions(Link(R"(link-affinity="reset" rst-on-unlink="0")")));
    auto* link = Action<ViewLinked>("V");
    TakeJournal();
    CallSlot<void(int)>(*link, "ToggleLinkedViewActive", -1);
    EXPECT_FALSE(link->IsLinked());
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(ViewLinkedTest, NothingMovesWhileIgnoringOrWhileAPresetLoads)
{
    Place(41, {0.2f, 0.5f, 0.8f});
    ASSERT_TRUE(BuildLinkingFixture("view_linked.xml")) << Error();
    auto* link = Action<ViewLinked>("Notified");
    SignalJournal signals;
    // Watching starts before the first CheckLink and the signals are read at the very end, so the
    // single expected entry covers the whole sequence.
    signals.Watch(*link, "IsLinkedAlready");
    CallSlot<void(int, int)>(*link, "CheckLink", 3, 1); // another index: no effect
    CallSlot<void(int, int)>(*link, "CheckLink", 4, 1);
    Set(42, 0.6f);
    EXPECT_EQ(ValuesFrom(41), (Values{0.2f, 0.6f, 0.8f}));
    // The ignore condition is lifted before the loading flag is set, so each of the two blocks is
    // tested alone.
    CallSlot<void(int, int)>(*link, "CheckLink", 4, 0);
    mPresets.loading = true;
    Set(42, 0.65f);
    EXPECT_EQ(ValuesFrom(41), (Values{0.2f, 0.65f, 0.8f}));
    mPresets.loading = false;
    // With both blocks gone, one move brings all three back together, although 41 and 43 had
    // stayed at 0.2 and 0.8 meanwhile.
    Set(42, 0.7f);
    EXPECT_EQ(ValuesFrom(41), (Values{0.7f, 0.7f, 0.7f}));
    CallSlot<void(int)>(*link, "ToggleLinkedViewActive", 0);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"IsLinkedAlready(4)"}));
}

TEST_F(ViewLinkedTest, TheControlledLinkFollowsItsControlAndClearsTheTransactionFlag)
{
    Place(61, {0.2f, 0.5f, 0.8f});
    // Set before the build, so the controlled link comes up linked.
    mTable.Get(48).value = 1.0f;
    ASSERT_TRUE(BuildLinkingFixture("view_linked.xml")) << Error();
    // The control parameter is no linked one.
    Set(62, 0.9f);
    // Raising 62 to 0.9 lifts 63 from 0.8 and leaves the lower 61, as in the increasing mode.
    EXPECT_EQ(ValuesFrom(61), (Values{0.2f, 0.9f, 0.9f}));
    EXPECT_EQ(Value(48), 1.0f);

    mPresets.undo.BeginTransaction("Link", true);
    mPresets.undo.AddLambdaChange([] { return true; }, [] { return true; }, "change");
    // Unlinks while the transaction is still open, because the flag checked below belongs to that
    // transaction.
    Set(48, 0.0f);
    mPresets.undo.EndTransaction(false);
    const std::size_t last = mPresets.undo.GetNbTransactions() - 1;
    EXPECT_FALSE(mPresets.undo.GetTransaction(last).mUndoInReverseOrder);
    // While linked, this would have pulled 61 down from 0.2 to 0.1.
    Set(62, 0.1f);
    EXPECT_EQ(ValuesFrom(61), (Values{0.2f, 0.1f, 0.9f}));
    // Linking again runs the propagation from the first.
    Set(48, 1.0f);
    // Starting from 61 at 0.2, 62 is raised from 0.1 to 0.2, while 63 at 0.9 is already high
    // enough.
    EXPECT_EQ(ValuesFrom(61), (Values{0.2f, 0.2f, 0.9f}));
}

TEST_F(ViewLinkedTest, EveryCreationErrorHasItsText)
{
    // Texts are compared in full, down to the trailing space of the "no idx" row. In the "reset
    // position" row the link has one parameter, so position 0 exists and position 1 is the one
    // refused.
    const std::vector<BrokenGui> cases = {
        {"mode", R"(<view_linked title="V" param="Link1" mode="fast"/>)", "Unknown mode fast for ViewLinked"},
        {"affinity", R"(<view_linked title="V" param="Link1" link-affinity="mid"/>)", "Unknown affinity mid for ViewLinked"},
        {"not discrete", R"(<view_linked title="V" param="Link1" mode="discrete-increasing"/>)",
         "Trying to use the discrete inscreasing mode with non discrete parameters"},
        {"reset position", R"(<view_linked title="V" param="Link1" rst-on-unlink="0;1"/>)",
         "[ViewLinked] Resettable idx bigger than param list size."},
        {"no idx", R"(<view_linked title="V" param="Link1" ignore-updates-condition="0"/>)",
         "[ViewLinked] V have ignore-updates-condition attribute set to 1 but no idx is set. "},
        {"no control", R"(<view_linked_controlled title="V"><multiple_params param="Link1"/></view_linked_controlled>)",
         "ViewLinkedControlled requires a paramId"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(LinkingErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
