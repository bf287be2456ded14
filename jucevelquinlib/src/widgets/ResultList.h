#pragma once
// The generic list of text rows shown inside a zoomable view: one line per row of a row source, a few
// text columns, selection by mouse and keys, hover, a marquee for texts too long for their column, a
// click held back 400 ms to tell it from a double click, and the start of a drag of the selected rows.
// It knows nothing of what its rows are (ISRows) and tells its listeners what the user did.
// Subclasses fill the columns in their constructor; the attributes come from GetResultListAttributes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;

// The row source of a list.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int GetRowCount() const = 0;
    // Empty for a row or column out of range.
    virtual std::string GetCell(int row, int column) const = 0;
    // Whoever rewrote the rows calls it; lists answer with ResultList::UpdateRows.
    virtual void NotifyRowsChanged() = 0;
};

// Rows kept in a vector; a row type gives its cells through `std::string GetCell(int column) const`.
template <typename Row>
class SRows : public ISRows
{
public:
    using Changed = std::function<void()>;

    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    std::string GetCell(int row, int column) const override
    {
        if (row < 0 || row >= GetRowCount())
            return std::string();
        return mRows[static_cast<std::size_t>(row)].GetCell(column);
    }
    void NotifyRowsChanged() override
    {
        if (mChanged)
            mChanged();
    }
    // What NotifyRowsChanged calls: usually the list's UpdateRows.
    void SetOnChanged(Changed changed) { mChanged = std::move(changed); }

    std::vector<Row>& Rows() { return mRows; }
    const std::vector<Row>& Rows() const { return mRows; }

private:
    std::vector<Row> mRows;
    Changed mChanged;
};

// The attributes that a list and its header share, read once from the list's element.
struct ResultListAttributes
{
    juce::Colour titleColour;
    juce::Colour headerColour;
    juce::Colour barColour;
    std::string titleFont;
    std::string font;
    float titleFontSize = 0.0f;
    float fontSize = 0.0f;
    float scrollBarWidth = 0.0f;
    float rowHeight = 0.0f;
    float paddingX = 0.0f;
    juce::Colour hoverBackgroundColour;
    juce::Colour activeBackgroundColour;
    juce::Colour hoverTextColour;
    juce::Colour activeTextColour;
    juce::Colour greyTextColour;
    std::string nonClickableIcon;
    bool displayTitle = true;
};

// Reads the attributes of the element, then of its predefined style. Throws CException naming `name` for a
// missing required attribute or a number above the largest float.
ResultListAttributes GetResultListAttributes(XmlNode* node, const std::string& name,
                                             DeclarativeUI::XmlBuildContext& context);

struct ResultListColumn
{
    Button* sortButton = nullptr;   // header only
    Button* optionButton = nullptr; // header only
    bool descending = false;        // header only
    std::uint64_t optionIndex = 0;  // header only
    std::string optionText;         // header only: the caption
    std::vector<std::string> options; // header only
    float widthRatio = 0.0f;        // of the inner width
    float paddingRatio = 0.0f;      // of the inner width
    int justification = juce::Justification::centredLeft;
    int width = 0;
    int x = 0;
    int textX = 0;
    int textWidth = 0;
};

// The font of that name, or JUCE's default (logged) when it cannot be had.
juce::Font GetResultListFont(const std::string& name);

// Lays the columns out over the inner width `innerWidth` from x = `left`.
void LayOutColumns(std::vector<ResultListColumn>& columns, int left, int innerWidth);

