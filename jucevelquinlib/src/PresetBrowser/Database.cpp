/*
 * Runs SQL on one SQLite connection whose C functions are looked up at run time in a shared
 * library. The constructor loads the library, fills the function table, opens the file and, when
 * asked, checks it and replaces a damaged one. Queries without bound values go through Exec, which
 * hands the whole text to SQLite; queries with values go through Run, which keeps prepared
 * statements in a cache. Both retry a busy database, hold back exceptions thrown by row callbacks
 * and report failures as codes through LogFailure. Close finalizes the cached statements before it
 * closes the connection, and the library is unloaded last.
 */
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// SQLite's C entry points, bound by name. The first fourteen are the ones every SQLite the system ever
// shipped has; the others serve bound values.
extern "C" {
using sqlite3_exec_callback = int (*)(void*, int, char**, char**);
using fn_close = int (*)(void*);
using fn_open = int (*)(const char*, void**);
using fn_busy_timeout = int (*)(void*, int);
using fn_exec = int (*)(void*, const char*, sqlite3_exec_callback, void*, char**);
using fn_free = void (*)(void*);
using fn_wal_checkpoint_v2 = int (*)(void*, const char*, int, int*, int*);
using fn_errmsg = const char* (*)(void*);
using fn_prepare = int (*)(void*, const char*, int, void**, const char**);
using fn_bind_blob = int (*)(void*, int, const void*, int, void (*)(void*));
using fn_step = int (*)(void*);
using fn_finalize = int (*)(void*);
using fn_column_bytes = int (*)(void*, int);
using fn_column_blob = const void* (*)(void*, int);
using fn_bind_text = int (*)(void*, int, const char*, int, void (*)(void*));
using fn_bind_int64 = int (*)(void*, int, long long);
using fn_bind_double = int (*)(void*, int, double);
using fn_bind_null = int (*)(void*, int);
using fn_column_count = int (*)(void*);
using fn_column_text = const unsigned char* (*)(void*, int);
using fn_column_int64 = long long (*)(void*, int);
using fn_column_name = const char* (*)(void*, int);
using fn_reset = int (*)(void*);
using fn_scalar = void (*)(void*, int, void**);
using fn_create_function_v2 = int (*)(void*, const char*, int, int, void*, fn_scalar, fn_scalar, void (*)(void*),
                                      void (*)(void*));
using fn_value_text = const unsigned char* (*)(void*);
using fn_value_bytes = int (*)(void*);
using fn_result_text = void (*)(void*, const char*, int, void (*)(void*));
using fn_result_null = void (*)(void*);
using fn_interrupt = void (*)(void*);
using fn_get_autocommit = int (*)(void*);
}

// The two results of sqlite3_step that are not errors: a row is ready to be read, or the statement
// has finished.
constexpr int kRow = 100;
constexpr int kDone = 101;
// Retries after the first attempt, 50 ms apart. They come on top of the busy timeout that SQLite
// itself waits out inside a call.
constexpr int kMaxBusyRetries = 3;
constexpr std::size_t kMaxCachedStatements = 64;
constexpr int kUtf8Deterministic = 1 | 0x800; // SQLITE_UTF8 | SQLITE_DETERMINISTIC
// SQLITE_TRANSIENT: SQLite copies the bound text.
void (*const kTransient)(void*) = reinterpret_cast<void (*)(void*)>(-1);

// Stores the symbol in the table and tells whether it was found. The type T is taken on trust from
// the alias, so an alias must match the C signature exactly.
template <typename T>
bool Bind(const DynamicLibrary& library, const char* name, T& out)
{
    out = reinterpret_cast<T>(library.GetSymbol(name));
    return out != nullptr;
}

// Carries a row callback through sqlite3_exec; an exception never crosses SQLite's frames.
struct ExecContext
{
    RowCallback callback;
    void* context;
    // Lets Exec tell a callback that threw from one that asked to stop, since SQLite sees a
    // nonzero return in both cases.
    bool threw = false;
};

// The callback that sqlite3_exec really calls; the raw pointer is the ExecContext on Exec's stack.
// A nonzero return makes SQLite stop the query with SQLITE_ABORT, and a caught exception is turned
// into such a return.
int ExecTrampoline(void* raw, int columns, char** values, char** names)
{
    auto* exec = static_cast<ExecContext*>(raw);
    try
    {
        return exec->callback(exec->context, columns, values, names);
    }
    catch (...)
    {
        exec->threw = true;
        return 1;
    }
}

