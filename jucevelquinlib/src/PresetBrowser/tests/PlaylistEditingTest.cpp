// Editing playlists: names, positions, the preset cap, copies, moves of presets and playlists, renames
// and removals, and that nothing outside a playlist's own folders is ever touched.
#include "PlaylistTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"

#include <chrono>
#include <regex>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Its two helpers work as a pair: Victim makes a folder outside the playlists, and PointPresetAt
// lets the row of a playlist preset name a file in it, as a damaged or foreign row might.
class PlaylistEditingTest : public PlaylistFixture
{
protected:
    // A folder beside the playlists that no operation may touch.
    std::string Victim()
    {
        // The folder has the same shape as that of a playlist preset, with ten digits followed by
        // User/Pack, so its location is what tells it apart and not its form.
        const std::string folder = UserDataFolder() + "/Victim/0123456789";
        fs::create_directories(folder + "/User/Pack");
        std::ofstream(folder + "/User/Pack/keep") << "keep";
        return folder;
    }
    // Changes the row alone and moves no file. The reload is needed for the controller's items to
    // carry the new path.
    void PointPresetAt(const std::string& oldPath, const std::string& newPath)
    {
        mDb.execute("UPDATE Preset_Id SET file_path = ? WHERE file_path = ?", {newPath, oldPath});
        Playlists().ReloadPlaylists();
    }
};

TEST_F(PlaylistEditingTest, NamesMustBeOneSafeFolderNameAndUniqueWhateverTheCase)
{
    // These names are refused even when a unique name is asked for, as no number behind them would
    // make them valid. Below the playlist folder, "x/../../../Presets" would lead to
    // UserDataFolder()/Presets, whose absence is checked further down.
    for (const std::string name : {"NUL", " name", "name.", "", "x/../../../Presets", "..", "a\\b", "tmp", "TMP",
                                   "plugin.concert.xml", "plugin.concert.xml.bck_1"})
    {
        EXPECT_FALSE(Playlists().CreatePlaylist(name, -1, true)) << name;
        EXPECT_EQ(Playlists().MakeUniquePlaylistName(name), "") << name;
    }
    EXPECT_TRUE(StoredPlaylists().empty());
    EXPECT_EQ(FilesBelow(UserDataFolder()), Names{});
    EXPECT_FALSE(fs::exists(UserDataFolder() + "/Presets"));

    for (const std::string name : {"ABC", "Live", "Live (1)", "Mix"})
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false));
    // "abc" collides with "ABC" although the case differs. With the last argument false that is a
    // refusal; with true the playlist is created as "abc (1)".
    EXPECT_FALSE(Playlists().CreatePlaylist("abc", -1, false));
    EXPECT_TRUE(Playlists().CreatePlaylist("abc", -1, true));
    // A number in brackets after a space is taken off and counted again from the lowest free one:
    // "Live (3)" becomes "Live (2)" although it is free itself, since "Live" and "Live (1)" are
    // taken. "Mix(2)" has no space, "Mix (a)" no number and "(12)" no name before it, so they stay
    // whole.
    const std::vector<std::pair<std::string, std::string>> unique = {
        {"Live", "Live (2)"},   {"Live (3)", "Live (2)"}, {"Mix (12)", "Mix (1)"}, {"Mix(2)", "Mix(2)"},
        {"Mix (a)", "Mix (a)"}, {"(12)", "(12)"},         {"New", "New"},          {"live (1)", "live (2)"}};
    for (const auto& [name, expected] : unique)
        EXPECT_EQ(Playlists().MakeUniquePlaylistName(name), expected) << name;
    EXPECT_EQ(PlaylistNames(), (Names{"ABC", "Live", "Live (1)", "Mix", "abc (1)"}));
    EXPECT_TRUE(fs::is_directory(Folder() + "/abc (1)"));

    const std::string type = Playlists().GetPlaylistTypeName();
    EXPECT_TRUE(Playlists().CreateNewPlaylist());
    EXPECT_TRUE(Playlists().CreateNewPlaylist());
    // The first call took the name without a number, so the second had to add one.
    EXPECT_EQ(PlaylistNames().back(), "Untitled " + type + " (1)");
}

