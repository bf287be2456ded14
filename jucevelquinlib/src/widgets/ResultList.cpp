/*
 * Draws a list of rows, read cell by cell from a row source, and turns mouse and keyboard input
 * into selection changes, row clicks and drags for its listeners. Row height, font and columns
 * scale with the width. Clicks and arrow keys meet in DeliverClick, directly or after a timer that
 * waits for a second click; another timer scrolls texts too long for their column in the hovered
 * row. Selection, hovered row and current row are separate states that Draw combines. When the row
 * source changes, UpdateRows has to run so that height and columns match again.
 */
#include "jucevelquinlib/src/widgets/ResultList.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Draw uses this font for mNonClickableIcon, at 1.5 times the height of the row font.
constexpr char kNonClickableFont[] = "fontawesome-webfont.ttf";

juce::Colour ReadColour(const char* attribute, XmlNode* node, const XmlNode* style, const std::string& name,
                        const XmlBuildContext& context)
{
    const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style);
    CheckRequiredAttribute(found, __FILE__, __LINE__, attribute, name);
    return AColour::GetColourFromAttribute(found, context);
}

// Both ends are included and the result ascends whichever way round they come: 5 and 2 give 2, 3,
// 4, 5. The last element is therefore the highest row, which matters to callers that take back()
// as the next anchor.
std::vector<int> RangeOfRows(int a, int b)
{
    std::vector<int> rows;
    for (int row = std::min(a, b); row <= std::max(a, b); ++row)
        rows.push_back(row);
    return rows;
}

} // namespace

// An empty name gives JUCE's default font, and so does a font that fails to load, with a warning
// in the log; drawing goes on either way.
juce::Font GetResultListFont(const std::string& name)
{
    if (name.empty())
        return juce::Font();
    try
    {
        return AFont::Instance().GetFont(name);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, std::string("ResultList font: ") + e.what());
        return juce::Font();
    }
}

ResultListAttributes GetResultListAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto required = [&](const char* attribute) {
        return UIBuilderUtils::GetRequiredFloatAttribute(attribute, node, style, context, name);
    };
    ResultListAttributes a;
    a.titleColour = ReadColour("title-color", node, style, name, context);
    a.headerColour = ReadColour("header-color", node, style, name, context);
    a.barColour = ReadColour("bar-color", node, style, name, context);
    const XmlAttribute* font = UIBuilderUtils::GetAttribute("font", node, style);
    CheckRequiredAttribute(font, __FILE__, __LINE__, "font", name);
    // Read before the title font, which falls back to this name.
    a.font = UIBuilderUtils::GetStringAttribute("font", node, style, std::string(), context.mStringConstants);
    a.titleFont = UIBuilderUtils::GetStringAttribute("font-title", node, style, a.font, context.mStringConstants);
    a.titleFontSize = required("fontsize-title");
    a.fontSize = required("fontsize");
    a.scrollBarWidth = required("scrollbar-width");
    a.rowHeight = required("row-height");
    a.paddingX = UIBuilderUtils::GetOptionalFloatAttribute("padding-x", node, style, 0.0f, context);
    a.hoverBackgroundColour = ReadColour("bg-hover-color", node, style, name, context);
    a.activeBackgroundColour = ReadColour("bg-active-color", node, style, name, context);
    a.hoverTextColour = ReadColour("text-hover-color", node, style, name, context);
    a.activeTextColour = ReadColour("text-active-color", node, style, name, context);
    a.greyTextColour = ReadColour("text-color-grey", node, style, name, context);
    a.nonClickableIcon =
        UIBuilderUtils::GetStringAttribute("non-clickable-icon", node, style, std::string(), context.mStringConstants);
    if (const XmlAttribute* display = UIBuilderUtils::GetAttribute("display-title", node, style))
        a.displayTitle = GetBoolAttributeWithDefines(display, name, context.mNumberConstants, context.mStringConstants);
    return a;
}

