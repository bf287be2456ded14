/*
 * Keeps the rows of a grouped list in one flat vector and derives a row's role from its index, by
 * summing the group sizes that AddRow records. Clicks and drags on rows arrive through the
 * listener callbacks, change the selected set and the anchor, emit the selection signal and then
 * recolour the rows. Folding and filtering only switch row visibility; the layout pass then stacks
 * the visible rows and sets the view's own height from them. Row indices are the shared currency
 * of selection, anchor and groups, so they hold only until the rows are cleared.
 */
#include "jucevelquinlib/src/widgets/PlaylistViewBase.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Entry rows draw their text at this share of the view's text alpha.
constexpr float kEntryTextAlpha = 0.6f;
// Applied on top of the scaled row font, and to header rows only.
constexpr float kHeaderFontShare = 0.82f;
constexpr float kDragImageAlpha = 0.7f;
// The pointer must move farther than this many pixels, so a press that trembles a little is still
// a click.
constexpr int kDragThreshold = 6;
// The least height the layout gives the view, reached when no row is visible.
constexpr int kMinimumHeight = 10;
constexpr char kCaretFont[] = "fontawesome-webfont.ttf";

} // namespace

// ---- Rows ----

void PlaylistRowButton::SetExpandButton(std::unique_ptr<Button> button)
{
    // The raw pointer is read before the move because the parameter is null afterwards. Passing
    // null leaves the row without a caret, and the layout then treats it as an entry.
    mExpandButton = button.get();
    mLeftChild = std::move(button);
    if (mExpandButton != nullptr)
        addAndMakeVisible(mExpandButton);
    UpdateChildrenBounds();
}

// Only stores the two numbers and lays nothing out; the view's layout calls it before it sets the
// row's bounds.
void PlaylistRowButton::SetExpandGeometry(int x, int size)
{
    mLeftChildX = x;
    mChildSize = size;
}

void PlaylistRowButton::EndRenaming()
{
    // Makes repeated calls harmless, for instance when the focus is reported lost after Escape has
    // already closed the editor.
    if (!IsEditing())
        return;
    // Closing the editor can run callbacks that may delete this row; the two setters below are
    // then skipped.
    const juce::Component::BailOutChecker alive(this);
    StopEditing();
    if (alive.shouldBailOut())
        return;
    SetToggleState(false);
    SetEditable(false);
}

void PlaylistRowButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    RunGuarded("Return", [&] {
        if (!IsEditing())
            return;
        // The text is copied out first, because the handler may rebuild the rows and take the
        // editor with them.
        const std::string typed = editor.getText().toStdString();
        const juce::Component::BailOutChecker alive(this);
        // If the handler throws, the rest of the lambda is skipped and the editor stays open with
        // the typed text.
        if (mRenameHandler)
            mRenameHandler(typed);
        // The liveness test has to come first: mStaysEditing belongs to a row the handler may have
        // deleted.
        if (!alive.shouldBailOut() && !mStaysEditing)
            EndRenaming();
    });
}

void PlaylistRowButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    RunGuarded("Escape", [&] { EndRenaming(); });
}

void PlaylistRowButton::textEditorFocusLost(juce::TextEditor&)
{
    RunGuarded("focus lost", [&] { EndRenaming(); });
}

// Runs an editor callback so that a std::exception ends in the log instead of unwinding into
// JUCE's event dispatch. The `what` text names the event in that log line.
void PlaylistRowButton::RunGuarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Playlist row ", getName().toStdString(), " ", what, ": ", e.what());
    }
}

// ---- The view ----

PlaylistViewBase::PlaylistViewBase(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    // The rows' fonts follow the view's scale, not its height.
    mFontFollowsSize = false;
    RegisterSignal("SelectionChanged", &mSelectionChanged);
    // The group is stored even when it is out of range; ApplyFilter then changes nothing, so the
    // rows keep the visibility they had.
    RegisterSlot<void(int)>("FilterPlaylist", [this](int group) {
        mFilterGroup = group;
        ApplyFilter();
    });
    RegisterSlot<void()>("ResetSelection", [this] {
        // A listener that answers SelectionChanged with this slot would otherwise wipe the very
        // selection being announced.
        if (mNotifying)
            return;
        ClearSelectionSilently();
        UpdateRowColours();
    });
}

PlaylistViewBase::~PlaylistViewBase()
{
    // The rows are members and are destroyed only after this body, so they are detached while the
    // listener is still whole.
    for (auto& row : mRows)
        row->RemoveListener(this);
}

