// Sliding tabbed groups built from GUI XML: the steps of a slide with its signals, the directions, a new
// target mid-slide, slides too short to animate, the motion blur of a blurable page, clicks and host
// values, bad indexes, and pages, the group or the whole GUI going mid-slide. The timer is stepped by hand.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/actions/SlidingTabbedGroup.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BlurableComponent;
using JuceVelquinLib::Button;
using JuceVelquinLib::SlidingTabbedGroupControlled;
using Lines = std::vector<std::string>;
using Point = juce::Point<int>;

// The same number shows up as the 7 in the journal lines of the click test. The last test adds its
// second parameter under 8, so the two must stay different.
constexpr std::int32_t kPageParam = 7;

// BuildGroup() makes the parameter, the pages and the group; a test then changes the parameter
// with SetTab() or presses a button with Click(), and calls timerCallback() itself to advance the
// slide. No real time passes, so positions, visible pages and signals can be compared after each
// call. Group(), P() and B() look their objects up by name on each use, which keeps them right
// after a rebuild but needs a living mBuilder.
class SlidingTabbedGroupTest : public WidgetFixture
{
protected:
    // Buttons B0.. over a 100 x 100 holder whose pages P0.. lie at its origin; page 1 is blurable, with a
    // shown child "Knob" and a hidden one "Hint".
    static std::string Components(int count)
    {
        std::string buttons;
        std::string pages;
        for (int i = 0; i < count; ++i)
        {
            const std::string n = std::to_string(i);
            // Buttons are 40 wide at a pitch of 50, so they don't overlap: B2 covers x from 100 to
            // 140. They end at y 20, above the holder at 30.
            buttons += "<button title=\"B" + n + "\" x=\"" + std::to_string(i * 50) +
                       "\" y=\"0\" w=\"40\" h=\"20\" monostable=\"0\"/>";
            if (i == 1)
                pages += "<blurable-component title=\"P1\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                         "<smartcomponent title=\"Knob\" x=\"10\" y=\"10\" w=\"20\" h=\"20\" bg-color=\"FFFF0000\"/>"
                         "<smartcomponent title=\"Hint\" x=\"40\" y=\"10\" w=\"20\" h=\"20\" hide=\"1\"/>"
                         "</blurable-component>";
            else
                pages += "<smartcomponent title=\"P" + n + "\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"/>";
        }
        return buttons + "<smartcomponent title=\"Holder\" x=\"0\" y=\"30\" w=\"100\" h=\"100\">" + pages +
               "</smartcomponent>";
    }
    // A group "Pages" of `count` tabs on a parameter of `items` items (at `value`).
    bool BuildGroup(int count, const std::string& attributes, int items = 4, float value = 0.0f)
    {
        TestParam& param = AddParam(kPageParam, "Page", value);
        // The list is emptied first so that it holds exactly `items` names, also when a test
        // builds its group several times. The number of items may exceed the number of tabs, which
        // is how an index without a tab is produced.
        param.items.clear();
        for (int i = 0; i < items; ++i)
            param.items.push_back("item" + std::to_string(i));
        std::string controllers;
        for (int i = 0; i < count; ++i)
            controllers += "<controller control=\"B" + std::to_string(i) + "\" component=\"P" + std::to_string(i) + "\"/>";
        return Build(Components(count), "<actions><sliding_tabbed_group title=\"Pages\" " + attributes +
                                            "><default param=\"Page\"/>" + controllers +
                                            "</sliding_tabbed_group></actions>");
    }
    SlidingTabbedGroupControlled* Group() const
    {
        // The result is null when the context has no such action or it is of another type.
        return dynamic_cast<SlidingTabbedGroupControlled*>(mBuilder->GetContext().FindAction("Pages"));
    }
    UI::SmartComponent* P(int i) const { return Find<UI::SmartComponent>("P" + std::to_string(i)); }
    Button* B(int i) const { return Find<Button>("B" + std::to_string(i)); }
    BlurableComponent* Blurable() const { return Find<BlurableComponent>("P1"); }
    // Tab i of four on the parameter.
    void SetTab(int i) { mTable.SetValue(0, kPageParam, static_cast<float>(i) / 3.0f); }
    // Runs the slide to its end; the number of calls it took.
    int Finish()
    {
        int calls = 0;
        // The limit of 100 calls turns a slide that doesn't stop into a failed count rather than
        // an endless loop. With no slide running the result is 0.
        while (Group()->isTimerRunning() && calls < 100)
        {
            Group()->timerCallback();
            ++calls;
        }
        return calls;
    }
    // "1" for a visible page, "0" for a hidden one.
    std::string Visible(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += P(i)->isVisible() ? '1' : '0';
        return text;
    }
    // Watches the group that exists now, so it has to follow BuildGroup(), and a test that
    // rebuilds needs it again. All four signals go to one journal, which lets a test compare their
    // order as well.
    void WatchAll(SignalJournal& journal)
    {
        for (const char* name : {"SwitchVisible", "SwitchVisibleByClick", "ChangeFinished", "ChangeFinishedForComponent"})
            journal.Watch(*Group(), name);
    }
    void Click(int i)
    {
        // Hover comes before the press and release, as with a real pointer, and (5,5) lies inside
        // the 40 x 20 button for both events.
        CallSlot<void(int)>(*B(i), "DisplayHoverImage", 1);
        B(i)->mouseDown(MouseEventAt(*B(i), 5, 5));
        B(i)->mouseUp(MouseEventAt(*B(i), 5, 5));
    }
};