TEST_F(PlaylistEditingTest, PositionsShiftThePlaylistsAfterThem)
{
    for (const std::string name : {"A", "B", "C"})
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false));
    EXPECT_TRUE(Playlists().CreatePlaylist("N", 1, false));
    // Position 7 lies past the end, so the playlist is appended as number 4 and leaves no gap.
    EXPECT_TRUE(Playlists().CreatePlaylist("End", 7, false));
    EXPECT_EQ(StoredPlaylists(), (Names{"A:0", "N:1", "B:2", "C:3", "End:4"}));

    struct Case
    {
        std::int32_t from, to;
        Names order;
    };
    // The moves build on one another: the second brings A back to where the first took it from.
    // The last three change nothing, as the target is the same place, 5 is past the last index 4,
    // and -1 is no playlist.
    const std::vector<Case> moves = {{0, 4, {"N", "B", "C", "End", "A"}},
                                     {4, 0, {"A", "N", "B", "C", "End"}},
                                     {1, 1, {"A", "N", "B", "C", "End"}},
                                     {1, 5, {"A", "N", "B", "C", "End"}},
                                     {-1, 0, {"A", "N", "B", "C", "End"}}};
    for (const Case& move : moves)
    {
        Playlists().MovePlaylist(move.from, move.to);
        EXPECT_EQ(PlaylistNames(), move.order) << move.from << " -> " << move.to;
    }
    EXPECT_EQ(StoredPlaylists(), (Names{"A:0", "N:1", "B:2", "C:3", "End:4"}));

    // The indices refer to the list as it was before the call: 0 is A and 2 is B, and the repeated
    // 2 counts once. If the list were counted anew after A went, 2 would hit C, which is why C's
    // folder is checked.
    Playlists().DeletePlaylists({0, 2, 2});
    EXPECT_EQ(StoredPlaylists(), (Names{"N:0", "C:1", "End:2"}));
    EXPECT_FALSE(fs::exists(Folder() + "/A"));
    EXPECT_FALSE(fs::exists(Folder() + "/B"));
    EXPECT_TRUE(fs::exists(Folder() + "/C"));
}

TEST_F(PlaylistEditingTest, CopiesArePlaylistUserPresetsAndTheCapHoldsForAWholeBatch)
{
    Playlists().AddPresetsToPlaylist({}, -1, -1);
    EXPECT_TRUE(mLog.Contains("Could not find playlist with index -1 in database."));

    MakePlaylist("Live", {"a", "b", "c"});
    const std::string source = Source("a");
    const std::string sourceBytes = ReadText(source);
    const PlaylistItem item = Playlists().GetPlaylistItem(0, 0);
    EXPECT_TRUE(std::regex_match(item.mFilePath, std::regex(Folder() + "/Live/[0-9a-f]{10}/User/Pack/a")))
        << item.mFilePath;
    PresetData copy;
    ASSERT_TRUE(PresetData::ReadPresetFile(item.mFilePath, copy, false, false));
    EXPECT_FALSE(copy.mId.mIsFactory);
    EXPECT_EQ(copy.mId.mPlaylistPreset, 1);
    EXPECT_EQ(ReadText(source), sourceBytes);

    // A factory preset cannot keep its pack in the copy: it ends up in the user pack named User,
    // whereas "a" from a user pack stayed in Pack.
    PresetDataId factoryPack = MakeId("Factory", "f", true);
    Playlists().DropInConcert({WritePreset(factoryPack)}, 0, 0);
    EXPECT_EQ(Playlists().GetPlaylistItem(0, 0).mFilePath.find("/User/User/f") != std::string::npos, true);
    EXPECT_EQ(StoredPresets("Live"), (Names{"f:0", "a:1", "b:2", "c:3"}));

    // The current preset stays current, found by its path, and is not loaded again.
    ASSERT_TRUE(Playlists().SelectEntry(2, true, false));
    EXPECT_EQ(Playlists().GetCurrentEntry().mName, "a");
    mManager.hooks.clear();
    Playlists().DropInConcert(Sources({"x", "y"}), 0, 0);
    EXPECT_EQ(Playlists().GetCurrentEntry().mName, "a");
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 4);
    EXPECT_TRUE(mManager.hooks.empty());

    // 6 presets: 122 more make 128; one more is refused whole.
    std::vector<PresetData> many(122);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].mId = MakeId("Pack", "m" + std::to_string(i), false);
    // 6 and 123 would make 129, one above the cap. The batch must not be filled up to the limit,
    // so the count stays at 6 and the 122 still fit afterwards.
    std::vector<PresetData> tooMany = many;
    tooMany.push_back(many.front());
    Playlists().AddPresetsToPlaylist(tooMany, 0, -1);
    EXPECT_EQ(Playlists().GetPlaylist(0).mItems.size(), 6u);
    EXPECT_TRUE(mLog.Contains("Presets could not be inserted into playlist Live because it would exceed"));
    Playlists().AddPresetsToPlaylist(many, 0, -1);
    EXPECT_EQ(Playlists().GetPlaylist(0).mItems.size(), 128u);
}

