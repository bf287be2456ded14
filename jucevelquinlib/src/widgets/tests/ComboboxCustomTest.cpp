// The combobox with a custom panel: placement codes and their errors, the panel's placement and its
// creation errors, a choice as one edit gesture, the close timer, double clicks, and a panel that goes
// while the combobox lives.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/CException.h"

#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ComboboxCustom.h"

#include <gmock/gmock.h>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;

std::string Text(int value)
{
    return juce::String(value).toStdString();
}

using JuceVelquinLib::ComboboxCustom;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ComboboxPlacement, CodesOfThePlacementText)
{
    // The vertical code sits in the low three bits (TO 1, TI 2, BO 3, BI 4) and the horizontal one
    // in steps of 8 (LO 8 to RO 32), so BOLO is 3 + 8 = 11 and TIRO is 2 + 32 = 34. C takes one
    // letter and adds 0. Text after the second code is ignored, as in BORIxyz = 3 + 24 = 27, and
    // TX counts as TI.
    const std::vector<std::pair<std::string, std::int32_t>> good = {
        {"0", 128}, {"C", 0},   {"TO", 1},  {"TI", 2},   {"BO", 3},    {"BI", 4},    {"LO", 8},
        {"LI", 16}, {"RI", 24}, {"RO", 32}, {"BOLO", 11}, {"TIRO", 34}, {"CRO", 32}, {"BOC", 3},
        {"CC", 0},  {"BORIxyz", 27}, {"TX", 2}};
    for (const auto& [text, code] : good)
        EXPECT_EQ(ComboboxCustom::ParsePlacement(text), code) << text;
    // A side letter needs a letter after it, so B and BOL are refused. BOxO fails at its second
    // code, and the message quotes only the text from there on.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"", "bad placement for custom comp: \"\""},
        {"B", "bad placement for custom comp: \"B\""},
        {"BOL", "bad placement for custom comp: \"BOL\""},
        {"XO", "bad placement for custom comp: \"XO\""},
        {"BOxO", "bad placement for custom comp: \"xO\""}};
    for (const auto& [text, message] : bad)
    {
        try
        {
            ComboboxCustom::ParsePlacement(text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << text << " parsed";
        }
        catch (const CException& e)
        {
            EXPECT_THAT(e.what(), HasSubstr(message)) << text;
        }
    }
}

TEST(ComboboxPlacement, PositionsAroundTheComboboxClampedToTheParent)
{
    struct Case
    {
        std::int32_t code;
        float padding;
        juce::Rectangle<float> combobox;
        juce::Point<float> expected;
    };
    const juce::Point<float> panel{120.0f, 200.0f};
    const juce::Point<float> parent{1000.0f, 600.0f};
    // Centred below: x = 100 + 80 / 2 - 120 / 2 = 80 and y = 50 + 20 = 70. Above, y = 50 - 200 =
    // -150 is clamped to 0. Code 16 | 4 aligns the right edges, 300 + 80 - 120 = 260, and padding
    // 2 then shifts x to 262 and y from 50 to 48. At the right edge, x = 950 + 40 = 990 is clamped
    // to 1000 - 120 = 880.
    const std::vector<Case> cases = {
        {3, 0, {100, 50, 80, 20}, {80, 70}},      // below, centred
        {3, 5, {100, 50, 80, 20}, {80, 65}},      // the padding moves it towards the combobox
        {1, 0, {100, 50, 80, 20}, {80, 0}},       // above, clamped to the top
        {2, 0, {100, 300, 80, 20}, {80, 120}},    // lower edges aligned
        {4, 0, {100, 300, 80, 20}, {80, 300}},    // upper edges aligned
        {8 | 4, 0, {300, 50, 80, 20}, {180, 50}}, // left of it
        {16 | 4, 2, {300, 50, 80, 20}, {262, 48}},
        {24 | 4, 0, {300, 50, 80, 20}, {300, 50}},
        {32 | 4, 0, {300, 50, 80, 20}, {380, 50}},
        {32 | 4, 0, {950, 50, 40, 20}, {880, 50}}, // clamped to the right edge
        {0, 0, {500, 300, 80, 20}, {480, 210}},    // centred on both axes
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboboxCustom::ComputePlacement(c.code, c.padding, c.combobox, panel, parent), c.expected)
            << c.code << " " << c.combobox.toString();
}

