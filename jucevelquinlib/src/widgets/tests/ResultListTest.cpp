// The result list inside its zoomable view and its header, built from GUI XML over rows the test owns, with
// the clock and the keyboard's Ctrl/Shift injected: the attributes and their errors, the geometry, clicks
// held back 400 ms and double clicks, selection by mouse and keys, the marquee, drags of the selected rows,
// scrolling to the selection, and the header's sort and option buttons.
#include "ResultListTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <boost/any.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ResultList;
using JuceVelquinLib::ResultListHeader;
using JuceVelquinLib::ZoomableComponent;

// What the listeners heard, one line per notice.
struct Recorder : ResultList::IListener, ResultListHeader::IListener
{
    // The flag separates the two kinds: row 2 becomes "click 2" when single and "double 2"
    // otherwise.
    void OnRowClicked(int row, bool single) override { Add((single ? "click " : "double ") + Number(row)); }
    void OnDeleteRequested(const std::vector<int>& rows) override { Add("delete " + Join(rows)); }
    void OnSelectionChanged(const std::vector<int>& rows) override { Add("selection " + Join(rows)); }
    void OnHoveredRowChanged(int row) override { Add("hover " + Number(row)); }
    void OnColumnOptionChanged(int column, std::uint64_t option) override
    {
        // Narrowed to int for Number, which is enough for the small option indices used here.
        Add("option " + Number(column) + " " + Number(static_cast<int>(option)));
    }
    void OnSortChanged(int column, std::uint64_t option, bool descending) override
    {
        // Column, option, direction: "sort 1 0 up" is the second column with its first option,
        // ascending.
        Add("sort " + Number(column) + " " + Number(static_cast<int>(option)) + (descending ? " down" : " up"));
    }

    static std::string Number(int value) { return FormatNumber(value, NumberFormat::kFixed, 0); }
    // Keeps the order it is given, so a test can tell [2,6] from [6,2]. No rows give "[]".
    static std::string Join(const std::vector<int>& rows)
    {
        std::string text = "[";
        for (std::size_t i = 0; i < rows.size(); ++i)
            text += (i == 0 ? "" : ",") + Number(rows[i]);
        return text + "]";
    }
    void Add(const std::string& line) { lines.push_back(line); }
    // Swapping empties the record, so each check sees what was heard since the one before.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// A stand-in for JUCE's menu window: keeps the last menu and answers when told.
struct MenuStandIn : UI::AsyncPopups::MenuPresenter
{
    // Returns without answering, so a test can inspect the menu first and answer later, or after
    // the header is gone.
    void Present(const std::shared_ptr<UI::MenuRequest>& request, juce::Component&,
                 UI::AsyncPopups::Answer answer) override
    {
        // The shared pointer keeps the request and its menu alive for the test to read.
        last = request;
        pending = std::move(answer);
    }
    std::shared_ptr<UI::MenuRequest> last;
    UI::AsyncPopups::Answer pending;
};

class ResultListTest : public ResultListFixture
{
protected:
    void SetUp() override
    {
        ResultListFixture::SetUp();
        std::vector<TestRow> rows;
        // The banks repeat after three rows: rows 0, 3, 6 and 9 are all in "Bank 0".
        for (int i = 0; i < 10; ++i)
            rows.push_back({"Row " + Recorder::Number(i), "Bank " + Recorder::Number(i % 3)});
        mRows.Rows() = rows;
    }
    void TearDown() override
    {
        UI::AsyncPopups::SetMenuPresenter(nullptr);
        ResultListFixture::TearDown();
    }

    // A list of 10 rows, 200 wide with rows 20 high, in a view 100 high, and its header.
    TestResultList* Make(const std::string& listAttributes = std::string())
    {
        // The header fills the 40 pixels above the view. Button titles count columns from 1 while
        // the code counts from 0, so "Head Sel Button 2" belongs to Columns()[1], and the first
        // column has no option button.
        const std::string xml =
            R"(<zoomablecomponent title="View" x="0" y="40" w="200" h="100" attached_comp="List" show-scrollbar="vertical">)"
            R"(<test-resultlist title="List" predefined-style="list" x="0" y="0" w="200" h="100" )" +
            listAttributes +
            R"(/></zoomablecomponent>)"
            R"(<test-resultlistheader title="Head" predefined-style="list" x="0" y="0" w="200" h="40">)"
            R"(<button title="Head Sort Button 1" x="100" y="20" w="16" h="16" text="v"/>)"
            R"(<button title="Head Sort Button 2" x="150" y="20" w="16" h="16" text="v"/>)"
            R"(<button title="Head Sel Button 2" x="170" y="20" w="16" h="16" text="+"/>)"
            R"(</test-resultlistheader>)";
        if (!BuildLists(xml))
            return nullptr;
        auto* list = Find<TestResultList>("List");
        if (list == nullptr)
            return nullptr;
        // The callback holds a plain pointer to this list. Another call of Make replaces it, and
        // rows must not be reported as changed once the list is gone.
        mRows.SetOnChanged([list] { list->UpdateRows(); });
        // The rows were filled before the callback existed, so the first update has to be asked
        // for.
        list->UpdateRows();
        list->SetClock([this] { return mNow; });
        // Tests that loop over cases call Make repeatedly; the clock goes back so that each case
        // counts its milliseconds from the same start.
        mNow = mStart;
        list->SetModifierSource([this] { return mKeys; });
        // The recorder joins last, so nothing told while the list is prepared shows up in a test's
        // lines.
        list->AddListener(&mHeard);
        return list;
    }

