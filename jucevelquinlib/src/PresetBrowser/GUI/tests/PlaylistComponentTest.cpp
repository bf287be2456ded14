// The playlists' list: rows mirrored from the controller, the delete question, duplicates, keys, the row
// menu, renames, drops inside the list and from the result list, paste, import and export, and the
// children it needs.
#include "PlaylistListTestSupport.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// SetUp builds the pane in view 0, which attaches the list to the controller. A fatal failure
// there makes gtest skip the test body, so the tests can use mList without a null check.
class PlaylistComponentTest : public PlaylistListFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(Build()) << Error(); }
    // Playlists A [X, Y] and B [Z]: rows 0 A, 1 X, 2 Y, 3 B, 4 Z.
    void TwoPlaylists()
    {
        MakePlaylist("A", {"X", "Y"});
        MakePlaylist("B", {"Z"});
    }
};

// The lookup order here is by row, with headers counted as rows, so entry 4 of the controller is
// also row 4 of the list. The expected colours are those that PlaylistPaneXml hands to the list.
TEST_F(PlaylistComponentTest, RowsMirrorTheControllersEntries)
{
    TwoPlaylists();
    const std::string type = Playlists().GetPlaylistTypeName();
    // Preset numbers start again in each playlist: Z is the fifth row but reads "1 - Z", because
    // it is the first preset of B.
    EXPECT_EQ(RowTexts(), (Names{type + " 1 - A", "1 - X", "2 - Y", type + " 2 - B", "1 - Z"}));
    EXPECT_EQ(mList->GetRow(3)->getName(), "Playlists Filter_Item_3");
    EXPECT_NE(dynamic_cast<BrowserViews::PlaylistDetailComponent*>(mList->GetRow(3)), nullptr);
    auto* preset = dynamic_cast<BrowserViews::PresetsDetailComponent*>(mList->GetRow(4));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetPresetName(), "Z");
    // The index counts from 0 while the header text counts from 1, so the playlist shown as number
    // 2 has index 1.
    EXPECT_EQ(preset->GetPlaylistIndex(), 1);
    EXPECT_EQ(mList->GroupBits(), (std::vector<bool>{true, true}));
    EXPECT_EQ(GetPlaylistLabel(false), "Playlist");
    EXPECT_EQ(GetPlaylistLabel(true), "Playlists");

    // The current entry and its playlist's header take the active colour.
    ASSERT_TRUE(Playlists().SelectEntry(4, true, true));
    EXPECT_EQ(mList->GetRow(4)->GetTextColour(), juce::Colour(0xFFB07CE8u));
    EXPECT_EQ(mList->GetRow(3)->GetTextColour(), juce::Colour(0xFFB07CE8u));
    EXPECT_EQ(mList->GetRow(0)->GetTextColour(), juce::Colour(0xFFC9CCD6u));
    // An idle preset row uses the same base colour as an idle header, at 0.6 of its alpha.
    EXPECT_EQ(mList->GetRow(1)->GetTextColour(), juce::Colour(0xFFC9CCD6u).withMultipliedAlpha(0.6f));
    // A plain click on another preset row selects that entry; on a header it only selects the row.
    Click(1);
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 1);
    Click(3);
    // Entry 1 stays current although row 3 is now the selected row: the current entry and the row
    // selection are two separate states.
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 1);
    EXPECT_EQ(mList->GetSelectedRows(), Rows{3});

    // The pane: closed at first, its fold button enabled once the playlists are read.
    EXPECT_FALSE(mList->IsListShowing());
    mList->SetListVisible(true);
    EXPECT_TRUE(mList->IsListShowing());
    mList->SetExpanderOpen(true);
    EXPECT_TRUE(Find<Button>("Fold Playlists Filter")->GetToggleState());
}

