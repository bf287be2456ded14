// Editing a preset's information: renames and pack moves keep the row's key and never lose a file.
#include "PresetBrowserTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// The tests write real preset files and catalogue them, then call updatePreset and compare the
// file on disk with its database row, since an edit has to change both together.
class PresetBrowserEditingTest : public PresetRootFixture
{
protected:
    PresetBrowserEditingTest()
        : mController(MakeController())
        , mDb(mController->GetModel().GetDatabase())
    {
        mController->AddAllVariations();
    }

    // Writes and catalogues a user preset; answers its key text.
    std::string Add(const std::string& pack, const std::string& name, bool favorite = false)
    {
        PresetDataId id = MakeId(pack, name, false);
        // Set before the preset is written, because the same id goes into the file and then into
        // the row.
        id.mIsFavorite = favorite;
        const std::string path = WritePreset(id, "User");
        // Returned as text because updatePreset takes its key as a string; Row turns it back into
        // a number for the query.
        return std::to_string(mController->AddOrUpdatePreset(id, path, 0, true));
    }
    std::string UserPath(const std::string& pack, const std::string& name) const
    {
        // The file is named after the preset with no extension, so a rename or a pack move always
        // gives a different path.
        return ProductFolder() + "/User/" + pack + "/" + name;
    }
    // Answers name, pack, file path, favourite and comment in that order; the tests pick columns
    // by index, such as [2] for the path and [3] for the favourite, so the SELECT order must stay.
    std::vector<std::string> Row(const std::string& key)
    {
        return Column(mDb,
                      "SELECT pi.name, p.name, pi.file_path, pi.favorite, pi.comment FROM Preset_Id pi INNER JOIN "
                      "Packs p ON p.key_id = pi.pack WHERE pi.key_id = ?",
                      {std::int64_t{std::stoll(key)}});
    }
    static PresetDataId FileId(const std::string& path)
    {
        PresetDataId id;
        // A failed read marks the test as failed but doesn't stop it; the id is still returned.
        EXPECT_TRUE(PresetData::ReadPresetIdFromFile(path, id)) << path;
        return id;
    }

    // Must stay declared before mDb: members are initialised in declaration order, and mDb refers
    // to the database inside this controller's model.
    std::unique_ptr<PresetBrowserController> mController;
    Database& mDb;
};

TEST_F(PresetBrowserEditingTest, ARenameAndAPackMoveChangeFileAndRowUnderTheSameKey)
{
    const std::string key = Add("Pack", "Old");
    PresetEditInfo info;
    info.mName = "New";
    info.mComment = "edited";
    ASSERT_TRUE(mController->updatePreset(info, key, true, false, false));
    EXPECT_FALSE(fs::exists(UserPath("Pack", "Old")));
    EXPECT_EQ(FileId(UserPath("Pack", "New")).mName, "New");
    EXPECT_EQ(FileId(UserPath("Pack", "New")).mComment, "edited");
    EXPECT_EQ(Row(key), (std::vector<std::string>{"New", "Pack", UserPath("Pack", "New"), "0", "edited"}));

    // Cleared so that the comment of the first edit isn't carried over. The third argument is now
    // false and the comment empty, yet the row is expected to keep "edited".
    info = PresetEditInfo();
    info.mName = "Moved";
    info.mPackName = "Other Pack";
    ASSERT_TRUE(mController->updatePreset(info, key, false, false, false));
    EXPECT_FALSE(fs::exists(UserPath("Pack", "New")));
    EXPECT_EQ(FileId(UserPath("Other Pack", "Moved")).mPack, "Other Pack");
    EXPECT_EQ(Row(key), (std::vector<std::string>{"Moved", "Other Pack", UserPath("Other Pack", "Moved"), "0",
                                                  "edited"}));
    // One row after two edits: the row was updated, not replaced by a second one beside it.
    EXPECT_EQ(Value(mDb, "SELECT COUNT(*) FROM Preset_Id"), "1");
}

TEST_F(PresetBrowserEditingTest, TheCurrentPresetFollowsItsRename)
{
    const std::string key = Add("Pack", "Loaded");
    PresetBrowserModel& model = mController->GetModel();
    model.SetSelectedPreset(FileId(UserPath("Pack", "Loaded")), UserPath("Pack", "Loaded"), 0);
    // A value other than -1, so that the check at the end proves the edit reset it.
    model.mPendingRow = 2;
    PresetEditInfo info;
    info.mName = "Renamed";
    ASSERT_TRUE(mController->updatePreset(info, key, false, false, false));
    EXPECT_EQ(model.mCurrentPresetPath, UserPath("Pack", "Renamed"));
    EXPECT_EQ(model.mCurrentPresetId.mName, "Renamed");
    EXPECT_EQ(model.mCurrentRow, -1);
    EXPECT_EQ(model.mPendingRow, -1);
}

