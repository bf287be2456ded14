// The catalogue file: version, tables, instruments and the Status rows that instances share.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserModel.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Opens catalogue files through PresetBrowserModel and reads them back with plain SQL, so the
// checks cover what is stored as well as the model's own fields. Several tests first put a
// hand-made file at the fixture's path, to see what the model keeps, drops or mends on opening.
// Models and Database handles made on that path share one file, which is how the update claim and
// the untouched instrument row are observed. Times come from the fixture's clock, so timestamps
// can be compared exactly.
class PresetBrowserModelTest : public PresetRootFixture
{
protected:
    // A new model on the same path at each call: two that live at once stand for two instances
    // sharing the file.
    std::unique_ptr<PresetBrowserModel> MakeModel(std::vector<std::string> names = {kCurrentProductDisplayName})
    {
        return std::make_unique<PresetBrowserModel>(DbPath(), names, kSQLiteLibraryName, Clock());
    }
    // Ordered by rowid, which is creation order, so the result can be compared with the statement
    // list as it stands. An unqualified sqlite_master is that of the main database, so tables of
    // an attached file do not show up here.
    static std::vector<std::string> TableNames(Database& db)
    {
        return Column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    }
    static std::vector<std::string> ExpectedTables()
    {
        std::vector<std::string> names;
        for (const auto& table : kCreateTableStatements)
            names.push_back(table.first);
        return names;
    }
};

