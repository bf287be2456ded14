// Writing one preset's rows into the catalogue, and removing presets.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// The names once each, in their first order: a name given twice must not look like a missing one.
std::vector<std::string> UniqueNames(const std::vector<std::string>& names)
{
    // The vector keeps the order and the set answers whether a name was met before: "A", "B", "A"
    // gives "A", "B". LinkNames and WalkNameKeys depend on this, since they compare or collect one
    // key per distinct name.
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const std::string& name : names)
        if (seen.insert(name).second)
            unique.push_back(name);
    return unique;
}

// Joins count copies of each with commas for a statement's text: Placeholders(3) gives "?,?,?" and
// Placeholders(2, "(?,?)") gives "(?,?),(?,?)". A count of 0 gives an empty text, which is no
// valid VALUES list, so the code building VALUES tests for emptiness first.
std::string Placeholders(std::size_t count, const char* each = "?")
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + std::string(each);
    return text;
}

// file and root resolved already.
bool IsResolvedInside(const fs::path& file, const fs::path& root)
{
    // Compares whole path components rather than text, so for the root /p/Presets a file
    // /p/Presets2/a fails at "Presets2", although its text starts with the root's.
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f)
    {
        if (r->empty())
            continue;
        if (f == file.end() || *f != *r)
            return false;
    }
    // At least one component must remain below the root. The root itself therefore does not count
    // as inside, and a deletion given the root's own path is refused.
    return f != file.end();
}

// weakly_canonical resolves links and ".." in the part of the path that exists and accepts a
// missing tail, so a file that is already gone can still be judged. A path or folder that cannot
// be resolved counts as outside, which makes the caller refuse.
bool IsInsideFolder(const fs::path& path, const fs::path& folder)
{
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    return IsResolvedInside(file, root);
}

// IsInsideFolder for many files of a few folders: the folder is resolved once, and each file's own folder
// once. A file that is a link, or a path with "." or "..", is resolved whole.
// A deletion's job asks this many times for the write lock (each a busy wait of the connection).
constexpr int kDeletionLockAttempts = 10;

// A preset's file, once its row is gone; one that stays is found again by the next scan.
void RemovePresetFile(std::int64_t key, const std::string& path)
{
    // With an error_code fs::remove does not throw, so one stubborn file does not stop the loop
    // over the others. A file that is already missing sets no error and logs nothing.
    std::error_code error;
    fs::remove(path, error);
    if (error)
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to remove preset ", key, " with error : ", error.message());
}

// Gives the answer of IsInsideFolder for many files while resolving each distinct parent folder
// once. What it resolved stays cached for the object's life, so a folder moved or relinked
// meanwhile goes unnoticed: build one per deletion and don't keep it.
class FilesInsideFolder
{
public:
    explicit FilesInsideFolder(const fs::path& folder)
        : mFolder(folder)
    {
        // A root that cannot be resolved leaves mResolved false, and Holds then refuses every
        // path.
        std::error_code error;
        mRoot = fs::weakly_canonical(folder, error);
        mResolved = !error;
    }

    bool Holds(const std::string& text)
    {
        if (!mResolved)
            return false;
        const fs::path path(text);
        const fs::path parent = path.parent_path();
        // The shortcut below joins the resolved parent with the last name as written. That is
        // right just when the path has both a parent and a last name and no part is "." or "..".
        bool plain = !parent.empty() && path.has_filename();
        for (const fs::path& part : path)
            plain = plain && part != "." && part != "..";
        std::error_code error;
        // symlink_status looks at the entry itself and does not follow it. A link inside the root
        // may point outside, so it takes the full resolution; a missing file is no link and goes
        // on by the shortcut.
        if (!plain || fs::is_symlink(fs::symlink_status(path, error)))
            return IsInsideFolder(path, mFolder);
        auto found = mParents.find(parent);
        if (found == mParents.end())
        {
            // A parent that cannot be resolved is stored as an empty path, so the failure is
            // cached too and each file of that folder is refused without another try.
            fs::path resolved = fs::weakly_canonical(parent, error);
            found = mParents.emplace(parent, error ? fs::path() : std::move(resolved)).first;
        }
        return !found->second.empty() && IsResolvedInside(found->second / path.filename(), mRoot);
    }

private:
    fs::path mFolder;
    fs::path mRoot;
    bool mResolved = false;
    // From a parent folder as the presets spell it to its resolved form. Two spellings of one
    // folder get two entries with the same value.
    std::map<fs::path, fs::path> mParents;
};

// Keys per statement of a deletion of many presets.
constexpr std::size_t kDeletedKeysPerStatement = 500;

// A scan keeps the row's favourite unless the file it read (its time, then its flag) is newer than the row.
const char* const kFileFavoriteRule = "CASE WHEN CAST(time_last_save AS INTEGER) >= ? THEN favorite ELSE ? END";

// What changes() and last_insert_rowid() say after an insert. Both stay 0 when the callback got no
// complete row, and the code reading them takes that as "not inserted" or "ask for the keys".
struct InsertedRow
{
    std::int64_t mChanges = 0;
    std::int64_t mRowId = 0;
};

int InsertedRowCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2 && values[0] && values[1])
        *static_cast<InsertedRow*>(context) = {std::strtoll(values[0], nullptr, 10),
                                               std::strtoll(values[1], nullptr, 10)};
    return 0;
}

// The sixteen columns in binding order. InsertPresetRow and AddWalkedPresets list their values in
// this same order, and the width 16 stands there and in kPresetsPerStatement as well, so a new
// column has to be added in all these places.
const char* const kPresetColumns =
    "name, type, instrument_key, sound_designer, pack, instrument_variation_key_id, file_path, time_last_save, "
    "comment, mode, instrument_key_part1, instrument_key_part2, instrument_variation_part1_key_id, "
    "instrument_variation_part2_key_id, favorite, hide_in_browser";

// Bound values per statement: the bound older SQLite libraries keep.
constexpr std::size_t kMaxBoundValues = 999;
// New presets per statement of a walk's batch: 16 values each.
constexpr std::size_t kPresetsPerStatement = kMaxBoundValues / 16;

// Runs head followed by rows of width values each, as few statements as the bound allows.
void ExecuteRows(Database& db, const std::string& head, std::size_t width, const SqlValues& values)
{
    // Rounds the bound down to whole rows, so a row is not split between two statements: width 16
    // gives 62 * 16 = 992 values, width 3 gives 999 and width 2 gives 998. The size of values must
    // be a multiple of width.
    const std::size_t perStatement = kMaxBoundValues / width * width;
    const std::string tuple = "(" + Placeholders(width) + ")";
    if (values.size() <= perStatement)
    {
        // No values means no statement, as VALUES needs at least one tuple.
        if (!values.empty())
            db.execute(head + Placeholders(values.size() / width, tuple.c_str()), values);
        return;
    }
    // The last statement takes what is left: 1000 values of width 2 go as 998 and then 2.
    for (std::size_t start = 0; start < values.size(); start += perStatement)
    {
        const std::size_t count = std::min(perStatement, values.size() - start);
        db.execute(head + Placeholders(count / width, tuple.c_str()),
                   SqlValues(values.begin() + static_cast<std::ptrdiff_t>(start),
                             values.begin() + static_cast<std::ptrdiff_t>(start + count)));
    }
}

int PathKeyCallback(void* context, int columns, char** values, char**)
{
    // Expects the key first and the path second, and maps path to key. A row with a NULL in either
    // column is skipped.
    if (columns == 2 && values[0] && values[1])
        (*static_cast<std::map<std::string, std::int64_t>*>(context))[values[1]] = std::strtoll(values[0], nullptr, 10);
    return 0;
}

