#pragma once
// The trigram search index of the presets' folded names, comments and tags. It lives in a file of our
// own beside the shared catalogue, attached to the catalogue's connection as "search": the shared file's
// schema never names it, so the maker's other products write the catalogue with any SQLite. Nothing in
// the shared file keeps the index current: before a search it is brought in line with the catalogue,
// whoever wrote it, by comparing a stamp of each preset's texts; a missing or unreadable file is rebuilt.
// Thread: that of its connection (the message thread for the model's).
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

// Whether the catalogue may have changed, as one connection sees it: the main file's data version (moved
// by every other connection's commit) and the rows this connection wrote, less those it wrote into what
// it derives from the catalogue (the search index, the list order).
class CatalogueChanges
{
public:
    explicit CatalogueChanges(Database& database)
        : mDatabase(database)
    {
    }
    std::string Mark();
    // Runs write and counts the rows it changed as derived ones; answers its result code.
    template <typename Write>
    int Derive(Write&& write)
    {
        const std::int64_t before = TotalChanges();
        const int code = write();
        mDerived += TotalChanges() - before;
        return code;
    }

private:
    std::int64_t TotalChanges();

    Database& mDatabase;
    std::int64_t mDerived = 0;
};

class SearchIndex
{
public:
    // The index file of a catalogue: "db.db3" -> "db-search.db3", same folder.
    static std::string PathFor(const std::string& cataloguePath);

    // Removes the search table and triggers that earlier versions kept inside the catalogue itself.
    static void RemoveFromCatalogue(Database& database);

    // Attaches the index file (created when missing, rebuilt when unreadable). False, with a warning, when
    // this SQLite cannot build it (no FTS5): searches then scan the presets.
    bool Attach(Database& database, CatalogueChanges& changes, const std::string& cataloguePath);
    bool IsAttached() const { return mAttached; }

    // Brings the index in line with the catalogue when either may have changed since the last call; cheap
    // when nothing did. False when the index cannot be used for this search, or when cancel was set
    // between two batches.
    bool Refresh(const std::atomic<bool>* cancel = nullptr);

private:
    bool CreateSchema();
    bool Recreate();
    // The statements in one transaction; the first failing code (rolled back) or OK.
    int RunAll(const std::string* first, const std::string* last);

    Database* mDatabase = nullptr;
    CatalogueChanges* mChanges = nullptr;
    std::string mPath;
    std::string mCheckedMark; // the catalogue's change mark at the last refresh
    bool mAttached = false;
};

} // namespace Velquin::JuceVelquinLib