    // A mouse-up at the row's middle, `ms` after the start.
    void ClickAt(ResultList& list, std::int64_t ms, int row, juce::ModifierKeys keys = {}, bool right = false)
    {
        // The clock counts in units of 100 nanoseconds, 10,000 to the millisecond: 300 ms is
        // 3,000,000 ticks.
        mNow = mStart + ms * 10'000;
        // Ctrl and Shift reach the list through the modifier source, while the mouse event carries
        // the button alone.
        mKeys = keys;
        const juce::ModifierKeys button(right ? juce::ModifierKeys::rightButtonModifier
                                              : juce::ModifierKeys::leftButtonModifier);
        // Rows are 20 high, so row 3 is clicked at y = 3 * 20 + 10 = 70.
        list.mouseUp(MouseEventAt(list, 30.0f, static_cast<float>(row * 20 + 10), button));
    }

    // How many times "ListDoubleClicked" is emitted from now on.
    const int& CountDoubleClicks(ResultList& list)
    {
        // The result is a reference to this member: a caller takes it once and reads the current
        // count later. Calling again sets the count back to 0.
        mDoubleClicks = 0;
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(list.GetSignal("ListDoubleClicked", entry));
        // The signal comes as a pointer inside a boost::any. The cast must name its exact type,
        // otherwise it throws boost::bad_any_cast.
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++mDoubleClicks; });
        return mDoubleClicks;
    }

    static void FireClick(ResultList& list)
    {
        // Stands for the 400 ms running out, without any real waiting. With no click pending it
        // does nothing, so it can follow any sequence of clicks.
        if (list.isTimerRunning(ResultList::kClickTimer))
            list.timerCallback(ResultList::kClickTimer);
    }

    // Ten seconds after the lists were made: no click counts as a double click of their making.
    const std::int64_t mStart = ResultList::SystemTicks() + 100'000'000;
    std::int64_t mNow = mStart;
    juce::ModifierKeys mKeys;
    Recorder mHeard;
    int mDoubleClicks = 0;
};

TEST_F(ResultListTest, AttributesComeFromTheElementThenItsStyleAndMissingOnesAreNamed)
{
    // Each attribute has a space before it. The search below relies on that space and on the ="
    // after the name, so looking for "font" does not stop at "fontsize".
    const std::string full = R"( title-color="FF000001" header-color="FF000002" bar-color="FF000003" font="F")"
                             R"( fontsize-title="10" fontsize="9" scrollbar-width="4" row-height="18")"
                             R"( bg-hover-color="FF000004" bg-active-color="FF000005" text-hover-color="FF000006")"
                             R"( text-active-color="FF000007" text-color-grey="FF000008")";
    for (const char* required : {"title-color", "header-color", "bar-color", "font", "fontsize-title", "fontsize",
                                 "scrollbar-width", "row-height", "bg-hover-color", "bg-active-color",
                                 "text-hover-color", "text-active-color", "text-color-grey"})
    {
        std::string attributes = full;
        const std::size_t at = attributes.find(std::string(" ") + required + "=\"");
        ASSERT_NE(at, std::string::npos) << required;
        // Cuts from the leading space to the closing quote: the inner find gives the opening
        // quote, the outer one the closing quote. For font="F" that removes nine characters, space
        // included.
        attributes.erase(at, attributes.find('"', attributes.find('"', at) + 1) + 1 - at);
        // No predefined style is named here, so nothing else can supply the attribute that was cut
        // out.
        EXPECT_FALSE(BuildLists(R"(<test-resultlist title="L" x="0" y="0" w="100" h="20" )" + attributes + "/>"));
        EXPECT_NE(Error().find(std::string("L: Attribute (") + required + ") required not defined"),
                  std::string::npos)
            << Error();
    }
    // Ten times the written number is more than a float can hold, about 3.4e38. The expression is
    // valid as such, so the error concerns its size.
    EXPECT_FALSE(BuildLists(R"(<test-resultlist title="L" predefined-style="list" x="0" y="0" w="100" h="20")"
                            R"( fontsize="100000000000000000000000000000000000000 * 10"/>)"));
    EXPECT_NE(Error().find("L: attribute fontsize too big: "), std::string::npos) << Error();

    // The element wins over its style; optional ones default.
    const Xml xml("<r><s title-color=\"FF000001\" header-color=\"FF000002\" bar-color=\"FF000003\" font=\"F\""
                  " fontsize-title=\"10\" fontsize=\"9\" scrollbar-width=\"4\" row-height=\"20\" padding-x=\"0.02\""
                  " bg-hover-color=\"FF000004\" bg-active-color=\"FF6A3CA8\" text-hover-color=\"FF000006\""
                  " text-active-color=\"FF000007\" text-color-grey=\"FF000008\"/>"
                  "<e predefined-style=\"list\" font=\"Mine\" display-title=\"0\"/></r>");
    UI::XmlBuildContext context;
    // The style is registered by hand under the name the element uses. The element repeats only
    // the font and adds display-title, so the other values checked below come from the style or
    // from defaults.
    context.mPredefinedStyles["list"] = xml.Child("s");
    const JuceVelquinLib::ResultListAttributes a =
        JuceVelquinLib::GetResultListAttributes(xml.Child("e"), "E", context);
    EXPECT_EQ(a.font, "Mine");
    // Neither the element nor the style names a separate title font, so the title takes the
    // element's font and not the style's "F".
    EXPECT_EQ(a.titleFont, "Mine");
    EXPECT_FALSE(a.displayTitle);
    EXPECT_EQ(a.rowHeight, 20.0f);
    EXPECT_FLOAT_EQ(a.paddingX, 0.02f);
    EXPECT_EQ(a.activeBackgroundColour, juce::Colour(0xFF6A3CA8));
    EXPECT_TRUE(a.nonClickableIcon.empty());
}