// Widths and paddings are fractions of `innerWidth`, cut to whole pixels. With left 10, inner
// width 201, width ratio 0.5 and padding ratio 0.125, the column starts at 10 and is 100 wide, its
// text starts at 35 and is 75 wide, and the next column starts at 110. Two such columns leave one
// pixel unused on the right.
void LayOutColumns(std::vector<ResultListColumn>& columns, int left, int innerWidth)
{
    int x = left;
    for (ResultListColumn& column : columns)
    {
        column.width = static_cast<int>(static_cast<float>(innerWidth) * column.widthRatio);
        const int pad = static_cast<int>(static_cast<float>(innerWidth) * column.paddingRatio);
        column.x = x;
        column.textX = x + pad;
        column.textWidth = column.width - pad;
        x += column.width;
    }
}

// Counts 100-nanosecond ticks since the system clock's epoch, so ten million of them make a
// second.
std::int64_t ResultList::SystemTicks()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ResultList::ResultList(const std::string& name, const ResultListAttributes& attributes, ISRows* rows)
    : SmartComponent(name),
      mRows(rows),
      mLastClickTime(SystemTicks()),
      mHoverTextColour(attributes.hoverTextColour),
      mActiveTextColour(attributes.activeTextColour),
      mGreyTextColour(attributes.greyTextColour),
      mHoverBackgroundColour(attributes.hoverBackgroundColour),
      mActiveBackgroundColour(attributes.activeBackgroundColour),
      mFont(attributes.font),
      mFontSize(attributes.fontSize),
      mRowHeight(attributes.rowHeight),
      mPadding(attributes.paddingX),
      mNonClickableIcon(attributes.nonClickableIcon)
{
    RegisterSignal<void()>("ListChanged", &mListChanged);
    RegisterSignal<void()>("ListDoubleClicked", &mListDoubleClicked);
    // Builds a slot that parses a hex colour into the given member and repaints; the member
    // pointer lets one lambda serve the three colours below.
    const auto colourSlot = [this](juce::Colour ResultList::*member) {
        return std::function<void(const std::string&)>([this, member](const std::string& text) {
            this->*member = ParseHexColour(text);
            repaint();
        });
    };
    RegisterSlot<void(const std::string&)>("SetTextHoverColor", colourSlot(&ResultList::mHoverTextColour));
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", colourSlot(&ResultList::mActiveTextColour));
    RegisterSlot<void(const std::string&)>("SetBgActiveColor", colourSlot(&ResultList::mActiveBackgroundColour));
    // Without keyboard focus, keyPressed would not get the arrow and delete keys.
    setWantsKeyboardFocus(true);
}

ResultList::~ResultList()
{
    stopTimer(kClickTimer);
    stopTimer(kMarqueeTimer);
}

// The key state is the one at the moment of the call, not at the mouse event. For a click held
// back by the click timer, that is the moment of delivery. mModifiers, when set, replaces the real
// keyboard.
bool ResultList::CtrlDown() const
{
    const juce::ModifierKeys mods = mModifiers ? mModifiers() : juce::ModifierKeys::getCurrentModifiersRealtime();
    return mods.isCtrlDown();
}

bool ResultList::ShiftDown() const
{
    const juce::ModifierKeys mods = mModifiers ? mModifiers() : juce::ModifierKeys::getCurrentModifiersRealtime();
    return mods.isShiftDown();
}

// ---- Geometry ----

int ResultList::DesignWidth() const
{
    const int design = GetXmlBounds()[2];
    return design > 0 ? design : getWidth();
}

// mRowHeight applies at the design width and grows with the actual one: 20 at a design width of
// 400 becomes 30 at 600. The result is at least 1 because GetRowAt divides by it.
int ResultList::GetRowHeight() const
{
    const int design = DesignWidth();
    if (design <= 0)
        return std::max(1, static_cast<int>(mRowHeight));
    return std::max(1, static_cast<int>(mRowHeight / static_cast<float>(design) * static_cast<float>(getWidth())));
}

// Gives -1 above the list and past its end. The extra rows count as part of the list, so the
// result can be GetRowCount() or more; callers that read cells have to check for that.
int ResultList::GetRowAt(int y) const
{
    if (y < 0)
        return -1;
    const int row = y / GetRowHeight();
    return row >= GetRowCount() + mExtraRows ? -1 : row;
}

// A row outside the list gives 0, so scrolling to it goes towards the top.
int ResultList::GetRowY(int row) const
{
    return row >= 0 && row < GetRowCount() + mExtraRows ? row * GetRowHeight() : 0;
}

