// The project panel, list and save popup over a browser whose project manager keeps the playlists: the
// list's order and its following of the manager, the question before unsaved changes are lost, the
// panel's texts and refusals, names and suffixes through the save popup, import, revert, rename, delete
// with its question, the demo and its undo, the concert menu, and views that go while a menu or a posted
// load is pending.
#include "ProjectViewsTestSupport.h"

#include "basictools/tests/TestEnv.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using Names = std::vector<std::string>;

// Adds nothing to the fixture on purpose: these tests choose their own projects and call
// BuildViews themselves, so they can prepare archives or playlists before any view exists.
class ProjectViewsTest : public ProjectViewsFixture
{
};

// Two projects, "Beta" current, with the menus and choosers caught and a documents folder of its own.
class ProjectMenuTest : public ProjectViewsFixture
{
protected:
    // Projects are saved before the views are built, so the list finds both when it fills its
    // rows. "Beta" ends up current because it is saved last.
    void SetUp() override
    {
        SaveProjects({"Alpha", "Beta"});
        ASSERT_TRUE(BuildViews()) << Error();
        // Connects to the list that BuildViews has just made, so it has to follow it. Every test
        // of this fixture then counts closings from zero.
        mClosed = Count("ShouldClosePlaylistView");
    }
    const Velquin::Testing::TestEnv mEnv;
    // The catchers are members, so they are in place before SetUp builds the views and before a
    // test opens a menu or chooser.
    MenuCatcher mMenus;
    ChooserStandIn mChooser;
    int* mClosed = nullptr;
};

TEST_F(ProjectViewsTest, TheListShowsTheProjectsInOrderAndFollowsTheManager)
{
    SaveProjects({"Alpha", "Beta", "Gamma"});
    ASSERT_TRUE(BuildViews()) << Error();
    int* opened = Count("ShouldOpenPlaylistView");
    int* closed = Count("ShouldClosePlaylistView");

    // The number is the row's position counted from one, not part of the stored project name.
    EXPECT_EQ(RowTexts(), (Names{"Concert 1 - Alpha", "Concert 2 - Beta", "Concert 3 - Gamma"}));
    // Three rows of 96 make 288, more than the 200 the XML gives the list: its height follows its
    // rows.
    EXPECT_EQ(List().getHeight(), 3 * 96);
    for (ProjectItemComponent* row : List().GetRows())
        EXPECT_EQ(row->getHeight(), 96);
    // No row is current until the manager names one.
    EXPECT_TRUE(CurrentRows().empty());

    // The current row opens the playlists and loads nothing; another is selected at once, loaded later.
    ClickRow("Gamma");
    // "Gamma" was saved last, so the manager already holds it as current even though no row is
    // marked. That is why this click opens the playlists without a load.
    EXPECT_EQ(*opened, 1);
    ClickRow("Alpha");
    // Index 0 is Alpha's row. The list has moved on while the manager still names "Gamma", because
    // the load is posted and has not run yet.
    EXPECT_EQ(List().GetLastActive(), 0);
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gamma");
    // Runs the posted load. Without it the expectations below would still see Gamma's state.
    Settle();
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Alpha");
    EXPECT_EQ(CurrentRows(), (Names{"Alpha"}));
    // The two colours are text-active-color and text-color from the list's XML, so changing them
    // there means changing them here.
    EXPECT_EQ(List().FindRow("Alpha")->GetTextColour(), juce::Colour(0xFFB07CE8u));
    EXPECT_EQ(List().FindRow("Beta")->GetTextColour(), juce::Colour(0xFFC9CCD6u));
    // Gamma was saved with the earlier sets still present, so a lone "Alpha Set" shows that the
    // load replaced the playlists and did not add to them.
    EXPECT_EQ(PlaylistNames(), (Names{"Alpha Set"}));
    EXPECT_EQ(*opened, 2);

    // A project the manager makes appears; a current project cleared leaves no row current.
    ASSERT_TRUE(Projects().NewProject("Delta"));
    EXPECT_EQ(RowTexts().back(), "Concert 4 - Delta");
    EXPECT_EQ(CurrentRows(), (Names{"Delta"}));
    // An empty name stands for no current project. The count of one below also shows that none of
    // the earlier clicks and loads closed the playlists.
    List().SetCurrentProject("");
    EXPECT_TRUE(CurrentRows().empty());
    EXPECT_EQ(*closed, 1);
}