// The question counts what would go, and the selection is remembered by what it stands for rather
// than by row number, because the playlists can change while the popup is open.
TEST_F(PlaylistComponentTest, DeleteAsksWhatItNamesAndDeletesThat)
{
    TwoPlaylists();
    struct Case
    {
        Rows rows;
        std::string question;
    };
    const std::string type = Playlists().GetPlaylistTypeName();
    // A preset is counted by itself when its own playlist is not selected. With {0, 4}, Z belongs
    // to B, so it adds "1 Preset" to playlist A; with {0, 1}, X belongs to A and adds nothing. Two
    // or more of a kind take the plural "s".
    const std::vector<Case> cases = {
        {{0, 4}, "Are you sure you want to delete 1 " + type + " and 1 Preset ?"},
        {{0, 1}, "Are you sure you want to delete 1 " + type + " ?"}, // its preset goes with it
        {{1, 2, 4}, "Are you sure you want to delete 3 Presets ?"},
        {{0, 3}, "Are you sure you want to delete 2 " + type + "s ?"},
    };
    for (const Case& c : cases)
    {
        Select(c.rows);
        mList->DeleteCurrentSelection();
        EXPECT_EQ(PopupText(), c.question);
        EXPECT_EQ(PopupTitle(), "Delete");
        // Cancel has to leave both playlists whole, since the next case selects rows by the same
        // numbers.
        ClickPopup(1); // Cancel
    }
    EXPECT_EQ(PlaylistNames(), (Names{"A", "B"}));

    // Between the question and Ok the playlists are renumbered: Ok still deletes the one it named.
    Select({3, 1});
    mList->DeleteCurrentSelection();
    // The new playlist at index 0 pushes the others down one row: the header of A is now row 1 and
    // Y is row 3. Deleting by the old numbers 1 and 3 would therefore take A, while X and B were
    // the ones named.
    ASSERT_TRUE(Playlists().CreatePlaylist("First", 0, false));
    ClickPopup(0);
    EXPECT_EQ(PlaylistNames(), (Names{"First", "A"}));
    // A has moved from index 0 to index 1 behind First, and has lost X but kept Y.
    EXPECT_EQ(PresetNames(1), (Names{"Y"}));
    EXPECT_EQ(StoredPresets("A"), (Names{"Y:0"}));
}

// Fold bits are kept by playlist index, so a deletion has to remove the bit at the same index or
// the later playlists take over a neighbour's fold state.
TEST_F(PlaylistComponentTest, DeletedPlaylistsTakeTheirFoldBitsAlong)
{
    for (const std::string name : {"P0", "P1", "P2", "P3", "P4"})
        MakePlaylist(name, {name + "x"});
    // The alternating pattern tells the right removal from a wrong one. Taking out bits 1 and 3
    // leaves {true, true, true}; cutting two bits off the end would leave {true, false, true}.
    mList->GroupBits() = {true, false, true, false, true};
    Select({mList->GetHeaderRow(1), mList->GetHeaderRow(3)});
    mList->DeleteCurrentSelection();
    ClickPopup(0);
    EXPECT_EQ(PlaylistNames(), (Names{"P0", "P2", "P4"}));
    EXPECT_EQ(mList->GroupBits(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(mLog.Matching("Delete Playlist ").size(), 2u);
}

// Duplicating is posted rather than done within the call, so Settle has to run before the names
// are read.
TEST_F(PlaylistComponentTest, DuplicatesTakeThePresetsPlaceAndAppendPlaylists)
{
    TwoPlaylists();
    Select({2});
    mList->DuplicateSelection();
    Settle();
    EXPECT_EQ(PresetNames(0), (Names{"X", "Y", "Y"}));
    // The header row is looked up again because the copy of Y has moved B from row 3 to row 4.
    Select({mList->GetHeaderRow(1)});
    mList->DuplicateSelection();
    Settle();
    // The copied playlist goes to the end and gets a numbered name, as B is taken; the preset
    // inside keeps the name Z.
    EXPECT_EQ(PlaylistNames(), (Names{"A", "B", "B (1)"}));
    EXPECT_EQ(PresetNames(2), (Names{"Z"}));
    // A popup that is not visible passes whatever title it still holds; a visible one fails just
    // when it reports a duplicate error.
    EXPECT_TRUE(Popup().isVisible() == false || PopupTitle() != "Duplicate Error");
}

// The return value of keyPressed tells whether the list took the key, which is checked apart from
// what the key did: an arrow or a paste can be taken and still change nothing.
TEST_F(PlaylistComponentTest, KeysStepDeleteCopyAndPaste)
{
    TwoPlaylists();
    // No current entry: Up and Down are taken but do nothing.
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), -1);
    ASSERT_TRUE(Playlists().SelectEntry(1, true, true));
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 2);

    // A selected preset makes sure that Shift+Delete is refused for its modifier and not for want
    // of something to delete.
    Select({4});
    EXPECT_FALSE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(Popup().isVisible());
    const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);
    // An empty clipboard pastes nothing.
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('V', ctrl, 0)));
    Settle();
    EXPECT_EQ(PresetNames(1), (Names{"Z"}));
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('C', ctrl, 0)));
    // The clipboard holds row numbers, not presets. A rebuild can give those numbers to other
    // rows, which is why a later change has to empty it.
    EXPECT_EQ(mList->GetClipboard(), Rows{4});
    // With a header as the target, the pasted preset becomes the first of that playlist: row 4 is
    // Z, and A goes from [X, Y] to [Z, X, Y].
    Select({0});
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress('V', ctrl, 0)));
    Settle();
    EXPECT_EQ(PresetNames(0), (Names{"Z", "X", "Y"}));
    // Any other change empties it.
    Playlists().ReloadPlaylists();
    EXPECT_TRUE(mList->GetClipboard().empty());

    Select({1});
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(PopupText(), "Are you sure you want to delete 1 Preset ?");
}