TEST_F(SlidingTabbedGroupTest, ASlideOf300msMovesFiveStepsThenSignalsThenFinishes)
{
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300" horizontal-sliding="1")")) << Error();
    // A step stands for 50 ms, so 300 ms gives 6. The whole slide takes 7 calls: five that move
    // the pages, one that ends the move and signals, and one that sends ChangeFinished and stops
    // the timer.
    EXPECT_EQ(Group()->GetSteps(), 6);
    EXPECT_EQ(Visible(4), "1000");
    SignalJournal journal;
    WatchAll(journal);
    SetTab(1);
    ASSERT_TRUE(Group()->isTimerRunning());
    EXPECT_FALSE(Group()->IsReverse());
    // Forward: the old page leaves to the left, the new one enters from the right (linear, 100 wide).
    const int xoff[] = {83, 66, 50, 33, 16};
    for (int call = 1; call <= 5; ++call)
    {
        Group()->timerCallback();
        const int x = xoff[call - 1];
        EXPECT_EQ(P(0)->getPosition(), Point(x - 100, 0)) << call;
        EXPECT_EQ(P(1)->getPosition(), Point(x, 0)) << call;
        EXPECT_EQ(Visible(4), "1100") << call;
        EXPECT_TRUE(journal.Take().empty()) << call;
    }
    Group()->timerCallback();
    // Both signals carry 0, the index of the page that was left, not of the one that arrived. The
    // old page is hidden in this same call, but the timer has to run once more for ChangeFinished.
    EXPECT_EQ(journal.Take(), (Lines{"SwitchVisible(0)", "ChangeFinishedForComponent(0)"}));
    EXPECT_EQ(Visible(4), "0100");
    EXPECT_TRUE(Group()->isTimerRunning());
    Group()->timerCallback();
    EXPECT_EQ(journal.Take(), Lines{"ChangeFinished"});
    EXPECT_FALSE(Group()->isTimerRunning());
    EXPECT_EQ(P(1)->getPosition(), Point(0, 0));
    // The slide's target has become the start of the next slide.
    EXPECT_EQ(Group()->GetFromIndex(), 1);
    // The tab bar follows the host's value.
    EXPECT_TRUE(B(1)->GetToggleState());
    EXPECT_FALSE(B(0)->GetToggleState());
}