// With the path p.db and the clock at 1700000000 seconds this gives p.db.corrupt-1700000000.
std::string AsideName(const std::string& path)
{
    return path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
}

} // namespace

// The function table of the loaded library. Its pointers lead into that library, so the table must
// not be used after the library is unloaded.
struct Database::Api
{
    fn_close close = nullptr;
    fn_open open = nullptr;
    fn_busy_timeout busy_timeout = nullptr;
    fn_exec exec = nullptr;
    fn_free free = nullptr;
    fn_wal_checkpoint_v2 wal_checkpoint_v2 = nullptr;
    fn_errmsg errmsg = nullptr;
    fn_prepare prepare = nullptr;
    fn_prepare prepare_v2 = nullptr;
    fn_bind_blob bind_blob = nullptr;
    fn_step step = nullptr;
    fn_finalize finalize = nullptr;
    fn_column_bytes column_bytes = nullptr;
    fn_column_blob column_blob = nullptr;
    fn_bind_text bind_text = nullptr;
    fn_bind_int64 bind_int64 = nullptr;
    fn_bind_double bind_double = nullptr;
    fn_bind_null bind_null = nullptr;
    fn_column_count column_count = nullptr;
    fn_column_text column_text = nullptr;
    fn_column_int64 column_int64 = nullptr;
    fn_column_name column_name = nullptr;
    fn_reset reset = nullptr;
    fn_create_function_v2 create_function_v2 = nullptr;
    fn_value_text value_text = nullptr;
    fn_value_bytes value_bytes = nullptr;
    fn_result_text result_text = nullptr;
    fn_result_null result_null = nullptr;
    fn_interrupt interrupt = nullptr;
    fn_get_autocommit get_autocommit = nullptr;

    // The chain stops at the first missing name and leaves the later pointers null. The
    // constructor therefore drops a table for which this returns false and never uses it in part.
    bool BindAll(const DynamicLibrary& l)
    {
        return Bind(l, "sqlite3_close", close) && Bind(l, "sqlite3_open", open) &&
               Bind(l, "sqlite3_busy_timeout", busy_timeout) && Bind(l, "sqlite3_exec", exec) &&
               Bind(l, "sqlite3_free", free) && Bind(l, "sqlite3_wal_checkpoint_v2", wal_checkpoint_v2) &&
               Bind(l, "sqlite3_errmsg", errmsg) && Bind(l, "sqlite3_prepare", prepare) &&
               Bind(l, "sqlite3_prepare_v2", prepare_v2) && Bind(l, "sqlite3_bind_blob", bind_blob) &&
               Bind(l, "sqlite3_step", step) && Bind(l, "sqlite3_finalize", finalize) &&
               Bind(l, "sqlite3_column_bytes", column_bytes) && Bind(l, "sqlite3_column_blob", column_blob) &&
               Bind(l, "sqlite3_bind_text", bind_text) && Bind(l, "sqlite3_bind_int64", bind_int64) &&
               Bind(l, "sqlite3_bind_double", bind_double) && Bind(l, "sqlite3_bind_null", bind_null) &&
               Bind(l, "sqlite3_column_count", column_count) && Bind(l, "sqlite3_column_text", column_text) &&
               Bind(l, "sqlite3_column_int64", column_int64) &&
               Bind(l, "sqlite3_column_name", column_name) && Bind(l, "sqlite3_reset", reset) &&
               Bind(l, "sqlite3_create_function_v2", create_function_v2) &&
               Bind(l, "sqlite3_value_text", value_text) && Bind(l, "sqlite3_value_bytes", value_bytes) &&
               Bind(l, "sqlite3_result_text", result_text) && Bind(l, "sqlite3_result_null", result_null) &&
               Bind(l, "sqlite3_interrupt", interrupt) && Bind(l, "sqlite3_get_autocommit", get_autocommit);
    }
};