TEST_F(ResultListTest, TheListIsAsTallAsItsRowsAndFindsItsView)
{
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    ASSERT_NE(list->GetViewport(), nullptr);
    // Compared by address: the list must have found the very viewport of the view around it.
    EXPECT_EQ(list->GetViewport(), &Find<ZoomableComponent>("View")->GetViewport());
    EXPECT_TRUE(list->IsReady());
    // (rows, extra rows, height)
    const struct
    {
        int rows;
        int extra;
        // Height is (rows + extra) * 20 with at least one row's height: 3 + 4 gives 140, and 0 + 0
        // still gives 20.
        int height;
    } sizes[] = {{10, 1, 220}, {0, 1, 20}, {0, 0, 20}, {3, 4, 140}};
    for (const auto& s : sizes)
    {
        list->SetExtraRows(s.extra);
        mRows.Rows().resize(static_cast<std::size_t>(s.rows));
        // The rows were changed directly, and this notice leads through the callback set in Make
        // to UpdateRows, which sets the height.
        mRows.NotifyRowsChanged();
        EXPECT_EQ(list->getHeight(), s.height) << s.rows << " + " << s.extra;
    }
    mRows.Rows().assign(10, TestRow{"Row", "Bank"});
    list->SetExtraRows(1);
    mRows.NotifyRowsChanged();
    // Rows by y, and y by row; the empty row below counts, nothing beyond.
    const std::pair<int, int> rowsAt[] = {{-1, -1}, {0, 0}, {19, 0}, {20, 1}, {199, 9}, {200, 10}, {219, 10}, {220, -1}};
    for (const auto& [y, row] : rowsAt)
        EXPECT_EQ(list->GetRowAt(y), row) << y;
    // Rows outside the list answer 0, the same as row 0, so a result of 0 does not prove that the
    // row exists.
    const std::pair<int, int> ysOf[] = {{-1, 0}, {0, 0}, {3, 60}, {10, 200}, {11, 0}};
    for (const auto& [row, y] : ysOf)
        EXPECT_EQ(list->GetRowY(row), y) << row;
    // Columns over the inner width 200 - 2 * 4 from x = 4.
    EXPECT_EQ(list->Columns()[0].x, 4);
    EXPECT_EQ(list->Columns()[0].width, 115);
    // The text starts 3 pixels inside the column, 7 against 4, and its width is 115 - 3 = 112. The
    // second column begins where the first ends, at 4 + 115 = 119, and a column that does not
    // exist has width 0.
    EXPECT_EQ(list->Columns()[0].textX, 7);
    EXPECT_EQ(list->GetColumnWidth(0), 112);
    EXPECT_EQ(list->Columns()[1].x, 119);
    EXPECT_EQ(list->GetColumnWidth(1), 76);
    EXPECT_EQ(list->GetColumnWidth(2), 0);
    // Visible rows of the 100-pixel view, one row of margin above.
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), 5);
    list->GetViewport()->setViewPosition(0, 100);
    // Scrolled by 100, row 5 is at the top and the margin makes row 4 the first. The view's lower
    // edge at 200 falls on row 10, the empty one.
    EXPECT_EQ(list->GetFirstVisibleRow(), 4);
    EXPECT_EQ(list->GetLastVisibleRow(), 10);
}

