#include "jucevelquinlib/src/PresetBrowser/SearchIndex.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <array>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// Raised whenever the index file's tables or their texts change meaning: an older file is rebuilt.
constexpr int kIndexVersion = 1;

const std::string kTags = "(SELECT group_concat(ta.name, char(10)) FROM main.Preset_Tags pt INNER JOIN main.Tags ta "
                          "ON ta.key_id = pt.tag_key WHERE pt.preset_key = pi.key_id)";
// What the index was built from, per preset: a changed stamp rebuilds the preset's entry.
const std::string kStamp = "pi.name || char(31) || pi.comment || char(31) || COALESCE(" + kTags + ", '')";

const std::array<const char*, 4> kSchema = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS search.Preset_Search USING fts5(name, comment, tags, tokenize = 'trigram')",
    "CREATE TABLE IF NOT EXISTS search.Preset_Stamp (key_id INTEGER PRIMARY KEY, stamp TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS search.Index_State (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TEMP TABLE IF NOT EXISTS Search_Changed (key_id INTEGER PRIMARY KEY, stamp TEXT)",
};

// The presets whose entries differ from the catalogue: gone ones (no stamp) and new or changed ones.
const std::array<std::string, 3> kFindChanges = {
    "DELETE FROM temp.Search_Changed",
    "INSERT INTO temp.Search_Changed (key_id) SELECT s.key_id FROM search.Preset_Stamp s WHERE NOT EXISTS (SELECT 1 "
    "FROM main.Preset_Id pi WHERE pi.key_id = s.key_id)",
    "INSERT OR REPLACE INTO temp.Search_Changed (key_id, stamp) SELECT c.key_id, c.stamp FROM (SELECT pi.key_id AS "
    "key_id, " + kStamp + " AS stamp FROM main.Preset_Id pi) c WHERE c.stamp IS NOT (SELECT s.stamp FROM "
    "search.Preset_Stamp s WHERE s.key_id = c.key_id)",
};

// One batch of changes applied, in a transaction of its own: another instance's writes to the shared file,
// which take this file's lock too, never wait long for a large rebuild.
constexpr int kBatchRows = 2000;
const std::string kBatch = "SELECT key_id FROM temp.Search_Changed ORDER BY key_id LIMIT " + std::to_string(kBatchRows);
const std::array<std::string, 5> kApplyBatch = {
    "DELETE FROM search.Preset_Search WHERE rowid IN (" + kBatch + ")",
    "DELETE FROM search.Preset_Stamp WHERE key_id IN (" + kBatch + ")",
    std::string("INSERT INTO search.Preset_Search (rowid, name, comment, tags) SELECT pi.key_id, ") +
        kFoldFunctionName + "(pi.name), " + kFoldFunctionName + "(pi.comment), COALESCE(" + kFoldFunctionName +
        "(" + kTags + "), '') FROM main.Preset_Id pi INNER JOIN temp.Search_Changed c ON c.key_id = pi.key_id WHERE "
        "c.stamp IS NOT NULL AND c.key_id IN (" + kBatch + ")",
    "INSERT INTO search.Preset_Stamp (key_id, stamp) SELECT key_id, stamp FROM temp.Search_Changed WHERE stamp IS "
    "NOT NULL AND key_id IN (" + kBatch + ")",
    "DELETE FROM temp.Search_Changed WHERE key_id IN (" + kBatch + ")",
};

// The catalogue as the index last saw it, read without a pass over the presets: this program's count of
// text edits, and the newest keys of presets, tag links and tags (which any writer's inserts move).
const std::string kCatalogueStamp = std::string("SELECT COALESCE((SELECT value FROM main.Status WHERE name = '") +
                                    kStatusTextEdits +
                                    "'), '') || '/' || COALESCE((SELECT max(key_id) FROM main.Preset_Id), 0) || '/' || "
                                    "COALESCE((SELECT max(key_id) FROM main.Preset_Tags), 0) || '/' || "
                                    "COALESCE((SELECT max(key_id) FROM main.Tags), 0)";
const char* const kStoredStamp = "SELECT value FROM search.Index_State WHERE name = 'catalogue'";
const char* const kStoreStamp = "INSERT OR REPLACE INTO search.Index_State (name, value) VALUES ('catalogue', ?)";

bool Unreadable(int code)
{
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

} // namespace

std::string SearchIndex::PathFor(const std::string& cataloguePath)
{
    fs::path path(cataloguePath);
    return (path.parent_path() / (path.stem().string() + "-search.db3")).string();
}

void SearchIndex::RemoveFromCatalogue(Database& database)
{
    std::uint64_t found = 0;
    database.execute("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'Preset\\_Search%' ESCAPE '\\'",
                     SingleUnsignedCallback, &found);
    if (found == 0)
        return;
    CLog::Log(LogChannel::kDatabase, CLog::kNotice, "Moving the search index out of the catalogue");
    DatabaseTransaction transaction(database);
    for (const char* trigger : {"Preset_Search_Insert", "Preset_Search_Update", "Preset_Search_Delete",
                                "Preset_Search_Tag_Insert", "Preset_Search_Tag_Delete", "Preset_Search_Tag_Update",
                                "Preset_Search_Tag_Rename"})
        database.execute(std::string("DROP TRIGGER IF EXISTS main.") + trigger);
    database.execute("DROP TABLE IF EXISTS main.Preset_Search");
    transaction.Commit();
}