// The walk's keys of names, in their first order, once each; false when one is not among them.
bool WalkNameKeys(const std::vector<std::string>& names, const std::map<std::string, std::int64_t>& known,
                  std::vector<std::int64_t>& keys)
{
    // On false keys may hold the names found so far, so the caller must not use it then. An empty
    // list of names gives true and no keys.
    keys.clear();
    for (const std::string& name : UniqueNames(names))
    {
        const auto found = known.find(name);
        if (found == known.end())
            return false;
        keys.push_back(found->second);
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------- referenced rows

std::int64_t PresetBrowserController::QueryKey(const std::string& query, const SqlValues& values)
{
    // Text that stays empty converts to 0, so 0 stands for "no such row" wherever a key is looked
    // up this way.
    std::string text;
    Db().execute(query, values, text);
    return std::strtoll(text.c_str(), nullptr, 10);
}

namespace {

int KeyedNameCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2 && values[0] && values[1])
        (*static_cast<std::map<std::string, std::int64_t>*>(context))[values[1]] = std::strtoll(values[0], nullptr, 10);
    return 0;
}

int PackKeyCallback(void* context, int columns, char** values, char**)
{
    // Packs are told apart by name and flag together, so a factory pack and another pack of the
    // same name keep separate keys. Any flag text other than "0" counts as factory.
    if (columns == 3 && values[0] && values[1] && values[2])
        (*static_cast<std::map<std::pair<std::string, bool>, std::int64_t>*>(context))[{values[1],
                                                                                       std::strcmp(values[2], "0") != 0}] =
            std::strtoll(values[0], nullptr, 10);
    return 0;
}

} // namespace

// Loads the name tables once, so that a walk finds the keys of its presets in memory. Variations
// are not read here: GetOrAddVariation fills mVariations as it meets them. Names inserted after
// this call are missing from the maps and are found by the fallback queries.
void PresetBrowserController::ReadWalkKeys(WalkKeys& keys)
{
    Database& db = Db();
    db.execute("SELECT key_id, name, factory FROM Packs", PackKeyCallback, &keys.mPacks);
    db.execute("SELECT key_id, name FROM Types", KeyedNameCallback, &keys.mTypes);
    db.execute("SELECT key_id, name FROM Sound_Designers", KeyedNameCallback, &keys.mDesigners);
    db.execute("SELECT key_id, name FROM Characteristics", KeyedNameCallback, &keys.mCharacteristics);
    db.execute("SELECT key_id, name FROM Tags", KeyedNameCallback, &keys.mTags);
}

// Finds the key of an existing name and adds nothing: an unknown name gives 0. The table name
// becomes part of the statement's text, as SQL cannot bind an identifier, so it must be a constant
// of the code.
std::int64_t PresetBrowserController::NameKey(const char* table, const std::string& name)
{
    if (WalkKeys* walk = Walk())
    {
        // Whatever is not "Types" is looked up among the designers, so during a walk this works
        // for these two tables alone.
        const auto& keys = std::strcmp(table, "Types") == 0 ? walk->mTypes : walk->mDesigners;
        const auto found = keys.find(name);
        if (found != keys.end())
            return found->second;
    }
    return QueryKey(std::string("SELECT key_id FROM ") + table + " WHERE name = ?", {name});
}

std::int64_t PresetBrowserController::PackKey(const std::string& name, bool factory)
{
    // The walk's map first, then the table. A pack the map lacks is queried each time, since the
    // result is not put into the map.
    if (WalkKeys* walk = Walk())
    {
        const auto found = walk->mPacks.find({name, factory});
        if (found != walk->mPacks.end())
            return found->second;
    }
    return QueryKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, std::int64_t{factory ? 1 : 0}});
}

// Tells the model that searchable text changed. During a walk the call does nothing, so a scan
// does not count once for each preset it writes.
void PresetBrowserController::CountTextEdit()
{
    if (!Walk())
        mModel.CountTextEdit(&Db());
}

std::int64_t PresetBrowserController::GetOrAddPack(const std::string& name, bool factory)
{
    // An empty name gets no row. Its key is 0, the same value a failed lookup gives, and the
    // preset row stores that.
    if (name.empty())
        return 0;
    const std::int64_t flag = factory ? 1 : 0;
    // An ignored insert leaves last_insert_rowid() at some earlier row, so the key is read back by
    // name and flag, whether the row is new or old.
    Db().execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {name, flag});
    return QueryKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, flag});
}

// Same steps as GetOrAddPack: insert or ignore, then read the key back, with 0 for an empty name.
std::int64_t PresetBrowserController::GetOrAddSoundDesigner(const std::string& name)
{
    if (name.empty())
        return 0;
    Db().execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    return QueryKey("SELECT key_id FROM Sound_Designers WHERE name = ?", {name});
}

std::int64_t PresetBrowserController::GetOrAddType(const std::string& name)
{
    if (name.empty())
        return 0;
    Db().execute("INSERT OR IGNORE INTO Types (name) VALUES (?)", {name});
    return QueryKey("SELECT key_id FROM Types WHERE name = ?", {name});
}

void PresetBrowserController::AddInstrument(std::int32_t productIndex)
{
    // Index 0 gets no row. AddOrUpdatePreset passes the indices of both parts without testing
    // them, so the test has to be here.
    if (productIndex == 0)
        return;
    // An index outside the product table still gets a row, with version "0" and category 0,
    // because the two lookups would be called with an index they may not hold.
    const bool known = productIndex > 0 && productIndex < kProductCount;
    // REPLACE writes the whole row again under the same key, so name, version and category follow
    // the current product table.
    Db().execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES (?, ?, ?, ?)",
                 {std::int64_t{productIndex}, GetProductName(productIndex),
                  std::to_string(known ? GetProductMajorVersion(productIndex) : 0),
                  std::int64_t{known ? GetProductCategory(productIndex) : 0}});
}

