// The project manager: saving, loading, reverting, deleting and the demo project, the list of projects and
// project_info.xml, the confirmation rule and the names a project may have.
#include "ProjectTestSupport.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using ProjectManagerTest = ProjectFixture;

TEST_F(ProjectManagerTest, SavingPacksEachContentBelowTheProjectsFolderEntry)
{
    RecordingList list;
    mManager->SetProjectList(&list);
    SaveWith("Live Set", "<a/>", "bbb");
    // The root folder first, then the items in the order the folder lists them.
    Names entries = ArchiveEntries(Archive("Live Set"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "Live Set.pelconcert/");
    std::sort(entries.begin() + 1, entries.end());
    EXPECT_EQ(entries, (Names{"Live Set.pelconcert/", "Live Set.pelconcert/Data/", "Live Set.pelconcert/Data/b.bin",
                              "Live Set.pelconcert/a.xml"}));
    const auto data = std::find(entries.begin(), entries.end(), "Live Set.pelconcert/Data/");
    EXPECT_EQ(*(data + 1), "Live Set.pelconcert/Data/b.bin");
    EXPECT_EQ(mFile.mFlushes, 1);
    EXPECT_EQ(mFile.mResets, 1);
    EXPECT_TRUE(mLog.Contains("Project Live Set successfully saved"));
    EXPECT_EQ(list.mCalls, (Names{"Current Live Set", "Refresh", "Open", "Refresh"}));
    EXPECT_EQ(Info(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                      "\t<project name=\"Live Set\" date=\"1600000000\"/>\n"
                      "\t<current name=\"Live Set\" set-as-changed=\"0\"/>\n"
                      "</rootnode>\n\n");
    // The work folders are gone, and so is any temporary archive.
    Names left;
    for (const auto& entry : fs::directory_iterator(Projects()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 2u);

    mManager->SetModified(true);
    EXPECT_NE(Info().find("<current name=\"Live Set\" set-as-changed=\"1\"/>"), std::string::npos);
    mNow += 60;
    ASSERT_TRUE(mManager->SaveProject());
    EXPECT_NE(Info().find("<project name=\"Live Set\" date=\"1600000060\"/>"), std::string::npos);
    EXPECT_FALSE(mManager->IsModified());
}

TEST_F(ProjectManagerTest, LoadingRestoresTheContentsAndRevertingDropsUnsavedChanges)
{
    SaveWith("One", "one", "1");
    SaveWith("Two", "two", "2");
    ASSERT_TRUE(mManager->LoadProject("One", false, false));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "one");
    EXPECT_EQ(ReadFile(Live() / "Data" / "b.bin"), "1");
    EXPECT_EQ(mFile.mReloads, 1);
    EXPECT_TRUE(mLog.Contains("Project One successfully loaded"));
    EXPECT_FALSE(fs::exists(Projects() / "tmp_loadproject"));

    // The current project again: only with reload.
    EXPECT_FALSE(mManager->LoadProject("One", false, false));
    WriteFile(Live() / "Data" / "new.bin", "x");
    mManager->SetModified(true);
    ASSERT_TRUE(mManager->RevertProject());
    EXPECT_FALSE(fs::exists(Live() / "Data" / "new.bin"));
    EXPECT_FALSE(mManager->IsModified());

    // A leftover unpack folder is replaced.
    WriteFile(Projects() / "tmp_loadproject" / "old", "x");
    ASSERT_TRUE(mManager->LoadProject("Two", false, false));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "two");
    EXPECT_FALSE(fs::exists(Projects() / "tmp_loadproject"));

    // A rename is a save under the new name; the old archive stays.
    mManager->SaveProjectAs("Three");
    EXPECT_EQ(mManager->GetCurrentProjectName(), "Three");
    EXPECT_TRUE(fs::exists(Archive("Two")));
    EXPECT_EQ(mManager->ListProjects(), (Names{"One", "Two", "Three"}));

    EXPECT_FALSE(mManager->LoadProject("Gone", false, false));
    EXPECT_TRUE(mLog.Contains("Impossible to load project Gone. File not found: " + Archive("Gone").string()));
}

TEST_F(ProjectManagerTest, AProjectLackingAContentLeavesItsLiveDataAsItWas)
{
    SaveWith("Full", "full", "full");
    // An older project, saved before the folder took part.
    RawZip old;
    old.Add("Old.pelconcert/", "");
    old.Add("Old.pelconcert/a.xml", "old");
    old.Write(Archive("Old").string());
    ASSERT_TRUE(mManager->LoadProject("Old", false, false));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "old");
    EXPECT_EQ(ReadFile(Live() / "Data" / "b.bin"), "full");
    EXPECT_TRUE(mLog.Contains("Error while restoring project file. The project is corupted."));
    // Nothing is left beside the live data.
    EXPECT_EQ(std::distance(fs::directory_iterator(Live()), fs::directory_iterator()), 2);
}

