// Animated layouts and component animators built from GUI XML, on the stepped clock: a hidden item's
// followers sliding over time-ms while the layout keeps its size, a tabbed group's refused hide and the
// page vanishing after the slide, "animate" turning a move back, the initial point's 10 pixel reach, the
// refused timings, and components or the GUI going mid-move.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/AnimatedLayout.h"
#include "jucevelquinlib/src/actions/ComponentAnimator.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::AnimatedLayout;
using JuceVelquinLib::ComponentAnimator;

// Builds a row, finds the action titled "Anim" in it and drives that action by calling its timer
// callback by hand. No test waits for real time, so positions can be compared exactly.
class AnimatedLayoutTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;

    // A row "L" of items of 100 x 50 with the given names, and `actions`.
    bool BuildRow(const std::string& names, const std::string& actions, const std::string& extra = std::string(),
                  int width = 0)
    {
        // Each character of `names` becomes one item title. They are all declared at x 0, so any
        // spread along the row comes from the action and not from the XML.
        std::string children;
        for (char c : names)
            children += std::string("<smartcomponent title=\"") + c + "\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>";
        // A width of 0 means 100 pixels per item, so "ABC" gives a row of 300 that its items fill
        // exactly. `extra` goes ahead of the row, beside it rather than inside it.
        return Build(extra + "<smartcomponent title=\"L\" x=\"0\" y=\"100\" w=\"" +
                         std::to_string(width > 0 ? width : 100 * static_cast<int>(names.size())) + "\" h=\"50\">" + children + "</smartcomponent>",
                     "<actions>" + actions + "</actions>");
    }
    // `first` goes only into the first element, since `text` is empty just for that one. Timings
    // passed this way are written on a single item, and the tests expect them to hold for the
    // whole layout.
    static std::string Items(const std::string& names, const std::string& first = std::string())
    {
        std::string text;
        for (char c : names)
            text += std::string("<smartcomponent title=\"") + c + "\" " + (text.empty() ? first : "") + "/>";
        return text;
    }
    // Gives null when the action found is not a T. Call it again after each build, as a rebuild
    // creates new actions.
    template <typename T>
    T* Action() const
    {
        return dynamic_cast<T*>(mBuilder->GetContext().FindAction("Anim"));
    }
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }
    // One tick of `action`'s timer, `ms` after the previous one.
    template <typename T>
    void Tick(T& action, int ms)
    {
        // The clock moves first because the callback reads the time to place the items. With the
        // two swapped, each position would lag one tick behind.
        mClock.AdvanceMs(ms);
        action.timerCallback();
    }

    // Being a member, it replaces the time source before the test body builds anything, and gives
    // it back when the fixture is destroyed.
    SteppedClock mClock;
};

TEST_F(AnimatedLayoutTest, AHiddenItemsFollowersSlideOverTimeMsAndTheLayoutShrinksAtTheEnd)
{
    ASSERT_TRUE(BuildRow("ABC", R"(<animated-layout title="Anim" component="L" horizontal="1">)" +
                                    Items("ABC", R"(time-ms="300" nb-step="6")") + "</animated-layout>"))
        << Error();
    AnimatedLayout& layout = *Action<AnimatedLayout>();
    EXPECT_EQ(layout.GetTimeMs(), 300);
    EXPECT_EQ(layout.GetNbStep(), 6);
    mClock.AdvanceMs(1000); // a tick time of 0 means "not ticked yet"
    C("B")->setVisible(false);
    EXPECT_FALSE(C("B")->isVisible());
    EXPECT_EQ(C("L")->getWidth(), 300); // shrinking waits for the end of the move
    ASSERT_EQ(layout.GetMoves().size(), 1u);
    EXPECT_TRUE(layout.isTimerRunning());

    struct Row
    {
        int ms;
        int x;
    };
    // C goes from 200 to 100 in 300 ms, with fractions cut off: after 50 ms it is at 200 - 100 *
    // 50 / 300 = 183.3, so 183, and after 100 ms at 166.6, so 166. The opening tick of 0 ms only
    // sets the start time of the move.
    const Row rows[] = {{0, 200}, {50, 183}, {50, 166}, {50, 150}, {50, 133}, {50, 116}, {50, 100}};
    for (const Row& row : rows)
    {
        Tick(layout, row.ms);
        EXPECT_EQ(C("C")->getX(), row.x) << row.ms;
        EXPECT_EQ(layout.getTimerInterval(), 50);
        EXPECT_EQ(C("L")->getWidth(), 300);
    }
    // Reaching 100 does not end the move. One more tick clears the move list, stops the timer and
    // shrinks the layout to its two shown items.
    Tick(layout, 50);
    EXPECT_FALSE(layout.isTimerRunning());
    EXPECT_TRUE(layout.GetMoves().empty());
    EXPECT_EQ(C("L")->getWidth(), 200);
    EXPECT_EQ(C("C")->getBounds(), juce::Rectangle<int>(100, 0, 100, 50));

    // Growing happens at once; the first item is never slid.
    C("B")->setVisible(true);
    EXPECT_EQ(C("L")->getWidth(), 300);
    EXPECT_EQ(C("A")->getX(), 0);
    // Indices count from 0, so 2 is C. The loop also passes on an empty list; the ticks below are
    // what prove that C moves.
    for (const AnimatedLayout::ItemMove& move : layout.GetMoves())
        EXPECT_EQ(move.itemIndex, 2);
    // A single late tick covering the full 300 ms must land exactly on the target, without passing
    // through the steps between.
    Tick(layout, 0);
    Tick(layout, 300);
    EXPECT_EQ(C("C")->getX(), 200);
    Tick(layout, 50);
    EXPECT_FALSE(layout.isTimerRunning());
}

