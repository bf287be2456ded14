// The synchronisation of the catalogue with the preset folders, between instances too.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Counts the list refreshes that the timer asks for.
class CountingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // The base refresh is not called, so the count rises while the list itself stays unbuilt. Both
    // flags are ignored, since a test only cares how often a refresh was asked for.
    void UpdatePresetList(bool refilter, bool reselect) override { ++mListUpdates; }
    int mListUpdates = 0;
};

// Holds the helpers that the tests share. Key and Names are static and take the controller as an
// argument, because many tests compare two controllers opened one after the other or side by side
// on one catalogue.
class PresetBrowserSyncTest : public PresetRootFixture
{
protected:
    // Built on DbPath(), so this controller is a second instance on the same catalogue as the
    // first. Clock() gives it the fixture's time, which lets a test move mNow instead of waiting.
    std::unique_ptr<CountingController> MakeCounting()
    {
        return std::make_unique<CountingController>(DbPath(), nullptr,
                                                    std::vector<std::string>{kCurrentProductDisplayName},
                                                    kSQLiteLibraryName, Clock());
    }
    // Looks the row up by name alone, so a test must give the preset it asks for a name that no
    // other pack repeats. The key comes back as text: compare it as it is, or pass it through
    // std::stoll to bind it or to call GetPresetInfoByKey.
    static std::string Key(PresetBrowserController& c, const std::string& name)
    {
        return Value(c.GetModel().GetDatabase(), "SELECT key_id FROM Preset_Id WHERE name = ?", {name});
    }
    // The order is that of the bytes, not of a dictionary: capitals come before small letters, so
    // "a" follows "Other product", and names that start with a non-ASCII letter come last.
    // Expected lists must be written in that order.
    static std::vector<std::string> Names(PresetBrowserController& c)
    {
        return Column(c.GetModel().GetDatabase(), "SELECT name FROM Preset_Id ORDER BY name");
    }
};

// Writes files whose names are awkward in SQL, runs one scan, then checks the rows, the links and
// the released claim, first by direct queries and then through GetPresetInfoByKey.
TEST_F(PresetBrowserSyncTest, AScanCataloguesEveryPresetFileWithItsNamesAndLinks)
{
    // Each name would break or change a statement that pasted it in as text: a lone quote ends a
    // string, "--" starts a comment, and the last one needs its UTF-8 bytes kept whole. They are
    // file names as well, so the path column is tested with them.
    const std::vector<std::string> names = {"It's \"quoted\"", "-- not a comment", "Ünïcødé Pad"};
    for (const std::string& name : names)
        WritePreset(MakeId("Pack 'One'", name));
    // With false the scan runs to its end inside the call, so the queries below need no wait.
    // Tests that pass true have to call WaitForUpdateJob before they read the scan's results.
    auto controller = MakeController();
    controller->StartDatabaseUpdate(false);
    Database& db = controller->GetModel().GetDatabase();
    EXPECT_EQ(Names(*controller), (std::vector<std::string>{"-- not a comment", "It's \"quoted\"", "Ünïcødé Pad"}));
    EXPECT_EQ(Column(db, "SELECT DISTINCT p.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack"),
              std::vector<std::string>{"Pack 'One'"});
    // Three presets with the two characteristics "Acid" and "Dark" each give 6 links; their one
    // tag "Warm" each gives 3.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Characteristics"), "6");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Tags"), "3");
    EXPECT_EQ(Value(db, "SELECT file_path FROM Preset_Id WHERE name = ?", {names[0]}),
              ProductFolder() + "/Factory/Pack 'One'/" + names[0]);
    // A finished scan must leave "0" here. Any other instance on this catalogue reads the same row
    // to learn whether it may scan.
    std::string value;
    std::uint64_t timestamp = 0;
    controller->GetModel().GetStatus(kStatusDBUpdate, value, timestamp);
    EXPECT_EQ(value, "0");
    EXPECT_FALSE(controller->IsUpdateInProgress());

    const PresetDataId info = controller->GetPresetInfoByKey(std::stoll(Key(*controller, names[0])));
    EXPECT_EQ(info.mName, names[0]);
    EXPECT_EQ(info.mPack, "Pack 'One'");
    EXPECT_EQ(info.mComment, "comment of " + names[0]);
    EXPECT_TRUE(info.mIsFactory);
    // Compared as sets because the order of the characteristics is not part of what is promised
    // here.
    EXPECT_EQ(std::set<std::string>(info.mCharacteristics.begin(), info.mCharacteristics.end()),
              (std::set<std::string>{"Acid", "Dark"}));
    EXPECT_EQ(info.mTags, std::vector<std::string>{"Warm"});
}