// Starts one row above the view as a margin. Together with GetLastVisibleRow it forms a half-open
// range: at row height 20, a view at 100 that is 60 high covers rows 5 to 7 and gives 4 and 8.
// Without a viewport the range is the whole list.
int ResultList::GetFirstVisibleRow() const
{
    if (mViewport == nullptr)
        return 0;
    return std::clamp(GetRowAt(mViewport->getViewPositionY()) - 1, 0, GetRowCount());
}

int ResultList::GetLastVisibleRow() const
{
    if (mViewport == nullptr)
        return GetRowCount();
    const int y = mViewport->getViewPositionY() + mViewport->getViewHeight() - 1;
    int row = GetRowAt(y);
    // Below the last (empty) row everything is visible.
    if (row < 0 && y >= 0)
        row = GetRowCount();
    return std::clamp(row + 1, 0, GetRowCount());
}

void ResultList::ScrollToRow(int row)
{
    if (mViewport == nullptr)
        return;
    // autoScroll expects a point relative to the view and moves the view until the point is the
    // border's width away from the edge. At row height 20, row 5 in a view at 200 lies at -100;
    // the border of 60 moves the view to 40, so the row ends up 60 pixels below the top. The huge
    // speed limit lets the jump happen in one step.
    const int h = GetRowHeight();
    mViewport->autoScroll(-mViewport->getViewPositionX(), GetRowY(row) - mViewport->getViewPositionY(), 3 * h,
                          std::numeric_limits<int>::max() / 2);
}

void ResultList::ApplyHeight()
{
    // An empty list still keeps the height of one row.
    const int rows = std::max(1, GetRowCount() + mExtraRows);
    setSize(getWidth(), rows * GetRowHeight());
}

void ResultList::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The height follows from the width, so a new width may need a new height. Comparing first
    // ends the cycle when setSize leads back here with the height already right.
    if (getHeight() != std::max(1, GetRowCount() + mExtraRows) * GetRowHeight())
        ApplyHeight();
    const int p = static_cast<int>(static_cast<float>(getWidth()) * mPadding);
    LayOutColumns(mColumns, p, getWidth() - 2 * p);
    // A resize brings the first selected row, or the top, back into view. UpdateRows suppresses
    // this, so new content does not move the view.
    if (!mSuppressScroll)
        ScrollToRow(mSelection.empty() ? 0 : mSelection.front());
}

// Relies on mFontSize being a fraction of the width, which it becomes in
// UpdateAfterChildrenLoading. A size of 12 loaded at width 400 is stored as 0.03 and gives 24
// points at width 800.
juce::Font ResultList::GetRowFont() const
{
    juce::Font font = GetResultListFont(mFont);
    const float points = static_cast<float>(getWidth()) * mFontSize;
    return points > 0.0f ? font.withPointHeight(points) : font;
}

// ---- Rows and selection ----

void ResultList::UpdateRows()
{
    // The index may now stand for another row, so the hover is dropped until the mouse moves
    // again.
    mHoveredRow = -1;
    mSuppressScroll = true;
    ApplyHeight();
    const int p = static_cast<int>(static_cast<float>(getWidth()) * mPadding);
    LayOutColumns(mColumns, p, getWidth() - 2 * p);
    mSuppressScroll = false;
    repaint();
    // Sent last, so receivers find the new height and columns in place.
    mListChanged();
}

