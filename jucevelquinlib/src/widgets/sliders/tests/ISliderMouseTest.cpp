// The slider base under the mouse: drags and their sensitivity, double clicks, the wheel, the return to the
// default and the hover fade, and the host gestures around every write.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

// These ids appear as numbers in the journal, so "begin 1" opens a gesture on Depth and "end 3"
// closes one on Steps.
constexpr std::int32_t kDepth = 1;
constexpr std::int32_t kMix = 2;
constexpr std::int32_t kSteps = 3;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

class ISliderMouseTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        // Depth starts away from its default, so a reset is a visible change from 0.2 to 0.5.
        AddParam(kDepth, "Depth", 0.2f).defaultValue = 0.5f;
        AddParam(kMix, "Mix", 0.5f).defaultValue = 0.5f;
        AddParam(kSteps, "Steps", 0.0f);
    }

    // A vertical 40 x 200 slider "S" on Depth (and Mix as its second parameter) with these attributes.
    ISlider* Make(const std::string& attributes = R"(unbounded-drag="0")")
    {
        // Depth is parameter index 0 and Mix is index 1. Calling Make without an argument turns
        // unbounded drag off; passing "" leaves the attribute out, and its default is on.
        return BuildSlider(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" )" + attributes +
                           R"(><multiple_params param="Depth" title="main"/><multiple_params param="Mix" title="mix"/>
                              </slider>)");
    }

    static juce::MouseWheelDetails Notch(float deltaY)
    {
        // The braces zero the remaining fields, so only deltaY tells one notch from another.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        return wheel;
    }
};

// The range takes 250 pixels: 125 pixels up add 0.5 and lead from 0.2 to 0.7. The next 125 would
// give 1.2 and are held at 1.0. The overshoot is forgotten, so 25 pixels back take off 0.1 at once
// and give 0.9.
TEST_F(ISliderMouseTest, UpwardDragCoversTheRangeIn250PixelsAndFollowsBackFromTheEnd)
{
    ISlider* slider = Make(""); // unbounded drag on
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 25));
    EXPECT_NEAR(Value(kDepth), 0.7f, 1e-5f);
    slider->mouseDrag(MouseEventAt(*slider, 20, -100));
    EXPECT_EQ(Value(kDepth), 1.0f);
    slider->mouseDrag(MouseEventAt(*slider, 20, -75));
    EXPECT_NEAR(Value(kDepth), 0.9f, 1e-5f);
    slider->mouseUp(MouseEventAt(*slider, 20, -75));
    // Three drag events still make one gesture, opened and closed once.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_EQ(JournalFault(), "");
}

// Here the overshoot counts. 250 pixels up reach 1.2 in theory, and 25 back leave 1.1, so the
// value stays at 1.0. In the second gesture the pointer ends 175 pixels above the press, which
// gives 0.2 + 0.7 = 0.9.
TEST_F(ISliderMouseTest, BoundedDragWaitsForThePointerToComeBack)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    Gesture(*slider, {20, 150}, {{20, -100}, {20, -75}});
    EXPECT_EQ(Value(kDepth), 1.0f);
    // The first gesture left 1.0 behind; the second has to start from 0.2 again for its numbers to
    // hold.
    mTable.Get(kDepth).value = 0.2f;
    Gesture(*slider, {20, 150}, {{20, -100}, {20, -50}, {20, -25}});
    EXPECT_NEAR(Value(kDepth), 0.9f, 1e-5f);
}

TEST_F(ISliderMouseTest, CtrlDragsSixteenTimesFinerAndSwitchingMidDragDoesNotJump)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    Gesture(*slider, {20, 150}, {{20, 25}}, kCtrlLeft);
    // Ctrl stretches the range from 250 to 4000 pixels, so 125 pixels add 0.03125.
    EXPECT_NEAR(Value(kDepth), 0.23125f, 1e-5f);

    mTable.Get(kDepth).value = 0.2f;
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 100));
    EXPECT_NEAR(Value(kDepth), 0.4f, 1e-5f);
    // The change of sensitivity applies only from the last position: the 50 coarse pixels keep
    // their 0.2, and the 40 fine ones add 40 / 4000 = 0.01. Measuring all 90 pixels from the press
    // at the fine rate would throw the value back to 0.2225.
    slider->mouseDrag(MouseEventAt(*slider, 20, 60, kCtrlLeft));
    EXPECT_NEAR(Value(kDepth), 0.41f, 1e-5f);
    slider->mouseUp(MouseEventAt(*slider, 20, 60, kCtrlLeft));
    EXPECT_EQ(JournalFault(), "");
}

