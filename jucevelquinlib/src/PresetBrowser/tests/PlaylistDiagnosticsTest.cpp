// What the playlist file steps report when they fail: backups, the export and import preparation, and a
// playlist file that cannot be written.
#include "PlaylistTestSupport.h"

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

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