// The menu is caught instead of shown, so the test can read its outline and answer with an item
// number whenever it likes, including after the list has changed or gone.
TEST_F(PlaylistComponentTest, TheRowMenuOffersWhatTheSelectionAllows)
{
    TwoPlaylists();
    MenuCatcher menus;
    Select({0});
    mList->ShowRowMenu(mList->GetRow(0));
    ASSERT_NE(menus.request, nullptr);
    const std::string type = Playlists().GetPlaylistTypeName();
    // Paste carries a ~ as long as the clipboard is empty and loses it once a row has been copied.
    // Export is offered for playlists, Save As Preset for a single preset.
    EXPECT_EQ(Outline(menus.request->menu), "2 Copy|3 Paste~|4 Delete|5 Duplicate|-|7 Export " + type);
    Select({0, 3});
    mList->ShowRowMenu(nullptr);
    // With two playlists selected and no row passed in, the menu has no Paste and the export item
    // is in the plural.
    EXPECT_EQ(Outline(menus.request->menu), "2 Copy|4 Delete|5 Duplicate|-|7 Export " + type + "s");
    Select({4});
    mList->ShowRowMenu(mList->GetRow(4));
    EXPECT_EQ(Outline(menus.request->menu), "2 Copy|3 Paste~|4 Delete|5 Duplicate|-|6 Save As Preset");
    menus.answer(2);
    EXPECT_EQ(mList->GetClipboard(), Rows{4});
    // Paste below X: the copy of Z follows X.
    Select({1});
    mList->ShowRowMenu(mList->GetRow(1));
    // The first 15 characters are enough: the bar straight after "Paste" proves that the ~ is
    // gone.
    EXPECT_EQ(Outline(menus.request->menu).substr(0, 15), "2 Copy|3 Paste|");
    menus.answer(3);
    Settle();
    EXPECT_EQ(PresetNames(0), (Names{"X", "Z", "Y"}));

    // An answer after a rebuild does nothing; nor does one after the list went.
    Select({1});
    mList->ShowRowMenu(mList->GetRow(1));
    // The reload rebuilds the rows between opening the menu and answering it. Answer 4 is Delete,
    // so a stale answer that still counted would bring up the delete question.
    Playlists().ReloadPlaylists();
    menus.answer(4);
    EXPECT_FALSE(Popup().isVisible());
    mList->ShowRowMenu(mList->GetRow(1));
    // Destroying the builder and the root takes the list along while its menu is still unanswered.
    // The late answer must not reach the dead list; the test has nothing left to inspect and
    // passes by getting through.
    mBuilder.reset();
    mRootComponent.reset();
    menus.answer(4);
    Settle();
}