// Checks the sensitivity through its inverse: the value change per pixel times the expected pixels
// must give one step, or the whole range for a continuous parameter.
TEST_F(ISliderMouseTest, SensitivityRules)
{
    struct Case
    {
        const char* name;
        int items;
        juce::ModifierKeys mods;
        const char* attributes;
        float pixels; // for one step (discrete) or the whole range (continuous)
    };
    // The right button is as fine as Ctrl, and fine-tune="0" takes the effect from Ctrl. With
    // follow-mouse the range spans the slider's height of 200. For discrete parameters the pixels
    // count per step: 26 values need 25 * 10 = 250 pixels in all, while 27 values change to 15 per
    // step and need 390.
    const std::vector<Case> cases = {
        {"continuous", 0, kLeft, "", 250.0f},
        {"continuous ctrl", 0, kCtrlLeft, "", 4000.0f},
        {"continuous right button",
         0,
         juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
         "",
         4000.0f},
        {"fine tune off", 0, kCtrlLeft, R"(fine-tune="0")", 250.0f},
        {"follow mouse", 0, kLeft, R"(follow-mouse="1")", 200.0f},
        {"3 values", 3, kLeft, "", 50.0f},
        {"3 values ctrl", 3, kCtrlLeft, "", 200.0f},
        {"26 values", 26, kLeft, "", 10.0f},
        {"27 values", 27, kLeft, "", 15.0f},
        {"40 values", 40, kLeft, "", 15.0f},
    };
    for (const Case& c : cases)
    {
        // Only the number of items matters, so they may all have the same text. Zero items make
        // the parameter continuous.
        mTable.Get(kSteps).items.assign(static_cast<std::size_t>(c.items), "x");
        ISlider* slider =
            BuildSlider(std::string(R"(<slider title="S" param="Steps" x="0" y="0" w="40" h="200" )") + c.attributes +
                        "/>");
        ASSERT_NE(slider, nullptr);
        // For 3 items a step is 1 / 2 = 0.5. The condition also keeps a single item from dividing
        // by zero.
        const float step = c.items > 1 ? 1.0f / static_cast<float>(c.items - 1) : 1.0f;
        const float sensitivity = slider->GetDragSensitivity(MouseEventAt(*slider, 0, 0, c.mods), kSteps);
        EXPECT_NEAR(sensitivity * c.pixels, step, 1e-5f) << c.name;
    }
}

TEST_F(ISliderMouseTest, WrapAppliesOnlyToThePaintedParameter)
{
    mTable.Get(kDepth).value = 0.9f;
    ISlider* slider = Make(R"(unbounded-drag="0" value-wrap="1")");
    ASSERT_NE(slider, nullptr);
    // 50 pixels add 0.2, and 0.9 + 0.2 = 1.1 wraps round to 0.1.
    Gesture(*slider, {20, 150}, {{20, 100}});
    EXPECT_NEAR(Value(kDepth), 0.1f, 1e-5f);

    mTable.Get(kMix).value = 0.9f;
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    // Depth is the painted parameter here, so this call hands the drag a parameter it was not on.
    // It changes nothing yet and only sets the position from which the next call measures.
    slider->MouseDrag(MouseEventAt(*slider, 20, 150), kMix, 0.9f, 0.004f, true, false); // anchors on Mix
    // 50 pixels at 0.004 add 0.2 as before, but Mix is not painted, so 1.1 is held at 1.0 instead
    // of wrapping.
    const float reached = slider->MouseDrag(MouseEventAt(*slider, 20, 100), kMix, 0.9f, 0.004f, true, false);
    slider->mouseUp(MouseEventAt(*slider, 20, 100));
    EXPECT_EQ(reached, 1.0f);
    EXPECT_EQ(Value(kMix), 1.0f);
    // A drag that moves to another parameter writes both inside their own gestures.
    EXPECT_EQ(JournalFault(), "");
    // The first pair comes from the wrapping gesture. In the second drag Depth stays open while
    // Mix opens, and the release closes both.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "begin 2", "end 1", "end 2"}));
}