TEST_F(AnimatedLayoutTest, ATabbedGroupsHideIsRefusedUntilTheFollowersHaveSlid)
{
    const std::string buttons = R"(<button title="B0" x="0" y="0" w="40" h="20" monostable="0"/>
                                   <button title="B1" x="50" y="0" w="40" h="20" monostable="0"/>)";
    ASSERT_TRUE(BuildRow("APQT",
                         R"(<tabbed_group title="Pages"><controller control="B0" component="P"/>
                              <controller control="B1" component="Q"/></tabbed_group>
                            <animated-layout title="Anim" component="L" horizontal="1" tabbed-group="Pages">)" +
                             Items("APQT", R"(time-ms="100" nb-step="2")") + "</animated-layout>",
                         buttons))
        << Error();
    AnimatedLayout& layout = *Action<AnimatedLayout>();
    EXPECT_EQ(C("Q")->getX(), 200); // hidden: placed where the next shown item starts
    EXPECT_EQ(C("T")->getX(), 200);
    mClock.AdvanceMs(1000);

    // Index 1 selects Q, which asks P to hide and Q to show in one call.
    CallSlot<void(int)>(*dynamic_cast<UI::Slots*>(mBuilder->GetContext().FindAction("Pages")), "SetActive", 1);
    EXPECT_TRUE(C("P")->isVisible()); // refused while the others slide
    EXPECT_FALSE(C("P")->GetWantedVisibility());
    EXPECT_TRUE(C("Q")->isVisible());
    // Only Q has to move, from 200 to 100. T starts at 200 and belongs there afterwards too,
    // because Q takes the width that P gives up.
    ASSERT_EQ(layout.GetMoves().size(), 1u);
    Tick(layout, 0);
    Tick(layout, 50);
    EXPECT_EQ(C("Q")->getX(), 150);
    EXPECT_TRUE(C("P")->isVisible());
    Tick(layout, 50);
    EXPECT_EQ(C("Q")->getX(), 100);
    // The refused hide is carried out on the tick after the arrival, so P stays visible while Q is
    // still sliding over its place.
    Tick(layout, 50);
    EXPECT_FALSE(C("P")->isVisible());
    EXPECT_FALSE(layout.isTimerRunning());
}