void PlaylistViewBase::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // An attribute found neither on the element nor in its style leaves the member as it was, so
    // the defaults survive.
    auto colour = [&](const char* name, juce::Colour& member) {
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style))
            member = AColour::GetColourFromAttribute(attribute, context);
    };
    colour("item-hover-color", mItemHoverColour);
    colour("text-color-active", mActiveTextColour);
    colour("separator-color", mSeparatorColour);
    mChildrenOffsetX = UIBuilderUtils::GetOptionalIntAttribute("children-offset-x", node, style, mChildrenOffsetX,
                                                               context);
    // Kept for later: ApplyRowStyle applies it to a row as it is added, so the attributes must be
    // read before the rows are built.
    mRowIconAttributes = std::make_unique<Button::TextAttribute>(Button::GetIconAttribute(node, context));
}

PlaylistRowButton* PlaylistViewBase::GetRow(std::int32_t row) const
{
    // Out-of-range indices, including the -1 that the lookups return, give null.
    return row >= 0 && row < GetRowCount() ? mRows[static_cast<std::size_t>(row)].get() : nullptr;
}

// Compares addresses in list order; a component that is not a row of this view gives -1.
std::int32_t PlaylistViewBase::IndexOfRow(const juce::Component* row) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].get() == row)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t PlaylistViewBase::GetHeaderRow(std::int32_t group) const
{
    if (group < 0 || group >= GetGroupCount())
        return -1;
    // A group takes one row for its header plus one per entry. With sizes 3, 0 and 2 the headers
    // are rows 0, 4 and 5: for group 2 the sum is (3 + 1) + (0 + 1) = 5.
    std::uint64_t row = 0;
    for (std::int32_t g = 0; g < group; ++g)
        row += mGroupSizes[static_cast<std::size_t>(g)] + 1;
    return static_cast<std::int32_t>(row);
}

std::int32_t PlaylistViewBase::GetGroupOfRow(std::int32_t row) const
{
    std::uint64_t header = 0;
    for (std::size_t g = 0; g < mGroupSizes.size(); ++g)
    {
        // Groups are tested from the top, so an upper bound is enough. With sizes 3, 0 and 2, row
        // 4 fails 4 <= 3 and passes 4 <= 4 + 0, which gives group 1; row 8 lies past the last
        // bound of 7 and gives -1.
        if (row >= 0 && static_cast<std::uint64_t>(row) <= header + mGroupSizes[g])
            return static_cast<std::int32_t>(g);
        header += mGroupSizes[g] + 1;
    }
    return -1;
}

bool PlaylistViewBase::IsHeaderRow(std::int32_t row) const
{
    // Walks the same running sum as GetHeaderRow and compares the row with each header position;
    // with sizes 3, 0 and 2 only rows 0, 4 and 5 match.
    std::uint64_t header = 0;
    for (std::uint64_t size : mGroupSizes)
    {
        if (static_cast<std::uint64_t>(row) == header)
            return row >= 0;
        header += size + 1;
    }
    return false;
}

// The row's index is its position in the order of the calls, so a header has to be added before
// its entries. The first row must start a group: entries ahead of it are counted in no group and
// would shift the computed header positions. The fold bits are not extended here; they are reached
// through GroupBits().
void PlaylistViewBase::AddRow(std::unique_ptr<PlaylistRowButton> row, bool startsGroup)
{
    PlaylistRowButton& added = *row;
    addAndMakeVisible(added);
    added.AddListener(this);
    ApplyRowStyle(added, startsGroup);
    mRows.push_back(std::move(row));
    if (startsGroup)
        mGroupSizes.push_back(0);
    else if (!mGroupSizes.empty())
        ++mGroupSizes.back();
}

void PlaylistViewBase::ApplyRowStyle(PlaylistRowButton& row, bool isHeader)
{
    if (mRowIconAttributes && !mRowIconAttributes->iconText.empty())
        row.SetTextAttributes(*mRowIconAttributes);
    row.SetFont(GetEffectiveFont());
    const juce::Colour text = GetTextColour();
    // The share multiplies the alpha the text colour already has: a text alpha of 0.5 gives
    // entries 0.3.
    row.SetForegroundColour(isHeader ? text : text.withMultipliedAlpha(kEntryTextAlpha));
    row.setVisible(true);
    // A header that already has a caret keeps it; the rest of the method builds one.
    if (!isHeader || row.GetExpandButton() != nullptr)
        return;
    auto caret = std::make_unique<Button>(row.getName().toStdString() + " expand", true);
    Button::ToggleAttribute look;
    // The unfolded glyph belongs to the toggled-on state and the folded one, set as plain text
    // below, to the off state. A new header therefore shows as folded until UpdateGroupVisibility
    // sets its toggle.
    look.textOn = kUnfoldedGlyph;
    look.textColourOn = text;
    Button::SetToggleAttributes(caret.get(), look);
    // Set before the icon font is tried, so a failure there leaves this font in place.
    caret->SetFont(row.GetEffectiveFont());
    // The carets are glyphs of the icon font; without it the row's font draws them.
    try
    {
        caret->SetFontByName(kCaretFont);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "Playlist carets: ", e.what());
    }
    caret->SetText(kFoldedGlyph);
    caret->SetForegroundColour(text);
    caret->SetHoverColour(juce::Colours::transparentBlack);
    // The header's own click tests the position instead.
    caret->setInterceptsMouseClicks(false, false);
    row.SetExpandButton(std::move(caret));
}