namespace {

// The value and result functions the fold function calls back into. SQLite hands a scalar function only its
// context, so they are kept for the process: every connection loads the same system library.
struct FoldApi
{
    // Atomic because one Database may be constructed, and store these again, while a query on
    // another thread is calling the fold function.
    std::atomic<fn_value_text> mValueText{nullptr};
    std::atomic<fn_value_bytes> mValueBytes{nullptr};
    std::atomic<fn_result_text> mResultText{nullptr};
    std::atomic<fn_result_null> mResultNull{nullptr};
};
FoldApi gFoldApi;

// velquin_fold(text); NULL stays NULL. Nothing thrown crosses SQLite's frames.
void FoldFunction(void* context, int, void** values)
{
    // The text is requested before its size: SQLite may convert the value to UTF-8 in this call,
    // and the byte count then describes the converted text.
    const auto* text = reinterpret_cast<const char*>(gFoldApi.mValueText.load()(values[0]));
    if (!text)
    {
        gFoldApi.mResultNull.load()(context);
        return;
    }
    const int size = gFoldApi.mValueBytes.load()(values[0]);
    try
    {
        const std::string folded = FoldForSearch(std::string_view(text, static_cast<std::size_t>(size)));
        // The folded string dies at the end of this block, so SQLite is told to take its own copy.
        gFoldApi.mResultText.load()(context, folded.data(), static_cast<int>(folded.size()), kTransient);
    }
    catch (...)
    {
        // A fold that throws gives NULL for this value, and the query goes on.
        gFoldApi.mResultNull.load()(context);
    }
}

} // namespace

// ------------------------------------------------------------------------------------- row callbacks

int SingleStringCallback(void* context, int columns, char** values, char**)
{
    // Each row overwrites the last, so the final row wins; without a row the string keeps what it
    // held. NULL becomes an empty string, and rows of several columns are ignored.
    if (columns == 1)
        *static_cast<std::string*>(context) = values[0] ? values[0] : "";
    return 0;
}

// Appends the values of all columns and rows to one flat list. NULLs are left out, so a position
// in the list does not give the row or column when the query can return them.
int StringListCallback(void* context, int columns, char** values, char**)
{
    auto* list = static_cast<std::vector<std::string>*>(context);
    for (int i = 0; i < columns; ++i)
        if (values[i])
            list->emplace_back(values[i]);
    return 0;
}

// The context must point to a std::uint64_t, although the value is limited to 32 bits: 4294967295
// is stored, 4294967296 throws. Text that is no number throws as well, from std::stoull. Exec and
// Run catch the exception and return an error code, and the target then keeps its old value.
int SingleUnsignedCallback(void* context, int columns, char** values, char**)
{
    if (columns == 1 && values[0])
    {
        const unsigned long long value = std::stoull(values[0], nullptr, 10);
        if (value > 0xFFFFFFFFull)
            throw std::out_of_range("value beyond 32 bits");
        *static_cast<std::uint64_t*>(context) = value;
    }
    return 0;
}

// ------------------------------------------------------------------------------------- life

Database::Database(const std::string& path, const std::string& libraryName, bool checkIntegrity)
    : Database(path, libraryName, checkIntegrity ? IntegrityCheck::Full : IntegrityCheck::None)
{
}

// Failures differ in kind: when the library or one of its functions is missing, the object is
// still constructed but its queries answer kDatabaseUnloaded, whereas a file that cannot be opened
// makes the constructor throw.
Database::Database(const std::string& path, const std::string& libraryName, IntegrityCheck check)
    : mDbPath(path)
{
    if (!mSharedSQLite.Load(libraryName))
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Failed to load sqlite dynamic library from ", libraryName, " : ",
                  mSharedSQLite.GetLastError());
        return;
    }
    auto api = std::make_unique<Api>();
    if (!api->BindAll(mSharedSQLite))
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Failed to load sqlite functions");
        mSharedSQLite.Unload();
        return;
    }
    mApi = api.release();
    // Set before openDatabase, which registers FoldFunction: a query could call it from then on,
    // and it loads these pointers without testing them.
    gFoldApi.mValueText = mApi->value_text;
    gFoldApi.mValueBytes = mApi->value_bytes;
    gFoldApi.mResultText = mApi->result_text;
    gFoldApi.mResultNull = mApi->result_null;
    mFunctionsLoaded = true;
    try
    {
        openDatabase(path, 1000);
    }
    catch (...)
    {
        // An object whose constructor throws gets no destructor call, so the connection and the
        // table are released here. Close comes first because it calls through the table.
        Close();
        delete mApi;
        mApi = nullptr;
        throw;
    }
    if (check == IntegrityCheck::None)
        return;
    std::string answer;
    // Only a file SQLite calls damaged is replaced: a busy or locked file belongs to another instance.
    if (!(check == IntegrityCheck::Full ? RunIntegrityCheck(answer) : ProbeIntegrity(answer)))
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "The database is damaged (", answer, "): ", path);
        ReCreateDatabase();
    }
}

