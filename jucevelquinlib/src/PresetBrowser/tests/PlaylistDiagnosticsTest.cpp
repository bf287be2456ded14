// What the playlist file steps report when they fail: backups, the export and import preparation, and a
// playlist file that cannot be written.
#include "PlaylistTestSupport.h"

#include <functional>
#include <map>
#include <regex>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using PlaylistDiagnosticsTest = PlaylistFixture;

TEST_F(PlaylistDiagnosticsTest, BackupsAreStampedCopiesAndAFailedOneIsLogged)
{
    const std::string file = mRoot.Path() + "/x.xml";
    std::ofstream(file) << "<rootnode/>";
    PlaylistController::BackupFile(file);
    PlaylistController::BackupFile(file);
    Names backups;
    for (const auto& entry : fs::directory_iterator(mRoot.Path()))
        if (entry.path().filename().string().rfind("x.xml.", 0) == 0)
            backups.push_back(entry.path().filename().string());
    ASSERT_FALSE(backups.empty());
    EXPECT_LE(backups.size(), 2u); // one when both fell in the same second
    EXPECT_TRUE(std::regex_match(backups[0], std::regex("x\\.xml\\.bck_20[0-9]{2}_[01][0-9]_[0-3][0-9]-[0-2][0-9]h[0-5][0-9]_[0-6][0-9]")))
        << backups[0];
    EXPECT_EQ(ReadText(mRoot.Path() + "/" + backups[0]), "<rootnode/>");

    PlaylistController::BackupFile(mRoot.Path() + "/missing.xml");
    EXPECT_TRUE(mLog.Contains("[XML] Error on backup playlist file " + mRoot.Path() + "/missing.xml to " + mRoot.Path() +
                              "/missing.xml.bck_"));
}

TEST_F(PlaylistDiagnosticsTest, ThePreparationsOfExportAndImportNameTheirStepAndFile)
{
    const std::string folder = mRoot.Path() + "/Staged";
    const std::string file = folder + "/plugin.concert.xml";
    struct Case
    {
        std::string content; // empty: no file
        std::string text;    // after "[PlaylistController::<operation>] "
    };
    const std::vector<Case> cases = {
        {"", "File not found : " + file},
        {"<other/>", "Error on opening playlist XML file : " + file},
        {"<rootnode><playlist", "Error on parse playlist file '" + file + "' : Failed to parse file"},
        {"<rootnode><playlist name=\"P\"><preset name=\"a\"/></playlist></rootnode>",
         "Error on parse playlist file '" + file + "' : Attribute (path) required not defined"},
    };
    for (const std::string operation : {"PrepareForExport", "PrepareForImport"})
        for (const Case& test : cases)
        {
            mLog.Clear();
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (!test.content.empty())
                std::ofstream(file) << test.content;
            if (std::string(operation) == "PrepareForExport")
                Playlists().PrepareForExport(folder);
            else
                Playlists().PrepareForImport(folder);
            const Names lines = mLog.Matching("[PlaylistController::" + std::string(operation) + "] " + test.text);
            EXPECT_EQ(lines.size(), 1u) << operation << ": " << test.text;
        }
}

TEST_F(PlaylistDiagnosticsTest, APlaylistFileThatCannotBeWrittenIsLogged)
{
    Playlists().InitFromFile();
    // A name that is not UTF-8 is refused; one another program stored cannot be printed, and the reload
    // says that the file lags behind.
    EXPECT_FALSE(Playlists().CreatePlaylist(std::string("Bad\xff"), -1, false));
    mDb.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, 0, ?)",
                {std::string("Bad\xff"), std::int64_t{GetCurrentProductIndex()}});
    Playlists().ReloadPlaylists();
    EXPECT_TRUE(mLog.Contains("[XML] Error on write playlist file " + Playlists().GetPlaylistFilePath() + " : "));
    EXPECT_FALSE(Playlists().IsPlaylistFileWritten());
    EXPECT_TRUE(mLog.Contains("could not be brought in line with the playlists"));
}