// Drops the rows and everything indexed by them. The fold bits and the filter group are kept, so a
// rebuilt list can take them up again. The signal reports 0 even if nothing was selected before.
void PlaylistViewBase::ClearRows()
{
    for (auto& row : mRows)
    {
        row->RemoveListener(this);
        removeChildComponent(row.get());
    }
    mRows.clear();
    mSelectedRows.clear();
    mGroupSizes.clear();
    mAnchorRow = -1;
    // An emptied view shrinks back to its least height.
    UpdateChildrenBounds();
    mNotifying = true;
    // A scope guard, so the flag is cleared even when a handler throws; a flag left set would make
    // ResetSelection do nothing from then on.
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mNotifying};
    mSelectionChanged(0);
    repaint();
}

bool PlaylistViewBase::IsRowSelected(std::int32_t row) const
{
    return mSelectedRows.count(row) != 0;
}

// ---- Groups ----

bool PlaylistViewBase::UpdateGroupVisibility(std::int32_t group)
{
    // The group needs both its rows and a fold bit; the two vectors are filled separately and may
    // differ in length.
    if (group < 0 || group >= GetGroupCount() || static_cast<std::size_t>(group) >= mGroupExpanded.size())
        return false;
    const bool expanded = mGroupExpanded[static_cast<std::size_t>(group)];
    const std::int32_t header = GetHeaderRow(group);
    const auto size = static_cast<std::int32_t>(mGroupSizes[static_cast<std::size_t>(group)]);
    // Hidden entries keep their index and stay selected if they were. With sizes 3, 0 and 2, group
    // 2 has its header at 5 and this loop covers rows 6 and 7.
    for (std::int32_t row = header + 1; row <= header + size; ++row)
        if (PlaylistRowButton* entry = GetRow(row))
            entry->setVisible(expanded);
    if (PlaylistRowButton* row = GetRow(header))
        if (Button* caret = row->GetExpandButton())
            caret->SetToggleState(expanded);
    // Has to follow the visibility changes, since the layout gives height to visible rows only.
    UpdateChildrenBounds();
    repaint();
    return true;
}

bool PlaylistViewBase::ToggleGroup(std::int32_t group)
{
    // Also rejects the -1 that GetGroupOfRow gives for a bad row.
    if (group < 0 || static_cast<std::size_t>(group) >= mGroupExpanded.size())
        return false;
    // The bit flips even if the group has no rows at the moment; the result is then false but the
    // new state is kept.
    mGroupExpanded[static_cast<std::size_t>(group)] = !mGroupExpanded[static_cast<std::size_t>(group)];
    return UpdateGroupVisibility(group);
}

// Hides the headers and shows the entries of the chosen group whatever its fold bit says. AddRow
// makes rows visible, so after a rebuild this must run again for the list to stay filtered.
void PlaylistViewBase::ApplyFilter()
{
    // A negative group means no filter, and the present visibility is left alone.
    if (mFilterGroup < 0 || mFilterGroup >= GetGroupCount())
        return;
    for (std::int32_t g = 0; g < GetGroupCount(); ++g)
    {
        const std::int32_t header = GetHeaderRow(g);
        GetRow(header)->setVisible(false);
        const auto size = static_cast<std::int32_t>(mGroupSizes[static_cast<std::size_t>(g)]);
        for (std::int32_t row = header + 1; row <= header + size; ++row)
            GetRow(row)->setVisible(g == mFilterGroup);
    }
    UpdateChildrenBounds();
}

