// Rows of saved presets, links, look-ups, favourites and removal.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// These tests drive a real controller on a database file in a temporary folder and check what it
// wrote, mostly with direct SQL. MakeId builds an identity, WritePreset puts its file on disk, and
// AddOrUpdatePreset stores its row and answers the key that links, favourites and deletions use.
// The name-list tests compare the controller's lists with plain joins over the same tables. gtest
// builds a new fixture for each test, so no rows or files carry over. Writes through a second
// Database or controller stand for another running instance.
class PresetBrowserWritingTest : public PresetRootFixture
{
protected:
    // mDb is taken from the model of mController, so the controller has to exist first. Members
    // are initialised in the order of their declaration, not of this list, so the two declarations
    // at the end of the class must keep their order.
    PresetBrowserWritingTest()
        : mController(MakeController())
        , mDb(mController->GetModel().GetDatabase())
    {
    }
    // Answers the first value of a query as text, so it also serves for flags and keys, and
    // expectations compare with "1" rather than 1.
    std::string Count(const std::string& query, const SqlValues& values = {}) { return Value(mDb, query, values); }
    // Returns void because it uses ASSERT macros, which leave the function they stand in. It reads
    // whatever the test has put into the catalogue, so rows must be in place before the call.
    void CompareNameListsWithJoins();
    struct Entry
    {
        const char* mName;
        const char* mPack;
        // Sets the identity's factory flag and also the folder level, "Factory" or "User", that
        // the file is written to.
        bool mFactory;
        const char* mType;
        std::int32_t mInstrument;
        // Stored through the identity's mMulti; the queries of these tests read it as the column
        // "mode", with 0 and 1 as its values.
        std::int32_t mMode;
    };
    // Each entry a preset of its own path.
    void AddEntries(const std::vector<Entry>& entries)
    {
        for (const Entry& entry : entries)
        {
            PresetDataId id = MakeId(entry.mPack, entry.mName, entry.mFactory);
            id.mType = entry.mType;
            id.mInstrument = entry.mInstrument;
            id.mMulti = entry.mMode;
            // The row's path is the file's path with the pack added: One in First is written to
            // Factory/First/One, and its row says Factory/First/One-First. Rows made here
            // therefore do not name the file that was written, so tests that read, mark or delete
            // files add their presets themselves.
            const std::string path = WritePreset(id, entry.mFactory ? "Factory" : "User") + "-" + entry.mPack;
            // A failure here leaves AddEntries but not the calling test, which goes on with fewer
            // rows; the entry's name in the message tells which one was refused.
            ASSERT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0) << entry.mName;
        }
    }
    // Reads the bytes unchanged, for comparing a file before and after an operation. A file that
    // cannot be opened reads as an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<PresetBrowserController> mController;
    // Valid as long as mController is. A test that resets mController must read through another
    // connection afterwards.
    Database& mDb;
};