TEST_F(ISliderMouseTest, DoubleClickResetsOrRoundsInsideTheClickGesture)
{
    // The reference points into the stored map, so the two precisions set below change the mapping
    // the parameter uses.
    MappingTools::Mapping& mapping = mExtras.mappings[kDepth] = MappingTools::Mapping(0.0f, 100.0f);
    mapping.mPrecision = 0;
    mapping.mPrecisionFineTune = 1;
    mTable.Get(kDepth).value = 0.237f;
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    // The double click arrives between press and release, so its write falls inside the gesture
    // the press has opened and needs none of its own.
    const auto doubleClick = [&](juce::ModifierKeys mods) {
        slider->mouseDown(MouseEventAt(*slider, 20, 100, mods, 2));
        slider->mouseDoubleClick(MouseEventAt(*slider, 20, 100, mods, 2));
        slider->mouseUp(MouseEventAt(*slider, 20, 100, mods, 2));
    };
    // With Ctrl the value is rounded, not reset: 0.237 maps to 23.7, becomes 24 at precision 0 and
    // is stored as 0.24. The fine precision of 1 would have left 23.7 as it was.
    doubleClick(kCtrlLeft);
    EXPECT_NEAR(Value(kDepth), 0.24f, 1e-6f);
    doubleClick(kLeft);
    EXPECT_EQ(Value(kDepth), 0.5f);
    mTable.Get(kDepth).value = 0.3f;
    // For a parameter in this set the double click leaves the value alone, so 0.3 survives
    // although the default is 0.5.
    mExtras.notResetable.insert(kDepth);
    doubleClick(kLeft);
    EXPECT_EQ(Value(kDepth), 0.3f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(ISliderMouseTest, ReturnToDefaultTakesTenStepsInOneGestureAndAPressStopsIt)
{
    ISlider* slider = Make(R"(unbounded-drag="0" automatic-reset-ms="100")");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetResetDurationMs(), 100);
    Gesture(*slider, {20, 150}, {{20, 25}}); // 0.2 -> 0.7
    ASSERT_TRUE(slider->GetResetTimer().isTimerRunning());
    // The journal is emptied after the release, and the begin expected further down still turns
    // up: the return opens its gesture on a tick, not when the timer starts.
    mTable.journal.clear();
    std::vector<float> values;
    for (int tick = 0; tick < 10; ++tick)
    {
        // The ticks are called by hand, so the test does not depend on real time or a running
        // message loop.
        slider->GetResetTimer().timerCallback();
        values.push_back(Value(kDepth));
    }
    EXPECT_FALSE(slider->GetResetTimer().isTimerRunning());
    // The way from 0.7 to 0.5 is cut into ten equal steps of 0.02: the first tick gives 0.68, the
    // ninth 0.52 and the tenth exactly the default.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], 0.5f + 0.02f * static_cast<float>(9 - i), 1e-5f) << i;
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_EQ(JournalFault(), "");

    // A press during the animation ends it and its gesture before its own begins.
    Gesture(*slider, {20, 150}, {{20, 100}});
    mTable.journal.clear();
    // One tick is needed to open the animation's gesture. Without it the press would have nothing
    // to close, and the journal would hold a single pair.
    slider->GetResetTimer().timerCallback();
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    EXPECT_FALSE(slider->GetResetTimer().isTimerRunning());
    slider->mouseUp(MouseEventAt(*slider, 20, 150));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
    // Leaves no return running while the next slider is built.
    slider->GetResetTimer().stopTimer();

    // Without the attribute nothing follows the release.
    ISlider* plain = Make();
    ASSERT_NE(plain, nullptr);
    Gesture(*plain, {20, 150}, {{20, 100}});
    EXPECT_FALSE(plain->GetResetTimer().isTimerRunning());
}

TEST_F(ISliderMouseTest, HoverFadesInAndOutInSevenTicks)
{
    ISlider* slider = Make(R"(unbounded-drag="0" hover-animation="1")");
    ASSERT_NE(slider, nullptr);
    slider->mouseEnter(MouseEventAt(*slider, 20, 100, juce::ModifierKeys()));
    for (int tick = 1; tick <= 7; ++tick)
    {
        // Checked before each tick, so the timer may not stop early; the check after the loop
        // makes sure that it stops with the seventh.
        ASSERT_TRUE(slider->GetHoverTimer().isTimerRunning()) << tick;
        slider->GetHoverTimer().timerCallback();
        // Six ticks reach 0.96, and the seventh would give 1.12 but is held at 1.
        EXPECT_NEAR(slider->mHoverAlpha, std::min(1.0f, 0.16f * static_cast<float>(tick)), 1e-5f) << tick;
    }
    EXPECT_FALSE(slider->GetHoverTimer().isTimerRunning());
    slider->mouseExit(MouseEventAt(*slider, 60, 100, juce::ModifierKeys()));
    int ticks = 0;
    // The limit of 20 ends the loop even if the fade never stops its timer.
    while (slider->GetHoverTimer().isTimerRunning() && ticks < 20)
    {
        slider->GetHoverTimer().timerCallback();
        ++ticks;
    }
    // The way down takes the same steps: six ticks leave 0.04, and the seventh is held at 0.
    EXPECT_EQ(ticks, 7);
    EXPECT_EQ(slider->mHoverAlpha, 0.0f);
}

TEST_F(ISliderMouseTest, WheelTurnIsOneGestureEndedByPauseExitOrPress)
{
    ISlider* slider = Make(R"(unbounded-drag="0" use-wheel="1")");
    ASSERT_NE(slider, nullptr);
    const juce::MouseEvent over = MouseEventAt(*slider, 20, 100, juce::ModifierKeys());
    slider->mouseEnter(over);
    for (int notch = 0; notch < 4; ++notch)
        slider->mouseWheelMove(over, Notch(0.5f)); // 10 pixels each; the first only anchors
    // Three of the four notches count: 3 * 10 / 250 = 0.12 on top of 0.2.
    EXPECT_NEAR(Value(kDepth), 0.32f, 1e-5f);
    // The gesture stays open between notches, since a wheel has no release that could end it.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1"}));
    ASSERT_TRUE(slider->GetWheelGestureTimer().isTimerRunning());
    // Calling the timer by hand stands for the pause after the last notch.
    slider->GetWheelGestureTimer().timerCallback();
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));

    for (const char* end : {"exit", "press"})
    {
        slider->mouseWheelMove(over, Notch(-0.5f));
        if (std::string(end) == "exit")
            slider->mouseExit(over);
        else
        {
            // The press has to close the wheel's gesture before it opens its own; otherwise the
            // same parameter would be opened twice.
            slider->mouseDown(MouseEventAt(*slider, 20, 100));
            slider->mouseUp(MouseEventAt(*slider, 20, 100));
        }
        EXPECT_FALSE(slider->GetWheelGestureTimer().isTimerRunning()) << end;
        EXPECT_EQ(JournalFault(), "") << end;
        slider->mouseEnter(over);
        slider->mouseWheelMove(over, Notch(0.5f)); // anchors again after the exit or the release
    }
    // The loop ends with a notch that only anchors, so such a notch must not leave a gesture open.
    EXPECT_EQ(slider->GetOpenGestureCount(), 0u);
}