// With kSqliteOk the text of the check decides: "ok" is sound, any other text is damage. With
// another code the text is ignored and only the two damage codes count, so kSqliteBusy is no
// damage.
bool Database::IsDamage(int code, const std::string& checkAnswer)
{
    return code == kSqliteCorrupt || code == kSqliteNotADatabase || (code == kSqliteOk && checkAnswer != "ok");
}

// True means that no damage was found, which includes a check that could not run, for instance on
// a locked file. The quiet way calls sqlite3_exec directly and so skips the log, the retries and
// the stored last error.
bool Database::RunIntegrityCheck(std::string& answer, bool quiet)
{
    answer.clear();
    int code = kDatabaseUnloaded;
    if (!quiet)
        code = execute("PRAGMA integrity_check", answer);
    else if (mFunctionsLoaded && mDbHandle)
        code = mApi->exec(mDbHandle, "PRAGMA integrity_check", SingleStringCallback, &answer, nullptr);
    // Gives the log line something to show when the check ended before it delivered any text.
    if (code != kSqliteOk && answer.empty())
        answer = "code " + std::to_string(code);
    return !IsDamage(code, code == kSqliteOk ? answer : "ok");
}

namespace {

// Makes an SQL identifier of any name by doubling the quotes inside it: a"b becomes "a""b". Table
// and index names cannot be bound as values, so they have to go into the text this way.
std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

int TreeRowCallback(void* context, int columns, char** values, char**)
{
    if (columns == 3 && values[0] && values[1] && values[2])
        static_cast<std::vector<std::array<std::string, 3>>*>(context)->push_back({values[0], values[1], values[2]});
    return 0;
}

} // namespace

// A quicker check than the full one: it reads the schema and the two ends of each table and index.
// Damage confined to pages in the middle of a tree goes unnoticed. As in RunIntegrityCheck, true
// also covers a file that could not be read for another reason, such as a lock.
bool Database::ProbeIntegrity(std::string& answer)
{
    answer = "ok";
    // Reading the schema reads the header and every schema page.
    std::vector<std::array<std::string, 3>> trees;
    int code = execute("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'index') AND "
                       "rootpage > 0",
                       TreeRowCallback, &trees);
    // Each tree's first and last entries: the root and the pages down both of its edges. A statement a
    // tree refuses (a table without rowid, an index on expressions) says nothing of damage; a file that
    // answers anything else (locked, unreadable, damaged) is not probed further.
    const auto stops = [](int result) { return result != kSqliteOk && result != kSqliteError; };
    std::vector<std::string> probes;
    for (const auto& [type, name, table] : trees)
    {
        // The code comes from the schema query on the first pass and from the last probe
        // afterwards, so one test here ends the loop for either.
        if (stops(code))
            break;
        if (type == "table")
        {
            // Ordering by rowid walks the table's own tree: ascending reaches its first entry,
            // descending its last.
            probes = {"SELECT * FROM " + Quoted(name) + " ORDER BY rowid LIMIT 1",
                      "SELECT * FROM " + Quoted(name) + " ORDER BY rowid DESC LIMIT 1"};
        }
        else
        {
            std::string column;
            // The first column of the index is enough, because min and max of it lie at the two
            // ends of the index. For an expression the name is NULL, which arrives as an empty
            // string, and the index is skipped.
            code = execute("SELECT name FROM pragma_index_info(?) WHERE seqno = 0", {name}, column);
            if (column.empty() || stops(code))
                continue;
            // INDEXED BY makes SQLite use this very index or refuse the statement; otherwise it
            // could answer from another tree and leave this one unread.
            const std::string from = " FROM " + Quoted(table) + " INDEXED BY " + Quoted(name);
            probes = {"SELECT min(" + Quoted(column) + ")" + from, "SELECT max(" + Quoted(column) + ")" + from};
        }
        for (const std::string& probe : probes)
        {
            std::string ignored;
            code = execute(probe, ignored);
            // Leaves the inner loop only; the test at the top of the outer loop then ends the
            // probing, and the code is kept for the verdict below.
            if (stops(code))
                break;
        }
    }
    if (!IsDamage(code))
        return true;
    answer = "code " + std::to_string(code);
    return false;
}