// Parameter 1 has four items, so item button k stands for the value (k - 1) / 3: button 2 is
// 0.333333, button 3 is 0.666667 and button 4 is 1.
class ComboboxCustomTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(1, "Wave").items = {"Sine", "Triangle", "Square", "Saw"};
    }
    // A panel of 120 x 100 with `buttons` item buttons and a close button, then the combobox at
    // (100, 150), 80 x 20.
    bool BuildCustom(const std::string& attributes, int buttons = 4)
    {
        // The panel is written ahead of the combobox because the combobox looks it up by title
        // during its own creation. The item buttons are found by title too: the panel's title,
        // then "_Item" and a number counted from 1.
        std::string panel = R"(<smartcomponent title="panel" x="0" y="0" w="120" h="100">)";
        for (int k = 1; k <= buttons; ++k)
            panel += "<button title=\"panel_Item" + Text(k) + "\" x=\"0\" y=\"" + Text(20 * k)
                     + "\" w=\"100\" h=\"20\"/>";
        panel += R"(<button title="panel_Close" x="100" y="0" w="20" h="20"/></smartcomponent>)";
        return Build(panel + R"(<combobox-custom title="cc" x="100" y="150" w="80" h="20" param="Wave" )"
                     + attributes + "/>");
    }
    // These look the components up afresh on each call, so they stay right after a rebuild. Item()
    // dereferences Panel(), so it needs a panel that still exists.
    ComboboxCustom* Box() { return Find<ComboboxCustom>("cc"); }
    UI::SmartComponent* Panel() { return Find<UI::SmartComponent>("panel"); }
    Button* Item(int k) { return dynamic_cast<Button*>(Panel()->GetChildByName("panel_Item" + Text(k), true)); }
    // Calls the combobox's listener callbacks directly, with c as the component clicked. The
    // component itself handles no mouse event, so any change in its toggle state comes from the
    // combobox.
    void Click(UI::SmartComponent* c, int clicks = 1)
    {
        if (clicks == 2)
            Box()->onSmartComponentDoubleClicked(c, MouseEventAt(*c, 1, 1));
        else
            Box()->onSmartComponentClicked(c, MouseEventAt(*c, 1, 1));
    }
};

TEST_F(ComboboxCustomTest, CreationErrors)
{
    // The parent is 400 x 300 and the panel 120 x 100, so x = 300 ends at 420 and y = 250 ends at
    // 350, both outside. An absolute x without a y leaves y at -1, which is refused as not
    // positioned. 2147483648 is one more than a 32-bit signed value can hold.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Attribute (custom-comp) required not defined"},
        {R"(custom-comp="nope")", "The custom component nope has not been found."},
        {R"(custom-comp="panel" custom-comp-placement="BO" custom-comp-x="3")",
         "cc : custom-comp-placement is not compatible with custom-comp-{x|y}[-rel]"},
        {R"(custom-comp="panel" custom-comp-placement="B")", "bad placement for custom comp: \"B\""},
        {R"(custom-comp="panel" custom-comp-x="-5" custom-comp-y="0")",
         "Custom Component not well positionned - x:-5.000000"},
        {R"(custom-comp="panel" custom-comp-x="300" custom-comp-y="0")",
         "Custom Component too large - x:300.000000 w:120 pw:400 for component cc"},
        {R"(custom-comp="panel" custom-comp-x="0" custom-comp-y="250")",
         "Custom Component too high - y:250.000000 h:100 ph:300 for component cc"},
        {R"(custom-comp="panel" custom-comp-x="10")", "Custom Component not well positionned - y:-1.000000"},
        {R"(custom-comp="panel" custom-comp-placement="BO" padding-around-comp="2147483648")", "too big"},
        {R"(custom-comp="panel" close-timer="2147483648")", "too big"},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(BuildCustom(attributes)) << attributes;
        EXPECT_THAT(Error(), HasSubstr(message)) << attributes;
    }
    // A fourth item without its button, unless it is not displayed.
    EXPECT_FALSE(BuildCustom(R"(custom-comp="panel")", 3));
    EXPECT_THAT(Error(), HasSubstr("The item has not been defined panel_Item4 for component cc"));
    // Saw is the fourth item, so excluding it removes the need for panel_Item4.
    EXPECT_TRUE(BuildCustom(R"(custom-comp="panel" exclude-elements="Saw")", 3)) << Error();
    // The panel must come before the combobox.
    EXPECT_FALSE(Build(R"(<combobox-custom title="cc" x="0" y="0" w="80" h="20" param="Wave" custom-comp="p"/>)"));
    // No element stands before the combobox here, and the message differs from the one for "nope"
    // above, where a panel was loaded but had another name.
    EXPECT_THAT(Error(), HasSubstr("has not yet loaded its children so the custom component p cannot be found"));
}