TEST_F(ProjectMenuTest, TheRowMenuExportsAndDeletesTheRowItOpenedOn)
{

    // The second argument makes this a right click, which opens the row's menu.
    ClickRow("Alpha", true);
    ASSERT_NE(mMenus.request, nullptr);
    EXPECT_EQ(Outline(mMenus.request->menu), "1 Export Concert|2 Delete Concert");
    // A right click must not select the row: the menu acts on "Alpha" while "Beta" stays the
    // current project.
    EXPECT_TRUE(List().GetSelection().empty());
    mMenus.answer(ProjectList::kMenuExport);
    EXPECT_EQ(mChooser.title, "Export Concert to");
    EXPECT_EQ(mChooser.start.getFullPathName().toStdString(), mEnv.Documents() + "/Alpha.pelconcert");
    EXPECT_EQ(mChooser.patterns, "*.pelconcert");
    EXPECT_TRUE(mChooser.save);
    const std::string exported = mEnv.Documents() + "/Out.pelconcert";
    // "Alpha" is not the current project, so no question about saving comes between the chosen
    // path and the written file.
    mChooser.Answer(exported);
    EXPECT_TRUE(fs::is_regular_file(exported));

    ClickRow("Alpha", true);
    mMenus.answer(ProjectList::kMenuDelete);
    EXPECT_EQ(PopupTitle(), "Warning");
    EXPECT_EQ(PopupText(), "Are you sure you want to delete Concert \"Alpha\" ? This will delete any presets it "
                           "contains. This process cannot be undone.");
    EXPECT_EQ(Popup().GetButton(1)->GetText(), "Cancel");
    // Button 1 is Cancel, and the project must survive it. The menu is then opened again, since
    // the first answer has been used up.
    ClickPopup(1);
    EXPECT_EQ(Projects().ListProjects(), (Names{"Alpha", "Beta"}));
    ClickRow("Alpha", true);
    mMenus.answer(ProjectList::kMenuDelete);
    ClickPopup(0);
    EXPECT_EQ(Projects().ListProjects(), (Names{"Beta"}));
    // Rows are numbered anew after a deletion: "Beta" moves from Concert 2 to Concert 1.
    EXPECT_EQ(RowTexts(), (Names{"Concert 1 - Beta"}));
    // Deleting a project that is not current leaves the playlists open. The concert menu test
    // covers the current one, where the count becomes 1.
    EXPECT_EQ(*mClosed, 0);
}