// Meant to be called while a query runs on another thread; that query then ends with
// kSqliteInterrupt. The caller must see to it that the connection is not closed during this call.
void Database::Interrupt()
{
    if (mFunctionsLoaded && mDbHandle)
        mApi->interrupt(mDbHandle);
}

// SQLite switches autocommit off at BEGIN and on again at COMMIT or ROLLBACK, so 0 means a
// transaction is open. It also turns false when SQLite rolls back by itself after a serious error.
bool Database::InTransaction() const
{
    return mFunctionsLoaded && mDbHandle && mApi->get_autocommit(mDbHandle) == 0;
}

Database::~Database()
{
    // The order matters: closing calls functions through mApi, and those functions live in the
    // library that is unloaded last.
    Close();
    delete mApi;
    mSharedSQLite.Unload();
}

void Database::Close()
{
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements exist, and the connection
    // would stay open.
    ClearStatements();
    if (mFunctionsLoaded && mDbHandle)
        mApi->close(mDbHandle);
    mDbHandle = nullptr;
}

// Without cached statements the loop does not touch mApi, so this also works when the library was
// never loaded.
void Database::ClearStatements()
{
    for (auto& [query, statement] : mStatements)
        mApi->finalize(statement);
    mStatements.clear();
}

void Database::openDatabase(const std::string& path, std::int32_t busyTimeout)
{
    if (!mFunctionsLoaded)
        return;
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "openDatabase");
    void* handle = nullptr;
    const int code = mApi->open(path.c_str(), &handle);
    if (code != kSqliteOk)
    {
        // SQLite usually returns a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the handle is closed.
        const std::string message = handle ? mApi->errmsg(handle) : "out of memory";
        if (handle)
            mApi->close(handle);
        throw DatabaseError(code, "Failed to open/create database : " + path + " : " + message);
    }
    mDbHandle = handle;
    ++mOpenings;
    // Kept so that ReCreateDatabase can reopen the file with the same timeout.
    mBusyTimeout = busyTimeout;
    // A registered function belongs to one connection, so each opening registers it anew. A
    // failure is only logged: the database stays usable, but queries that call the function will
    // fail.
    if (mApi->create_function_v2(mDbHandle, kFoldFunctionName, 1, kUtf8Deterministic, nullptr, FoldFunction, nullptr,
                                 nullptr, nullptr) != kSqliteOk)
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Cannot register ", kFoldFunctionName, " : ", mApi->errmsg(mDbHandle));
    // In milliseconds, and set before the first query below, which may already meet a lock held by
    // another connection.
    mApi->busy_timeout(mDbHandle, busyTimeout);
    std::string mode;
    // sqlite3_open does not read the file yet; this is the first query that may. When it fails,
    // the connection stays open with its default settings, and a check requested in the
    // constructor can still judge the file.
    if (execute("PRAGMA journal_mode", mode) != kSqliteOk)
        return;
    // The journal mode is stored in the file, so the switch, which needs the file to itself for a
    // moment, is made only when it is not yet in place.
    if (mode != "wal" && mode != "WAL")
        execute("PRAGMA journal_mode=WAL");
    // Under WAL a commit then survives a killed process, though not a power cut: the catalogue is
    // rebuilt from the preset files, which are the lasting data.
    execute("PRAGMA synchronous=NORMAL");
}