bool ResultList::IsSelected(int row) const
{
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

void ResultList::SetSelection(const std::vector<int>& rows, bool scroll)
{
    // Compared before mSelection is overwritten. Selecting the same single row again then does not
    // pull the view back to it, and a selection of several rows does not scroll at all.
    const bool wasExactly = rows.size() == 1 && mSelection == rows;
    mSelection = rows;
    if (scroll)
    {
        if (rows.empty())
            ScrollToRow(0);
        else if (rows.size() == 1 && !wasExactly)
            ScrollToRow(rows.front());
    }
    // A real selection replaces the current-row highlight; an empty one leaves it alone.
    if (!rows.empty())
        mCurrentRow = -1;
    repaint();
}

// Rows outside the list and rows already selected are ignored, so adding creates no duplicates.
// New rows go to the end: mSelection keeps the order of selecting, and its last element is the
// anchor for shift-clicks and arrow keys.
void ResultList::AddToSelection(int row)
{
    if (row < 0 || row >= GetRowCount() || IsSelected(row))
        return;
    mSelection.push_back(row);
    repaint();
}

void ResultList::ToggleRow(int row)
{
    if (IsSelected(row))
        mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
    else
        AddToSelection(row);
    repaint();
}

void ResultList::ClearSelectionAndCurrent()
{
    mSelection.clear();
    mCurrentRow = -1;
    repaint();
}

// Marks a row with the hover colours without touching mSelection or telling the listeners; a
// negative row removes the mark.
void ResultList::SelectRow(int row)
{
    mCurrentRow = row;
    if (row >= 0)
        ScrollToRow(row);
    repaint();
}

int ResultList::GetColumnWidth(int column) const
{
    if (column < 0 || column >= static_cast<int>(mColumns.size()))
        return 0;
    return mColumns[static_cast<std::size_t>(column)].textWidth;
}

// Draw calls this for a row before the selected and hover colours, which replace whatever it sets.
void ResultList::AdjustRowColours(juce::Colour&, juce::Colour&, int) {}

bool ResultList::IsRowSelectable(int) const
{
    return true;
}

// Like the other Notify methods, this loops over a copy of the listeners, so a callback may add or
// remove listeners without upsetting the loop. A listener removed during the round is still called
// from the copy and must therefore live until the round ends.
void ResultList::NotifyDeleteRequested(const std::vector<int>& rows)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnDeleteRequested(rows);
}

void ResultList::NotifyRowEvent(int a, int b, bool c)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnRowEvent(a, b, c);
}

// `single` is false when the click was a double click.
void ResultList::NotifyRowClicked(int row, bool single)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnRowClicked(row, single);
}

// HandleRowClick passes mSelection itself, by reference. A listener that changes the selection in
// its callback therefore changes what the listeners after it receive.
void ResultList::NotifySelectionChanged(const std::vector<int>& rows)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnSelectionChanged(rows);
}

void ResultList::NotifyHoveredRowChanged(int row)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnHoveredRowChanged(row);
}

// Does nothing here. By the time mouseDrag calls it, mDraggedRows holds the sorted rows, and the
// container is not null.
void ResultList::StartDrag(juce::DragAndDropContainer*, const juce::Image&, juce::Point<int>) {}

// ---- Clicks ----

void ResultList::mouseUp(const juce::MouseEvent& event)
{
    // The release that ends a drag is not a click.
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int r = std::clamp(GetRowAt(event.y), 0, GetRowCount());
    const std::int64_t now = mClock();
    // When clicks wait, the second one just marks the pending click as double and leaves its
    // delivery to the timer already started by the first. Without waiting, the first click has
    // already gone out as a single one, and the second goes on below to be delivered as a double
    // click.
    if (now - mLastClickTime < kDoubleClickTicks)
    {
        mPendingDoubleClick = true;
        if (mWaitForDoubleClick)
            return;
    }
    // A click on one of the extra rows ends here.
    if (r >= GetRowCount())
        return;
    mLastClickTime = now;
    mClickedRow = r;
    // Kept in members because delivery may happen later in the timer, when the event no longer
    // exists.
    mPendingRightClick = event.mods.isRightButtonDown();
    mClickX = event.x;
    ClickNow();
}

void ResultList::ClickNow()
{
    if (mWaitForDoubleClick)
        startTimer(kClickTimer, kClickDelayMs);
    else
        DeliverClick();
}

void ResultList::DeliverClick()
{
    // The timer repeats by nature; stopping it first makes the click go out once.
    stopTimer(kClickTimer);
    const bool doubleClick = mPendingDoubleClick;
    // A listener may destroy the list while handling the click, so the members are touched again
    // only after the pointer has been checked.
    const juce::Component::SafePointer<ResultList> alive(this);
    HandleRowClick(doubleClick ? kDoubleClick : (mPendingRightClick ? kRightClick : kSingleClick));
    if (alive == nullptr)
        return;
    if (doubleClick)
        mListDoubleClicked();
    if (alive == nullptr)
        return;
    // Cleared last, so that handlers can still read the state of the click.
    mPendingDoubleClick = false;
    mPendingRightClick = false;
    mClickedRow = -1;
    mClickX = 0;
}

