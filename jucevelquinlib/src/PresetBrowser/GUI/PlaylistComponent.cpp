/*
 * Shows the playlists of a PlaylistController as one flat list of rows, a header followed by its
 * presets, and turns clicks, keys, menu choices and drops into calls on that controller. A row's
 * number doubles as the controller's entry index, so RebuildRows makes the rows afresh whenever
 * the playlists are reloaded, and the colours, the selection and the open groups follow the
 * controller's notifications. Edits that may rebuild the rows are mostly posted to the message
 * loop, so that they run after the event of the row that asked for them. Because row numbers go
 * stale on a rebuild, deferred work compares a generation counter or looks its target up again by
 * path or name.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <algorithm>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

// Product index 1 calls a playlist a song: with plural set the result is "Songs" there and
// "Playlists" for any other index.
std::string GetPlaylistLabel(bool plural)
{
    return std::string(GetCurrentProductIndex() == 1 ? "Song" : "Playlist") + (plural ? "s" : "");
}

namespace BrowserViews {

namespace {

// Keeps its leading dot, because it is compared with juce::File::getFileExtension, which returns
// the dot too. File patterns are made by putting a star in front.
constexpr char kPlaylistExtension[] = ".pelplaylist";
constexpr char kHeaderHelp[] = "Drag & Drop presets from the presets list";
constexpr float kEntryTextAlpha = 0.6f;

// Command ids of the row menu. None may be 0, which is what the menu answers when it is dismissed
// without a choice.
enum MenuId : int
{
    kCopyId = 2,
    kPasteId = 3,
    kDeleteId = 4,
    kDuplicateId = 5,
    kSaveAsPresetId = 6,
    kExportId = 7,
};

// Searches depth first: a child is tested before its own descendants, and those before the next
// sibling, so with duplicate names the first in that order wins. The parent itself is not tested.
// Returns null when nothing matches.
juce::Component* FindByName(juce::Component& parent, const std::string& name)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (child->getName().toStdString() == name)
            return child;
        if (juce::Component* found = FindByName(*child, name))
            return found;
    }
    return nullptr;
}

// Full path with forward slashes on every platform, so C:\a\b becomes C:/a/b.
std::string Generic(const juce::File& file)
{
    return file.getFullPathName().replaceCharacter('\\', '/').toStdString();
}

} // namespace

// ---- Rows ----

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& name, const Playlist& playlist,
                                                 PlaylistComponent& owner)
    : PlaylistRowButton(name, false)
    , mPlaylistIdx(playlist.mIdx)
    , mPlaylistName(playlist.mName)
    , mItems(playlist.mItems)
    , mOwner(owner)
{
    SetEditRestrictions(PlaylistComponent::kPlaylistNameLength, kNameCharacters);
    // The row hands over the playlist index it was built with. That index holds until the next
    // rebuild, which replaces the row as well.
    SetRenameHandler([this](const std::string& text) { mOwner.PlaylistButtonTextValidated(mPlaylistIdx, text); });
}

PresetsDetailComponent::PresetsDetailComponent(const std::string& name, const PlaylistItem& item,
                                               std::int32_t playlist, PlaylistComponent& owner)
    : PlaylistRowButton(name, false)
    , mPresetIdx(item.mNumber)
    , mPath(item.mFilePath)
    , mPresetName(item.mName)
    , mOwner(owner)
    , mPlaylistIdx(playlist)
{
    SetEditRestrictions(PlaylistComponent::kPresetNameLength, kNameCharacters);
    // Passes the row itself, from which RenamePresetRow reads the playlist and preset indices
    // before it defers the work.
    SetRenameHandler([this](const std::string& text) { mOwner.RenamePresetRow(*this, text); });
    SetStaysEditingAfterReturn(true);
}

// ---- Construction and wiring ----

PlaylistComponent::PlaylistComponent(const std::string& name, IPresetManager* presetManager, std::int32_t viewIndex)
    : PlaylistViewBase(name)
    , mPresetManager(presetManager)
    , mViewIndex(viewIndex)
    , mDraggingLine(std::make_unique<SmartComponent>(name + "_DraggingLine"))
{
    // Checked before any signal, slot or child is set up, so a view made too early fails at once
    // instead of running without its browser controller.
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    RegisterSignal("ItemDropped", &mItemDroppedSignal);
    RegisterSignal("PlaylistAdded", &mPlaylistAddedSignal);
    RegisterSlot<void()>("CreateNewPlaylist", [this] { CreateNewPlaylist(); });
    RegisterSlot<void()>("DeleteCurrent", [this] { DeleteCurrentSelection(); });
    // addChildComponent leaves the line hidden until something shows it, whereas addAndMakeVisible
    // would display it straight away.
    addChildComponent(mDraggingLine.get());
    // The line lies over the rows, so it lets mouse events through to whatever is beneath it.
    mDraggingLine->setInterceptsMouseClicks(false, false);
    // Without keyboard focus JUCE would not deliver key presses here, and keyPressed would not see
    // the arrows or the shortcuts.
    setWantsKeyboardFocus(true);
}

PlaylistComponent::~PlaylistComponent()
{
    // The controller keeps a pointer to each view added to it, so the view must sign off before it
    // goes.
    if (mPlaylistController != nullptr)
        mPlaylistController->RemoveView(this);
    mPlaylistController = nullptr;
}

void PlaylistComponent::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    PlaylistViewBase::ReadAttributes(node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // An optional attribute, looked up in the node and its predefined style. When neither has it,
    // the line keeps its colour.
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("dragging-line-color", node, style))
        mDraggingLine->SetAttribute("bg-color", AColour::GetColourFromAttribute(colour, context));
}

// Swaps the controller this view listens to. The view leaves the old one before it joins the new
// one, so it is not registered with two at once. Passing null just detaches: the existing rows
// stay on screen, and the handlers that test the controller do nothing from then on.
void PlaylistComponent::AttachController(PlaylistController* controller)
{
    if (mPlaylistController != nullptr)
    {
        mPlaylistController->RemoveView(this);
        mPlaylistController = nullptr;
    }
    mPlaylistController = controller;
    if (controller == nullptr)
        return;
    controller->AddView(this);
    // A controller that loaded its file before this view joined is asked to announce it again,
    // since the view missed the first notice.
    if (controller->IsInitializedFromFile())
        controller->NotifyPlaylistsReady();
    RebuildRows();
}

// Finds the shared popups and the pane once the whole component tree exists, because they live
// outside this component. View 0 alone does this; views with another index return early without
// looking them up, which is why other methods test these pointers for null.
void PlaylistComponent::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    if (mViewIndex != 0)
        return;
    setVisible(true);
    // A null root gives null for every lookup, which then ends in the exception of the first
    // mandatory component. The dynamic_cast treats a component with the right name but another
    // type as not found too.
    auto find = [&](const char* name) { return root != nullptr ? FindByName(*root, name) : nullptr; };
    mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    mSavePopup = dynamic_cast<PresetSavePopup*>(find("PresetSavePopup"));
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found");
    mViewport = dynamic_cast<ZoomableComponent*>(find("Playlists Zoomable"));
    if (mViewport == nullptr)
        throw std::runtime_error("Mandatory component Playlist Zoomable not found");
    mFoldButton = dynamic_cast<Button*>(find("Fold Playlists Filter"));
    if (mFoldButton == nullptr)
        throw std::runtime_error("Mandatory component Fold Playlists Filter not found");
    // The button stays disabled until the playlists are loaded. If that has not happened yet,
    // OnPlaylistsReady enables it later. The button and the pane both start out closed, so that
    // they agree.
    mFoldButton->setEnabled(mPlaylistController != nullptr && mPlaylistController->IsInitializedFromFile());
    mFoldButton->SetToggleState(false);
    mViewport->setVisible(false);
}

// ---- The pane ----

bool PlaylistComponent::IsListShowing() const
{
    return mViewport != nullptr && mViewport->isVisible();
}

void PlaylistComponent::SetListVisible(bool visible)
{
    if (mViewport != nullptr)
        mViewport->setVisible(visible);
}

void PlaylistComponent::SetExpanderOpen(bool open)
{
    // Quietly: the button's own signal is what opens the pane.
    if (mFoldButton != nullptr)
        mFoldButton->SetToggleState(open, false);
}

// ---- Rows ----

const PlaylistListEntry* PlaylistComponent::EntryOfRow(std::int32_t row) const
{
    // Row i is entry i of the controller. The pointer refers into the controller's vector, so use
    // it at once and copy what must outlive a change of the playlists.
    if (mPlaylistController == nullptr || row < 0)
        return nullptr;
    const std::vector<PlaylistListEntry>& entries = mPlaylistController->GetEntries();
    return static_cast<std::size_t>(row) < entries.size() ? &entries[static_cast<std::size_t>(row)] : nullptr;
}

// Finds the row of a playlist's header, or -1 without a controller or a match. With playlists of 2
// and 3 presets the entries are header 0, presets 1 and 2, header 3, presets 4 to 6, so playlist 1
// gives 3.
std::int32_t PlaylistComponent::HeaderRowOf(std::int32_t playlist) const
{
    if (mPlaylistController == nullptr)
        return -1;
    const std::vector<PlaylistListEntry>& entries = mPlaylistController->GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mIsHeader && entries[i].mPlaylistIdx == playlist)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t PlaylistComponent::PresetCount(std::int32_t playlist) const
{
    const std::vector<Playlist>& playlists = mPlaylistController->GetPlaylists();
    // An index outside the list counts as an empty playlist, so callers can pass -1.
    if (playlist < 0 || static_cast<std::size_t>(playlist) >= playlists.size())
        return 0;
    return static_cast<std::int32_t>(playlists[static_cast<std::size_t>(playlist)].mItems.size());
}

void PlaylistComponent::ClearRows()
{
    // The clipboard holds row numbers, not presets. Once the rows are gone the numbers would point
    // at other entries, so it is emptied with them.
    mClipboard.clear();
    PlaylistViewBase::ClearRows();
}

bool PlaylistComponent::IsRowSelected(std::int32_t row) const
{
    // The drop highlight makes a row look selected without putting it in the selection set, so
    // commands that read GetSelectedRows leave it alone.
    return row == mDropHighlightRow || PlaylistViewBase::IsRowSelected(row);
}

// Recreates all rows from the controller's playlists in entry order, a header and then its items,
// which is what keeps row numbers and entry indices equal. Every row object is replaced, so no row
// pointer may be kept across this call.
void PlaylistComponent::RebuildRows()
{
    if (mPlaylistController == nullptr)
        return;
    ClearRows();
    // Menus, double clicks and new playlists remember this number and drop their deferred work if
    // it has moved on, since their row numbers then mean something else.
    ++mGeneration;
    const std::string name = getName().toStdString();
    // Reads the row count while the row is being made, so each name ends in that row's own index:
    // the first one ends in _Item_0.
    auto rowName = [&] { return name + "_Item_" + std::to_string(GetRowCount()); };
    std::vector<bool>& bits = GroupBits();
    for (const Playlist& playlist : mPlaylistController->GetPlaylists())
    {
        auto header = std::make_unique<PlaylistDetailComponent>(rowName(), playlist, *this);
        header->SetText(mPlaylistController->GetPlaylistTitle(playlist.mIdx));
        AddRow(std::move(header), true);
        // One bit per playlist tells whether its group is open. Existing bits are kept and a
        // playlist beyond the end starts open: with a single false bit and two playlists, the
        // first stays closed and the second gets true.
        if (playlist.mIdx >= 0 && static_cast<std::size_t>(playlist.mIdx) >= bits.size())
            bits.push_back(true);
        for (const PlaylistItem& item : playlist.mItems)
        {
            auto row = std::make_unique<PresetsDetailComponent>(rowName(), item, playlist.mIdx, *this);
            row->SetText(mPlaylistController->GetPlaylistItemTitle(playlist.mIdx, item.mNumber));
            AddRow(std::move(row), false);
        }
    }
    // Comes before the visibility pass because it may open the group of the current entry, setting
    // a bit that the pass then reads.
    OnEntrySelected(mPlaylistController->GetCurrentEntryIndex());
    UpdateRowColours();
    for (std::int32_t g = 0; g < static_cast<std::int32_t>(mPlaylistController->GetPlaylists().size()); ++g)
        UpdateGroupVisibility(g);
    ApplyFilter();
}

// Colours a row and, if it has one, its expand button. OnEntrySelected may pass the -1 that
// HeaderRowOf gives for a playlist without a header, hence the test for a missing button.
void PlaylistComponent::ColourRowText(std::int32_t row, juce::Colour colour)
{
    PlaylistRowButton* button = GetRow(row);
    if (button == nullptr)
        return;
    button->SetForegroundColour(colour);
    if (Button* caret = button->GetExpandButton())
        caret->SetForegroundColour(colour);
    button->repaint();
}

// ---- Controller notifications ----

void PlaylistComponent::OnPlaylistsReady()
{
    if (mFoldButton != nullptr)
        mFoldButton->setEnabled(true);
}

void PlaylistComponent::OnControllerDeleted()
{
    // The controller can still take this call. Clearing the pointer afterwards keeps the
    // destructor and any posted job from using it once it is gone.
    if (mPlaylistController != nullptr)
        mPlaylistController->RemoveView(this);
    mPlaylistController = nullptr;
}

void PlaylistComponent::OnPlaylistsReloaded()
{
    RebuildRows();
}

// Repaints the list around the current entry in passes: first every row returns to its plain
// colour, then the current preset and the header of its playlist take the active one. With header
// 0, presets 1 and 2, header 3 and preset 4, entry 4 lights rows 4 and 3, while presets 1 and 2
// are drawn at 0.6 of the text alpha.
void PlaylistComponent::OnEntrySelected(std::int32_t entry)
{
    const juce::Colour text = GetTextColour();
    for (std::int32_t row = 0; row < GetRowCount(); ++row)
        ColourRowText(row, IsHeaderRow(row) ? text : text.withMultipliedAlpha(kEntryTextAlpha));
    repaint();
    if (mPlaylistController == nullptr)
        return;
    const PlaylistListEntry* current = EntryOfRow(entry);
    const std::int32_t playlist = mPlaylistController->GetEntryPlaylistIndex(entry);
    // A current header does not open its group; a current preset does, since it would otherwise
    // stay hidden in a closed one.
    if (current != nullptr && !current->mIsHeader)
    {
        ColourRowText(entry, GetActiveTextColour());
        std::vector<bool>& bits = GroupBits();
        if (playlist >= 0 && static_cast<std::size_t>(playlist) < bits.size() && !bits[static_cast<std::size_t>(playlist)])
        {
            bits[static_cast<std::size_t>(playlist)] = true;
            UpdateGroupVisibility(playlist);
        }
    }
    for (const Playlist& each : mPlaylistController->GetPlaylists())
        ColourRowText(HeaderRowOf(each.mIdx), each.mIdx == playlist ? GetActiveTextColour() : text);
    repaint();
}

void PlaylistComponent::OnShowEntry(std::int32_t entry)
{
    PlaylistRowButton* row = GetRow(entry);
    if (row == nullptr || mViewport == nullptr)
        return;
    juce::Viewport& viewport = mViewport->GetViewport();
    const juce::Rectangle<int> area = viewport.getViewArea();
    // Scrolls when the row is not wholly in view, and then centres it. A row at y 600 of height 20
    // in a pane 200 high gives 600 + 10 - 100 = 510, so the row lands 90 pixels below the top. A
    // row already in full view causes no movement.
    if (row->getY() < area.getY() || row->getBottom() > area.getBottom())
        viewport.setViewPosition(0, row->getY() + row->getHeight() / 2 - mViewport->getHeight() / 2);
}

// Makes the browsed entry the sole selected row and opens its group if that is closed. An entry of
// -1 leaves the selection empty. Listeners are notified once for the cleared selection and again
// after the new row is in.
void PlaylistComponent::OnEntryBrowsed(std::int32_t entry)
{
    SelectedRows().clear();
    SetAnchorRow(entry);
    NotifySelectionChanged();
    if (entry != -1)
    {
        SelectedRows().insert(entry);
        NotifySelectionChanged();
        const std::int32_t playlist = mPlaylistController ? mPlaylistController->GetEntryPlaylistIndex(entry) : -1;
        std::vector<bool>& bits = GroupBits();
        if (playlist >= 0 && static_cast<std::size_t>(playlist) < bits.size() && !bits[static_cast<std::size_t>(playlist)])
        {
            bits[static_cast<std::size_t>(playlist)] = true;
            UpdateGroupVisibility(playlist);
        }
    }
    UpdateRowColours();
}

// ---- Clicks, keys and the menu ----

void PlaylistComponent::OnRowActivated(std::int32_t row)
{
    // Activating the current entry again does nothing, so it is not selected a second time.
    if (mPlaylistController != nullptr && row != mPlaylistController->GetCurrentEntryIndex())
        mPlaylistController->SelectEntry(row, false, false);
}

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    // Each return inside the lambda leaves just the lambda, so the answer to JUCE travels through
    // this variable. A key left unconsumed goes on to the parent component.
    bool consumed = false;
    Guarded("key", [&] {
        const juce::ModifierKeys mods = key.getModifiers();
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey)
        {
            // Set before the controller is asked, so the arrows count as handled even when there
            // is no current entry to move from.
            consumed = true;
            if (mPlaylistController == nullptr || mPlaylistController->GetCurrentEntryIndex() == -1)
                return;
            if (code == juce::KeyPress::downKey)
                mPlaylistController->SelectNextEntry();
            else
                mPlaylistController->SelectPreviousEntry();
            return;
        }
        if (GetSelectedRows().empty())
            return;
        // Delete counts only without modifiers; a combination such as Shift+Delete falls through
        // to the test for the command key.
        if (code == juce::KeyPress::deleteKey && !mods.isShiftDown() && !mods.isCommandDown() && !mods.isAltDown())
        {
            consumed = true;
            DeleteCurrentSelection();
            return;
        }
        if (!mods.isCommandDown())
            return;
        // Folds lower-case key codes to upper case so one comparison serves both: 'c' is 99, and
        // 99 - 97 + 65 = 67 is 'C'.
        const juce::juce_wchar letter = code >= 'a' && code <= 'z' ? static_cast<juce::juce_wchar>(code - 'a' + 'A')
                                                                   : static_cast<juce::juce_wchar>(code);
        // Copying stores row numbers and pasting targets the lowest selected row, the first of the
        // ordered set. All these shortcuts need a selection, because an empty one has returned
        // above.
        if (letter == 'C')
            mClipboard = GetSelectedRows();
        else if (letter == 'V')
            PasteRows(*GetSelectedRows().begin(), mClipboard, true, true);
        else if (letter == 'D')
            DuplicateSelection();
        else
            return;
        consumed = true;
    });
    return consumed;
}

// Opens the context menu for a row, or for the empty area when the row is null, in which case
// Paste is not offered. Everything the answer needs is worked out or copied now, because the menu
// is asynchronous and the selection may change while it is open.
void PlaylistComponent::ShowRowMenu(SmartComponent* row)
{
    // Here -2 means there is no place to paste, and it greys the Paste item.
    std::int32_t target = -2;
    if (row != nullptr && !mClipboard.empty())
    {
        // Paste is treated as a drop of the clipboard on the last pixel line of the row: a row at
        // y 40 of height 20 gives 59, still inside that row. The rules for drag and drop thus
        // decide about pasting too.
        const SourceDetails details(juce::String(kDragDescription), this,
                                    {row->getX(), row->getY() + row->getHeight() - 1});
        target = ComputeDropTarget(details, mClipboard, true);
    }
    const bool any = !GetSelectedRows().empty();
    auto request = std::make_unique<MenuRequest>();
    juce::PopupMenu& menu = request->menu;
    menu.addItem(kCopyId, "Copy", any);
    if (row != nullptr)
        menu.addItem(kPasteId, "Paste", target != -2);
    menu.addItem(kDeleteId, "Delete", any);
    menu.addItem(kDuplicateId, "Duplicate", any);
    const bool single = IsSinglePresetSelected();
    const bool playlists = AreOnlyPlaylistsSelected();
    if (single || playlists)
        menu.addSeparator();
    if (single)
        menu.addItem(kSaveAsPresetId, "Save As Preset");
    if (playlists)
        menu.addItem(kExportId, "Export " + GetPlaylistLabel(GetSelectedRows().size() > 1));
    // The answer acts on the rows shown when the menu opened, unless the list was rebuilt meanwhile.
    const std::set<std::int32_t> selection = GetSelectedRows();
    const std::set<std::int32_t> clipboard = mClipboard;
    const std::uint64_t generation = mGeneration;
    AsyncPopups::ShowMenu(*this, std::move(request), [this, selection, clipboard, generation, target](int result) {
        if (result == 0)
            return;
        // After a rebuild the captured row numbers could name other entries, so that a Delete
        // would hit the wrong ones.
        if (generation != mGeneration)
        {
            VLOG(LogChannel::kGui, CLog::kWarning, "The playlists changed while their menu was open: nothing done");
            return;
        }
        // The commands below read the selection from the component, so the one that was shown with
        // the menu is put back first.
        SelectedRows() = selection;
        switch (result)
        {
        case kCopyId:
            mClipboard = selection;
            break;
        case kPasteId:
            PasteRows(target, clipboard, true, true);
            break;
        case kDeleteId:
            DeleteCurrentSelection();
            break;
        case kDuplicateId:
            DuplicateSelection();
            break;
        case kSaveAsPresetId:
            SaveSelectedAsPreset();
            break;
        case kExportId:
            ExportSelectedPlaylists();
            break;
        default:
            break;
        }
    });
}

// ---- Deleting and duplicating ----

void PlaylistComponent::SplitRows(const std::set<std::int32_t>& rows, std::vector<std::int32_t>* playlists,
                                  std::vector<std::string>* playlistNames, std::vector<std::string>* paths) const
{
    for (std::int32_t row : rows)
    {
        const PlaylistListEntry* entry = EntryOfRow(row);
        if (entry == nullptr)
            continue;
        if (entry->mIsHeader)
        {
            if (playlists)
                playlists->push_back(entry->mPlaylistIdx);
            if (playlistNames)
                playlistNames->push_back(entry->mPlaylistName);
        }
        else if (paths)
            paths->push_back(entry->mPath);
    }
}

// Asks for confirmation and deletes in the answer of the popup, not here. What is to be deleted is
// captured as names and paths, since row numbers may have changed by the time of the answer.
void PlaylistComponent::DeleteCurrentSelection()
{
    if (mPlaylistController == nullptr)
        return;
    std::vector<std::int32_t> playlists;
    std::vector<std::string> names;
    SplitRows(GetSelectedRows(), &playlists, &names, nullptr);
    std::vector<std::string> presets;
    for (std::int32_t row : GetSelectedRows())
    {
        const PlaylistListEntry* entry = EntryOfRow(row);
        if (entry == nullptr || entry->mIsHeader)
            continue;
        const std::int32_t playlist = mPlaylistController->GetEntryPlaylistIndex(row);
        // A preset inside a selected playlist goes with that playlist, so it is neither counted
        // nor removed by itself. Selecting playlist 0, one of its presets and one preset of
        // playlist 1 yields a question about one playlist and one preset.
        if (std::find(playlists.begin(), playlists.end(), playlist) == playlists.end())
            presets.push_back(entry->mPath);
    }
    if (playlists.empty() && presets.empty())
        return;
    std::string question = "Are you sure you want to delete ";
    if (!playlists.empty())
    {
        question += std::to_string(playlists.size()) + " " + mPlaylistController->GetPlaylistTypeName() +
                    (playlists.size() > 1 ? "s" : "");
        if (!presets.empty())
            question += " and ";
    }
    if (!presets.empty())
        question += std::to_string(presets.size()) + (presets.size() > 1 ? " Presets" : " Preset");
    question += " ?";
    // With no popup there is no way to confirm, so nothing is deleted.
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage(question);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
    // "Ok" deletes what the question named: a playlist renumbered meanwhile is found by its name.
    juce::Component::SafePointer<PlaylistComponent> safe(this);
    // The popup may outlive this view, hence the safe pointer instead of a plain this. The lists
    // are captured by value and stay as they were when the question was put.
    mMessagePopup->SetButton(
        0, "Ok",
        [safe, playlists, names, presets] {
            if (safe == nullptr || safe->mPlaylistController == nullptr)
                return true;
            safe->Guarded("delete", [&] {
                PlaylistController& controller = *safe->mPlaylistController;
                // Presets go first, by path. The playlist numbers are looked up after that, so
                // they match the state the deletion will meet.
                bool done = presets.empty() || controller.RemovePresetFromPlaylists(presets);
                std::vector<std::int32_t> numbers;
                for (std::size_t i = 0; i < playlists.size(); ++i)
                {
                    std::int32_t number = -1;
                    for (const Playlist& playlist : controller.GetPlaylists())
                        if (playlist.mName == names[i])
                            number = playlist.mIdx;
                    if (number >= 0)
                        numbers.push_back(number);
                    else
                        VLOG(LogChannel::kPreset, CLog::kWarning, "Playlist ", names[i], " went before its deletion");
                }
                // Sorting through reverse iterators gives descending order. With 1 and 3, erasing
                // bit 3 first leaves bit 1 in place; the other way round, the old bit 3 would have
                // moved to 2.
                std::sort(numbers.rbegin(), numbers.rend());
                // The open bits are removed ahead of the playlists, because a rebuild set off by
                // the deletion reads them by playlist index.
                std::vector<bool>& bits = safe->GroupBits();
                for (std::int32_t number : numbers)
                {
                    VLOG(LogChannel::kGui, CLog::kNotice, "Delete Playlist ", number);
                    if (static_cast<std::size_t>(number) < bits.size())
                        bits.erase(bits.begin() + number);
                }
                // DeletePlaylists stands left of the && so that it runs even when removing the
                // presets failed. The failure message is posted because it uses the same popup as
                // the question.
                if (!numbers.empty())
                    done = controller.DeletePlaylists(numbers) && done;
                // The question's popup closes once this answer returns.
                if (!done)
                    safe->Post([view = safe.getComponent()] { view->ShowEditFailure("Delete Error", std::string()); });
            });
            return true;
        },
        true);
    mMessagePopup->Show(std::string());
}

// Copies selected presets within their own playlist and selected playlists to the end of the list.
// It is posted since each step may rebuild the rows, and it works from paths and playlist indices
// instead of row numbers.
void PlaylistComponent::DuplicateSelection()
{
    if (mPlaylistController == nullptr)
        return;
    std::vector<std::int32_t> playlists;
    std::vector<std::string> paths;
    SplitRows(GetSelectedRows(), &playlists, nullptr, &paths);
    Post([this, playlists, paths] {
        if (mPlaylistController == nullptr)
            return;
        PlaylistController& controller = *mPlaylistController;
        bool failed = false;
        for (const std::string& path : paths)
        {
            // Looked up anew for every path, because an earlier copy shifts the rows after it. A
            // path that is no longer listed is skipped.
            const std::int32_t row = controller.FindEntryByPath(path);
            const std::int32_t playlist = controller.GetEntryPlaylistIndex(row);
            const std::int32_t header = HeaderRowOf(playlist);
            if (row < 0 || header < 0)
                continue;
            // Turns a row into a position within its playlist: row 5 under header 3 gives 5 - 3 -
            // 1 = 1, the second preset.
            controller.DropInConcert({path}, playlist, row - header - 1);
        }
        // The index the next new playlist will get. With 3 playlists and sources 0 and 2, the
        // copies become 3 and 4. As copies go to the end, the source indices stay valid, and a
        // failed creation does not advance the count.
        auto count = static_cast<std::int32_t>(controller.GetPlaylists().size());
        for (std::int32_t source : playlists)
        {
            // Held by value, since creating a playlist changes the controller's list while the
            // items are still needed.
            const Playlist copy = controller.GetPlaylist(source);
            if (!controller.CreatePlaylist(copy.mName, count, true))
            {
                failed = true;
                continue;
            }
            std::vector<std::string> sources;
            for (const PlaylistItem& item : copy.mItems)
                sources.push_back(item.mFilePath);
            controller.DropInConcert(sources, count, -1);
            ++count;
        }
        if (failed || !controller.IsPlaylistFileWritten())
            ShowEditFailure("Duplicate Error", "An error occured while duplicating playlists.");
    });
}

// ---- Saving a playlist preset as an ordinary one ----

bool PlaylistComponent::IsSinglePresetSelected() const
{
    if (GetSelectedRows().size() != 1)
        return false;
    const PlaylistListEntry* entry = EntryOfRow(*GetSelectedRows().begin());
    return entry != nullptr && !entry->mIsHeader;
}

bool PlaylistComponent::AreOnlyPlaylistsSelected() const
{
    // An empty selection does not count as playlists only, so Export is not offered for it.
    if (GetSelectedRows().empty())
        return false;
    for (std::int32_t row : GetSelectedRows())
    {
        const PlaylistListEntry* entry = EntryOfRow(row);
        if (entry == nullptr || !entry->mIsHeader)
            return false;
    }
    return true;
}

void PlaylistComponent::SaveSelectedAsPreset()
{
    if (!IsSinglePresetSelected())
        return;
    const std::int32_t row = *GetSelectedRows().begin();
    // The entry cannot be null here, as IsSinglePresetSelected has just checked it. The path is
    // copied because the posted job runs later.
    const std::string path = EntryOfRow(row)->mPath;
    Post([this, row, path] {
        // The preset and its row stay in members until the save popup answers in PopupSaveOk. A
        // row of -1 marks a preset read from its file, while 0 or more marks the current entry
        // with its live values.
        mPresetToSave = PresetData();
        mPresetToSaveRow = -1;
        const bool current = mPlaylistController != nullptr && row == mPlaylistController->GetCurrentEntryIndex();
        if (current)
        {
            mPresetToSave = mPresetManager->GetCurrentPresetData();
            mPresetToSaveRow = row;
        }
        else if (!PresetData::ReadPresetFile(path, mPresetToSave, true, true))
            mPresetToSave = PresetData();
        // A failed read was replaced by an empty preset, so the missing name catches it here. A
        // missing save popup ends in the same message.
        if (mPresetToSave.mId.mName.empty() || mPresetToSave.mId.mPack.empty() || mSavePopup == nullptr)
        {
            ShowMessage("Error", "An error occured while reading preset file.");
            return;
        }
        mSavePopup->Open(mPresetToSave.mId, this, 0);
        mSavePopup->Show(std::string());
    });
}

void PlaylistComponent::PopupSaveOk(const PresetDataId& identity)
{
    // The identity is assigned whole first, as it would otherwise overwrite the two fields cleared
    // next. Clearing them stores the result as neither a factory nor a playlist preset.
    mPresetToSave.mId = identity;
    mPresetToSave.mId.mIsFactory = false;
    mPresetToSave.mId.mPlaylistPreset = 0;
    // The current entry saves what plays now; any other row its own file's values, not the live ones.
    const bool saved = mPresetToSaveRow >= 0
                           ? mPresetManager->SavePreset(mPresetToSave, 0, false)
                           : mPresetManager->SavePresetFileAndUpdatePresetList(mPresetToSave, 0, true, false);
    if (!saved)
        VLOG(LogChannel::kPreset, CLog::kError, "could not save preset ... ", identity.ToString());
}

// ---- Renaming ----

void PlaylistComponent::PlaylistButtonTextValidated(std::int32_t playlist, const std::string& text)
{
    // Confirming an unchanged name is not an edit, so it neither writes nor reports a name already
    // in use.
    if (mPlaylistController == nullptr || text == mPlaylistController->GetPlaylist(playlist).mName)
        return;
    VLOG(LogChannel::kGui, CLog::kNotice, "Update Playlist ", text, " in index ", playlist);
    // Posted because a rename can rebuild the list and destroy the very row whose editor is
    // calling.
    Post([this, playlist, text] {
        if (mPlaylistController == nullptr)
            return;
        if (mPlaylistController->RenamePlaylist(playlist, text))
            mPlaylistAddedSignal();
        else
            ShowEditFailure("Action canceled", "This name is not allowed or already used.");
    });
}

void PlaylistComponent::RenamePresetRow(PresetsDetailComponent& row, const std::string& text)
{
    if (text.empty() || mPlaylistController == nullptr)
        return;
    // Both indices are read now, because the row may no longer exist when the job runs.
    const std::int32_t playlist = row.GetPlaylistIndex();
    const std::int32_t preset = row.GetPresetIndex();
    // The rename reloads the rows, this one among them: after the editor's event.
    Post([this, playlist, preset, text] {
        if (mPlaylistController != nullptr && !mPlaylistController->RenamePresetInPlaylists(playlist, preset, text))
            ShowEditFailure("Action canceled", "This preset name is not allowed.");
    });
}

void PlaylistComponent::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    const std::int32_t row = IndexOfRow(component);
    PlaylistRowButton* button = GetRow(row);
    if (button == nullptr)
        return;
    if (Button* caret = button->GetExpandButton())
        if (caret->getBounds().contains(event.getEventRelativeTo(button).getPosition()))
            return;
    const std::uint64_t generation = mGeneration;
    // The row number is good for the generation in which it was clicked; after a rebuild it might
    // open the editor on another entry.
    Post([this, row, generation] {
        if (generation == mGeneration)
            StartRenaming(row);
    });
}

void PlaylistComponent::StartRenaming(std::int32_t row)
{
    PlaylistRowButton* button = GetRow(row);
    const PlaylistListEntry* entry = EntryOfRow(row);
    if (button == nullptr || entry == nullptr)
        return;
    button->SetEditable(true);
    button->StartEditing();
    if (TextBoxWidget* editor = button->GetEditor())
    {
        // Edits the stored name instead of the row's displayed title, which RebuildRows gets from
        // separate title calls.
        editor->SetTextAndResetCaret(entry->mIsHeader ? entry->mPlaylistName : entry->mName);
        juce::TextEditor& text = editor->GetEditor();
        // Moving the caret from the start to the end with selection on marks the whole name, so
        // typing replaces it.
        text.setCaretPosition(0);
        text.moveCaretToEnd(true);
    }
}

void PlaylistComponent::CreateNewPlaylist()
{
    if (mPlaylistController == nullptr)
        return;
    if (!mPlaylistController->CreateNewPlaylist())
    {
        // The empty text means that a message appears just when the playlist file could not be
        // written.
        ShowEditFailure("Error", std::string());
        return;
    }
    // The new playlist is taken to be the last row, so the rows must already be rebuilt when
    // CreateNewPlaylist of the controller returns.
    const std::int32_t last = GetRowCount() - 1;
    OnShowEntry(last);
    SetSelection({last}, last);
    const std::uint64_t generation = mGeneration;
    Post([this, generation] {
        const std::int32_t last = GetRowCount() - 1;
        // Opens the editor if the rows are still those of this call and the last one is a header,
        // as a new playlist without presets is.
        if (generation == mGeneration && IsHeaderRow(last))
            StartRenaming(last);
    });
}

void PlaylistComponent::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (IsHeaderRow(IndexOfRow(component)))
        Emit(BuiltInSignal::NewTooltipMessage, std::string(kHeaderHelp));
}

void PlaylistComponent::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    // Leaving a header sends an empty text, which replaces the help shown on entering it.
    if (IsHeaderRow(IndexOfRow(component)))
        Emit(BuiltInSignal::NewTooltipMessage, std::string());
}

// ---- Import and export ----

void PlaylistComponent::ChooseFile(const std::string& title, const std::string& patterns, bool save,
                                   std::function<void(const std::string&)> answer)
{
    AsyncPopups::ChooseFile(*this, title, juce::File(), patterns, save,
                            [answer = std::move(answer)](const juce::File& file) {
                                // A cancelled chooser yields a default juce::File, which reaches
                                // the caller as an empty path. The callers test for that.
                                answer(file == juce::File() ? std::string() : Generic(file));
                            });
}

void PlaylistComponent::ImportInPlaylists()
{
    PresetBrowserController* browser = PeekBrowserController(mPresetManager);
    const BrowserToolbarPreset* toolbar =
        browser != nullptr ? dynamic_cast<const BrowserToolbarPreset*>(browser->GetToolbar()) : nullptr;
    // Without a toolbar any file is offered; the import tells what it cannot read.
    const std::string presets = toolbar != nullptr ? toolbar->GetPresetFilter() : std::string("*");
    // Joins both kinds of file in one filter: without a toolbar it reads *;*.pelplaylist.
    ChooseFile("Import", presets + ";*" + kPlaylistExtension, false, [this](const std::string& path) {
        if (path.empty())
        {
            if (mMessagePopup != nullptr)
                mMessagePopup->Hide(std::string());
            return;
        }
        ImportFile(path);
    });
}

// Imports a playlist file or a file of presets, chosen by extension regardless of case. Presets
// need a playlist to go into, so one is created if there is none.
void PlaylistComponent::ImportFile(const std::string& path)
{
    if (mPlaylistController == nullptr)
        return;
    bool imported = false;
    if (juce::File(juce::String(path)).getFileExtension().equalsIgnoreCase(kPlaylistExtension))
    {
        imported = mPlaylistController->ImportPlaylists(path);
        if (!imported)
            VLOG(LogChannel::kPreset, CLog::kError, "An error occured while importing ", path);
    }
    else
    {
        std::vector<PresetData> presets;
        IPresetManager* manager = mPresetManager;
        bool read = false;
        // A reader that throws is logged and leaves read false, so it ends in the same failure
        // message as a file that was refused.
        try
        {
            read = Import(path, presets, [manager](PresetData& preset, std::vector<FileToImport>& files) {
                manager->RestorePresetSamplesFromImport(preset, files);
            });
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Cannot read ", path, ": ", e.what());
        }
        // The order of the tests matters: an unreadable file creates no playlist, and an existing
        // playlist keeps a new one from being made.
        if (read && (!mPlaylistController->GetPlaylists().empty() || mPlaylistController->CreateNewPlaylist()))
        {
            for (const PresetData& preset : presets)
                mPlaylistController->AddPresetsToPlaylist({preset}, -1, -1);
            imported = true;
        }
        else
            VLOG(LogChannel::kPreset, CLog::kError, "An error occured while importing ", path);
    }
    // Even a successful import counts as failed if the playlist file could not be written.
    if (!imported || !mPlaylistController->IsPlaylistFileWritten())
        ShowEditFailure("Error", "An error occured while importing " + path);
}

void PlaylistComponent::ExportSelectedPlaylists()
{
    if (!AreOnlyPlaylistsSelected())
        return;
    // Exports by name, because the file dialog is asynchronous and playlist numbers can shift
    // before it answers.
    std::vector<std::string> names;
    SplitRows(GetSelectedRows(), nullptr, &names, nullptr);
    ChooseFile("Export " + GetPlaylistLabel(true) + ": ", std::string("*") + kPlaylistExtension, true,
               [this, names](const std::string& path) {
                   if (!path.empty() && mPlaylistController != nullptr)
                       mPlaylistController->ExportPlaylists(path, names);
               });
}

// A failed write of the playlist file takes precedence over the caller's text, since it is the
// real cause whatever the edit was. With an empty text and a written file nothing is shown.
void PlaylistComponent::ShowEditFailure(const std::string& title, const std::string& text)
{
    if (mPlaylistController != nullptr && !mPlaylistController->IsPlaylistFileWritten())
        ShowMessage(title, "The playlist file could not be written: the change was undone.");
    else if (!text.empty())
        ShowMessage(title, text);
}

void PlaylistComponent::ShowMessage(const std::string& title, const std::string& text)
{
    // Views other than the first do not look up the popup, so their messages go to the log.
    if (mMessagePopup == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, title, ": ", text);
        return;
    }
    // This popup also serves the delete question, so its earlier state is reset before the new
    // title, text and button are set.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

// ---- Posted work ----

void PlaylistComponent::Guarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PlaylistComponent ", getName().toStdString(), " ", what, ": ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PlaylistComponent ", getName().toStdString(), " ", what, ": unknown error");
    }
}

// Queues a job for a later turn of the message loop. The safe pointer becomes null when the
// component is deleted, and the job is then dropped; this is what lets the jobs in this class
// capture a plain this. Rows and the controller can still change before the job runs, so each job
// must check those for itself.
void PlaylistComponent::Post(std::function<void()> job)
{
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<PlaylistComponent>(this), job = std::move(job)] {
        if (safe != nullptr)
            safe->Guarded("posted job", job);
    });
}

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