// A rename can rebuild the rows, and with them the editor that is still handling the key. It is
// therefore posted, and the tests settle before they look at names.
TEST_F(PlaylistComponentTest, RenamesGoThroughTheControllerAfterTheEvent)
{
    TwoPlaylists();
    mList->PlaylistButtonTextValidated(0, "A");
    EXPECT_TRUE(mLog.Matching("Update Playlist").empty());
    // "b" differs from the existing "B" in case alone and is still refused, so names are compared
    // without regard to case.
    mList->PlaylistButtonTextValidated(0, "b");
    Settle();
    EXPECT_EQ(PopupText(), "This name is not allowed or already used.");
    EXPECT_EQ(PopupTitle(), "Action canceled");
    int added = 0;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(mList->GetSignal("PlaylistAdded", entry));
    // The signal comes out of the entry as a pointer, so connecting acts on the list's own signal.
    // The slot stays connected and refers to a local counter, which is why the count is read
    // before the further renames below.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++added; });
    mList->PlaylistButtonTextValidated(0, "Live");
    Settle();
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "B"}));
    EXPECT_EQ(added, 1);

    // In place: the editor opens with the name selected; Return renames.
    mList->StartRenaming(4);
    PlaylistRowButton* row = mList->GetRow(4);
    ASSERT_TRUE(row->IsEditing());
    juce::TextEditor& editor = row->GetEditor()->GetEditor();
    EXPECT_EQ(editor.getText().toStdString(), "Z");
    EXPECT_EQ(editor.getHighlightedText().toStdString(), "Z");
    editor.setText("Zed");
    // The editor tells Return through a message, the row posts the rename after it.
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The first Settle runs the editor's message for Return, which makes the row post its rename;
    // that lands behind the first marker, so a second Settle is needed to run it.
    Settle();
    Settle();
    // A preset rename has a job of its own that can still be running once the messages are
    // handled, so the test waits for it before reading the name.
    Playlists().WaitForRenameJob();
    EXPECT_EQ(PresetNames(1), (Names{"Zed"}));
    // A header's rename ends its editing.
    mList->StartRenaming(3);
    // The row is fetched again, as the preset rename may have replaced the button the pointer
    // referred to.
    row = mList->GetRow(3);
    row->GetEditor()->GetEditor().setText("Set");
    row->GetEditor()->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Settle();
    Settle();
    // The rename rebuilt the rows: the header shows the new name, not in editing.
    EXPECT_FALSE(mList->GetRow(3)->IsEditing());
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"}));
    // Escape keeps the name.
    mList->StartRenaming(0);
    mList->GetRow(0)->GetEditor()->GetEditor().setText("Other");
    mList->GetRow(0)->GetEditor()->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    Settle();
    Settle();
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"}));
}

// Selecting happens within the call, but the name editor opens from a posted message, hence the
// Settle between the two checks.
TEST_F(PlaylistComponentTest, NewPlaylistIsSelectedAndRenamedAtOnce)
{
    TwoPlaylists();
    mList->CreateNewPlaylist();
    // The new playlist is added at the end and is empty, so its header is the last row of the
    // list.
    const std::int32_t last = mList->GetRowCount() - 1;
    EXPECT_EQ(mList->GetSelectedRows(), Rows{last});
    Settle();
    EXPECT_TRUE(mList->GetRow(last)->IsEditing());
    EXPECT_EQ(mList->GetRow(last)->GetEditor()->GetEditor().getText().toStdString(),
              "Untitled " + Playlists().GetPlaylistTypeName());
}

// [header, X, Y, Z, W]: where dragged rows land, and which drops are refused.
TEST_F(PlaylistComponentTest, MovesInsideTheListEndAsOneBlockAfterTheTarget)
{
    MakePlaylist("A", {"X", "Y", "Z", "W"});
    MakePlaylist("B", {"V"});
    struct Case
    {
        Rows dragged;
        std::int32_t row;
        bool lower;
        // The row after which the dragged block lands; -1 means above the first row and -2 means
        // the drop is refused.
        std::int32_t target;
        Names a;
        Names b;
    };
    // Rows are 0 header A, 1 to 4 X to W, 5 header B and 6 V. Dropping X on the upper half of row
    // 6 means after row 5, which puts it before V; the lower half means after row 6, which puts it
    // behind V. Dropping X and Y after the header or after X would change nothing, so both are
    // refused.
    const std::vector<Case> cases = {
        {{1, 3}, 0, true, 0, {"X", "Z", "Y", "W"}, {"V"}},
        {{1, 2}, 0, true, -2, {"X", "Y", "Z", "W"}, {"V"}},
        {{1, 2}, 1, true, -2, {"X", "Y", "Z", "W"}, {"V"}},
        {{1}, 6, false, 5, {"Y", "Z", "W"}, {"X", "V"}},
        {{1}, 6, true, 6, {"Y", "Z", "W"}, {"V", "X"}},
        {{1}, 0, false, -2, {"X", "Y", "Z", "W"}, {"V"}}, // presets above the first row
    };
    for (const Case& c : cases)
    {
        Select(c.dragged);
        const auto details = At(c.row, c.lower, mList);
        // The target is computed before the drop, because the drop changes the rows that the
        // selection and the details refer to.
        EXPECT_EQ(mList->ComputeDropTarget(details, mList->GetSelectedRows(), false), c.target) << c.row;
        mList->itemDropped(details);
        Settle();
        EXPECT_EQ(PresetNames(0), c.a) << c.row;
        EXPECT_EQ(PresetNames(1), c.b) << c.row;
        // Back to the start.
        for (std::int32_t p : {1, 0})
            Playlists().DeletePlaylists({p});
        // The loop above deletes playlist 1 before playlist 0, since the other order would
        // renumber B and leave index 1 empty. With both made anew, the row numbers of the next
        // case hold again.
        MakePlaylist("A", {"X", "Y", "Z", "W"});
        MakePlaylist("B", {"V"});
    }
}