// A file whose head names no mode of its product is listed under the variation its values choose; one whose
// head names one keeps it.
TEST_F(PresetBrowserSyncTest, AScanGivesEachPresetTheVariationItsModeOrItsValuesChoose)
{
    const auto modes = ProductModes.find(static_cast<std::uint32_t>(GetCurrentProductIndex()));
    ASSERT_NE(modes, ProductModes.end());
    const std::size_t count = modes->second.mModeNames.size();
    // The cases need a first and a last mode that differ, and a mode 1 to name in a file's head.
    // With a single mode they would all expect 0 and prove nothing.
    ASSERT_GE(count, 2u);
    // One preset file: the mode its head carries, the value given to the parameter that selects
    // the mode, and the variation index the catalogue should then hold.
    struct Case
    {
        const char* mName;
        std::int32_t mHeadMode;
        float mSelector;
        std::size_t mExpected;
    };
    const std::int32_t last = static_cast<std::int32_t>(count - 1);
    // A selector of 1.0 stands for the last mode and 0.0 for the first. With three modes, last is
    // 2 and the head's 7 is out of range, so the selector decides and gives 2. The final case sets
    // the two against each other: the selector alone would give 0, so a result of 1 shows that the
    // head won.
    const Case cases[] = {
        {"no mode, last by its values", -1, 1.0f, count - 1},
        {"no mode, first by its values", -1, 0.0f, 0},
        {"a mode out of range", last + 5, 1.0f, count - 1},
        {"its own mode", 1, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId = MakeId("Modes", c.mName);
        preset.mId.mModeIndex = c.mHeadMode;
        preset.mValues[modes->second.mSelectorParam] = c.mSelector;
        const std::string dir = ProductFolder() + "/Factory/Modes";
        // The file is written by PresetData directly here, to set its values as well as its head,
        // so the folder has to be made first.
        fs::create_directories(dir);
        ASSERT_TRUE(PresetData::WritePresetFile(dir + "/" + c.mName, preset));
    }
    auto controller = MakeController();
    controller->StartDatabaseUpdate(false);
    Database& db = controller->GetModel().GetDatabase();
    // The preset row holds a key into Variations, not the index itself, hence the join. Value
    // gives text, so the expected index is turned into text too.
    for (const Case& c : cases)
        EXPECT_EQ(Value(db,
                        "SELECT v.variation_idx FROM Preset_Id pi INNER JOIN Variations v ON v.key_id = "
                        "pi.instrument_variation_key_id WHERE pi.name = ?",
                        {std::string(c.mName)}),
                  std::to_string(c.mExpected))
            << c.mName;
}

// Scans once, changes the folder in four ways (a new time only, new content, a deletion, an
// addition), then scans with a new controller. "Still" is the control: nothing about it changes.
TEST_F(PresetBrowserSyncTest, ARescanRewritesChangedFilesUnderTheirKeyAddsNewOnesAndDropsDeletedOnes)
{
    const std::string touched = WritePreset(MakeId("Pack", "Touched"));
    const std::string edited = WritePreset(MakeId("Pack", "Edited"));
    const std::string removed = WritePreset(MakeId("Pack", "Removed"));
    const std::string still = WritePreset(MakeId("Pack", "Still"));
    // All files start with one fixed old time, so that the later times differ from it for certain.
    // Times left to the file system could fall within the same second and hide a change.
    for (const std::string& path : {touched, edited, removed, still})
        SetFileTime(path, 1'600'000'000);
    // The keys are declared outside the block because the first controller, and its hold on the
    // database, must be gone before the second one opens it.
    std::string touchedKey;
    std::string editedKey;
    std::string stillKey;
    {
        auto first = MakeController();
        first->StartDatabaseUpdate(false);
        touchedKey = Key(*first, "Touched");
        editedKey = Key(*first, "Edited");
        stillKey = Key(*first, "Still");
        // A featured row points at the key: a rewritten file must keep it.
        first->GetModel().GetDatabase().execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) "
                                                "VALUES (1, 1, ?)",
                                                {std::int64_t{std::stoll(editedKey)}});
    }
    // Only the time moves here; the content stays the same. The row must still take the new time,
    // or each later scan would find the file changed again.
    SetFileTime(touched, 1'600'000'100);
    PresetDataId changed = MakeId("Pack", "Edited");
    changed.mComment = "new comment";
    changed.mCharacteristics = {"Bright"};
    // Overwrites the file under the same path. Writing also sets the file's time to the present,
    // so the fixed time has to be applied after it.
    WritePreset(changed);
    SetFileTime(edited, 1'600'000'200);
    fs::remove(removed);
    WritePreset(MakeId("Pack", "Added"));

    auto second = MakeController();
    second->StartDatabaseUpdate(false);
    Database& db = second->GetModel().GetDatabase();
    EXPECT_EQ(Names(*second), (std::vector<std::string>{"Added", "Edited", "Still", "Touched"}));
    // Keys must survive a rescan, because other tables refer to presets by key. Deleting and
    // adding a row again could give it another key.
    EXPECT_EQ(Key(*second, "Touched"), touchedKey);
    EXPECT_EQ(Key(*second, "Edited"), editedKey);
    EXPECT_EQ(Key(*second, "Still"), stillKey);
    EXPECT_EQ(Value(db, "SELECT time_last_save FROM Preset_Id WHERE name = 'Touched'"), "1600000100");
    EXPECT_EQ(Value(db, "SELECT comment FROM Preset_Id WHERE name = 'Edited'"), "new comment");
    // The old "Acid" and "Dark" links have to be replaced, not added to: exactly one
    // characteristic may remain.
    EXPECT_EQ(second->GetPresetInfoByKey(std::stoll(editedKey)).mCharacteristics, std::vector<std::string>{"Bright"});
    // The row put into Featured before the rescan must still be there and still point at the
    // edited preset.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Featured WHERE preset_key = ?", {std::int64_t{std::stoll(editedKey)}}),
              "1");
    // "Acid" is still used by the others; a characteristic nobody uses goes.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Characteristics WHERE name = 'Bright'"), "1");
}

// The depth that counts is product folder, then bank folder, then pack, then file. One file is
// placed too high, one too low and one has a leading dot; the three others are placed properly and
// must be found.
TEST_F(PresetBrowserSyncTest, OnlyFilesTwoFoldersBelowAProductFolderThatDoNotStartWithADotAreRead)
{
    WritePreset(MakeId("Pack", ".hidden"));
    WritePreset(MakeId("Pack", "a"));
    PresetDataId noDesigner = MakeId("Pack", "Nobody");
    // A preset without a designer still needs a Sound_Designers row to link to. The inner join at
    // the end of the test would return nothing if the link were missing.
    noDesigner.mDesigner.clear();
    WritePreset(noDesigner, "User");
    fs::create_directories(ProductFolder() + "/Factory");
    // The stream is a temporary, so the file is closed and on disk at the end of the statement,
    // before the scan starts. The same goes for the file below.
    std::ofstream(ProductFolder() + "/Factory/TooHigh") << "x";
    fs::create_directories(ProductFolder() + "/Factory/Pack/Deeper");
    std::ofstream(ProductFolder() + "/Factory/Pack/Deeper/TooLow") << "x";
    // The scan covers the other product folders under the root too, not just that of the current
    // product.
    WritePreset(MakeId("Pack", "Other product"), "Factory", Root() + "/Another Product");

    auto controller = MakeController();
    controller->StartDatabaseUpdate(false);
    EXPECT_EQ(Names(*controller), (std::vector<std::string>{"Nobody", "Other product", "a"}));
    EXPECT_EQ(Value(controller->GetModel().GetDatabase(),
                    "SELECT sd.name FROM Preset_Id pi INNER JOIN Sound_Designers sd ON sd.key_id = "
                    "pi.sound_designer WHERE pi.name = 'Nobody'"),
              "Nobody");
}

// The three items take the numbers 1, 2 and 3 by their place in the XML. The second names no known
// preset, so it leaves a gap, and "Third" stays 3 instead of moving up to 2.
TEST_F(PresetBrowserSyncTest, FeaturedIndexesFollowTheItemsAndAMissingItemUsesUpItsNumber)
{
    WritePreset(MakeId("Pack", "First"));
    WritePreset(MakeId("Pack", "Third"));
    // Item paths start with a slash and the product folder's name, relative to the presets root,
    // and not with the full path stored in file_path.
    const std::string product = std::string("/") + kCurrentProductDisplayName;
    std::ofstream(ProductFolder() + "/presets.featured.xml")
        << "<rootnode><item path=\"" << product << "/Factory/Pack/First\"/><item path=\"" << product
        << "/Factory/Pack/Missing\"/><item path=\"" << product << "/Factory/Pack/Third\"/></rootnode>";
    auto controller = MakeController();
    controller->StartDatabaseUpdate(false);
    // Column lists the fields row after row, so two rows of two columns come back as four strings.
    EXPECT_EQ(Column(controller->GetModel().GetDatabase(),
                     "SELECT pi.name, f.featured_idx FROM Featured f INNER JOIN Preset_Id pi ON pi.key_id = "
                     "f.preset_key ORDER BY f.featured_idx"),
              (std::vector<std::string>{"First", "1", "Third", "3"}));
    EXPECT_TRUE(mLog.Contains("from presets.featured.xml not found in db."));
}

// Pins an uneven clean-up on purpose: tag links outlive their preset. Code that later hands the
// same key to a new preset has to clear them first, which the case with the reused key further
// down checks.
TEST_F(PresetBrowserSyncTest, ARemovedFileLosesItsRowAndCharacteristicLinksButKeepsItsTagLinks)
{
    const std::string path = WritePreset(MakeId("Pack", "Gone"));
    WritePreset(MakeId("Pack", "Stays"));
    std::int64_t key = 0;
    {
        auto first = MakeController();
        first->StartDatabaseUpdate(false);
        // The key must be read now: once the second scan has dropped the row, the name no longer
        // leads to it, though the links can still be looked up by key.
        key = std::stoll(Key(*first, "Gone"));
    }
    fs::remove(path);
    auto second = MakeController();
    second->StartDatabaseUpdate(false);
    Database& db = second->GetModel().GetDatabase();
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Id WHERE key_id = ?", {key}), "0");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?", {key}), "0");
    // The one link left is that of the single tag "Warm" which MakeId gives a preset.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Tags WHERE preset_key = ?", {key}), "1");
}