// Finds the key of a product's variation. With write false it changes nothing in the catalogue,
// despite its name, and gives 0 for a variation without a row; with write true it also adds the
// row or corrects its name.
std::int64_t PresetBrowserController::GetOrAddVariation(std::int32_t variationIndex, std::int32_t productIndex, bool write)
{
    std::string name = GetProductName(productIndex);
    const auto modes = ProductModes.find(static_cast<std::uint32_t>(productIndex));
    if (modes == ProductModes.end())
    {
        // A product without a mode list has a single variation, stored under index 0, so whatever
        // index the preset carries is replaced.
        variationIndex = 0;
    }
    else
    {
        const auto& list = modes->second.mModeNames;
        if (variationIndex < 0 || static_cast<std::size_t>(variationIndex) >= list.size())
            return 1;
        name = list[static_cast<std::size_t>(variationIndex)];
    }
    // A writing call goes past the walk's cache, since it must compare the stored name and the
    // cache holds just keys.
    WalkKeys* walk = write ? nullptr : Walk();
    if (walk)
    {
        const auto found = walk->mVariations.find({variationIndex, productIndex});
        if (found != walk->mVariations.end())
            return found->second;
    }
    VariationRow row;
    Db().execute("SELECT key_id,name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                 {std::int64_t{variationIndex}, std::int64_t{productIndex}}, VariationRowCallback, &row);
    // A missing row is cached as 0 too, so an unknown variation costs one query per walk and not
    // one per preset.
    if (walk)
        walk->mVariations[{variationIndex, productIndex}] = row.mKey;
    if (!write)
        return row.mKey;
    if (row.mKey != 0 && row.mName == name)
        return row.mKey;
    // The name is changed in place and the key stays, so preset rows that refer to this variation
    // remain valid after a mode was renamed.
    if (row.mKey != 0)
    {
        Db().execute("UPDATE Variations SET name = ? WHERE key_id = ?", {name, row.mKey});
        return row.mKey;
    }
    Db().execute("INSERT OR IGNORE INTO Variations (name, variation_idx, instrument_id) VALUES (?, ?, ?)",
                 {name, std::int64_t{variationIndex}, std::int64_t{productIndex}});
    return row.mKey;
}

// Brings the Variations table in line with the product table, one row per mode. A mode's position
// in mModeNames is its stored variation_idx, so reordering that list would give existing rows, and
// the presets pointing to them, another mode's name.
void PresetBrowserController::AddAllVariations()
{
    for (std::int32_t index = 0; index < kProductCount; ++index)
    {
        const auto modes = ProductModes.find(static_cast<std::uint32_t>(index));
        if (modes == ProductModes.end())
        {
            GetOrAddVariation(0, index, true);
            continue;
        }
        for (std::size_t position = 0; position < modes->second.mModeNames.size(); ++position)
            GetOrAddVariation(static_cast<std::int32_t>(position), index, true);
    }
}

// ------------------------------------------------------------------------------------- names and links

void PresetBrowserController::InsertNames(const char* table, const std::vector<std::string>& names)
{
    // Without duplicates each name is bound once, and an empty list ends here before an empty
    // VALUES list could be built.
    const std::vector<std::string> unique = UniqueNames(names);
    if (unique.empty())
        return;
    // A walk has inserted its names before its presets.
    if (WalkKeys* walk = Walk())
    {
        // Any table but "Tags" is checked against the characteristics. One unknown name sends the
        // whole list to the insert, where OR IGNORE passes over those already stored.
        const auto& known = std::strcmp(table, "Tags") == 0 ? walk->mTags : walk->mCharacteristics;
        if (std::all_of(unique.begin(), unique.end(), [&](const std::string& name) { return known.count(name) != 0; }))
            return;
    }
    Db().execute(std::string("INSERT OR IGNORE INTO ") + table + " (name) VALUES " + Placeholders(unique.size(), "(?)"),
                 SqlValues(unique.begin(), unique.end()));
}

void PresetBrowserController::InsertCharacteristicNames(const std::vector<std::string>& names)
{
    InsertNames("Characteristics", names);
}

void PresetBrowserController::InsertTagNames(const std::vector<std::string>& names)
{
    InsertNames("Tags", names);
}

// Makes a preset's links equal to names: finds the keys, deletes the links to other names, then
// adds the absent ones. Links that stay are not rewritten. The names must be in their table
// already, which WriteLinks sees to. withTransaction is for callers that have no transaction open.
void PresetBrowserController::LinkNames(const std::vector<std::string>& names, std::int64_t key, bool withTransaction,
                                        bool tags)
{
    Database& db = Db();
    const std::string table = tags ? "Tags" : "Characteristics";
    const std::string links = tags ? "Preset_Tags" : "Preset_Characteristics";
    const std::string column = tags ? "tag_key" : "characteristic_key";
    std::unique_ptr<DatabaseTransaction> transaction;
    if (withTransaction)
        transaction = std::make_unique<DatabaseTransaction>(db);
    const std::vector<std::string> unique = UniqueNames(names);
    if (unique.empty())
    {
        // No names means no links at all, so one delete does the work and the key lookup is
        // skipped.
        db.execute("DELETE FROM " + links + " WHERE preset_key = ?", {key});
        if (tags)
            CountTextEdit();
        if (transaction)
            transaction->Commit();
        return;
    }
    std::vector<std::string> keys;
    if (WalkKeys* walk = Walk())
    {
        // The keys are gathered as text because the SELECT below delivers text as well, and both
        // ways meet in the same vector.
        const auto& known = tags ? walk->mTags : walk->mCharacteristics;
        for (const std::string& name : unique)
        {
            const auto found = known.find(name);
            if (found == known.end())
                break;
            keys.push_back(std::to_string(found->second));
        }
        // One name missing from the walk drops the partial result, and the SELECT then looks up
        // the whole list again.
        if (keys.size() != unique.size())
            keys.clear();
    }
    if (keys.empty())
        db.execute("SELECT key_id FROM " + table + " WHERE name IN (" + Placeholders(unique.size()) + ")",
                   SqlValues(unique.begin(), unique.end()), StringListCallback, &keys);
    // The count is compared with the distinct names: for "A", "A", "B" the SELECT finds two rows,
    // which matches two names and not three. On a real gap nothing has been deleted yet, so the
    // old links stay, and a transaction opened here is left without its commit.
    if (keys.size() != unique.size())
    {
        CLog::LogAssertFailure(LogChannel::kDatabase, "keys.size() == names.size()", __FILE__, __LINE__,
                               tags ? "Some tags are missing in the database"
                                    : "Some characteristics are missing in the database",
                               false, false);
        return;
    }
    // The preset's key stands first and the name keys follow, as the DELETE binds them: preset 7
    // with names 3 and 5 gives 7, 3, 5.
    SqlValues values{key};
    for (const std::string& k : keys)
        values.emplace_back(std::int64_t{std::strtoll(k.c_str(), nullptr, 10)});
    db.execute("DELETE FROM " + links + " WHERE preset_key = ? AND " + column + " NOT IN (" +
                   Placeholders(keys.size()) + ")",
               values);
    // Starts at 1 to pass over the preset's own key: 7, 3, 5 becomes the pairs (7,3) and (7,5).
    SqlValues pairs;
    for (std::size_t i = 1; i < values.size(); ++i)
        pairs.insert(pairs.end(), {key, values[i]});
    db.execute("INSERT OR IGNORE INTO " + links + " (preset_key, " + column + ") VALUES " +
                   Placeholders(keys.size(), "(?,?)"),
               pairs);
    // Tag links count as a text edit here; characteristic links do not.
    if (tags)
        CountTextEdit();
    if (transaction)
        transaction->Commit();
}

void PresetBrowserController::linkPresetToCharacteristics(const std::vector<std::string>& names, std::int64_t key,
                                                          bool withTransaction)
{
    LinkNames(names, key, withTransaction, false);
}

void PresetBrowserController::LinkPresetToTags(const std::vector<std::string>& names, std::int64_t key,
                                               bool withTransaction)
{
    LinkNames(names, key, withTransaction, true);
}

// Replaces the whole set of a preset's metadata. The delete comes first so that entries the preset
// no longer has disappear, also when the new set is empty. The two statements belong together, so
// the caller's transaction should enclose them.
void PresetBrowserController::WritePresetMetadata(std::int64_t key, const std::map<std::string, std::string>& metadata)
{
    Database& db = Db();
    db.execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {key});
    if (metadata.empty())
        return;
    SqlValues values;
    for (const auto& [name, value] : metadata)
        values.insert(values.end(), {key, name, value});
    db.execute("INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES " +
                   Placeholders(metadata.size(), "(?,?,?)"),
               values);
}

// Names go in before the links, because LinkNames gives up when a name has no row. Neither link
// call opens a transaction, since that is left to the caller.
void PresetBrowserController::WriteLinks(const PresetDataId& id, std::int64_t key)
{
    InsertCharacteristicNames(id.mCharacteristics);
    linkPresetToCharacteristics(id.mCharacteristics, key, false);
    InsertTagNames(id.mTags);
    LinkPresetToTags(id.mTags, key, false);
}

// ------------------------------------------------------------------------------------- preset rows

