// The playlists as a project's content, through a browser controller that hands out a project manager:
// edits mark the project modified, a revert brings the saved playlists back, and a start without the
// playlist file reloads the current project.
#include "PlaylistTestSupport.h"

#include "jucevelquinlib/src/Project/ProjectManager.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// The playlist folder, the playlist file inside it.
class PlaylistFolderContent : public IProjectContent
{
public:
    explicit PlaylistFolderContent(PresetBrowserController& browser) : mBrowser(browser) {}
    void Reload() override { Playlists().InitFromFile(); }
    void ResetForNewProject(bool) override {}
    void Flush() override { Playlists().SaveToFile(); }
    fs::path GetDataPath() override { return fs::u8path(Playlists().GetPlaylistFolder()); }
    std::string GetNameInProject() override { return GetDataPath().filename().u8string(); }
    void PrepareImport(const fs::path&) override {}
    void PrepareExport(const fs::path&) override {}

private:
    PlaylistController& Playlists() { return static_cast<PlaylistController&>(mBrowser.GetPlaylistController()); }
    PresetBrowserController& mBrowser;
};

class ProjectBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    ProjectManager* GetProjectManager() override { return mProjects.get(); }
    void MakeProjects(const std::string& root)
    {
        mContent = std::make_unique<PlaylistFolderContent>(*this);
        mProjects = std::make_unique<ProjectManager>(fs::u8path(root), "Concert",
                                                     std::vector<IProjectContent*>{mContent.get()});
    }

private:
    std::unique_ptr<PlaylistFolderContent> mContent;
    std::unique_ptr<ProjectManager> mProjects;
};

class PlaylistProjectTest : public PlaylistFixture
{
protected:
    PlaylistProjectTest()
    {
        auto controller = std::make_unique<ProjectBrowser>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        controller->MakeProjects(UserDataFolder());
        mBrowser = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mBrowser->WaitForUpdateJob();
        Playlists().InitFromFile();
    }
    ProjectManager& Projects() { return *mBrowser->GetProjectManager(); }
};

TEST_F(PlaylistProjectTest, EditsMarkTheProjectAndARevertBringsTheSavedPlaylistsBack)
{
    MakePlaylist("Live", {"a", "b"});
    ASSERT_TRUE(Projects().NewProject("Gig"));
    EXPECT_FALSE(Projects().IsModified());

    MakePlaylist("Set", {"c"});
    Playlists().DeletePlaylists({0});
    EXPECT_TRUE(Projects().IsModified());
    EXPECT_EQ(PlaylistNames(), (Names{"Set"}));

    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
    EXPECT_EQ(PresetNames(0), (Names{"a", "b"}));
    EXPECT_TRUE(fs::is_regular_file(Playlists().GetPlaylistItem(0, 1).mFilePath));
    EXPECT_FALSE(Projects().IsModified());
    EXPECT_FALSE(fs::exists(Folder() + "/Set"));

    // A start that finds no playlist file takes the playlists of the current project.
    fs::remove(Playlists().GetPlaylistFilePath());
    Playlists().InitFromFile();
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
    EXPECT_TRUE(fs::exists(Playlists().GetPlaylistFilePath()));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
