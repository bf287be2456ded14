// The click-and-drag selector: one press and drag across a row of faders gives each fader crossed the value
// under the pointer in a gesture of its own, ended at the release, while the pressed fader ignores its own
// drags; the projection onto the row, a gap keeping the last fader, shift holding it; buttons taking the
// pressed button's state; soft bars handed the gesture; and the creation errors.
#include "RoutingTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/actions/ClickAndDragSelector.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ButtonControlled;
using JuceVelquinLib::ClickAndDragSelector;
using JuceVelquinLib::ISlider;
using JuceVelquinLib::Slider;
using Lines = std::vector<std::string>;

constexpr std::int32_t kLevel = 80; // + fader
constexpr std::int32_t kStep = 90;  // + button
constexpr std::int32_t kSoft = 95;  // + bar

class ClickAndDragSelectorTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        for (std::int32_t i = 1; i <= 4; ++i)
        {
            AddParam(kLevel + i, "Lvl" + std::to_string(i), 0.1f);
            AddParam(kStep + i, "Step" + std::to_string(i));
        }
        AddParam(kSoft + 1, "Soft1", 0.2f);
        AddParam(kSoft + 2, "Soft2", 0.3f);
        ASSERT_TRUE(BuildFixture("click_and_drag.xml")) << Error();
        mSweep = Action<ClickAndDragSelector>("Sweep");
        ASSERT_NE(mSweep, nullptr);
    }
    // An event on `c` at (x, y) of a press made at (downX, downY), both in c's coordinates.
    static juce::MouseEvent At(juce::Component& c, float x, float y, float downX, float downY,
                               juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 0.0f,
                                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c,
                                now, {downX, downY}, now, 1, true);
    }
    Slider* Fader(int i) { return Find<Slider>("F" + std::to_string(i)); }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
    // The gesture lines of the journal, taken.
    Lines Gestures()
    {
        Lines lines;
        for (const std::string& line : mTable.journal)
            if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
                lines.push_back(line);
        mTable.journal.clear();
        return lines;
    }

    ClickAndDragSelector* mSweep = nullptr;
};