TEST_F(AnimatedLayoutTest, AnimateTwiceSendsAMovingItemBackFromWhereItIs)
{
    // The positions are fractions of the row's width: 0.5 of 400 puts the final point at 200. Four
    // steps in 100 ms give the 25 ms interval.
    const std::string animator = R"(<component-animator title="Anim" component="L" horizontal="1" fixed-width="1">
                                      <smartcomponent title="M" time-ms="100" nb-step="4" initial-pos-x="0"
                                                      final-pos-x="0.5"/></component-animator>)";
    ASSERT_TRUE(BuildRow("M", animator, "", 400)) << Error();
    ComponentAnimator& anim = *Action<ComponentAnimator>();
    mClock.AdvanceMs(1000);
    CallSlot<void()>(anim, "animate");
    ASSERT_EQ(anim.GetMoves().size(), 1u);
    Tick(anim, 0);
    EXPECT_EQ(C("M")->getX(), 0);
    EXPECT_EQ(anim.getTimerInterval(), 25);
    Tick(anim, 50);
    EXPECT_EQ(C("M")->getX(), 100);
    // Back from 100, in the 50 ms it has travelled.
    CallSlot<void()>(anim, "animate");
    // The second call replaces the running move instead of adding another, otherwise two moves
    // would pull M in opposite directions.
    ASSERT_EQ(anim.GetMoves().size(), 1u);
    Tick(anim, 0);
    EXPECT_EQ(C("M")->getX(), 100);
    // The way back keeps the speed of the way out, 100 pixels in 50 ms, so 25 ms takes M from 100
    // to 50.
    Tick(anim, 25);
    EXPECT_EQ(C("M")->getX(), 50);
    Tick(anim, 25);
    EXPECT_EQ(C("M")->getX(), 0);
    Tick(anim, 25);
    EXPECT_FALSE(anim.isTimerRunning());

    // Within 10 pixels of the initial point it goes out from the exact initial point; further, it comes back.
    struct Row
    {
        int x;
        int from;
        int to;
    };
    // A distance of exactly 10 still counts as near. Beyond it the start snaps as well: from 12, M
    // first jumps to 200 and then travels to 0.
    for (const Row& row : {Row{8, 0, 200}, Row{10, 0, 200}, Row{12, 200, 0}, Row{190, 200, 0}})
    {
        C("M")->setTopLeftPosition(row.x, 0);
        CallSlot<void()>(anim, "animate");
        Tick(anim, 0);
        EXPECT_EQ(C("M")->getX(), row.from) << row.x;
        // 200 ms is twice the move's length, so this also checks that M stops at its target and
        // does not overshoot.
        Tick(anim, 200);
        EXPECT_EQ(C("M")->getX(), row.to) << row.x;
        // The closing tick needs no time to pass, only another callback after the arrival.
        Tick(anim, 0);
        EXPECT_FALSE(anim.isTimerRunning());
    }
}

TEST_F(AnimatedLayoutTest, TimingsUnderOneAndUnknownNodesAreRefused)
{
    struct Row
    {
        std::string action;
        std::string error;
    };
    // In the timing rows one value is valid and the other is not, so the message has to name the
    // right attribute along with the value it was given.
    const Row rows[] = {
        {R"(<animated-layout title="Anim" component="L"><smartcomponent title="A" time-ms="300" nb-step="0"/></animated-layout>)",
         "animated-layout Anim: nb-step must be at least 1, not 0"},
        {R"(<animated-layout title="Anim" component="L"><smartcomponent title="A" time-ms="0" nb-step="3"/></animated-layout>)",
         "animated-layout Anim: time-ms must be at least 1, not 0"},
        {R"(<component-animator title="Anim" component="L"><smartcomponent title="A" time-ms="300" nb-step="-1"/></component-animator>)",
         "component-animator Anim: nb-step must be at least 1, not -1"},
        {R"(<animated-layout title="Anim" component="L"><smartcomponent title="A"/><step/></animated-layout>)",
         "[LAYOUT] Unknown node step"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildRow("A", row.action)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
}

TEST_F(AnimatedLayoutTest, ComponentsOrTheGuiGoingMidMoveLeaveNoTimerRunning)
{
    // No timings are given, so the action's own defaults apply. The test needs only a move in
    // progress, not its positions.
    const std::string actions = R"(<animated-layout title="Anim" component="L" horizontal="1">)" + Items("ABC") +
                                "</animated-layout>";
    ASSERT_TRUE(BuildRow("ABC", actions)) << Error();
    mClock.AdvanceMs(1000);
    C("B")->setVisible(false);
    AnimatedLayout* layout = Action<AnimatedLayout>();
    ASSERT_TRUE(layout->isTimerRunning());
    // Fetched while C is still registered, because the next two lines take it out of the context
    // and then out of its parent.
    UI::SmartComponent* c = C("C");
    mBuilder->GetContext().mComponents.erase("C");
    C("L")->RemoveOwnedChild(c);
    // Checked before any further tick: the removal itself must stop the timer, not the next
    // callback.
    EXPECT_FALSE(layout->isTimerRunning());
    EXPECT_TRUE(layout->GetMoves().empty());
    // A callback arriving after the item has gone must do nothing. There is no expectation to fail
    // here; getting past the call is the test.
    layout->timerCallback();

    // The layout component goes mid-move, then the GUI is rebuilt mid-move.
    ASSERT_TRUE(BuildRow("ABC", actions)) << Error();
    C("B")->setVisible(false);
    layout = Action<AnimatedLayout>();
    // Takes the row and its items while the action lives on, so `layout` can still be asked about
    // its timer.
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(layout->isTimerRunning());
    layout->timerCallback();
    ASSERT_TRUE(BuildRow("ABC", actions)) << Error();
    C("B")->setVisible(false);
    // The rebuild happens while C is due to slide. `layout` still points at an action of an
    // earlier build, so it must not be used from here on.
    ASSERT_TRUE(BuildRow("ABC", actions)) << Error();
}

} // namespace
} // namespace Velquin::Testing