// Three items lie 0.5 apart. The first notch already moves here, with no anchoring notch before
// it, and the size of the delta does not count: 0.5 and a negative zero each move one step.
TEST_F(ISliderMouseTest, DiscreteWheelStepsAndStopsAtTheEnds)
{
    mTable.Get(kSteps).items = {"a", "b", "c"};
    mTable.Get(kSteps).value = 0.5f;
    ISlider* slider = BuildSlider(
        R"(<slider title="S" param="Steps" use-wheel="1" discrete-wheel="1" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(slider, nullptr);
    const juce::MouseEvent over = MouseEventAt(*slider, 20, 100, juce::ModifierKeys());
    // The second 1.0 is the notch at the upper end, which neither passes it nor wraps round to 0.
    for (const float expected : {1.0f, 1.0f})
    {
        slider->mouseWheelMove(over, Notch(0.5f));
        EXPECT_EQ(Value(kSteps), expected);
    }
    slider->mouseWheelMove(over, Notch(-0.0f)); // a negative zero turns down
    EXPECT_EQ(Value(kSteps), 0.5f);
    slider->mouseExit(over);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(ISliderMouseTest, DisabledOrDestroyedMidDragClosesTheGesture)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 100));
    // Disabling closes the open gesture at once. The drag, release and wheel turn that follow
    // write nothing, so the value stays at the 0.4 reached before.
    slider->setEnabled(false);
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    slider->mouseDrag(MouseEventAt(*slider, 20, 50));
    slider->mouseUp(MouseEventAt(*slider, 20, 50));
    slider->mouseWheelMove(MouseEventAt(*slider, 20, 50), Notch(1.0f));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_NEAR(Value(kDepth), 0.4f, 1e-5f);

    slider = Make();
    ASSERT_NE(slider, nullptr);
    // Drops the first half's entries, so the pair expected below belongs to the second slider.
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 100));
    // From here on the pointer is dangling; only the journal may be examined.
    ASSERT_TRUE(Build("")); // the rebuild destroys the slider mid-drag
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(ISliderMouseTest, RebindingMidDragEndsTheGestureOnTheOldParameter)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    slider->mouseDown(MouseEventAt(*slider, 20, 150));
    slider->mouseDrag(MouseEventAt(*slider, 20, 100));
    // The old parameter's gesture ends before the new one's begins. This differs from a drag that
    // passes another parameter to MouseDrag, where both stay open until the release.
    slider->SetParamIdForIndex(0, kSteps);
    slider->mouseDrag(MouseEventAt(*slider, 20, 90)); // anchors on the new parameter
    slider->mouseDrag(MouseEventAt(*slider, 20, 80));
    slider->mouseUp(MouseEventAt(*slider, 20, 80));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 3", "end 3"}));
    EXPECT_EQ(JournalFault(), "");
}