// A data folder copied (as `cp -a` does, times kept) or moved: the copy's catalogue names the first folder's
// files. Its scan takes each row as the same file under its own root, under its key with the user's rating,
// favourite and playlists; a row with no such file stays as it was, and the first folder is not touched.
TEST_F(PresetBrowserSyncTest, ACopiedFoldersCatalogueTakesItsRowsAsTheFilesOfTheCopy)
{
    struct Case
    {
        const char* mName;
        // True leaves the first folder in place beside the copy; false renames it away, so that
        // the paths in the copied catalogue lead nowhere.
        bool mOriginalStays;
    };
    const Case cases[] = {{"the first folder still there", true}, {"the first folder moved", false}};
    const std::string copy = mRoot.Path() + "/Copy";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Both cases start from empty folders. The catalogue lies in the root as well, so clearing
        // it also drops the rows and keys of the case before.
        fs::remove_all(Root());
        fs::remove_all(copy);
        fs::create_directories(Root());
        // The order matters: files[0] must be "Loved", whose path is used below to find the rated
        // row. The set covers a factory pack, a user pack and another product folder.
        std::vector<std::string> files = {WritePreset(MakeId("Pack", "Loved")), WritePreset(MakeId("Pack", "Plain")),
                                          WritePreset(MakeId("Mine", "Own"), "User"),
                                          WritePreset(MakeId("Pack", "Other product"), "Factory", Root() + "/Another Product")};
        // Will be deleted from the copy, which gives the catalogue one row without a counterpart
        // under the new root.
        const std::string onlyFirst = WritePreset(MakeId("Pack", "Only in the first"));
        files.push_back(onlyFirst);
        for (const std::string& file : files)
            SetFileTime(file, 1'600'000'000);
        std::string lovedKey;
        // A snapshot of the first catalogue's keys and paths, compared at the end to show that the
        // copy's scan did not write to it.
        std::vector<std::string> firstRows;
        {
            // This controller ends with the block, so the database is closed before its file is
            // copied.
            auto first = MakeController();
            first->StartDatabaseUpdate(false);
            Database& db = first->GetModel().GetDatabase();
            lovedKey = Key(*first, "Loved");
            const SqlValues loved{std::int64_t{std::stoll(lovedKey)}};
            // Sets what only the catalogue holds here. The preset file knows nothing of it, so a
            // row that was dropped and read anew from the file would lose it.
            db.execute("UPDATE Preset_Id SET rating = 4, favorite = 1 WHERE key_id = ?", loved);
            db.execute("INSERT INTO Playlists (key_id, name) VALUES (7, 'Keep')");
            db.execute("INSERT INTO Preset_Playlists (key_id, preset_key, playlist_key, idx) VALUES (1, ?, 7, 0)", loved);
            firstRows = Column(db, "SELECT key_id || ' ' || file_path FROM Preset_Id ORDER BY key_id");
        }
        fs::copy(Root(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // fs::copy does not promise to keep file times, so they are set again to match a copy that
        // keeps them. Cutting off Root() leaves the path from the slash on, and putting the copy's
        // folder before it gives the same file there.
        for (const std::string& file : files)
            SetFileTime(copy + file.substr(Root().size()), 1'600'000'000);
        fs::remove(copy + onlyFirst.substr(Root().size()));
        if (!c.mOriginalStays)
            fs::rename(Root(), mRoot.Path() + "/Moved");

        Velquin::Testing::LogCapture log("database warning\n");
        // Built by hand because the catalogue to open is the one inside the copy, not the one at
        // DbPath().
        auto second = std::make_unique<PresetBrowserController>(copy + "/db.db3", nullptr,
                                                                std::vector<std::string>{kCurrentProductDisplayName},
                                                                kSQLiteLibraryName, Clock());
        second->SetUserDataFolder(UserDataFolder());
        second->StartDatabaseUpdate(false);
        Database& db = second->GetModel().GetDatabase();
        std::vector<std::string> expected;
        // Each file that exists in the copy should now be listed under the copy's root, and no
        // longer under the first one.
        for (const std::string& file : files)
            if (file != onlyFirst)
                expected.push_back(copy + file.substr(Root().size()));
        // With the first folder moved, this file exists at neither place, so its row goes as that
        // of any missing file does. With the folder still there, the row keeps its old path.
        if (c.mOriginalStays)
            expected.push_back(onlyFirst); // no such file in the copy: left to whoever keeps it
        // The files were gathered in the order they were written, while the query sorts by path.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Column(db, "SELECT file_path FROM Preset_Id ORDER BY file_path"), expected);
        // Key, rating and favourite are read as one string. The rating was set as 4 and comes back
        // as "4.0" because it is held as a floating-point number.
        EXPECT_EQ(Value(db, "SELECT key_id || ' ' || rating || ' ' || favorite FROM Preset_Id WHERE file_path = ?",
                        {copy + files[0].substr(Root().size())}),
                  lovedKey + " 4.0 1");
        EXPECT_EQ(Value(db, "SELECT preset_key FROM Preset_Playlists WHERE playlist_key = 7"), lovedKey);
        EXPECT_TRUE(log.Contains("catalogue rows pointed outside the presets root " + copy));
        if (c.mOriginalStays)
        {
            // Opened without a scan, so what it reads is what the first scan left.
            auto first = MakeController();
            EXPECT_EQ(Column(first->GetModel().GetDatabase(),
                             "SELECT key_id || ' ' || file_path FROM Preset_Id ORDER BY key_id"),
                      firstRows);
        }
        second.reset();
        // Clears the renamed folder; a rename onto a folder that is not empty would fail.
        fs::remove_all(mRoot.Path() + "/Moved");
    }
}

// Every column of every row of the preset tables, and the metadata without its own keys (a rewrite renews
// them).
int JoinedRowCallback(void* context, int columns, char** values, char**)
{
    // Joins the fields with "|" and writes a null as NULL, so that it differs from an empty text:
    // the fields 2, null and Acid become "2|NULL|Acid".
    std::string row;
    for (int i = 0; i < columns; ++i)
        row += std::string(i == 0 ? "" : "|") + (values[i] ? values[i] : "NULL");
    // The context is the vector that PresetRows passes in; it must outlive the call to execute, as
    // it does there.
    static_cast<std::vector<std::string>*>(context)->push_back(row);
    // Zero asks SQLite for the next row. Anything else would stop the query early and leave the
    // listing short.
    return 0;
}

// Gives the tables as one list of strings, so that two catalogues can be compared with a single
// EXPECT_EQ. Each query has a fixed order, without which equal tables could come back in different
// orders.
std::vector<std::string> PresetRows(Database& db)
{
    std::vector<std::string> rows;
    for (const char* query : {"SELECT * FROM Preset_Id ORDER BY key_id",
                              "SELECT * FROM Preset_Characteristics ORDER BY key_id",
                              "SELECT * FROM Preset_Tags ORDER BY key_id",
                              "SELECT preset_key, name, value FROM Preset_Metadata ORDER BY preset_key, name"})
    {
        // The query heads its own rows, so a failed comparison shows which table differs, and a
        // row cannot be taken for one of the next table.
        rows.emplace_back(query);
        db.execute(query, JoinedRowCallback, &rows);
    }
    return rows;
}

// A scan writes its new files many rows per statement; a scan that reads every file again writes each
// preset's rows on their own. Both leave the same rows.
TEST_F(PresetBrowserSyncTest, NewFilesWrittenTogetherGiveTheRowsEachFileWrittenAloneGives)
{
    const auto idWith = [](const std::string& pack, const std::string& name, std::vector<std::string> characteristics,
                           std::vector<std::string> tags) {
        PresetDataId id = MakeId(pack, name);
        id.mCharacteristics = std::move(characteristics);
        id.mTags = std::move(tags);
        return id;
    };
    // mSetUp fills the empty root, and mCheck looks at the catalogue after the first scan. Both
    // keep references to the fixture and to idWith, so they may only be called within this test.
    struct Case
    {
        const char* mName;
        std::function<void()> mSetUp;
        std::function<void(Database&)> mCheck;
    };
    const std::vector<Case> cases = {
        {"more presets than one statement holds, names repeated or missing",
         [&] {
             // The names run from P1000 down to P871, so the files are not created in the order of
             // their paths. Every fourth preset has no characteristics and every fifth no tags,
             // which mixes empty lists into the joint statements, and "Dark" is given twice to
             // check that a repeat yields one link.
             for (int i = 0; i < 130; ++i)
                 WritePreset(idWith("Pack " + std::to_string(i % 3), "P" + std::to_string(1000 - i),
                                    i % 4 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"Dark", "Acid", "Dark"},
                                    i % 5 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"Warm", "Cold"}));
         },
         [&](Database& db) {
             // Keys follow the stored paths' order, as when each file was added on its own.
             const std::vector<std::string> paths = Column(db, "SELECT file_path FROM Preset_Id ORDER BY key_id");
             EXPECT_EQ(paths.size(), 130u);
             EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
             // Of the numbers 0 to 129, 33 divide by four, leaving 97 presets with two distinct
             // characteristics: 194 links. Without the repeat being dropped it would be 291.
             EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Characteristics"), std::to_string(2 * (130 - 33)));
             // 26 of the numbers divide by five, leaving 104 presets with two tags, or 208 links.
             EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Tags"), std::to_string(2 * (130 - 26)));
         }},
        {"a factory favourite kept beside its pack",
         [&] {
             const PresetDataId favourite = MakeId("Loved", "Fav");
             const std::string path = WritePreset(favourite);
             WritePreset(MakeId("Loved", "Plain"));
             // Has the same name in another pack, so a favourite matched by name alone would mark
             // this one too.
             WritePreset(MakeId("Other", "Fav"));
             PresetDataId flagged = favourite;
             flagged.mIsFavorite = true;
             // The assertion leaves only this lambda when it fails, not the test; the scan and the
             // checks below still run.
             ASSERT_TRUE(PresetData::SaveFactoryEditInfo(path, flagged));
         },
         [&](Database& db) {
             EXPECT_EQ(Column(db, "SELECT pi.name || '/' || p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = "
                                  "pi.pack WHERE pi.favorite = 1"),
                       std::vector<std::string>{"Fav/Loved"});
         }},
        {"a link to a file another folder holds",
         [&] {
             const std::string target = WritePreset(MakeId("Pack", "Linked"));
             WritePreset(MakeId("Pack", "Real"));
             // The link's parent folder must exist before the link is made. Two paths now lead to
             // one file, and only the path in the Factory folder may get a row.
             fs::create_directories(ProductFolder() + "/User/Pack");
             fs::create_symlink(target, ProductFolder() + "/User/Pack/Linked");
         },
         [&](Database& db) {
             EXPECT_EQ(Column(db, "SELECT file_path FROM Preset_Id ORDER BY file_path"),
                       (std::vector<std::string>{ProductFolder() + "/Factory/Pack/Linked",
                                                 ProductFolder() + "/Factory/Pack/Real"}));
         }},
        {"a new preset on the key of a removed one, whose tag links stayed",
         [&] {
             WritePreset(MakeId("Pack", "A"));
             const std::string removed = WritePreset(MakeId("Pack", "B"));
             // The temporary controller is destroyed at the end of this line, so the catalogue is
             // closed again before the files change. A takes key 1 and B key 2.
             MakeController()->StartDatabaseUpdate(false);
             fs::remove(removed);
             WritePreset(idWith("Pack", "C", {"Acid"}, {"Cold"}));
         },
         [&](Database& db) {
             // With B gone, the largest key left is 1, so C gets 2. B's link to "Warm" still hangs
             // on that key, and the next check shows that C does not inherit it.
             EXPECT_EQ(Value(db, "SELECT key_id FROM Preset_Id WHERE name = 'C'"), "2");
             EXPECT_EQ(Column(db, "SELECT t.name FROM Preset_Tags pt JOIN Tags t ON t.key_id = pt.tag_key WHERE "
                                  "pt.preset_key = 2"),
                       std::vector<std::string>{"Cold"});
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        fs::remove_all(Root());
        fs::create_directories(Root());
        // Runs before either controller of this round exists, so the scan below meets the files as
        // they finally are.
        test.mSetUp();
        std::vector<std::string> together;
        {
            auto controller = MakeController();
            controller->StartDatabaseUpdate(false);
            together = PresetRows(controller->GetModel().GetDatabase());
            test.mCheck(controller->GetModel().GetDatabase());
        }
        auto controller = MakeController();
        // No file has changed since the first scan, so a plain rescan would have nothing to
        // rewrite. This status makes it read all of them again and so go through the path that
        // writes each preset alone.
        controller->GetModel().SetStatus(PresetBrowserModel::kStatusRereadFiles, "1");
        controller->StartDatabaseUpdate(false);
        // Key columns are compared as well, so the rewrite must give the links the same keys and
        // order as the joint writing did, not just the same content.
        EXPECT_EQ(PresetRows(controller->GetModel().GetDatabase()), together);
    }
}

TEST_F(PresetBrowserSyncTest, OrphanNamesGoButThePackUserStays)
{
    auto controller = MakeController();
    Database& db = controller->GetModel().GetDatabase();
    // Neither pack has a preset. Only the name "User" protects the first one.
    db.execute("INSERT INTO Packs (name, factory) VALUES ('User', 0), ('Lonely', 1)");
    db.execute("INSERT INTO Types (name) VALUES ('Unused')");
    db.execute("INSERT INTO Tags (name) VALUES ('Unused')");
    controller->RemoveOrphanEntries(true);
    EXPECT_EQ(Column(db, "SELECT name FROM Packs"), std::vector<std::string>{"User"});
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Types"), "0");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Tags"), "0");
}

// The names presets use stay and the others go, with the link tables indexed by their linked value (looked
// up per name) or not (read whole); a link without a value keeps every name of its table, as before.
TEST_F(PresetBrowserSyncTest, OrphanNamesGoWhetherTheLinksAreIndexedOrNot)
{
    // Runs all four combinations, because the clean-up reaches its result in another way with the
    // indexes than without them, and both ways must agree.
    for (const bool indexed : {true, false})
        for (const bool nullLink : {false, true})
        {
            SCOPED_TRACE(std::string(indexed ? "indexed" : "not indexed") + (nullLink ? ", a link without a value" : ""));
            // Gives each round a new catalogue. In the first round there may be no file yet, which
            // fs::remove reports by its result and not as an error.
            fs::remove(DbPath());
            auto controller = MakeController();
            Database& db = controller->GetModel().GetDatabase();
            PresetDataId id = MakeId("Used Pack", "Preset");
            id.mType = "Used Type";
            id.mCharacteristics = {"Used Style"};
            id.mTags = {"Used Tag"};
            // The preset file is written while the arguments are evaluated, and its path is passed
            // on. The key returned must be positive, or no name would be in use and the checks
            // below would mean nothing.
            ASSERT_GT(controller->AddOrUpdatePreset(id, WritePreset(id), 0, true), 0);
            db.execute("INSERT INTO Packs (name, factory) VALUES ('Lonely', 1)");
            db.execute("INSERT INTO Types (name) VALUES ('Unused')");
            db.execute("INSERT INTO Sound_Designers (name) VALUES ('Unused')");
            db.execute("INSERT INTO Characteristics (name) VALUES ('Unused')");
            db.execute("INSERT INTO Tags (name) VALUES ('Unused')");
            // Either statement is harmless if the index is already in the wanted state, so the
            // test does not depend on what a new catalogue creates by itself.
            db.execute(indexed ? "CREATE INDEX IF NOT EXISTS Preset_Characteristics_Values ON Preset_Characteristics "
                                 "(characteristic_key, preset_key)"
                               : "DROP INDEX IF EXISTS Preset_Characteristics_Values");
            db.execute(indexed ? "CREATE INDEX IF NOT EXISTS Preset_Tags_Values ON Preset_Tags (tag_key, preset_key)"
                               : "DROP INDEX IF EXISTS Preset_Tags_Values");
            // In SQL, a value is not known to be absent from a set that holds a null, so NOT IN
            // yields no match there. This row pins that result for the indexed lookup as well.
            if (nullLink)
                db.execute("INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (NULL, NULL)");
            controller->RemoveOrphanEntries(true);
            EXPECT_EQ(Column(db, "SELECT name FROM Packs WHERE name != 'User'"), std::vector<std::string>{"Used Pack"});
            EXPECT_EQ(Column(db, "SELECT name FROM Types"), std::vector<std::string>{"Used Type"});
            EXPECT_EQ(Column(db, "SELECT name FROM Sound_Designers"), std::vector<std::string>{id.mDesigner});
            EXPECT_EQ(Column(db, "SELECT name FROM Characteristics"), std::vector<std::string>{"Used Style"});
            // Only the tag table has the link without a value, so only there does "Unused"
            // survive; the unused characteristic goes in all four rounds.
            EXPECT_EQ(Column(db, "SELECT name FROM Tags ORDER BY name"),
                      (nullLink ? std::vector<std::string>{"Unused", "Used Tag"} : std::vector<std::string>{"Used Tag"}));
        }
}

TEST_F(PresetBrowserSyncTest, ASecondInstanceWaitsAndRefreshesItsListOnceTheClaimIsReleased)
{
    WritePreset(MakeId("Pack", "Preset"));
    auto first = MakeController();
    std::string claim = "1";
    std::uint64_t timestamp = 0;
    // Takes the claim without scanning, which freezes the first instance in the state that others
    // would see in the middle of its scan.
    first->GetModel().TryBeginDBUpdate(claim, timestamp); // the first instance scans "now"

    auto second = MakeCounting();
    second->StartDatabaseUpdate(true);
    // Finding the claim held, the second instance starts no job, yet reports an update in
    // progress: that flag covers another instance's scan too.
    EXPECT_FALSE(second->IsAsyncUpdateRunning());
    EXPECT_TRUE(second->IsUpdateInProgress());
    EXPECT_TRUE(Names(*second).empty());
    std::string value;
    second->GetModel().GetStatus(kStatusDBUpdate, value, timestamp);
    EXPECT_EQ(value, "1");

    // The panes' set-up at start lists once; the timer's refreshes come on top.
    const int atStart = second->mListUpdates;
    second->timerCallback(0);
    EXPECT_EQ(second->mListUpdates - atStart, 0);
    // Runs the scan itself on this thread, under the claim taken above, and releases the claim at
    // its end.
    first->populateDatabase(true); // ends with "DBUpdate" = "0"
    second->timerCallback(0);
    EXPECT_EQ(second->mListUpdates - atStart, 1);
    EXPECT_FALSE(second->IsUpdateInProgress());
    // The release must be noticed once, not on each tick after it.
    second->timerCallback(0);
    EXPECT_EQ(second->mListUpdates - atStart, 1);
}

TEST_F(PresetBrowserSyncTest, AClaimLeftByAStoppedScannerIsTakenOverOnlyAfter121Seconds)
{
    WritePreset(MakeId("Pack", "Preset"));
    {
        // Ends without a scan having run, so nothing releases the claim and the row stays at "1",
        // as after a crash.
        auto dead = MakeController();
        std::string claim = "1";
        std::uint64_t timestamp = 0;
        dead->GetModel().TryBeginDBUpdate(claim, timestamp);
    }
    auto waiting = MakeCounting();
    waiting->StartDatabaseUpdate(true);
    // At exactly 120 seconds the claim still counts as live; the takeover needs more than that,
    // and the next step adds the one second missing.
    mNow += 120;
    waiting->timerCallback(0);
    EXPECT_FALSE(waiting->IsAsyncUpdateRunning());
    EXPECT_TRUE(Names(*waiting).empty());

    mNow += 1;
    waiting->timerCallback(0);
    // The timer only starts the takeover scan, in the background, so the names can be read only
    // after this wait.
    waiting->WaitForUpdateJob();
    EXPECT_EQ(Names(*waiting), std::vector<std::string>{"Preset"});
    std::string value;
    std::uint64_t timestamp = 0;
    waiting->GetModel().GetStatus(kStatusDBUpdate, value, timestamp);
    EXPECT_EQ(value, "0");
}

TEST_F(PresetBrowserSyncTest, ALongScanRenewsItsClaimAtEveryCommit)
{
    // Nine files more than one transaction holds make exactly two transactions, a full one and a
    // short one, and so two renewals of the claim.
    for (int i = 0; i < PresetBrowserController::kPresetsPerTransaction + 9; ++i)
        WritePreset(MakeId("Pack", "P" + std::to_string(i)));
    auto controller = MakeController();
    Velquin::Testing::LogCapture log("database notice\n");
    controller->StartDatabaseUpdate(false);
    // The claim, the counter after the removal, the claim renewed after the first transaction's presets
    // and after the last, the counter after the walk, then "DBUpdate" and "UpdateCounter" released.
    EXPECT_EQ(log.Matching("INSERT OR REPLACE INTO Status").size(), 7u);
    // The list's jobs the scan started log too: they end with the controller, before the log goes.
    controller.reset();
}

TEST_F(PresetBrowserSyncTest, MessageThreadWritesDuringABackgroundScanAreAllKept)
{
    for (int i = 0; i < 120; ++i)
        WritePreset(MakeId("Pack", "Scanned " + std::to_string(i)));
    auto controller = MakeController();
    controller->StartDatabaseUpdate(true);
    // The scan may already be over when this line runs, so both outcomes are accepted: still
    // running, or finished with the claim released.
    EXPECT_TRUE(controller->IsAsyncUpdateRunning() || !controller->IsUpdateInProgress());
    for (int i = 0; i < 30; ++i)
    {
        // Files the scan never walks, and that exist, so that the removal of missing files keeps them.
        const PresetDataId id = MakeId("Saved", "Saved " + std::to_string(i), false);
        const std::string path = WritePreset(id, "User", mRoot.Path() + "/Elsewhere");
        // Runs on the test's thread while the job writes to the same catalogue. A write lost to a
        // locked database would show as a key that is not positive, or as a missing row below.
        EXPECT_GT(controller->AddOrUpdatePreset(id, path, 1, true), 0);
    }
    controller->WaitForUpdateJob();
    Database& db = controller->GetModel().GetDatabase();
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Id WHERE name LIKE 'Scanned %'"), "120");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Id WHERE name LIKE 'Saved %'"), "30");
    // SQLite answers with the single row "ok" when it finds the file's structure sound, so this
    // covers damage that the counts would not show.
    EXPECT_EQ(Value(db, "PRAGMA integrity_check"), "ok");
}

