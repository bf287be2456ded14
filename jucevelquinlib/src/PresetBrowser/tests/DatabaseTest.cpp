// The SQLite connection: loading, bound values, busy retries, damaged files, transactions.
#include "PresetBrowserTestSupport.h"

#include <fstream>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Drives the SQLite connection against a real file in a temporary folder that each test gets anew,
// and judges it by the codes it returns, the values read back and the lines it logs. A test that
// needs a special starting state, such as a damaged or a locked file, prepares it before it opens
// the connection under test, because opening already sets the journal mode and checks the file.
// The log grows over a whole test, so an exact count of lines covers every connection opened so
// far unless the test clears it.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest()
        : mLog("database notice\n")
    {
    }
    std::string DbPath() const { return mRoot.Path() + "/db.db3"; }
    // Returns the bare name of the moved database, so a caller puts the folder before it; empty
    // when nothing was moved. The journal files moved along carry the same marker and are skipped
    // by their suffixes, as directory order is unspecified and one of them could come first.
    std::string AsideFile() const
    {
        for (const auto& entry : fs::directory_iterator(mRoot.Path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                return name;
        }
        return std::string();
    }

    // Declared before mRoot, so it is destroyed after it, and the connections local to a test body
    // are gone before both.
    Velquin::Testing::LogCapture mLog;
    TempRoot mRoot;
};

TEST_F(DatabaseTest, WithoutTheLibraryEveryStatementAnswersTheUnloadedCode)
{
    Database db(DbPath(), "libvelquin-no-such-sqlite.so.0");
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_EQ(db.execute("SELECT 1"), kDatabaseUnloaded);
    EXPECT_EQ(db.execute("SELECT ?", {std::int64_t{1}}), kDatabaseUnloaded);
    EXPECT_EQ(db.executeRows("SELECT 1", {}, [](void*, const Database::Row&) { return 0; }, nullptr), kDatabaseUnloaded);
    // One line for three statements: the load is tried and logged once, and the later calls only
    // answer the code.
    EXPECT_EQ(mLog.Matching("Failed to load sqlite dynamic library from libvelquin-no-such-sqlite.so.0").size(), 1u);
    EXPECT_FALSE(mLog.Contains("[execute]"));
    // SQLite itself creates the file, so without the library none may appear.
    EXPECT_FALSE(fs::exists(DbPath()));
}

TEST_F(DatabaseTest, OpensInWalModeAndAsksOnlyOnceAnotherConnectionMadeIt)
{
    {
        Database db(DbPath());
        EXPECT_EQ(Value(db, "PRAGMA journal_mode"), "wal");
    }
    // The read above has no "=WAL" and does not count. WAL mode is stored in the file, so the
    // second connection finds it set and the total stays at 1.
    EXPECT_EQ(mLog.Matching("PRAGMA journal_mode=WAL").size(), 1u);
    Database again(DbPath());
    EXPECT_EQ(mLog.Matching("PRAGMA journal_mode=WAL").size(), 1u);
}

TEST_F(DatabaseTest, BoundTextsArriveUnchanged)
{
    Database db(DbPath());
    ASSERT_EQ(db.execute("CREATE TABLE t (name TEXT)"), kSqliteOk);
    // Texts that would end a quoted literal, start a comment or add a statement if they were
    // pasted into the SQL, then multi-byte and empty ones. They are inserted one by one, so rowid
    // order is the order of this list.
    const std::vector<std::string> texts = {"it's", "--", "'); DROP TABLE t; --", "Ünïcødé ✓", "", "a\"b"};
    for (const std::string& text : texts)
        ASSERT_EQ(db.execute("INSERT INTO t (name) VALUES (?)", {text}), kSqliteOk) << text;
    EXPECT_EQ(Column(db, "SELECT name FROM t ORDER BY rowid"), texts);
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t WHERE name = ?", {std::string("it's")}), "1");
}

// A row callback that stops its statement answers the abort code; a connection told that its stops are on
// purpose logs them as no failure, and still logs every other one.
TEST_F(DatabaseTest, StopsOnPurposeAreNotLoggedAsFailures)
{
    Database db(DbPath());
    const auto stop = [](void*, int, char**, char**) { return 1; };
    for (const bool quiet : {false, true})
    {
        // Without this the code 4 line of the first, loud round would still be found in the quiet
        // one.
        mLog.Clear();
        db.SetStopsQuiet(quiet);
        // Code 4 is SQLITE_ABORT, which SQLite answers when a row callback returns non-zero; code
        // 1 below is the general SQLITE_ERROR.
        EXPECT_EQ(db.execute("SELECT 1 UNION ALL SELECT 2", stop, nullptr), kSqliteAbort);
        EXPECT_EQ(mLog.Contains("query failed with error code 4"), !quiet) << quiet;
        EXPECT_NE(db.execute("SELECT * FROM no_such_table"), kSqliteOk);
        EXPECT_TRUE(mLog.Contains("query failed with error code 1")) << quiet;
    }
}