void PlaylistViewBase::UpdateRowColours()
{
    for (std::int32_t i = 0; i < GetRowCount(); ++i)
    {
        PlaylistRowButton& row = *GetRow(i);
        // Goes through the virtual IsRowSelected, so a subclass can decide what is highlighted.
        row.SetAttribute("bg-color", IsRowSelected(i) ? mItemHoverColour : mBackgroundColour);
        row.SetHoverColour(mItemHoverColour);
        // With a fully transparent hover colour there is nothing to show under the mouse, so the
        // repaints are saved.
        row.setRepaintsOnMouseActivity(mItemHoverColour.getAlpha() != 0);
        row.repaint();
    }
}

// ---- Layout and drawing ----

void PlaylistViewBase::UpdateChildrenBounds()
{
    // The setSize call at the end can lead back into this method; the flag stops that from
    // recursing.
    if (mInLayout)
        return;
    SmartComponent::UpdateChildrenBounds();
    mInLayout = true;
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mInLayout};
    const float s = RowScale();
    const int x = static_cast<int>(GetScale() * static_cast<float>(mChildrenOffsetX));
    const juce::Font font = GetEffectiveFont();
    int y = 0;
    for (auto& row : mRows)
    {
        // A header is told by its caret here, not by the group sizes.
        const bool header = row->GetExpandButton() != nullptr;
        // At scale 1 the row scale is 0.25, which makes a header 88 * 0.25 = 22 pixels high and an
        // entry 72 * 0.25 = 18.
        const int height = static_cast<int>(s * static_cast<float>(header ? kHeaderHeight : kEntryHeight));
        juce::Font rowFont = font.withHeight(font.getHeight() * GetScale());
        if (header)
        {
            const int size = static_cast<int>(s * kExpandSize);
            // The centre less half the side gives the left edge: at scale 1 that is 18.75 - 9 =
            // 9.75, cut to 9, for a caret 18 pixels wide.
            row->SetExpandGeometry(static_cast<int>(s * kExpandCentre - 0.5f * s * kExpandSize), size);
            rowFont = rowFont.withHeight(rowFont.getHeight() * kHeaderFontShare);
        }
        row->SetFont(rowFont);
        row->setBounds(x, y, std::max(0, getWidth() - x), height);
        // A hidden row gets bounds too but does not advance y, so the next visible row takes the
        // same place.
        if (row->isVisible())
            y += height;
    }
    // The width is given from outside and kept; only the height follows the rows.
    setSize(getWidth(), std::max(kMinimumHeight, y));
    repaint();
}

void PlaylistViewBase::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    const int t = std::max(1, static_cast<int>(GetScale()));
    const int x = static_cast<int>(GetScale() * static_cast<float>(mChildrenOffsetX));
    g.setColour(mSeparatorColour);
    for (const auto& row : mRows)
        if (row->isVisible())
            g.fillRect(x, row->getBottom() - t, std::max(0, getWidth() - x), t);
}

// ---- Selection ----

void PlaylistViewBase::NotifySelectionChanged()
{
    mNotifying = true;
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mNotifying};
    // The count includes selected header rows, unlike GetDraggedPresetCount.
    mSelectionChanged(static_cast<int>(mSelectedRows.size()));
}

void PlaylistViewBase::SetSelection(std::set<std::int32_t> rows, std::int32_t anchor)
{
    // Both members change before the signal, so a handler that asks for the selection sees the new
    // one.
    mSelectedRows = std::move(rows);
    mAnchorRow = anchor;
    NotifySelectionChanged();
    UpdateRowColours();
}

// Leaves the rows in their old colours; the caller has to follow with UpdateRowColours.
void PlaylistViewBase::ClearSelectionSilently()
{
    mSelectedRows.clear();
    mAnchorRow = -1;
}

