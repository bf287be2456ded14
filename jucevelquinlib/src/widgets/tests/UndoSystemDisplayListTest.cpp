// The edit history as a list ("undosystemdisplaylist") over a real history: its rows and selection at each
// point of the history, a click on a row that moves the history there, a deselection or a stale row that
// moves nothing, the rows' shading by position, and a list that goes before the history.
#include "UndoWidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/UndoSystemDisplayList.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::UndoSystemDisplayList;

// Builds the list from kList over the fixture's real history, moves that history by changes, undos
// and clicks, and compares the list's rows, selection, shading and scroll position with it. Change
// sets Depth and records the two lambdas that redo and undo it, so Depth shows where the history
// really stands. The history belongs to the fixture and outlives the lists built over it. Row 0 is
// the state before the first change, so row n is the state after n changes and row numbers equal
// transaction indices.
const std::string kList = R"(<undosystemdisplaylist title="History" x="0" y="0" w="200" h="60"
    font="RobotoCondensed-Regular.ttf"
    fontsize="0.06" fontsize-title="0.06" scrollbar-width="8" row-height="20" text-color="FFC0C0C0"
    title-color="FFFFFFFF" header-color="FF202020" bar-color="FF404040" bg-hover-color="FF303030"
    bg-active-color="FF505050" text-hover-color="FFFFFFFF" text-active-color="FFFFFFFF"
    text-color-grey="FF808080"/>)";

class UndoSystemDisplayListTest : public UndoWidgetFixture
{
protected:
    // Held as a member, so it exists before SetUp runs and until the test ends; kList names its
    // font by file name.
    const ShippedFontsFolder mFonts;

    // Looks the list up afresh on each call, because BuildWithHistory makes a new root and a
    // pointer kept from an earlier build would dangle. Rows and ClickRow use the result unchecked,
    // so a build must have succeeded first.
    UndoSystemDisplayList* List() { return Find<UndoSystemDisplayList>("History"); }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->GetRowCount(); ++i)
            rows.push_back(List()->GetRows()->GetCell(i, 0));
        return rows;
    }

    void ClickRow(int row, juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        UndoSystemDisplayList& list = *List();
        // The modifiers reach the list both from this source and with the mouse events, so the two
        // must agree. They are captured by value, which keeps the source valid after ClickRow
        // returns.
        list.SetModifierSource([mods] { return mods; });
        // Aims at the middle of the row: with a row height of 20, that is 10 below its top edge
        // and clear of its neighbours.
        const float y = static_cast<float>(list.GetRowY(row) + list.GetRowHeight() / 2);
        list.mouseDown(MouseEventAt(list, 20, y, mods));
        list.mouseUp(MouseEventAt(list, 20, y, mods));
    }
};

TEST_F(UndoSystemDisplayListTest, RowsAndSelectionFollowTheHistory)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        int changes;
        int undos;
        Names rows;
        int selected;
    };
    const Case cases[] = {
        {0, 0, {"Initial State"}, 0},
        {2, 0, {"Initial State", "first", "second"}, 2},
        {2, 1, {"Initial State", "first", "second"}, 1},
        {2, 2, {"Initial State", "first", "second"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.changes) + " changes, " + std::to_string(c.undos) + " undone");
        // A rebuild replaces the widgets but not the history. Without this the third case would
        // add its two changes to those of the second and show five rows instead of three.
        History().Clear();
        mUndoPresets.nowNs += 10'000'000'000;
        ASSERT_TRUE(BuildWithHistory(kList)) << Error();
        if (c.changes > 0)
            Change("first", 0.25f);
        if (c.changes > 1)
            Change("second", 0.5f);
        // An undo moves the selection back by one and keeps the undone row: two changes and one
        // undo leave three rows with row 1 selected.
        for (int i = 0; i < c.undos; ++i)
            History().Undo();
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ(std::vector<int>{c.selected}, List()->GetSelection());
    }
}

TEST_F(UndoSystemDisplayListTest, AClickOnARowMovesTheHistoryThere)
{
    ASSERT_TRUE(BuildWithHistory(kList)) << Error();
    Change("first", 0.25f);
    Change("second", 0.5f);
    Change("third", 0.75f);

    ClickRow(0);
    EXPECT_EQ(0, History().GetCurrentTransactionIndex());
    EXPECT_FLOAT_EQ(0.0f, Depth());
    EXPECT_EQ(std::vector<int>{0}, List()->GetSelection());
    // Going back to the start drops nothing: the initial state and the three undone changes stay
    // listed, ready to be redone.
    EXPECT_EQ(4, List()->GetRowCount());

    ClickRow(2);
    // From index 0 this redoes "first" and "second", so Depth passes 0.25 and ends at 0.5, while
    // "third" stays undone.
    EXPECT_EQ(2, History().GetCurrentTransactionIndex());
    EXPECT_FLOAT_EQ(0.5f, Depth());
    EXPECT_EQ(std::vector<int>{2}, List()->GetSelection());
}

