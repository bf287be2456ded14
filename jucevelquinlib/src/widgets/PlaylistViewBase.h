#pragma once
// The base of the playlist views: a vertical stack of row buttons grouped by playlist, each group a header
// row (the playlist's name, with a caret that folds the group) and one row per entry. It lays the rows out,
// draws their separators, keeps the selected rows (plain, Ctrl and Shift clicks), folds groups, can show
// one group alone, and drags the selected rows towards drop targets. What the rows mean, what a click or a
// menu does and what a drop does belong to the subclass.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/EditableButton.h"
#include "jucevelquinlib/src/widgets/IPresetDragSource.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// A row of a playlist view; a header row owns the caret button that folds its group. Renamed in place, it
// hands the typed name to its handler on Return instead of taking it as its text (the list rebuilds the
// rows from what the rename made); Escape and a lost focus end the edit without a rename.
class PlaylistRowButton : public EditableButton
{
public:
    using EditableButton::EditableButton;
    // Null for an entry row.
    Button* GetExpandButton() const { return mExpandButton; }
    void SetExpandButton(std::unique_ptr<Button> button);
    // The caret's side and left edge in pixels.
    void SetExpandGeometry(int x, int size);
    void SetRenameHandler(std::function<void(const std::string&)> handler) { mRenameHandler = std::move(handler); }
    // Return leaves the editor open (until the rows are rebuilt or it loses the focus).
    void SetStaysEditingAfterReturn(bool stays) { mStaysEditing = stays; }
    // Ends the edit: editor closed and disabled, no rename.
    void EndRenaming();
    // A row is a line of a list, not a face: all of it takes clicks, painted or not.
    bool hitTest(int x, int y) override { return juce::Component::hitTest(x, y); }

private:
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void RunGuarded(const char* what, const std::function<void()>& call);

    Button* mExpandButton = nullptr; // owned as the left child
    std::function<void(const std::string&)> mRenameHandler;
    bool mStaysEditing = false;
};

class PlaylistViewBase : public DeclarativeUI::SmartComponent,
                         public juce::DragAndDropTarget,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetDragSource
{
public:
    // The row geometry below is given for a GUI drawn four times as large as this product's, whose scale
    // is 1 at its largest size.
    static constexpr float kRowUnit = 0.25f;
    static constexpr int kHeaderHeight = 88;
    static constexpr int kEntryHeight = 72;
    static constexpr int kExpandSize = 72;
    static constexpr int kExpandCentre = 75;
    // The carets of a folded and an unfolded group.
    static constexpr char kFoldedGlyph[] = "\xEF\x83\x9A";   // U+F0DA
    static constexpr char kUnfoldedGlyph[] = "\xEF\x83\x97"; // U+F0D7

    explicit PlaylistViewBase(const std::string& name);
    ~PlaylistViewBase() override;

    // "item-hover-color", "text-color-active", "separator-color", "children-offset-x" and a button's icon
    // attributes (element first, then its predefined style). Throws CException on a bad value.
    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    virtual void ClearRows();
    virtual bool IsRowSelected(std::int32_t row) const;
    // Names the list; the description of its drags.
    virtual std::string GetListName() const = 0;
    // A plain left click on an entry row that did not move.
    virtual void OnRowActivated(std::int32_t row) {}
    // A right click on a row.
    virtual void ShowRowMenu(DeclarativeUI::SmartComponent* row) {}

    // Takes the row, listens to it and styles it; a header starts a new group.
    void AddRow(std::unique_ptr<PlaylistRowButton> row, bool startsGroup);
    // False for a group out of range.
    bool UpdateGroupVisibility(std::int32_t group);
    bool ToggleGroup(std::int32_t group);
    void UpdateRowColours();
    void ApplyFilter();

    // --- The rows.
    std::int32_t GetRowCount() const { return static_cast<std::int32_t>(mRows.size()); }
    PlaylistRowButton* GetRow(std::int32_t row) const;
    std::int32_t IndexOfRow(const juce::Component* row) const;
    bool IsHeaderRow(std::int32_t row) const;
    // The row of group g's header; -1 for a bad g.
    std::int32_t GetHeaderRow(std::int32_t group) const;
    // The group that holds the row; -1 for a bad row.
    std::int32_t GetGroupOfRow(std::int32_t row) const;
    std::int32_t GetGroupCount() const { return static_cast<std::int32_t>(mGroupSizes.size()); }
    std::vector<bool>& GroupBits() { return mGroupExpanded; }
    const std::set<std::int32_t>& GetSelectedRows() const { return mSelectedRows; }
    std::int32_t GetAnchorRow() const { return mAnchorRow; }
    std::int32_t GetFilterGroup() const { return mFilterGroup; }
    juce::Colour GetItemHoverColour() const { return mItemHoverColour; }
    juce::Colour GetActiveTextColour() const { return mActiveTextColour; }
    // The row scale: the view's scale in row units.
    float RowScale() const { return GetScale() * kRowUnit; }

    // --- Overrides.
    void UpdateChildrenBounds() override;
    void PaintOverlay(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void itemDragEnter(const SourceDetails&) override {}
    void itemDragMove(const SourceDetails&) override {}
    void itemDragExit(const SourceDetails&) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }
    int GetDraggedPresetCount() const override;

protected:
    // Replaces the selection and the anchor, tells "SelectionChanged" and recolours.
    void SetSelection(std::set<std::int32_t> rows, std::int32_t anchor);
    // "SelectionChanged" with the selection's size, mNotifying set meanwhile.
    void NotifySelectionChanged();
    void ClearSelectionSilently();
    std::set<std::int32_t>& SelectedRows() { return mSelectedRows; }
    void SetAnchorRow(std::int32_t row) { mAnchorRow = row; }

private:
    void ApplyRowStyle(PlaylistRowButton& row, bool isHeader);
    // Paints the selected rows one below the other, 70 % opaque.
    juce::Image BuildDragImage(std::int32_t draggedRow, int& draggedTop) const;

    bool mInLayout = false;
    std::vector<std::unique_ptr<PlaylistRowButton>> mRows;
    std::vector<std::uint64_t> mGroupSizes;
    std::vector<bool> mGroupExpanded;
    std::int32_t mFilterGroup = -1;
    std::set<std::int32_t> mSelectedRows;
    std::int32_t mAnchorRow = -1;
    juce::Colour mItemHoverColour{0u};
    juce::Colour mActiveTextColour{0u};
    juce::Colour mSeparatorColour{0u};
    std::unique_ptr<Button::TextAttribute> mRowIconAttributes;
    std::int32_t mChildrenOffsetX = 0;
    boost::signals2::signal<void(int)> mSelectionChanged;
    bool mNotifying = false;
};

} // namespace Velquin::JuceVelquinLib
