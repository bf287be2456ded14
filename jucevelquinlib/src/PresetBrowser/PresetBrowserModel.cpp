/*
 * Opens the preset catalogue, brings its file to a usable state and keeps the browser's result
 * rows with the row the user asked for. SetUpFile does the opening work in a fixed order and runs
 * again after a rebuild. A full integrity check runs on its own connection and thread, and its
 * result reaches the model's state when PollFileCheck is called. The Status methods take an
 * optional connection so that another thread need not share the model's. A requested row is held
 * as an index, or as a preset key while the rows are replaced.
 */
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"

#include <chrono>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

namespace {

// Fills the pair behind context from a (value, timestamp) row. A NULL column becomes empty text or
// 0, because neither std::string nor strtoull accepts a null pointer.
int StatusRowCallback(void* context, int columns, char** values, char**)
{
    if (columns != 2)
        return 0;
    auto* row = static_cast<std::pair<std::string, std::uint64_t>*>(context);
    row->first = values[0] ? values[0] : "";
    row->second = values[1] ? std::strtoull(values[1], nullptr, 10) : 0;
    return 0;
}

} // namespace

PresetBrowserModel::PresetBrowserModel(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                                       const std::string& libraryName, DatabaseClock clock)
    : mDatabase(databasePath, libraryName, IntegrityCheck::Probe)
    , mDatabasePath(databasePath)
    , mLibraryName(libraryName)
    , mInstrumentNames(instrumentNames)
    , mChanges(mDatabase)
    , mRandomEngine(std::random_device{}())
    , mClock(clock ? std::move(clock) : DatabaseClock([] { return GetCurrentTimeInSeconds(); }))
{
    SetUpFile();
    mRows.reserve(10000);
}

PresetBrowserModel::~PresetBrowserModel()
{
    // The worker uses mCheckConnection through a raw pointer. The future's own destructor would
    // also wait, but for the whole check; interrupting it first keeps closing short.
    StopFileCheck();
}

void PresetBrowserModel::SetUpFile()
{
    std::string versionText;
    const int versionRead = mDatabase.execute("PRAGMA user_version", versionText);
    const long long version = versionText.empty() ? 0 : std::strtoll(versionText.c_str(), nullptr, 10);
    // A version that could not be read says nothing about the file: it is neither replaced nor stamped.
    if (version < kDatabaseVersion && (versionRead == kSqliteOk || !mDatabase.IsLoaded()))
    {
        // SQLite gives a new file user_version 0, so 0 is only stamped, while a file at 12, say,
        // is replaced first. The stamp comes after the replacement because it must land in the new
        // file.
        if (version != 0)
            mDatabase.ReCreateDatabase();
        mDatabase.execute("PRAGMA user_version = " + std::to_string(kDatabaseVersion));
    }
    std::uint64_t tables = 0;
    const int counted = mDatabase.execute(kCountTablesQuery, SingleUnsignedCallback, &tables);
    // A file that cannot be read gets no tables either: its own may be there.
    if (tables == 0 && (counted == kSqliteOk || !mDatabase.IsLoaded()))
    {
        CreateTables();
        // A damaged or older file was set aside: what only it held is not lost with it.
        if (!mDatabase.GetSetAsidePath().empty())
            CarryOverUserData(mDatabase.GetSetAsidePath());
    }
    SearchIndex::RemoveFromCatalogue(mDatabase);
    mHasSearchIndex = mSearchIndex.Attach(mDatabase, mChanges, mDatabasePath);
    // Needs the Instruments table, so it follows table creation. Recording starts from an empty
    // key list, so a second pass after a rebuild does not double the keys.
    AddInstruments(mInstrumentNames, true);
    CheckSchema();
}

void PresetBrowserModel::StartFileCheck()
{
    // The state never returns to NotStarted, so later calls do nothing, even after a rebuild.
    if (mFileCheckState != FileCheck::NotStarted || !mDatabase.IsLoaded())
        return;
    try
    {
        mCheckConnection = std::make_unique<Database>(mDatabasePath, mLibraryName, IntegrityCheck::None);
    }
    catch (const DatabaseError& e)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kWarning, "The preset catalogue's check cannot open it: ", e.what());
        // A check that cannot open the file proves no damage, so it must not lead to a rebuild.
        mFileCheckState = FileCheck::Ok;
        return;
    }
    mFileCheckState = FileCheck::Running;
    Database* connection = mCheckConnection.get();
    // The async policy is required: a deferred task never reports ready, and the loop in
    // StopFileCheck would not end. The lambda captures the connection alone, so the thread touches
    // no model state.
    mFileCheck = std::async(std::launch::async, [connection] {
        std::string answer;
        const bool sound = connection->RunIntegrityCheck(answer, true);
        return std::make_pair(sound, answer);
    });
}

