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

class PresetBrowserModel
{
public:
    // Throws DatabaseError when the file cannot be opened or created.
    PresetBrowserModel(const std::string& databasePath, const std::vector<std::string>& instrumentNames,
                       const std::string& libraryName = kSQLiteLibraryName, DatabaseClock clock = {});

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

    void ClearRows();
    // (product name, preset name) of the row, which becomes pending; two empty texts outside mRows.
    std::pair<std::string, std::string> SelectRow(std::int32_t index);
    void SetSelectedPreset(const PresetDataId& id, const std::string& path, std::int32_t row);

    Database& GetDatabase() { return mDatabase; }
    CatalogueChanges& GetChanges() { return mChanges; }
    const std::string& GetDatabasePath() const { return mDatabasePath; }

    PresetDataId mCurrentPresetId;
    std::int32_t mCurrentRow = -1;
    std::int32_t mPendingRow = -1;
    std::vector<PresetRow> mRows;
    std::vector<std::string> mInstrumentKeyIds;
    std::string mCurrentPresetPath;
    // The list query narrows a search of three or more characters through the search index.
    bool mHasSearchIndex = false;

private:
    Database mDatabase;
    std::string mDatabasePath;
    CatalogueChanges mChanges;
    SearchIndex mSearchIndex;

public:
    std::mt19937 mRandomEngine;

private:
    DatabaseClock mClock;
};

} // namespace Velquin::JuceVelquinLib