class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnRowClicked(int row, bool single) = 0;
        virtual void OnDeleteRequested(const std::vector<int>& rows) = 0;
        virtual void OnRowEvent(int, int, bool) {}
        virtual void OnSelectionChanged(const std::vector<int>&) {}
        virtual void OnHoveredRowChanged(int) {}
    };

    // Click kinds of HandleRowClick.
    enum ClickKind : int
    {
        kDoubleClick = 0,
        kSingleClick = 1,
        kRightClick = 2
    };
    enum TimerId : int
    {
        kClickTimer = 0,
        kMarqueeTimer = 1
    };
    static constexpr int kClickDelayMs = 400;
    static constexpr std::int64_t kDoubleClickTicks = 4'000'000; // 0.4 s in 100 ns ticks

    // 100-nanosecond ticks of the system clock, and the keyboard's Ctrl/Shift now; tests give their own.
    using Clock = std::function<std::int64_t()>;
    using ModifierSource = std::function<juce::ModifierKeys()>;
    static std::int64_t SystemTicks();

    ResultList(const std::string& name, const ResultListAttributes& attributes, ISRows* rows);
    ~ResultList() override;

    // ---- Settings (subclasses and their creators) ----
    std::vector<ResultListColumn>& Columns() { return mColumns; }
    const std::vector<ResultListColumn>& Columns() const { return mColumns; }
    void SetExtraRows(int rows) { mExtraRows = rows < 0 ? 0 : rows; }
    int GetExtraRows() const { return mExtraRows; }
    void SetWaitForDoubleClick(bool wait) { mWaitForDoubleClick = wait; }
    bool GetWaitForDoubleClick() const { return mWaitForDoubleClick; }
    // Texts of the hovered row that do not fit scroll, and are cut without an ellipsis.
    void SetTextScrolling(bool on) { mTextScrolling = on; }
    bool GetTextScrolling() const { return mTextScrolling; }
    void SetMultiSelection(bool on) { mMultiSelection = on; }
    void SetDeleteKeyEnabled(bool on) { mDeleteKeyEnabled = on; }
    void SetDragEnabled(bool on) { mDragEnabled = on; }
    void SetClock(Clock clock) { mClock = std::move(clock); }
    void SetModifierSource(ModifierSource source) { mModifiers = std::move(source); }

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

    // ---- Rows and selection ----
    ISRows* GetRows() const { return mRows; }
    int GetRowCount() const { return mRows != nullptr ? mRows->GetRowCount() : 0; }
    // The rows were rewritten: hover cleared, height and columns laid out again, "ListChanged"; no scroll.
    void UpdateRows();
    void SetSelection(const std::vector<int>& rows, bool scroll);
    void AddToSelection(int row);
    void ToggleRow(int row);
    const std::vector<int>& GetSelection() const { return mSelection; }
    bool IsSelected(int row) const;
    int GetHoveredRow() const { return mHoveredRow; }
    int GetCurrentRow() const { return mCurrentRow; }
    const std::vector<int>& GetDraggedRows() const { return mDraggedRows; }
    bool IsDragging() const { return mDragging; }

    // ---- Geometry ----
    int GetRowHeight() const;
    int GetRowAt(int y) const;
    int GetRowY(int row) const;
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    void ScrollToRow(int row);
    // The zoomable view that scrolls the list, once found (null before and without one).
    juce::Viewport* GetViewport() const { return mViewport; }
    const std::vector<int>& GetScrollOffsets() const { return mScrollOffsets; }
    int GetScrollRow() const { return mScrollRow; }
    bool IsReady() const { return mReady; }
    juce::Font GetRowFont() const;
    juce::Colour GetActiveTextColour() const { return mActiveTextColour; }
    juce::Colour GetHoverTextColour() const { return mHoverTextColour; }

    // ---- Overridable behaviour ----
    virtual void HandleRowClick(int kind);
    virtual bool IsRowSelectable(int row) const;
    virtual void NotifyDeleteRequested(const std::vector<int>& rows);
    virtual void NotifyRowEvent(int a, int b, bool c);
    virtual void NotifyRowClicked(int row, bool single);
    virtual void NotifySelectionChanged(const std::vector<int>& rows);
    virtual void NotifyHoveredRowChanged(int row);
    virtual void SelectRow(int row);
    virtual int GetColumnWidth(int column) const;
    virtual void AdjustRowColours(juce::Colour& text, juce::Colour& second, int row);
    virtual int GetMaxDragRows() const { return 128; }
    virtual void StartDrag(juce::DragAndDropContainer* container, const juce::Image& image, juce::Point<int> offset);

    // ---- JUCE and smart-component hooks ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void Show(const std::string& text) override;
    void timerCallback(int timerId) override;

protected:
    std::set<IListener*> mListeners;
    ISRows* mRows;
    bool mReady = false;
    std::vector<int> mSelection;
    int mHoveredRow = -1;
    int mCurrentRow = -1;
    int mClickedRow = -1;
    int mClickX = 0;

private:
    // Runs a callback's work; a throw is logged and the event dropped. False when it threw.
    bool Guarded(const char* what, const std::function<void()>& call);
    void OnMouseUp(const juce::MouseEvent& event);
    void OnMouseMove(const juce::MouseEvent& event);
    void OnMouseExit();
    void OnMouseDrag(const juce::MouseEvent& event);
    bool OnKeyPressed(const juce::KeyPress& key);
    bool CtrlDown() const;
    bool ShiftDown() const;
    void DeliverClick();
    void ClickNow();
    void FindViewport();
    void ApplyHeight();
    int DesignWidth() const;
    void StartMarquee();
    void SetScrollOffsets(int row, int value);
    void ResetScrollOffsets();
    void RepaintRow(int row);
    void ClearSelectionAndCurrent();
    juce::Image MakeDragImage(juce::Point<int> mouseDown, juce::Point<int>& offset) const;

    std::int64_t mLastClickTime;
    bool mPendingRightClick = false;
    bool mPendingDoubleClick = false;
    juce::Colour mHoverTextColour;
    juce::Colour mActiveTextColour;
    juce::Colour mGreyTextColour;
    juce::Colour mHoverBackgroundColour;
    juce::Colour mActiveBackgroundColour;
    std::string mFont;
    mutable std::optional<juce::Font> mFontCache; // mFont resolved once
    float mFontSize;
    float mRowHeight;
    float mPadding;
    bool mMultiSelection = true;
    bool mDeleteKeyEnabled = true;
    int mExtraRows = 1;
    std::vector<ResultListColumn> mColumns;
    juce::Viewport* mViewport = nullptr;
    bool mSuppressScroll = false;
    bool mTextScrolling = false;
    float mScrollPause = 500.0f;
    float mScrollTick = 30.0f;
    float mScrollMsPerPixel = 20.0f;
    float mScrollDuration = 0.0f;
    int mScrollDistance = 0;
    int mScrollRow = -1;
    float mScrollElapsed = 0.0f;
    std::vector<int> mScrollOffsets;
    std::string mNonClickableIcon;
    bool mWaitForDoubleClick = true;
    std::vector<int> mDraggedRows;
    bool mDragging = false;
    bool mDragEnabled = false;
    boost::signals2::signal<void()> mListChanged;
    boost::signals2::signal<void()> mListDoubleClicked;
    Clock mClock = &ResultList::SystemTicks;
    ModifierSource mModifiers;
};

} // namespace Velquin::JuceVelquinLib
