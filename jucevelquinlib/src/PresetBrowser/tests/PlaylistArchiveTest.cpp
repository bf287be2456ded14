// Playlist archives: what an export holds, the side files of presets that need samples, imports beside
// existing playlists, and hostile archives that must write nothing outside the staging folder.
#include "PlaylistTestSupport.h"
#include "RawZip.h"

#include <Poco/Zip/ZipArchive.h>

#include <regex>
#include <tuple>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Exports playlists to real archives, reads the entries back with Poco, imports the archives again
// and compares playlist names, preset names and files on disk. The tests work on the fixture's
// playlist store, so indices and suffixes such as "(1)" depend on what was imported before in the
// same test. Refusals are judged by snapshots of the files and playlists taken before the import
// and compared afterwards. Staging folders must be gone after each import and export checked for
// it.
class PlaylistArchiveTest : public PlaylistFixture
{
protected:
    PlaylistArchiveTest()
    {
        // The store is loaded before a test adds playlists to it. The export folder is made here
        // because std::ofstream, which some tests write archives with, does not create folders.
        Playlists().InitFromFile();
        fs::create_directories(Exports());
    }
    std::string Exports() const { return mRoot.Path() + "/Exports"; }
    // (name, deflated) of every entry.
    std::vector<std::pair<std::string, bool>> Entries(const std::string& archive)
    {
        // Poco keeps the entries in a map keyed by name, so they come out sorted by name and not
        // in the order they were written.
        std::ifstream in(archive, std::ios::binary);
        Poco::Zip::ZipArchive zip(in);
        std::vector<std::pair<std::string, bool>> entries;
        for (auto it = zip.fileInfoBegin(); it != zip.fileInfoEnd(); ++it)
            entries.emplace_back(it->first, it->second.getCompressionMethod() == Poco::Zip::ZipCommon::CM_DEFLATE);
        return entries;
    }
    // Every file outside the playlist and staging folders, with its content.
    std::map<std::string, std::string> Outside()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(mRoot.Path()))
        {
            const std::string path = entry.path().string();
            // rfind with position 0 is a starts-with test. The search for "/db.db3" leaves out the
            // database together with its -wal and -shm files. The export folder is not left out,
            // so an archive lying there is part of the snapshot.
            if (entry.is_regular_file() && path.rfind(Folder(), 0) != 0 && path.find("/db.db3") == std::string::npos)
                files[path] = ReadText(path);
        }
        return files;
    }
};

TEST_F(PlaylistArchiveTest, AnExportHoldsOnlyDeflatedEntriesBelowItsNameAndTheChosenPlaylists)
{
    MakePlaylist("A", {"a"});
    MakePlaylist("B", {"b"});
    MakePlaylist("C", {"c1", "c2"});
    const std::string target = Exports() + "/two.pelplaylist";
    ASSERT_TRUE(Playlists().ExportPlaylists(target, {"C", "A"}));
    Names files;
    for (const auto& [name, deflated] : Entries(target))
    {
        // The top folder is the target's whole file name, extension included.
        EXPECT_EQ(name.rfind("two.pelplaylist/", 0), 0u) << name;
        if (name.back() != '/')
        {
            EXPECT_TRUE(deflated) << name;
            // The ten hex digits that name a preset's folder are not predictable, so they become
            // "R" before the comparison.
            files.push_back(std::regex_replace(name, std::regex("[0-9a-f]{10}"), "R"));
        }
    }
    // The entries were sorted with the hex digits in place, so c2 may come before c1; sorting
    // after the replacement gives a fixed order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Names{"two.pelplaylist/A/R/User/Pack/a", "two.pelplaylist/C/R/User/Pack/c1",
                            "two.pelplaylist/C/R/User/Pack/c2", "two.pelplaylist/plugin.concert.xml"}));
    EXPECT_FALSE(fs::exists(Playlists().GetExportFolder()));

    // A leftover staging folder: the whole export refuses, the chosen one clears it first.
    fs::create_directories(Playlists().GetExportFolder());
    EXPECT_FALSE(Playlists().ExportAllPlaylists(Exports() + "/all.pelplaylist"));
    EXPECT_TRUE(mLog.Contains("Failed to Export playlists: "));
    EXPECT_TRUE(Playlists().ExportPlaylists(Exports() + "/all.pelplaylist", {"B"}));
    fs::remove_all(Playlists().GetExportFolder());
    // Replaces the archive of B alone at the same path. The count is 2 for the top folder and the
    // playlist file, 3 playlist folders and 4 entries for each of the 4 presets: 2 + 3 + 16 = 21.
    // B alone would give 2 + 1 + 4 = 7.
    EXPECT_TRUE(Playlists().ExportAllPlaylists(Exports() + "/all.pelplaylist"));
    // The top folder, the playlist file, and per playlist its folder and three folders and a file per preset.
    EXPECT_EQ(Entries(Exports() + "/all.pelplaylist").size(), 21u);
}