TEST_F(ProjectManagerTest, DeletingAskingAndTheDemo)
{
    RecordingPanel panel;
    RecordingList list;
    mManager->SetProjectComponent(&panel);
    mManager->SetProjectList(&list);
    SaveWith("Mine", "mine", "m");

    // One project: nothing to ask, however modified.
    mManager->SetModified(true);
    EXPECT_TRUE(mManager->NewProject("Second"));
    EXPECT_TRUE(panel.mQuestions.empty());

    // Two projects, modified, with the panel there: the question holds the action until answered.
    mManager->SetModified(true);
    EXPECT_TRUE(mManager->LoadProject("Mine", false, false));
    ASSERT_EQ(panel.mQuestions, (Names{"Do you want to save changes on Concert Second before closing it ?"}));
    EXPECT_EQ(mManager->GetCurrentProjectName(), "Second");
    EXPECT_TRUE(panel.mPending());
    EXPECT_EQ(mManager->GetCurrentProjectName(), "Mine");
    mManager->SetModified(true);
    EXPECT_TRUE(mManager->NewProject("Third"));
    EXPECT_EQ(panel.mQuestions.back(), "Do you want to save changes on Concert Mine before creating a new one ?");
    mManager->ExportProject("Mine", (mRoot / "out.pelconcert").string());
    EXPECT_EQ(panel.mQuestions.back(), "Do you want to save the current Concert before exporting ?");
    EXPECT_TRUE(panel.mPending());
    EXPECT_TRUE(fs::exists(mRoot / "out.pelconcert"));
    EXPECT_EQ(mFile.mExported, (Names{"Mine.pelconcert"}));
    // Skipping the question, or without a panel, nothing is asked.
    const std::size_t asked = panel.mQuestions.size();
    EXPECT_TRUE(mManager->LoadProject("Second", false, true));
    mManager->SetModified(true);
    mManager->SetProjectComponent(nullptr);
    EXPECT_TRUE(mManager->LoadProject("Mine", false, false));
    EXPECT_EQ(panel.mQuestions.size(), asked);
    mManager->SetProjectComponent(&panel);

    // Deleting the current project leaves none current; a save then has nothing to save.
    EXPECT_TRUE(mManager->DeleteProject("Mine"));
    EXPECT_EQ(mManager->GetCurrentProjectName(), "");
    EXPECT_FALSE(mManager->SaveProject());
    EXPECT_FALSE(mManager->RevertProject());
    EXPECT_FALSE(mManager->DeleteProject("Mine"));
    EXPECT_EQ(Info().find("name=\"Mine\" date"), std::string::npos);

    // The demo: none without the pristine archive; with it, a user's own "Demo Concert" is stashed and back.
    EXPECT_FALSE(mManager->LoadDemoProject());
    SaveWith("Demo Concert", "users demo", "u");
    ASSERT_TRUE(mManager->LoadProject("Second", false, true));
    fs::create_directories(Projects() / "reserved");
    {
        RawZip demo;
        demo.Add("Demo Concert.pelconcert/", "");
        demo.Add("Demo Concert.pelconcert/a.xml", "pristine");
        demo.Write((Projects() / "reserved" / "Demo Concert.pelconcert").string());
    }
    // The panel has no browser controller: logged, and the demo loaded all the same.
    EXPECT_TRUE(mManager->LoadDemoProject());
    EXPECT_TRUE(mLog.Contains("The preset Browser Controller hasn't been created yet"));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "pristine");
    // Loading the demo again keeps the user's own archive stashed, and the project before the demo.
    mManager->SetProjectComponent(nullptr);
    EXPECT_TRUE(mManager->LoadDemoProject());
    list.mCalls.clear();
    mManager->RestoreUserDemoProject();
    EXPECT_EQ(list.mCalls.front(), "Close");
    EXPECT_EQ(mManager->GetCurrentProjectName(), "Second");
    ASSERT_TRUE(mManager->LoadProject("Demo Concert", false, true));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "users demo");
}