// An index that saw the catalogue as it is now is taken as current when opened, without a pass over the
// presets; this program's edits, and any writer's new presets, move the stamp it compares.
TEST_F(PresetBrowserSyncTest, TheSearchIndexComparesAStampWhenOpened)
{
    for (int i = 0; i < 3; ++i)
        WritePreset(MakeId("Pack", "P" + std::to_string(i)));
    MakeController()->StartDatabaseUpdate(false);
    // Opens a new controller, applies the given change, and returns how many passes over the
    // presets the refresh then made. The capture starts after the change, so that the statements
    // of the change itself are not counted.
    const auto refresh = [this](const std::function<void(PresetBrowserController&)>& before) {
        auto controller = MakeController();
        before(*controller);
        Velquin::Testing::LogCapture log("database notice\n");
        EXPECT_TRUE(controller->GetModel().RefreshSearchIndex());
        const std::size_t passes = log.Matching("INSERT OR REPLACE INTO temp.Search_Changed").size();
        controller.reset(); // its jobs end before the log goes
        return passes;
    };
    const auto nothing = [](PresetBrowserController&) {};
    EXPECT_EQ(refresh(nothing), 1u) << "the first index is built";
    EXPECT_EQ(refresh(nothing), 0u) << "unchanged: no pass";
    // Saves P1 again under its own path with another comment. The row count stays the same, so the
    // stamp must react to edits and not just to the number of presets.
    EXPECT_EQ(refresh([this](PresetBrowserController& c) {
                  PresetDataId id = MakeId("Pack", "P1");
                  id.mComment = "edited";
                  c.AddOrUpdatePreset(id, ProductFolder() + "/Factory/Pack/P1", 0, true);
              }),
              1u)
        << "an edit of this program";
    // A connection of its own, which stands for another program: its insert goes past the
    // controller and whatever that does on its own edits.
    Database peer(DbPath(), kSQLiteLibraryName, false);
    peer.execute("INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, time_last_save) "
                 "VALUES ('Peer', 1, 1, 1, 1, '/elsewhere/peer', '0')");
    EXPECT_EQ(refresh(nothing), 1u) << "a new preset of another writer";
    // The pass before has stored the new stamp, so one foreign row costs one pass and not one at
    // each opening.
    EXPECT_EQ(refresh(nothing), 0u);
}

TEST_F(PresetBrowserSyncTest, AControllerDestroyedDuringItsScanStillReleasesTheClaim)
{
    for (int i = 0; i < 60; ++i)
        WritePreset(MakeId("Pack", "P" + std::to_string(i)));
    {
        auto controller = MakeController();
        // The block ends at once, so the destructor usually meets a running scan; if the scan was
        // faster, the result must be the same.
        controller->StartDatabaseUpdate(true);
    }
    Database db(DbPath());
    // A claim left at "1" would block the other instances until it ran out, so the destructor has
    // to see to its release.
    EXPECT_EQ(Value(db, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_EQ(Value(db, "PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
