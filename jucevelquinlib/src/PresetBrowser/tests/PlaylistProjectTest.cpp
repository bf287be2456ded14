// The playlists as a project's content, through a browser controller that hands out a project manager:
// edits mark the project modified, a revert brings the saved playlists back, a start without the
// playlist file reloads the current project, and the legacy import starts a project of its own without
// writing into another.
#include "PlaylistTestSupport.h"

#include "jucevelquinlib/src/Project/tests/ProjectTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

constexpr const char* kLegacy = PlaylistController::kLegacyProjectName;

class PlaylistProjectTest : public PlaylistFixture
{
protected:
    PlaylistProjectTest() { AttachProjectBrowser(); }
    ProjectManager& Projects() { return *mBrowser->GetProjectManager(); }
    std::string Archive(const std::string& name) { return Projects().GetProjectArchivePath(name).u8string(); }

    // The legacy file holding the given playlist elements.
    void WriteLegacy(const std::string& playlists)
    {
        const std::string legacy = UserDataFolder() + "/User/plugin.playlist.xml";
        fs::create_directories(fs::path(legacy).parent_path());
        std::ofstream(legacy, std::ios::binary | std::ios::trunc) << "<rootnode>" << playlists << "</rootnode>";
    }
    // A legacy playlist of one preset.
    std::string LegacyPlaylist(const std::string& name, const std::string& preset)
    {
        return "<playlist idx=\"0\" name=\"" + name + "\"><item idx=\"0\" path=\"" +
               Source(preset).substr(Root().size()) + "\"/></playlist>";
    }
    // The current project "Gig" with the playlist "Live"; its archive as saved.
    std::string StartGig()
    {
        MakePlaylist("Live", {"a"});
        EXPECT_TRUE(Projects().NewProject("Gig"));
        return ReadText(Archive("Gig"));
    }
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
    WriteLegacy(LegacyPlaylist("Live", "a"));
    ASSERT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(Projects().GetCurrentProjectName(), kLegacy);
    EXPECT_FALSE(Projects().IsProjectNameAvailable(kLegacy)) << "its archive exists";
    EXPECT_FALSE(Projects().IsModified());

    // The project holds the imported playlist.
    Playlists().DeletePlaylists({0});
    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
    EXPECT_EQ(PresetNames(0), (Names{"a"}));
}

// The project's start resets every content, so the playlists come into it after the start.
TEST_F(PlaylistProjectTest, ALegacyImportKeepsItsPlaylistsWhenTheProjectStartEmptiesThePlaylists)
{
    const std::string gig = StartGig();
    static_cast<ProjectBrowser*>(mBrowser)->SetEmptiedOnReset(true);
    WriteLegacy(LegacyPlaylist("Set", "b"));
    ASSERT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(Projects().GetCurrentProjectName(), kLegacy);
    EXPECT_EQ(PlaylistNames(), (Names{"Set"}));
    EXPECT_EQ(PresetNames(0), (Names{"b"}));
    EXPECT_FALSE(Projects().IsModified());
    EXPECT_FALSE(fs::exists(UserDataFolder() + "/User/plugin.playlist.xml"));

    // Saved with them; Gig keeps its own.
    static_cast<ProjectBrowser*>(mBrowser)->SetEmptiedOnReset(false);
    Playlists().DeletePlaylists({0});
    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(PlaylistNames(), (Names{"Set"}));
    EXPECT_EQ(PresetNames(0), (Names{"b"}));
    EXPECT_TRUE(ReadText(Archive("Gig")) == gig) << "Gig's archive was written";
    ASSERT_TRUE(Projects().LoadProject("Gig", false, true));
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
}

TEST_F(PlaylistProjectTest, ALegacyImportThatMakesNoPlaylistMakesNoProject)
{
    const std::string gig = StartGig();
    WriteLegacy("");
    EXPECT_FALSE(Playlists().ImportPlaylistLegacy());
    EXPECT_TRUE(Projects().IsProjectNameAvailable(kLegacy)) << "no archive";
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig");
    EXPECT_EQ(Projects().ReadCurrentProjectName(), "Gig");
    EXPECT_TRUE(ReadText(Archive("Gig")) == gig) << "Gig's archive was written";
}

TEST_F(PlaylistProjectTest, ALegacyImportWhoseProjectNameIsTakenLeavesTheCurrentProjectUnsaved)
{
    ASSERT_TRUE(Projects().NewProject(kLegacy));
    const std::string legacy = ReadText(Archive(kLegacy));
    const std::string gig = StartGig();
    WriteLegacy(LegacyPlaylist("Set", "b"));
    ASSERT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"}));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig");
    EXPECT_TRUE(ReadText(Archive("Gig")) == gig) << "Gig's archive was written";
    EXPECT_TRUE(ReadText(Archive(kLegacy)) == legacy) << "the older import's archive was written";
    EXPECT_TRUE(Projects().IsModified()) << "the imported playlist is an unsaved change of Gig";
}

// The current project's changes ask first: until the answer, nothing is written, and the answer starts
// the import's project.
TEST_F(PlaylistProjectTest, ALegacyImportThatAsksFirstStartsItsProjectOnlyOnceAnswered)
{
    ASSERT_TRUE(Projects().NewProject("Other"));
    const std::string gig = StartGig();
    Projects().SetModified(true); // an unsaved change of Gig
    RecordingPanel panel;
    Projects().SetProjectComponent(&panel);
    WriteLegacy(LegacyPlaylist("Set", "b"));
    ASSERT_TRUE(Playlists().ImportPlaylistLegacy());
    ASSERT_EQ(panel.mQuestions, (Names{"Do you want to save changes on Concert Gig before creating a new one ?"}));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Gig");
    EXPECT_TRUE(ReadText(Archive("Gig")) == gig) << "Gig's archive was written";
    EXPECT_TRUE(Projects().IsProjectNameAvailable(kLegacy));
    EXPECT_EQ(PlaylistNames(), (Names{"Live"})) << "the playlists come once the project has started";
    EXPECT_TRUE(fs::exists(UserDataFolder() + "/User/plugin.playlist.xml"));

    // "No": the import's project starts with every playlist, and Gig stays as it was saved.
    ASSERT_TRUE(panel.mPending());
    Projects().SetProjectComponent(nullptr);
    EXPECT_EQ(Projects().GetCurrentProjectName(), kLegacy);
    EXPECT_TRUE(ReadText(Archive("Gig")) == gig) << "Gig's archive was written";
    EXPECT_FALSE(fs::exists(UserDataFolder() + "/User/plugin.playlist.xml"));
    Playlists().DeletePlaylists({0, 1});
    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"}));
    EXPECT_EQ(PresetNames(1), (Names{"b"}));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
