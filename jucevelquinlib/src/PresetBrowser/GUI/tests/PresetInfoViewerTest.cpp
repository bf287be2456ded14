// The info panel over the test catalogue, built from the info gallery file: binding with its mandatory
// children, one preset and a multiple selection shown, the read-only factory preset, edits applied and
// refused with their messages, the favourite, and deletion, including the playlist entry's own preset.
#include "BrowserCatalogueFixture.h"
#include "BrowserListsTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetInfoViewer.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

namespace fs = std::filesystem;
using Viewer = BrowserViews::PresetInfoViewer;

// The path is made by joining string literals, so VELQUIN_TEST_DATA_DIR has to be a macro holding
// a quoted string. The gallery is read from the source tree, two levels above the data folder, so
// an edit to it reaches these tests without a copy step.
std::string GalleryPath()
{
    return VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/info_gallery.xml";
}

// Reads the whole file as text so that tests can alter it before building. If the file cannot be
// opened the result is an empty string; the tests that search it and then replace would stop with
// std::out_of_range, because find returns npos.
std::string ReadGallery()
{
    std::ifstream in(GalleryPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binds the panel, the result list and the message popup of one built GUI to the catalogue
// controller. A test first sets the current preset or the sound design flag, then calls
// BuildViewer, and only then uses the helpers, since they go through pointers that stay null until
// a build succeeds.
class PresetInfoViewerTest : public BrowserCatalogueFixture
{
protected:
    PresetInfoViewerTest()
    {
        mController->SetUserDataFolder(UserDataFolder());
        mController->CreatePlaylistController(mManager);
        // "Mine" is the preset a panel shows unless the test calls SetCurrent again before
        // building. It lies in "My Bank", so it can be edited with sound design off.
        SetCurrent("Mine");
    }
    ~PresetInfoViewerTest() override
    {
        // The widgets go while the browser view they were bound to still exists.
        mController->SetBrowserAttached(false);
        // The builder and the component tree belong to the base class, whose members are destroyed
        // after those of this class. Without the explicit resets the widgets would outlive mView,
        // mFonts and the other members declared below.
        mBuilder.reset();
        mRootComponent.reset();
    }

    // Builds the gallery (or a changed copy of it); the viewer shows what is current.
    Viewer* BuildViewer(const std::string& xml = ReadGallery())
    {
        const std::string path = mRoot.Path() + "/info.xml";
        // The stream is a temporary, closed at the end of this statement, so the text is
        // completely written before BuildFile opens the same path.
        std::ofstream(path) << xml;
        // A failed build leaves mList, mPopup and mViewer as they were and returns null; the
        // reason is then read through Error().
        if (!BuildFile(path, 640, 460))
            return nullptr;
        mList = Find<PresetResultList>("PRL Body");
        // The view learns its list first, the controller then receives the view and is marked as
        // attached, and the list is filled last, when that chain is complete.
        mView.mList = mList;
        mList->AddBrowserListener(mController);
        mController->SetPresetBrowser(&mView);
        mController->SetBrowserAttached(true);
        mController->UpdatePresetList(true, false);
        mPopup = Find<MessagePopup>("MessagePopup");
        mViewer = Find<Viewer>("Preset Info");
        // Called directly, so that the panel is initialised when BuildViewer returns and no test
        // has to run the message loop for it.
        if (mViewer)
            mViewer->InitAsynchronouslyAtTheEnd();
        return mViewer;
    }
    // Turns preset names into row numbers, selects those rows together and refreshes the panel by
    // hand. The names must be listed at that moment: RowOf gives -1 for a name without a row, and
    // the number is passed on as it is. An empty selection makes the panel fall back to the
    // current preset.
    void SelectRows(const std::vector<std::string>& names)
    {
        std::vector<int> rows;
        for (const std::string& name : names)
            rows.push_back(RowOf(name));
        mList->SetSelection(rows, false);
        mViewer->Refresh();
    }
    // Reads what the name box displays, not the model, so it is empty when several presets with
    // different names are shown.
    std::string Name() const { return mViewer->GetNameBox()->GetText(); }
    std::string Message() const { return mPopup->GetMessage()->GetText(); }
    std::string Title() const { return mPopup->GetTitle()->GetText(); }
    // Hands the click straight to the popup's handler, with a mouse event placed inside the
    // button. In the deletion question button 0 confirms and button 1 cancels.
    void Click(int button)
    {
        Button* b = mPopup->GetButton(button);
        mPopup->onSmartComponentClicked(b, Velquin::Testing::MouseEventAt(*b, 2, 2));
    }
    // Changes the text of the box and no more; the tests call ApplyEdit afterwards to have the
    // edit checked and saved.
    void Type(TextBox* box, const std::string& text) { box->SetText(text); }
    void TypeBank(const std::string& bank) { mViewer->GetPackSelector()->SetEditedText(bank); }
    // Calls a slot by its name, the way a GUI description refers to it. The stored value must be
    // exactly a std::function taking an int, otherwise any_cast throws. A failed ASSERT leaves
    // this helper but not the test that called it.
    void Slot(const std::string& name, int value)
    {
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(static_cast<DeclarativeUI::Slots&>(*mViewer).GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
    }
    // Asks the catalogue, not the disk. The path has to be fetched before a rename or deletion if
    // the test wants to check the old file afterwards.
    std::string PathOf(const std::string& name) { return mController->FindPresetPath(Id(name), true); }

    Velquin::Testing::ShippedFontsFolder mFonts;
    // The controller is given the address of this view, so it must stay alive while the browser is
    // attached.
    ListsBrowserView mView;
    // These three point into the tree held by mRootComponent and own nothing. Another successful
    // BuildViewer replaces them.
    PresetResultList* mList = nullptr;
    MessagePopup* mPopup = nullptr;
    Viewer* mViewer = nullptr;
};

// Each case renames one title in a fresh copy of the gallery, so exactly one child cannot be found
// and the error has to name that child.
TEST_F(PresetInfoViewerTest, AMissingMandatoryChildStopsTheBuildWithItsName)
{
    const struct
    {
        std::string title;
        std::string message;
    } cases[] = {
        {"preset_viewer_characteristics",
         "Mandatory component preset_viewer_characteristics for the characteristics not found"},
        {"Characteristics Set", "Mandatory component Characteristics Set for the characteristics not found"},
        {"Preset Name Editor", "Mandatory component Preset Name Editor not found"},
        {"Preset Pack Selector", "Mandatory component Preset Pack Selector not found"},
        {"Preset Favorite Selector", "Mandatory component Preset Favorite Selector for the favorite button not found"},
        {"edit save preset view button", "Mandatory component edit save preset view button not found"},
        {"MessagePopup", "Mandatory component MessagePopup not found"},
    };
    for (const auto& c : cases)
    {
        std::string xml = ReadGallery();
        const std::string attribute = "title=\"" + c.title + "\"";
        // Changes the first occurrence. The title must exist in the gallery, because replace
        // throws when given npos as its position.
        xml.replace(xml.find(attribute), attribute.size(), "title=\"Renamed\"");
        // A popup must carry its name: the whole popup goes instead.
        if (c.title == "MessagePopup")
        {
            // The counts are the lengths of the searched texts: 14 for the opening tag's start and
            // 16 for the whole closing tag. The opening one stops before the attributes, so these
            // stay on the plain component.
            xml.replace(xml.find("<message-popup"), 14, "<smartcomponent");
            xml.replace(xml.find("</message-popup>"), 16, "</smartcomponent>");
        }
        EXPECT_EQ(BuildViewer(xml), nullptr) << c.title;
        EXPECT_NE(Error().find(c.message), std::string::npos) << c.title << ": " << Error();
    }
    // The tag panes are optional: logged, and the panel works without them.
    std::string xml = ReadGallery();
    xml.replace(xml.find("title=\"Tags Set\""), 16, "title=\"Renamed\"");
    ASSERT_NE(BuildViewer(xml), nullptr) << Error();
    EXPECT_TRUE(mLog.Contains("Component Tags Set not found. Tags will not be displayed."));
    EXPECT_EQ(Name(), "Mine");
}

// Follows the panel from the single current preset to a selection of two, then applies one edit to
// both.
TEST_F(PresetInfoViewerTest, OnePresetAndASelectionOfSeveralAreShown)
{
    // Set before the build, because the panel reads the current preset while it is being built.
    mManager.Current().mId.mIsFavorite = true;
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    EXPECT_EQ(Name(), "Mine");
    EXPECT_EQ(mViewer->GetTypeSelector()->GetEditedText(), "Pad");
    EXPECT_EQ(mViewer->GetPackSelector()->GetEditedText(), "My Bank");
    EXPECT_EQ(mViewer->GetDesignerBox()->GetText(), "Designer");
    EXPECT_EQ(mViewer->GetCommentBox()->GetText(), "comment of Mine");
    EXPECT_TRUE(mViewer->GetFavoriteButton()->GetToggleState());
    EXPECT_TRUE(mViewer->IsInEditMode());
    EXPECT_TRUE(mViewer->GetNameBox()->isEnabled());
    EXPECT_TRUE(mViewer->GetEditButton()->isVisible());
    EXPECT_TRUE(mViewer->GetDeleteButton()->isVisible());

    // Two presets: a common type shows, differing names, banks and comments stay empty with the hint.
    mManager.soundDesign = true;
    // "Deep Bass" is in "Factory" and "Mono Bass" in "Mono", both of type "Bass", so the type is
    // the value they share. Sound design was switched on because a factory preset cannot be edited
    // without it. The current preset is still "Mine", which shows that a selection goes before it.
    SelectRows({"Deep Bass", "Mono Bass"});
    EXPECT_EQ(Name(), "");
    EXPECT_FALSE(mViewer->GetNameBox()->isEnabled());
    EXPECT_EQ(mViewer->GetTypeSelector()->GetEditedText(), "Bass");
    EXPECT_EQ(mViewer->GetPackSelector()->GetEditedText(), "");
    EXPECT_EQ(mViewer->GetCommentBox()->GetText(), "");
    // The model holds a key for both presets, and ApplyEdit works on this set and not on the
    // current preset.
    EXPECT_EQ(mViewer->GetModel().GetEditInfo().mPresetKeys.size(), 2u);

    // Applying with the comment left empty keeps each preset's own.
    Type(mViewer->GetDesignerBox(), "Someone");
    ASSERT_TRUE(mViewer->ApplyEdit());
    // Read back through the controller, so the check covers what was stored and not what the boxes
    // still show. An empty box means "leave as it is" here, while the designer that was typed is
    // written.
    EXPECT_EQ(mController->GetPresetInfoByPath(PathOf("Deep Bass")).mComment, "comment of Deep Bass");
    EXPECT_EQ(mController->GetPresetInfoByPath(PathOf("Mono Bass")).mComment, "comment of Mono Bass");
    EXPECT_EQ(mController->GetPresetInfoByPath(PathOf("Mono Bass")).mDesigner, "Someone");
}

TEST_F(PresetInfoViewerTest, APresetLoadedWhileThePanelShowsReplacesTheShownOne)
{
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    // In JUCE a component counts as showing only when it and its parents are visible and the top
    // one has a desktop window. A tree built in memory has none, so the root is given one.
    mRootComponent->addToDesktop(0);
    mRootComponent->setVisible(true);
    ASSERT_EQ(Name(), "Mine");
    SetCurrent("Deep Bass");
    // As the preset manager tells its listeners once the load is done.
    mViewer->CurrentPresetChanged();
    EXPECT_EQ(Name(), "Deep Bass");
    EXPECT_EQ(mViewer->GetTypeSelector()->GetEditedText(), "Bass");
    EXPECT_EQ(mViewer->GetCommentBox()->GetText(), "comment of Deep Bass");
}

// The same, as a user meets it: the preset manager tells the panel, which listens from its making, of a row
// clicked in the result list and of a load the browser did not start (the preset bar, a program change).
TEST_F(PresetInfoViewerTest, EveryLoadWhileThePanelShowsShowsTheLoadedPreset)
{
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    mRootComponent->addToDesktop(0);
    mRootComponent->setVisible(true);
    // Lets a single click load the preset at once instead of waiting to see whether a second click
    // follows.
    mList->SetWaitForDoubleClick(false);
    std::int64_t ticks = 1'000'000'000;
    // The list reads time from this variable by reference, so raising it moves the list's clock on
    // without any real waiting.
    mList->SetClock([&ticks] { return ticks; });
    const auto clickRow = [&](const std::string& name) {
        // Aims at the middle of the row. With a row height of 20, row 3 gives 3 * 20 + 10 = 70.
        const int y = RowOf(name) * mList->GetRowHeight() + mList->GetRowHeight() / 2;
        mList->mouseUp(Velquin::Testing::MouseEventAt(*mList, 20.0f, static_cast<float>(y)));
    };
    const auto loadFile = [&](const std::string& name) {
        // An ASSERT needs a function returning void and leaves only this lambda; the check on the
        // current preset in the loop then stops the test.
        ASSERT_TRUE(mController->LoadPresetFile(0, PathOf(name), true));
    };
    // The rows run in order on one panel. The last one clicks again after a load that did not come
    // from the list, so a panel or list left in a stale state by that load would show up there.
    const struct
    {
        const char* how;
        std::string preset;
        std::string type;
        std::string bank;
        std::function<void(const std::string&)> load;
    } loads[] = {
        {"row clicked", "Deep Bass", "Bass", "Factory", clickRow},
        {"file loaded", "Mono Bass", "Bass", "Mono", loadFile},
        {"row clicked after a load", "Mine", "Pad", "My Bank", clickRow},
    };
    ASSERT_EQ(Name(), "Mine");
    for (const auto& c : loads)
    {
        // Clicks far apart: no double click.
        ticks += 100'000'000;
        c.load(c.preset);
        // Checked first and with ASSERT, so that a load which failed is not reported as a panel
        // that did not follow.
        ASSERT_EQ(mManager.GetCurrentPreset().mId.mName, c.preset) << c.how;
        EXPECT_EQ(Name(), c.preset) << c.how;
        EXPECT_EQ(mViewer->GetTypeSelector()->GetEditedText(), c.type) << c.how;
        EXPECT_EQ(mViewer->GetPackSelector()->GetEditedText(), c.bank) << c.how;
        EXPECT_EQ(mViewer->GetCommentBox()->GetText(), "comment of " + c.preset) << c.how;
    }
}

TEST_F(PresetInfoViewerTest, AFactoryPresetOutsideSoundDesignIsReadOnly)
{
    SetCurrent("Deep Bass");
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    int disabled = 0;
    DeclarativeUI::SignalSlotEntry entry;
    // The signal is connected after the build, so whatever was emitted during the build is not
    // counted; the Refresh below has to emit it again.
    ASSERT_TRUE(mViewer->GetSignal("DisableEdit", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++disabled; });
    mViewer->Refresh();
    EXPECT_FALSE(mViewer->IsInEditMode());
    EXPECT_GT(disabled, 0);
    EXPECT_FALSE(mViewer->GetNameBox()->isEnabled());
    EXPECT_FALSE(mViewer->GetCommentBox()->isEnabled());
    EXPECT_FALSE(mViewer->GetEditButton()->isVisible());
    EXPECT_FALSE(mViewer->GetDeleteButton()->isVisible());
    // The slot is called although the delete button is hidden, which proves that the refusal sits
    // in the action and does not depend on the button.
    Slot("delete-preset", 1);
    EXPECT_EQ(Message(), "You are not allowed to delete the selected presets");
    Click(0);
    EXPECT_FALSE(PathOf("Deep Bass").empty());

    mManager.soundDesign = true;
    // Same preset, same panel: the flag alone changes, and Refresh reads it anew.
    mViewer->Refresh();
    EXPECT_TRUE(mViewer->IsInEditMode());
    EXPECT_TRUE(mViewer->GetEditButton()->isVisible());
}

TEST_F(PresetInfoViewerTest, TheStylesPaneOffersItsLastElementOnlyWhileThePresetCanBeEdited)
{
    std::string xml = ReadGallery();
    const std::string pane = R"(title="preset_viewer_characteristics")";
    // Puts the title back and adds the attribute right behind it, inside the same tag.
    xml.replace(xml.find(pane), pane.size(), pane + R"( last-element-name="All styles")");
    SetCurrent("Deep Bass");
    ASSERT_NE(BuildViewer(xml), nullptr) << Error();
    auto* styles = mViewer->GetCharacteristicsView();
    // Reads the items at the time of the call, so the same lambda serves before and after the
    // change of mode.
    auto texts = [styles] {
        std::vector<std::string> shown;
        for (std::int32_t i = 0; i < styles->GetItemCount(); ++i)
            shown.push_back(styles->GetItem(static_cast<std::size_t>(i))->GetFullText());
        return shown;
    };
    mViewer->Refresh();
    ASSERT_FALSE(mViewer->IsInEditMode());
    const std::vector<std::string> readOnly = texts();
    EXPECT_EQ(std::count(readOnly.begin(), readOnly.end(), "All styles"), 0);

    mManager.soundDesign = true;
    mViewer->Refresh();
    ASSERT_TRUE(mViewer->IsInEditMode());
    std::vector<std::string> editable = texts();
    // An ASSERT, since back and pop_back on an empty vector are undefined.
    ASSERT_FALSE(editable.empty());
    EXPECT_EQ(editable.back(), "All styles");
    editable.pop_back();
    // With the last element taken off, both lists must be equal: entering edit mode appends one
    // item and neither reorders nor drops the others.
    EXPECT_EQ(editable, readOnly);
    EXPECT_EQ(styles->GetSelectedNames(), readOnly) << "the last element is never a selected style";
}

TEST_F(PresetInfoViewerTest, EditsAreAppliedOrRefusedWithTheirMessage)
{
    PresetDataId other = Id("Mine");
    other.mName = "Other";
    // "Other" copies the identity of "Mine" apart from the name, so it shares the bank and a
    // rename to it is a true clash. A result above 0 means the preset was stored.
    ASSERT_GT(mController->AddOrUpdatePreset(other, WritePreset(other, "User"), 0, true), 0);
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    const std::string minePath = PathOf("Mine");
    // One reason to refuse per row: the reserved bank, a name Windows keeps for a device, a
    // leading blank, an empty name, and a name already taken in the bank.
    const struct
    {
        std::string name;
        std::string bank;
        std::string title;
        std::string message;
    } refused[] = {
        {"Mine", "Factory", "Action canceled", "This bank name is not allowed."},
        {"CON", "My Bank", "Action canceled", "This preset name is not allowed."},
        {" Mine", "My Bank", "Action canceled", "This preset name is not allowed."},
        {"", "My Bank", "Action canceled", "This preset name is not allowed."},
        {"Other", "My Bank", "Overwriting", "You are trying to update to an existing preset.\nOperation not permitted."},
    };
    for (const auto& c : refused)
    {
        // Both fields are typed in each round, because a refusal puts the shown values back.
        Type(mViewer->GetNameBox(), c.name);
        TypeBank(c.bank);
        EXPECT_FALSE(mViewer->ApplyEdit()) << c.name << "/" << c.bank;
        EXPECT_EQ(Title(), c.title) << c.name;
        EXPECT_EQ(Message(), c.message) << c.name;
        EXPECT_EQ(Name(), "Mine") << "the shown values come back";
        EXPECT_TRUE(fs::exists(minePath));
    }

    // Saved onto itself, with the modified marker left out; then renamed: the file moves, the row follows.
    Type(mViewer->GetNameBox(), "Mine*");
    TypeBank("My Bank");
    // The asterisk is dropped, so the target is the preset's own path. Overwriting itself is
    // allowed, unlike the overwriting of "Other" above.
    EXPECT_TRUE(mViewer->ApplyEdit());
    EXPECT_TRUE(fs::exists(minePath));
    Type(mViewer->GetNameBox(), "Mine Renamed");
    EXPECT_TRUE(mViewer->ApplyEdit());
    EXPECT_FALSE(fs::exists(minePath));
    EXPECT_GE(RowOf("Mine Renamed"), 0);
    // -1 is the answer for a name with no row, so the old entry is gone and has not merely been
    // joined by a second one.
    EXPECT_EQ(RowOf("Mine"), -1);

    // In sound design "Factory" is a bank like any other.
    mManager.soundDesign = true;
    SetCurrent("Warm Pad");
    mViewer->Refresh();
    // The first refused row used this same bank name; here it passes because the sound design flag
    // is on.
    TypeBank("Factory");
    EXPECT_TRUE(mViewer->ApplyEdit()) << Message();
}

TEST_F(PresetInfoViewerTest, TheFavouriteButtonMarksEveryShownPreset)
{
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    Button* favorite = mViewer->GetFavoriteButton();
    // The handler is called directly, without a real click that would flip the button, so the new
    // state is set beforehand.
    favorite->SetToggleState(true, false);
    mViewer->onSmartComponentClicked(favorite, Velquin::Testing::MouseEventAt(*favorite, 2, 2));
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mIsFavorite);
    // The mark has to reach two places: the manager's current preset and the catalogue's record.
    EXPECT_TRUE(mController->GetPresetInfoByPath(PathOf("Mine")).mIsFavorite);
}

TEST_F(PresetInfoViewerTest, DeletingActsOnThePresetsTheQuestionNamed)
{
    mManager.soundDesign = true;
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    auto& playlists = static_cast<PlaylistController&>(mController->GetPlaylistController());
    ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, false));
    PresetData mine;
    ASSERT_TRUE(PresetData::ReadPresetFile(PathOf("Mine"), mine, true, true));
    playlists.AddPresetsToPlaylist({mine}, 0, -1);
    // Two entries: index 0 is the playlist, index 1 the preset put into it.
    ASSERT_EQ(playlists.GetEntries().size(), 2u);
    // Copied by value, since the entries change later in the test; it serves to recognise the
    // playlist's own preset in the panel.
    const std::string copy = playlists.GetEntries()[1].mPath;
    ASSERT_TRUE(playlists.SelectEntry(1, true, true));

    // Three rows selected while the playlist entry is current: the three presets go, not the entry.
    const std::vector<std::string> three{"Warm Pad", "Lead One", "Mono Bass"};
    // Collected while the catalogue still knows the presets; after the deletion the names lead to
    // no path.
    std::vector<std::string> paths;
    for (const std::string& name : three)
        paths.push_back(PathOf(name));
    SelectRows(three);
    Slot("delete-preset", 1);
    EXPECT_EQ(Title(), "Delete Presets");
    EXPECT_EQ(Message(), "Are you sure you want to delete 3 presets ?");
    Click(0);
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& name : three)
        EXPECT_EQ(RowOf(name), -1) << name;
    // The playlist entry was current all along, so an unchanged count shows that the question and
    // the deletion both took the selected rows.
    EXPECT_EQ(playlists.GetEntries().size(), 2u);

    // The entry's preset shown alone: it leaves the playlists, and no preset file goes.
    mManager.Current().mId = mine.mId;
    // Marks the current preset as one that came from a playlist. With the selection emptied below,
    // the panel shows this preset and its path is the entry's.
    mManager.Current().mId.mPlaylistPreset = 1;
    ASSERT_TRUE(playlists.SelectEntry(1, true, true));
    mList->SetSelection({}, false);
    mViewer->Refresh();
    // An ASSERT, because the deletion that follows would act on another preset if the panel showed
    // one.
    ASSERT_EQ(mViewer->GetModel().GetEditInfo().mFilePath, copy);
    Slot("delete-preset", 1);
    EXPECT_EQ(Message(), "Are you sure you want to delete 1 preset ?");
    Click(0);
    // From two entries to one: the playlist remains and its preset has left it, while "Mine" can
    // still be found in the catalogue.
    EXPECT_EQ(playlists.GetEntries().size(), 1u);
    EXPECT_FALSE(PathOf("Mine").empty());

    // Cancel deletes nothing; with no entry current the shown preset's file goes.
    SetCurrent("Mine");
    // SetCurrent has replaced the identity that carried the playlist mark, so the same slot now
    // acts on the preset file.
    mViewer->Refresh();
    Slot("delete-preset", 1);
    Click(1);
    EXPECT_FALSE(PathOf("Mine").empty());
    const std::string minePath = PathOf("Mine");
    Slot("delete-preset", 1);
    Click(0);
    EXPECT_FALSE(fs::exists(minePath));
    EXPECT_EQ(RowOf("Mine"), -1);
}