// Both ways of writing a value must bracket it themselves when no gesture is open, so two writes
// give two complete pairs.
TEST_F(ISliderMouseTest, WritesOutsideAnyGestureAreGesturesOfTheirOwn)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    slider->SetValueThroughFeatures(0.75f);
    slider->SetCurrentValue(0.25f);
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(ISliderMouseTest, ReferenceHeightZeroMeansDesignPixelsArePixels)
{
    ISlider* slider = Make();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->mInitialHeight, 200); // the builder recorded it
    // With no recorded height there is nothing to divide by, and the scale falls back to 1.
    slider->mInitialHeight = 0;
    EXPECT_EQ(slider->GetDesignScale(), 1.0f);
    slider->mInitialHeight = 100;
    // The slider is 200 high, so a design height of 100 gives 200 / 100 = 2.
    EXPECT_EQ(slider->GetDesignScale(), 2.0f);
    // The thumb's height is taken as it is, without the scale of 2. It travels 200 - 8 = 192
    // pixels, and at 0.25 its top lies at 192 * 0.75 = 144.
    const juce::Rectangle<float> thumb = slider->GetThumbBounds(0.25f, 8);
    EXPECT_EQ(thumb, juce::Rectangle<float>(0.0f, 144.0f, 40.0f, 8.0f));
}

TEST_F(ISliderMouseTest, WheelGoesToTheParentWhenTheSliderDoesNotTakeIt)
{
    struct Parent : juce::Component
    {
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };
    // The event carries Shift, and with it even a slider that uses the wheel passes the turn to
    // its parent.
    for (const char* attributes : {R"(use-wheel="0")", R"(use-wheel="1")"})
    {
        ISlider* slider = Make(attributes);
        ASSERT_NE(slider, nullptr);
        Parent parent;
        // Adding the slider here takes it out of the component it was in, as a JUCE component has
        // one parent at a time.
        parent.addAndMakeVisible(slider);
        const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
        slider->mouseWheelMove(MouseEventAt(*slider, 20, 100, shift), Notch(1.0f));
        EXPECT_EQ(parent.wheels, 1) << attributes;
        parent.removeChildComponent(slider);
        // Puts the slider back into the fixture's tree before the local parent goes away and the
        // next pass builds again.
        mRoot->addAndMakeVisible(slider);
    }
}

} // namespace
} // namespace Velquin::Testing
