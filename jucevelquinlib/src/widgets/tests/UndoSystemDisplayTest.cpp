// The undo and redo buttons of "undosystemdisplay" over a real history: their states and tooltips at each
// point of the history, clicks that step it (and come back off), tooltips cut at whole UTF-8 characters,
// the error for each missing or wrong child, and a display that goes before the history.
#include "UndoWidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/UndoSystemDisplay.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::UndoSystemDisplay;

std::string ButtonXml(const std::string& title, const std::string& tag = "button")
{
    return "<" + tag + " title=\"" + title + "\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" tooltip=\"" + title + "\"/>";
}

std::string DisplayXml(const std::string& children)
{
    return R"(<undosystemdisplay title="History" x="0" y="0" w="200" h="20">)" + children + "</undosystemdisplay>";
}

const std::string kThreeButtons = ButtonXml("Undo") + ButtonXml("Redo") + ButtonXml("ShowHistory");

class UndoSystemDisplayTest : public UndoWidgetFixture
{
protected:
    Button* Child(const std::string& name) { return dynamic_cast<Button*>(Find<UI::SmartComponent>(name)); }

    static void Click(Button& button)
    {
        // The pointer rests on it, as it does for a real click.
        button.SetForcedHover(true);
        button.mouseDown(MouseEventAt(button, 5, 5));
        button.mouseUp(MouseEventAt(button, 5, 5));
    }
};

TEST_F(UndoSystemDisplayTest, ButtonsFollowThePositionInTheHistory)
{
    struct Case
    {
        int changes;
        int undos;
        bool undoEnabled;
        const char* undoTip;
        bool redoEnabled;
        const char* redoTip;
    };
    const Case cases[] = {
        {0, 0, false, "Undo", false, "Redo"},
        {2, 0, true, "Undo \"second\"", false, "Redo"},
        {2, 1, true, "Undo \"first\"", true, "Redo \"second\""},
        {2, 2, false, "Undo", true, "Redo \"first\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.changes) + " changes, " + std::to_string(c.undos) + " undone");
        History().Clear();
        mUndoPresets.nowNs += 10'000'000'000;
        ASSERT_TRUE(BuildWithHistory(DisplayXml(kThreeButtons))) << Error();
        if (c.changes > 0)
            Change("first", 0.25f);
        if (c.changes > 1)
            Change("second", 0.5f);
        for (int i = 0; i < c.undos; ++i)
            History().Undo();
        Button* undo = Child("Undo");
        Button* redo = Child("Redo");
        ASSERT_TRUE(undo != nullptr && redo != nullptr);
        EXPECT_EQ(c.undoEnabled, undo->isEnabled());
        EXPECT_EQ(c.undoTip, undo->GetTooltipText());
        EXPECT_EQ(c.redoEnabled, redo->isEnabled());
        EXPECT_EQ(c.redoTip, redo->GetTooltipText());
        // The history button is left to the GUI XML.
        EXPECT_EQ("ShowHistory", Child("ShowHistory")->GetTooltipText());
    }
}

TEST_F(UndoSystemDisplayTest, ClicksStepTheHistoryAndLeaveTheButtonsOff)
{
    ASSERT_TRUE(BuildWithHistory(DisplayXml(ButtonXml("Undo") + ButtonXml("Redo") + ButtonXml("ShowHistory"))))
        << Error();
    Change("Depth", 0.75f);
    Button& undo = *Child("Undo");
    Button& redo = *Child("Redo");
    Click(undo);
    EXPECT_FLOAT_EQ(0.0f, Depth());
    EXPECT_EQ(0, History().GetCurrentTransactionIndex());
    EXPECT_FALSE(undo.GetToggleState());
    EXPECT_EQ("Redo \"Depth\"", redo.GetTooltipText());

    Click(redo);
    EXPECT_FLOAT_EQ(0.75f, Depth());
    EXPECT_FALSE(redo.GetToggleState());
    EXPECT_EQ("Undo \"Depth\"", undo.GetTooltipText());

    // The history button steps nothing.
    Click(*Child("ShowHistory"));
    EXPECT_EQ(1, History().GetCurrentTransactionIndex());
}

TEST_F(UndoSystemDisplayTest, LongTooltipsAreCutAtWholeCharacters)
{
    const std::string e = "\xc3\xa9"; // two bytes
    std::string accented;
    for (int i = 0; i < 100; ++i)
        accented += e;
    struct Case
    {
        std::string transaction;
        std::string tooltip;
    };
    const Case cases[] = {
        // "Undo \"" + 142 + "\"" is 149 bytes: kept whole.
        {std::string(142, 'a'), "Undo \"" + std::string(142, 'a') + "\""},
        // One more makes 150: the first 147 bytes, then "...".
        {std::string(143, 'a'), ("Undo \"" + std::string(143, 'a')).substr(0, 147) + "..."},
        {std::string(200, 'x'), ("Undo \"" + std::string(200, 'x')).substr(0, 147) + "..."},
        // 147 bytes would end inside a character: the cut falls before it.
        {accented, ("Undo \"" + accented).substr(0, 146) + "..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.transaction.size());
        EXPECT_EQ(c.tooltip, UndoSystemDisplay::StepText("Undo", true, c.transaction));
    }

    ASSERT_TRUE(BuildWithHistory(DisplayXml(kThreeButtons))) << Error();
    Change(accented, 0.5f);
    const std::string tooltip = Child("Undo")->GetTooltipText();
    EXPECT_EQ(("Undo \"" + accented).substr(0, 146) + "...", tooltip);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(tooltip.c_str(), static_cast<int>(tooltip.size())));
}

TEST_F(UndoSystemDisplayTest, EachMissingButtonIsNamedInTheError)
{
    struct Case
    {
        std::string children;
        const char* missing;
    };
    const Case cases[] = {
        {ButtonXml("Redo") + ButtonXml("ShowHistory"), "Undo"},
        {ButtonXml("Undo") + ButtonXml("ShowHistory"), "Redo"},
        {ButtonXml("Undo") + ButtonXml("Redo"), "ShowHistory"},
        // Only direct children count.
        {ButtonXml("Undo") + ButtonXml("ShowHistory") +
             R"(<smartcomponent title="Box" x="0" y="0" w="40" h="20">)" + ButtonXml("Redo") + "</smartcomponent>",
         "Redo"},
        // A child of that name that is no button.
        {ButtonXml("Undo", "smartcomponent") + ButtonXml("Redo") + ButtonXml("ShowHistory"), "Undo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        EXPECT_FALSE(BuildWithHistory(DisplayXml(c.children)));
        EXPECT_NE(std::string::npos,
                  Error().find(std::string("undosystemdisplay History needs a button child named \"") + c.missing
                               + "\""))
            << Error();
    }
}

TEST_F(UndoSystemDisplayTest, ADisplayThatGoesNoLongerHearsTheHistory)
{
    ASSERT_TRUE(BuildWithHistory(DisplayXml(kThreeButtons))) << Error();
    mBuilder.reset();
    mRoot.reset();
    // Under ASan a notice to the gone display would fail here.
    Change("after", 0.5f);
    History().Undo();
    EXPECT_FLOAT_EQ(0.0f, Depth());
}

TEST_F(UndoSystemDisplayTest, WithoutAHistoryBothButtonsStayDisabled)
{
    ASSERT_TRUE(BuildWithHistory(DisplayXml(kThreeButtons), nullptr)) << Error();
    Button& undo = *Child("Undo");
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_FALSE(Child("Redo")->isEnabled());
    Click(undo);
    EXPECT_EQ("Undo", undo.GetTooltipText());
}

} // namespace
} // namespace Velquin::Testing