// Every edit saves the playlist file within its lock. When the file cannot be written (its place taken by a
// folder, or a name another program stored that it cannot hold), the edit answers false and is undone: the
// catalogue, the playlists shown and every file below the playlist folder stay as they were, and once the
// cause goes the file written from the catalogue is the one from before.
TEST_F(PlaylistDiagnosticsTest, AnEditThePlaylistFileCannotFollowAnswersFalseAndIsUndone)
{
    Playlists().InitFromFile();
    MakePlaylist("A", {"a1", "a2"});
    MakePlaylist("B", {"b1"});
    const std::string file = Playlists().GetPlaylistFilePath();
    const std::string original = ReadText(file);
    const std::string added = Source("added");
    // The files below the playlist folder with their bytes, but for the folder that blocks the file.
    const auto files = [&] {
        std::map<std::string, std::string> contents;
        for (const std::string& name : FilesBelow(Folder()))
            if (name.rfind("plugin.concert.xml/", 0) != 0)
                contents[name] = ReadText(Folder() + "/" + name);
        return contents;
    };
    struct Cause
    {
        const char* what;
        std::function<void()> set;
        std::function<void()> clear;
    };
    const std::string bad = std::string("Bad\xff");
    const Cause causes[] = {
        {"the file's place is taken by a folder",
         [&] {
             fs::remove(file);
             fs::create_directories(file + "/in the way");
         },
         [&] { fs::remove_all(file); }},
        {"a name the file cannot hold",
         [&] {
             mDb.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, 2, ?)",
                         {bad, std::int64_t{GetCurrentProductIndex()}});
             Playlists().ReloadPlaylists();
         },
         [&] { mDb.execute("DELETE FROM Playlists WHERE name = ?", {bad}); }},
    };
    struct Edit
    {
        const char* what;
        std::function<bool()> run;
    };
    const Edit edits[] = {
        {"create", [&] { return Playlists().CreatePlaylist("C", -1, false); }},
        {"rename", [&] { return Playlists().RenamePlaylist(0, "Renamed"); }},
        {"move a playlist", [&] { return Playlists().MovePlaylist(0, 1); }},
        {"move a preset within", [&] { return Playlists().MovePlaylistPreset(0, 0, 0, 1); }},
        {"move a preset across", [&] { return Playlists().MovePlaylistPreset(0, 0, 1, 0); }},
        {"add", [&] { return Playlists().DropInConcert({added}, 0, -1); }},
        {"rename a preset", [&] { return Playlists().RenamePresetInPlaylists(0, 0, "renamed"); }},
        {"delete", [&] { return Playlists().DeletePlaylists({1}); }},
        {"remove a preset", [&] { return Playlists().RemovePresetFromPlaylists({Playlists().GetPlaylistItem(1, 0).mFilePath}); }},
    };
    for (const Cause& cause : causes)
    {
        SCOPED_TRACE(cause.what);
        cause.set();
        const Names shown = PlaylistNames();
        const Names stored = StoredPlaylists();
        const Names presetsA = StoredPresets("A");
        const Names presetsB = StoredPresets("B");
        const Names rows = Column(mDb, "SELECT file_path FROM Preset_Id ORDER BY file_path", {});
        const auto before = files();
        for (const Edit& edit : edits)
        {
            SCOPED_TRACE(edit.what);
            mLog.Clear();
            EXPECT_FALSE(edit.run());
            EXPECT_FALSE(Playlists().IsPlaylistFileWritten());
            EXPECT_TRUE(mLog.Contains("[Playlist] The playlist file " + file +
                                      " could not be written: the change to the playlists is undone"));
            EXPECT_EQ(PlaylistNames(), shown);
            EXPECT_EQ(StoredPlaylists(), stored);
            EXPECT_EQ(StoredPresets("A"), presetsA);
            EXPECT_EQ(StoredPresets("B"), presetsB);
            EXPECT_EQ(Column(mDb, "SELECT file_path FROM Preset_Id ORDER BY file_path", {}), rows);
            EXPECT_EQ(files(), before);
        }
        cause.clear();
        Playlists().ReloadPlaylists();
        EXPECT_TRUE(Playlists().IsPlaylistFileWritten());
        EXPECT_EQ(ReadText(file), original);
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