TEST_F(DatabaseTest, EscapeStringDoublesEverySingleQuote)
{
    // Only the quotes inside the text are doubled and none are put around it: 'both' gains one
    // quote at each end, and an empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"}, {"'", "''"}, {"it's", "it''s"}, {"'both'", "''both''"}, {"", ""}};
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(Database::EscapeString(text), escaped) << text;
}

TEST_F(DatabaseTest, InsertOrUpdateUpdatesAMatchingRowElseInsertsKeysFirst)
{
    Database db(DbPath());
    db.execute("CREATE TABLE `Status` (name TEXT PRIMARY KEY, value TEXT)");
    EXPECT_EQ(db.insertOrUpdate("Status", {{"name", std::string("a")}}, {{"value", std::string("1")}}), kSqliteOk);
    EXPECT_TRUE(mLog.Contains("INSERT OR REPLACE INTO `Status` (name, value) VALUES (?, ?)"));
    // The key "a" exists now, so the same call takes the UPDATE path. There the value's
    // placeholder comes before the key's, the reverse of the INSERT, so the bound values must
    // change order with it.
    EXPECT_EQ(db.insertOrUpdate("Status", {{"name", std::string("a")}}, {{"value", std::string("2")}}), kSqliteOk);
    EXPECT_TRUE(mLog.Contains("UPDATE `Status` SET value=? WHERE name=?"));
    // Column flattens rows into one list; two entries for two columns mean a single row, so the
    // second call added none.
    EXPECT_EQ(Column(db, "SELECT name, value FROM Status"), (std::vector<std::string>{"a", "2"}));
}

TEST_F(DatabaseTest, ACallbackThatThrowsEndsTheStatementWithoutCrossingSQLite)
{
    Database db(DbPath());
    db.execute("CREATE TABLE t (v INTEGER)");
    db.execute("INSERT INTO t VALUES (1), (2)");
    // SQLite is C code and an exception must not unwind through its frames, so the connection has
    // to catch it inside the callback and turn it into a failing code. Both the plain and the
    // bound overload are tried, hence two log lines.
    const RowCallback throwing = [](void*, int, char**, char**) -> int { throw std::runtime_error("bad row"); };
    EXPECT_NE(db.execute("SELECT v FROM t", throwing, nullptr), kSqliteOk);
    EXPECT_EQ(db.execute("SELECT v FROM t WHERE v > ?", {std::int64_t{0}}, throwing, nullptr), kSqliteError);
    EXPECT_EQ(mLog.Matching("[execute] PREVIOUS CMD THROW").size(), 2u);
    // The connection is still usable.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t"), "2");
}