void Database::ReCreateDatabase()
{
    if (!mFunctionsLoaded)
        return;
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "ReCreateDatabase");
    // The files must be free before they are renamed, and no cached statement may outlive the old
    // connection.
    Close();
    // Kept aside, not deleted: the playlists live in the same file.
    const std::string aside = AsideName(mDbPath);
    mSetAsidePath.clear();
    // The -wal and -shm files belong to the main file and move with it, so that the new database
    // does not meet the old log. All three share one stamp: p.db.corrupt-1700000000 and
    // p.db.corrupt-1700000000-wal.
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        std::error_code error;
        if (fs::exists(mDbPath + suffix, error))
        {
            fs::rename(mDbPath + suffix, aside + suffix, error);
            // Only the main file, the one with the empty suffix, sets the path; it stays empty
            // when that file was absent or could not be moved.
            if (!error && *suffix == '\0')
                mSetAsidePath = aside;
        }
        if (error)
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Cannot move aside ", mDbPath + suffix, " : ", error.message());
    }
    // SQLite creates an empty file when none is left at the path; the tables have to be created
    // again by the caller. Throws DatabaseError when opening fails.
    openDatabase(mDbPath, mBusyTimeout);
}

// ------------------------------------------------------------------------------------- statements

void Database::LogFailure(int code, const std::string& text, const std::string& query)
{
    // The last error is stored before the quiet test, so a caller can still read why a query
    // stopped when nothing was logged.
    mLastErrorCode = code;
    mLastErrorText = text.empty() ? std::string("Unknown sqlite error") : text;
    if (mStopsQuiet && (code == kSqliteAbort || code == kSqliteInterrupt))
        return;
    CLog::Log(LogChannel::kDatabase, CLog::kError, "[execute] query failed with error code ", code, " (", mLastErrorText,
              "): ", query);
}

int Database::execute(const std::string& query, RowCallback callback, void* context)
{
    if (!mFunctionsLoaded)
        return kDatabaseUnloaded;
    return Exec(query, callback, context);
}

int Database::execute(const std::string& query, std::string& text)
{
    return execute(query, SingleStringCallback, &text);
}

int Database::execute(const std::string& query, const SqlValues& values, RowCallback callback, void* context)
{
    if (!mFunctionsLoaded)
        return kDatabaseUnloaded;
    return Run(query, values, callback, context);
}

int Database::execute(const std::string& query, const SqlValues& values, std::string& text)
{
    return execute(query, values, SingleStringCallback, &text);
}

// Runs the text through sqlite3_exec, which accepts several statements separated by semicolons;
// Run executes a single one.
int Database::Exec(const std::string& query, RowCallback callback, void* context)
{
    if (CLog::Instance().IsEnabled(LogChannel::kDatabase, CLog::kNotice))
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "[execute] ", query);
    ExecContext exec{callback, context};
    char* error = nullptr;
    int code = kSqliteOk;
    for (int attempt = 0;; ++attempt)
    {
        // Each attempt may allocate its own message, so the one from the attempt before is freed
        // before the pointer is reused.
        if (error)
            mApi->free(error);
        error = nullptr;
        code = mApi->exec(mDbHandle, query.c_str(), callback ? ExecTrampoline : nullptr, &exec, &error);
        // At most four runs with three pauses, 150 ms in all, plus what SQLite waits inside each
        // run. A callback that threw is not run again.
        if (exec.threw || code != kSqliteBusy || attempt >= kMaxBusyRetries)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The exception itself ends here: the caller gets a nonzero code, not the exception.
    if (exec.threw)
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "[execute] PREVIOUS CMD THROW");
    if (code != kSqliteOk)
    {
        std::string text = error ? error : "";
        LogFailure(code, text, query);
    }
    if (error)
        mApi->free(error);
    return code;
}

std::int64_t Database::Row::Integer(int column) const
{
    // SQLite converts where needed: NULL reads as 0.
    return static_cast<std::int64_t>(mDatabase.mApi->column_int64(mStatement, column));
}

std::string_view Database::Row::Text(int column) const
{
    // The text first, then its size in bytes, as SQLite asks.
    const auto* text = reinterpret_cast<const char*>(mDatabase.mApi->column_text(mStatement, column));
    // NULL and an empty text both come out as an empty view. The view points into SQLite's memory
    // and holds only until the next step of the statement, so a callback copies what it wants to
    // keep.
    if (text == nullptr)
        return {};
    return std::string_view(text, static_cast<std::size_t>(mDatabase.mApi->column_bytes(mStatement, column)));
}

int Database::executeRows(const std::string& query, const SqlValues& values, TypedRowCallback callback, void* context)
{
    if (!mFunctionsLoaded)
        return kDatabaseUnloaded;
    return Run(query, values, nullptr, context, callback);
}