TEST_F(PresetBrowserModelTest, ANewFileHasVersion29TheSeventeenTablesAndTheProductsInstrument)
{
    auto model = MakeModel();
    Database& db = model->GetDatabase();
    EXPECT_EQ(Value(db, "PRAGMA user_version"), "29");
    EXPECT_EQ(Value(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(TableNames(db), ExpectedTables());
    const std::string index = std::to_string(GetCurrentProductIndex());
    // The product index serves as the row's key_id, and the model keeps its ids as text.
    EXPECT_EQ(model->mInstrumentKeyIds, std::vector<std::string>{index});
    EXPECT_EQ(Column(db, "SELECT key_id, name FROM Instruments"),
              (std::vector<std::string>{index, kCurrentProductDisplayName}));
    // The creation statements run again change nothing and fail on none.
    for (const auto& table : kCreateTableStatements)
        EXPECT_EQ(db.execute(table.second), kSqliteOk) << table.first;
}

// The shared file holds the seventeen tables and nothing of ours: an older file's search table and triggers
// go, and the index lives in a file beside it.
TEST_F(PresetBrowserModelTest, TheSearchIndexLivesOutsideTheSharedFile)
{
    {
        // Carries the version a new file gets, so the outcome turns on the old search table and
        // trigger and not on the version. The scope closes this handle before the model opens the
        // file.
        Database db(DbPath());
        db.execute("PRAGMA user_version = 29");
        for (const auto& table : kCreateTableStatements)
            db.execute(table.second);
        // FTS5 keeps its data in shadow tables that sqlite_master lists as ordinary tables, so the
        // comparison with ExpectedTables below fails if one of them is left behind.
        ASSERT_EQ(db.execute("CREATE VIRTUAL TABLE Preset_Search USING fts5(name, comment, tags, tokenize = "
                             "'trigram')"),
                  kSqliteOk);
        // If this trigger outlived the table it names, a later DELETE on Preset_Id would fail.
        ASSERT_EQ(db.execute("CREATE TRIGGER Preset_Search_Delete AFTER DELETE ON Preset_Id BEGIN DELETE FROM "
                             "Preset_Search WHERE rowid = old.key_id; END"),
                  kSqliteOk);
    }
    auto model = MakeModel();
    Database& db = model->GetDatabase();
    EXPECT_EQ(TableNames(db), ExpectedTables());
    // Besides tables and indexes, sqlite_master holds triggers and views; the main prefix limits
    // the query to the shared file.
    EXPECT_EQ(Column(db, "SELECT name FROM main.sqlite_master WHERE type NOT IN ('table', 'index')"),
              std::vector<std::string>{});
    EXPECT_TRUE(model->mHasSearchIndex);
    EXPECT_EQ(SearchIndex::PathFor(DbPath()), Root() + "/db-search.db3");
    EXPECT_TRUE(fs::exists(Root() + "/db-search.db3"));
    EXPECT_EQ(Value(db, "PRAGMA user_version"), "29");
}

TEST_F(PresetBrowserModelTest, TheDefaultsOfAPresetRowAreTheSchemas)
{
    auto model = MakeModel();
    Database& db = model->GetDatabase();
    // Names just the columns the test supplies; the twelve read back below are left to the
    // schema's defaults.
    ASSERT_EQ(db.execute("INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, "
                         "time_last_save) VALUES ('n', 1, 1, 1, 1, '/p', '0')"),
              kSqliteOk);
    EXPECT_EQ(Column(db, "SELECT rating, comment, favorite, instrument_variation_key_id, featured_idx, mode, "
                         "instrument_key_part1, instrument_key_part2, instrument_variation_part1_key_id, "
                         "instrument_variation_part2_key_id, hide_in_browser, sample_duration FROM Preset_Id"),
              (std::vector<std::string>{"0.0", "", "0", "1", "10000", "0", "0", "0", "1", "1", "0", "0"}));
    // Differs from the first row in its name alone, so a new name does not make up for the
    // repeated values, '/p' among them.
    EXPECT_NE(db.execute("INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, file_path, "
                         "time_last_save) VALUES ('m', 1, 1, 1, 1, '/p', '0')"),
              kSqliteOk);
}

TEST_F(PresetBrowserModelTest, VersionsDecideWhetherTheFileIsKept)
{
    struct Case
    {
        int version;
        bool kept;
        std::string versionAfter;
    };
    // Version 12 is replaced by a fresh file at 29. Version 0 keeps its table and is stamped 29,
    // and 30 is kept without being lowered.
    for (const Case& c : {Case{12, false, "29"}, Case{0, true, "29"}, Case{30, true, "30"}})
    {
        // The -wal and -shm files belong to the database of the previous round and must go with
        // it, or SQLite could pair them with the new file.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(DbPath() + suffix);
        {
            Database db(DbPath());
            db.execute("CREATE TABLE Keep (v INTEGER)");
            db.execute("INSERT INTO Keep VALUES (1)");
            db.execute("PRAGMA user_version = " + std::to_string(c.version));
        }
        auto model = MakeModel();
        Database& db = model->GetDatabase();
        EXPECT_EQ(Value(db, "PRAGMA user_version"), c.versionAfter) << c.version;
        const std::vector<std::string> tables = TableNames(db);
        if (c.kept)
        {
            // A file that holds tables gets none created, whatever it lacks.
            EXPECT_EQ(tables, std::vector<std::string>{"Keep"}) << c.version;
        }
        else
        {
            EXPECT_EQ(tables, ExpectedTables()) << c.version;
        }
    }
}

TEST_F(PresetBrowserModelTest, StatusRowsAndTheUpdateClaim)
{
    auto model = MakeModel();
    std::string value = "x";
    std::uint64_t timestamp = 9;
    // A missing row is not an error: the call succeeds and overwrites both outputs, "x" with an
    // empty string and 9 with 0.
    EXPECT_EQ(model->GetStatus(kStatusDBUpdate, value, timestamp), kSqliteOk);
    EXPECT_EQ(value, "");
    EXPECT_EQ(timestamp, 0u);

    std::string claim = "1";
    // The claim goes in as the value to store and comes back as the value found before. Nothing
    // was stored yet, hence the empty string and 0.
    EXPECT_EQ(model->TryBeginDBUpdate(claim, timestamp), kSqliteOk);
    EXPECT_EQ(claim, "");
    EXPECT_EQ(timestamp, 0u);

    // Moves the clock so that the time of the first claim can be told from that of the second.
    mNow += 5;
    auto second = MakeModel();
    claim = "1";
    // The second model gets the first one's "1" and its time, five earlier than now, yet the row
    // is stamped anew, as the first model then reads from the shared file.
    EXPECT_EQ(second->TryBeginDBUpdate(claim, timestamp), kSqliteOk);
    EXPECT_EQ(claim, "1");
    EXPECT_EQ(timestamp, mNow.load() - 5);
    model->GetStatus(kStatusDBUpdate, value, timestamp);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(timestamp, mNow.load());
}

TEST_F(PresetBrowserModelTest, InstrumentNamesAreFoundByDisplayOrBaseNameAndUnknownOnesSkipped)
{
    const int index = GetCurrentProductIndex();
    // Set up before the model, because the message about the unknown name is logged while the
    // model is constructed.
    Velquin::Testing::LogCapture log("database notice\n");
    auto model = MakeModel({GetProductName(index), "No Such Product"});
    EXPECT_EQ(model->mInstrumentKeyIds, std::vector<std::string>{std::to_string(index)});
    EXPECT_TRUE(log.Contains("No valid instrument id found for instrument: No Such Product"));
}

// Each editor open makes a model: a file whose instrument row is already right is not written to (the file
// is shared with other products), one whose row is wrong is mended.
TEST_F(PresetBrowserModelTest, AnInstrumentRowAlreadyRightIsNotWrittenAgain)
{
    const std::string index = std::to_string(GetCurrentProductIndex());
    MakeModel();
    // data_version changes on a connection when another connection commits to the file, so the
    // watcher has to be a handle of its own that stays open across the second MakeModel.
    Database watcher(DbPath());
    const std::string before = Value(watcher, "PRAGMA data_version");
    MakeModel();
    EXPECT_EQ(Value(watcher, "PRAGMA data_version"), before);

    ASSERT_EQ(watcher.execute("UPDATE Instruments SET version = '0', name = 'Old' WHERE key_id = " + index), kSqliteOk);
    MakeModel();
    EXPECT_EQ(Column(watcher, "SELECT name, version FROM Instruments WHERE key_id = " + index),
              (std::vector<std::string>{kCurrentProductDisplayName, std::to_string(GetProductMajorVersion(
                                                                       GetCurrentProductIndex()))}));
}

TEST_F(PresetBrowserModelTest, SelectRowOutsideTheRowsChangesNothing)
{
    auto model = MakeModel();
    PresetRow row;
    row.mId = MakeId("Pack", "Name");
    // With a single row, 0 is the one valid index, and -1 and 1 lie just outside it on either
    // side.
    model->mRows.push_back(row);
    for (std::int32_t index : {-1, 1})
    {
        EXPECT_EQ(model->SelectRow(index), (std::pair<std::string, std::string>{})) << index;
        EXPECT_EQ(model->mPendingRow, -1);
    }
    EXPECT_EQ(model->SelectRow(0).second, "Name");
    EXPECT_EQ(model->mPendingRow, 0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