TEST_F(SlidingTabbedGroupTest, DirectionsFollowTheOrderOrTheShorterWayRound)
{
    struct Row
    {
        const char* attributes;
        int from;
        int to;
        bool reverse;
        // Vertical: the pages' y after the first call.
        int fromY;
        int toY;
    };
    // In circular order, 3 to 0 is one step forward against three back, so it goes forward; 0 to 3
    // is the reverse case; 0 to 2 is two steps either way, and the tie goes forward. Without it, a
    // higher index is forward. The first forward call puts the new page at 83 and the old at 83 -
    // 100 = -17; in reverse the old is at 16 and the new at 16 - 100 = -84.
    const Row rows[] = {
        {R"(time-ms="300" circular-order="1")", 3, 0, false, -17, 83},
        {R"(time-ms="300" circular-order="1")", 0, 3, true, 16, -84},
        {R"(time-ms="300" circular-order="1")", 0, 2, false, -17, 83},
        {R"(time-ms="300")", 3, 0, true, 16, -84},
        {R"(time-ms="300")", 0, 3, false, -17, 83},
        {R"(time-ms="300")", 0, 2, false, -17, 83},
    };
    for (const Row& row : rows)
    {
        const std::string label = std::string(row.attributes) + " " + std::to_string(row.from) + "->" +
                                  std::to_string(row.to);
        ASSERT_TRUE(BuildGroup(4, row.attributes)) << Error();
        SetTab(row.from);
        // Brings the group to rest on the starting tab before the slide under test. When that tab
        // is 0, the group already shows it and there is nothing to run.
        Finish();
        SetTab(row.to);
        EXPECT_EQ(Group()->IsReverse(), row.reverse) << label;
        Group()->timerCallback();
        EXPECT_EQ(P(row.from)->getPosition(), Point(0, row.fromY)) << label;
        EXPECT_EQ(P(row.to)->getPosition(), Point(0, row.toY)) << label;
        // One of the seven calls was made above, so six remain.
        EXPECT_EQ(Finish(), 6) << label;
        EXPECT_EQ(P(row.to)->getPosition(), Point(0, 0)) << label;
        EXPECT_TRUE(P(row.to)->isVisible() && !P(row.from)->isVisible()) << label;
    }
}

TEST_F(SlidingTabbedGroupTest, ANewTargetMidSlideGoesOnFromThePageThatWasComingIn)
{
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SignalJournal journal;
    WatchAll(journal);
    SetTab(1);
    Group()->timerCallback();
    Group()->timerCallback();
    // The tab already coming in changes nothing.
    SetTab(1);
    EXPECT_EQ(Group()->GetStep(), 2);
    // The slide from 0 to 1 is dropped without its signals: page 0 is hidden at once, page 1
    // becomes the start, and the count goes back to 0. Page 2 stays hidden until the first call of
    // the new slide, which then takes its full 7 calls. The journal accordingly names page 1 and
    // says nothing of page 0.
    SetTab(2);
    EXPECT_EQ(Group()->GetFromIndex(), 1);
    EXPECT_EQ(Group()->GetToIndex(), 2);
    EXPECT_EQ(Group()->GetStep(), 0);
    EXPECT_EQ(Visible(4), "0100");
    EXPECT_EQ(Finish(), 7);
    EXPECT_EQ(journal.Take(), (Lines{"SwitchVisible(1)", "ChangeFinishedForComponent(1)", "ChangeFinished"}));
    EXPECT_EQ(Visible(4), "0010");
    EXPECT_EQ(P(2)->getPosition(), Point(0, 0));
}

TEST_F(SlidingTabbedGroupTest, WithoutTwoStepsThePageSwitchesAtOnceWithTheSameSignals)
{
    // 99 ms holds one whole step of 50 ms, one too few to animate, and the empty string leaves the
    // time out altogether. The starting value 0.7 falls on item 2 of four, since 0.7 × 3 = 2.1.
    for (const char* attributes : {R"(time-ms="99")", ""})
    {
        // The first value is placed at once and signals nothing; later ones signal as a finished slide.
        ASSERT_TRUE(BuildGroup(4, attributes, 4, 0.7f)) << Error();
        EXPECT_EQ(Visible(4), "0010") << attributes;
        SignalJournal journal;
        WatchAll(journal);
        SetTab(1);
        EXPECT_FALSE(Group()->isTimerRunning()) << attributes;
        EXPECT_EQ(Visible(4), "0100") << attributes;
        EXPECT_EQ(journal.Take(), (Lines{"SwitchVisible(2)", "ChangeFinishedForComponent(2)", "ChangeFinished"}))
            << attributes;
        EXPECT_EQ(Group()->GetFromIndex(), 1) << attributes;
    }
}

