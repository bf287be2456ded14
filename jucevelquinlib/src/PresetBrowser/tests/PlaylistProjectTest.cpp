// The playlists as a project's content, through a browser controller that hands out a project manager:
// edits mark the project modified, a revert brings the saved playlists back, and a start without the
// playlist file reloads the current project.
#include "PlaylistTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class PlaylistProjectTest : public PlaylistFixture
{
protected:
    PlaylistProjectTest() { AttachProjectBrowser(); }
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

TEST_F(PlaylistProjectTest, ALegacyImportStartsAProjectOfItsOwnAndSavesIt)
{
    const std::string legacy = UserDataFolder() + "/User/plugin.playlist.xml";
    fs::create_directories(fs::path(legacy).parent_path());
    std::ofstream(legacy, std::ios::binary | std::ios::trunc)
        << "<rootnode><playlist idx=\"0\" name=\"Live\"><item idx=\"0\" path=\"" << Source("a").substr(Root().size())
        << "\"/></playlist></rootnode>";
    ASSERT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(Projects().GetCurrentProjectName(), PlaylistController::kLegacyProjectName);
    EXPECT_FALSE(Projects().IsProjectNameAvailable(PlaylistController::kLegacyProjectName)) << "its archive exists";
    EXPECT_FALSE(Projects().IsModified());

    // The project holds the imported playlist.
    Playlists().DeletePlaylists({0});
    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
    EXPECT_EQ(PresetNames(0), (Names{"a"}));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