std::string CatalogueChanges::Mark()
{
    std::string version;
    mDatabase.execute("PRAGMA main.data_version", version);
    return version + "/" + std::to_string(TotalChanges() - mDerived);
}

std::int64_t CatalogueChanges::TotalChanges()
{
    std::string changes;
    mDatabase.execute("SELECT total_changes()", changes);
    return std::strtoll(changes.c_str(), nullptr, 10);
}

bool SearchIndex::Attach(Database& database, CatalogueChanges& changes, const std::string& cataloguePath)
{
    mDatabase = &database;
    mChanges = &changes;
    mPath = PathFor(cataloguePath);
    mCheckedMark.clear();
    const int attached = database.execute("ATTACH DATABASE ? AS search", SqlValues{mPath});
    if (Unreadable(attached))
        return Recreate();
    mAttached = attached == kSqliteOk;
    if (!mAttached)
        return false;
    std::string version;
    const int code = database.execute("PRAGMA search.user_version", version);
    const bool fresh = code == kSqliteOk && version == "0";
    if (Unreadable(code) || (code == kSqliteOk && !fresh && version != std::to_string(kIndexVersion)))
        return Recreate();
    if (code != kSqliteOk || !CreateSchema() ||
        (fresh && database.execute("PRAGMA search.user_version = " + std::to_string(kIndexVersion)) != kSqliteOk))
    {
        CLog::Log(LogChannel::kDatabase, CLog::kWarning, "No search index; searches scan the presets");
        return mAttached = false;
    }
    return true;
}

bool SearchIndex::CreateSchema()
{
    mDatabase->execute("PRAGMA search.journal_mode=WAL");
    for (const char* statement : kSchema)
        if (mDatabase->execute(statement) != kSqliteOk)
            return false;
    return true;
}

bool SearchIndex::Recreate()
{
    CLog::Log(LogChannel::kDatabase, CLog::kWarning, "Rebuilding the search index ", mPath);
    mDatabase->execute("DETACH DATABASE search");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    {
        std::error_code ignored;
        fs::remove(mPath + suffix, ignored);
    }
    mCheckedMark.clear();
    mAttached = mDatabase->execute("ATTACH DATABASE ? AS search", SqlValues{mPath}) == kSqliteOk && CreateSchema() &&
                mDatabase->execute("PRAGMA search.user_version = " + std::to_string(kIndexVersion)) == kSqliteOk;
    if (!mAttached)
        CLog::Log(LogChannel::kDatabase, CLog::kWarning, "No search index; searches scan the presets");
    return mAttached;
}

int SearchIndex::RunAll(const std::string* first, const std::string* last)
{
    int code = mDatabase->execute("BEGIN");
    for (; first != last && code == kSqliteOk; ++first)
        code = mDatabase->execute(*first);
    if (code == kSqliteOk)
        code = mDatabase->execute("COMMIT");
    if (code != kSqliteOk)
        mDatabase->execute("ROLLBACK");
    return code;
}

bool SearchIndex::Refresh(const std::atomic<bool>* cancel)
{
    if (!mAttached)
        return false;
    // Taken before the refresh reads: a commit during it is looked at next time.
    const std::string mark = mChanges->Mark();
    if (mark == mCheckedMark)
        return true;
    // The first look after opening compares stamps; later, any other connection's commit is looked at row
    // by row, since a writer that knows nothing of the index may have changed any text.
    std::string stamp;
    const bool stamped = mDatabase->execute(kCatalogueStamp, stamp) == kSqliteOk;
    if (stamped && mCheckedMark.empty())
    {
        std::string stored;
        if (mDatabase->execute(kStoredStamp, stored) == kSqliteOk && stored == stamp)
        {
            mCheckedMark = mark;
            return true;
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        int code = mChanges->Derive([&] { return RunAll(kFindChanges.data(), kFindChanges.data() + kFindChanges.size()); });
        std::string left = code == kSqliteOk ? "1" : "0";
        while (code == kSqliteOk && left != "0")
        {
            if (cancel && cancel->load())
                return false;
            code = mChanges->Derive([&] { return RunAll(kApplyBatch.data(), kApplyBatch.data() + kApplyBatch.size()); });
            mDatabase->execute("SELECT COUNT(*) FROM temp.Search_Changed", left);
        }
        if (code == kSqliteOk)
        {
            if (stamped)
                mChanges->Derive([&] { return mDatabase->execute(kStoreStamp, SqlValues{stamp}); });
            mCheckedMark = mark;
            return true;
        }
        // Another instance refreshing the same file answers busy: this search scans.
        if (!Unreadable(code) || !Recreate())
            return false;
    }
    return false;
}

} // namespace Velquin::JuceVelquinLib
