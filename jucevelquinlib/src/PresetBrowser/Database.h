#pragma once
// One connection to one SQLite file, through the system's SQLite library loaded at run time. Statements
// run with row callbacks of the sqlite3_exec form; values are bound to "?" placeholders, never pasted.
// A busy statement is retried; failures are logged on channel "database" and answered as result codes.
// Thread: one thread at a time per connection; each thread that writes opens its own Database.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "basictools/SysPaths.h"

namespace Velquin::JuceVelquinLib {

inline constexpr char kSQLiteLibraryName[] = "libsqlite3.so.0";

// The code every statement answers while the library is not loaded.
inline constexpr int kDatabaseUnloaded = 57005;
inline constexpr int kSqliteOk = 0;
inline constexpr int kSqliteError = 1;
inline constexpr int kSqliteAbort = 4;
inline constexpr int kSqliteBusy = 5;
inline constexpr int kSqliteInterrupt = 9;
inline constexpr int kSqliteLocked = 6;
inline constexpr int kSqliteReadOnly = 8;
inline constexpr int kSqliteIoError = 10;
inline constexpr int kSqliteCorrupt = 11;
inline constexpr int kSqliteCantOpen = 14;
inline constexpr int kSqliteNotADatabase = 26;
inline constexpr int kCheckpointPassive = 0;
inline constexpr int kCheckpointFull = 1;

// Row callback: context, column count, column texts (NULL columns are null pointers), column names.
using RowCallback = int (*)(void* context, int columns, char** values, char** names);

// The text becomes the value of a one-column row; other rows are ignored.
int SingleStringCallback(void* context, int columns, char** values, char** names);
// Every non-NULL column is appended to a std::vector<std::string>.
int StringListCallback(void* context, int columns, char** values, char** names);
// A one-column row's value, base 10, at most 32 bits, into a std::uint64_t.
int SingleUnsignedCallback(void* context, int columns, char** values, char** names);

class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, const std::string& message)
        : std::runtime_error(message)
        , mCode(code)
    {
    }
    int GetCode() const { return mCode; }

private:
    int mCode;
};

struct SqlNull
{
};
using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string>;
using SqlValues = std::vector<SqlValue>;

// What a connection checks of its file right after opening; a file SQLite calls damaged is set aside.
enum class IntegrityCheck
{
    None,
    // The header, the schema and both ends of every table and index: a few pages, whatever the file's
    // size. The whole file is left to a full check off the calling thread (RunIntegrityCheck).
    Probe,
    Full, // PRAGMA integrity_check: every page of the file
};

class Database
{
public:
    // libraryName: the SQLite library, by soname or path. checkIntegrity: run the full integrity check after
    // opening (a second connection of the same owner leaves it to the first). Throws DatabaseError when
    // the file cannot be opened or created.
    explicit Database(const std::string& path, const std::string& libraryName = kSQLiteLibraryName,
                      bool checkIntegrity = true);
    Database(const std::string& path, const std::string& libraryName, IntegrityCheck check);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void openDatabase(const std::string& path, std::int32_t busyTimeout);
    // Closes the connection, moves the file and its "-wal" and "-shm" aside, opens an empty file.
    void ReCreateDatabase();
    // Where the last ReCreateDatabase put the old file; empty when none was moved aside.
    const std::string& GetSetAsidePath() const { return mSetAsidePath; }

    int execute(const std::string& query, RowCallback callback = nullptr, void* context = nullptr);
    int execute(const std::string& query, std::string& text);
    // The values are bound to the query's "?" placeholders in order.
    int execute(const std::string& query, const SqlValues& values, RowCallback callback = nullptr,
                void* context = nullptr);
    int execute(const std::string& query, const SqlValues& values, std::string& text);