TEST_F(SlidingTabbedGroupTest, ABlurablePageBlursWhileItMovesAndComesBackWhole)
{
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300" horizontal-sliding="1")")) << Error();
    BlurableComponent* page = Blurable();
    UI::SmartComponent* knob = Find<UI::SmartComponent>("Knob");
    UI::SmartComponent* hint = Find<UI::SmartComponent>("Hint");
    // JUCE lets both the component and its children take clicks by default, so a mixed pair is set
    // here: a blur that restored the default instead of the earlier state would fail the check
    // after the loop.
    page->setInterceptsMouseClicks(true, false);
    SetTab(1);
    struct Row
    {
        int mode;
        float amount; // 0.04 × the eased change × 100 pixels; the forward slide starts from 1
        bool knobVisible;
    };
    // The first change is 5/6, so the amount is 0.04 × 5/6 × 100 = 3.33; each later one is 1/6 and
    // gives 0.67. In the sixth call the blur ends: the mode is 0 and the knob is back, while the
    // amount just keeps its last value.
    const Row rows[] = {
        {1, 4.0f * 5.0f / 6.0f, false}, {1, 4.0f / 6.0f, false}, {1, 4.0f / 6.0f, false},
        {1, 4.0f / 6.0f, false},        {1, 4.0f / 6.0f, false}, {0, 4.0f / 6.0f, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        Group()->timerCallback();
        if (i == 0)
        {
            // The snapshot waits for the next update; the mouse is off at once.
            EXPECT_TRUE(page->IsBlurSnapshotRequested());
            EXPECT_TRUE(page->GetNeedsRedraw());
            EXPECT_TRUE(knob->isVisible());
            bool self = true;
            bool children = true;
            page->getInterceptsMouseClicks(self, children);
            EXPECT_FALSE(self || children);
            // This update takes the snapshot, and the children are hidden after it, not when the
            // blur is asked for; hidden earlier, they would be absent from the picture. The later
            // rows, with the knob hidden, depend on this call.
            page->UpdateNow();
            EXPECT_TRUE(page->IsSnapshotTaken());
            // The hidden knob is still seen, in the snapshot.
            const juce::Image painted =
                PaintImage(100, 100, [page](juce::Graphics& g) { page->paintEntireComponent(g, false); });
            // The knob covers 10 to 30 both ways, so (20,20) is its middle, 10 pixels from each
            // edge. A blur of 3.33 doesn't reach the background from there, and the red stays
            // full.
            EXPECT_EQ(painted.getPixelAt(20, 20).getRed(), 0xFF);
        }
        EXPECT_EQ(page->GetBlurMode(), rows[i].mode) << i;
        EXPECT_NEAR(page->GetBlurAmount(), rows[i].amount, 1e-4) << i;
        EXPECT_EQ(knob->isVisible(), rows[i].knobVisible) << i;
        EXPECT_FALSE(hint->isVisible()) << i; // hidden before the blur, hidden after it
    }
    // Both start as the opposite of what is expected, so a state that was not read back can't
    // pass.
    bool self = false;
    bool children = true;
    page->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_FALSE(children);
    EXPECT_TRUE(page->GetNeedsRedraw());

    // A direction change while blurred asks for no new snapshot; a page that never blurred keeps its mouse.
    SlidingTabbedGroupControlled::SetMotionBlur(page, 0.5f, false);
    page->UpdateNow();
    SlidingTabbedGroupControlled::SetMotionBlur(page, 0.5f, true);
    EXPECT_FALSE(page->IsBlurSnapshotRequested());
    EXPECT_EQ(page->GetBlurMode(), 1);
    EXPECT_NEAR(page->GetBlurAmount(), 2.0f, 1e-4);
    SlidingTabbedGroupControlled::StopMotionBlur(page);
    // The first stop gave back the saved pair (true, false). A different pair is set now, so that
    // a second stop which restored the old one again would show.
    page->setInterceptsMouseClicks(false, true);
    SlidingTabbedGroupControlled::StopMotionBlur(page);
    page->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    EXPECT_FALSE(page->GetNeedsRedraw());
}

TEST_F(SlidingTabbedGroupTest, AStopBeforeTheUpdateTakesNoSnapshot)
{
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SlidingTabbedGroupControlled::SetMotionBlur(Blurable(), 0.1f, true);
    // The stop has to withdraw the pending request too. If the update still took the snapshot, it
    // would hide the knob after the very call that brings children back, and nothing would show it
    // again.
    SlidingTabbedGroupControlled::StopMotionBlur(Blurable());
    Blurable()->UpdateNow();
    EXPECT_FALSE(Blurable()->IsSnapshotTaken());
    EXPECT_TRUE(Find<UI::SmartComponent>("Knob")->isVisible());
}

