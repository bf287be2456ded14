// The knob mover: fakes laid hidden on a hidden container, the fake knob's turn and the fake component's
// fade step by step, the signals and the end, the refused nodes, and the container or a copied component
// going mid-animation.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/KnobMover.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::KnobMover;
using Lines = std::vector<std::string>;

// Each test builds a real GUI with one mover and plays its timer by calling timerCallback itself,
// so an animation advances one exact step per call and needs no waiting. BuildMover must succeed
// before Mover or Box is used, and the fakes are then read straight from the mover.
class KnobMoverTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;
    // Passing an empty string for the children gives a mover with no child nodes; leaving the
    // argument out gives it K and L. Box holds both components, and its title is the one the
    // mover's component attribute names.
    bool BuildMover(const std::string& attributes, const std::string& children = R"(<knob title="K"/>
                                                                                 <smartcomponent title="L"/>)")
    {
        // The value 0.8 sits away from the centre 0.5, so the fake knob has a distance of 0.3 to
        // cover and a wrong direction would show.
        AddParam(3, "Depth", 0.8f);
        return Build(R"(<smartcomponent title="Box" x="0" y="0" w="200" h="100">
                          <knob title="K" x="10" y="10" w="40" h="40" param="Depth"/>
                          <smartcomponent title="L" x="60" y="10" w="40" h="20" bg-color="FF000000"/>
                        </smartcomponent>)",
                     "<actions><knob-mover title=\"Mover\" component=\"Box\" " + attributes + ">" + children +
                         "</knob-mover></actions>");
    }
    // Looked up on each call, so it follows the latest build; a pointer kept from before a rebuild
    // would not.
    KnobMover* Mover() const { return dynamic_cast<KnobMover*>(mBuilder->GetContext().FindAction("Mover")); }
    UI::SmartComponent* Box() const { return Find<UI::SmartComponent>("Box"); }
};

// Follows one complete show from the hidden start to the hidden end, checking the knob, the fade
// and the signals after each tick.
TEST_F(KnobMoverTest, AShowTurnsTheFakeKnobFromTheCentreAndFadesTheFakeComponentIn)
{
    ASSERT_TRUE(BuildMover(R"(time-ms="500" nb-step="10" type="show")")) << Error();
    KnobMover* mover = Mover();
    ASSERT_EQ(mover->GetFakeSliders().size(), 1u);
    ASSERT_EQ(mover->GetFakeComponents().size(), 1u);
    KnobMover::FakeSlider& knob = *mover->GetFakeSliders()[0];
    KnobMover::FakeComponent& label = *mover->GetFakeComponents()[0];
    EXPECT_EQ(knob.getName(), "Fake K");
    EXPECT_EQ(knob.getBounds(), Find<UI::SmartComponent>("K")->getBounds());
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_FALSE(knob.isVisible());

    // Watching starts before the animation, and Take is compared after each call, so a signal sent
    // one step early or late fails on that step.
    SignalJournal journal;
    journal.Watch(*mover, "AnimationLastStep");
    journal.Watch(*mover, "AnimationEnded");
    CallSlot<void()>(*mover, "StartAnimation");
    EXPECT_TRUE(Box()->isVisible() && knob.isVisible() && label.isVisible());
    // 500 ms over 10 steps gives a tick each 50 ms.
    EXPECT_EQ(mover->getTimerInterval(), 50);
    EXPECT_FLOAT_EQ(knob.current, 0.5f);
    EXPECT_EQ(label.getAlpha(), 0.0f);
    // Calls 1 to 9 animate; 9 is the last step. The knob moves a tenth of the way each call.
    for (int call = 1; call <= 9; ++call)
    {
        mover->timerCallback();
        // The way from 0.5 to 0.8 is 0.3, so a call adds 0.03: call 4 gives 0.62 and call 9 gives
        // 0.77.
        EXPECT_NEAR(knob.current, 0.5f + 0.03f * static_cast<float>(call), 1e-5f) << call;
        // The fade runs one step behind the knob: call 1 still shows 0, call 4 gives 0.3 and call
        // 9 gives 0.8.
        EXPECT_NEAR(label.getAlpha(), static_cast<float>(call - 1) / 10.0f, 1.0f / 255.0f) << call; // held as a byte
        EXPECT_EQ(journal.Take(), call == 9 ? Lines{"AnimationLastStep"} : Lines{}) << call;
    }
    EXPECT_NEAR(knob.current, 0.77f, 1e-5f);
    // The tenth call closes the run instead of moving anything further: it stops the timer, hides
    // the container and puts the step back to 0, ready for another start.
    mover->timerCallback();
    EXPECT_EQ(journal.Take(), Lines{"AnimationEnded"});
    EXPECT_FALSE(mover->isTimerRunning());
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_EQ(mover->GetStep(), 0);
}