    // A row of a statement, each column read in the type asked (a number is not made a text and read
    // back). Valid during the callback only.
    class Row
    {
    public:
        int Columns() const { return mColumns; }
        std::int64_t Integer(int column) const; // 0 for NULL
        std::string_view Text(int column) const; // empty for NULL
    private:
        friend class Database;
        Row(const Database& database, void* statement, int columns)
            : mDatabase(database)
            , mStatement(statement)
            , mColumns(columns)
        {
        }
        const Database& mDatabase;
        void* mStatement;
        int mColumns;
    };
    // As execute, with each row handed over typed; a non-zero answer stops the statement.
    using TypedRowCallback = int (*)(void* context, const Row& row);
    int executeRows(const std::string& query, const SqlValues& values, TypedRowCallback callback, void* context);

    // keys and values: (column, value). Table and column names are the program's own.
    int insertOrUpdate(const std::string& table, const std::vector<std::pair<std::string, SqlValue>>& keys,
                       const std::vector<std::pair<std::string, SqlValue>>& values);

    // Doubles every single quote, for the few texts that must stay literal SQL.
    static std::string EscapeString(const std::string& text);

    // True when SQLite calls the file damaged: by a statement's result code, or by a check's answer.
    static bool IsDamage(int code, const std::string& checkAnswer = "ok");
    // PRAGMA integrity_check; false only when SQLite calls the file damaged (busy, locked, interrupted
    // or unloaded answer true). answer: the check's text or the failure's. quiet: nothing is logged, for a
    // check on a thread of its own that may be interrupted at any time.
    bool RunIntegrityCheck(std::string& answer, bool quiet = false);
    // The header, the schema and both ends of every table and index; false when SQLite calls them damaged.
    bool ProbeIntegrity(std::string& answer);
    // Stops the connection's running statement at its next step; any thread may call it.
    void Interrupt();
    // Statements stopped on purpose (Interrupt, or a row callback's non-zero answer) are no failures: not
    // logged. Off by default.
    void SetStopsQuiet(bool quiet) { mStopsQuiet = quiet; }

    // sqlite3_wal_checkpoint_v2 on every database of the connection; the result code.
    int Checkpoint(int mode);
    bool IsLoaded() const { return mFunctionsLoaded; }
    bool IsOpen() const { return mDbHandle != nullptr; }
    // A transaction is open (BEGIN without its COMMIT or ROLLBACK): other connections do not see its writes.
    bool InTransaction() const;
    // How many times a file was opened on this connection (ReCreateDatabase opens another).
    std::uint64_t GetOpenings() const { return mOpenings; }
    // The code and SQLite's text of the last statement that failed on this connection.
    int GetLastErrorCode() const { return mLastErrorCode; }
    const std::string& GetLastErrorText() const { return mLastErrorText; }
    const std::string& GetPath() const { return mDbPath; }

private:
    struct Api;
    int Exec(const std::string& query, RowCallback callback, void* context);
    int Run(const std::string& query, const SqlValues& values, RowCallback callback, void* context,
            TypedRowCallback typed = nullptr);
    void LogFailure(int code, const std::string& text, const std::string& query);
    void Close();
    void ClearStatements();

    Api* mApi = nullptr;
    std::unordered_map<std::string, void*> mStatements; // prepared, by query text
    DynamicLibrary mSharedSQLite;
    void* mDbHandle = nullptr;
    std::string mDbPath;
    std::string mSetAsidePath;
    std::string mLastErrorText;
    int mLastErrorCode = kSqliteOk;
    bool mStopsQuiet = false;
    std::int32_t mBusyTimeout = 1000;
    std::uint64_t mOpenings = 0;
    bool mFunctionsLoaded = false;
};

// BEGIN IMMEDIATE at construction, ROLLBACK at destruction unless committed.
class DatabaseTransaction
{
public:
    explicit DatabaseTransaction(Database& database);
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;
    int Commit();

private:
    Database* mDatabase;
    bool mCommitted = false;
};

} // namespace Velquin::JuceVelquinLib