TEST_F(ResultListTest, ClicksWaitForADoubleClickOrNot)
{
    struct Click
    {
        std::int64_t ms;
        int row;
        juce::ModifierKeys keys = {};
        bool right = false;
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    // With waiting on, a double click reports and selects the row of its first click, so rows 1
    // and 3 give "double 1". With waiting off the first click has already been told, and the
    // second selects its own row: "double 3". Ctrl and a shift span change the selection without a
    // click notice. Shift runs from the last selected row, so 7 and a click on 4 give 4 to 7 and
    // drop row 2.
    const struct
    {
        const char* name;
        bool wait;
        std::vector<int> selection; // before
        std::vector<Click> clicks;  // each followed by the click timer when it runs and `wait` is off
        Lines heard;
        std::vector<int> after;
        int doubleClicks;
    } cases[] = {
        {"one click after 400 ms", true, {}, {{0, 2}}, {"selection [2]", "click 2"}, {2}, 0},
        {"two clicks 300 ms apart on two rows", true, {}, {{0, 1}, {300, 3}}, {"selection [1]", "double 1"}, {1}, 1},
        {"two clicks 500 ms apart", true, {}, {{0, 1}, {500, 3}},
         {"selection [1]", "click 1", "selection [3]", "click 3"}, {3}, 0},
        {"without waiting: a single then a double", false, {}, {{0, 1}, {300, 3}},
         {"selection [1]", "click 1", "selection [3]", "double 3"}, {3}, 1},
        {"the empty row alone does nothing", true, {4}, {{0, 10}}, {}, {4}, 0},
        {"the empty row soon after a click doubles it", true, {}, {{0, 2}, {200, 10}},
         {"selection [2]", "double 2"}, {2}, 1},
        {"a right click selects nothing", true, {4}, {{0, 6, {}, true}}, {}, {4}, 0},
        {"ctrl toggles", true, {2, 5}, {{0, 5, ctrl}, {500, 7, ctrl}},
         {"selection [2]", "selection [2,7]"}, {2, 7}, 0},
        {"shift spans from the last selected", true, {2, 7}, {{0, 4, shift}}, {"selection [4,5,6,7]"},
         {4, 5, 6, 7}, 0},
        {"shift with nothing selected clicks", true, {}, {{0, 4, shift}}, {"selection [4]", "click 4"}, {4}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestResultList* list = Make();
        ASSERT_NE(list, nullptr) << Error();
        const int& doubles = CountDoubleClicks(*list);
        list->SetWaitForDoubleClick(c.wait);
        // Setting the selection from code notifies nobody; the expected lines begin with the first
        // click.
        list->SetSelection(c.selection, false);
        for (const Click& click : c.clicks)
        {
            // A pending click is delivered once its 400 ms are up, before a later click.
            if (c.wait && list->isTimerRunning(ResultList::kClickTimer) && click.ms >= 400)
                FireClick(*list);
            // Moves the test's clock only. The list's timer does not follow that clock and is
            // fired by hand.
            ClickAt(*list, click.ms, click.row, click.keys, click.right);
            if (c.wait && list->isTimerRunning(ResultList::kClickTimer))
            {
                EXPECT_EQ(list->getTimerInterval(ResultList::kClickTimer), 400);
            }
        }
        // Delivers a click still held back at the end of the case.
        FireClick(*list);
        EXPECT_EQ(mHeard.Take(), c.heard);
        EXPECT_EQ(list->GetSelection(), c.after);
        EXPECT_EQ(doubles, c.doubleClicks);
    }
}

TEST_F(ResultListTest, ADoubleClickOnARowWithoutTextOnlySignals)
{
    // Emptied before Make, so the list already has the blank name at its first update.
    mRows.Rows()[3].name.clear();
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    const int& doubles = CountDoubleClicks(*list);
    list->SetSelection({1}, false);
    ClickAt(*list, 0, 3);
    // 100 ms after the first click makes a double click. Listeners hear nothing and row 1 stays
    // selected, yet the signal is emitted once.
    ClickAt(*list, 100, 3);
    FireClick(*list);
    EXPECT_TRUE(mHeard.Take().empty());
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    EXPECT_EQ(doubles, 1);
}

// A listener whose every notice throws.
struct ThrowingListener : ResultList::IListener
{
    // OnSelectionChanged is left as the base has it, so a click gets past the change of selection
    // and throws at its own notice.
    void OnRowClicked(int, bool) override { throw std::runtime_error("row clicked"); }
    void OnDeleteRequested(const std::vector<int>&) override { throw std::runtime_error("delete"); }
    void OnHoveredRowChanged(int) override { throw std::runtime_error("hover"); }
};

TEST_F(ResultListTest, AThrowingListenerNeitherEscapesTheCallbacksNorStopsTheList)
{
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    ThrowingListener throwing;
    list->AddListener(&throwing);
    // Without waiting, the click notice is sent from within mouseUp, so that is where the
    // exception would surface.
    list->SetWaitForDoubleClick(false);
    EXPECT_NO_THROW(ClickAt(*list, 0, 2));
    EXPECT_NO_THROW(list->mouseMove(MouseEventAt(*list, 10, 65)));
    // The key must still count as consumed although the listener threw. Row 2, selected by the
    // click before, is what there is to delete.
    EXPECT_NO_THROW(EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))));
    // Now the notice is sent from the timer callback, the other way by which a click reaches the
    // listeners.
    list->SetWaitForDoubleClick(true);
    ClickAt(*list, 1000, 4);
    EXPECT_NO_THROW(list->timerCallback(ResultList::kClickTimer));
    // The recorder, after the thrower in the set or before it, still hears what it can.
    list->RemoveListener(&throwing);
    ClickAt(*list, 2000, 6);
    FireClick(*list);
    const Lines heard = mHeard.Take();
    ASSERT_FALSE(heard.empty());
    // Just the last line is certain. What the recorder heard earlier depends on whether it came
    // before or after the thrower.
    EXPECT_EQ(heard.back(), "click 6");
    EXPECT_EQ(list->GetSelection(), std::vector<int>{6});
}