std::int64_t PresetBrowserController::InsertPresetRow(const PresetDataId& id, std::int64_t type, std::int64_t designer,
                                                      std::int64_t pack, std::int64_t variation,
                                                      std::int64_t variation1, std::int64_t variation2,
                                                      const std::string& storedPath, std::uint64_t time, bool hidden,
                                                      bool fromFile)
{
    Database& db = Db();
    // The time is bound as text, which is why kFileFavoriteRule casts the column to an integer:
    // compared as text, "99" would be later than "100".
    const std::string timeText = std::to_string(time);
    // A statement that cannot abort needs no statement journal, whose allocation per row is most of a
    // scan's cost: a new row is inserted or ignored, and a path already there is updated.
    db.execute(std::string("INSERT OR IGNORE INTO Preset_Id (") + kPresetColumns + ") VALUES (" + Placeholders(16) + ")",
               {id.mName, type, std::int64_t{id.mInstrument}, designer, pack, variation, storedPath, timeText,
                id.mComment, std::int64_t{id.mMulti}, std::int64_t{id.mInstrumentPart1},
                std::int64_t{id.mInstrumentPart2}, variation1, variation2, std::int64_t{id.mIsFavorite ? 1 : 0},
                std::int64_t{hidden ? 1 : 0}});
    InsertedRow inserted;
    // Has to follow the insert directly, as both functions report on the connection's latest
    // insert and another write in between would change them.
    db.execute("SELECT changes(), last_insert_rowid()", SqlValues{}, InsertedRowCallback, &inserted);
    // An ignored insert reports 0 changes while last_insert_rowid() still names an older row, so
    // the row id counts just when exactly one row was added.
    std::int64_t key = inserted.mChanges == 1 ? inserted.mRowId : 0;
    if (key == 0)
    {
        // A rewritten file keeps its key, and with it its links, metadata, featured and playlist rows.
        const std::int64_t favorite = id.mIsFavorite ? 1 : 0;
        // The order follows the UPDATE's marks: fourteen values up to hide_in_browser, then those
        // of the favourite, then the path for the WHERE clause.
        SqlValues values = {id.mName, type, std::int64_t{id.mInstrument}, designer, pack, variation, timeText,
                            id.mComment, std::int64_t{id.mMulti}, std::int64_t{id.mInstrumentPart1},
                            std::int64_t{id.mInstrumentPart2}, variation1, variation2, std::int64_t{hidden ? 1 : 0}};
        // The rule takes the file's time and then its flag. With a row saved at 200, a file read
        // at time 150 or 200 leaves the row's favourite alone, while one read at 250 sets it. An
        // edit that does not come from a scan sets the flag directly with one value.
        if (fromFile)
            values.insert(values.end(), {static_cast<std::int64_t>(time), favorite});
        else
            values.emplace_back(favorite);
        values.emplace_back(storedPath);
        // Right-hand sides read the row as it was, so the rule sees the row's own time.
        db.execute(std::string("UPDATE Preset_Id SET name = ?, type = ?, instrument_key = ?, sound_designer = ?, "
                               "pack = ?, instrument_variation_key_id = ?, time_last_save = ?, comment = ?, mode = ?, "
                               "instrument_key_part1 = ?, instrument_key_part2 = ?, "
                               "instrument_variation_part1_key_id = ?, instrument_variation_part2_key_id = ?, "
                               "hide_in_browser = ?, favorite = ") +
                       (fromFile ? kFileFavoriteRule : "?") + " WHERE file_path = ?",
                   values);
        // An UPDATE does not tell which row it changed, so the key is fetched by the path that
        // selected it.
        key = QueryKey("SELECT key_id FROM Preset_Id WHERE file_path = ?", {storedPath});
    }
    WritePresetMetadata(key, id.GetUpdatedExtraInfo());
    CountTextEdit();
    return key;
}

// Rewrites an existing row found by its key, then its metadata. An empty storedPath leaves name
// and file_path as they are, which is how updatePresetFromFile calls it. With fromFile the
// favourite follows kFileFavoriteRule, otherwise id decides.
void PresetBrowserController::UpdatePresetRow(std::int64_t key, const PresetDataId& id, std::int64_t type,
                                              std::int64_t designer, std::int64_t pack, std::int64_t variation,
                                              std::int64_t variation1, std::int64_t variation2, std::uint64_t time,
                                              bool hidden, const std::string& storedPath, bool fromFile)
{
    const std::int64_t favorite = id.mIsFavorite ? 1 : 0;
    // Right-hand sides read the row as it was, so the rule sees the row's own time.
    std::string query = std::string("UPDATE Preset_Id SET ") +
                        (fromFile ? std::string("favorite = ") + kFileFavoriteRule + ", " : std::string("favorite = ?, ")) +
                        "time_last_save = ?, sound_designer = ?, comment = ?, type = ?, pack = ?, "
                        "instrument_variation_key_id = ?, mode = ?";
    // Each block that adds marks to the query adds its values at the same moment, so text and
    // values stay in step. The rule's time therefore comes before the favourite, and the key is
    // last.
    SqlValues values;
    if (fromFile)
        values.emplace_back(static_cast<std::int64_t>(time));
    values.insert(values.end(), {favorite, std::to_string(time), designer, id.mComment, type, pack, variation,
                                 std::int64_t{id.mMulti}});
    if (!storedPath.empty())
    {
        query += ", name = ?, file_path = ?";
        values.insert(values.end(), {id.mName, storedPath});
    }
    query += ", instrument_key = ?, instrument_key_part1 = ?, instrument_key_part2 = ?, "
             "instrument_variation_part1_key_id = ?, instrument_variation_part2_key_id = ?, hide_in_browser = ? "
             "WHERE key_id = ?";
    values.insert(values.end(), {std::int64_t{id.mInstrument}, std::int64_t{id.mInstrumentPart1},
                                 std::int64_t{id.mInstrumentPart2}, variation1, variation2,
                                 std::int64_t{hidden ? 1 : 0}, key});
    Db().execute(query, values);
    WritePresetMetadata(key, id.GetUpdatedExtraInfo());
    CountTextEdit();
}

// Stores one scanned preset, inserting it or updating the row with its path. Types, designers,
// packs and variations are looked up and not added, so they must be in the catalogue before; one
// without a row is stored as 0. Returns the key, or -1 after an exception, which is logged and
// goes no further.
std::int32_t PresetBrowserController::addPresetFromFile(const PresetDataId& id, const std::string& path,
                                                        std::uint64_t time, bool withTransaction, bool hidden)
{
    try
    {
        std::unique_ptr<DatabaseTransaction> transaction;
        if (withTransaction)
            transaction = std::make_unique<DatabaseTransaction>(Db());
        // A time of 0 means the caller did not read it. The second argument is the value used when
        // the file's time cannot be read, here the model's current time.
        if (time == 0)
            time = GetFileTimeInSeconds(path, mModel.Now());
        const WalkKeys* walk = Walk();
        // The walk may have normalised this path already. Its result is taken when it was set for
        // this very path and is not empty; otherwise the path is normalised here.
        const std::string storedPath =
            walk && walk->mFilePath == path && !walk->mStoredPath.empty() ? walk->mStoredPath : NormalizePath(path);
        const std::int64_t key = InsertPresetRow(
            id, NameKey("Types", id.mType), NameKey("Sound_Designers", id.mDesigner), PackKey(id.mPack, id.mIsFactory),
            GetOrAddVariation(id.mModeIndex, id.mInstrument, false),
            GetOrAddVariation(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false),
            GetOrAddVariation(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false), storedPath, time, hidden,
            true);
        WriteLinks(id, key);
        if (transaction)
            transaction->Commit();
        return static_cast<std::int32_t>(key);
    }
    catch (const std::exception&)
    {
        // The transaction object lives inside the try block, so it is already destroyed without a
        // commit when this handler runs.
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Error on addPresetFromFile ", id.ToString());
        return -1;
    }
}