TEST_F(PlaylistEditingTest, MovesKeepNumbersWithoutGapsAndStayInsidePlaylistFolders)
{
    MakePlaylist("A", {"a0", "a1", "a2"});
    MakePlaylist("B", {"b0"});
    struct Case
    {
        std::int32_t sourcePlaylist, sourcePosition, targetPlaylist, targetPosition;
        Names a, b;
    };
    // Each move starts from the result of the one before. Target 5 lies past the end and means the
    // last place, as -1 does in the final row. When a preset changes playlist, the numbers close
    // up where it left and shift where it arrives: a1 becomes 0 in B and b0 becomes 1.
    const std::vector<Case> moves = {
        {0, 0, 0, 5, {"a1:0", "a2:1", "a0:2"}, {"b0:0"}},
        {0, 2, 0, 0, {"a0:0", "a1:1", "a2:2"}, {"b0:0"}},
        {0, 1, 0, 1, {"a0:0", "a1:1", "a2:2"}, {"b0:0"}},
        {0, 1, 1, 0, {"a0:0", "a2:1"}, {"a1:0", "b0:1"}},
        {1, 1, 0, -1, {"a0:0", "a2:1", "b0:2"}, {"a1:0"}},
    };
    for (const Case& move : moves)
    {
        Playlists().MovePlaylistPreset(move.sourcePlaylist, move.sourcePosition, move.targetPlaylist,
                                       move.targetPosition);
        EXPECT_EQ(StoredPresets("A"), move.a);
        EXPECT_EQ(StoredPresets("B"), move.b);
    }
    // The moved preset's folder went with it.
    const std::string moved = Playlists().GetPlaylistItem(1, 0).mFilePath;
    EXPECT_EQ(moved.rfind(Folder() + "/B/", 0), 0u) << moved;
    EXPECT_TRUE(fs::is_regular_file(moved));
    // a0, a2 and b0 are left in A. A fourth file would mean that a moved preset had stayed behind
    // as a copy.
    EXPECT_EQ(FilesBelow(Folder() + "/A").size(), 3u);

    // A stored path that names a folder outside the playlists moves nothing and removes nothing.
    const std::string victim = Victim();
    const std::string path = Playlists().GetPlaylistItem(0, 0).mFilePath;
    PointPresetAt(path, victim + "/User/Pack/keep");
    Playlists().MovePlaylistPreset(0, 0, 1, 0);
    EXPECT_TRUE(fs::exists(victim + "/User/Pack/keep"));
    EXPECT_EQ(StoredPresets("B"), (Names{"a1:0"}));
    EXPECT_TRUE(mLog.Contains("Not a playlist preset's folder, left alone: "));
    // The removal takes the preset out of the playlist and closes the numbers, but leaves the
    // file, because its folder is not below the playlists.
    Playlists().RemovePresetFromPlaylists({victim + "/User/Pack/keep"});
    EXPECT_TRUE(fs::exists(victim + "/User/Pack/keep"));
    EXPECT_EQ(StoredPresets("A"), (Names{"a2:0", "b0:1"}));
}

