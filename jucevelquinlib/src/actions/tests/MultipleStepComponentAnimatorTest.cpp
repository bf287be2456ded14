// Multiple-step animators built from GUI XML, on the stepped clock: two steps forwards with their signals,
// a step turned back halfway, the position and disable parameters, one-way animators, the refused nodes,
// and components, the root or the GUI going mid-animation.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/MultipleStepComponentAnimator.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MultipleStepComponentAnimator;
using Lines = std::vector<std::string>;
using Rect = juce::Rectangle<int>;

constexpr std::int32_t kDisable = 1;
constexpr std::int32_t kPosition = 2;

// In a root of 400 x 200: step 0 from (0, 0) to (200, 0), step 1 from (200, 0) to (200, 100); 100 x 50.
constexpr char kSteps[] = R"(
    <step time-ms="200" initial-pos-x="0" initial-pos-y="0" initial-width="0.25" initial-height="0.25"
          final-pos-x="0.5" final-pos-y="0" final-width="0.25" final-height="0.25"/>
    <step easing="linear" initial-pos-x="0.9"/>
    <step time-ms="200" initial-pos-x="0.5" initial-pos-y="0" initial-width="0.25" initial-height="0.25"
          final-pos-x="0.5" final-pos-y="0.5" final-width="0.25" final-height="0.25"/>)";

class MultipleStepComponentAnimatorTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;

    // "M" in the root "R", animated by "Anim" with these attributes and parameter children.
    bool BuildAnimator(const std::string& attributes, const std::string& params = std::string(),
                       const std::string& component = "M")
    {
        AddParam(kDisable, "Dis", mDisable);
        AddParam(kPosition, "Pos", mPosition);
        return Build(R"(<smartcomponent title="R" x="0" y="0" w="400" h="200">
                          <smartcomponent title="M" x="300" y="150" w="10" h="10"/></smartcomponent>)",
                     R"(<actions><ms-component-animator title="Anim" component="R" )" + attributes + ">" + params +
                         "<smartcomponent title=\"" + component + "\">" + kSteps +
                         "</smartcomponent></ms-component-animator></actions>");
    }
    bool BuildBound(float position, const std::string& attributes = std::string())
    {
        mPosition = position;
        return BuildAnimator(attributes, R"(<multiple_params param="Dis" title="Disable"/>
                                            <multiple_params param="Pos" title="Position"/>)");
    }
    MultipleStepComponentAnimator& Anim() const
    {
        return *dynamic_cast<MultipleStepComponentAnimator*>(mBuilder->GetContext().FindAction("Anim"));
    }
    Rect M() const { return Find<UI::SmartComponent>("M")->getBounds(); }
    void Watch()
    {
        for (const char* name : {"mscompanim_isrunning", "mscompanim_ended", "mscompanim_direction"})
            mJournal.Watch(Anim(), name);
    }
    void Tick(int ms)
    {
        mClock.AdvanceMs(ms);
        Anim().timerCallback();
    }

    SteppedClock mClock;
    SignalJournal mJournal;
    float mDisable = 0.0f;
    float mPosition = 0.0f;
};

TEST_F(MultipleStepComponentAnimatorTest, ForwardsRunsEachStepFromInitialToFinalThenEnds)
{
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
    Watch();
    mClock.AdvanceMs(1000); // a tick time of 0 means "not ticked yet"
    CallSlot<void()>(Anim(), "animateVoid");
    EXPECT_EQ(M(), Rect(0, 0, 100, 50));
    EXPECT_EQ(Anim().getTimerInterval(), 40);
    // Step 0 over 200 ms, then step 1 starts on the next tick and takes 200 ms more (the step without
    // time-ms is left out).
    const std::vector<Rect> expected = {{40, 0, 100, 50},  {80, 0, 100, 50},   {120, 0, 100, 50}, {160, 0, 100, 50},
                                        {200, 0, 100, 50}, {200, 0, 100, 50},  {200, 0, 100, 50}, {200, 20, 100, 50},
                                        {200, 40, 100, 50}, {200, 60, 100, 50}, {200, 80, 100, 50},
                                        {200, 100, 100, 50}, {200, 100, 100, 50}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        Tick(40);
        EXPECT_EQ(M(), expected[i]) << i;
    }
    EXPECT_FALSE(Anim().isTimerRunning());
    EXPECT_TRUE(Anim().GetStates().empty());
    Lines lines{"mscompanim_direction(1)"};
    lines.insert(lines.end(), 14, "mscompanim_isrunning(1)");
    lines.insert(lines.end(), {"mscompanim_isrunning(0)", "mscompanim_ended"});
    EXPECT_EQ(mJournal.Take(), lines);
}