TEST_F(ResultListTest, KeysMoveTheSelectionWrapAndAskForDeletion)
{
    const struct
    {
        const char* name;
        // Movement starts from the last entry and leaves a single row selected: up from {2, 6}
        // gives {5}. Delete leaves the selection as it was and merely reports the rows, so
        // removing them is up to the listener.
        std::vector<int> selection;
        int key;
        bool deleteEnabled;
        bool consumed;
        std::vector<int> after;
        Lines heard;
    } cases[] = {
        {"down from nothing", {}, juce::KeyPress::downKey, true, true, {0}, {"selection [0]", "click 0"}},
        {"down from the last wraps", {9}, juce::KeyPress::downKey, true, true, {0}, {"selection [0]", "click 0"}},
        {"up from the first wraps", {0}, juce::KeyPress::upKey, true, true, {9}, {"selection [9]", "click 9"}},
        {"up from the last selected", {2, 6}, juce::KeyPress::upKey, true, true, {5}, {"selection [5]", "click 5"}},
        {"delete reports", {2, 6}, juce::KeyPress::deleteKey, true, true, {2, 6}, {"delete [2,6]"}},
        {"delete switched off", {2}, juce::KeyPress::deleteKey, false, false, {2}, {}},
        {"other keys pass", {2}, 'a', true, false, {2}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestResultList* list = Make();
        ASSERT_NE(list, nullptr) << Error();
        list->SetDeleteKeyEnabled(c.deleteEnabled);
        list->SetSelection(c.selection, false);
        EXPECT_EQ(list->keyPressed(juce::KeyPress(c.key)), c.consumed);
        EXPECT_EQ(list->GetSelection(), c.after);
        // A row chosen by key is announced through the same timer as a mouse click: the selection
        // changes at once, and "click" follows when the timer fires.
        FireClick(*list);
        EXPECT_EQ(mHeard.Take(), c.heard);
    }
    // Wrapping to the last row brings it into view; an empty list takes the key and does nothing.
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    list->SetSelection({0}, false);
    list->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_GT(list->GetViewport()->getViewPositionY(), 0);
    // Clears the click left by the up key; otherwise its timer would still be running at the check
    // below.
    FireClick(*list);
    SetRows({});
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_FALSE(list->isTimerRunning(ResultList::kClickTimer));
}

TEST_F(ResultListTest, SelectionScrollsIntoViewButRewrittenRowsDoNot)
{
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    juce::Viewport& view = *list->GetViewport();
    list->SetSelection({8}, true);
    // SetSelection marks no current row, unlike SelectRow further down.
    EXPECT_EQ(list->GetCurrentRow(), -1);
    const int scrolled = view.getViewPositionY();
    EXPECT_GT(scrolled, 0);
    // Back to the top, so a scroll caused by the repeated call would show.
    view.setViewPosition(0, 0);
    // The same single row again does not scroll; an empty selection goes to the top.
    list->SetSelection({8}, true);
    EXPECT_EQ(view.getViewPositionY(), 0);
    // 120 is as far as the view goes: 220 of list less 100 of view.
    view.setViewPosition(0, 120);
    list->SetSelection({}, true);
    EXPECT_EQ(view.getViewPositionY(), 0);
    // Resizing scrolls to the first selected row; UpdateRows does not.
    list->SetSelection({9}, false);
    // Row 9 is out of sight and selected without scrolling. Updating the rows must leave the view
    // where the user had it.
    list->UpdateRows();
    EXPECT_EQ(view.getViewPositionY(), 0);
    list->setSize(200, 220);
    list->UpdateChildrenBounds();
    EXPECT_GT(view.getViewPositionY(), 0);
    // SelectRow marks and scrolls; AddToSelection and ToggleRow ignore rows out of range.
    view.setViewPosition(0, 0);
    list->SelectRow(7);
    EXPECT_EQ(list->GetCurrentRow(), 7);
    EXPECT_GT(view.getViewPositionY(), 0);
    list->SetSelection({}, false);
    // Row 10 is the empty row below the last one and cannot be selected. Row 3 is added twice but
    // kept once.
    for (const int row : {-1, 10, 3, 3})
        list->AddToSelection(row);
    list->ToggleRow(11);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{3});
    list->ToggleRow(3);
    EXPECT_TRUE(list->GetSelection().empty());
}