// Stores a walk's presets in batches: new paths by multi-row inserts, the rest one at a time at
// the end through addPresetFromFile. Without a walk it does nothing. It opens no transaction, and
// the key calculation below needs the write lock, so the caller must hold one.
void PresetBrowserController::AddWalkedPresets(const std::vector<WalkedPreset>& presets, bool hidden)
{
    WalkKeys* walk = Walk();
    if (!walk)
        return;
    Database& db = Db();
    std::vector<const WalkedPreset*> single;
    std::vector<std::string> storedPaths;
    std::vector<std::uint64_t> times;
    // 62 presets at most per round, so 150 presets go as 62, 62 and 26.
    for (std::size_t start = 0; start < presets.size(); start += kPresetsPerStatement)
    {
        const std::size_t end = std::min(presets.size(), start + kPresetsPerStatement);
        // Both lists start anew with each batch and are indexed by i - start, while presets is
        // indexed by i.
        storedPaths.clear();
        times.clear();
        for (std::size_t i = start; i < end; ++i)
        {
            const WalkedPreset& preset = presets[i];
            storedPaths.push_back(preset.mStoredPath && !preset.mStoredPath->empty() ? *preset.mStoredPath
                                                                                      : NormalizePath(*preset.mPath));
            times.push_back(preset.mTime != 0 ? preset.mTime : GetFileTimeInSeconds(*preset.mPath, mModel.Now()));
        }
        // A path with a row already, or twice in the batch, is updated as addPresetFromFile does.
        std::map<std::string, std::int64_t> existing;
        db.execute("SELECT key_id, file_path FROM Preset_Id WHERE file_path IN (" + Placeholders(storedPaths.size()) +
                       ")",
                   SqlValues(storedPaths.begin(), storedPaths.end()), PathKeyCallback, &existing);
        // Positions in presets, in the order their rows are bound. The keys are assigned by this
        // order later.
        std::vector<std::size_t> inserted;
        std::set<std::string> seen;
        SqlValues values;
        SqlValues paths;
        for (std::size_t i = start; i < end; ++i)
        {
            const std::string& storedPath = storedPaths[i - start];
            // A path that occurs twice in the batch is inserted at its first place and updated at
            // its second, so the later entry decides, as it would one by one. A repeat in a later
            // batch is caught by existing.
            if (existing.count(storedPath) != 0 || !seen.insert(storedPath).second)
            {
                single.push_back(&presets[i]);
                continue;
            }
            const PresetDataId& id = *presets[i].mId;
            values.insert(values.end(),
                          {id.mName, NameKey("Types", id.mType), std::int64_t{id.mInstrument},
                           NameKey("Sound_Designers", id.mDesigner), PackKey(id.mPack, id.mIsFactory),
                           GetOrAddVariation(id.mModeIndex, id.mInstrument, false), storedPath,
                           FormatNumber(static_cast<double>(times[i - start]), NumberFormat::kFixed, 0), id.mComment, std::int64_t{id.mMulti},
                           std::int64_t{id.mInstrumentPart1}, std::int64_t{id.mInstrumentPart2},
                           GetOrAddVariation(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false),
                           GetOrAddVariation(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false),
                           std::int64_t{id.mIsFavorite ? 1 : 0}, std::int64_t{hidden ? 1 : 0}});
            paths.emplace_back(storedPath);
            inserted.push_back(i);
        }
        if (inserted.empty())
            continue;
        // This connection holds the write lock: the rows of one statement take the keys after the highest,
        // in their order. The keys are asked back only when the counts cannot show that.
        const auto count = static_cast<std::int64_t>(paths.size());
        std::string highestText;
        // changes() covers the latest statement alone, so counting works just when one statement
        // inserts all the rows. If the highest key cannot be read, the keys are asked for instead.
        const bool oneStatement =
            values.size() <= kMaxBoundValues &&
            db.execute("SELECT COALESCE(MAX(key_id), 0) FROM Preset_Id", SqlValues{}, highestText) == kSqliteOk &&
            !highestText.empty();
        // -1 marks the highest key as unknown; in that case added stays at its zeros and the
        // comparison below fails, since count is at least 1.
        const std::int64_t highest = oneStatement ? std::strtoll(highestText.c_str(), nullptr, 10) : -1;
        ExecuteRows(db, std::string("INSERT OR IGNORE INTO Preset_Id (") + kPresetColumns + ") VALUES ", 16, values);
        std::map<std::string, std::int64_t> keys;
        InsertedRow added;
        // The comparison with the maximum keeps highest + count from overflowing.
        if (highest >= 0 && highest <= std::numeric_limits<std::int64_t>::max() - count)
            db.execute("SELECT changes(), last_insert_rowid()", SqlValues{}, InsertedRowCallback, &added);
        // With highest 100 and three rows, 3 changes and a last row id of 103 show that the keys
        // are 101, 102 and 103. A row that was ignored or numbered in another way breaks one of
        // the two equalities, and the keys are then read by path.
        if (added.mChanges == count && added.mRowId == highest + count)
        {
            for (std::int64_t n = 0; n < count; ++n)
                keys[storedPaths[inserted[static_cast<std::size_t>(n)] - start]] = highest + 1 + n;
        }
        else
        {
            db.execute("SELECT key_id, file_path FROM Preset_Id WHERE file_path IN (" + Placeholders(paths.size()) +
                           ")",
                       paths, PathKeyCallback, &keys);
        }

        // Metadata and links of the new rows; a key may be a removed preset's, whose rows go first. Only a
        // key at most the highest one the links name can have any.
        std::string linkedText;
        const int linkedRead =
            db.execute("SELECT COALESCE(MAX(k), 0) FROM (SELECT MAX(preset_key) AS k FROM Preset_Metadata UNION ALL "
                       "SELECT MAX(preset_key) FROM Preset_Characteristics UNION ALL SELECT MAX(preset_key) FROM "
                       "Preset_Tags)",
                       SqlValues{}, linkedText);
        // When the highest linked key cannot be read, the largest possible value stands in for it,
        // so that every new key is cleared and no old row can survive.
        const std::int64_t linked = linkedRead != kSqliteOk || linkedText.empty()
                                        ? std::numeric_limits<std::int64_t>::max()
                                        : std::strtoll(linkedText.c_str(), nullptr, 10);
        bool written = false;
        SqlValues removed;
        SqlValues metadata;
        SqlValues characteristics;
        SqlValues tags;
        std::vector<std::int64_t> names;
        std::vector<std::int64_t> tagKeys;
        for (std::size_t i : inserted)
        {
            const auto found = keys.find(storedPaths[i - start]);
            const PresetDataId& id = *presets[i].mId;
            // A path still without a key was not inserted. It is logged, and the remaining presets
            // of the batch go on.
            if (found == keys.end())
            {
                CLog::Log(LogChannel::kDatabase, CLog::kError, "Error on addPresetFromFile ", id.ToString());
                continue;
            }
            const std::int64_t key = found->second;
            // A preset with a name the walk does not know leaves the collected way: WriteLinks
            // adds the missing names and links them with queries of its own.
            if (!WalkNameKeys(id.mCharacteristics, walk->mCharacteristics, names) ||
                !WalkNameKeys(id.mTags, walk->mTags, tagKeys))
            {
                WritePresetMetadata(key, id.GetUpdatedExtraInfo());
                WriteLinks(id, key);
                continue;
            }
            // Stays false when each preset of the batch was handled singly or had no key, and the
            // collected writes are then skipped.
            written = true;
            // If the links name keys up to 101 and the new rows are 101 to 103, just 101 can have
            // leftovers and is cleared.
            if (key <= linked)
                removed.emplace_back(key);
            for (const auto& [name, value] : id.GetUpdatedExtraInfo())
                metadata.insert(metadata.end(), {key, name, value});
            for (std::int64_t name : names)
                characteristics.insert(characteristics.end(), {key, name});
            for (std::int64_t tag : tagKeys)
                tags.insert(tags.end(), {key, tag});
        }
        if (!written)
            continue;
        // Must run before the inserts below: afterwards it would delete the new rows along with
        // the old ones.
        if (!removed.empty())
            for (const char* table : {"Preset_Metadata", "Preset_Characteristics", "Preset_Tags"})
                db.execute(std::string("DELETE FROM ") + table + " WHERE preset_key IN (" +
                               Placeholders(removed.size()) + ")",
                           removed);
        ExecuteRows(db, "INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES ", 3, metadata);
        ExecuteRows(db, "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES ", 2,
                    characteristics);
        ExecuteRows(db, "INSERT OR IGNORE INTO Preset_Tags (preset_key, tag_key) VALUES ", 2, tags);
    }
    for (const WalkedPreset* preset : single)
    {
        // Hands the path normalised earlier to addPresetFromFile, which recognises it by
        // mFilePath. An empty mStoredPath makes it normalise the path itself.
        walk->mFilePath = *preset->mPath;
        walk->mStoredPath = preset->mStoredPath ? *preset->mStoredPath : std::string();
        addPresetFromFile(*preset->mId, *preset->mPath, preset->mTime, false, hidden);
    }
}