TEST_F(PlaylistEditingTest, RemovalStopsAtTheFirstUnknownPathAndClearsTheCurrentEntry)
{
    MakePlaylist("A", {"p0", "p1", "p2", "p3", "p4"});
    const std::string second = Playlists().GetPlaylistItem(0, 2).mFilePath;
    const std::string third = Playlists().GetPlaylistItem(0, 3).mFilePath;
    // Row 3 is p2, the preset removed next, as the header takes row 0. It is selected without a
    // load, so that its removal has a current entry to clear.
    ASSERT_TRUE(Playlists().SelectEntry(3, true, true));
    Playlists().RemovePresetFromPlaylists({second});
    EXPECT_EQ(StoredPresets("A"), (Names{"p0:0", "p1:1", "p3:2", "p4:3"}));
    // Three steps up from the file lead past Pack and User to the preset's own folder, which has
    // to go as a whole and not just the file in it.
    EXPECT_FALSE(fs::exists(fs::path(second).parent_path().parent_path().parent_path()));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), -1);

    // This preset is in the catalogue but in no playlist, which ends the removal there: p0 before
    // it is gone, while p3 after it stays. What was already removed is not brought back.
    const std::string loose = Source("loose");
    mBrowser->AddOrUpdatePreset(MakeId("Pack", "loose"), loose, 0, true);
    Playlists().RemovePresetFromPlaylists({Playlists().GetPlaylistItem(0, 0).mFilePath, loose, third});
    EXPECT_TRUE(mLog.Contains("playlist key id not found in database."));
    EXPECT_EQ(StoredPresets("A"), (Names{"p1:0", "p3:1", "p4:2"}));
}

TEST_F(PlaylistEditingTest, RenamingAPlaylistMovesItsFolderAndPathsOrChangesNothing)
{
    MakePlaylist("Live", {"a", "b"});
    MakePlaylist("Other", {"c"});
    // Its own name is refused too, and so is one that differs from it in case alone. "other"
    // collides with the second playlist, and index 2 is past the last.
    EXPECT_FALSE(Playlists().RenamePlaylist(0, "Live"));
    EXPECT_FALSE(Playlists().RenamePlaylist(0, "LIVE"));
    EXPECT_FALSE(Playlists().RenamePlaylist(0, "other"));
    EXPECT_FALSE(Playlists().RenamePlaylist(0, "x/../../y"));
    EXPECT_FALSE(Playlists().RenamePlaylist(2, "Z"));
    EXPECT_EQ(PlaylistNames(), (Names{"Live", "Other"}));

    ASSERT_TRUE(Playlists().RenamePlaylist(0, "Stage"));
    EXPECT_EQ(PlaylistNames(), (Names{"Stage", "Other"}));
    EXPECT_FALSE(fs::exists(Folder() + "/Live"));
    // A rename must change both the folder on disk and the path in each preset's row; with one of
    // them missing, the files would no longer be found.
    for (const PlaylistItem& item : Playlists().GetPlaylist(0).mItems)
    {
        EXPECT_EQ(item.mFilePath.rfind(Folder() + "/Stage/", 0), 0u) << item.mFilePath;
        EXPECT_TRUE(fs::is_regular_file(item.mFilePath));
    }
    EXPECT_EQ(Playlists().GetPlaylistItem(1, 0).mFilePath.rfind(Folder() + "/Other/", 0), 0u);

    // The database is locked meanwhile: the folder goes back and nothing changes.
    mDb.execute("BEGIN IMMEDIATE");
    EXPECT_FALSE(Playlists().RenamePlaylist(0, "Night"));
    mDb.execute("ROLLBACK");
    EXPECT_EQ(PlaylistNames(), (Names{"Stage", "Other"}));
    EXPECT_TRUE(fs::is_directory(Folder() + "/Stage"));
    EXPECT_FALSE(fs::exists(Folder() + "/Night"));
    EXPECT_TRUE(fs::is_regular_file(Playlists().GetPlaylistItem(0, 1).mFilePath));
}