TEST_F(ProjectManagerTest, ADeleteThatFailsIsLogged)
{
    SaveWith("Stuck", "s", "s");
    // A folder where the archive should be cannot be removed as a file.
    fs::remove(Archive("Stuck"));
    WriteFile(Archive("Stuck") / "inside", "x");
    EXPECT_FALSE(mManager->DeleteProject("Stuck"));
    EXPECT_TRUE(mLog.Contains("Cannot delete project Stuck: "));
}

TEST_F(ProjectManagerTest, TheListFollowsTheFileThenTheFolderAndSynchronisesIt)
{
    EXPECT_TRUE(mManager->ListProjects().empty());
    EXPECT_TRUE(mLog.Contains("Project folder does not exist, a new one will be created : " + Projects().string()));
    mLog.Clear();
    EXPECT_TRUE(mManager->ListProjects().empty());
    EXPECT_FALSE(mLog.Contains("Project folder does not exist"));

    for (const std::string name : {"B", "A", "C"})
        WriteFile(Archive(name), "zip");
    WriteFile(Projects() / "D.PELCONCERT", "zip");
    WriteFile(Projects() / "project_info.xml",
              "<rootnode><project name=\"A\" date=\"5\"/><project name=\"B\" date=\"6\"/>"
              "<project name=\"gone\" date=\"7\"/><current name=\"A\" set-as-changed=\"0\"/></rootnode>");
    EXPECT_EQ(mManager->ReadCurrentProjectName(), "A");
    const Names listed = mManager->ListProjects();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(Names(listed.begin(), listed.begin() + 2), (Names{"A", "B"}));
    EXPECT_EQ(listed[2], "C");
    EXPECT_NE(Info().find("<project name=\"C\" date=\"\"/>"), std::string::npos);
    // Entries without a date are not read back.
    EXPECT_EQ(mManager->ReadProjectList().size(), 3u);
    EXPECT_FALSE(mManager->RemoveProjectFromInfo("nobody"));
    EXPECT_TRUE(mManager->RemoveProjectFromInfo("gone"));

    // A damaged file reads as nothing.
    WriteFile(Projects() / "project_info.xml", "<rootnode><project");
    EXPECT_TRUE(mManager->ReadProjectList().empty());
    EXPECT_EQ(mManager->ReadCurrentProjectName(), "");
    EXPECT_TRUE(mLog.Contains("Cannot parse project_info.xml file. File is corupted."));
    // No file: the modified flag writes none.
    fs::remove(Projects() / "project_info.xml");
    mManager->SetModified(true);
    EXPECT_FALSE(fs::exists(Projects() / "project_info.xml"));
}

TEST_F(ProjectManagerTest, NamesAreOneSafeFileNameFreeWhateverTheCase)
{
    SaveWith("Alpha", "a", "a");
    const std::vector<std::pair<std::string, bool>> names = {
        {"Beta", true},  {"alpha", false}, {"ALPHA", false}, {"con", false}, {"Com1", false}, {"end.", false},
        {" x", false},   {"", false},      {"a/b", false},   {"..", false},  {"../up", false}, {"a\\b", false},
        {"Zoë", true},   {"tmp", true},    {"Bad\xff", false}, {"\xc3", false},
        {std::string(244, 'n'), true}, {std::string(245, 'n'), false},
    };
    for (const auto& [name, available] : names)
    {
        EXPECT_EQ(mManager->IsProjectNameAvailable(name), available) << name;
        EXPECT_EQ(mManager->NewProject(name), available) << name;
        if (available)
            EXPECT_TRUE(fs::exists(Archive(name))) << name;
    }
    EXPECT_FALSE(fs::exists(mRoot / "up.pelconcert"));
    // A project_info.xml naming a path as current loads nothing.
    EXPECT_FALSE(mManager->LoadProject("../live/x", true, true));
}