// Stores a preset outside a scan. Unlike addPresetFromFile it adds the instruments, pack, designer
// and type it needs, takes the favourite from id whatever the times are, and lets exceptions reach
// the caller.
std::int32_t PresetBrowserController::AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath,
                                                        std::uint64_t fileTime, bool withTransaction)
{
    std::unique_ptr<DatabaseTransaction> transaction;
    if (withTransaction)
        transaction = std::make_unique<DatabaseTransaction>(Db());
    if (fileTime == 0)
        fileTime = GetFileTimeInSeconds(filePath, mModel.Now());
    // The rows a preset refers to are written first, since their keys go into the preset's own
    // row.
    AddInstrument(id.mInstrument);
    AddInstrument(id.mInstrumentPart1);
    AddInstrument(id.mInstrumentPart2);
    const std::int64_t pack = GetOrAddPack(id.mPack, id.mIsFactory);
    const std::int64_t designer = GetOrAddSoundDesigner(id.mDesigner);
    const std::int64_t type = GetOrAddType(id.mType);
    const std::int64_t variation = GetOrAddVariation(id.mModeIndex, id.mInstrument, false);
    const std::int64_t variation1 = GetOrAddVariation(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false);
    const std::int64_t variation2 = GetOrAddVariation(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false);
    // file_path holds normalised paths, so the lookup has to use the same form or it would miss
    // the row and take the preset for a new one.
    const std::string storedPath = NormalizePath(filePath);
    KeyAndHidden row;
    Db().execute("SELECT key_id, hide_in_browser FROM Preset_Id WHERE file_path = ?", {storedPath},
                 KeyAndHiddenCallback, &row);
    std::int64_t key = 0;
    if (!row.mKey.empty())
    {
        // An existing row keeps its hidden state, whatever id says. A new one is hidden when
        // mPlaylistPreset is not 0.
        key = std::stoll(row.mKey);
        UpdatePresetRow(key, id, type, designer, pack, variation, variation1, variation2, fileTime, row.mHidden,
                        storedPath, false);
    }
    else
    {
        key = InsertPresetRow(id, type, designer, pack, variation, variation1, variation2, storedPath, fileTime,
                              id.mPlaylistPreset != 0, false);
    }
    WriteLinks(id, key);
    if (transaction)
        transaction->Commit();
    return static_cast<std::int32_t>(key);
}

// Refreshes a row the scan already knows by key. The empty path leaves name and file_path
// unchanged, and true applies the favourite rule for files. It opens no transaction, and an
// exception is logged without the caller learning of it.
void PresetBrowserController::updatePresetFromFile(const PresetDataId& id, std::int64_t key, std::uint64_t time,
                                                   bool hidden)
{
    try
    {
        UpdatePresetRow(key, id, NameKey("Types", id.mType), NameKey("Sound_Designers", id.mDesigner),
                        PackKey(id.mPack, id.mIsFactory), GetOrAddVariation(id.mModeIndex, id.mInstrument, false),
                        GetOrAddVariation(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false),
                        GetOrAddVariation(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false), time, hidden,
                        std::string(), true);
        WriteLinks(id, key);
    }
    catch (const std::exception&)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Error on updatePresetFromFile ", id.ToString());
    }
}

// The path is compared as given, so it must be in the normalised form the catalogue stores.
// Without a row the key text stays empty, and std::stoll throws std::invalid_argument instead of
// giving 0.
std::int64_t PresetBrowserController::GetPresetKeyFromPath(const std::string& path)
{
    KeyAndHidden row;
    Db().execute("SELECT key_id, hide_in_browser FROM Preset_Id WHERE file_path = ?", {path}, KeyAndHiddenCallback,
                 &row);
    return std::stoll(row.mKey);
}

void PresetBrowserController::SetFavorites(const std::vector<std::int64_t>& keys, bool favorite)
{
    if (keys.empty())
        return;
    // The files first, then the rows with their files' times: a scan that read a file before it was
    // rewritten finds a row at least as new as what it read, and keeps the row's favourite.
    for (std::int64_t key : keys)
        SetFavorite(key, favorite);
    Database& db = Db();
    DatabaseTransaction transaction(db);
    for (std::int64_t key : keys)
    {
        // Path and time are read after SetFavorite has run, so time_last_save is that of the file
        // as it is now. The 0 passed on marks a time that could not be read.
        const std::string path = GetPresetPathByKey(key);
        const std::uint64_t time = GetFileTimeInSeconds(path, 0);
        // A file that cannot be read keeps the row's time; the flag is the catalogue's alone then.
        db.execute("UPDATE Preset_Id SET favorite = ?, time_last_save = COALESCE(?, time_last_save) WHERE key_id = ?",
                   {std::int64_t{favorite ? 1 : 0}, time == 0 ? SqlValue(SqlNull{}) : SqlValue(std::to_string(time)),
                    key});
    }
    transaction.Commit();
}

// ------------------------------------------------------------------------------------- removal