// Right clicks change nothing here. A double click ignores Ctrl and Shift and selects its row
// alone; a row that has an empty first cell or is not selectable takes neither a plain nor a
// double click. Ctrl and Shift clicks report a changed selection, but no row click.
void ResultList::HandleRowClick(int kind)
{
    const int c = mClickedRow;
    if (kind == kDoubleClick)
    {
        if (mRows == nullptr || mRows->GetCell(c, 0).empty() || !IsRowSelectable(c))
            return;
        ClearSelectionAndCurrent();
        AddToSelection(c);
        NotifySelectionChanged(mSelection);
        NotifyRowClicked(c, false);
        return;
    }
    if (kind != kSingleClick)
        return;
    if (mMultiSelection && CtrlDown())
    {
        ToggleRow(c);
        NotifySelectionChanged(mSelection);
        return;
    }
    if (mMultiSelection && ShiftDown() && !mSelection.empty())
    {
        // The anchor is the last selected row, and after a range that is its highest one. With row
        // 3 selected, a shift-click on 6 gives 3 to 6; a further one on 1 then gives 1 to 6.
        mSelection = RangeOfRows(c, mSelection.back());
        repaint();
        NotifySelectionChanged(mSelection);
        return;
    }
    if (IsRowSelectable(c) && mRows != nullptr && !mRows->GetCell(c, 0).empty())
    {
        ClearSelectionAndCurrent();
        AddToSelection(c);
        NotifySelectionChanged(mSelection);
        // Starts the text scrolling again from its beginning, with the pause in front.
        mScrollElapsed = 0.0f;
        NotifyRowClicked(c, true);
    }
}

// ---- Keys ----

bool ResultList::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey)
    {
        // Returning false hands the key on to other components. When enabled, the key just passes
        // the selected rows to the listeners; no row is removed here.
        if (!mDeleteKeyEnabled)
            return false;
        NotifyDeleteRequested(mSelection);
        return true;
    }
    const bool up = code == juce::KeyPress::upKey;
    if (!up && code != juce::KeyPress::downKey)
        return false;
    const int count = GetRowCount();
    if (count <= 0)
        return true;
    // With nothing selected, both arrows go to row 0. Otherwise the move starts from the last
    // selected row and wraps: in 10 rows, down from 9 gives 10 - 10 = 0, and up from 0 gives -1 +
    // 10 = 9.
    int target = 0;
    int jump = 0;
    if (!mSelection.empty())
    {
        target = mSelection.back() + (up ? -1 : 1);
        if (target < 0)
        {
            target += count;
            jump = count;
        }
        else if (target >= count)
        {
            target -= count;
            jump = count;
        }
    }
    mSelection = {target};
    if (mViewport != nullptr)
    {
        const int h = GetRowHeight();
        // An ordinary step may scroll by up to 1.5 rows. A wrap may scroll by the height of all
        // rows, so the other end comes into view at once: 200 pixels for 10 rows of 20.
        const int speed = static_cast<int>(static_cast<float>(h) * std::max(1.5f, static_cast<float>(jump)));
        mViewport->autoScroll(-mViewport->getViewPositionX(), GetRowY(target) - mViewport->getViewPositionY(),
                              3 * h, speed);
    }
    // The key counts as a click on the new row. If clicks wait, each key restarts the delay, so a
    // held arrow moves the highlight at once while the listeners hear of the row where it stops.
    stopTimer(kClickTimer);
    mClickedRow = target;
    mPendingRightClick = false;
    mClickX = 0;
    ClickNow();
    repaint();
    return true;
}

// ---- Hover and marquee ----

void ResultList::RepaintRow(int row)
{
    if (row < 0)
        return;
    repaint(0, row * GetRowHeight(), getWidth(), GetRowHeight());
}

void ResultList::ResetScrollOffsets()
{
    std::fill(mScrollOffsets.begin(), mScrollOffsets.end(), 0);
}