TEST_F(MultipleStepComponentAnimatorTest, BackwardsHalfwayTurnsTheStepBackThenRunsThePreviousSteps)
{
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
    mClock.AdvanceMs(1000);
    CallSlot<void(int)>(Anim(), "animate", 5); // as 1
    for (int i = 0; i < 9; ++i)
        Tick(40);
    Tick(20);
    EXPECT_EQ(M(), Rect(200, 50, 100, 50)); // 100 ms into step 1
    Watch();
    CallSlot<void(int)>(Anim(), "animate", 0);
    EXPECT_EQ(M(), Rect(200, 50, 100, 50));
    Tick(50);
    EXPECT_EQ(M(), Rect(200, 25, 100, 50));
    Tick(50);
    EXPECT_EQ(M(), Rect(200, 0, 100, 50)); // back in the 100 ms it had spent
    Tick(40);
    Tick(40);
    EXPECT_EQ(M(), Rect(200, 0, 100, 50)); // step 0 backwards starts at its final rectangle
    Tick(100);
    EXPECT_EQ(M(), Rect(100, 0, 100, 50));
    Tick(100);
    EXPECT_EQ(M(), Rect(0, 0, 100, 50));
    Tick(40);
    EXPECT_FALSE(Anim().isTimerRunning());
    const Lines lines = mJournal.Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "mscompanim_direction(0)");
    EXPECT_EQ(lines.back(), "mscompanim_ended");
}

TEST_F(MultipleStepComponentAnimatorTest, ThePositionParameterChoosesTheDirectionAndDisableJumpsToTheEnd)
{
    // Built at 1: at the last step's final rectangle, with no animation.
    ASSERT_TRUE(BuildBound(1.0f)) << Error();
    EXPECT_EQ(M(), Rect(200, 100, 100, 50));
    EXPECT_TRUE(Anim().GetStates().empty());

    ASSERT_TRUE(BuildBound(0.2f)) << Error();
    EXPECT_EQ(M(), Rect(0, 0, 100, 50));
    Watch();
    mClock.AdvanceMs(1000);
    struct Row
    {
        std::int32_t id;
        float value;
        Lines signals;
    };
    const Row rows[] = {
        {kPosition, 0.7f, {"mscompanim_direction(1)", "mscompanim_isrunning(1)"}},
        {kPosition, 0.8f, {}},
        {kPosition, 0.3f, {"mscompanim_direction(0)", "mscompanim_isrunning(1)"}},
        // Disabled: the running animation freezes at the next tick and later ones jump.
        {kDisable, 1.0f, {}},
    };
    for (const Row& row : rows)
    {
        mTable.SetValue(0, row.id, row.value);
        EXPECT_EQ(mJournal.Take(), row.signals) << row.value;
    }
    Tick(40);
    EXPECT_EQ(mJournal.Take(), (Lines{"mscompanim_isrunning(0)", "mscompanim_ended"}));
    EXPECT_FALSE(Anim().isTimerRunning());
    EXPECT_FALSE(Anim().GetStates().empty());
    mTable.SetValue(0, kPosition, 0.9f);
    EXPECT_EQ(M(), Rect(200, 100, 100, 50));
    EXPECT_FALSE(Anim().isTimerRunning());
}

TEST_F(MultipleStepComponentAnimatorTest, AOneWayAnimatorIgnoresBackwards)
{
    ASSERT_TRUE(BuildAnimator(R"(param="Dis" is-one-way="1")")) << Error();
    mClock.AdvanceMs(1000);
    CallSlot<void(int)>(Anim(), "animate", 0);
    EXPECT_EQ(M(), Rect(300, 150, 10, 10));
    EXPECT_TRUE(Anim().GetStates().empty());
}

TEST_F(MultipleStepComponentAnimatorTest, BadNodesAreRefused)
{
    EXPECT_FALSE(BuildAnimator("", R"(<multiple_params param="Dis" title="Disable"/><multiple_params param="Pos"/>)"));
    EXPECT_EQ(Error(), "ms-component-animator Anim: 2 parameters but 1 titles");
    EXPECT_FALSE(BuildAnimator(R"(param="Dis")", "", "Nobody"));
    EXPECT_EQ(Error(), "[MultipleStepComponentAnimator] Unknown component Nobody");
    EXPECT_FALSE(Build("", R"(<actions><ms-component-animator title="Anim" component="Gone" param="Dis"/></actions>)"));
    EXPECT_EQ(Error(), "The Animator root component Gone has not been found.");
    EXPECT_FALSE(Build("", R"(<actions><ms-component-animator title="Anim" param="Dis"><smartcomponent/>
                              </ms-component-animator></actions>)"));
    EXPECT_EQ(Error(), "Attribute (title) required not defined");
    EXPECT_FALSE(BuildAnimator(""));
    EXPECT_EQ(Error(), "Init failed, no param id defined for component");
}

TEST_F(MultipleStepComponentAnimatorTest, ComponentsOrTheGuiGoingMidAnimationAreForgotten)
{
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
    mClock.AdvanceMs(1000);
    Anim().Animate(1);
    UI::SmartComponent* m = Find<UI::SmartComponent>("M");
    mBuilder->GetContext().mComponents.erase("M");
    Find<UI::SmartComponent>("R")->RemoveOwnedChild(m);
    EXPECT_FALSE(Anim().isTimerRunning());
    EXPECT_TRUE(Anim().GetStates().empty());
    Anim().Animate(1);
    Tick(40);

    // The root goes mid-animation, then the GUI is rebuilt mid-animation.
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
    Anim().Animate(1);
    MultipleStepComponentAnimator& anim = Anim();
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(anim.isTimerRunning());
    anim.Animate(0);
    anim.timerCallback();
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
    Anim().Animate(1);
    ASSERT_TRUE(BuildAnimator(R"(param="Dis")")) << Error();
}

} // namespace
} // namespace Velquin::Testing
