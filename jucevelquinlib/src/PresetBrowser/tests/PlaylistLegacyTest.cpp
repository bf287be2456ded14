// The legacy playlist file: imported once at the first start after the playlists the product has, then
// deleted and recorded; a damaged one is logged and kept.
#include "PlaylistTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class PlaylistLegacyTest : public PlaylistFixture
{
protected:
    std::string LegacyFile(const std::string& below = "User") const
    {
        return UserDataFolder() + "/" + below + "/plugin.playlist.xml";
    }
    void WriteLegacy(const std::string& body, const std::string& below = "User")
    {
        fs::create_directories(fs::path(LegacyFile(below)).parent_path());
        std::ofstream(LegacyFile(below), std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" << body << "</rootnode>\n";
    }
    // A factory preset's path as the legacy file records it: after the presets root.
    std::string Item(const std::string& idx, const std::string& name)
    {
        return "<item idx=\"" + idx + "\" path=\"" + Source(name).substr(Root().size()) + "\"/>";
    }
    // What a start does once the catalogue is synchronised.
    void Start() { mBrowser->LoadLegacyPlaylists(); }
};

TEST_F(PlaylistLegacyTest, TheFirstStartAppendsTheLegacyPlaylistsAndDeletesTheFile)
{
    Playlists().InitFromFile();
    MakePlaylist("Set", {"s"});
    WriteLegacy("<playlist idx=\"0\" name=\"Live\">" + Item("0", "a") + Item("1", "b") +
                "<item idx=\"2\" path=\"/../../../../etc/passwd\"/></playlist>\n"
                "<playlist idx=\"1\" name=\"Live\">" + Item("0", "c") + "</playlist>\n"
                "<playlist idx=\"7\" name=\"a/b\">" + Item("0", "d") + "</playlist>\n");
    // The playlists the product has already are read from their file first, whatever the order of starts.
    mManager.SetPresetBrowserController(nullptr);
    mBrowser = AttachBrowser();

    Start();
    EXPECT_EQ(PlaylistNames(), (Names{"Set", "Live", "Live (1)"}));
    EXPECT_EQ(PresetNames(0), (Names{"s"}));
    EXPECT_EQ(PresetNames(1), (Names{"a", "b"}));
    EXPECT_EQ(PresetNames(2), (Names{"c"}));
    // Copies below the playlists' own folders.
    EXPECT_EQ(Playlists().GetPlaylistItem(1, 0).mFilePath.rfind(Folder() + "/Live/", 0), 0u);
    EXPECT_FALSE(fs::exists(LegacyFile()));
    EXPECT_EQ(mManager.preferences.at("LegacyPlaylistAlreadyLoaded"), "1.0");
    EXPECT_TRUE(mLog.Contains("/../../../../etc/passwd of Live leaves the presets folder: skipped"));
    // The playlist file holds them all.
    const std::string file = ReadText(Playlists().GetPlaylistFilePath());
    for (const std::string name : {"\"Set\"", "\"Live\"", "\"Live (1)\""})
        EXPECT_NE(file.find(name), std::string::npos) << name;

    // A second start imports nothing, even with a new legacy file.
    WriteLegacy("<playlist idx=\"0\" name=\"Other\">" + Item("0", "e") + "</playlist>\n");
    mManager.SetPresetBrowserController(nullptr);
    mBrowser = AttachBrowser();
    Start();
    EXPECT_EQ(PlaylistNames(), (Names{"Set", "Live", "Live (1)"}));
    EXPECT_TRUE(fs::exists(LegacyFile()));
}

// A playlist file that cannot be written undoes every playlist the import makes: the legacy file stays, so
// the next start can bring them.
TEST_F(PlaylistLegacyTest, APlaylistFileThatCannotBeWrittenKeepsTheLegacyFile)
{
    Playlists().InitFromFile();
    const std::string file = Playlists().GetPlaylistFilePath();
    fs::remove(file);
    fs::create_directories(file + "/in the way");
    WriteLegacy("<playlist idx=\"0\" name=\"Live\">" + Item("0", "a") + "</playlist>\n");

    EXPECT_FALSE(Playlists().ImportPlaylistLegacy());
    EXPECT_TRUE(fs::exists(LegacyFile()));
    EXPECT_TRUE(PlaylistNames().empty());
    EXPECT_TRUE(mLog.Contains("is kept for the next start: the playlist file could not be written"));

    // Once the file can be written, the next import brings them.
    fs::remove_all(file);
    EXPECT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(PlaylistNames(), (Names{"Live"}));
    EXPECT_EQ(PresetNames(0), (Names{"a"}));
    EXPECT_FALSE(fs::exists(LegacyFile()));
}

TEST_F(PlaylistLegacyTest, TheFileIsFoundOneLevelDeeperAndAnEmptyOneCreatesNothing)
{
    struct Case
    {
        std::string below, body;
        Names playlists;
        bool result;
    };
    const std::vector<Case> cases = {
        {"User/User", "<playlist idx=\"0\" name=\"Deep\">" + Item("0", "a") + "</playlist>\n", {"Deep"}, true},
        {"User", "", {}, false},
        {"User", "<playlist idx=\"0\" name=\"PRN\"/>\n", {}, false},
    };
    for (const Case& test : cases)
    {
        WriteLegacy(test.body, test.below);
        EXPECT_EQ(Playlists().ImportPlaylistLegacy(), test.result) << test.below << test.body;
        EXPECT_EQ(PlaylistNames(), test.playlists) << test.body;
        EXPECT_FALSE(fs::exists(LegacyFile(test.below)));
        Playlists().DeletePlaylists({0});
    }
    // No file: nothing to do.
    EXPECT_TRUE(Playlists().ImportPlaylistLegacy());
}

// Item paths are joined to the presets root as paths and read inside it only; a number no int holds is
// refused with its element, the rest of the file is kept; names are made storable.
TEST_F(PlaylistLegacyTest, ItemsAreReadInsideTheRootAndWhatCannotBeStoredIsRefusedOrRepaired)
{
    Playlists().InitFromFile();
    // Beside the presets root, in a folder whose name begins with the root's.
    WritePreset(MakeId("P", "outsider"), "User", Root() + "Secret");
    const std::string b = Source("b").substr(Root().size());
    WriteLegacy("<playlist idx=\"0\" name=\"Live\"><item idx=\"0\" path=\"Secret/User/P/outsider\"/>" + Item("1", "a") +
                "<item idx=\"1e10\" path=\"" + b + "\"/><item idx=\"nan\" path=\"" + b + "\"/></playlist>\n"
                "<playlist idx=\"1e10\" name=\"Gone\">" + Item("0", "d") + "</playlist>\n"
                "<playlist idx=\"1\" name=\"Two&#10;Lines\">" + Item("0", "e") + "</playlist>\n");
    EXPECT_TRUE(Playlists().ImportPlaylistLegacy());
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Two Lines"}));
    EXPECT_EQ(PresetNames(0), Names{"a"});
    EXPECT_EQ(PresetNames(1), Names{"e"});
    EXPECT_EQ(mLog.Matching("is out of range").size(), 3u);
    EXPECT_TRUE(mLog.Contains("Preset " + Root() + "/Secret/User/P/outsider could not be read"));
    EXPECT_TRUE(Playlists().IsPlaylistFileWritten());
}

TEST_F(PlaylistLegacyTest, ADamagedFileIsLoggedAndKeptAndNothingChanges)
{
    Playlists().InitFromFile();
    MakePlaylist("Set", {"s"});
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"<playlist idx=\"0\">" + Item("0", "a") + "</playlist>\n", "Attribute (name) required not defined"},
        {"<playlist idx=\"0\" name=\"Live\"><item idx=\"0\"/></playlist>\n", "Attribute (path) required not defined"},
        {"<playlist idx=\"0\" name=\"Live\"><item", "Failed to parse file"},
    };
    for (const auto& [body, reason] : damaged)
    {
        mLog.Clear();
        WriteLegacy(body);
        EXPECT_TRUE(Playlists().ImportPlaylistLegacy());
        const Names lines = mLog.Matching("[XML] Error on parse playlist file " + LegacyFile() + " : ");
        ASSERT_EQ(lines.size(), 1u) << body;
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
        EXPECT_TRUE(fs::exists(LegacyFile()));
        EXPECT_EQ(PlaylistNames(), (Names{"Set"}));
    }
    // Recorded as imported all the same: it is not read again.
    Start();
    EXPECT_EQ(mManager.preferences.count("LegacyPlaylistAlreadyLoaded"), 1u);
    EXPECT_TRUE(fs::exists(LegacyFile()));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