TEST_F(PresetBrowserEditingTest, ACurrentPlaylistPresetFollowsItsRenameThoughLoadedFromItsPlaylist)
{
    // A playlist entry loads its preset without making a result row current: the model holds no path of
    // it, and the preset manager's current preset is the one to compare with.
    IPresetManager manager;
    // Declared after the manager it points to, so it is destroyed first.
    PresetBrowserController controller(DbPath(), &manager, {kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
    controller.SetUserDataFolder(UserDataFolder());
    controller.AddAllVariations();
    PresetDataId id = MakeId("Pack", "Listed", false);
    id.mPlaylistPreset = 3;
    const std::string key = std::to_string(controller.AddOrUpdatePreset(id, WritePreset(id, "User"), 0, true));
    controller.SetBrowserAttached(true);
    PresetDataId other = MakeId("Pack", "Unlisted", false);
    // The order matters. With false, "Unlisted" is current and the edit keeps the name "Listed",
    // so the model's path must stay empty. With true, the edited preset is current and its rename
    // fills the path, which would spoil the first check if it ran earlier.
    for (const bool current : {false, true})
    {
        manager.SetCurrentPresetId(current ? id : other, GetCurrentProductIndex());
        PresetEditInfo info;
        info.mName = current ? "Renamed" : "Listed";
        ASSERT_TRUE(controller.updatePreset(info, key, false, false, false));
        EXPECT_EQ(controller.GetModel().mCurrentPresetPath.empty(), !current);
        EXPECT_EQ(manager.GetCurrentPreset().mId.mName, current ? "Renamed" : "Unlisted");
    }
    EXPECT_EQ(controller.GetModel().mCurrentPresetPath, UserPath("Pack", "Renamed"));
    EXPECT_EQ(controller.GetModel().mCurrentPresetId.mName, "Renamed");
}

TEST_F(PresetBrowserEditingTest, ANameOrPackThatIsTakenOrUnsafeIsRefusedWithBothFilesIntact)
{
    const std::string first = Add("Pack", "First");
    const std::string second = Add("Pack", "Second");
    Add("Elsewhere", "First");
    struct Case
    {
        std::string mName;
        std::string mPack;
    };
    // In order: a name taken in the same pack, a name taken in the target pack, a name that climbs
    // out of its pack, a pack that climbs out of the user folder, and a name with a separator.
    // "../Escape" in "Pack" would resolve to User/Escape, the path checked below.
    const Case cases[] = {{"Second", ""}, {"First", "Elsewhere"}, {"../Escape", ""}, {"", "../x"}, {"a/b", ""}};
    for (const Case& c : cases)
    {
        PresetEditInfo info;
        info.mName = c.mName;
        info.mPackName = c.mPack;
        EXPECT_FALSE(mController->updatePreset(info, first, false, false, false)) << c.mName << c.mPack;
    }
    EXPECT_EQ(FileId(UserPath("Pack", "First")).mName, "First");
    EXPECT_EQ(FileId(UserPath("Pack", "Second")).mName, "Second");
    EXPECT_EQ(FileId(UserPath("Elsewhere", "First")).mPack, "Elsewhere");
    EXPECT_EQ(Row(first)[2], UserPath("Pack", "First"));
    EXPECT_EQ(Row(second)[2], UserPath("Pack", "Second"));
    EXPECT_FALSE(fs::exists(ProductFolder() + "/User/Escape"));

    PresetEditInfo unknown;
    EXPECT_FALSE(mController->updatePreset(unknown, "999", false, false, false));
    EXPECT_TRUE(mLog.Contains("Preset not found in DB. key_id=999"));
}

TEST_F(PresetBrowserEditingTest, AnEmptyFavouriteKeepsEachPresetsOwnFlag)
{
    const std::string liked = Add("Pack", "Liked", true);
    const std::string plain = Add("Pack", "Plain", false);
    // The name is left empty too, and the preset keeps its own, as the unchanged path below shows.
    PresetEditInfo merged; // favourites differ: the edit leaves them empty
    merged.mComment = "both";
    for (const std::string& key : {liked, plain})
        ASSERT_TRUE(mController->updatePreset(merged, key, true, false, false));
    EXPECT_EQ(Row(liked)[3], "1");
    EXPECT_EQ(Row(plain)[3], "0");
    EXPECT_EQ(Row(plain)[4], "both");
    // Saved in place: same path, same key.
    EXPECT_EQ(Row(plain)[2], UserPath("Pack", "Plain"));

    PresetEditInfo none;
    // Not empty, so the flag is written rather than kept; with its trailing space the text doesn't
    // count as "1", and the favourite goes from 1 to 0.
    none.mFavorite = "1 ";
    ASSERT_TRUE(mController->updatePreset(none, liked, false, false, false));
    EXPECT_EQ(Row(liked)[3], "0");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