TEST_F(ProjectViewsTest, ALoadAsksBeforeUnsavedChangesAreLostOnlyWhenTheRuleHolds)
{
    struct Case
    {
        const char* what;
        Names projects;
        bool modified;
        bool asks;
    };
    // The question needs both a modified project and another one to load. In the last case the
    // first and last names are the same, so the load goes to the project that is already current.
    const Case cases[] = {
        {"two projects, modified", {"A1", "B1"}, true, true},
        {"two projects, saved", {"A2", "B2"}, false, false},
        {"one project, modified", {"A3"}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The views of the previous case go before the folder they list is emptied. On the first
        // pass there are none, and resetting empty pointers does nothing.
        DestroyViews();
        // Clears the projects folder alone, which is why the cases use different names: playlists
        // are not removed here.
        fs::remove_all(UserDataFolder() + "/projects");
        SaveProjects(c.projects);
        ASSERT_TRUE(BuildViews()) << Error();
        const std::string current = c.projects.back();
        const std::string unsaved = "Unsaved " + current;
        if (c.modified)
            MakePlaylist(unsaved, {"u"});
        EXPECT_EQ(Projects().IsModified(), c.modified);
        // True does not mean loaded: it is also returned when the question is merely put, as the
        // unchanged current name below shows. The second argument is true just for the case that
        // reloads the current project.
        ASSERT_TRUE(Projects().LoadProject(c.projects.front(), c.projects.size() == 1, false));
        EXPECT_EQ(Popup().isVisible(), c.asks);
        if (!c.asks)
            continue;
        EXPECT_EQ(PopupTitle(), "Warning");
        EXPECT_EQ(PopupText(), "Do you want to save changes on Concert " + current + " before closing it ?");
        EXPECT_EQ(Projects().GetCurrentProjectName(), current);
        ClickPopup(0); // "Yes": saved first, then loaded
        EXPECT_EQ(Projects().GetCurrentProjectName(), c.projects.front());
        // Loading the first project replaced the playlists, so going back is what proves that
        // "Yes" stored the unsaved one in the archive.
        ASSERT_TRUE(Projects().LoadProject(current, false, false));
        const Names names = PlaylistNames();
        EXPECT_NE(std::find(names.begin(), names.end(), unsaved), names.end());
    }
}

TEST_F(ProjectViewsTest, TheNameButtonCutsWholeCharactersAndMarksChanges)
{
    SaveProjects({"Alpha"});
    ASSERT_TRUE(BuildViews()) << Error();
    EXPECT_EQ(OpenListButton().GetText(), "Alpha");
    struct Case
    {
        std::string name;
        bool modified;
        std::string shown;
    };
    // 24 characters, 27 bytes: the 19th byte falls inside the "è".
    const std::string accents = "Rehearsal caf\xC3\xA9 cr\xC3\xA8me live";
    // The limit is 22 bytes: a 22-byte name stays whole, a 23-byte one keeps 19 and gains three
    // dots. The star for changes is added after that, outside the limit. In the accented name
    // bytes 19 and 20 form the "è", so the cut steps back to 18 bytes, ending in "cr".
    const Case cases[] = {
        {"Twenty Three Characters", false, "Twenty Three Charac..."},
        {"Exactly Twenty Two Chr", false, "Exactly Twenty Two Chr"},
        {"Twenty Three Characters", true, "Twenty Three Charac...*"},
        {accents, false, "Rehearsal caf\xC3\xA9 cr..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flag is set before the name, so the text read below reflects both. The shadower's
        // visibility must follow the same flag.
        Projects().SetModified(c.modified);
        Panel().SetProjectName(c.name);
        EXPECT_EQ(OpenListButton().GetText(), c.shown);
        EXPECT_EQ(Find<DeclarativeUI::SmartComponent>("Save Current Project Shadower")->isVisible(), c.modified);
    }
    // Switched off first, so that the expectation below can hold only if the empty name opened the
    // list.
    OpenListButton().SetToggleState(false);
    Panel().SetProjectName("");
    EXPECT_TRUE(OpenListButton().GetToggleState());
}

TEST_F(ProjectViewsTest, NamesFromTheSavePopupAreCheckedAndSuffixed)
{
    SaveProjects({"Alpha", "Beta"});
    ASSERT_TRUE(BuildViews()) << Error();
    struct Case
    {
        std::string typed;
        std::string refusal; // empty: made
    };
    // "con" is a device name on Windows and is refused in either case. " Lead" fails for its
    // leading blank, and "alpha" collides with "Alpha" because names are compared without regard
    // to case.
    const Case cases[] = {
        {"con", "This Concert name is not allowed."},
        {"CON", "This Concert name is not allowed."},
        {" Lead", "This Concert name is not allowed."},
        {"", "This Concert name is not allowed."},
        {"alpha", "This Concert name already exists."},
        {"Gig", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        RunSlot("NewProject");
        EXPECT_EQ(SavePopup().GetTitle()->GetText(), "New Concert");
        AnswerSavePopup(c.typed);
        // The save popup closes whether or not the name is accepted; a refusal appears in the
        // message popup instead.
        EXPECT_FALSE(SavePopup().isVisible());
        EXPECT_EQ(Popup().isVisible(), !c.refusal.empty());
        if (!c.refusal.empty())
        {
            EXPECT_EQ(PopupTitle(), "Action canceled");
            EXPECT_EQ(PopupText(), c.refusal);
            // Hidden by hand, or the message would still be visible when the next case is checked
            // and "Gig" would look refused.
            Popup().Hide(std::string());
        }
    }
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig");
    // Each opening of the popup for a new project is one usage event.
    const std::pair<std::string, std::string> started{"Concert", "New"};
    // Six cases give six events although one project is made, so the event belongs to the opening
    // and not to the success.
    EXPECT_EQ(std::count(mManager.statistics.begin(), mManager.statistics.end(), started),
              static_cast<std::ptrdiff_t>(std::size(cases)));
    // Names that are no single path part (the popup's box would not take them) are refused too.
    Panel().OnNewProjectNameChosen("a/b");
    // Called directly on the panel, because its own check has to hold without the text box's
    // character filter. Taken as a path, "a/b" would point into a folder "a" under the projects.
    EXPECT_EQ(PopupText(), "This Concert name is not allowed.");
    EXPECT_FALSE(fs::exists(UserDataFolder() + "/projects/a"));

    // Save As proposes the current name with " Copy"; a taken name is refused.
    RunSlot("SaveProjectAs");
    EXPECT_EQ(SavePopup().GetNameEditor()->GetText(), "Gig Copy");
    EXPECT_EQ(SavePopup().GetTitle()->GetText(), "Save As");
    AnswerSavePopup("Beta");
    EXPECT_EQ(PopupText(), "This Concert name already exists.");
    RunSlot("SaveProjectAs");
    AnswerSavePopup("Gig Copy");
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig Copy");
    EXPECT_EQ(OpenListButton().GetText(), "Gig Copy");

    // Saving under a new name counts up from the requested one.
    EXPECT_TRUE(Panel().SaveUnderNewName("Gig"));
    // "Gig" is taken, so the first count that is free is used. Unlike Save As through the popup, a
    // taken name is no refusal here.
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig (1)");
    // The rows are now Alpha, Beta, Gig, Gig Copy and Gig (1), so the new one has index 4.
    EXPECT_EQ(List().GetLastActive(), 4);
    EXPECT_FALSE(Panel().SaveUnderNewName("x/y"));
    // This message has no full stop, unlike the one from OnNewProjectNameChosen, and the
    // comparison is exact.
    EXPECT_EQ(PopupText(), "This Concert name is not allowed");

    // With no recorded current project, "save" becomes "Save As".
    ASSERT_TRUE(Projects().DeleteProject("Gig (1)"));
    RunSlot("SaveProject");
    EXPECT_TRUE(SavePopup().isVisible());
    // The proposal is the current name plus " Copy"; with no current project the name part is
    // empty and the suffix remains.
    EXPECT_EQ(SavePopup().GetNameEditor()->GetText(), " Copy");
    EXPECT_TRUE(Logged("Trying to save a new project. Redirecting to SaveAs."));
}

TEST_F(ProjectViewsTest, AnImportedArchiveIsNumberedAndSelected)
{
    const Velquin::Testing::TestEnv env;
    SaveProjects({"Song"});
    MakePlaylist("Other", {"o"});
    // Saved in lower case so that it blocks "Song (1)" during the import, which shows that the
    // count compares names without regard to case.
    ASSERT_TRUE(Projects().SaveProjectAs("song (1)"));
    ASSERT_TRUE(BuildViews()) << Error();
    const std::string incoming = env.Documents() + "/Song.pelconcert";
    fs::copy_file(Projects().GetProjectArchivePath("Song"), incoming);
    // The bytes are those of a good archive, so the capital letters in the extension are the one
    // thing that can get it refused.
    fs::copy_file(incoming, env.Documents() + "/Loud.PELCONCERT");
    ChooserStandIn chooser;

    RunSlot("ImportProject");
    EXPECT_EQ(chooser.title, "Import Concert");
    EXPECT_FALSE(chooser.save);
    chooser.Answer(env.Documents() + "/Loud.PELCONCERT");
    // ImportProject compares the extension exactly and returns false before touching the folder,
    // so the list of projects is unchanged.
    EXPECT_EQ(Projects().ListProjects(), (Names{"Song", "song (1)"}));

    RunSlot("ImportProject");
    chooser.Answer(incoming);
    // "Song" is taken, "Song (1)" collides with "song (1)", and "Song (2)" is the first free name.
    EXPECT_EQ(Projects().ListProjects(), (Names{"Song", "song (1)", "Song (2)"}));
    EXPECT_EQ(RowTexts().back(), "Concert 3 - Song (2)");
    EXPECT_EQ(List().GetLastActive(), 2);

    // A cancelled choice closes the message popup.
    Popup().Show(std::string());
    RunSlot("ImportProject");
    // An empty path stands for a cancelled chooser. The popup was shown beforehand so that its
    // closing can be observed.
    chooser.Answer("");
    EXPECT_FALSE(Popup().isVisible());
}

TEST_F(ProjectMenuTest, TheConcertMenuRevertsRenamesDeletesAndExportsWhatItOpenedOn)
{
    // Starts the setting as on: the outline shows its entry with a star, and the last step of the
    // test expects the choice to turn it off.
    mManager.preferences["BypassPlaylistPresetAutosave"] = "1.0";

    RunSlot("ShowCurrentConcertMenu");
    ASSERT_NE(mMenus.request, nullptr);
    EXPECT_EQ(Outline(mMenus.request->menu),
              "1 Save Concert As|2 Rename Concert|3 Revert changes on Concert|4 Import " +
                  Playlists().GetPlaylistTypeName() +
                  " or Preset|5 Export Concert|6 Delete Concert|-|9 Revert changes when switching Preset*|"
                  "10 Update Preset");
    const juce::Rectangle<int> button = Find<DeclarativeUI::SmartComponent>("Current Concert Menu Button")
                                            ->getScreenBounds();
    // The menu is anchored to the button in screen coordinates, not to the mouse.
    EXPECT_EQ(mMenus.request->targetArea, button);

    // Revert: the playlists come back.
    MakePlaylist("Unsaved", {"u"});
    mMenus.answer(ProjectComponent::kRevert);
    // Beta's archive holds both sets, because "Alpha Set" was still present when "Beta" was saved.
    // "Unsaved" was made later and is gone.
    EXPECT_EQ(PlaylistNames(), (Names{"Alpha Set", "Beta Set"}));
    EXPECT_FALSE(Projects().IsModified());

    // Export acts on the project current when the menu opened.
    RunSlot("ShowCurrentConcertMenu");
    // Copies the answer so that it can be given late, after another project has become current.
    auto exportAnswer = mMenus.answer;
    ClickRow("Alpha");
    // The revert left nothing unsaved, so "Alpha" loads without a question and is current when the
    // export is answered.
    Settle();
    exportAnswer(ProjectComponent::kExport);
    // The proposed file is named after "Beta", so the menu kept the name it opened with and did
    // not ask the manager again.
    EXPECT_EQ(mChooser.start.getFullPathName().toStdString(), mEnv.Documents() + "/Beta.pelconcert");
    mChooser.Answer(mEnv.Documents() + "/Copy.pelconcert");
    EXPECT_TRUE(fs::is_regular_file(mEnv.Documents() + "/Copy.pelconcert"));

    // Rename: taken names are refused and nothing goes; a free one saves anew and deletes the old one.
    RunSlot("ShowCurrentConcertMenu");
    mMenus.answer(ProjectComponent::kRename);
    EXPECT_EQ(SavePopup().GetTitle()->GetText(), "Rename Concert");
    // Rename proposes the bare current name, without the " Copy" that Save As adds.
    EXPECT_EQ(SavePopup().GetNameEditor()->GetText(), "Alpha");
    AnswerSavePopup("beta");
    EXPECT_EQ(PopupText(), "This Concert name already exists.");
    // "beta" collides with "Beta". The old project must still be there, since a rename deletes it
    // only after the new one is saved.
    EXPECT_EQ(Projects().ListProjects(), (Names{"Alpha", "Beta"}));
    RunSlot("ShowCurrentConcertMenu");
    mMenus.answer(ProjectComponent::kRename);
    AnswerSavePopup("Opening");
    EXPECT_EQ(Projects().ListProjects(), (Names{"Beta", "Opening"}));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Opening");

    // Delete: the list opens, the question comes, the playlists close before the project goes.
    OpenListButton().SetToggleState(false);
    RunSlot("ShowCurrentConcertMenu");
    mMenus.answer(ProjectComponent::kDelete);
    EXPECT_TRUE(OpenListButton().GetToggleState());
    EXPECT_EQ(PopupText(), "Are you sure you want to delete Concert \"Opening\" ? This will delete any presets it "
                           "contains. This process cannot be undone.");
    ClickPopup(0);
    // The count runs since SetUp, so the revert, the load and the rename above closed nothing;
    // only deleting the current project did.
    EXPECT_EQ(*mClosed, 1);
    EXPECT_EQ(Projects().ListProjects(), (Names{"Beta"}));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "");

    // The autosave setting flips from what the menu showed.
    RunSlot("ShowCurrentConcertMenu");
    // The menu opens even with no current project, and its setting still works.
    mMenus.answer(ProjectComponent::kBypassAutosave);
    EXPECT_FALSE(Playlists().IsPresetAutosaveBypassed());
}

TEST_F(ProjectMenuTest, UpdatePresetChangesTheProjectOnlyWhenAPresetEntryIsCurrent)
{
    mManager.preferences["BypassPlaylistPresetAutosave"] = "1.0";
    // Index -1 selects no entry, so there is no preset for the menu to update.
    ASSERT_TRUE(Playlists().SelectEntry(-1, true, true));
    // Selecting must not mark the project by itself, or the check after the menu's answer would
    // say nothing about Update Preset.
    ASSERT_FALSE(Projects().IsModified());
    RunSlot("ShowCurrentConcertMenu");
    mMenus.answer(ProjectComponent::kUpdatePreset);
    EXPECT_FALSE(Projects().IsModified());

    ASSERT_TRUE(Playlists().SelectEntry(1, true, true));
    RunSlot("ShowCurrentConcertMenu");
    mMenus.answer(ProjectComponent::kUpdatePreset);
    EXPECT_TRUE(Projects().IsModified());
}

TEST_F(ProjectViewsTest, TheDemoProjectAndItsUndoGoThroughThePanel)
{
    SaveProjects({"Demo Source", "Mine"});
    fs::create_directories(UserDataFolder() + "/projects/reserved");
    // The archive was packed as "Demo Source" but is loaded under its file name. UnpackForLoad
    // allows this by renaming the single top folder to the project's name.
    fs::copy_file(Projects().GetProjectArchivePath("Demo Source"),
                  UserDataFolder() + "/projects/reserved/Demo Concert.pelconcert");
    ASSERT_TRUE(BuildViews()) << Error();

    RunSlot("LoadDemoProject");
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Demo Concert");
    // "Demo Source" was saved first, before "Mine Set" existed, so its archive holds one playlist.
    EXPECT_EQ(PlaylistNames(), (Names{"Demo Source Set"}));
    EXPECT_EQ(OpenListButton().GetText(), "Demo Concert");
    EXPECT_NE(List().FindRow("Demo Concert"), nullptr);

    RunSlot("RestoreUserDemoProject");
    // The undo returns to the project that was current before the demo, and the demo's row
    // disappears with it.
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Mine");
    EXPECT_EQ(List().FindRow("Demo Concert"), nullptr);
    EXPECT_EQ(CurrentRows(), (Names{"Mine"}));
}

TEST_F(ProjectViewsTest, TheSavePopupOpensOnlyWithACallbackAndDeliversTheName)
{
    SaveProjects({"Alpha"});
    ASSERT_TRUE(BuildViews()) << Error();
    ProjectSavePopup& popup = SavePopup();
    TextBox& editor = *popup.GetNameEditor();

    // With no callback there is nobody to give the name to, so the popup stays closed.
    popup.Show(std::string());
    EXPECT_FALSE(popup.isVisible());
    popup.SetTexts("Typed", "");
    EXPECT_EQ(popup.GetTitle()->GetText(), "Project");

    std::vector<std::string> first, second;
    popup.ShowWithCallback([&](const std::string& name) { first.push_back(name); });
    // A second opening replaces the waiting callback; the empty "first" further down shows that
    // the earlier one is dropped, not queued.
    popup.ShowWithCallback([&](const std::string& name) { second.push_back(name); });
    EXPECT_TRUE(popup.isVisible());
    // The whole name is selected half a second after opening.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return editor.GetEditor().getHighlightedRegion().getLength() == 5; },
                                           std::chrono::seconds(3)));
    EXPECT_TRUE(editor.IsEditing());
    // A 41st character and a character outside the set are not taken.
    editor.GetEditor().setText("");
    // JUCE applies a text editor's input filter to insertTextAtCaret but not to setText, so the
    // text under test has to be inserted. Of 41 characters the first 40 are kept.
    editor.GetEditor().insertTextAtCaret(juce::String(std::string(40, 'a')) + "b");
    EXPECT_EQ(editor.GetEditor().getText().length(), 40);
    editor.GetEditor().setText("");
    editor.GetEditor().insertTextAtCaret("a/b:c");
    // Forbidden characters are dropped one by one and the rest is kept; the insertion is not
    // refused as a whole.
    EXPECT_EQ(editor.GetEditor().getText().toStdString(), "abc");

    // A click beside the popup leaves it open; a validated end of editing delivers the name.
    popup.onSmartComponentClicked(&popup.GetTransparentPanel(), Velquin::Testing::MouseAt(popup));
    EXPECT_TRUE(popup.isVisible());
    editor.SetText("Chosen");
    popup.onSmartComponentEditFinished(&editor, true);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (Names{"Chosen"}));
    EXPECT_FALSE(popup.isVisible());

    // An edit that is not validated, Cancel and Escape close it without a name.
    for (int way = 0; way < 3; ++way)
    {
        // Opened anew on each pass, because every way of closing ends the previous opening. The
        // callback adds to "second", so a name delivered by mistake would show at the end.
        popup.ShowWithCallback([&](const std::string& name) { second.push_back(name); });
        if (way == 0)
            popup.onSmartComponentEditFinished(&editor, false);
        else if (way == 1)
            popup.onSmartComponentClicked(popup.GetCancelButton(), Velquin::Testing::MouseAt(*popup.GetCancelButton()));
        else
            popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_FALSE(popup.isVisible()) << way;
    }
    EXPECT_EQ(second, (Names{"Chosen"}));
}