// Playlists move as whole blocks, and the fold bit has to travel with its playlist through both a
// move and a paste.
TEST_F(PlaylistComponentTest, PlaylistsMoveBetweenPlaylistsWithTheirFoldBits)
{
    for (const std::string name : {"P0", "P1", "P2"})
        MakePlaylist(name, {name + "x"});
    mList->GroupBits() = {true, true, false};
    // Writing to GroupBits changes the bits alone; the rows follow them after a rebuild.
    mList->RebuildRows();
    // P2 (folded, the last) onto the first header's upper half: to the top.
    Select({mList->GetHeaderRow(2)});
    auto details = At(0, false, mList);
    EXPECT_EQ(mList->ComputeDropTarget(details, mList->GetSelectedRows(), false), -1);
    mList->itemDropped(details);
    Settle();
    EXPECT_EQ(PlaylistNames(), (Names{"P2", "P0", "P1"}));
    // The last bit, false for the folded P2, has moved to the front and pushed the other two back:
    // {true, true, false} becomes {false, true, true}.
    EXPECT_EQ(mList->GroupBits(), (std::vector<bool>{false, true, true}));
    // The first onto itself, or just after itself: refused.
    Select({0});
    EXPECT_EQ(mList->ComputeDropTarget(At(0, false, mList), mList->GetSelectedRows(), false), -2);
    EXPECT_EQ(mList->ComputeDropTarget(At(0, true, mList), mList->GetSelectedRows(), false), -2);
    // Pasting a playlist copies it after the target's playlist, folded as its source.
    mList->PasteRows(mList->GetHeaderRow(1), {0}, true, false);
    Settle();
    EXPECT_EQ(PlaylistNames(), (Names{"P2", "P0", "P2 (1)", "P1"}));
    EXPECT_EQ(PresetNames(2), (Names{"P2x"}));
    EXPECT_EQ(mList->GroupBits(), (std::vector<bool>{false, true, false, true}));
}