FileCheck PresetBrowserModel::PollFileCheck()
{
    if (mFileCheckState == FileCheck::Running &&
        mFileCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    {
        // get() empties the future, so it may run once; leaving Running guards against a second
        // call. It also comes before the connection is released, when the worker is done with it.
        const auto [sound, answer] = mFileCheck.get();
        mFileCheckState = sound ? FileCheck::Ok : FileCheck::Damaged;
        if (!sound)
            CLog::Log(LogChannel::kDatabase, CLog::kError, "The database is damaged (", answer, "): ", mDatabasePath);
        mCheckConnection.reset();
    }
    return mFileCheckState;
}

void PresetBrowserModel::StopFileCheck()
{
    // The future is invalid when no check was started or PollFileCheck already took its result.
    if (!mFileCheck.valid())
        return;
    // The check may not have begun its statement when first interrupted.
    while (mFileCheck.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        mCheckConnection->Interrupt();
    mFileCheck.get();
    mCheckConnection.reset();
}

void PresetBrowserModel::RebuildDamagedFile()
{
    // The check's connection must be closed before the file is replaced. Once PollFileCheck has
    // answered Damaged, this returns at once.
    StopFileCheck();
    mDatabase.ReCreateDatabase();
    SetUpFile();
}

void PresetBrowserModel::CreateTables()
{
    DatabaseTransaction transaction(mDatabase);
    for (const auto& [table, statement] : kCreateTableStatements)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "Creating table ", table, " : ");
        mDatabase.execute(statement);
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, "-> success");
    }
    transaction.Commit();
}

void PresetBrowserModel::AddInstruments(const std::vector<std::string>& instrumentNames, bool record)
{
    // Cleared before the test for an empty list, so recording no names leaves no keys from an
    // earlier call.
    if (record)
        mInstrumentKeyIds.clear();
    if (instrumentNames.empty())
        return;
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "Adding Instruments : ");
    for (const std::string& name : instrumentNames)
    {
        // The display name is tried first, then the other product name; index 0 means neither
        // matched, and the name is skipped.
        int index = GetProductIndexFromDisplayName(name);
        if (index == 0)
            index = GetProductIndexFromName(name);
        if (index == 0)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kNotice, "No valid instrument id found for instrument: ", name);
            continue;
        }
        // The bound keeps the product lookups in range. An index at or past kProductCount gets
        // version 0 and ends in the throw below, after earlier names were already handled.
        const std::int32_t version = index < kProductCount ? GetProductMajorVersion(index) : 0;
        const std::int32_t category = index < kProductCount ? GetProductCategory(index) : 0;
        if (name.empty())
            VTHROW("ERROR: Instrument name is not defined");
        if (version == 0)
            VTHROW("ERROR: Instrument major version will never be 0");
        // Every editor open comes here: a row already as it should be is left alone, so that opening the
        // catalogue writes nothing to the shared file.
        mDatabase.execute("INSERT INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT(key_id) DO UPDATE SET name = excluded.name, version = excluded.version, "
                          "category_id = excluded.category_id WHERE name IS NOT excluded.name OR version IS NOT "
                          "excluded.version OR category_id IS NOT excluded.category_id",
                          {std::int64_t{index}, name, std::to_string(version), std::int64_t{category}});
        // Recorded whether or not the row needed writing. A name listed twice gives one table row
        // but two entries here.
        if (record)
            mInstrumentKeyIds.push_back(std::to_string(index));
    }
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "-> success");
}

int PresetBrowserModel::SetStatus(const std::string& name, const std::string& value, Database* database)
{
    Database& db = database ? *database : mDatabase;
    return db.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                      {name, value, std::to_string(mClock())});
}

int PresetBrowserModel::CountTextEdit(Database* database)
{
    // The increment happens inside one statement, so two connections cannot both read 7 and both
    // write 8. The first edit inserts '1'.
    Database& db = database ? *database : mDatabase;
    return db.execute("INSERT INTO Status (name, value, timestamp) VALUES (?, '1', ?) ON CONFLICT(name) DO UPDATE SET "
                      "value = CAST(CAST(value AS INTEGER) + 1 AS TEXT), timestamp = excluded.timestamp",
                      {std::string(kStatusTextEdits), std::to_string(mClock())});
}