void ResultList::mouseMove(const juce::MouseEvent& event)
{
    const int r = GetRowAt(event.y);
    const int hovered = std::clamp(r, 0, GetRowCount());
    // Movement within a row must not restart its text scrolling.
    if (hovered == mHoveredRow)
        return;
    stopTimer(kMarqueeTimer);
    ResetScrollOffsets();
    // Set before StartMarquee, which measures the texts of this row.
    mScrollRow = hovered;
    RepaintRow(mHoveredRow);
    RepaintRow(hovered);
    mHoveredRow = hovered;
    StartMarquee();
    // The first extra row is reported as -1, as if no row were hovered.
    NotifyHoveredRowChanged(r == GetRowCount() ? -1 : r);
}

void ResultList::mouseExit(const juce::MouseEvent&)
{
    if (mHoveredRow < 0)
        return;
    stopTimer(kMarqueeTimer);
    ResetScrollOffsets();
    RepaintRow(mHoveredRow);
    mHoveredRow = -1;
    NotifyHoveredRowChanged(-1);
}

// Finds the longest overhang as a negative distance. Texts of 160 and 90 in columns of 100 and 80
// give -60 and -10, so the distance is -60 and the duration 60 times mScrollMsPerPixel. If
// everything fits, the distance stays 0 and no timer starts.
void ResultList::StartMarquee()
{
    if (mRows == nullptr)
        return;
    const juce::Font font = GetRowFont();
    int distance = 0;
    for (int column = 0; column < static_cast<int>(mColumns.size()); ++column)
    {
        const juce::String text = juce::String::fromUTF8(mRows->GetCell(mScrollRow, column).c_str());
        const int textWidth = font.getStringWidth(text);
        distance = std::min(distance, GetColumnWidth(column) - textWidth);
    }
    mScrollDistance = distance;
    if (distance == 0)
        return;
    mScrollElapsed = 0.0f;
    mScrollDuration = static_cast<float>(-distance) * mScrollMsPerPixel;
    startTimer(kMarqueeTimer, static_cast<int>(mScrollTick));
}

// The columns share one offset, but each stops at its own overhang: at -30, a text hanging over by
// 10 stays at -10 while one hanging over by 60 moves to -30. Texts with room to spare keep 0.
void ResultList::SetScrollOffsets(int row, int value)
{
    if (!mTextScrolling || row < 0 || row >= GetRowCount() || mRows == nullptr)
        return;
    mScrollOffsets.resize(mColumns.size(), 0);
    const juce::Font font = GetRowFont();
    for (std::size_t column = 0; column < mColumns.size(); ++column)
    {
        const int c = static_cast<int>(column);
        const int t = GetColumnWidth(c) - font.getStringWidth(juce::String::fromUTF8(mRows->GetCell(row, c).c_str()));
        if (t < 1)
            mScrollOffsets[column] = std::max(t, value);
    }
    RepaintRow(mHoveredRow);
}

void ResultList::timerCallback(int timerId)
{
    try
    {
        if (timerId == kClickTimer)
        {
            // The list may be gone after this call, so it returns without touching a member.
            DeliverClick();
            return;
        }
        if (timerId != kMarqueeTimer)
            return;
        // One cycle is a pause, the scroll, and a second pause at the end. With a pause of 1000
        // and a duration of 3000, the text rests until 1000, is halfway at 2500, reaches its end
        // at 4000 and jumps back to the start once 5000 is passed.
        const float c =
            mScrollDuration > 0.0f ? std::clamp((mScrollElapsed - mScrollPause) / mScrollDuration, 0.0f, 1.0f) : 0.0f;
        SetScrollOffsets(mScrollRow, static_cast<int>(static_cast<float>(mScrollDistance) * c));
        mScrollElapsed += mScrollTick;
        if (mScrollElapsed > 2.0f * mScrollPause + mScrollDuration)
            mScrollElapsed = 0.0f;
    }
    catch (const std::exception& e)
    {
        // Errors, for example from the row source, are logged here so that they don't escape into
        // the message loop.
        VLOG(LogChannel::kGui, CLog::kError, std::string("ResultList ") + getName().toStdString() + ": " + e.what());
    }
}

// ---- Drag ----