TEST_F(PresetBrowserWritingTest, ASavedPresetKeepsItsKeyLinksAndHiddenFlagUnderOneNormalisedPath)
{
    PresetDataId id = MakeId("Pack", "Saved");
    // The second save carries the same extra info, and the last expectation reads it back by key,
    // so the pair has to survive the update of an existing row.
    id.mExtraInfo = {{"k", "v"}};
    const std::string path = WritePreset(id);
    const std::int32_t key = mController->AddOrUpdatePreset(id, path, 0, true);
    ASSERT_GT(key, 0);
    // Sets by hand the two things a save must not disturb: the hidden flag and a playlist entry
    // that refers to the key. If the update deleted the row and inserted a new one, the flag would
    // be lost and the entry would point at no preset.
    mDb.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = ?", {std::int64_t{key}});
    mDb.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 1, 0)", {std::int64_t{key}});

    // The same file, reached through another spelling of its path, saved with other names.
    id.mName = "Renamed";
    id.mComment = "it's new";
    // A name given twice must give one link; the read-back below expects a single "Bright", with
    // the earlier "Dark" and "Acid" gone.
    id.mCharacteristics = {"Bright", "Bright"};
    // "/./" and "Pack/../Pack" both fall away, leaving Factory/Pack/Saved, the path of the first
    // save. Compared as plain text the two differ, and the save would add a second row.
    const std::string other = ProductFolder() + "/Factory/./Pack/../Pack/Saved";
    // The time 5,000,000,000 is above the 32-bit limit of 4,294,967,295, so a narrower type
    // anywhere between the call, the column and mDate would change it.
    EXPECT_EQ(mController->AddOrUpdatePreset(id, other, 5'000'000'000ull, true), key);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), "1");
    // Column gathers the values of a row one after the other, so this list is one row of five
    // columns. The path is the one from the first save, not the spelling used last.
    EXPECT_EQ(Column(mDb, "SELECT name, comment, hide_in_browser, file_path, time_last_save FROM Preset_Id"),
              (std::vector<std::string>{"Renamed", "it's new", "1", path, "5000000000"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key = ?", {std::int64_t{key}}), "1");
    const PresetDataId info = mController->GetPresetInfoByKey(key);
    EXPECT_EQ(info.mCharacteristics, std::vector<std::string>{"Bright"});
    EXPECT_EQ(info.mDate, 5'000'000'000ull);
    EXPECT_EQ(info.mExtraInfo.count("k"), 1u);
}

TEST_F(PresetBrowserWritingTest, ANewSavedPresetIsHiddenExactlyWhenItBelongsToAPlaylist)
{
    PresetDataId shown = MakeId("Pack", "Shown", false);
    PresetDataId listed = MakeId("Pack", "Listed", false);
    // The two identities differ in name and in this number alone, so it is what decides that the
    // new row is hidden.
    listed.mPlaylistPreset = 3;
    const std::int32_t a = mController->AddOrUpdatePreset(shown, WritePreset(shown, "User"), 0, true);
    const std::int32_t b = mController->AddOrUpdatePreset(listed, WritePreset(listed, "User"), 0, true);
    EXPECT_EQ(Count("SELECT hide_in_browser FROM Preset_Id WHERE key_id = ?", {std::int64_t{a}}), "0");
    EXPECT_EQ(Count("SELECT hide_in_browser FROM Preset_Id WHERE key_id = ?", {std::int64_t{b}}), "1");
    // A hidden preset is not found by its names, even when the second argument leaves the factory
    // flag out of the search.
    EXPECT_EQ(mController->FindPresetPath(listed, false), "");
}

TEST_F(PresetBrowserWritingTest, AddingAFileThatHasARowKeepsTheRowsKey)
{
    const PresetDataId id = MakeId("Pack", "Again");
    const std::string path = WritePreset(id);
    mController->AddOrUpdatePreset(id, path, 0, true); // names and the first row
    const std::int64_t key = mController->GetPresetKeyFromPath(path);
    // The path already has a row, so its key comes back. The count of two characteristics below,
    // "Dark" and "Acid", shows that the links were not added a second time.
    EXPECT_EQ(mController->addPresetFromFile(id, path, 7, true, false), key);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), "1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?", {key}), "2");
}

TEST_F(PresetBrowserWritingTest, LinksFollowTheNamesAndAMissingNameLeavesThemAlone)
{
    const PresetDataId id = MakeId("Pack", "Links");
    const std::int64_t key = mController->AddOrUpdatePreset(id, WritePreset(id), 0, true);
    const auto links = [&](const char* table) {
        return Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE preset_key = ?", {key});
    };
    EXPECT_EQ(links("Preset_Characteristics"), "2");
    // With true the given names replace the links that were there: of "Dark" and "Acid" one
    // remains, and the repeated name counts once.
    mController->linkPresetToCharacteristics({"Dark", "Dark"}, key, true);
    EXPECT_EQ(links("Preset_Characteristics"), "1");
    // An unknown name makes the whole call leave the links as they are, although true asks for
    // replacement. The link to "Warm" stays and a message goes to the log. Removing the old links
    // before the names are resolved would lose it.
    mController->LinkPresetToTags({"No such tag"}, key, true);
    EXPECT_EQ(links("Preset_Tags"), "1");
    EXPECT_TRUE(mLog.Contains("Some tags are missing in the database"));
    // An empty list differs from an unknown name: nothing is missing, so replacing the links with
    // nothing clears them.
    mController->linkPresetToCharacteristics({}, key, true);
    EXPECT_EQ(links("Preset_Characteristics"), "0");
    mController->WritePresetMetadata(key, {});
    EXPECT_EQ(links("Preset_Metadata"), "0");
}

TEST_F(PresetBrowserWritingTest, LookUpsMatchNamesWithQuotesAndHonourTheFactoryFlag)
{
    // The quotes would end an SQL string early if a name were pasted into a statement unescaped.
    // Both presets carry the same name, so a look-up by name alone could answer with the wrong
    // one.
    const PresetDataId factory = MakeId("Shared 'Pack'", "it's");
    const PresetDataId user = MakeId("Other", "it's", false);
    const std::string factoryPath = WritePreset(factory);
    mController->AddOrUpdatePreset(factory, factoryPath, 0, true);
    mController->AddOrUpdatePreset(user, WritePreset(user, "User"), 0, true);
    EXPECT_TRUE(mController->PresetNameExists("it's"));
    EXPECT_TRUE(mController->PackNameExists("Shared 'Pack'"));
    // Names match as a whole; the beginning of "Shared 'Pack'" does not count as that pack.
    EXPECT_FALSE(mController->PackNameExists("Shared"));
    EXPECT_EQ(mController->FindPresetPath(factory, true), factoryPath);
    PresetDataId asUser = factory;
    asUser.mIsFactory = false;
    // The second argument decides whether the factory flag must match. The identity now says user
    // while the row says factory, so true finds nothing and false finds the row.
    EXPECT_EQ(mController->FindPresetPath(asUser, true), "");
    EXPECT_EQ(mController->FindPresetPath(asUser, false), factoryPath);
    EXPECT_EQ(mController->GetPresetInfoByPath(factoryPath).mPack, "Shared 'Pack'");
    // An unknown key answers an identity with an empty name rather than an error, so callers can
    // tell it by the name.
    const PresetDataId none = mController->GetPresetInfoByKey(999);
    EXPECT_EQ(none.mName, "");
    EXPECT_EQ(none.mModeIndex, 0);
}

TEST_F(PresetBrowserWritingTest, FavouritesMarkTheRowOfTheirKeyAndAFactoryPresetsFileStaysUnchanged)
{
    const PresetDataId a = MakeId("Pack A", "Same");
    const PresetDataId b = MakeId("Pack B", "Same");
    const std::string pathA = WritePreset(a);
    // Read before the preset gets its row, so the comparison below covers both the adding and the
    // marking.
    const std::string before = Read(pathA);
    const std::int64_t keyA = mController->AddOrUpdatePreset(a, pathA, 0, true);
    const std::int64_t keyB = mController->AddOrUpdatePreset(b, WritePreset(b), 0, true);
    // The rows of the shown list are filled by hand, in the order a, b. Both presets have the same
    // name, so marking by name would change both rows; the key is what tells them apart.
    auto& rows = mController->GetModel().mRows;
    for (std::int64_t key : {keyA, keyB})
    {
        PresetRow row;
        row.mKeyId = key;
        row.mId = key == keyA ? a : b;
        rows.push_back(row);
    }
    mController->SetFavorites({keyB}, true);
    EXPECT_FALSE(rows[0].mId.mIsFavorite);
    EXPECT_TRUE(rows[1].mId.mIsFavorite);
    EXPECT_EQ(Count("SELECT favorite FROM Preset_Id WHERE key_id = ?", {keyB}), "1");
    EXPECT_EQ(Count("SELECT favorite FROM Preset_Id WHERE key_id = ?", {keyA}), "0");

    mController->SetFavorites({keyA}, true);
    EXPECT_EQ(Read(pathA), before);
    PresetDataId sideFile;
    // A factory preset's favourite mark goes into separate edit info that is found through the
    // preset's path, which is how the mark can be kept while the preset file stays the same byte
    // for byte.
    EXPECT_TRUE(PresetData::LoadFactoryEditInfo(pathA, sideFile));
    EXPECT_TRUE(sideFile.mIsFavorite);
}

TEST_F(PresetBrowserWritingTest, AFavouriteToggledInTheListIsStoredAndReachesTheCurrentPreset)
{
    // Records the mark and does nothing else, so the notice that the listener counts has to come
    // from elsewhere than this override.
    struct Manager : IPresetManager
    {
        void SetCurrentPresetFavorite(bool favorite) override { marked = favorite; }
        bool marked = false;
    } manager;
    // The views that show the current preset's mark hear of the change.
    struct Listener : IPresetManager::IListener
    {
        void PresetManagerChanged() override {}
        void CurrentPresetChanged() override { ++changes; }
        int changes = 0;
    } listener;
    manager.AddListener(&listener);
    // MakeController passes no manager, so this test builds its own controller on the same
    // database file.
    PresetBrowserController controller(DbPath(), &manager, {kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
    const PresetDataId id = MakeId("Pack", "Liked", false);
    PresetRow row;
    row.mId = id;
    row.mKeyId = controller.AddOrUpdatePreset(id, WritePreset(id, "User"), 0, true);
    controller.GetModel().mRows = {row};
    // Makes row 0 the current preset. The manager is expected to be told because the toggled row
    // is this one.
    controller.GetModel().mCurrentRow = 0;
    // The list has one row, so 1 and -1 both lie outside it. Such calls must change nothing: the
    // list stays complete and no listener hears of them.
    controller.OnFavoriteToggled(1, true);
    controller.OnFavoriteToggled(-1, true);
    EXPECT_TRUE(controller.AreListRowsComplete());
    EXPECT_EQ(listener.changes, 0);
    controller.OnFavoriteToggled(0, true);
    EXPECT_EQ(Value(controller.GetModel().GetDatabase(), "SELECT favorite FROM Preset_Id"), "1");
    EXPECT_TRUE(manager.marked);
    EXPECT_EQ(listener.changes, 1);
    // The list is read again.
    EXPECT_FALSE(controller.AreListRowsComplete());
    PresetData file;
    // A user preset's mark is stored in the preset file itself, unlike a factory preset's, which
    // is kept beside it.
    ASSERT_TRUE(PresetData::ReadPresetFile(ProductFolder() + "/User/Pack/Liked", file, false, false));
    EXPECT_TRUE(file.mId.mIsFavorite);
    // The listener was declared after the manager and so is destroyed before it; it is taken off
    // the manager's list while both still exist.
    manager.RemoveListener(&listener);
}

TEST_F(PresetBrowserWritingTest, DeletingAPresetRemovesItsRowsAndItsFileButNothingOutsideThePresets)
{
    const PresetDataId id = MakeId("Pack", "Doomed");
    const std::string path = WritePreset(id);
    const std::int64_t key = mController->AddOrUpdatePreset(id, path, 0, true);
    mController->DeletePresetByPath(path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id"), "0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?", {key}), "0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Tags WHERE preset_key = ?", {key}), "1");

    // A second temporary folder with its own lifetime. It is neither the presets root nor inside
    // it, so a file there is outside what the controller may delete.
    TempRoot elsewhere;
    const std::string outside = elsewhere.Path() + "/precious";
    std::ofstream(outside) << "keep me";
    for (const std::string& target : {outside, Root() + "/../" + fs::path(elsewhere.Path()).filename().string() +
                                                   "/precious"})
    {
        mController->DeletePresetByPath(target);
        EXPECT_TRUE(fs::exists(outside)) << target;
    }
    EXPECT_TRUE(mLog.Contains("Failed to remove preset"));
}

TEST_F(PresetBrowserWritingTest, APresetOfAPlaylistIsRemovedThroughThePlaylistsAndKeepsItsFile)
{
    const PresetDataId id = MakeId("Pack", "Listed");
    const std::string path = WritePreset(id);
    const std::int64_t key = mController->AddOrUpdatePreset(id, path, 0, true);
    const std::int64_t other = mController->AddOrUpdatePreset(MakeId("Pack", "Other"), WritePreset(MakeId("Pack", "Other")), 0, true);
    // The table is empty before this insert, so the playlist gets key 1, which the entries below
    // write out as a number.
    mDb.execute("INSERT INTO Playlists (name, instrument_id) VALUES ('List', ?)", {std::int64_t{GetCurrentProductIndex()}});
    mDb.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 1, 0), (?, 1, 1)",
                {key, other});
    IPresetManager manager;
    mController->CreatePlaylistController(manager);
    // The deleted preset held position 0 and the other one position 1. Afterwards the other is
    // expected at position 0, so removal has to close the gap as well as drop the entry.
    mController->DeletePreset(key, path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Preset_Id WHERE key_id = ?", {key}), "0");
    EXPECT_EQ(Column(mDb, "SELECT preset_key, idx FROM Preset_Playlists"),
              (std::vector<std::string>{std::to_string(other), "0"}));
}

// A user bank that carries a factory bank's name loses its own presets and files: never the factory
// bank's, a hidden one's, another product's or one the browser does not list (its type is gone); a
// factory bank's deletion takes the factory presets alone.
TEST_F(PresetBrowserWritingTest, DeletingABankTakesItsListedPresetsOfItsKindAndProductAlone)
{
    // Each flag sets one reason for a preset to be spared. Three of the presets have exactly one
    // of the hidden, product and type flags set, so a failure names the condition that was missed.
    struct Preset
    {
        const char* mName;
        bool mFactory;
        bool mHidden;
        bool mOtherProduct;
        bool mTypeGone;
    };
    const Preset presets[] = {{"User One", false, false, false, false}, {"User Two", false, false, false, false},
                              {"Factory One", true, false, false, false}, {"Hidden", false, true, false, false},
                              {"Elsewhere", false, false, true, false},   {"Typeless", false, false, false, true}};
    struct Case
    {
        // The choice passed to DeletePack: 1 takes the user presets and 0 the factory ones, the
        // reverse of the factory column, where 1 means factory.
        std::int32_t mFactory;
        std::vector<std::string> mGone;
    };
    // For choice 1, five of the six presets are user presets. Hidden, Elsewhere and Typeless are
    // spared, which leaves User One and User Two. For choice 0 Factory One goes and all five user
    // presets stay.
    const Case cases[] = {{1, {"User One", "User Two"}}, {0, {"Factory One"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFactory);
        Database& db = mController->GetModel().GetDatabase();
        std::map<std::string, std::string> files;
        for (const Preset& preset : presets)
        {
            PresetDataId id = MakeId("Shared Name", preset.mName, preset.mFactory);
            if (preset.mOtherProduct)
                id.mInstrument = GetCurrentProductIndex() + 1;
            if (preset.mTypeGone)
                id.mType = "Gone Type";
            files[preset.mName] = WritePreset(id, preset.mFactory ? "Factory" : "User");
            ASSERT_GT(mController->AddOrUpdatePreset(id, files[preset.mName], 0, true), 0);
            // Set on the row after the save, because a newly saved preset is hidden just when it
            // belongs to a playlist, and this one does not.
            if (preset.mHidden)
                db.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = ?", {std::string(preset.mName)});
        }
        // Has to follow the saves, since saving a preset also stores its type name. Typeless then
        // refers to a type without a row, and a list that joins presets to types leaves it out.
        db.execute("DELETE FROM Types WHERE name = 'Gone Type'");
        EXPECT_TRUE(mController->DeletePack("Shared Name", GetCurrentProductIndex(), c.mFactory));
        for (const Preset& preset : presets)
        {
            const bool gone = std::find(c.mGone.begin(), c.mGone.end(), preset.mName) != c.mGone.end();
            // A new string for each preset: it stays empty when the query finds no row, which is
            // how a deleted row is told from a kept one.
            std::string key;
            db.execute("SELECT key_id FROM Preset_Id WHERE name = ?", {std::string(preset.mName)}, key);
            EXPECT_EQ(key.empty(), gone) << preset.mName;
            EXPECT_EQ(fs::exists(files[preset.mName]), !gone) << preset.mName;
        }
        // Clears the rows so that the next case starts from the same six presets; the loop writes
        // their files again.
        db.execute("DELETE FROM Preset_Id");
    }
}

TEST_F(PresetBrowserWritingTest, DeletePackRefusesNamesThatAreNoFolderName)
{
    // A sibling of the presets root, still inside the test's temporary folder. DeletePack also
    // removes the pack's folder here, so the test needs one folder that must go and one that must
    // stay.
    const std::string shared = fs::path(Root()).parent_path().string() + "/Shared";
    fs::create_directories(shared + "/Keep");
    // The pack name becomes the last part of a folder path. There "." would name the folder that
    // holds all packs, ".." the one above it, and "a/b" a folder one level further down, so
    // deleting any of them would reach beyond one pack.
    for (const std::string& pack : {std::string(), std::string(".."), std::string("a/b"), std::string(".")})
        EXPECT_FALSE(mController->DeletePack(pack, 1)) << pack;
    EXPECT_TRUE(fs::exists(shared + "/Keep"));
    fs::create_directories(shared + "/Doomed");
    const PresetDataId id = MakeId("Doomed", "P");
    mController->AddOrUpdatePreset(id, WritePreset(id), 0, true);
    EXPECT_TRUE(mController->DeletePack("Doomed", 1));
    EXPECT_FALSE(fs::exists(shared + "/Doomed"));
    EXPECT_FALSE(fs::exists(ProductFolder() + "/Factory/Doomed"));
    EXPECT_TRUE(fs::exists(shared + "/Keep"));
}

TEST_F(PresetBrowserWritingTest, NameListsAddTheCategoryDefaults)
{
    // The catalogue holds no presets yet, so these are the category's own names, in their own
    // order rather than sorted.
    EXPECT_EQ(mController->GetTypeNames(2), (std::vector<std::string>{"Standard", "Processed", "Experimental"}));
    const std::vector<std::string> empty = mController->GetCharacteristicNames(1);
    ASSERT_EQ(empty.size(), 23u);
    EXPECT_EQ(empty.front(), "Vintage Factory");
    PresetDataId id = MakeId("Pack", "P");
    id.mInstrument = 3; // a synthesizer
    mController->AddOrUpdatePreset(id, WritePreset(id), 0, true);
    // The names below belong to category 1, so they are checked if the product table puts product
    // 3 there.
    if (GetProductCategory(3) == 1)
    {
        const std::vector<std::string> names = mController->GetCharacteristicNames(1);
        // The count stays at 23: "Acid" and "Dark" are among the category's own names, so using
        // them moves them to the front, sorted, instead of listing them twice.
        ASSERT_EQ(names.size(), 23u);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
                  (std::vector<std::string>{"Acid", "Dark", "Vintage Factory"}));
    }
    EXPECT_EQ(mController->GetTypesOfPack(2, "", 2, PresetBrowserController::kAnyInstrument),
              std::vector<std::string>{"Bass"});
    EXPECT_EQ(mController->GetPresetsByPackAndType(2, "Pack", 2, "Bass", 3).size(), 1u);
    // Choice 1 asks for user packs, and the one preset here is a factory preset.
    EXPECT_EQ(mController->GetPackNames(1).size(), 0u);
}

// The pack names read each pack's distinct instrument and mode pairs, not every preset: for every choice they
// are those of the join to every preset, in its order, with packs of one name on both sides, empty packs,
// and packs whose presets are single presets of product 26 alone or in part.
TEST_F(PresetBrowserWritingTest, PackNamesAreThoseOfTheJoinToEveryPreset)
{
    struct Entry
    {
        const char* mPack;
        bool mFactory;
        std::int32_t mInstrument;
        std::int32_t mMode;
    };
    const std::vector<Entry> entries = {
        {"Bank A", true, 3, 0},  {"Bank A", false, 3, 0}, {"Only 26", true, 26, 0}, {"Mixed 26", true, 26, 0},
        {"Mixed 26", true, 26, 1}, {"Effects", true, 24, 0}, {"User 26", false, 26, 0}, {"Zed", true, 3, 1},
        {"Bank A", true, 24, 1}, {"User FX", false, 24, 0},
    };
    // Runs on over all entries, so the ten entries with three copies each give P0 to P29 and no
    // two presets share a name.
    int n = 0;
    for (const Entry& entry : entries)
        for (int copy = 0; copy < 3; ++copy)
        {
            PresetDataId id = MakeId(entry.mPack, "P" + std::to_string(n++), entry.mFactory);
            id.mInstrument = entry.mInstrument;
            id.mMulti = entry.mMode;
            ASSERT_GT(mController->AddOrUpdatePreset(id, WritePreset(id, entry.mFactory ? "Factory" : "User"), 0, true), 0);
        }
    // Two empty packs of one name on different sides, and "Bank A" with a trailing space, which is
    // a different name and must not be merged with "Bank A".
    mDb.execute("INSERT INTO Packs (name, factory) VALUES ('Empty', 1), ('Empty', 0), ('Bank A ', 0)");
    // P1 is a preset of instrument 3 in the factory Bank A. A missing mode must not drop it: the
    // instrument is not 26, so the inner condition is false whatever the mode is, and its negation
    // is true.
    mDb.execute("UPDATE Preset_Id SET mode = NULL WHERE name = 'P1'");
    // The join to every preset, as the list was read before.
    const std::string single26 = " (pi.instrument_key IS NULL OR NOT(pi.instrument_key == 26 AND pi.mode == 0))";
    const std::string effects = " pi.instrument_key IN (24,29,30,31,32,33,40,41,42,43,44,45,46,47,49,54,55,56,20,39)";
    // 0 stands for factory packs and 1 for user packs; 2 and 7 both take either kind, so a number
    // outside the known ones behaves like 2. The condition on instrument 26 is not applied for
    // choice 1, so "User 26" is listed there but not for 2.
    for (const std::int32_t choice : {0, 1, 2, 7})
    {
        std::string condition = choice == 0 ? " p.factory = 1 AND " + single26 : choice == 1 ? " p.factory = 0" : single26;
        if (IsCurrentProductAnEffect())
            condition += " AND " + effects;
        std::vector<std::string> joined;
        mDb.execute("SELECT DISTINCT(p.name) FROM Packs p  LEFT OUTER JOIN Preset_Id pi ON pi.pack = p.key_id  WHERE " +
                        condition + " ORDER BY p.key_id",
                    StringListCallback, &joined);
        EXPECT_FALSE(joined.empty()) << choice;
        EXPECT_EQ(mController->GetPackNames(choice), joined) << choice;
    }
}

// The name lists keep the presets' groups while the catalogue stays as it is: a preset added here or by
// another connection, or one removed, shows in the next lists, and a list read twice in a row is the same.
TEST_F(PresetBrowserWritingTest, NameListsFollowEveryChangeOfTheCatalogue)
{
    const std::int32_t any = PresetBrowserController::kAnyInstrument;
    auto add = [&](const std::string& pack, const std::string& type, const std::string& name) {
        PresetDataId id = MakeId(pack, name, true);
        id.mType = type;
        return mController->AddOrUpdatePreset(id, WritePreset(id), 0, true);
    };
    auto lists = [&] {
        // The tuple holds all pack names, the types of any pack, and the packs of the current
        // product, in that order; the expectations below pick them by position.
        return std::make_tuple(mController->GetPackNames(2), mController->GetTypesOfPack(2, "", 2, any),
                               mController->GetPackNamesOfInstrument(2, 2, GetCurrentProductIndex()));
    };
    ASSERT_GT(add("First", "Bass", "One"), 0);
    const auto first = lists();
    EXPECT_EQ(std::get<1>(first), std::vector<std::string>{"Bass"});
    // Reads the same lists again with no write in between, so an answer kept from the first read
    // must equal it in content and order.
    EXPECT_EQ(lists(), first);
    // This connection's own write.
    ASSERT_GT(add("Second", "Lead", "Two"), 0);
    EXPECT_EQ(std::get<1>(lists()), (std::vector<std::string>{"Bass", "Lead"}));
    EXPECT_EQ(std::get<2>(lists()), (std::vector<std::string>{"First", "Second"}));
    // Another connection's.
    {
        Database other(DbPath(), kSQLiteLibraryName, false);
        // "Two" was the one preset of type "Lead". The type's own row stays in the table, yet
        // "Lead" must leave the list, because the list names types that presets use.
        other.execute("UPDATE Preset_Id SET type = (SELECT key_id FROM Types WHERE name = 'Bass') WHERE name = 'Two'");
    }
    EXPECT_EQ(std::get<1>(lists()), std::vector<std::string>{"Bass"});
    // "One" was the last preset of "First", so its pack must leave the product's list although its
    // row in Packs need not be gone.
    mController->DeletePresetByPath(mController->FindPresetPath(MakeId("First", "One", true), true));
    EXPECT_EQ(std::get<2>(lists()), std::vector<std::string>{"Second"});
}

// The lists a browser reads ahead when it opens, on the name lists' own connection, follow every commit,
// another connection's or this one's, and this connection's own transaction before it commits.
TEST_F(PresetBrowserWritingTest, NameListsReadAheadFollowEveryCommitAndTheOwnTransaction)
{
    const std::int32_t product = GetCurrentProductIndex();
    AddEntries({{"One", "First", true, "Bass", product, 0}, {"Two", "Second", true, "Lead", product, 0}});
    const auto lists = [&] {
        return std::make_tuple(mController->GetTypeNames(0), mController->GetPackNamesOfInstrument(2, 2, product),
                               mController->GetTypesOfPack(2, "", 2, product));
    };
    const auto listed = lists();
    EXPECT_EQ(std::get<1>(listed), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(std::get<2>(listed), (std::vector<std::string>{"Bass", "Lead"}));
    mController->PrepareNameListsAhead();
    // Reading before the preparation is finished might not use the lists read ahead, and the
    // comparison below would then prove nothing about them.
    while (mController->IsNameListPreparationPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(lists(), listed);
    // Another connection renames a type and deletes a bank's last preset.
    {
        Database other(DbPath(), kSQLiteLibraryName, false);
        ASSERT_EQ(other.execute("UPDATE Types SET name = 'Sub' WHERE name = 'Bass'"), kSqliteOk);
        ASSERT_EQ(other.execute("DELETE FROM Preset_Id WHERE name = 'Two'"), kSqliteOk);
    }
    const std::vector<std::string> sub{"Sub"};
    // After both changes the one remaining preset is "One" in "First" with type "Sub". "Lead" has
    // no presets left, so the type list and the product's types are equal.
    EXPECT_EQ(lists(), std::make_tuple(sub, std::vector<std::string>{"First"}, sub));
    // This connection's transaction, before its commit and after its rollback.
    {
        // An uncommitted change is visible on the connection that made it and not on another, so
        // the lists must be read on this one while its transaction is open. The block ends without
        // Commit, and the old name is expected again afterwards.
        DatabaseTransaction transaction(mDb);
        ASSERT_EQ(mDb.execute("UPDATE Types SET name = 'Low' WHERE name = 'Sub'"), kSqliteOk);
        EXPECT_EQ(mController->GetTypeNames(0), std::vector<std::string>{"Low"});
    }
    EXPECT_EQ(mController->GetTypeNames(0), sub);
    // This connection's commit.
    ASSERT_EQ(mDb.execute("UPDATE Types SET name = 'Low' WHERE name = 'Sub'"), kSqliteOk);
    EXPECT_EQ(mController->GetTypesOfPack(2, "", 2, product), std::vector<std::string>{"Low"});
}

// The product's pack and type lists answer what a join over every preset answers, for every choice the
// menus make: empty packs and types, user and factory packs, effects and other instruments, an instrument
// the catalogue does not know. (The bank lists: PackNamesAreThoseOfTheJoinToEveryPreset.)
TEST_F(PresetBrowserWritingTest, TheNameListsAreThoseOfAJoinOverEveryPreset)
{
    const std::int32_t product = GetCurrentProductIndex();
    const std::vector<Entry> entries = {
        {"One", "Bank", true, "Bass", product, 0},  {"Two", "Bank", false, "Lead", product, 1},
        {"Three", "Other", true, "Pad", 24, 0},     {"Four", "Synth", true, "Keys", 3, 0},
        {"Five", "Single", true, "Brass", 26, 0},   {"Six", "Multi", false, "Organ", 26, 1},
        {"Seven", "Unknown", true, "Strings", 7, 1}, {"Eight", "Synth", false, "Pad", 3, 1},
    };
    AddEntries(entries);
    // Gives the three instruments known categories, 1, 2 and 3, whatever the catalogue held for
    // them, so that the category lists have something to tell apart.
    ASSERT_EQ(mDb.execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES (3, 'Three', "
                          "'1', 1), (24, 'Twenty-four', '1', 2), (26, 'Twenty-six', '1', 3)"),
              kSqliteOk);
    // Instrument 7 keeps its preset but loses its row. Lists for a given instrument join
    // Instruments and must be empty for 7, while lists for any instrument do without that join and
    // still show "Unknown" and "Strings".
    ASSERT_EQ(mDb.execute("DELETE FROM Instruments WHERE key_id = 7"), kSqliteOk);
    // Packs and a type without presets; inner joins leave them out, so a list that read the name
    // tables alone would show too much.
    ASSERT_EQ(mDb.execute("INSERT INTO Packs (name, factory) VALUES ('Empty', 1), ('Empty user', 0)"), kSqliteOk);
    ASSERT_EQ(mDb.execute("INSERT INTO Types (name) VALUES ('Unused')"), kSqliteOk);
    // Styles and tags of one instrument, and some of none.
    for (const char* statement :
         {"INSERT INTO Characteristics (name) VALUES ('Bright'), ('Unlinked'), ('Vintage Factory')",
          "INSERT INTO Tags (name) VALUES ('Synth only'), ('Unlinked')",
          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT pi.key_id, c.key_id FROM "
          "Preset_Id pi, Characteristics c WHERE pi.name = 'Four' AND c.name IN ('Bright', 'Vintage Factory')",
          "INSERT INTO Preset_Tags (preset_key, tag_key) SELECT pi.key_id, t.key_id FROM Preset_Id pi, Tags t WHERE "
          "pi.name = 'Four' AND t.name = 'Synth only'"})
        ASSERT_EQ(mDb.execute(statement), kSqliteOk) << statement;
    // Each list as the model's connection reads it, then as the browser reads it ahead on the name lists' own
    // connection when it opens (and keeps).
    {
        SCOPED_TRACE("the model's connection");
        CompareNameListsWithJoins();
    }
    // Has to come after the first comparison, because from here on the lists may be answered by
    // the other connection.
    mController->PrepareNameListsAhead();
    while (mController->IsNameListPreparationPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        SCOPED_TRACE("the name lists' connection");
        CompareNameListsWithJoins();
    }
}

// Every pack, type, style and tag list, for every mode, instrument, factory flag, pack and category, against a
// join over every preset.
void PresetBrowserWritingTest::CompareNameListsWithJoins()
{
    const std::int32_t product = GetCurrentProductIndex();
    const bool effect = IsCurrentProductAnEffect();
    if (effect)
    {
        // Fixed names for an effect, so that the lists are not checked against queries alone. The
        // presets of the current product give "Bank", "Bass" and "Lead"; the one of instrument 24
        // adds "Other" and "Pad".
        EXPECT_EQ(mController->GetPackNames(2), (std::vector<std::string>{"Bank", "Other"}));
        EXPECT_EQ(mController->GetTypeNames(0), (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    }
    const std::string effects = "pi.instrument_key IN (24,29,30,31,32,33,40,41,42,43,44,45,46,47,49,54,55,56,20,39)";
    const auto joined = [&](const std::string& query, const SqlValues& values = {}) { return Column(mDb, query, values); };
    const std::int32_t any = PresetBrowserController::kAnyInstrument;
    // Three modes, six instruments and three factory choices make 54 pack lists, and four packs
    // for each of them make 216 type lists. Mode 2 stands for any mode and adds no condition.
    for (const std::int32_t mode : {0, 1, 2})
        for (const std::int32_t instrument : {any, product, 24, 3, 26, 7})
        {
            // Each piece begins with " AND", so any number of them, even none, can follow "WHERE
            // 1".
            std::string presets;
            SqlValues values;
            if (mode != 2)
            {
                presets += " AND pi.mode = ?";
                values.emplace_back(std::int64_t{mode});
            }
            if (instrument != any)
            {
                presets += " AND pi.instrument_key = ?";
                values.emplace_back(std::int64_t{instrument});
            }
            const std::string instruments =
                instrument != any ? " INNER JOIN Instruments i ON i.key_id = pi.instrument_key" : "";
            for (const std::int32_t factory : {0, 1, 2})
            {
                // Copies, so that one factory choice does not leave its condition for the next.
                // Values are added in the order of the question marks: mode 0, instrument 24,
                // factory choice 0 and pack "Bank" bind 0, 24, 1 and "Bank".
                SqlValues packValues = values;
                std::string packCondition = presets;
                if (factory != 2)
                {
                    packCondition += " AND p.factory = ?";
                    // The choice and the column run opposite ways: choice 0 asks for factory
                    // packs, which the column marks with 1.
                    packValues.emplace_back(std::int64_t{factory == 0 ? 1 : 0});
                }
                EXPECT_EQ(mController->GetPackNamesOfInstrument(factory, mode, instrument),
                          joined("SELECT DISTINCT(p.name) FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id" +
                                     instruments + " WHERE 1" + packCondition + " ORDER BY LOWER(p.name)",
                                 packValues))
                    << mode << " " << instrument << " " << factory;
                for (const char* pack : {"", "Bank", "Synth", "Empty"})
                {
                    SqlValues typeValues = packValues;
                    std::string typeCondition = packCondition;
                    if (*pack != '\0')
                    {
                        typeCondition += " AND p.name = ?";
                        typeValues.emplace_back(std::string(pack));
                    }
                    EXPECT_EQ(mController->GetTypesOfPack(mode, pack, factory, instrument),
                              joined("SELECT DISTINCT(t.name) FROM Types t INNER JOIN Preset_Id pi ON pi.type = t.key_id "
                                     "INNER JOIN Packs p ON p.key_id = pi.pack" +
                                         instruments + " WHERE 1" + typeCondition + " ORDER BY LOWER(t.name)",
                                     typeValues))
                        << mode << " " << instrument << " " << factory << " " << pack;
                }
            }
        }
    // Both tags are linked to presets of category 1. "Unlinked" has no preset and does not appear.
    EXPECT_EQ(mController->GetTagNames(1), (std::vector<std::string>{"Synth only", "Warm"}));
    for (const std::int32_t category : {0, 1, 2, 3, 4, 5})
    {
        // Categories 1 to 4 filter; 0 and 5 lie outside and must list the names of all categories.
        std::string condition = category >= 1 && category <= 4 ? " WHERE i.category_id = " + std::to_string(category) : "";
        // Builds the reference query for styles and tags alike, which differ in their tables and
        // link column. The comparison in ORDER BY gives 1 for "Vintage Factory" and 0 for the
        // rest, so sorting it downwards puts that name first.
        const auto linked = [&](const std::string& table, const std::string& links, const std::string& column) {
            return joined("SELECT DISTINCT t.name FROM " + table + " t INNER JOIN " + links + " l ON l." + column +
                          " = t.key_id INNER JOIN Preset_Id pi ON pi.key_id = l.preset_key INNER JOIN Instruments i ON "
                          "i.key_id = pi.instrument_key" +
                          condition + " ORDER BY t.name == 'Vintage Factory' DESC, LOWER(t.name)");
        };
        const std::vector<std::string> styles = linked("Characteristics", "Preset_Characteristics", "characteristic_key");
        const std::vector<std::string> listedStyles = mController->GetCharacteristicNames(category);
        // The categories' own styles follow the catalogue's.
        ASSERT_GE(listedStyles.size(), styles.size()) << category;
        EXPECT_EQ(std::vector<std::string>(listedStyles.begin(),
                                           listedStyles.begin() + static_cast<std::ptrdiff_t>(styles.size())),
                  styles)
            << category;
        // Compared as a whole, not as a beginning, because no category adds tags of its own.
        EXPECT_EQ(mController->GetTagNames(category), linked("Tags", "Preset_Tags", "tag_key")) << category;
    }
    for (const std::int32_t category : {0, 1, 2, 3, 4, 5})
    {
        // Starts with AND here, since this query already has a WHERE. The limit to effects is
        // added for types but not for the styles and tags above.
        std::string condition = category >= 1 && category <= 4 ? " AND i.category_id = " + std::to_string(category) : "";
        if (effect)
            condition += " AND " + effects;
        std::vector<std::string> types =
            joined("SELECT DISTINCT(t.name) FROM Types t INNER JOIN Preset_Id pi ON pi.type = t.key_id INNER JOIN "
                   "Instruments i ON i.key_id = pi.instrument_key WHERE 1" +
                   condition + " ORDER BY LOWER(t.name)");
        const std::vector<std::string> listed = mController->GetTypeNames(category);
        // The categories' own types follow the catalogue's.
        ASSERT_GE(listed.size(), types.size()) << category;
        EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(types.size())),
                  types)
            << category;
    }
}

// A catalogue of an earlier version, without the presets' indexes by pack and by type, gets them from the
// scan's job or, without one, with its first name list, and lists the same names before and after.
TEST_F(PresetBrowserWritingTest, AnEarlierCatalogueGetsTheNameIndexesFromItsScanOrItsFirstList)
{
    const auto add = [&](const std::string& pack, const std::string& type, const std::string& name) {
        PresetDataId id = MakeId(pack, name, true);
        id.mType = type;
        return mController->AddOrUpdatePreset(id, WritePreset(id), 0, true);
    };
    ASSERT_GT(add("First", "Bass", "One"), 0);
    ASSERT_GT(add("Second", "Lead", "Two"), 0);
    const std::int32_t product = GetCurrentProductIndex();
    // Takes the controller as an argument because the fixture's own is closed part of the way
    // through and two later ones are asked for the same lists.
    const auto lists = [product](PresetBrowserController& controller) {
        return std::make_tuple(controller.GetPackNames(2), controller.GetTypeNames(0),
                               controller.GetPackNamesOfInstrument(2, 2, product),
                               controller.GetTypesOfPack(2, "", 2, product));
    };
    const auto listed = lists(*mController);
    EXPECT_EQ(std::get<0>(listed), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(std::get<3>(listed), (std::vector<std::string>{"Bass", "Lead"}));
    const std::string indexes = "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('Preset_Id_Packs', "
                                "'Preset_Id_Types') ORDER BY name";
    const std::vector<std::string> both{"Preset_Id_Packs", "Preset_Id_Types"};
    // Closes the fixture's controller before the file is changed beneath it. mDb belongs to its
    // model, so nothing below uses mDb.
    mController.reset();
    const auto earlier = [&] {
        // Opens the file as a plain Database, without a controller that could put the indexes
        // back, and closes it when the lambda returns.
        Database file(DbPath(), kSQLiteLibraryName, false);
        ASSERT_EQ(file.execute("DROP INDEX IF EXISTS Preset_Id_Packs"), kSqliteOk);
        ASSERT_EQ(file.execute("DROP INDEX IF EXISTS Preset_Id_Types"), kSqliteOk);
        EXPECT_TRUE(Column(file, indexes).empty());
    };
    // Without a scan, the first list makes them.
    earlier();
    auto controller = MakeController();
    // The answer must be right on the very read that adds the indexes, and again on the next one
    // below, when they exist.
    EXPECT_EQ(lists(*controller), listed);
    EXPECT_EQ(Column(controller->GetModel().GetDatabase(), indexes), both);
    EXPECT_EQ(lists(*controller), listed);
    controller.reset();
    // The scan's job makes them before any list.
    earlier();
    controller = MakeController();
    controller->StartDatabaseUpdate(true);
    // With true the scan runs as a job of its own, so the test has to wait for it. No list is read
    // before the check, which leaves the job as the one that made the indexes.
    controller->WaitForUpdateJob();
    EXPECT_EQ(Column(controller->GetModel().GetDatabase(), indexes), both);
}

// The full menus' slim read lists the presets of the identities' list, in its order (SQLite's LOWER, equal
// names as the statement met them), and a key reads back the identity that list holds.
TEST_F(PresetBrowserWritingTest, TheMenusPresetsAreThoseOfTheIdentitiesListInItsOrder)
{
    // The names probe the sort order. LOWER changes ASCII letters alone, so "pad", "PAD" and "Pad"
    // are equal, while "Ölig" and "Über" keep their capitals and sort after "zebra" by their
    // bytes. "[" lies between the capitals and the small letters, so "[x]" comes before "a pad";
    // folding to capitals would put it after "Zebra".
    const std::vector<Entry> entries = {
        {"pad", "Bank", true, "Pad", 3, 0},       {"Zebra", "Bank", false, "pad", 3, 0},
        {"PAD", "bank", true, "Pad", 3, 1},       {"Über", "Bank", true, "Lead", 3, 0},
        {"zebra", "Bank", true, "Lead", 24, 0},   {"Pad", "Bank", false, "Pad", 3, 1},
        {"Ölig", "Other", true, "Pad", 3, 0},     {"a pad", "Other", true, "Lead", 3, 0},
        {"pad", "Other", false, "pad", 24, 1},    {"[x]", "Bank", true, "Lead", 3, 0},
    };
    AddEntries(entries);
    // Keys beyond the small ones a catalogue gives: a pack's and a type's.
    ASSERT_EQ(mDb.execute("UPDATE Preset_Id SET pack = 5000000000 WHERE pack = (SELECT key_id FROM Packs WHERE name = "
                          "'Other' AND factory = 1)"),
              kSqliteOk);
    // Follows the update of the presets, whose inner query still needs the old key. In the other
    // order it would find 5,000,000,000 at once, match no preset and leave them pointing at a pack
    // that is gone.
    ASSERT_EQ(mDb.execute("UPDATE Packs SET key_id = 5000000000 WHERE name = 'Other' AND factory = 1"), kSqliteOk);
    // The same two steps for a type, now with a negative key; together with the pack's key above
    // 32 bits it rules out using keys as small positive numbers.
    ASSERT_EQ(mDb.execute("UPDATE Preset_Id SET type = -3 WHERE type = (SELECT key_id FROM Types WHERE name = 'Lead')"),
              kSqliteOk);
    ASSERT_EQ(mDb.execute("UPDATE Types SET key_id = -3 WHERE name = 'Lead'"), kSqliteOk);
    // Pairs of mode and instrument, with mode 2 for any mode: the full list first, then one
    // filter, then both.
    const std::pair<std::int32_t, std::int32_t> choices[] = {
        {2, PresetBrowserController::kAnyInstrument}, {2, 3}, {1, 3}, {0, 24}};
    for (const auto& [mode, instrument] : choices)
    {
        const std::vector<PresetDataId> listed = mController->GetPresetsByPackAndType(mode, "", 2, "", instrument);
        MenuPresetRows rows;
        mController->GetMenuPresets(mode, instrument, rows);
        // Fatal, because the loop reads both lists at the same index.
        ASSERT_EQ(rows.mRows.size(), listed.size()) << mode << " " << instrument;
        for (std::size_t i = 0; i < listed.size(); ++i)
        {
            const MenuPresetRows::Row& row = rows.mRows[i];
            // A row does not carry its names itself: pack and type are reached through mPacks and
            // mTypes, and the preset's name through rows.Name.
            const MenuPresetRows::Pack& pack = rows.mPacks[row.mPack];
            EXPECT_EQ(rows.Name(row), listed[i].mName) << i;
            EXPECT_EQ(pack.mName, listed[i].mPack) << i;
            EXPECT_EQ(pack.mFactory, listed[i].mIsFactory) << i;
            EXPECT_EQ(rows.mTypes[row.mType], listed[i].mType) << i;
            EXPECT_EQ(row.mMulti, listed[i].mMulti) << i;
            // The key of the slim row must lead back to the complete identity, including the
            // fields the row leaves out.
            EXPECT_EQ(mController->GetListedPreset(row.mKey), listed[i]) << i;
        }
    }
    EXPECT_TRUE(mController->GetListedPreset(999999).mName.empty());
}

TEST_F(PresetBrowserWritingTest, TheProductConditionListsKeysAndExclusions)
{
    // Instrument 26 gets a condition on the mode besides its key, and the two excluded instruments
    // follow after the choice. The exact text is compared, so changed spacing or order fails too.
    EXPECT_EQ(mController->BuildProductCondition({"3", "26"}, true),
              "((pi.instrument_key='3') OR (pi.instrument_key='26' AND pi.mode=1)) AND (pi.instrument_key!='16' AND "
              "pi.instrument_key!='18')");
    // Without instruments the answer is a condition that holds for all rows, so it can be joined
    // to others with AND without a special case.
    EXPECT_EQ(mController->BuildProductCondition({}, true), "(0=0)");
    EXPECT_EQ(mController->GetHiddenPresetsCondition(false), "(pi.hide_in_browser = 0)");
}

TEST(PresetBrowserConditions, FixedConditionsAndNames)
{
    // Empty conditions are skipped wherever they stand: "a" gets WHERE although an empty one came
    // before it, and "b" gets AND although an empty one lies between.
    std::ostringstream stream;
    AppendCondition(stream, "");
    AppendCondition(stream, "a");
    AppendCondition(stream, "");
    AppendCondition(stream, "b");
    EXPECT_EQ(stream.str(), " WHERE a AND b");

    // true means that the name is accepted. Device names are refused in any case of letters, so
    // "nul" and "Com3" fail while "COM10" passes; a leading space and a trailing dot are refused,
    // but a space inside a name is not.
    const std::pair<std::string, bool> names[] = {{"", false},      {"nul", false},  {"Com3", false}, {" lead", false},
                                                  {"lead.", false}, {"COM10", true}, {"Bass 1", true}};
    for (const auto& [name, accepted] : names)
        EXPECT_EQ(IsReservedFileName(name), accepted) << name;
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