// Runs one statement with bound values: take it from the cache or prepare it, bind, step through
// the rows, reset it and put it back. Rows go to typed when that is given, otherwise to callback;
// with neither they are stepped over.
int Database::Run(const std::string& query, const SqlValues& values, RowCallback callback, void* context,
                  TypedRowCallback typed)
{
    if (CLog::Instance().IsEnabled(LogChannel::kDatabase, CLog::kNotice))
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "[execute] ", query);
    // Statements are prepared once and kept: a scan runs the same few thousands of times.
    void* statement = nullptr;
    int code = kSqliteOk;
    const auto cached = mStatements.find(query);
    if (cached != mStatements.end())
    {
        statement = cached->second;
        // The statement leaves the cache while it runs: a query made from within the callback may
        // empty a full cache, and that would finalize this one in mid-run.
        mStatements.erase(cached);
    }
    else
    {
        // The length includes the closing zero, which spares SQLite a copy of the text.
        code = mApi->prepare_v2(mDbHandle, query.c_str(), static_cast<int>(query.size() + 1), &statement, nullptr);
        for (int attempt = 0; code == kSqliteBusy && attempt < kMaxBusyRetries; ++attempt)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            code = mApi->prepare_v2(mDbHandle, query.c_str(), static_cast<int>(query.size() + 1), &statement,
                                    nullptr);
        }
    }
    // Text without a statement, such as a lone comment, prepares to a null statement with
    // kSqliteOk; that is returned as success without rows.
    if (code != kSqliteOk || !statement)
    {
        if (code != kSqliteOk)
            LogFailure(code, mApi->errmsg(mDbHandle), query);
        if (statement)
            mApi->finalize(statement);
        return code;
    }
    // SQLite numbers parameters from 1, so values[0] goes to the first question mark. A reset
    // keeps old bindings, so a cached statement needs a value for each mark on every run. A failed
    // bind skips the stepping below.
    for (std::size_t i = 0; i < values.size() && code == kSqliteOk; ++i)
    {
        const int index = static_cast<int>(i + 1);
        const SqlValue& value = values[i];
        if (const auto* text = std::get_if<std::string>(&value))
            code = mApi->bind_text(statement, index, text->data(), static_cast<int>(text->size()), kTransient);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            code = mApi->bind_int64(statement, index, static_cast<long long>(*number));
        else if (const auto* real = std::get_if<double>(&value))
            code = mApi->bind_double(statement, index, *real);
        else
            code = mApi->bind_null(statement, index);
    }
    bool threw = false;
    bool rowsSeen = false;
    std::vector<char*> texts;
    std::vector<char*> names;
    for (int attempt = 0; code == kSqliteOk;)
    {
        const int step = mApi->step(statement);
        if (step == kDone)
            break;
        if (step == kRow)
        {
            rowsSeen = true;
            if (!callback && !typed)
                continue;
            const int columns = mApi->column_count(statement);
            if (typed)
            {
                try
                {
                    // A nonzero answer ends the query with kSqliteAbort, as sqlite3_exec would;
                    // the loop condition sees the code after the continue.
                    if (typed(context, Row(*this, statement, columns)) != 0)
                        code = kSqliteAbort;
                }
                catch (...)
                {
                    threw = true;
                    code = kSqliteError;
                }
                continue;
            }
            // A statement's column names are the same on every row (and each call takes the
            // connection's lock): they are read on the first.
            if (names.size() != static_cast<std::size_t>(columns))
            {
                names.resize(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c)
                    names[static_cast<std::size_t>(c)] = const_cast<char*>(mApi->column_name(statement, c));
            }
            // These pointers hold only until the next step, so they are fetched for each row; a
            // NULL value arrives as a null pointer.
            texts.resize(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                texts[static_cast<std::size_t>(c)] =
                    const_cast<char*>(reinterpret_cast<const char*>(mApi->column_text(statement, c)));
            try
            {
                if (callback(context, columns, texts.data(), names.data()) != 0)
                    code = kSqliteAbort;
            }
            catch (...)
            {
                threw = true;
                code = kSqliteError;
            }
            continue;
        }
        // A busy statement is tried again from its start only while it has delivered no row.
        if (step == kSqliteBusy && !rowsSeen && attempt < kMaxBusyRetries)
        {
            ++attempt;
            // The statement has to go back to its start before it is stepped again; its bindings
            // survive the reset.
            mApi->reset(statement);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // Other errors end up here, and so does a busy answer after a row was delivered, since a
        // new start would deliver that row twice.
        code = step;
    }
    std::string error;
    // Read before the reset and the clearing below, whose SQLite calls can replace the
    // connection's message. Aborts and exceptions are codes set in this method, so SQLite has no
    // message for them.
    if (code != kSqliteOk && code != kSqliteAbort && !threw)
        error = mApi->errmsg(mDbHandle);
    // A reset statement holds no lock. Queries with lists of many lengths must not grow the cache
    // without end: it is emptied when full.
    mApi->reset(statement);
    // This statement is still outside the cache, so clearing finalizes the others and leaves it
    // valid for the insertion that follows.
    if (mStatements.size() >= kMaxCachedStatements)
        ClearStatements();
    mStatements.emplace(query, statement);
    if (threw)
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "[execute] PREVIOUS CMD THROW");
    if (code != kSqliteOk)
        LogFailure(code, error, query);
    return code;
}

