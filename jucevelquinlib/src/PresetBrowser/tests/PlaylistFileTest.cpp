// The playlist file: its format, the rebuild of the database from it at start, backups of a file that
// could not be read whole, and names and paths in it that would lead outside the playlist folder.
#include "PlaylistTestSupport.h"

#include <regex>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class PlaylistFileTest : public PlaylistFixture
{
protected:
    std::string File() const { return Folder() + "/plugin.concert.xml"; }
    void WriteFile(const std::string& body)
    {
        std::ofstream(File(), std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" << body << "</rootnode>\n";
    }
    Names Backups() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().filename().string().rfind("plugin.concert.xml.bck_", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
    // A preset copy on disk, below the playlist's folder, not known to the database.
    std::string CopyOnDisk(const std::string& playlist, const std::string& random, const std::string& name)
    {
        PresetDataId id = MakeId("Pack", name, false);
        id.mPlaylistPreset = 1;
        return WritePreset(id, "User", Folder() + "/" + playlist + "/" + random);
    }
};

TEST_F(PlaylistFileTest, TheFileMirrorsThePlaylistsInOrder)
{
    EXPECT_FALSE(Playlists().SaveToFile());
    EXPECT_TRUE(mLog.Contains("Cannot save playlist to file because playlist have not been initialized from file."));
    Playlists().InitFromFile();
    // A fresh folder: no file yet, and nothing lost.
    EXPECT_FALSE(mLog.Contains("could not be found ! Presets might have been lost."));
    EXPECT_NE(ReadText(File()).find("<rootnode"), std::string::npos);

    MakePlaylist("Live", {"a", "b"});
    MakePlaylist("Zoë", {});
    const std::string text = ReadText(File());
    const std::regex format("<\\?xml version=\"1.0\" encoding=\"utf-8\"\\?>\n<rootnode>\n"
                            "\t<playlist name=\"Live\">\n"
                            "\t\t<preset name=\"a\" path=\"[0-9a-f]{10}/User/Pack/a\"/>\n"
                            "\t\t<preset name=\"b\" path=\"[0-9a-f]{10}/User/Pack/b\"/>\n"
                            "\t</playlist>\n"
                            "\t<playlist name=\"Zo&#x[eE][bB];\"/>\n"
                            "</rootnode>\n+");
    EXPECT_TRUE(std::regex_match(text, format)) << text;
    // No temporary file stays beside it.
    EXPECT_EQ(FilesBelow(Folder()).size(), 3u);
}

TEST_F(PlaylistFileTest, AFileGoneFromUnderThePlaylistsIsAnError)
{
    Playlists().InitFromFile();
    MakePlaylist("Live", {"a"});
    fs::remove(File());
    Playlists().InitFromFile();
    EXPECT_TRUE(mLog.Contains("could not be found ! Presets might have been lost."));
    EXPECT_EQ(PlaylistNames(), Names{"Live"});
}

TEST_F(PlaylistFileTest, AStartWithoutTheDatabaseRestoresThePlaylistsFromTheFile)
{
    Playlists().InitFromFile();
    MakePlaylist("Live", {"a", "b"});
    MakePlaylist("Set", {"c"});
    const std::string before = ReadText(File());
    mManager.SetPresetBrowserController(nullptr);
    mDb.execute("DELETE FROM Preset_Playlists");
    mDb.execute("DELETE FROM Playlists");
    mDb.execute("DELETE FROM Preset_Id");

    mBrowser = AttachBrowser();
    EXPECT_TRUE(Playlists().GetPlaylists().empty());
    EXPECT_EQ(ReadText(File()), before);
    Playlists().InitFromFile();
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"}));
    EXPECT_EQ(StoredPresets("Live"), (Names{"a:0", "b:1"}));
    EXPECT_EQ(StoredPresets("Set"), (Names{"c:0"}));
    EXPECT_EQ(ReadText(File()), before);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(PlaylistFileTest, WhatCannotBeReadIsSkippedLoggedAndTheFileBackedUp)
{
    Playlists().InitFromFile();
    MakePlaylist("Kept", {"k"});
    const std::string victim = UserDataFolder() + "/Victim";
    fs::create_directories(victim);
    std::ofstream(victim + "/keep") << "keep";
    const std::string product = GetProductName(kHostInstrumentProduct);
    CopyOnDisk("One", "aaaaaaaaaa", "named");
    CopyOnDisk("One", "bbbbbbbbbb", "unnamed");
    CopyOnDisk("One", "cccccccccc", product + " 3");

    // Each stays in the file, through the next rewrite, as it was; only what the file cannot hold again
    // (text that is not UTF-8) goes to a backup.
    struct Case
    {
        std::string what, body, kept;
    };
    const std::vector<Case> hostile = {
        {"a name that climbs", "<playlist name=\"x/../../Victim\"><preset path=\"r/User/Pack/keep\"/></playlist>",
         "<playlist name=\"x/../../Victim\">\n\t\t<preset path=\"r/User/Pack/keep\"/>"},
        {"a path that climbs", "<playlist name=\"Two\"><preset path=\"../../../Victim/keep\"/></playlist>",
         "<preset path=\"../../../Victim/keep\"/>"},
        {"a path with ..", "<playlist name=\"Two\"><preset path=\"aaaaaaaaaa/User/../named\"/></playlist>",
         "<preset path=\"aaaaaaaaaa/User/../named\"/>"},
        {"three components", "<playlist name=\"Two\"><preset path=\"aaaaaaaaaa/Pack/named\"/></playlist>",
         "<preset path=\"aaaaaaaaaa/Pack/named\"/>"},
        {"an absolute path", "<playlist name=\"Two\"><preset path=\"/aaaaaaaaaa/User/Pack/named\"/></playlist>",
         "<preset path=\"/aaaaaaaaaa/User/Pack/named\"/>"},
        {"a name not UTF-8", "<playlist name=\"\xff\"/>", ""},
    };
    for (const Case& test : hostile)
    {
        WriteFile(test.body);
        Playlists().InitFromFile();
        EXPECT_EQ(PlaylistNames().size(), test.body.find("\"Two\"") == std::string::npos ? 0u : 1u) << test.what;
        EXPECT_TRUE(Playlists().GetPlaylists().empty() || Playlists().GetPlaylist(0).mItems.empty()) << test.what;
        EXPECT_EQ(FilesBelow(victim), Names{"keep"}) << test.what;
        EXPECT_EQ(Backups().empty(), !test.kept.empty()) << test.what;
        ASSERT_TRUE(Playlists().SaveToFile()) << test.what;
        if (!test.kept.empty())
            EXPECT_NE(ReadText(File()).find(test.kept), std::string::npos) << test.what << "\n" << ReadText(File());
    }
    EXPECT_EQ(FilesBelow(victim), Names{"keep"});

    // A nameless playlist: the file is backed up and the database keeps its playlists.
    Playlists().DeletePlaylists({0});
    MakePlaylist("Kept", {"k"});
    for (const std::string& backup : Backups())
        fs::remove(Folder() + "/" + backup);
    WriteFile("<playlist><preset path=\"r/User/Pack/k\"/></playlist>");
    Playlists().InitFromFile();
    EXPECT_TRUE(mLog.Contains("Attribute (name) required not defined"));
    EXPECT_EQ(PlaylistNames(), Names{"Kept"});
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_TRUE(std::regex_match(Backups()[0], std::regex("plugin\\.concert\\.xml\\.bck_\\d{4}_\\d\\d_\\d\\d-\\d\\dh\\d\\d_\\d\\d")));
    fs::remove(Folder() + "/" + Backups()[0]);

    // A missing copy is skipped without a gap; a preset without a name takes its file's; the renamed
    // product's old number is read as the new one; stale playlist rows go, listed ones keep their keys.
    const std::string keptKey = Value(mDb, "SELECT preset_key FROM Preset_Playlists");
    const std::string keptPath = Playlists().GetPlaylistItem(0, 0).mFilePath;
    const std::string keptRelative = keptPath.substr(Folder().size() + 6);
    MakePlaylist("Extra", {"e"});
    WriteFile("<playlist name=\"Kept\"><preset name=\"k\" path=\"" + keptRelative + "\"/></playlist>"
              "<playlist name=\"One\"><preset name=\"named\" path=\"aaaaaaaaaa/User/Pack/named\"/>"
              "<preset name=\"gone\" path=\"dddddddddd/User/Pack/gone\"/>"
              "<preset path=\"bbbbbbbbbb/User/Pack/unnamed\"/>"
              "<preset name=\"old\" path=\"cccccccccc/User/Pack/" + product + " 2\"/></playlist>");
    Playlists().InitFromFile();
    EXPECT_EQ(PlaylistNames(), (Names{"Kept", "One"}));
    EXPECT_EQ(Value(mDb, "SELECT key_id FROM Preset_Id WHERE file_path = ?", {keptPath}), keptKey);
    EXPECT_EQ(StoredPresets("One"), (Names{"named:0", "unnamed:1", product + " 3:2"}));
    EXPECT_TRUE(mLog.Contains("dddddddddd/User/Pack/gone not found or couldn't be read."));
    EXPECT_EQ(Value(mDb, "SELECT COUNT(*) FROM Preset_Id WHERE name = 'e'"), "0");
    EXPECT_EQ(Backups().size(), 1u);
}

// A name the file system refuses (a file from another machine, a hand edit) costs only its own entry: a
// new catalogue still gets the other playlists, and the next rewrite keeps the entry where it stood.
TEST_F(PlaylistFileTest, AnEntryTheFileSystemRefusesIsSkippedAndTheRewriteKeepsIt)
{
    Playlists().InitFromFile();
    MakePlaylist("Keep", {"a"});
    MakePlaylist("Other", {"b"});
    const auto relative = [&](std::int32_t playlist) {
        const std::string path = Playlists().GetPlaylistItem(playlist, 0).mFilePath;
        return path.substr(path.find('/', Folder().size() + 1) + 1);
    };
    const std::string keep = "\t<playlist name=\"Keep\">\n\t\t<preset name=\"a\" path=\"" + relative(0) + "\"/>\n\t</playlist>\n";
    const std::string other = "\t<playlist name=\"Other\">\n\t\t<preset name=\"b\" path=\"" + relative(1) + "\"/>\n";
    const std::string tooLong(300, 'L');
    struct Case
    {
        std::string what, playlist, preset; // an element between Keep and Other, one inside Other
    };
    const std::vector<Case> cases = {
        {"a playlist name", "\t<playlist name=\"" + tooLong + "\">\n\t\t<preset name=\"x\" path=\"aaaaaaaaaa/User/Pack/x\"/>\n\t</playlist>\n", ""},
        {"a preset path", "", "\t\t<preset name=\"y\" path=\"aaaaaaaaaa/User/Pack/" + tooLong + "\"/>\n"},
    };
    for (const Case& test : cases)
    {
        // The refused copy's folder is there: only its name is too long.
        fs::create_directories(Folder() + "/Other/aaaaaaaaaa/User/Pack");
        WriteFile(keep + test.playlist + other + test.preset + "\t</playlist>\n");
        // A new catalogue.
        mManager.SetPresetBrowserController(nullptr);
        mDb.execute("DELETE FROM Preset_Playlists");
        mDb.execute("DELETE FROM Playlists");
        mDb.execute("DELETE FROM Preset_Id");
        mBrowser = AttachBrowser();

        Playlists().InitFromFile();
        EXPECT_EQ(PlaylistNames(), (Names{"Keep", "Other"})) << test.what;
        EXPECT_EQ(PresetNames(1), Names{"b"}) << test.what;
        EXPECT_TRUE(mLog.Contains("cannot be used (File name too long): skipped, the file keeps it")) << test.what;
        EXPECT_EQ(fs::exists(Folder() + "/Other/aaaaaaaaaa"), !test.preset.empty()) << "the kept copy's folder";

        // The first edit rewrites the file from the catalogue, the refused entry where it stood.
        ASSERT_TRUE(Playlists().CreatePlaylist("New", -1, false)) << test.what;
        const std::string text = ReadText(File());
        EXPECT_NE(text.find(keep + test.playlist + other + test.preset + "\t</playlist>\n\t<playlist name=\"New\"/>\n"),
                  std::string::npos) << test.what << "\n" << text;
        mLog.Clear();
    }
}


// A whole data folder copied (as `cp -a` does) or moved: the catalogue's rows of the playlist presets name
// the first folder's copies. The first start in the new place takes them as its own copies, under their
// keys with their ratings, favourites and playlists, leaves no row naming a preset that is gone, and
// leaves the first folder as it was. A copy of the copy does the same.
TEST_F(PlaylistFileTest, ACopiedDataFolderTakesThePlaylistPresetsAsItsOwnAndLeavesNoDanglingRows)
{
    Playlists().InitFromFile();
    MakePlaylist("Live", {"a", "b"});
    MakePlaylist("Set", {"c"});
    const std::string loved = Playlists().GetPlaylistItem(0, 1).mFilePath;
    mDb.execute("UPDATE Preset_Id SET rating = 4, favorite = 1 WHERE file_path = ?", {loved});
    ASSERT_NE(Value(mDb, "SELECT COUNT(*) FROM Preset_Metadata m, Preset_Id i, Preset_Playlists pp WHERE "
                         "m.preset_key = i.key_id AND pp.preset_key = i.key_id"),
              "0");
    // Every row of a playlist preset, its path below the data folder.
    const auto rows = [](Database& db, const std::string& data) {
        return Column(db,
                      "SELECT p.name || ':' || pp.idx || ' ' || i.key_id || ' ' || i.rating || ' ' || i.favorite || "
                      "' ' || substr(i.file_path, length(?) + 1) FROM Preset_Playlists pp, Preset_Id i, Playlists p "
                      "WHERE pp.preset_key = i.key_id AND pp.playlist_key = p.key_id ORDER BY p.idx, pp.idx",
                      {data});
    };
    const Names before = rows(mDb, mRoot.Path());
    ASSERT_EQ(before.size(), 3u);
    mManager.SetPresetBrowserController(nullptr);

    struct Case
    {
        const char* mWhat;
        bool mFirstStays;
    };
    const Case cases[] = {{"copied", true}, {"moved", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        TempRoot places;
        std::string from = mRoot.Path();
        for (const char* name : {"/Copy", "/Copy of the copy"})
        {
            const std::string data = places.Path() + name;
            fs::copy(from, data, fs::copy_options::recursive);
            const std::string moved = from + ".moved";
            if (!test.mFirstStays)
                fs::rename(from, moved);
            mManager.SetPresetsFolder(data + "/Presets");
            auto controller = std::make_unique<PresetBrowserController>(
                data + "/Presets/db.db3", &mManager, std::vector<std::string>{kCurrentProductDisplayName},
                kSQLiteLibraryName, Clock());
            controller->SetUserDataFolder(data + "/UserData");
            mBrowser = controller.get();
            mManager.SetPresetBrowserController(std::move(controller));
            mBrowser->WaitForUpdateJob();
            Playlists().InitFromFile();
            EXPECT_EQ(PlaylistNames(), (Names{"Live", "Set"})) << name;
            mManager.SetPresetBrowserController(nullptr);

            Database copied(data + "/Presets/db.db3", kSQLiteLibraryName, false);
            EXPECT_EQ(Column(copied, "PRAGMA foreign_key_check"), Names{}) << name;
            EXPECT_EQ(rows(copied, data), before) << name;
            if (!test.mFirstStays)
                fs::rename(moved, from);
            from = data;
        }
        EXPECT_EQ(rows(mDb, mRoot.Path()), before) << "the first folder";
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