void PresetBrowserController::DeletePreset(std::int64_t key, const std::string& path)
{
    Database& db = Db();
    try
    {
        // A playlist's preset goes through the playlists' own connection: no transaction of this one
        // may hold the write lock meanwhile.
        std::string playlistPath;
        // The join yields a path just when the preset is in a playlist, so an empty result means
        // that it is not.
        const int byKey = db.execute("SELECT file_path FROM Preset_Id i, Preset_Playlists p WHERE i.key_id = "
                                     "p.preset_key AND p.preset_key = ?",
                                     {key}, playlistPath);
        if (byKey != kSqliteOk || playlistPath.empty())
        {
            playlistPath.clear();
            // The key may be unknown, as when DeletePresetByPath passes -1, so the path gets a
            // second try.
            db.execute("SELECT file_path FROM Preset_Id i, Preset_Playlists p WHERE i.key_id = p.preset_key AND "
                       "file_path = ?",
                       {path}, playlistPath);
        }
        // The playlist controller then does the whole removal, and nothing below runs. Without a
        // controller the preset is deleted like any other.
        if (!playlistPath.empty() && mPlaylistController)
        {
            mPlaylistController->RemovePresetFromPlaylists({playlistPath});
            return;
        }
        // A deletion leaves every other preset's place in the order.
        const bool kept = KeepOrderEdits();
        DatabaseTransaction transaction(db);
        // Tag links and metadata are not named here. The code that inserts a preset clears what
        // its key may still have in those tables.
        db.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
        db.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
        // Only preset files are ever removed: a path outside the presets root is refused.
        if (!IsInsideFolder(path, GetPresetsRoot()))
            throw std::runtime_error("the file is outside the presets folder: " + path);
        // This form throws when the file cannot be removed, and the commit is then not reached, so
        // the row stays with its file. A file that is already missing does not throw, and its row
        // goes.
        fs::remove(path);
        transaction.Commit();
        NoteOrderEdit(kept, -1);
    }
    catch (const std::runtime_error& e)
    {
        // std::filesystem::filesystem_error derives from std::runtime_error, so a failed removal
        // and the refusal above both end here, logged and without a result for the caller.
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to remove preset ", key, " with error : ", e.what());
    }
}

// Splits the presets in two: those in playlists or with a file outside the root go one by one
// through DeletePreset, which hands on or refuses them; the rest are deleted together, rows first
// and files after the commit.
void PresetBrowserController::DeletePresets(const std::vector<std::pair<std::int64_t, std::string>>& presets)
{
    Database& db = Db();
    std::set<std::int64_t> inPlaylists;
    db.executeRows("SELECT preset_key FROM Preset_Playlists", {},
                   +[](void* context, const Database::Row& row) {
                       static_cast<std::set<std::int64_t>*>(context)->insert(row.Integer(0));
                       return 0;
                   },
                   &inPlaylists);
    // Lives for this one call, so its cached folders are as fresh as the deletion.
    FilesInsideFolder root(GetPresetsRoot());
    std::vector<const std::pair<std::int64_t, std::string>*> batch;
    for (const auto& preset : presets)
        if (inPlaylists.count(preset.first) != 0 || !root.Holds(preset.second))
            DeletePreset(preset.first, preset.second);
        else
            batch.push_back(&preset);
    if (batch.empty())
        return;
    // One commit for the lot, a few statements for many presets: a bank of thousands of presets committed
    // one by one held the browser seconds.
    {
        // Asked before the first row goes; the answer is handed to NoteOrderEdit once the commit
        // has succeeded.
        const bool kept = KeepOrderEdits();
        DatabaseTransaction transaction(db);
        std::vector<std::int64_t> keys;
        for (const auto* preset : batch)
            keys.push_back(preset->first);
        // When a delete or the commit fails, the function leaves before any file of the batch is
        // touched, so rows and files still match.
        if (DeletePresetRows(db, keys) != kSqliteOk || transaction.Commit() != kSqliteOk)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Failed to remove ", batch.size(), " presets: the catalogue refused");
            return;
        }
        NoteOrderEdit(kept, -1);
    }
    // Files go once their rows are gone; one that stays is found again by the next scan.
    for (const auto* preset : batch)
        RemovePresetFile(preset->first, preset->second);
}

// Removes a pack's folder, with its contents if whole is set. Without it fs::remove takes a folder
// just when it is empty, so one that still holds other files stays and the error is logged.
void PresetBrowserController::RemovePackFolder(const std::string& path, bool whole)
{
    // A pack name the file system refuses is logged and the rest still goes.
    std::error_code error;
    // symlink_status sees a link itself, so a link whose target is gone still counts as existing
    // and is removed.
    if (fs::exists(fs::symlink_status(path, error)))
        whole ? static_cast<void>(fs::remove_all(path, error)) : static_cast<void>(fs::remove(path, error));
    if (error && error != std::errc::no_such_file_or_directory)
        CLog::Log(LogChannel::kPreset, CLog::kError, "Cannot remove ", fs::path(path).generic_u8string(), ": ",
                  error.message());
}

// Deletes rows in groups of up to 500 keys: 1200 keys go as 500, 500 and 200. It stops at the
// first failing code and returns it, and opens no transaction, so the caller must enclose it and
// undo the groups already done. It uses the connection it is given, because the deletion's job
// calls it with its own.
int PresetBrowserController::DeletePresetRows(Database& db, const std::vector<std::int64_t>& keys)
{
    int code = kSqliteOk;
    for (std::size_t first = 0; first < keys.size() && code == kSqliteOk; first += kDeletedKeysPerStatement)
    {
        const std::size_t last = std::min(keys.size(), first + kDeletedKeysPerStatement);
        const SqlValues values(keys.begin() + static_cast<std::ptrdiff_t>(first),
                               keys.begin() + static_cast<std::ptrdiff_t>(last));
        const std::string marks = Placeholders(values.size());
        code = db.execute("DELETE FROM Preset_Characteristics WHERE preset_key IN (" + marks + ")", values);
        if (code == kSqliteOk)
            code = db.execute("DELETE FROM Preset_Id WHERE key_id IN (" + marks + ")", values);
    }
    return code;
}