TEST_F(ComboboxCustomTest, PlacesThePanelByCodeOrCoordinates)
{
    struct Case
    {
        const char* attributes;
        juce::Point<int> at;
    };
    // The combobox is at (100, 150), 80 x 20. BO gives x = 100 + 40 - 60 = 80 and y = 150 + 20 =
    // 170. TORO gives x = 100 + 80 = 180 and y = 150 - 100 = 50. Relative coordinates are added to
    // the combobox's corner: 100 - 10 = 90 and 150 + 25 = 175. A missing relative y counts as -1,
    // hence 149.
    const std::vector<Case> cases = {
        {R"(custom-comp-placement="BO")", {80, 170}},
        {R"(custom-comp-placement="TORO")", {180, 50}},
        {"", {100, 50}}, // above, left edges aligned
        {R"(custom-comp-x="7" custom-comp-y="9")", {7, 9}},
        {R"(custom-comp-x-rel="-10" custom-comp-y-rel="25")", {90, 175}},
        {R"(custom-comp-x-rel="5")", {105, 149}}, // y = cy - 1
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildCustom(std::string(R"(custom-comp="panel" )") + c.attributes)) << Error();
        // Hidden first, so that the visibility checked below can only come from the press.
        Panel()->Hide(std::string());
        Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
        EXPECT_TRUE(Box()->IsOpen()) << c.attributes;
        EXPECT_TRUE(Panel()->isVisible()) << c.attributes;
        // Compared in the root's coordinates, so the check holds whichever component is the
        // panel's parent when it is open.
        EXPECT_EQ(mRoot->getLocalArea(Panel()->getParentComponent(), Panel()->getBounds()).getPosition(), c.at)
            << c.attributes;
    }
    // Not moved at all.
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel" change-comp-pos="0" custom-comp-x="-500")")) << Error();
    // With change-comp-pos="0" the x of -500 is neither refused at creation nor applied on
    // opening: the panel stays where its own x and y put it.
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    EXPECT_EQ(Panel()->getPosition(), juce::Point<int>(0, 0));
}

TEST_F(ComboboxCustomTest, AChoiceIsOneEditThenThePanelClosesAfterItsTimer)
{
    // The order lists the indexes 0 to 2, so Saw, index 3, is not displayed and its button gets
    // hidden. Triangle stays displayed but cannot be chosen.
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel" display-order="0_1_2" disable-elements="Triangle")")) << Error();
    Panel()->Hide(std::string());
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    EXPECT_TRUE(Item(1)->GetToggleState());
    EXPECT_FALSE(Item(2)->isEnabled()) << "disabled item";
    EXPECT_FALSE(Item(4)->isVisible()) << "excluded item";
    mTable.journal.clear();
    Click(Item(3));
    EXPECT_THAT(mTable.journal, ElementsAre("begin 1", "set 1 0.666667 notify", "end 1"));
    // The combobox counts as closed as soon as the choice is made, while the panel stays on screen
    // until the timer runs. Between the two, clicks must be ignored, or a second item could
    // overwrite the choice.
    EXPECT_FALSE(Box()->IsOpen());
    EXPECT_TRUE(Panel()->isVisible()) << "closes when its timer runs";
    EXPECT_TRUE(Box()->isTimerRunning());
    // The delay used when no close-timer attribute is given.
    EXPECT_EQ(Box()->getTimerInterval(), 300);
    // Closed: another item within the delay does nothing.
    mTable.journal.clear();
    Click(Item(1));
    EXPECT_TRUE(mTable.journal.empty());
    // Run by hand, so the test does not wait for the delay. It must also stop the timer, which
    // would otherwise keep firing.
    Box()->timerCallback();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(Box()->isTimerRunning());
}