TEST_F(PresetInfoViewerTest, TheGalleryMatchesItsApprovedImage)
{
    // This preset fills the fields worth seeing in the picture: a type, two characteristics and
    // the favourite mark.
    PresetDataId velvet = MakeId("My Bank", "Velvet Keys", false);
    velvet.mType = "Keys";
    velvet.mCharacteristics = {"Dark", "Soft"};
    velvet.mIsFavorite = true;
    ASSERT_GT(mController->AddOrUpdatePreset(velvet, WritePreset(velvet, "User"), 0, true), 0);
    PresetDataId bright = MakeId("My Bank", "Bright Keys", false);
    // Brings two further characteristics into the catalogue that "Velvet Keys" does not have, so
    // the picture can show chosen and unchosen ones.
    bright.mCharacteristics = {"Bright", "Wide"};
    ASSERT_GT(mController->AddOrUpdatePreset(bright, WritePreset(bright, "User"), 0, true), 0);
    // Runs before the build, so that the panel's lists are filled with the values of the two added
    // presets.
    mController->UpdateSmartFilledControllers(false);
    mManager.Current().mId = velvet;
    ASSERT_NE(BuildViewer(), nullptr) << Error();
    mList->SetSelection({RowOf("Velvet Keys")}, false);
    mViewer->Refresh();
    // Painted at the size the gallery was built with. paintEntireComponent draws the children too,
    // and needs no window on the desktop.
    const juce::Image image = Velquin::Testing::PaintImage(
        640, 460, [&](juce::Graphics& g) { mRootComponent->paintEntireComponent(g, false); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "info_gallery", 12, 200));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