TEST_F(UndoSystemDisplayListTest, AnEmptyOrStaleSelectionMovesNothing)
{
    ASSERT_TRUE(BuildWithHistory(kList)) << Error();
    Change("first", 0.25f);
    Change("second", 0.5f);
    UndoSystemDisplayList& list = *List();

    // Ctrl on the selected row deselects it.
    ClickRow(2, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(2, History().GetCurrentTransactionIndex());
    EXPECT_FLOAT_EQ(0.5f, Depth());
    // The selection mirrors the history's position, so the deselected row is selected again.
    EXPECT_EQ(std::vector<int>{2}, list.GetSelection());

    // Rows 0 to 2 exist, so 3 is one past the end and -1 is below the start. In the last set 99
    // comes before the valid row 0, and the list must not fall back to that second entry.
    for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{3}, std::vector<int>{-1},
                                         std::vector<int>{99, 0}})
    {
        list.NotifySelectionChanged(rows);
        EXPECT_EQ(2, History().GetCurrentTransactionIndex());
        EXPECT_EQ(std::vector<int>{2}, list.GetSelection());
    }
    EXPECT_FLOAT_EQ(0.5f, Depth());
}

TEST_F(UndoSystemDisplayListTest, OlderRowsAreDrawnDarker)
{
    ASSERT_TRUE(BuildWithHistory(kList)) << Error();
    UndoSystemDisplayList& list = *List();
    // Colourful and partly transparent on purpose: a grey has no hue to compare, and an opaque
    // colour would not show a lost alpha. The 0.01 tolerances absorb the rounding to 8-bit
    // channels.
    const juce::Colour base = juce::Colour::fromHSV(0.6f, 0.5f, 0.5f, 0.8f);
    const auto shade = [&](int row) {
        juce::Colour text = base;
        juce::Colour second = juce::Colours::red;
        list.AdjustRowColours(text, second, row);
        EXPECT_EQ(juce::Colours::red, second);
        EXPECT_NEAR(base.getHue(), text.getHue(), 0.01f);
        EXPECT_NEAR(base.getSaturation(), text.getSaturation(), 0.01f);
        EXPECT_NEAR(base.getFloatAlpha(), text.getFloatAlpha(), 0.01f);
        return text.getBrightness();
    };
    // A single row: full brightness.
    EXPECT_NEAR(1.0f, shade(0), 0.01f);

    Change("first", 0.25f);
    Change("second", 0.5f);
    struct Case
    {
        int row;
        float brightness;
    };
    // With three rows the brightness rises by 0.1 a row up to the newest. The lone row above came
    // out at 1.0 although the base has 0.5, so the result depends on the row count too.
    for (const Case& c : {Case{0, 0.3f}, Case{1, 0.4f}, Case{2, 0.5f}})
    {
        SCOPED_TRACE(c.row);
        EXPECT_NEAR(c.brightness, shade(c.row), 0.01f);
    }
}

TEST_F(UndoSystemDisplayListTest, AListThatGoesNoLongerHearsTheHistory)
{
    ASSERT_TRUE(BuildWithHistory(kList)) << Error();
    // The builder goes before the root it was given a pointer to. The history lives on, so a list
    // still registered with it would be called after its destruction by the two steps below.
    mBuilder.reset();
    mRoot.reset();
    Change("after", 0.5f);
    History().GoToTransaction(0);
    EXPECT_FLOAT_EQ(0.0f, Depth());
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

// The view is 60 high and a row 20, so three rows fit and the current one belongs at the bottom.
// The expected top row is the current row less two, but not below 0: 5 gives 3, while 1 gives 0.
TEST_F(UndoSystemDisplayListTest, TheCurrentRowShowsWithTwoRowsAboveIt)
{
    ASSERT_TRUE(BuildWithHistory(R"(<zoomablecomponent title="View" x="0" y="0" w="200" h="60" attached_comp="History"
        zooming="0">)" + kList + "</zoomablecomponent>"))
        << Error();
    UndoSystemDisplayList& list = *List();
    ASSERT_NE(nullptr, list.GetViewport());
    for (int i = 1; i <= 10; ++i)
        Change("step " + std::to_string(i), 0.05f * static_cast<float>(i));
    struct Case
    {
        int current;
        int topRow;
    };
    // The history already stands at 10 for the first case; the later ones jump both up and down,
    // so the view has to scroll in either direction.
    for (const Case& c : {Case{10, 8}, Case{1, 0}, Case{0, 0}, Case{5, 3}, Case{2, 0}})
    {
        SCOPED_TRACE(c.current);
        History().GoToTransaction(static_cast<std::uint32_t>(c.current));
        EXPECT_EQ(std::vector<int>{c.current}, list.GetSelection());
        EXPECT_EQ(list.GetRowY(c.topRow), list.GetViewport()->getViewPositionY());
    }
}

} // namespace
} // namespace Velquin::Testing