TEST_F(ProjectViewsTest, TheDropTargetShowsItsMessageOnlyWhileSomethingHovers)
{
    ASSERT_TRUE(BuildViews()) << Error();
    auto* drop = Find<ProjectDragAndDropHelper>("Project Drop");
    ASSERT_NE(drop, nullptr);
    auto* message = drop->GetMessageContainer();
    ASSERT_NE(message, nullptr);
    // Neither the description nor the missing source component matters to the target: it takes an
    // interest in this drag all the same.
    const juce::DragAndDropTarget::SourceDetails details("anything", nullptr, {4, 4});
    EXPECT_TRUE(drop->isInterestedInDragSource(details));
    drop->itemDragEnter(details);
    EXPECT_TRUE(message->isVisible());
    drop->itemDragExit(details);
    EXPECT_FALSE(message->isVisible());
    drop->itemDragEnter(details);
    // A drop ends the hover without an exit call, so it has to hide the message itself.
    drop->itemDropped(details);
    EXPECT_FALSE(message->isVisible());
}

TEST_F(ProjectViewsTest, ViewsThatGoLeaveTheManagerAndTheirPendingWorkBehind)
{
    SaveProjects({"Alpha", "Beta"});
    ASSERT_TRUE(BuildViews()) << Error();
    EXPECT_EQ(Projects().GetProjectComponent(), &Panel());
    EXPECT_EQ(Projects().GetProjectList(), &List());
    MenuCatcher menus;
    RunSlot("ShowCurrentConcertMenu");
    // Kept as a copy, to be called once the panel that opened the menu is gone.
    auto concertAnswer = menus.answer;
    ClickRow("Alpha");
    DestroyViews();

    // The manager must forget the views when they go: ExportProject, for one, uses its panel
    // pointer whenever it is not null.
    EXPECT_EQ(Projects().GetProjectComponent(), nullptr);
    EXPECT_EQ(Projects().GetProjectList(), nullptr);
    Settle(); // the posted load of "Alpha"
    concertAnswer(ProjectComponent::kRevert);
    // Neither the posted load of "Alpha" nor the late revert acted, so "Beta" is still current.
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Beta");
    MakePlaylist("After", {"x"}); // the playlists mark the project modified: no view is told
    EXPECT_TRUE(Projects().IsModified());
}

// A real menu window: the views go while it is open (run under ASan).
TEST_F(ProjectViewsTest, ThePanelClosedWithItsMenuOpenTakesTheMenuAlong)
{
    SaveProjects({"Alpha"});
    ASSERT_TRUE(BuildViews()) << Error();
    // No MenuCatcher here: the menu is a real window, so the root component is put on the desktop
    // and shown first.
    mRootComponent->addToDesktop(0);
    mRootComponent->setVisible(true);
    RunSlot("ShowCurrentConcertMenu");
    ASSERT_TRUE(VelquinTest::DispatchUntil([] { return Velquin::Testing::OpenMenus() == 1; }, std::chrono::seconds(5)));
    DestroyViews();
    // The menu may close a little later than the views, so the message loop runs until it has gone
    // or five seconds pass.
    EXPECT_TRUE(VelquinTest::DispatchUntil([] { return Velquin::Testing::OpenMenus() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Alpha");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