void ResultList::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragEnabled || mDragging)
        return;
    // Up to 6 pixels of movement still count as a click.
    if (juce::roundToInt(event.getDistanceFromDragStart()) <= 6)
        return;
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    const int r = GetRowAt(event.y);
    if (r < 0 || r >= GetRowCount())
        return;
    // Set before the remaining checks, so the release is not taken for a click even if no drag
    // starts below.
    mDragging = true;
    // The drag works out its rows by changing mSelection as a click would; the saved copy is put
    // back before StartDrag, so dragging rows does not select them.
    const std::vector<int> saved = mSelection;
    if (CtrlDown())
        ToggleRow(r);
    else if (ShiftDown() && !mSelection.empty())
        mSelection = RangeOfRows(r, mSelection.back());
    else if (!IsSelected(r))
    {
        ClearSelectionAndCurrent();
        AddToSelection(r);
    }
    if (mSelection.empty() || static_cast<int>(mSelection.size()) > GetMaxDragRows() || GetRowCount() == 0)
        return;
    mDraggedRows = mSelection;
    // Sorted so that the image shows the rows in list order, whatever order they were selected in.
    std::sort(mDraggedRows.begin(), mDraggedRows.end());
    juce::Point<int> offset;
    const juce::Image image = MakeDragImage(event.getMouseDownPosition(), offset);
    mSelection = saved;
    repaint();
    StartDrag(container, image, offset);
}

// Paints the dragged rows one below the other, column 0 in the left half and column 1 in the
// right. Sizes are held at 1 or more so that the image is valid even without a width.
juce::Image ResultList::MakeDragImage(juce::Point<int> mouseDown, juce::Point<int>& offset) const
{
    const int w = getWidth();
    const int h = GetRowHeight();
    const int inset = static_cast<int>(0.025 * w);
    const int n = static_cast<int>(mDraggedRows.size());
    juce::Image image(juce::Image::ARGB, std::max(1, w - inset), std::max(1, h * n), true);
    {
        juce::Graphics g(image);
        g.fillAll(mActiveBackgroundColour);
        g.setFont(GetRowFont());
        g.setColour(mActiveTextColour);
        const int cellWidth = w / 2 - inset;
        for (int i = 0; i < n; ++i)
        {
            const int row = mDraggedRows[static_cast<std::size_t>(i)];
            if (row < 0 || row >= GetRowCount() || mRows == nullptr)
                continue;
            g.drawText(juce::String::fromUTF8(mRows->GetCell(row, 0).c_str()), inset, i * h, cellWidth, h,
                       juce::Justification::centredLeft, false);
            g.drawText(juce::String::fromUTF8(mRows->GetCell(row, 1).c_str()), w / 2, i * h, cellWidth, h,
                       juce::Justification::centredLeft, false);
        }
    }
    // Places the image so that the pressed row lies under the mouse. With height 20, rows 2, 3 and
    // 5 dragged and row 3 pressed, k is 1 and y is 10 - 40 = -30, the middle of the image's second
    // row. A pressed row that is not dragged falls back to the last one.
    const int downRow = GetRowAt(mouseDown.y);
    const auto found = std::find(mDraggedRows.begin(), mDraggedRows.end(), downRow);
    const int k = found != mDraggedRows.end() ? static_cast<int>(found - mDraggedRows.begin()) : n - 1;
    offset = {-mouseDown.x, h / 2 - h * (k + 1)};
    return image;
}

// ---- Building ----

void ResultList::UpdateAfterChildrenLoading()
{
    // Turns the loaded font size into a fraction of the width. This must happen once, as a second
    // division would shrink the text; mReady keeps Draw from using the size before that.
    if (getWidth() > 0)
        mFontSize /= static_cast<float>(getWidth());
    mReady = true;
}

// The viewport counts only if the nearest zoomable ancestor names this list as its attached
// component. Otherwise the pointer is null, scrolling does nothing and the whole list counts as
// visible.
void ResultList::FindViewport()
{
    mViewport = nullptr;
    auto* zoomable = findParentComponentOfClass<ZoomableComponent>();
    if (zoomable != nullptr && zoomable->GetAttachedName() == getName().toStdString())
        mViewport = &zoomable->GetViewport();
}

void ResultList::InitAfterAllGUILoaded(juce::Component*)
{
    FindViewport();
}

void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // Looked up again so that no pointer to the viewport of a former parent remains.
    FindViewport();
}