TEST_F(ComboboxCustomTest, CloseButtonPanelClickAndHidingCloseIt)
{
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel")")) << Error();
    // A failed ASSERT inside a lambda leaves only the lambda, so the test would go on to its next
    // check. The lambda keeps just this and finds the combobox on each call, so it still works
    // after the rebuild below.
    const auto open = [this] {
        Box()->OpenCustomComponent();
        ASSERT_TRUE(Box()->IsOpen());
    };
    open();
    Click(dynamic_cast<UI::SmartComponent*>(Panel()->GetChildByName("panel_Close", true)));
    EXPECT_FALSE(Box()->IsOpen());
    // The close button hides the panel at once, without the delay that follows a choice.
    EXPECT_FALSE(Panel()->isVisible());
    open();
    Click(Panel());
    EXPECT_FALSE(Box()->IsOpen());
    open();
    // The panel is hidden from outside, not through the combobox, which must still notice;
    // otherwise it would go on believing it is open.
    Panel()->Hide(std::string());
    EXPECT_FALSE(Box()->IsOpen());

    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel" close-on-click="0")")) << Error();
    open();
    Click(Panel());
    EXPECT_TRUE(Box()->IsOpen());
}

TEST_F(ComboboxCustomTest, WithCloseOnDoubleClickASingleClickKeepsItOpen)
{
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel" close-on-double-click="1" close-timer="40")")) << Error();
    Box()->OpenCustomComponent();
    mTable.journal.clear();
    Click(Item(2));
    EXPECT_THAT(mTable.journal, ElementsAre("begin 1", "set 1 0.333333 notify", "end 1"));
    // The single click writes its value in a complete gesture and moves the toggle to the chosen
    // button, but the combobox stays open for another choice.
    EXPECT_TRUE(Box()->IsOpen());
    EXPECT_TRUE(Item(2)->GetToggleState());
    EXPECT_FALSE(Item(1)->GetToggleState());
    mTable.journal.clear();
    // Only the double click callback is sent, so the journal holds one gesture. It both chooses
    // Saw, 3 / 3 = 1, and closes, this time with the delay from close-timer.
    Click(Item(4), 2);
    EXPECT_THAT(mTable.journal, ElementsAre("begin 1", "set 1 1 notify", "end 1"));
    EXPECT_FALSE(Box()->IsOpen());
    EXPECT_EQ(Box()->getTimerInterval(), 40);
}

TEST_F(ComboboxCustomTest, APanelThatGoesIsForgotten)
{
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel" custom-comp-placement="BO")")) << Error();
    Box()->OpenCustomComponent();
    // The choice leaves the close timer running, so the panel goes away while a callback that
    // would hide it is still due.
    Click(Item(2));
    ASSERT_TRUE(Box()->isTimerRunning());
    mRoot->RemoveOwnedChild(Panel());
    EXPECT_EQ(Box()->GetCustomComponent(), nullptr);
    EXPECT_TRUE(Box()->GetItems().empty());
    // Each of these four calls would normally use the panel. They carry no expectation of their
    // own: with the panel gone, they must simply do nothing harmful.
    Box()->timerCallback();
    Box()->OpenCustomComponent();
    Box()->UpdateChildrenBounds();
    Box()->mouseDown(MouseEventAt(*Box(), 5, 5));
    // The combobox goes last: it must not reach the buttons it forgot (ASan).
    mBuilder.reset();
    mRoot.reset();
}

TEST_F(ComboboxCustomTest, ItemButtonThatGoesFirstLeavesTheOthersUnwatched)
{
    ASSERT_TRUE(BuildCustom(R"(custom-comp="panel")")) << Error();
    // Losing one item button makes the combobox give up the whole panel. It must also remove
    // itself as a listener from the components that remain, since they would otherwise keep a
    // pointer to it.
    Panel()->RemoveOwnedChild(Item(3));
    EXPECT_EQ(Box()->GetCustomComponent(), nullptr);
    // The panel and the other buttons no longer call the combobox.
    EXPECT_EQ(Panel()->GetListeners().count(Box()), 0u);
    EXPECT_EQ(Item(1)->GetListeners().count(Box()), 0u);
}

} // namespace
} // namespace Velquin::Testing