TEST_F(SlidingTabbedGroupTest, AClickWritesOneGestureAndSlidesFromTheShownPage)
{
    ASSERT_TRUE(BuildGroup(3, R"(time-ms="200")", 3)) << Error();
    SignalJournal journal;
    WatchAll(journal);
    // Drops what building the group may have written, so that the comparison below covers the
    // click alone.
    mTable.journal.clear();
    Click(2);
    // Tab 2 of three items is the value 2 / 2 = 1, written once between the begin and end of a
    // single gesture.
    EXPECT_EQ(mTable.journal, (Lines{"begin 7", "set 7 1 notify", "end 7"}));
    EXPECT_EQ(journal.Take(), (Lines{"SwitchVisibleByClick(2)", "SwitchVisible(2)", "ChangeFinishedForComponent(2)"}));
    // The click showed the page at once; the write brought the old page back to slide from.
    EXPECT_TRUE(Group()->isTimerRunning());
    EXPECT_EQ(Visible(3), "100");
    // 200 ms is 4 steps: three calls that move, one that signals and one that finishes.
    EXPECT_EQ(Finish(), 5);
    EXPECT_EQ(Visible(3), "001");
    EXPECT_TRUE(B(2)->GetToggleState() && !B(0)->GetToggleState());
}

TEST_F(SlidingTabbedGroupTest, ATabTheGroupLacksIsLoggedAndChangesNothing)
{
    LogCapture log("gui debug\n");
    ASSERT_TRUE(BuildGroup(3, R"(time-ms="300")", 5)) << Error();
    // With five items, 0.9 × 4 = 3.6 rounds to item 4, but the group has tabs 0 to 2. The 0.3 used
    // further down gives 1.2 and so tab 1, which exists.
    mTable.SetValue(0, kPageParam, 0.9f);
    EXPECT_FALSE(Group()->isTimerRunning());
    EXPECT_EQ(Visible(3), "100");
    EXPECT_EQ(Group()->GetToIndex(), 0);
    EXPECT_TRUE(log.Contains("Idx 4 not valid for tabbed button group Pages"));
    // Mid-slide too: the slide goes on to its target.
    mTable.SetValue(0, kPageParam, 0.3f);
    Group()->timerCallback();
    // The refused index touches neither the target nor the step count: after the one call above,
    // six are left, as in an undisturbed slide.
    mTable.SetValue(0, kPageParam, 0.9f);
    EXPECT_EQ(Group()->GetToIndex(), 1);
    EXPECT_EQ(Finish(), 6);
    EXPECT_EQ(Visible(3), "010");
}

TEST_F(SlidingTabbedGroupTest, ANodeWithoutParameterIsRefused)
{
    // One case has no "default" child at all, the other has one that gives an index but names no
    // parameter. Both end in the same error.
    for (const char* first : {"", "<default idx=\"0\"/>"})
    {
        EXPECT_FALSE(Build(Components(2), std::string("<actions><sliding_tabbed_group title=\"Pages\">") + first +
                                              "<controller control=\"B0\" component=\"P0\"/>"
                                              "</sliding_tabbed_group></actions>"));
        EXPECT_EQ(Error(), "Sliding tabbed group Pages needs a parameter: its first \"default\" child has no \"param\"");
    }
}