TEST_F(ProjectManagerTest, ARunThatLoadsNoProjectKeepsTheCurrentOneRecorded)
{
    SaveWith("One", "1", "1");
    SaveWith("Two", "2", "2");
    mManager->SetModified(true);
    const std::string current = "<current name=\"Two\" set-as-changed=\"1\"/>";
    ASSERT_NE(Info().find(current), std::string::npos);

    // A later run that loads nothing lists (and so records an archive copied in), imports and deletes.
    ProjectManager later(mRoot, "Concert", {&mFile, &mFolder});
    fs::copy_file(Archive("One"), Archive("Copied"));
    fs::copy_file(Archive("One"), mRoot / "Imported.pelconcert");
    EXPECT_EQ(later.ListProjects(), (Names{"One", "Two", "Copied"}));
    EXPECT_TRUE(later.ImportProject((mRoot / "Imported.pelconcert").string()));
    EXPECT_TRUE(later.DeleteProject("One"));
    later.UpdateProjectInfo(true);
    EXPECT_NE(Info().find(current), std::string::npos) << Info();
    EXPECT_EQ(Info().find("name=\"\""), std::string::npos) << Info();
    EXPECT_EQ(later.ReadCurrentProjectName(), "Two");

    // Once the recorded project is deleted, none is current.
    EXPECT_TRUE(later.DeleteProject("Two"));
    EXPECT_EQ(later.ReadCurrentProjectName(), "");
}

TEST_F(ProjectManagerTest, AStagingFolderThatCannotBeEmptiedFailsOnce)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "removal cannot be refused to root";
    SaveWith("P", "p", "p");
    WriteFile(Projects() / "tmp" / "locked" / "file", "x");
    fs::permissions(Projects() / "tmp" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(mManager->SaveProject());
    EXPECT_TRUE(mLog.Contains("Cannot clean temporary project folder: "));
    EXPECT_TRUE(mLog.Contains("Cannot create temporary directory to save project files: "));
    fs::permissions(Projects() / "tmp" / "locked", fs::perms::owner_all);
}

// Another process keeps the projects folder locked past the wait: a save answers false and says why, and
// the archive, the list and the modified flag stay as they were.
TEST_F(ProjectManagerTest, ASaveWhileAnotherProcessHoldsTheFolderAnswersFalseAndKeepsEverything)
{
    SaveWith("Live Set", "<a/>", "bbb");
    mManager->SetModified(true);
    const std::string archive = ReadFile(Archive("Live Set"));
    const std::string info = Info();
    WriteFile(Live() / "a.xml", "<changed/>");
    mManager->SetLockWait(std::chrono::milliseconds(20));
    // flock belongs to the open file: this descriptor holds it as another process would.
    const int other = open(mRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    struct Case
    {
        const char* what;
        std::function<bool()> save;
        const char* name;
    };
    const Case cases[] = {
        {"save", [this] { return mManager->SaveProject(); }, "Live Set"},
        {"save as", [this] { return mManager->SaveProjectAs("Copy"); }, "Copy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        bool saved = true;
        EXPECT_NO_THROW(saved = c.save());
        EXPECT_FALSE(saved);
        EXPECT_TRUE(mLog.Contains(std::string("Project ") + c.name + " could not be saved: "));
        EXPECT_TRUE(mLog.Contains("Cannot lock the projects folder"));
        EXPECT_EQ(ReadFile(Archive("Live Set")), archive);
        EXPECT_FALSE(fs::exists(Archive("Copy")));
        EXPECT_EQ(Info(), info);
        EXPECT_TRUE(mManager->IsModified());
    }
    // A new project starts, unsaved.
    EXPECT_NO_THROW(mManager->NewProject("Fresh"));
    EXPECT_FALSE(fs::exists(Archive("Fresh")));
    close(other);
    EXPECT_TRUE(mManager->SaveProject());
    EXPECT_TRUE(fs::exists(Archive("Fresh")));
}

TEST_F(ProjectManagerTest, ViewsThatLeaveAreNeverToldAgain)
{
    SaveWith("P", "p", "p");
    {
        RecordingPanel panel;
        RecordingList list;
        mManager->SetProjectComponent(&panel);
        mManager->SetProjectList(&list);
        mManager->SetModified(true);
        EXPECT_EQ(panel.mShown.back(), "P");
        // What the views do when they go.
        mManager->SetProjectComponent(nullptr);
        mManager->SetProjectList(nullptr);
    }
    // Under the address sanitizer, a call into a view that went would fail here.
    mManager->SetModified(false);
    EXPECT_TRUE(mManager->SaveProject());
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