TEST_F(ResultListTest, TheMarqueeScrollsTheHoveredRowsLongTextAndRests)
{
    // The text has to be wider than its column, or the timer would not start, as row 0 shows
    // first.
    mRows.Rows()[2].name = "A preset name far too long to fit its column of this narrow list at all";
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    list->SetTextScrolling(true);
    // A row whose texts fit starts no timer.
    list->mouseMove(MouseEventAt(*list, 10, 15));
    EXPECT_EQ(list->GetHoveredRow(), 0);
    EXPECT_FALSE(list->isTimerRunning(ResultList::kMarqueeTimer));
    list->mouseMove(MouseEventAt(*list, 10, 45));
    EXPECT_EQ(mHeard.Take(), (Lines{"hover 0", "hover 2"}));
    ASSERT_TRUE(list->isTimerRunning(ResultList::kMarqueeTimer));
    EXPECT_EQ(list->getTimerInterval(ResultList::kMarqueeTimer), 30);
    const juce::Font font = list->GetRowFont();
    // The space missing in the column, as a negative number. It is also the offset at which the
    // end of the text comes into view.
    const int distance = list->GetColumnWidth(0) -
                         font.getStringWidth(juce::String(mRows.Rows()[2].name));
    ASSERT_LT(distance, 0);
    // 20 ms per pixel: 50 pixels too many take 1000 ms.
    const float duration = static_cast<float>(-distance) * 20.0f;
    // Offsets after each 30 ms tick: still for 500 ms, then 1 px per 20 ms, resting at the end.
    std::vector<int> offsets;
    // One round is 500 ms still, the scroll, then 500 ms of rest. Three ticks more carry the loop
    // into the next round, so the jump back to 0 is covered too. For 50 pixels that is 66 + 3 = 69
    // ticks.
    const int ticks = static_cast<int>((1000.0f + duration) / 30.0f) + 3;
    for (int i = 0; i < ticks; ++i)
    {
        list->timerCallback(ResultList::kMarqueeTimer);
        offsets.push_back(list->GetScrollOffsets().empty() ? 0 : list->GetScrollOffsets()[0]);
    }
    float elapsed = 0.0f;
    for (int i = 0; i < ticks; ++i)
    {
        // The first tick shows time 0, so the offset is computed before 30 ms are added. With 50
        // pixels too many, the factor at 1000 ms is 0.5 and the offset -25; the cast cuts towards
        // zero, so -0.5 still gives 0.
        const float c = std::clamp((elapsed - 500.0f) / duration, 0.0f, 1.0f);
        EXPECT_EQ(offsets[static_cast<std::size_t>(i)], static_cast<int>(static_cast<float>(distance) * c)) << i;
        elapsed += 30.0f;
        if (elapsed > 1000.0f + duration)
            elapsed = 0.0f;
    }
    // Proves that some tick reached the full distance.
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), distance);
    // The second column fits and stays.
    EXPECT_EQ(list->GetScrollOffsets()[1], 0);
    // Leaving stops it and puts the text back.
    list->mouseExit(MouseEventAt(*list, 10, 45));
    EXPECT_FALSE(list->isTimerRunning(ResultList::kMarqueeTimer));
    EXPECT_EQ(list->GetScrollOffsets()[0], 0);
    EXPECT_EQ(mHeard.Take(), (Lines{"hover -1"}));
    // Hovering the empty row below tells -1.
    list->mouseMove(MouseEventAt(*list, 10, 205));
    // y = 205 lies in row 10. The notice is sent even though the one before it said -1 as well.
    EXPECT_EQ(mHeard.Take(), (Lines{"hover -1"}));
}

// The list's drags need a drag-and-drop container around the view.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