// Drops from another list take effect within itemDropped, so these checks need no Settle, unlike
// moves inside the list.
TEST_F(PlaylistComponentTest, PresetsFromTheResultListAreCopiedIntoThePlaylistUnderThem)
{
    DragSourceStandIn source;
    source.presets = {SourcePreset("S1"), SourcePreset("S2")};
    EXPECT_TRUE(mList->isInterestedInDragSource({"ROW_PRESET_DRAG", &source, {0, 0}}));
    // The same source is refused under the list's own drag description, because the source is not
    // the list itself.
    EXPECT_FALSE(mList->isInterestedInDragSource({PlaylistComponent::kDragDescription, &source, {0, 0}}));
    // On the empty list the line shows at the top; the drop creates a playlist and warns of the copy.
    const juce::DragAndDropTarget::SourceDetails top("ROW_PRESET_DRAG", &source, {20, 2});
    mList->itemDragMove(top);
    EXPECT_TRUE(mList->GetDraggingLine().isVisible());
    EXPECT_EQ(mList->GetDraggingLine().getY(), 0);
    mList->itemDropped(top);
    EXPECT_FALSE(mList->GetDraggingLine().isVisible());
    EXPECT_EQ(PlaylistNames(), (Names{"Untitled " + Playlists().GetPlaylistTypeName()}));
    EXPECT_EQ(PresetNames(0), (Names{"S1", "S2"}));
    EXPECT_EQ(PopupTitle(), "Add to playlists");
    EXPECT_EQ(PopupText(), "Adding a preset to a playlists will make a copy.\nAny change you make in the playlists "
                           "won't affect the original preset.");
    // Ticking "Do not warn me again" turns the warning off.
    Button* box = Popup().GetCheckbox();
    ASSERT_NE(box, nullptr);
    box->SetToggleState(true);
    ClickPopup(0);
    // The count is checked first, since reading the map with [] would create a missing entry and
    // hide that nothing was stored.
    ASSERT_EQ(mManager.preferences.count(PlaylistComponent::kWarnPreference), 1u);
    EXPECT_EQ(ParseLeadingDouble(mManager.preferences[PlaylistComponent::kWarnPreference]), 0.0);

    // Dropped on the lower half of S1: after it. The header lights while presets hover over its playlist.
    source.presets = {SourcePreset("S3")};
    mList->itemDragMove(At(1, true, &source));
    // The lit row is the playlist's header, row 0, although the pointer is over row 1.
    EXPECT_EQ(mList->GetDropHighlightRow(), 0);
    EXPECT_TRUE(mList->IsRowSelected(0));
    mList->itemDropped(At(1, true, &source));
    EXPECT_EQ(PresetNames(0), (Names{"S1", "S3", "S2"}));
    EXPECT_EQ(mList->GetDropHighlightRow(), -1);
    EXPECT_FALSE(Popup().isVisible());

    // The cap: 3 more onto 126 are refused, 2 accepted.
    std::vector<std::string> fill;
    // 123 presets on top of S1, S3 and S2 make 126.
    for (int i = 0; i < 123; ++i)
        fill.push_back(Source("F" + std::to_string(i)));
    Playlists().DropInConcert(fill, 0, -1);
    ASSERT_EQ(PresetNames(0).size(), 126u);
    source.presets = {SourcePreset("T1"), SourcePreset("T2"), SourcePreset("T3")};
    mList->itemDragMove(At(1, true, &source));
    EXPECT_FALSE(mList->GetDraggingLine().isVisible());
    EXPECT_EQ(mList->GetDropHighlightRow(), -1);
    mList->itemDropped(At(1, true, &source));
    // 126 + 3 is 129, one above the 128 that the list accepts below. The batch is refused as a
    // whole: no two of the three are let in.
    EXPECT_TRUE(mLog.Contains("Cannot add 3 preset on playlist 0 because it already has 126 presets."));
    EXPECT_EQ(PresetNames(0).size(), 126u);
    source.presets.pop_back();
    mList->itemDropped(At(1, true, &source));
    EXPECT_EQ(PresetNames(0).size(), 128u);
}

// The list is itself a drag source. Dropping its rows on a result list brings up the same question
// as deleting them here, and the result list reaches back through the source component passed with
// the drop.
TEST_F(PlaylistComponentTest, RowsDraggedOntoTheResultListAreAskedToBeDeleted)
{
    TwoPlaylists();
    Select({4});
    EXPECT_EQ(mList->GetDraggedPresetPath(), Playlists().GetEntries()[4].mPath);
    const std::vector<PresetData> dragged = mList->GetDraggedPresets();
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].mId.mName, "Z");
    PresetResultList list("PRL Body", ResultListAttributes(), &mManager, 0, GetCurrentProductIndex());
    list.itemDropped({PlaylistComponent::kDragDescription, mList, {0, 0}});
    EXPECT_EQ(PopupText(), "Are you sure you want to delete 1 Preset ?");
}

