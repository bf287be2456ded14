// What the catalogue tells the user when it cannot work, and what a rebuilt catalogue keeps of the file
// it replaced.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserModel.h"

#include "basictools/Log.h"

#include <algorithm>
#include <optional>

namespace Velquin::JuceVelquinLib {

namespace {

// Every table and column the browser reads or writes; one statement, so that one prepare checks them all.
const char* const kSchemaProbe =
    "SELECT 1 FROM (SELECT name, value, timestamp FROM Status LIMIT 0), "
    "(SELECT key_id, name, type, instrument_key, sound_designer, rating, pack, comment, file_path, time_last_save, "
    "favorite, instrument_variation_key_id, featured_idx, mode, instrument_key_part1, instrument_key_part2, "
    "instrument_variation_part1_key_id, instrument_variation_part2_key_id, hide_in_browser, sample_duration "
    "FROM Preset_Id LIMIT 0), "
    "(SELECT key_id, name, factory FROM Packs LIMIT 0), (SELECT key_id, name FROM Types LIMIT 0), "
    "(SELECT key_id, name FROM Sound_Designers LIMIT 0), (SELECT key_id, name FROM Characteristics LIMIT 0), "
    "(SELECT key_id, name FROM Tags LIMIT 0), (SELECT key_id, name, version, category_id FROM Instruments LIMIT 0), "
    "(SELECT key_id, name, variation_idx, instrument_id FROM Variations LIMIT 0), "
    "(SELECT preset_key, characteristic_key FROM Preset_Characteristics LIMIT 0), "
    "(SELECT preset_key, tag_key FROM Preset_Tags LIMIT 0), (SELECT preset_key, name, value FROM Preset_Metadata "
    "LIMIT 0), (SELECT featured_idx, instrument_key, preset_key FROM Featured LIMIT 0), "
    "(SELECT key_id, name, idx, instrument_id, factory FROM Playlists LIMIT 0), "
    "(SELECT key_id, preset_key, playlist_key, idx FROM Preset_Playlists LIMIT 0)";

// The tables a rebuilt catalogue takes over, keys and all: the user's ratings, favourites and playlists,
// and the rows they point to. Status is the instances' own; the recommendation tables hold blobs this
// program never reads.
const char* const kCarriedTables[] = {"Instruments", "Packs", "Types", "Sound_Designers", "Characteristics",
                                      "Tags", "Variations", "Preset_Id", "Preset_Characteristics", "Preset_Tags",
                                      "Preset_Metadata", "Featured", "Playlists", "Preset_Playlists"};

using CopiedRow = std::vector<std::optional<std::string>>;

int CopiedRowCallback(void* context, int columns, char** values, char**)
{
    CopiedRow row;
    for (int i = 0; i < columns; ++i)
        row.push_back(values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
    static_cast<std::vector<CopiedRow>*>(context)->push_back(std::move(row));
    return 0;
}

std::vector<std::string> ColumnsOf(Database& db, const std::string& table, const char* schema)
{
    std::vector<std::string> names;
    db.execute("SELECT name FROM pragma_table_info(?, ?)", {table, std::string(schema)}, StringListCallback, &names);
    return names;
}

std::string Describe(CatalogueProblem problem, const std::string& path, const std::string& text)
{
    switch (problem)
    {
    case CatalogueProblem::None: return std::string();
    case CatalogueProblem::NoLibrary: return "The preset catalogue cannot be opened: SQLite could not be loaded";
    case CatalogueProblem::ForeignSchema:
        return "The preset catalogue " + path + " holds tables this version does not know (" + text + ")";
    case CatalogueProblem::CannotWrite:
        return "The preset catalogue " + path + " cannot be written (" + text + "): is its folder read-only?";
    case CatalogueProblem::Busy:
        return "The preset catalogue " + path + " is locked by another program (" + text + ")";
    case CatalogueProblem::Failed: break;
    }
    return "The preset catalogue " + path + " failed (" + text + ")";
}

} // namespace

CatalogueProblem ClassifyDatabaseFailure(int code)
{
    switch (code)
    {
    case kSqliteOk: return CatalogueProblem::None;
    case kDatabaseUnloaded: return CatalogueProblem::NoLibrary;
    case kSqliteError: return CatalogueProblem::ForeignSchema; // no such table or column
    case kSqliteReadOnly:
    case kSqliteCantOpen:
    case kSqliteIoError: return CatalogueProblem::CannotWrite;
    case kSqliteBusy:
    case kSqliteLocked: return CatalogueProblem::Busy;
    default: return CatalogueProblem::Failed;
    }
}

void PresetBrowserModel::SetCatalogueStatus(CatalogueProblem problem, int code, const std::string& message)
{
    if (mStatus.mProblem == problem && mStatus.mMessage == message)
        return;
    mStatus = {problem, code, message};
    if (problem != CatalogueProblem::None)
        CLog::Log(LogChannel::kDatabase, CLog::kWarning, message);
}

void PresetBrowserModel::ReportFailure(int code)
{
    const CatalogueProblem problem = ClassifyDatabaseFailure(code);
    SetCatalogueStatus(problem, code, Describe(problem, mDatabasePath, mDatabase.GetLastErrorText()));
}

void PresetBrowserModel::ClearFailure(CatalogueProblem problem)
{
    if (mStatus.mProblem == problem)
        SetCatalogueStatus(CatalogueProblem::None, kSqliteOk, std::string());
}

void PresetBrowserModel::CheckSchema()
{
    if (!mDatabase.IsLoaded())
    {
        ReportFailure(kDatabaseUnloaded);
        return;
    }
    const int code = mDatabase.execute(kSchemaProbe);
    if (code != kSqliteOk)
        ReportFailure(code);
}

void PresetBrowserModel::CarryOverUserData(const std::string& asidePath)
{
    Database& db = mDatabase;
    if (db.execute("ATTACH DATABASE ? AS carried", {asidePath}) != kSqliteOk)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kWarning, "Nothing could be read from the set-aside catalogue ", asidePath);
        return;
    }
    // Everything is read before anything is written: a read that meets the damage leaves the damaged file's
    // pager failing, and no transaction that spans it could commit.
    struct CarriedTable
    {
        std::string mInsert;
        std::vector<CopiedRow> mRows;
    };
    std::vector<CarriedTable> carried;
    std::size_t presets = 0;
    std::size_t entries = 0;
    for (const char* name : kCarriedTables)
    {
        const std::string table = name;
        // The columns both files know; an older file may lack some, and the new one's defaults fill them.
        const std::vector<std::string> old = ColumnsOf(db, table, "carried");
        std::string list;
        std::string marks;
        for (const std::string& column : ColumnsOf(db, table, "main"))
            if (std::find(old.begin(), old.end(), column) != old.end())
            {
                list += (list.empty() ? "`" : ", `") + column + "`";
                marks += marks.empty() ? "?" : ", ?";
            }
        if (list.empty())
            continue;
        // A damaged file gives what it still can: the rows read before a failure are kept.
        CarriedTable rows{"INSERT OR IGNORE INTO main.`" + table + "` (" + list + ") VALUES (" + marks + ")", {}};
        db.execute("SELECT " + list + " FROM carried.`" + table + "`", CopiedRowCallback, &rows.mRows);
        if (table == "Preset_Id")
            presets = rows.mRows.size();
        if (table == "Preset_Playlists")
            entries = rows.mRows.size();
        carried.push_back(std::move(rows));
    }
    db.execute("DETACH DATABASE carried");
    {
        DatabaseTransaction transaction(db);
        for (const CarriedTable& table : carried)
            for (const CopiedRow& row : table.mRows)
            {
                SqlValues values;
                for (const std::optional<std::string>& value : row)
                    values.push_back(value ? SqlValue(*value) : SqlValue(SqlNull{}));
                db.execute(table.mInsert, values);
            }
        // The carried rows may be older than their files: the next scan reads every file again.
        SetStatus(kStatusRereadFiles, "1");
        transaction.Commit();
    }
    CLog::Log(LogChannel::kDatabase, CLog::kWarning, "The preset catalogue was rebuilt; ", presets, " presets and ",
              entries, " playlist entries were carried over from ", asidePath);
}

} // namespace Velquin::JuceVelquinLib
