#pragma once
// The preset browser's connection to the shared preset database "db.db3": the schema at version 29,
// the product's instrument rows, the Status rows through which instances agree on who synchronises the
// catalogue, and the browser's current result rows and preset.
// Thread: message, except the Status operations given another connection (the synchronisation job).
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"
#include "jucevelquinlib/src/PresetBrowser/SearchIndex.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

// One row of the browser's result list.
struct PresetRow
{
    PresetDataId mId;
    std::int64_t mKeyId = 0;
    std::string mFilePath;
    bool mFeatured = false;
};

// Whole seconds since 1970-01-01 UTC; replaceable so that tests move time.
using DatabaseClock = std::function<std::uint64_t()>;

// What keeps the catalogue from working, so that the user is told instead of seeing an empty browser.
enum class CatalogueProblem
{
    None,
    NoLibrary,     // SQLite could not be loaded
    ForeignSchema, // the file holds tables this program does not know
    CannotWrite,   // the file or its folder is read-only, or its journal cannot be created
    Busy,          // another writer keeps the file locked longer than a statement waits
    Failed,        // any other failure of the catalogue's statements
};

struct CatalogueStatus
{
    CatalogueProblem mProblem = CatalogueProblem::None;
    int mCode = 0; // SQLite's result code
    std::string mMessage;
};

// The problem a failed statement's result code stands for.
CatalogueProblem ClassifyDatabaseFailure(int code);

// The full check of the catalogue file, which runs after opening, off the opening thread.
enum class FileCheck
{
    NotStarted,
    Running,
    Ok, // also when it could not tell (busy, interrupted)
    Damaged,
};

class PresetBrowserModel
{
public:
    // Opening checks the file's header, schema and the edges of its tables and indexes; the whole file is
    // checked by StartFileCheck. Throws DatabaseError when the file cannot be opened or created.
    PresetBrowserModel(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                       const std::string& libraryName = kSQLiteLibraryName, DatabaseClock clock = {});
    ~PresetBrowserModel();

    // Starts the full integrity check of the file on a connection and thread of its own; once per model.
    void StartFileCheck();
    // The check's state, without waiting.
    FileCheck PollFileCheck();
    // After the full check found the file damaged: it is set aside and the catalogue built again, with
    // what the damaged file still holds carried over, as at opening.
    void RebuildDamagedFile();

    void CreateTables();
    // The search index is brought in line with the catalogue; false when a search must scan instead.
    bool RefreshSearchIndex() { return mHasSearchIndex && mSearchIndex.Refresh(); }
    // record: empties and refills mInstrumentKeyIds. Throws CException for an empty name or version 0.
    void AddInstruments(const std::vector<std::string>& instrumentNames, bool record);

    // The Status operations run on the model's connection, or on the one given.
    int SetStatus(const std::string& name, const std::string& value, Database* database = nullptr);
    int GetStatus(const std::string& name, std::string& value, std::uint64_t& timestamp,
                  Database* database = nullptr);
    // Writes "DBUpdate" = value and answers the previous value and timestamp, in one transaction.
    int TryBeginDBUpdate(std::string& value, std::uint64_t& timestamp, Database* database = nullptr);
    std::uint64_t Now() const { return mClock(); }

    // The catalogue's state as the user must learn it; None while it works. A change is logged at warning.
    const CatalogueStatus& GetCatalogueStatus() const { return mStatus; }
    // A failed statement's result code on the model's connection, with SQLite's text for it.
    void ReportFailure(int code);
    void ClearFailure(CatalogueProblem problem);
    // Set after a rebuild that carried rows over: the next full scan reads every preset file again.
    static constexpr const char* kStatusRereadFiles = "RereadPresetFiles";
    // Raises the count of edits of presets' texts (kStatusTextEdits).
    int CountTextEdit(Database* database = nullptr);

    // Empties the rows; a pending row outlives it as its preset's key, to be found again in the new rows.
    void ClearRows();
    // As ClearRows, handing the rows over instead of freeing them.
    std::vector<PresetRow> TakeRows();
    // (product name, preset name) of the row, which becomes pending; two empty texts outside mRows.
    std::pair<std::string, std::string> SelectRow(std::int32_t index);
    // The pending row, found again by its preset after a refresh of the rows; -1 when none is pending,
    // and also when the refresh dropped its preset, which sets dropped.
    std::int32_t FindPendingRow(bool& dropped) const;
    void ClearPendingRow();
    void SetSelectedPreset(const PresetDataId& id, const std::string& path, std::int32_t row);

    Database& GetDatabase() { return mDatabase; }
    CatalogueChanges& GetChanges() { return mChanges; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }

    PresetDataId mCurrentPresetId;
    std::int32_t mCurrentRow = -1;
    std::int32_t mPendingRow = -1;
    std::vector<PresetRow> mRows;
    std::int64_t mPendingKeyId = 0; // the preset of a pending row the rows were refreshed under; 0 for none
    std::vector<std::string> mInstrumentKeyIds;
    std::string mCurrentPresetPath;
    // The list query narrows a search of three or more characters through the search index, and one of one
    // or two characters through the presets' texts held in memory; off, every search scans.
    bool mHasSearchIndex = false;

private:
    // The schema, the carried-over data after a rebuild, the search index and the instruments.
    void SetUpFile();
    void StopFileCheck();
    // After a rebuild: copies what the set-aside file still holds (ratings, favourites, playlists, with
    // the rows they belong to and their keys) into the new file.
    void CarryOverUserData(const std::string& asidePath);
    // Every table and column the browser uses can be read.
    void CheckSchema();
    void SetCatalogueStatus(CatalogueProblem problem, int code, const std::string& message);

    Database mDatabase;
    std::string mDatabasePath;
    std::string mLibraryName;
    std::vector<std::string> mInstrumentNames;
    std::unique_ptr<Database> mCheckConnection;
    std::future<std::pair<bool, std::string>> mFileCheck; // (not damaged, the check's answer)
    FileCheck mFileCheckState = FileCheck::NotStarted;
    CatalogueChanges mChanges;
    SearchIndex mSearchIndex;
    CatalogueStatus mStatus;

public:
    std::mt19937 mRandomEngine;

private:
    DatabaseClock mClock;
};

} // namespace Velquin::JuceVelquinLib