TEST_F(ClickAndDragSelectorTest, ASweepGivesEachFaderCrossedTheValueUnderThePointer)
{
    EXPECT_EQ(mSweep->GetWatchedCount(), 10u);
    Slider* f1 = Fader(1);
    mTable.journal.clear();
    f1->mouseDown(At(*f1, 10.0f, 50.0f, 10.0f, 50.0f));
    EXPECT_FLOAT_EQ(mSweep->GetDragValue(), 0.1f);
    // Over F2 (30 px to the right), 20 px from its top: 0.8; then over F3 at 70 from its top: 0.3.
    f1->mouseDrag(At(*f1, 40.0f, 20.0f, 10.0f, 50.0f));
    const float f1Left = Value(kLevel + 1);
    EXPECT_TRUE(f1->GetIgnoreOwnDrag());
    EXPECT_FALSE(f1->GetDisplayRelease());
    f1->mouseDrag(At(*f1, 70.0f, 70.0f, 10.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(kLevel + 2), 0.8f);
    EXPECT_FLOAT_EQ(Value(kLevel + 3), 0.3f);
    // The pressed fader no longer follows its own drags.
    EXPECT_FLOAT_EQ(Value(kLevel + 1), f1Left);
    EXPECT_FLOAT_EQ(Value(kLevel + 4), 0.1f);
    f1->mouseUp(At(*f1, 70.0f, 70.0f, 10.0f, 50.0f));
    // One gesture per fader, each closed at the release.
    EXPECT_EQ(Gestures(), (Lines{"begin 81", "begin 82", "begin 83", "end 81", "end 82", "end 83"}));
    EXPECT_FLOAT_EQ(mSweep->GetDragValue(), -1.0f);
    EXPECT_TRUE(f1->GetDisplayRelease());

    // A press of its own clears the sweep's flags: the fader's own drag moves it again.
    Slider* f2 = Fader(2);
    f2->mouseDown(At(*f2, 10.0f, 50.0f, 10.0f, 50.0f));
    EXPECT_FALSE(f2->GetIgnoreOwnDrag());
    EXPECT_TRUE(f2->GetKeepGrip());
    f2->mouseDrag(At(*f2, 10.0f, 40.0f, 10.0f, 50.0f));
    EXPECT_GT(Value(kLevel + 2), 0.8f);
    f2->mouseUp(At(*f2, 10.0f, 40.0f, 10.0f, 50.0f));
    EXPECT_EQ(Gestures(), (Lines{"begin 82", "end 82"}));
}

TEST_F(ClickAndDragSelectorTest, OffTheFadersThePointerIsProjectedOntoTheRow)
{
    Slider* f1 = Fader(1);
    f1->mouseDown(At(*f1, 10.0f, 50.0f, 10.0f, 50.0f));
    // Far above the row, at F2's x: F2, at the top.
    f1->mouseDrag(At(*f1, 40.0f, -200.0f, 10.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(kLevel + 2), 1.0f);
    // In the gap between F2 and F3 the last fader reached stays the target.
    f1->mouseDrag(At(*f1, 55.0f, 90.0f, 10.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(kLevel + 2), 0.1f);
    EXPECT_FLOAT_EQ(Value(kLevel + 3), 0.1f);
    // Shift holds the last fader even over another.
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    f1->mouseDrag(At(*f1, 100.0f, 50.0f, 10.0f, 50.0f, shift));
    EXPECT_FLOAT_EQ(Value(kLevel + 2), 0.5f);
    EXPECT_FLOAT_EQ(Value(kLevel + 4), 0.1f);
    f1->mouseUp(At(*f1, 100.0f, 50.0f, 10.0f, 50.0f, shift));
    EXPECT_EQ(Gestures(), (Lines{"begin 81", "begin 82", "end 81", "end 82"}));
}

TEST_F(ClickAndDragSelectorTest, ButtonsCrossedTakeThePressedButtonsState)
{
    auto* b1 = Find<ButtonControlled>("B1");
    auto* b3 = Find<ButtonControlled>("B3");
    b3->SetToggleState(true);
    mTable.journal.clear();
    LogCapture log("gui debug\n");
    b1->mouseDown(At(*b1, 5.0f, 5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(mSweep->GetDragValue(), 1.0f);
    b1->mouseDrag(At(*b1, 35.0f, 5.0f, 5.0f, 5.0f));
    b1->mouseDrag(At(*b1, 65.0f, 5.0f, 5.0f, 5.0f));
    b1->mouseDrag(At(*b1, 95.0f, 5.0f, 5.0f, 5.0f));
    b1->mouseUp(At(*b1, 95.0f, 5.0f, 5.0f, 5.0f));
    for (std::int32_t i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(Value(kStep + i), 1.0f) << i;
    EXPECT_TRUE(log.Contains("Drag on button B1->B2 on the ClickAndDragSelector : 1"));
    // B3 had the state already: nothing logged, nothing written.
    EXPECT_FALSE(log.Contains("B1->B3"));
    EXPECT_EQ(Gestures(), (Lines{"begin 91", "end 91", "begin 92", "end 92", "begin 94", "end 94"}));
}

TEST_F(ClickAndDragSelectorTest, SoftBarsAreHandedTheGestureAndReleasedTogether)
{
    auto* s1 = Find<ISlider>("S1");
    auto* s2 = Find<ISlider>("S2");
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    EXPECT_FALSE(s1->mUnboundedDrag);
    mTable.journal.clear();
    s1->mouseDown(At(*s1, 10.0f, 50.0f, 10.0f, 50.0f));
    s1->mouseDrag(At(*s1, 40.0f, 45.0f, 10.0f, 50.0f));
    EXPECT_TRUE(s1->mIgnoreOwnDrag);
    EXPECT_FALSE(s2->GetDisplayRelease());
    const float before = Value(kSoft + 1);
    s1->mouseDrag(At(*s1, 40.0f, 10.0f, 10.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(kSoft + 1), before);
    s1->mouseUp(At(*s1, 40.0f, 10.0f, 10.0f, 50.0f));
    const Lines gestures = Gestures();
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "begin 97"), 1);
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "end 97"), 1);
    EXPECT_EQ(s2->GetOpenGestureCount(), 0u);
    EXPECT_TRUE(s2->GetDisplayRelease());
    EXPECT_TRUE(s1->GetDisplayRelease());
}

TEST_F(ClickAndDragSelectorTest, ComponentsOrTheSelectorGoingFirstLeaveNoListener)
{
    CheckTakedowns("click_and_drag.xml", [this](const std::string& file) { return BuildFixture(file); },
                   [this] {
                       if (auto* sweep = Action<ClickAndDragSelector>("Sweep"))
                       {
                           EXPECT_LE(sweep->GetWatchedCount(), 10u);
                       }
                   });
}

TEST_F(ClickAndDragSelectorTest, EveryCreationErrorHasItsText)
{
    const std::string row = R"(<smartcomponent title="P" x="0" y="0" w="200" h="100">
        <fader title="Plain" x="0" y="0" w="20" h="100" param="Lvl1" style="kVerticalBar"/>
        <fader title="Click" x="30" y="0" w="20" h="100" param="Lvl2" style="kVerticalBar" istrigonmousedown="1"/>
        </smartcomponent>)";
    const auto build = [&](const std::string& actions) {
        return Build(row, "<actions>" + actions + "</actions>") ? std::string("<built>") : Error();
    };
    struct Case
    {
        const char* label;
        std::string actions;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no parent", R"(<click_and_drag_selector title="S"/>)", "Attribute (parent-name) required not defined"},
        {"unknown parent", R"(<click_and_drag_selector title="S" parent-name="Q"/>)",
         "Parentcomponent Q not found for ClickAndDragSelector S"},
        {"unknown child", R"(<click_and_drag_selector title="S" parent-name="P"><c component="Nope"/></click_and_drag_selector>)",
         "Child component Nope not found for ClickAndDragSelector S"},
        {"child without component", R"(<click_and_drag_selector title="S" parent-name="P"><c/></click_and_drag_selector>)",
         "Attribute (component) required not defined"},
        {"built", R"(<click_and_drag_selector title="S" parent-name="P"><c component="Click"/></click_and_drag_selector>)",
         "<built>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build(c.actions), c.error) << c.label;

    // A component whose press does not click is refused, whatever it is.
    UI::SmartComponent parent("Parent");
    UI::SmartComponent plain("Plain");
    parent.addAndMakeVisible(plain);
    ClickAndDragSelector selector("S", &parent);
    try
    {
        selector.AddChild(&plain);
        ADD_FAILURE() << "a component without click on press was taken";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Button Plain should be trigonmousedown to be used on ClickAndDragSelector", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(selector.GetWatchedCount(), 0u);
}

} // namespace
} // namespace Velquin::Testing