// A second list works on the same controller, with its file chooser replaced by queued answers, so
// that export and import run through without a dialog.
TEST_F(PlaylistComponentTest, ImportAndExportGoThroughTheChooserAnswers)
{
    TwoPlaylists();
    ListUnderTest list("Second", &mManager, 0);
    list.InitAfterAllGUILoaded(mRootComponent.get());
    list.AttachController(&Playlists());
    const std::string archive = mRoot.Path() + "/out.pelplaylist";
    list.answers = {archive};
    // The event goes straight to this list, because the fixture's Click acts on mList.
    list.onSmartComponentClicked(list.GetRow(0), Velquin::Testing::MouseEventAt(*list.GetRow(0), 150, 4));
    list.ExportSelectedPlaylists();
    EXPECT_EQ(list.chooserTitles.back(), "Export Playlists: |*.pelplaylist|save");
    // The exported archive is what the import below reads, so the test stops here if it was not
    // written.
    ASSERT_TRUE(fs::exists(archive));

    // The export used up the queued answer, so the import needs a new one.
    list.answers = {archive};
    list.ImportInPlaylists();
    EXPECT_EQ(list.chooserTitles.back(), "Import|*;*.pelplaylist|open");
    // An imported playlist is appended, and renamed when its name is taken: A comes back as "A
    // (1)".
    EXPECT_EQ(PlaylistNames(), (Names{"A", "B", "A (1)"}));
    // A broken file says so.
    std::ofstream(mRoot.Path() + "/broken.pelplaylist") << "not a zip";
    list.answers = {mRoot.Path() + "/broken.pelplaylist"};
    list.ImportInPlaylists();
    EXPECT_EQ(PopupText(), "An error occured while importing " + mRoot.Path() + "/broken.pelplaylist");
    // The list is a local and goes before the controller does, so it is detached first.
    list.AttachController(nullptr);
}

TEST_F(PlaylistComponentTest, SaveAsPresetSavesTheRowsOwnFile)
{
    TwoPlaylists();
    Select({4});
    mList->SaveSelectedAsPreset();
    Settle();
    auto* popup = Find<PresetSavePopup>("PresetSavePopup");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetListener(), mList);
    PresetDataId id = MakeId("My Bank", "Zed", false);
    // Calling the listener directly stands in for Ok in the popup. The outcome is judged by the
    // log, where a failed save would leave the line looked for below.
    mList->PopupSaveOk(id);
    EXPECT_FALSE(mLog.Contains("could not save preset"));
}

// The duplicate is posted, and the list is destroyed before the message runs. The job has to
// notice that and leave the playlists alone; otherwise a "B (1)" would show up.
TEST_F(PlaylistComponentTest, JobsPostedForAGoneListDoNothing)
{
    TwoPlaylists();
    Select({3});
    mList->DuplicateSelection();
    mBuilder.reset();
    mRootComponent.reset();
    // The pointer would dangle once the component tree is gone, so it is cleared.
    mList = nullptr;
    Settle();
    EXPECT_EQ(PlaylistNames(), (Names{"A", "B"}));
}

// This fixture has no SetUp, as each case writes its own GUI file and builds it without the
// complete pane.
class PlaylistComponentBuildTest : public PlaylistListFixture
{
};

TEST_F(PlaylistComponentBuildTest, MissingChildrenStopTheMainViewOnly)
{
    struct Case
    {
        std::string gui;
        std::string error;
    };
    // The popups and the pane are each left out in turn.
    const std::string list = "<playlistcomponent title=\"Playlists Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"100\"/>";
    const std::string viewport = "<zoomablecomponent title=\"Playlists Zoomable\" x=\"0\" y=\"0\" w=\"200\" "
                                 "h=\"100\" attached_comp=\"Playlists Filter\">" + list + "</zoomablecomponent>";
    const std::string fold = "<button title=\"Fold Playlists Filter\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>";
    // The first three cases add one piece at a time: without a save popup, then without the
    // viewport, then without the fold button. The last has the bare list and must name the message
    // popup.
    const std::vector<Case> cases = {
        {list + MessagePopupXml(), "Mandatory component preset save popup not found"},
        {list + MessagePopupXml() + SavePopupXml(), "Mandatory component Playlist Zoomable not found"},
        {viewport + MessagePopupXml() + SavePopupXml(), "Mandatory component Fold Playlists Filter not found"},
        {list, "Mandatory component MessagePopup not found"},
    };
    for (const Case& c : cases)
    {
        const std::string path = mRoot.Path() + "/main.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"420\" h=\"420\">" << c.gui
                            << "</components></rootnode>";
        // View 0 has to fail with the expected text, while view 1 builds from the same incomplete
        // file.
        for (std::uint32_t view : {0u, 1u})
        {
            mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
            mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), view);
            const bool built = mBuilder->BuildUI(path, "", false);
            if (view == 0)
            {
                EXPECT_FALSE(built) << c.error;
                EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
            }
            else
                EXPECT_TRUE(built) << Error();
            // The builder holds a pointer to the root, so it goes first. New ones for each view
            // keep components of an earlier build from being found.
            mBuilder.reset();
            mRootComponent.reset();
        }
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