TEST_F(ResultListTest, DragsCarryTheSelectionOrTheRowUnderThePointer)
{
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const struct
    {
        const char* name;
        std::vector<int> selection;
        int row;
        juce::ModifierKeys keys;
        // One inner list per drag started; an empty outer list means that none was.
        std::vector<std::vector<int>> drags;
        std::vector<int> after;
    } cases[] = {
        {"an unselected row alone, the selection kept", {1, 2}, 5, {}, {{5}}, {1, 2}},
        {"a selected row takes the selection, sorted", {6, 2}, 2, {}, {{2, 6}}, {6, 2}},
        {"ctrl adds the row", {6}, 3, ctrl, {{3, 6}}, {6}},
        {"ctrl removing the last row starts nothing", {3}, 3, ctrl, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestResultList* list = Make();
        ASSERT_NE(list, nullptr) << Error();
        DragHost host;
        // The root goes under the host, so the list finds a drag container among its parents. It
        // is taken out again before the host, a local of this loop, is destroyed.
        host.addAndMakeVisible(mRoot.get());
        list->SetSelection(c.selection, false);
        mKeys = c.keys;
        const float y = static_cast<float>(c.row * 20 + 10);
        const juce::Time now = juce::Time::getCurrentTime();
        // The press stays at x = 30 and the pointer moves by dx, so the list sees the distance
        // from the press and not from the previous event.
        const auto dragTo = [&](float dx) {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {30.0f + dx, y},
                                    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, list, list, now, {30.0f, y}, now, 1, true);
        };
        // Six pixels are not a drag yet.
        list->mouseDrag(dragTo(6.0f));
        EXPECT_FALSE(list->IsDragging());
        list->mouseDrag(dragTo(12.0f));
        // True for the last case as well, where no rows are left to carry: the flag follows the
        // gesture, not a drag that was started.
        EXPECT_TRUE(list->IsDragging());
        EXPECT_EQ(list->drags, c.drags);
        // Checked while the drag is on. A row added with Ctrl travels along, but the selection is
        // {6} again; a row removed with Ctrl stays removed.
        EXPECT_EQ(list->GetSelection(), c.after);
        if (!c.drags.empty())
        {
            // The image stacks the dragged rows, 20 pixels each: {2, 6} makes it 40 high.
            EXPECT_EQ(list->dragImage.getHeight(), 20 * static_cast<int>(c.drags[0].size()));
            EXPECT_EQ(list->dragImage.getWidth(), 200 - 5);
            const auto k = std::find(c.drags[0].begin(), c.drags[0].end(), c.row) - c.drags[0].begin();
            // k is the place of the pressed row among the dragged ones. The offset follows from
            // the press at x = 30 and 10 pixels into its row: for the first row, y is 10 - 20 =
            // -10.
            EXPECT_EQ(list->dragOffset, juce::Point<int>(-30, 10 - 20 * static_cast<int>(k + 1)));
        }
        // The mouse-up that ends the drag clicks nothing.
        list->mouseUp(MouseEventAt(*list, 42.0f, y));
        EXPECT_FALSE(list->IsDragging());
        EXPECT_FALSE(list->isTimerRunning(ResultList::kClickTimer));
        host.removeChildComponent(mRoot.get());
    }
}

TEST_F(ResultListTest, MoreRowsThanADragTakesStartNoDrag)
{
    std::vector<TestRow> rows(140, TestRow{"Row", "Bank"});
    mRows.Rows() = rows;
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    DragHost host;
    host.addAndMakeVisible(mRoot.get());
    std::vector<int> selection;
    // Selects rows 0 to 128, which is 129 rows, already one above the limit before Ctrl adds
    // another.
    for (int i = 0; i < 129; ++i)
        selection.push_back(i);
    list->SetSelection(selection, false);
    mKeys = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    const juce::Time now = juce::Time::getCurrentTime();
    // Ctrl on row 130 adds it: 130 rows, above 128; the addition stays.
    list->mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {50.0f, 2610.0f},
                                     juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, list, list, now, {30.0f, 2610.0f}, now, 1, true));
    EXPECT_TRUE(list->drags.empty());
    // Unlike after a drag that starts, the row added with Ctrl remains: 129 + 1.
    EXPECT_EQ(list->GetSelection().size(), 130u);
    host.removeChildComponent(mRoot.get());
}