int PresetBrowserModel::GetStatus(const std::string& name, std::string& value, std::uint64_t& timestamp,
                                  Database* database)
{
    Database& db = database ? *database : mDatabase;
    // These defaults are the answer when no row matches: empty text and timestamp 0 with a success
    // code. The caller's earlier values are overwritten either way.
    std::pair<std::string, std::uint64_t> row{"", 0};
    const int code = db.execute("SELECT value,timestamp FROM Status WHERE name = ?", {name}, StatusRowCallback, &row);
    value = row.first;
    timestamp = row.second;
    return code;
}

// value goes in as the new text and comes out as the old one. With "idle" stored at 500 and "busy"
// passed in, the row becomes "busy" and the caller gets "idle" and 500.
int PresetBrowserModel::TryBeginDBUpdate(std::string& value, std::uint64_t& timestamp, Database* database)
{
    Database& db = database ? *database : mDatabase;
    // Both checkpoints stand outside the transaction, since SQLite refuses one on a connection
    // that has a write transaction open.
    db.Checkpoint(kCheckpointFull);
    DatabaseTransaction transaction(db);
    std::string previous;
    const int read = GetStatus(kStatusDBUpdate, previous, timestamp, &db);
    if (read != kSqliteOk)
    {
        // Nothing has been written, and value still holds the caller's text.
        transaction.Commit();
        return read;
    }
    const int written = SetStatus(kStatusDBUpdate, value, &db);
    // Must follow SetStatus, which still needs the new text in value.
    value = previous;
    transaction.Commit();
    db.Checkpoint(kCheckpointFull);
    return written;
}

void PresetBrowserModel::ClearRows()
{
    TakeRows();
}

std::vector<PresetRow> PresetBrowserModel::TakeRows()
{
    // The request a click or a step made stays: the refresh only moves its row.
    if (mPendingRow >= 0 && static_cast<std::size_t>(mPendingRow) < mRows.size())
        mPendingKeyId = mRows[static_cast<std::size_t>(mPendingRow)].mKeyId;
    // The key has to be read before this move empties the rows. A pending row 2 with key 70
    // becomes index -1 and key 70; a key kept from an earlier refresh stays as it is.
    std::vector<PresetRow> rows = std::move(mRows);
    mRows.clear();
    mPendingRow = -1;
    return rows;
}

std::int32_t PresetBrowserModel::FindPendingRow(bool& dropped) const
{
    dropped = false;
    // An index is set only for the present rows, so it wins over a key. One outside the rows gives
    // -1 without counting as dropped.
    if (mPendingRow >= 0)
        return static_cast<std::size_t>(mPendingRow) < mRows.size() ? mPendingRow : -1;
    if (mPendingKeyId == 0)
        return -1;
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mKeyId == mPendingKeyId)
            return static_cast<std::int32_t>(i);
    // The key stays set, so later calls report the drop again until ClearPendingRow or a new
    // selection.
    dropped = true;
    return -1;
}

void PresetBrowserModel::ClearPendingRow()
{
    mPendingRow = -1;
    mPendingKeyId = 0;
}

std::pair<std::string, std::string> PresetBrowserModel::SelectRow(std::int32_t index)
{
    // An index outside the rows leaves an earlier request pending.
    if (index < 0 || static_cast<std::size_t>(index) >= mRows.size())
        return {};
    mPendingRow = index;
    // The index now names the request, so a key left from an older one is discarded.
    mPendingKeyId = 0;
    const PresetRow& row = mRows[static_cast<std::size_t>(index)];
    return {GetProductName(row.mId.mInstrument), row.mId.mName};
}

void PresetBrowserModel::SetSelectedPreset(const PresetDataId& id, const std::string& path, std::int32_t row)
{
    // An incomplete preset changes nothing, and a pending request survives it.
    if (id.mInstrument == 0 || path.empty())
        return;
    mCurrentPresetId = id;
    mCurrentPresetPath = path;
    mCurrentRow = row;
    // The selection settles the request, so a later refresh has no row to find again.
    ClearPendingRow();
}

} // namespace Velquin::JuceVelquinLib