TEST_F(KnobMoverTest, AHideTurnsBackToTheCentreAndStopLeavesEverythingWhereItIs)
{
    ASSERT_TRUE(BuildMover(R"(time-ms="100" nb-step="4" type="hide")")) << Error();
    KnobMover::FakeSlider& knob = *Mover()->GetFakeSliders()[0];
    Mover()->StartAnimation();
    // A hide swaps the ends: the centre is now the target, and the fake component starts opaque.
    EXPECT_FLOAT_EQ(knob.target, 0.5f);
    EXPECT_EQ(Mover()->GetFakeComponents()[0]->getAlpha(), 1.0f);
    Mover()->timerCallback();
    const float after = knob.current;
    EXPECT_LT(after, knob.start);
    // Stopping differs from ending: the container stays visible and the knob keeps the value of
    // its last tick.
    CallSlot<void()>(*Mover(), "StopAnimation");
    EXPECT_FALSE(Mover()->isTimerRunning());
    EXPECT_TRUE(Box()->isVisible());
    EXPECT_EQ(knob.current, after);
}

TEST_F(KnobMoverTest, BadNodesAreRefused)
{
    struct Row
    {
        std::string attributes;
        std::string children;
        std::string error;
    };
    // The attribute rows pass no children, so only the attribute can cause the refusal. In the
    // child rows the attributes are good: L exists but is a plain component, Z does not exist, and
    // button is not an accepted node even though K is a real title. "Show" fails because the type
    // is case-sensitive.
    const Row rows[] = {
        {R"(time-ms="500" nb-step="0" type="show")", "", "knob-mover Mover: nb-step must be at least 1, not 0"},
        {R"(time-ms="500" nb-step="-2" type="show")", "", "knob-mover Mover: nb-step must be at least 1, not -2"},
        {R"(time-ms="500" type="show")", "", "Attribute (nb-step) required not defined"},
        {R"(time-ms="500" nb-step="5" type="spin")", "", "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(time-ms="500" nb-step="5" type="Show")", "", "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(time-ms="500" nb-step="5" type="show")", R"(<knob title="L"/>)", "The child component L is not a slider."},
        {R"(time-ms="500" nb-step="5" type="show")", R"(<knob title="Z"/>)", "The child component Z has not been found."},
        {R"(time-ms="500" nb-step="5" type="show")", R"(<button title="K"/>)", "[Fake Animator] Unknown node button"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildMover(row.attributes, row.children)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
}

TEST_F(KnobMoverTest, ACopiedComponentOrTheContainerGoingMidAnimationTakesTheFakes)
{
    ASSERT_TRUE(BuildMover(R"(time-ms="500" nb-step="10" type="show")")) << Error();
    Mover()->StartAnimation();
    UI::SmartComponent* label = Find<UI::SmartComponent>("L");
    // The name leaves the context's map before the component leaves its parent, so a later lookup
    // of L cannot return the removed component.
    mBuilder->GetContext().mComponents.erase("L");
    Box()->RemoveOwnedChild(label);
    EXPECT_FALSE(Mover()->isTimerRunning());
    EXPECT_TRUE(Mover()->GetFakeComponents().empty());
    // Starting and ticking again with the label's fake gone has no expectation of its own; getting
    // through it is the check.
    Mover()->StartAnimation();
    Mover()->timerCallback();

    // The container goes first, then the mover; and a GUI rebuilt mid-animation.
    ASSERT_TRUE(BuildMover(R"(time-ms="500" nb-step="10" type="show")")) << Error();
    Mover()->StartAnimation();
    // Taken before the root is emptied: the builder still owns the mover afterwards, so the
    // pointer stays good while its container is gone.
    KnobMover* mover = Mover();
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(mover->isTimerRunning());
    CallSlot<void()>(*mover, "StartAnimation");
    ASSERT_TRUE(BuildMover(R"(time-ms="500" nb-step="10" type="show")")) << Error();
    Mover()->StartAnimation();
    // This build replaces a mover whose animation has just been started.
    ASSERT_TRUE(BuildMover(R"(time-ms="500" nb-step="10" type="show")")) << Error();
}

} // namespace
} // namespace Velquin::Testing