void PlaylistViewBase::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    const std::int32_t a = IndexOfRow(component);
    if (a < 0)
        return;
    PlaylistRowButton* row = GetRow(a);
    const juce::ModifierKeys mods = event.mods;
    const bool right = mods.isPopupMenu();
    Button* caret = row->GetExpandButton();
    // The caret's bounds are relative to the row, so the event is converted to row coordinates
    // first. A click on the caret leaves the selection alone.
    const bool onCaret =
        caret != nullptr && caret->getBounds().contains(event.getEventRelativeTo(row).getPosition());
    bool plain = false;
    if (!onCaret)
    {
        // Without an anchor, Shift has no range to span and the click is handled as a Ctrl or
        // plain one.
        if (mods.isShiftDown() && mAnchorRow >= 0)
        {
            if (!mods.isCommandDown())
                mSelectedRows.clear();
            // The range is inclusive and runs either way: anchor 5 and a click on 2 select rows 2
            // to 5. Rows hidden in folded groups lie between the indices and are selected too.
            for (std::int32_t r = std::min(mAnchorRow, a); r <= std::max(mAnchorRow, a); ++r)
                mSelectedRows.insert(r);
            mAnchorRow = a;
        }
        else if (mods.isCommandDown())
        {
            // Ctrl toggles the row, but a right click never removes it, so the menu opens with the
            // row selected.
            if (!IsRowSelected(a) || right)
            {
                mSelectedRows.insert(a);
                mAnchorRow = a;
            }
            else
            {
                mSelectedRows.erase(a);
                // With the anchor gone, the next Shift click cannot start a range from a row that
                // was just deselected.
                mAnchorRow = -1;
            }
        }
        else
        {
            plain = true;
            // A right click inside the selection keeps all of it, so a menu can act on several
            // rows; elsewhere the clicked row replaces it.
            if (!(right && IsRowSelected(a)))
                mSelectedRows = {a};
            mAnchorRow = a;
        }
        // Handlers of the signal may delete the view; the recolouring and the menu, fold or
        // activation below are then skipped.
        const juce::Component::BailOutChecker alive(this);
        NotifySelectionChanged();
        if (alive.shouldBailOut())
            return;
        UpdateRowColours();
    }
    // Comes before the caret test, so a right click on the caret opens the menu and does not fold
    // the group.
    if (right)
    {
        ShowRowMenu(row);
        return;
    }
    if (onCaret)
    {
        ToggleGroup(GetGroupOfRow(a));
        return;
    }
    if (plain && caret == nullptr && !event.mouseWasDraggedSinceMouseDown())
        OnRowActivated(a);
}

// ---- Dragging ----

int PlaylistViewBase::GetDraggedPresetCount() const
{
    // Only entries count: with rows 0, 1 and 2 selected and row 0 a header, the result is 2.
    // Indices beyond the last row are passed over.
    int count = 0;
    const std::int32_t total = GetRowCount();
    for (std::int32_t row : mSelectedRows)
        if (row < total && !IsHeaderRow(row))
            ++count;
    return count;
}

// Sums the heights of the selected rows, then paints them into one image as wide as the dragged
// row, which must exist. draggedTop receives the dragged row's offset in that image: with 18-pixel
// rows 1, 2 and 4 selected and 4 dragged, the image is 54 high and the offset 36.
juce::Image PlaylistViewBase::BuildDragImage(std::int32_t draggedRow, int& draggedTop) const
{
    const PlaylistRowButton* dragged = GetRow(draggedRow);
    int height = 0;
    for (std::int32_t row : mSelectedRows)
        if (const PlaylistRowButton* selected = GetRow(row))
            height += selected->getHeight();
    juce::Image image(juce::Image::ARGB, std::max(1, dragged->getWidth()), std::max(1, height), true);
    juce::Graphics g(image);
    int y = 0;
    draggedTop = 0;
    for (std::int32_t row : mSelectedRows)
    {
        PlaylistRowButton* selected = GetRow(row);
        if (selected == nullptr)
            continue;
        if (row == draggedRow)
            draggedTop = y;
        // Restores the origin after a row is painted; setOrigin is relative to the current one, so
        // the offsets would otherwise add up.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(0, y);
        selected->paintEntireComponent(g, false);
        y += selected->getHeight();
    }
    image.multiplyAllAlphas(kDragImageAlpha);
    return image;
}

void PlaylistViewBase::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (event.getDistanceFromDragStart() <= kDragThreshold)
        return;
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while the mouse moves, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const std::int32_t b = IndexOfRow(component);
    if (b < 0)
        return;
    // Dragging an unselected row selects it first, alone or, with Ctrl held, together with the
    // rest, so the image shows what is dragged.
    if (!IsRowSelected(b))
    {
        if (!event.mods.isCommandDown())
            mSelectedRows.clear();
        mSelectedRows.insert(b);
        mAnchorRow = b;
        const juce::Component::BailOutChecker alive(this);
        NotifySelectionChanged();
        if (alive.shouldBailOut())
            return;
        UpdateRowColours();
    }
    int top = 0;
    const juce::Image image = BuildDragImage(b, top);
    const juce::Point<int> pointer = event.getEventRelativeTo(GetRow(b)).getPosition();
    // The image's corner relative to the mouse, chosen so the grabbed row stays under the pointer:
    // a grab at (40, 5) in a row whose top is 36 gives (-40, -41).
    const juce::Point<int> offset(-pointer.x, -(top + pointer.y));
    // The view, not the row, is the drag source, and the drag is not offered to windows outside
    // the application.
    container->startDragging(juce::String(GetListName()), this, juce::ScaledImage(image), false, &offset);
}

} // namespace Velquin::JuceVelquinLib