TEST_F(PlaylistArchiveTest, ImportsComeAfterTheExistingPlaylistsWithTheirSamples)
{
    mManager.sample = Root() + "/Samples/s.wav";
    fs::create_directories(Root() + "/Samples");
    std::ofstream(mManager.sample) << "RIFF sample";
    MakePlaylist("Live", {"plain", "sampled"});
    const std::string target = Exports() + "/live.pelplaylist";
    ASSERT_TRUE(Playlists().ExportPlaylists(target, {"Live"}));
    bool sideFile = false;
    for (const auto& entry : Entries(target))
        sideFile |= std::regex_match(entry.first, std::regex(".*/User/Pack/sampled\\.SampleExport"));
    EXPECT_TRUE(sideFile);

    // With the original gone, the content read below can only have come out of the archive.
    fs::remove(mManager.sample);
    EXPECT_TRUE(Playlists().ImportPlaylists(target));
    // The name is taken, so the import gets a number and lands behind the existing playlist, at
    // index 1.
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Live (1)"}));
    EXPECT_EQ(PresetNames(1), (Names{"plain", "sampled"}));
    EXPECT_EQ(ReadText(mManager.sample), "RIFF sample");
    EXPECT_EQ(mManager.restored, Names{"sampled"});
    EXPECT_FALSE(fs::exists(Folder() + "/tmp"));
    EXPECT_EQ(ReadText(Playlists().GetPlaylistFilePath()).find("samples"), std::string::npos);

    // Renamed after the export, it still unpacks to its one top folder.
    fs::rename(target, Exports() + "/renamed.pelplaylist");
    EXPECT_TRUE(Playlists().ImportPlaylists(Exports() + "/renamed.pelplaylist"));
    EXPECT_EQ(PlaylistNames().back(), "Live (2)");

    // A preset of another product is left out and the import answers false.
    PresetDataId foreign = MakeId("Pack", "foreign", false);
    // Gives an index that differs from the current product's: 3 when that is 2, otherwise 2.
    foreign.mInstrument = GetCurrentProductIndex() == 2 ? 3 : 2;
    PresetData foreignPreset;
    foreignPreset.mId = foreign;
    Playlists().AddPresetsToPlaylist({foreignPreset}, 0, -1);
    ASSERT_TRUE(Playlists().ExportPlaylists(target, {"Live"}));
    // False does not mean that nothing came in: the playlist is still added, at index 3 behind the
    // three before it, with its two other presets.
    EXPECT_FALSE(Playlists().ImportPlaylists(target));
    EXPECT_EQ(PresetNames(3), (Names{"plain", "sampled"}));
    EXPECT_TRUE(mLog.Contains(": preset foreign made with "));
}

// Names the playlist file cannot hold: an archive's are repaired before they are stored, so that the file
// is still written after the import; a user's are refused.
TEST_F(PlaylistArchiveTest, NamesThePlaylistFileCannotHoldAreRepairedOrRefused)
{
    MakePlaylist("Live", {"a"});
    // A real preset file serves as content, so that the names are the only unusual part of the
    // archives.
    const std::string preset = ReadText(Playlists().GetPlaylistItem(0, 0).mFilePath);
    // (the name in the file, the folder's name, the name stored)
    const struct
    {
        std::string what, name, folder, stored;
    } cases[] = {
        {"bytes that are not UTF-8", "Set \xFF\xFE", "Set \xFF\xFE", "Set \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a line feed", "Two&#10;Lines", "Two\nLines", "Two Lines"},
    };
    // Each byte that is not UTF-8 is stored as U+FFFD, the bytes EF BF BD, so FF FE becomes two of
    // them; the line feed becomes a blank. The folder in the archive keeps the unrepaired name, so
    // the preset is found only if it is looked up by that name and not by the stored one.
    for (const auto& c : cases)
    {
        RawZip zip;
        zip.Add("A/plugin.concert.xml", "<?xml version=\"1.0\"?><rootnode><playlist name=\"" + c.name +
                                            "\"><preset name=\"a\" path=\"0123456789/User/Pack/a\"/></playlist></rootnode>");
        zip.Add("A/" + c.folder + "/0123456789/User/Pack/a", preset);
        const std::string archive = Exports() + "/names.pelplaylist";
        zip.Write(archive);
        EXPECT_TRUE(Playlists().ImportPlaylists(archive)) << c.what;
        fs::remove(archive);
        EXPECT_EQ(PlaylistNames().back(), c.stored) << c.what;
        EXPECT_EQ(PresetNames(Playlists().GetPlaylistCount() - 1), Names{"a"}) << c.what;
        // Later rewrites of the file go on working.
        ASSERT_TRUE(Playlists().CreateNewPlaylist()) << c.what;
        EXPECT_TRUE(Playlists().IsPlaylistFileWritten()) << c.what;
        EXPECT_NE(ReadText(Playlists().GetPlaylistFilePath()).find("Untitled " + Playlists().GetPlaylistTypeName()), std::string::npos)
            << c.what;
        // Takes away the untitled playlist just added, which is the last; the imported one stays
        // for the next round.
        Playlists().DeletePlaylists({Playlists().GetPlaylistCount() - 1});
    }
    for (const std::string name : {"Two\nLines", "Tab\tbed", "Set \xFF"})
    {
        EXPECT_FALSE(Playlists().RenamePlaylist(0, name)) << name;
        EXPECT_FALSE(Playlists().CreatePlaylist(name, -1, true)) << name;
    }
}