TEST_F(ResultListTest, TheHeaderSortsAndPicksColumnCaptions)
{
    ASSERT_NE(Make(), nullptr) << Error();
    auto* header = Find<TestResultListHeader>("Head");
    ASSERT_NE(header, nullptr);
    header->AddListener(&mHeard);
    ASSERT_TRUE(header->IsReady());
    JuceVelquinLib::Button* sort1 = header->Columns()[0].sortButton;
    JuceVelquinLib::Button* sort2 = header->Columns()[1].sortButton;
    ASSERT_TRUE(sort1 != nullptr && sort2 != nullptr);
    // The XML gives the first column no option button. The header is ready all the same, so that
    // button is optional.
    EXPECT_EQ(header->Columns()[0].optionButton, nullptr);
    ASSERT_NE(header->Columns()[1].optionButton, nullptr);
    EXPECT_EQ(header->GetSortColumn(), 0u);
    EXPECT_EQ(sort2->GetTextColour(), juce::Colour(0xFF9890A8));
    // (button, heard, sort column, caret of that button)
    const struct
    {
        JuceVelquinLib::Button* button;
        const char* heard;
        std::uint64_t column;
        const char* caret;
    } clicks[] = {
        {sort1, "sort 0 0 down", 0, ResultListHeader::kDescendingGlyph},
        {sort1, "sort 0 0 up", 0, ResultListHeader::kAscendingGlyph},
        {sort2, "sort 1 0 up", 1, ResultListHeader::kAscendingGlyph},
        {sort2, "sort 1 0 down", 1, ResultListHeader::kDescendingGlyph},
        {sort1, "sort 0 0 up", 0, ResultListHeader::kAscendingGlyph},
        {sort2, "sort 1 0 down", 1, ResultListHeader::kDescendingGlyph},
    };
    // The rows of the table build on one another. A click on the active column turns its
    // direction, while a click on the other column activates it with the direction it had last:
    // the first column comes back "up" and the second "down", as they were left.
    for (const auto& c : clicks)
    {
        header->onSmartComponentClicked(c.button, MouseEventAt(*c.button, 2, 2));
        EXPECT_EQ(mHeard.Take(), Lines{c.heard});
        EXPECT_EQ(header->GetSortColumn(), c.column);
        EXPECT_EQ(c.button->GetText(), c.caret);
    }
    // The sort column's button is in the bright colour and the other is dimmed; the last click was
    // on the second.
    EXPECT_EQ(sort2->GetTextColour(), juce::Colour(0xFFE8E4F0));
    EXPECT_EQ(sort1->GetTextColour(), juce::Colour(0xFF9890A8));

    // The option menu answers by callback: a choice sets the caption, a dismissal nothing.
    MenuStandIn menus;
    // The presenter is given the address of a local, and TearDown takes it back.
    UI::AsyncPopups::SetMenuPresenter(&menus);
    JuceVelquinLib::Button* option = header->Columns()[1].optionButton;
    // Returns with the menu still open; nothing is decided until the test calls the stored answer.
    header->onSmartComponentClicked(option, MouseEventAt(*option, 2, 2));
    ASSERT_NE(menus.last, nullptr);
    std::vector<std::string> items;
    // Writes text, tick and id on one line. The ids start at 1, which leaves 0 free for a menu
    // dismissed without a choice.
    for (juce::PopupMenu::MenuItemIterator it(menus.last->menu); it.next();)
        items.push_back(it.getItem().text.toStdString() + (it.getItem().isTicked ? " *" : "") + " " +
                        Recorder::Number(it.getItem().itemID));
    EXPECT_EQ(items, (std::vector<std::string>{"Type * 1", "Bank 2", "Date 3"}));
    menus.pending(0);
    EXPECT_TRUE(mHeard.Take().empty());
    EXPECT_EQ(header->Columns()[1].optionText, "Type");
    header->onSmartComponentClicked(option, MouseEventAt(*option, 2, 2));
    // Id 3 is the third item, so listeners get option index 2 for column 1.
    menus.pending(3);
    EXPECT_EQ(mHeard.Take(), Lines{"option 1 2"});
    EXPECT_EQ(header->Columns()[1].optionText, "Date");
    EXPECT_EQ(header->Columns()[1].optionIndex, 2u);
    // An answer after the header went reaches nothing.
    header->onSmartComponentClicked(option, MouseEventAt(*option, 2, 2));
    // The header is destroyed while its menu is still waiting. The stored answer outlives it and
    // must find that out when called.
    mBuilder.reset();
    mRoot.reset();
    menus.pending(1);
    EXPECT_TRUE(mHeard.Take().empty());
}

TEST_F(ResultListTest, ColourSlotsRepaintWithTheirHexValue)
{
    TestResultList* list = Make();
    ASSERT_NE(list, nullptr) << Error();
    list->SetSelection({0}, false);
    // Draws the list afresh at each call and reads a pixel near the top of row 0, in the second
    // column, where the selected row's background shows.
    const auto pixel = [&] {
        return PaintImage(200, 220, [&](juce::Graphics& g) { list->Draw(g); }).getPixelAt(150, 3);
    };
    EXPECT_EQ(pixel(), juce::Colour(0xFF6A3CA8));
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(list->GetSlot("SetBgActiveColor", slot));
    // The slot is a std::function inside a boost::any, and the cast has to name precisely this
    // signature. It takes the colour as a hex string.
    boost::any_cast<std::function<void(const std::string&)>>(slot.value)("FF102030");
    EXPECT_EQ(pixel(), juce::Colour(0xFF102030));
    // Not a colour: transparent white draws nothing over the background.
    boost::any_cast<std::function<void(const std::string&)>>(slot.value)("nonsense");
    EXPECT_EQ(pixel(), juce::Colour(0xFF1E1C26));
    // An empty list draws its background alone.
    SetRows({});
    // Row 0 was selected and the test did not deselect it, yet with the rows gone no highlight may
    // remain. 20 pixels is the height of a list without rows.
    const juce::Image empty = PaintImage(200, 20, [&](juce::Graphics& g) { list->Draw(g); });
    EXPECT_EQ(empty.getPixelAt(100, 10), juce::Colour(0xFF1E1C26));
}

} // namespace
} // namespace Velquin::Testing