TEST_F(PlaylistEditingTest, RenamingAPresetWritesTheNewFileAndRetriesRemovingTheOldOne)
{
    MakePlaylist("Live", {"a", "b"});
    std::vector<std::chrono::milliseconds> pauses;
    std::string held; // a file that something keeps bringing back
    // Stands in for the real waiting, so the test does not sleep, and counts the attempts. It
    // holds references to pauses and held, so WaitForRenameJob has to come before either is read
    // or changed.
    Playlists().SetRetryPause([&](std::chrono::milliseconds pause) {
        pauses.push_back(pause);
        if (!held.empty())
            std::ofstream(held) << "again";
    });
    for (const std::string name : {"PRN", " x", "x.", "a/b", ".."})
        EXPECT_FALSE(Playlists().RenamePresetInPlaylists(0, 0, name)) << name;
    EXPECT_FALSE(Playlists().RenamePresetInPlaylists(0, 5, "z"));

    const std::string old = Playlists().GetPlaylistItem(0, 0).mFilePath;
    // Renaming to the present name succeeds without any work. Treated like other renames, it would
    // remove the file it had just written.
    ASSERT_TRUE(Playlists().RenamePresetInPlaylists(0, 0, "a"));
    Playlists().WaitForRenameJob();
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(fs::exists(old));

    ASSERT_TRUE(Playlists().RenamePresetInPlaylists(0, 0, "Lead"));
    Playlists().WaitForRenameJob();
    const PlaylistItem renamed = Playlists().GetPlaylistItem(0, 0);
    EXPECT_EQ(renamed.mName, "Lead");
    EXPECT_EQ(renamed.mFilePath, fs::path(old).parent_path().string() + "/Lead");
    EXPECT_TRUE(fs::exists(renamed.mFilePath));
    EXPECT_FALSE(fs::exists(old));
    // The job pauses once before it removes the old file, even though the first attempt succeeds.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(250)}));

    pauses.clear();
    // From now on the file comes back during each pause, so removing it cannot succeed. After ten
    // pauses the job gives up and the old file stays, but the rename itself was already answered
    // with true.
    held = Playlists().GetPlaylistItem(0, 1).mFilePath;
    ASSERT_TRUE(Playlists().RenamePresetInPlaylists(0, 1, "Bass"));
    Playlists().WaitForRenameJob();
    EXPECT_EQ(pauses.size(), 10u);
    EXPECT_TRUE(fs::exists(held));
}

TEST(CopyDirectoryTest, CopiesATreeIntoANewFolderOnly)
{
    TempRoot root;
    const std::string source = root.Path() + "/source";
    fs::create_directories(source + "/a/b");
    std::ofstream(source + "/a/b/file") << "x";
    fs::create_directories(source + "/empty");
    // The link leads out of the tree. It has to arrive as a link; following it would copy the
    // contents of a file that does not belong to the source.
    fs::create_symlink("/etc/passwd", source + "/a/link");

    CopyDirectory(source, root.Path() + "/copy");
    EXPECT_EQ(ReadText(root.Path() + "/copy/a/b/file"), "x");
    EXPECT_TRUE(fs::is_directory(root.Path() + "/copy/empty"));
    EXPECT_TRUE(fs::is_symlink(root.Path() + "/copy/a/link"));

    // Being empty does not help: a destination that exists is refused. The other cases show that a
    // file or a link to one is no source, and that missing parent folders of the destination are
    // not created.
    fs::create_directories(root.Path() + "/existing");
    struct Case
    {
        std::string source, destination, message;
    };
    const std::vector<Case> refused = {
        {source, root.Path() + "/existing", "Destination directory " + root.Path() + "/existing already exists or is not empty"},
        {source + "/a/b/file", root.Path() + "/new", "Source directory " + source + "/a/b/file does not exist or is not a directory"},
        {source + "/a/link", root.Path() + "/new", "Source directory " + source + "/a/link does not exist or is not a directory"},
        {source, root.Path() + "/missing/new", "Cannot create destination directory " + root.Path() + "/missing/new"},
    };
    for (const Case& test : refused)
    {
        try
        {
            CopyDirectory(test.source, test.destination);
            // Notes the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << test.destination;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(e.what(), test.message);
        }
    }
    // Two of the refused copies had this destination; the source must be checked before the folder
    // is made.
    EXPECT_FALSE(fs::exists(root.Path() + "/new"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