// Deletes many presets without holding up the message thread. The presets are first marked as
// doomed, which takes them out of the lists at once; a job then deletes rows, files and folders;
// its answer returns to the message thread, where FinishDeletion takes the marks away and lists
// again.
void PresetBrowserController::DeletePresetsOnJob(const std::vector<std::pair<std::int64_t, std::string>>& presets,
                                                 const std::set<std::int64_t>& packs,
                                                 std::vector<std::pair<std::string, bool>> folders)
{
    // A playlist's preset takes DeletePreset's road now, as in DeletePresets; a preset another deletion is
    // deleting already is left to it.
    std::set<std::int64_t> inPlaylists;
    Db().executeRows("SELECT preset_key FROM Preset_Playlists", {},
                     +[](void* context, const Database::Row& row) {
                         static_cast<std::set<std::int64_t>*>(context)->insert(row.Integer(0));
                         return 0;
                     },
                     &inPlaylists);
    // Shared because the job reads it on its own thread and the answer may need it later on the
    // message thread. After the loop below nothing changes it.
    auto batch = std::make_shared<std::vector<std::pair<std::int64_t, std::string>>>();
    batch->reserve(presets.size());
    // The test for doomed keys comes first, so a preset of a pending deletion is not handed to
    // DeletePreset a second time.
    for (const auto& preset : presets)
        if (mDoomedKeys.count(preset.first) != 0)
            continue;
        else if (inPlaylists.count(preset.first) != 0)
            DeletePreset(preset.first, preset.second);
        else
            batch->push_back(preset);
    std::vector<std::int64_t> keys;
    keys.reserve(batch->size());
    for (const auto& preset : *batch)
        keys.push_back(preset.first);
    // Every other preset keeps its place: while the whole list is held, its first screen without them is
    // the next list's (a typed search waiting or a shuffled order lists otherwise).
    mFirstScreenHeld = mListQuery.mRowsHeld && !mListRest.mActive && !mPendingSearch.mAnswer && !mRandomOrder;
    mHeldFirstScreen.clear();
    if (mFirstScreenHeld)
    {
        // This deletion's keys are not in mDoomedKeys yet, so the rows are checked against both
        // sets.
        const std::set<std::int64_t> gone(keys.begin(), keys.end());
        for (const PresetRow& row : mModel.mRows)
            if (mHeldFirstScreen.size() == static_cast<std::size_t>(kFirstScreenRows))
                break;
            else if (gone.count(row.mKeyId) == 0 && mDoomedKeys.count(row.mKeyId) == 0)
                mHeldFirstScreen.push_back(row);
    }
    mDoomedKeys.insert(keys.begin(), keys.end());
    mDoomedPacks.insert(packs.begin(), packs.end());
    // The packs left without presets, which the commit deletes as unused (but "User"), leave the bank lists.
    std::set<std::int64_t> emptied;
    // Built after the insertion above, so that it holds this deletion's keys along with those
    // still pending. As one JSON text it takes a single bound value, however many keys there are.
    const std::string doomed = DoomedKeysJson();
    for (const std::int64_t pack : packs)
    {
        std::string left;
        Db().execute("SELECT name = 'User' OR EXISTS (SELECT 1 FROM Preset_Id pi WHERE pi.pack = p.key_id AND "
                     "pi.key_id NOT IN (SELECT value FROM json_each(?))) FROM Packs p WHERE p.key_id = ?",
                     {doomed, pack}, left);
        // "0" means that the pack is not "User" and has no preset beyond the doomed ones: with
        // presets 7, 8 and 9 of which 7 and 8 are doomed, 9 remains and the answer is "1". A pack
        // without a row gives no text and is left out.
        if (left == "0")
            emptied.insert(pack);
    }
    mEmptiedPacks.insert(emptied.begin(), emptied.end());
    // Taken back by FinishDeletion, so each posted job has to deliver its answer exactly once,
    // whether it could work or not.
    ++mDeletionsPending;
    // The answer comes back with the keys; the job's own thread touches nothing of the controller.
    auto deliver = [this, alive = mAlive, keys = std::move(keys), packs, emptied, batch](bool ran, bool deleted) {
        // The outer function runs on the job's thread and just posts the inner one, which does its
        // work on the message thread.
        juce::MessageManager::callAsync([this, alive, keys, packs, emptied, batch, ran, deleted] {
            // The controller may be gone by the time the message arrives. The flag is held by the
            // lambda itself, so it can be read before anything is reached through this.
            if (!*alive)
                return;
            // Without its connection the job deleted nothing: the rows and files go here.
            if (!ran)
            {
                DeletePresets(*batch);
                RemoveOrphanEntries(true);
            }
            // The packs stay marked as emptied until here, so they do not come back into the bank
            // lists while the job runs.
            for (const std::int64_t pack : emptied)
                if (const auto found = mEmptiedPacks.find(pack); found != mEmptiedPacks.end())
                    mEmptiedPacks.erase(found);
            // The fallback on the message thread counts as done, since DeletePresets logs its own
            // failures.
            FinishDeletion(keys, packs, deleted || !ran);
        });
    };
    // Only preset files are ever removed: a row whose file lies outside the presets root stays (and is
    // listed again at the end). The rows and unused names in one commit on the job's connection (its
    // checkpoint with it), then the files, then the folders: a deletion cut short leaves either every row
    // or files a scan finds again.
    PostDeletion([batch, root = GetPresetsRoot(), folders = std::move(folders),
                  deliver = std::move(deliver)](Database* db) {
        // A null connection means that the job cannot write. The answer is still sent, so the
        // message thread can do the deletion.
        if (db == nullptr)
            return deliver(false, false);
        // The files are checked on the job because resolving paths goes to the disk, which can be
        // slow for thousands of presets.
        FilesInsideFolder inside(root);
        std::vector<std::pair<std::int64_t, std::string>> removed;
        removed.reserve(batch->size());
        for (const auto& preset : *batch)
            if (inside.Holds(preset.second))
                removed.push_back(preset);
            else
                VLOG(LogChannel::kPreset, CLog::kError, "Failed to remove preset ", preset.first,
                     ": the file is outside the presets folder: ", preset.second);
        std::vector<std::int64_t> keys;
        keys.reserve(removed.size());
        for (const auto& preset : removed)
            keys.push_back(preset.first);
        // Off the message thread the write lock may be waited for longer than one busy wait (another
        // instance's scan); without it nothing is written.
        int code = kSqliteBusy;
        // code starts as busy so that the first attempt is made. The loop ends with success, with
        // any other error, or after ten attempts. BEGIN IMMEDIATE asks for the write lock at the
        // start, so a busy database shows here and not in the middle of the deletes.
        for (int attempt = 0; attempt < kDeletionLockAttempts && code == kSqliteBusy; ++attempt)
            code = db->execute("BEGIN IMMEDIATE");
        if (code == kSqliteOk)
        {
            code = DeletePresetRows(*db, keys);
            if (code == kSqliteOk)
            {
                // Inside the same transaction, so names and packs left without presets vanish
                // together with the rows that used them.
                RemoveOrphanRows(*db);
                code = db->execute("COMMIT");
            }
            // Covers a refused COMMIT as well, which can leave the transaction open; the
            // connection must not keep it for its next work.
            if (code != kSqliteOk)
                db->execute("ROLLBACK");
        }
        const bool deleted = code == kSqliteOk;
        if (deleted)
        {
            // Nothing on the disk is touched before the commit has succeeded. The preset files go
            // before the folders, because a folder that is not removed whole has to be empty by
            // then.
            for (const auto& [key, path] : removed)
                RemovePresetFile(key, path);
            for (const auto& [folder, whole] : folders)
                RemovePackFolder(folder, whole);
        }
        else
            VLOG(LogChannel::kPreset, CLog::kError, "Failed to remove ", removed.size(), " presets: the catalogue refused");
        deliver(true, deleted);
    });
    // The list without them (its first screen the held one, the rest on its job), then the panes' values on
    // their job.
    ListAfterEdit(true);
    // The held first screen was meant for the one listing above; a later one must build its own.
    mFirstScreenHeld = false;
    ReadPaneValues(false, true);
}

// Ends one deletion on the message thread, whether it succeeded or not. All marks go before the
// list is read again, so after a refusal the presets, whose rows are still there, appear once
// more.
void PresetBrowserController::FinishDeletion(const std::vector<std::int64_t>& keys, const std::set<std::int64_t>& packs,
                                            bool deleted)
{
    // Erasing by iterator takes out one entry and not all equal ones, and a key that is no longer
    // there is passed over.
    for (const std::int64_t key : keys)
        if (const auto found = mDoomedKeys.find(key); found != mDoomedKeys.end())
            mDoomedKeys.erase(found);
    for (const std::int64_t pack : packs)
        if (const auto found = mDoomedPacks.find(pack); found != mDoomedPacks.end())
            mDoomedPacks.erase(found);
    --mDeletionsPending;
    if (!deleted)
        CLog::Log(LogChannel::kPreset, CLog::kError, "A bank's presets could not be deleted: they stay listed");
    // The catalogue as the commit left it (or, refused, with the presets back): the list read again in
    // place on its job (the rows shown stay meanwhile), the panes' values on theirs.
    RelistInPlace();
    ReadPaneValues(false, true);
}

// Deletes a preset known by its path, which must be in the stored form for its row to be found.
// Without a row the key is -1, which is meant to match no row: DeletePreset then still looks for
// the path in the playlists and otherwise removes the file if it lies inside the presets root.
void PresetBrowserController::DeletePresetByPath(const std::string& path)
{
    std::string keyText;
    Db().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, keyText);
    DeletePreset(keyText.empty() ? -1 : std::strtoll(keyText.c_str(), nullptr, 10), path);
}

} // namespace Velquin::JuceVelquinLib