TEST_F(PlaylistArchiveTest, HostileArchivesWriteNothingOutsideTheStagingFolder)
{
    MakePlaylist("Live", {"a"});
    const std::string honest = Exports() + "/x.pelplaylist";
    ASSERT_TRUE(Playlists().ExportPlaylists(honest, {"Live"}));
    const std::string file = "<?xml version=\"1.0\"?><rootnode><playlist name=\"P\"/></rootnode>";
    struct Case
    {
        std::string what;
        // Name, data, Unix mode and declared size, in the order zip.Add takes them. 0100644 is a
        // regular file and 0120777 a symbolic link, whose data is its target.
        std::vector<std::tuple<std::string, std::string, std::uint32_t, std::int64_t>> entries;
    };
    // Where a well-formed playlist file stands beside the hostile entry, its absence cannot be the
    // reason for the refusal. The size bomb declares 4294967280 bytes, nearly 4 GiB, for a single
    // byte of data.
    const std::vector<Case> hostile = {
        {"zip-slip", {{"A/plugin.concert.xml", file, 0100644, -1}, {"A/../../../../evil", "x", 0100644, -1}}},
        {"x/../../y", {{"x/plugin.concert.xml", file, 0100644, -1}, {"x/../../y", "x", 0100644, -1}}},
        {"absolute", {{"/tmp/evil-absolute", "x", 0100644, -1}}},
        {"backslash", {{"A\\..\\..\\evil", "x", 0100644, -1}}},
        {"link", {{"A/plugin.concert.xml", file, 0100644, -1}, {"A/P", Exports(), 0120777, -1}}},
        {"two tops", {{"A/plugin.concert.xml", file, 0100644, -1}, {"B/evil", "x", 0100644, -1}}},
        {"size bomb", {{"A/plugin.concert.xml", file, 0100644, -1}, {"A/big", "x", 0100644, 0xFFFFFFF0}}},
        {"not a zip", {}},
    };
    // Taken after the honest export, which lies in the export folder and so belongs to the
    // snapshot.
    const auto before = Outside();
    const Names playlists = PlaylistNames();
    const std::string archive = Exports() + "/hostile.pelplaylist";
    auto refused = [&](const std::string& what) {
        EXPECT_FALSE(Playlists().ImportPlaylists(archive)) << what;
        // The archive itself was not there when the snapshot was taken, so it has to go before the
        // comparison.
        fs::remove(archive);
        EXPECT_EQ(Outside(), before) << what;
        EXPECT_EQ(PlaylistNames(), playlists) << what;
        EXPECT_FALSE(fs::exists(Folder() + "/tmp")) << what;
        // This path is outside the test's root, where the snapshot does not look.
        EXPECT_FALSE(fs::exists("/tmp/evil-absolute")) << what;
    };
    for (const Case& test : hostile)
    {
        RawZip zip;
        for (const auto& [name, data, mode, declared] : test.entries)
            zip.Add(name, data, mode, declared);
        zip.Write(archive);
        // Truncates what RawZip wrote for the case without entries and leaves plain text in its
        // place.
        if (test.entries.empty())
            std::ofstream(archive) << "PK no zip";
        refused(test.what);
    }
    // A zip64 end record first, whose size field asks for exabytes, then an honest archive.
    {
        std::ifstream exported(honest, std::ios::binary);
        // The first eight of the 80 filler bytes stand where the record's size field is. The
        // archive behind them is complete, so only the forged record can cause the refusal.
        std::ofstream(archive, std::ios::binary) << "PK\x06\x06" << std::string(80, '\x06') << exported.rdbuf();
    }
    refused("forged zip64 end");

    // Bounds on entries and unpacked bytes, whatever the archive declares.
    Playlists().SetArchiveLimits(3, 1u << 20);
    // One playlist with one preset makes 7 entries, more than the 3 allowed, so the bound on
    // entries refuses it.
    EXPECT_FALSE(Playlists().ImportPlaylists(honest));
    Playlists().SetArchiveLimits(100, 200);
    // 7 entries are within 100 now, so here the bound of 200 unpacked bytes refuses it.
    EXPECT_FALSE(Playlists().ImportPlaylists(honest));
    EXPECT_EQ(PlaylistNames(), playlists);
    Playlists().SetArchiveLimits(100, 1u << 20);
    fs::create_directories(Folder() + "/tmp/leftover");
    // With both bounds wide enough the same archive goes in, which shows that the bounds caused
    // the two refusals. A leftover staging folder does not stop an import, unlike the export of
    // all playlists, and is cleared with it.
    EXPECT_TRUE(Playlists().ImportPlaylists(honest));
    EXPECT_FALSE(fs::exists(Folder() + "/tmp"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