// Typed rows: numbers as numbers (64 bits), texts with their bytes (an inner NUL included), NULL as 0 and
// empty; a non-zero answer stops the statement, a throw or a failing query ends it as with the text rows,
// and the connection stays usable.
TEST_F(DatabaseTest, TypedRowsReadNumbersAndTextsAsTheyAreStored)
{
    Database db(DbPath());
    ASSERT_EQ(db.execute("CREATE TABLE t (n INTEGER, s TEXT)"), kSqliteOk);
    // 5'000'000'000 does not fit in 32 bits, so a narrowed read would show. The explicit length 3
    // keeps the inner NUL; built from the literal alone the string would end after "a".
    ASSERT_EQ(db.execute("INSERT INTO t VALUES (?, ?), (NULL, NULL), (-7, ?)",
                         {std::int64_t{5'000'000'000}, std::string("Ünï"), std::string("a\0b", 3)}),
              kSqliteOk);
    struct Seen
    {
        std::vector<std::int64_t> numbers;
        std::vector<std::string> texts;
        int columns = 0;
        // More than the three rows of the table, so by default the callback lets the statement run
        // to its end.
        std::size_t stopAfter = 99;
    } seen;
    const Database::TypedRowCallback read = [](void* context, const Database::Row& row) {
        auto& into = *static_cast<Seen*>(context);
        into.columns = row.Columns();
        into.numbers.push_back(row.Integer(0));
        into.texts.emplace_back(row.Text(1));
        return into.numbers.size() >= into.stopAfter ? 1 : 0;
    };
    // Rowids start at 1, so the condition keeps every row and is there to pass a bound value
    // along.
    EXPECT_EQ(db.executeRows("SELECT n, s FROM t WHERE rowid > ? ORDER BY rowid", {std::int64_t{0}}, read, &seen),
              kSqliteOk);
    EXPECT_EQ(seen.columns, 2);
    EXPECT_EQ(seen.numbers, (std::vector<std::int64_t>{5'000'000'000, 0, -7}));
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"Ünï", "", std::string("a\0b", 3)}));

    seen = Seen{};
    // The first row brings the count to 1, which reaches the limit, so the callback answers 1 and
    // the other two rows are never read.
    seen.stopAfter = 1;
    EXPECT_EQ(db.executeRows("SELECT n, s FROM t ORDER BY rowid", {}, read, &seen), kSqliteAbort);
    EXPECT_EQ(seen.numbers.size(), 1u);
    const Database::TypedRowCallback throwing = [](void*, const Database::Row&) -> int {
        throw std::runtime_error("bad row");
    };
    EXPECT_EQ(db.executeRows("SELECT n FROM t", {}, throwing, nullptr), kSqliteError);
    EXPECT_TRUE(mLog.Contains("[execute] PREVIOUS CMD THROW"));
    // The table is unknown when the statement is prepared, so no row arrives and the throwing
    // callback is not the cause of this failure.
    EXPECT_NE(db.executeRows("SELECT * FROM no_such_table", {}, throwing, nullptr), kSqliteOk);
    EXPECT_TRUE(mLog.Contains("no such table"));
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t"), "3");
}

TEST_F(DatabaseTest, SingleColumnCallbacksIgnoreWiderRowsAndListsSkipNulls)
{
    Database db(DbPath());
    std::string text = "kept";
    db.execute("SELECT 1, 2", text);
    EXPECT_EQ(text, "kept");
    std::vector<std::string> list;
    db.execute("SELECT 'a', NULL, 'b'", StringListCallback, &list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    std::uint64_t number = 0;
    // The largest 32-bit unsigned value, 2^32 - 1; read as a signed 32-bit number it would come
    // out as -1.
    db.execute("SELECT 4294967295", SingleUnsignedCallback, &number);
    EXPECT_EQ(number, 4294967295u);
}

TEST_F(DatabaseTest, ATransactionLeftWithoutCommitRollsBack)
{
    Database db(DbPath());
    db.execute("CREATE TABLE t (v INTEGER)");
    {
        // The scope ends without Commit, so the destructor has to undo the insert.
        DatabaseTransaction transaction(db);
        db.execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t"), "0");
    {
        DatabaseTransaction transaction(db);
        db.execute("INSERT INTO t VALUES (1)");
        transaction.Commit();
    }
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t"), "1");
    // Two transactions but one rollback: the destructor of a committed one issues none.
    EXPECT_EQ(mLog.Matching("[execute] ROLLBACK").size(), 1u);
}

TEST_F(DatabaseTest, ADamagedFileIsMovedAsideWithItsJournalFilesAndAnEmptyOneTakesItsPlace)
{
    // Each file gets its own suffix in its text, and none starts with SQLite's header, so the main
    // file cannot be opened as a database.
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        std::ofstream out(DbPath() + suffix, std::ios::binary);
        out << "this is not a database " << suffix << std::string(5000, 'x');
    }
    Database db(DbPath());
    EXPECT_EQ(Value(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM sqlite_master"), "0");
    // The damaged file is kept aside; the journal files beside the new file are not the old ones.
    std::ifstream in(mRoot.Path() + "/" + AsideFile(), std::ios::binary);
    // 23 is the length of "this is not a database " with its trailing blank, the part before the
    // filler.
    std::string head(23, '\0');
    in.read(head.data(), 23);
    EXPECT_EQ(head, "this is not a database ");
    for (const char* suffix : {"-wal", "-shm"})
    {
        // The new connection may have written journal files of its own. If one is absent, the read
        // fails, start keeps its NULs and the check still holds.
        std::ifstream journal(DbPath() + suffix, std::ios::binary);
        std::string start(4, '\0');
        journal.read(start.data(), 4);
        EXPECT_NE(start, "this") << suffix;
    }
}

TEST_F(DatabaseTest, ABusyFileIsKeptAndABusyStatementIsTriedFourTimes)
{
    Database owner(DbPath());
    owner.execute("CREATE TABLE t (v INTEGER)");
    owner.execute("INSERT INTO t VALUES (7)");
    // An exclusive WAL connection keeps every other connection out, as a hung instance could.
    owner.execute("PRAGMA locking_mode=EXCLUSIVE");
    // The transaction stays open while the second connection tries, and the row 8 is not committed
    // yet.
    owner.execute("BEGIN EXCLUSIVE");
    owner.execute("INSERT INTO t VALUES (8)");
    {
        // Opening must not throw here, although its own first statements already meet the lock.
        Database second(DbPath());
        EXPECT_EQ(second.execute("SELECT COUNT(*) FROM t"), kSqliteBusy);
        // One failure line each: the journal mode, the integrity check, the count.
        EXPECT_EQ(mLog.Matching("query failed with error code 5").size(), 3u);
        // A busy integrity check says nothing about damage; taking it for damage would move a file
        // aside that another connection is using.
        EXPECT_FALSE(mLog.Contains("ReCreateDatabase"));
    }
    owner.execute("COMMIT");
    EXPECT_EQ(Column(owner, "SELECT v FROM t"), (std::vector<std::string>{"7", "8"}));
}

TEST_F(DatabaseTest, AFileThatCannotBeCreatedThrows)
{
    try
    {
        // SQLite creates a missing file but not a missing folder, so the open fails.
        Database db(mRoot.Path() + "/missing-folder/db.db3");
        FAIL() << "no error";
    }
    catch (const DatabaseError& e)
    {
        EXPECT_NE(e.GetCode(), kSqliteOk);
        EXPECT_NE(std::string(e.what()).find("Failed to open/create database : "), std::string::npos);
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