// Updates the rows that match all keys, or inserts one when there are none. Table and column names
// go into the SQL as they stand, only the values are bound. There must be at least one key, or the
// WHERE would have no condition.
int Database::insertOrUpdate(const std::string& table, const std::vector<std::pair<std::string, SqlValue>>& keys,
                             const std::vector<std::pair<std::string, SqlValue>>& values)
{
    std::string condition;
    SqlValues keyValues;
    for (const auto& [column, value] : keys)
    {
        // The keys bank and name give "bank=? AND name=?", with their values collected in the same
        // order.
        condition += (condition.empty() ? "" : " AND ") + column + "=?";
        keyValues.push_back(value);
    }
    std::uint64_t count = 0;
    execute("SELECT COUNT(*) FROM `" + table + "` WHERE " + condition, keyValues, SingleUnsignedCallback, &count);
    SqlValues bound;
    if (count != 0)
    {
        std::string set;
        for (const auto& [column, value] : values)
        {
            set += (set.empty() ? "" : ", ") + column + "=?";
            bound.push_back(value);
        }
        // Values are bound in the order of the marks: for "SET a=?, b=? WHERE k=?" that is a, b,
        // then k.
        bound.insert(bound.end(), keyValues.begin(), keyValues.end());
        return execute("UPDATE `" + table + "` SET " + set + " WHERE " + condition, bound);
    }
    std::string columns;
    std::string marks;
    // Names, marks and values grow in the same pass, which keeps the three in step: keys first,
    // then the other columns.
    for (const auto* list : {&keys, &values})
        for (const auto& [column, value] : *list)
        {
            columns += (columns.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
            bound.push_back(value);
        }
    // OR REPLACE also deletes an existing row that collides on a unique column outside the keys.
    return execute("INSERT OR REPLACE INTO `" + table + "` (" + columns + ") VALUES (" + marks + ")", bound);
}

// For text placed between single quotes in a query: it's becomes it''s. The surrounding quotes are
// left to the caller.
std::string Database::EscapeString(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

int Database::Checkpoint(int mode)
{
    if (!mFunctionsLoaded || !mDbHandle)
        return kDatabaseUnloaded;
    // The null name means all attached databases. The call bypasses Exec, so a failure is neither
    // logged, retried nor stored as the last error.
    return mApi->wal_checkpoint_v2(mDbHandle, nullptr, mode, nullptr, nullptr);
}

// ------------------------------------------------------------------------------------- transactions

DatabaseTransaction::DatabaseTransaction(Database& database)
    : mDatabase(&database)
{
    // Immediate: a writer that only later asks for the write lock could meet a snapshot another
    // connection has already moved past, and no busy wait would help it.
    mDatabase->execute("BEGIN IMMEDIATE");
}

// Leaving the scope without Commit, by a return or an exception, takes the changes back. The
// Database must outlive this object.
DatabaseTransaction::~DatabaseTransaction()
{
    if (!mCommitted)
        mDatabase->execute("ROLLBACK");
}

int DatabaseTransaction::Commit()
{
    // Keeps the destructor from sending a ROLLBACK; the caller learns from the returned code
    // whether the COMMIT succeeded.
    mCommitted = true;
    return mDatabase->execute("COMMIT");
}

} // namespace Velquin::JuceVelquinLib