TEST_F(SlidingTabbedGroupTest, StyleAttributesApplyWhenTheNodeLacksThem)
{
    // The time is an expression, 150 * 2, which has to be worked out to 300 before it is divided
    // into 6 steps. Time, easing and circular order are found in the style alone;
    // horizontal-sliding is in both places, and the node's 1 wins over the style's 0.
    AddParam(kPageParam, "Page").items = {"a", "b"};
    ASSERT_TRUE(Build(Components(2), R"(<predefined-styles><predefined-style title="slide" time-ms="150 * 2"
        easing="BounceEaseOut" circular-order="1" horizontal-sliding="0"/></predefined-styles>
        <actions><sliding_tabbed_group title="Pages" predefined-style="slide" horizontal-sliding="1">
        <default param="Page"/><controller control="B0" component="P0"/><controller control="B1" component="P1"/>
        </sliding_tabbed_group></actions>)"))
        << Error();
    EXPECT_EQ(Group()->GetTimeMs(), 300);
    EXPECT_EQ(Group()->GetSteps(), 6);
    EXPECT_EQ(Group()->GetEasing(), JuceVelquinLib::GetEasingTypeFromName("BounceEaseOut"));
    EXPECT_TRUE(Group()->IsCircularOrder());
    EXPECT_TRUE(Group()->IsHorizontal());
}

TEST_F(SlidingTabbedGroupTest, PagesOrTheGroupGoingMidSlideLeaveNothingRunning)
{
    // The page coming in goes: the slide stops, the blurred page that stays is whole again.
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SetTab(1);
    Group()->timerCallback();
    // Without this update the knob would still be visible, and the check below that it comes back
    // would prove nothing.
    Blurable()->UpdateNow();
    UI::SmartComponent* holder = Find<UI::SmartComponent>("Holder");
    UI::SmartComponent* leaving = P(0);
    mBuilder->GetContext().mComponents.erase("P0");
    // Losing P0 is enough to end the slide at once: the timer stops and the blur on page 1 is
    // undone within this call, before any further timerCallback().
    holder->RemoveOwnedChild(leaving);
    EXPECT_FALSE(Group()->isTimerRunning());
    EXPECT_EQ(Blurable()->GetBlurMode(), 0);
    EXPECT_TRUE(Find<UI::SmartComponent>("Knob")->isVisible());
    Group()->timerCallback(); // a late call finds no page and stops
    EXPECT_FALSE(Group()->isTimerRunning());

    // The blurable page goes mid-slide, with its snapshot still to take.
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SetTab(1);
    Group()->timerCallback();
    // Fetched before its name is erased, since Blurable() searches by name and would no longer
    // find it.
    BlurableComponent* blurable = Blurable();
    mBuilder->GetContext().mComponents.erase("P1");
    Find<UI::SmartComponent>("Holder")->RemoveOwnedChild(blurable);
    EXPECT_FALSE(Group()->isTimerRunning());

    // The GUI is rebuilt mid-slide; the editor closes mid-slide in either order.
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SetTab(2);
    Group()->timerCallback();
    // The old group goes with its timer running. Group() then returns the new one, which has to
    // start at rest and not take over the slide.
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    EXPECT_FALSE(Group()->isTimerRunning());
    SetTab(1);
    Group()->timerCallback();
    // The page is kept by pointer because Blurable() needs mBuilder. The components belong to
    // mRoot, so the page outlives the group and must be left without blur.
    BlurableComponent* survivor = Blurable();
    mBuilder.reset();
    EXPECT_EQ(survivor->GetBlurMode(), 0);
    ASSERT_TRUE(BuildGroup(4, R"(time-ms="300")")) << Error();
    SetTab(1);
    Group()->timerCallback();
    // The reverse order: the pages go while the group is still alive, so it can be asked whether
    // its timer stopped.
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(Group()->isTimerRunning());
    mBuilder.reset();
}

TEST_F(SlidingTabbedGroupTest, AnEditorWithBothGroupsClosesMidSlideInEitherOrder)
{
    AddParam(8, "Mode").items = {"a", "b"};
    const auto build = [this] {
        // BuildGroup() is run first for its parameter "Page" and its four items; the second
        // Build() then replaces the GUI with one that holds both groups. The sliding group is
        // again called "Pages", so Group() and SetTab() work on it unchanged.
        return BuildGroup(4, R"(time-ms="300")") &&
               Build(Components(4) + "<smartcomponent title=\"Frame\" x=\"200\" y=\"0\" w=\"50\" h=\"50\"/>"
                                     "<smartcomponent title=\"M0\" x=\"200\" y=\"60\" w=\"30\" h=\"30\"/>"
                                     "<smartcomponent title=\"M1\" x=\"200\" y=\"60\" w=\"40\" h=\"20\"/>",
                     R"(<actions><sliding_tabbed_group title="Pages" time-ms="300"><default param="Page"/>
                        <controller control="B0" component="P0"/><controller control="B1" component="P1"/>
                        <controller control="B2" component="P2"/><controller control="B3" component="P3"/>
                        </sliding_tabbed_group><resizable_tabbed_group title="Modes" base-component="Frame">
                        <default param="Mode"/><controller component="M0"/><controller component="M1"/>
                        </resizable_tabbed_group></actions>)");
    };
    for (bool builderFirst : {true, false})
    {
        ASSERT_TRUE(build()) << Error();
        SetTab(1);
        Group()->timerCallback();
        Blurable()->UpdateNow();
        // 1.0 selects the second of the two items, and the frame goes from a height of 50 to the
        // 20 of M1. This switch happens while the slide is halfway and the page is blurred, so
        // both groups have done work when the editor closes.
        mTable.SetValue(0, 8, 1.0f);
        EXPECT_EQ(Find<UI::SmartComponent>("Frame")->getHeight(), 20);
        if (builderFirst)
        {
            // The groups go while every page still exists, and the pages follow. The next pass
            // then builds again from an empty mBuilder and mRoot.
            mBuilder.reset();
            mRoot.reset();
        }
        else
        {
            mRoot->DeleteOwnedChildren();
            EXPECT_FALSE(Group()->isTimerRunning());
            mBuilder.reset();
        }
    }
}

} // namespace
} // namespace Velquin::Testing