void ResultList::Show(const std::string& text)
{
    SmartComponent::Show(text);
}

// ---- Drawing ----

void ResultList::Draw(juce::Graphics& g)
{
    if (!mReady)
        return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    g.setColour(mBackgroundColour);
    g.fillRect(clip);
    const int w = getWidth();
    const int h = GetRowHeight();
    const int p = static_cast<int>(static_cast<float>(w) * mPadding);
    const int innerWidth = w - 2 * p;
    const int first = GetFirstVisibleRow();
    const int last = GetLastVisibleRow();
    // Backgrounds come first, then separators, then texts, so that later layers lie on top. A
    // selected row takes precedence over a hovered or current one.
    for (int row = first; row < last; ++row)
    {
        const juce::Rectangle<int> area(p, row * h, innerWidth, h);
        if (!area.intersects(clip))
            continue;
        if (IsSelected(row))
            g.setColour(mActiveBackgroundColour);
        else if (row == mHoveredRow || row == mCurrentRow)
            g.setColour(mHoverBackgroundColour);
        else
            continue;
        g.fillRect(area);
    }
    const juce::Colour textColour = GetTextColour();
    // A tenth of the text's opacity: alpha 200 gives 20.
    const int separatorAlpha = std::min(255, static_cast<int>(std::lround(textColour.getAlpha() * 0.1)));
    g.setColour(textColour.withAlpha(static_cast<std::uint8_t>(separatorAlpha)));
    for (int row = first; row < last; ++row)
        g.fillRect(p, h * (row + 1) - 1, innerWidth, 1);
    // Without rows or columns, the background and separators are still drawn.
    if (mRows == nullptr || mColumns.empty())
        return;
    const juce::Font font = GetRowFont();
    for (int row = first; row < last; ++row)
    {
        if (!juce::Rectangle<int>(p, row * h, innerWidth, h).intersects(clip))
            continue;
        juce::Colour text = textColour;
        juce::Colour second = mGreyTextColour;
        AdjustRowColours(text, second, row);
        if (IsSelected(row))
            text = second = mActiveTextColour;
        else if (row == mHoveredRow || row == mCurrentRow)
            text = second = mHoverTextColour;
        if (!IsRowSelectable(row))
        {
            text = text.withAlpha(static_cast<std::uint8_t>(text.getAlpha() / 2));
            // Built from the already halved text colour, so the other columns end up at a quarter:
            // 255 gives 127 for the first column and 63 for the rest.
            second = text.withAlpha(static_cast<std::uint8_t>(text.getAlpha() / 2));
            if (!mNonClickableIcon.empty())
            {
                g.setColour(text);
                g.setFont(GetResultListFont(kNonClickableFont).withHeight(font.getHeight() * 1.5f));
                g.drawText(juce::String::fromUTF8(mNonClickableIcon.c_str()), mColumns[0].textX, row * h,
                           GetColumnWidth(0), h, juce::Justification::centredRight, false);
            }
        }
        g.setFont(font);
        for (std::size_t column = 0; column < mColumns.size(); ++column)
        {
            const ResultListColumn& layout = mColumns[column];
            const int c = static_cast<int>(column);
            const juce::String cell = juce::String::fromUTF8(mRows->GetCell(row, c).c_str());
            const int width = GetColumnWidth(c);
            const juce::Justification justification(layout.justification);
            g.setColour(column == 0 ? text : second);
            // The offsets belong to mScrollRow alone, and the vector may still be shorter than the
            // columns, since it gets its size with the first scroll step.
            const int offset = row == mScrollRow && column < mScrollOffsets.size() ? mScrollOffsets[column] : 0;
            if (offset == 0)
            {
                g.drawText(cell, layout.textX, row * h, width, h, justification, true);
                continue;
            }
            // The clip keeps the shifted text out of the neighbouring columns and is undone at the
            // end of this pass. The offset is negative, so the text box grows to hold the hidden
            // part: width 100 and offset -60 make 160.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(layout.textX, row * h, width, h);
            g.drawText(cell, layout.textX + offset, row * h, std::max(0, width - offset), h, justification,
                       !mTextScrolling);
        }
    }
}

} // namespace Velquin::JuceVelquinLib
