// Single-preset look-ups, favourites, pack removal, and the name lists of the filter panes and menus.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

const char* const kEffectInstruments = "24,29,30,31,32,33,40,41,42,43,44,45,46,47,49,54,55,56,20,39";

const std::vector<std::string> kSynthTypes = {"Bass", "Brass", "Keys", "Lead", "Organ", "Pad",
                                              "Percussion", "Sequence", "SFX", "Strings", "Template"};
const std::vector<std::string> kKeysTypes = {"Standard", "Processed", "Experimental"};
const std::vector<std::string> kSynthCharacteristics = {
    "Vintage Factory", "Acid",  "Aggressive", "Ambient", "Bizarre", "Bright", "Complex", "Dark",
    "Digital",         "Ensemble", "Evolving", "FM",    "Funky",   "Hard",   "Initial", "Long",
    "Noise",           "Quiet", "Short",      "Simple", "Soft",    "Soundtrack", "Multi/Split"};
const std::vector<std::string> kPianoCharacteristics = {"Ambient", "Amp",       "Bizarre", "Bright",
                                                        "Clean",   "Dark",      "Mellow",  "Overdrive",
                                                        "Phase",   "Thin",      "Vibrato", "Wah"};
const std::vector<std::string> kOrganCharacteristics = {"Additive", "Amp",      "Bright",  "Dark",     "Leslie",
                                                        "Long Release", "Overdrive", "Phase", "Pop/Rock",
                                                        "Reverb",   "Sequence", "Thin",    "Vibrato"};

// The presets' (instrument, type, pack, mode) groups, in one pass over the filter index in its order
// (a few hundred groups, however many presets), for a catalogue without the indexes below.
const std::string kPresetGroups =
    "(SELECT instrument_key, type, pack, mode FROM Preset_Id GROUP BY instrument_key, hide_in_browser, type, pack, "
    "instrument_variation_key_id, sound_designer, mode)";

// The presets by pack and by type, with the columns the name lists ask about: a list asks each of its
// names whether one preset has it, a look-up or a few, whatever the library holds and whoever wrote it.
// Indexes only, like the filter index: the catalogue's own tables and their meaning stay as they are.
// The types' index holds the sound designer too: SQLite scans it for the unused names' DISTINCT type,
// pack, sound_designer, which without it looked up every preset's row.
const char* const kNameIndexes[] = {
    "CREATE INDEX IF NOT EXISTS Preset_Id_Packs ON Preset_Id (pack, instrument_key, mode, type)",
    "CREATE INDEX IF NOT EXISTS Preset_Id_Types ON Preset_Id (type, instrument_key, mode, pack, sound_designer)",
};
const char* const kCountNameIndexes = "SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'index' AND name IN "
                                      "('Preset_Id_Packs', 'Preset_Id_Types')";

// Whether one row of source (as pi, with joins) has the name's key in column and passes conditions.
std::string AnyPresetOf(const std::string& source, const std::string& column, const std::string& key,
                        const std::string& joins = std::string(), const std::string& conditions = std::string())
{
    return "EXISTS (SELECT 1 FROM " + source + " pi " + joins + " WHERE pi." + column + " = " + key + conditions + ")";
}

void AppendMissing(std::vector<std::string>& names, const std::vector<std::string>& defaults)
{
    for (const std::string& name : defaults)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
}

std::string CategoryCondition(std::int32_t category, SqlValues& values)
{
    if (category < 1 || category > 4)
        return std::string();
    values.emplace_back(std::int64_t{category});
    return " WHERE i.category_id = ?";
}

// The names a query head lists for the presets of one instrument category (every category for 0 and 5).
std::vector<std::string> CategoryNames(Database& db, const std::string& head, std::int32_t category,
                                       const std::string& order)
{
    SqlValues values;
    const std::string condition = CategoryCondition(category, values);
    std::vector<std::string> names;
    db.execute(head + condition + order, values, StringListCallback, &names);
    return names;
}

int PresetIdListCallback(void* context, int columns, char** values, char**)
{
    // Filled in place: an identity is large, and every menu reads one for each preset.
    if (columns >= 14)
        FillPresetIdFromInfoRow(static_cast<std::vector<PresetDataId>*>(context)->emplace_back(), columns, values);
    return 0;
}

// The conditions of the pack, type and preset lists, in their order; an empty pack or type and the
// "any" values of factory (2), mode (2) and instrument add none.
std::string PackTypeConditions(const std::string& pack, std::int32_t factory, const std::string& type,
                               std::int32_t mode, std::int32_t instrument, SqlValues& values)
{
    std::ostringstream conditions;
    if (!pack.empty())
    {
        AppendCondition(conditions, " p.name = ?");
        values.emplace_back(pack);
    }
    if (factory != 2)
    {
        AppendCondition(conditions, " p.factory = ?");
        values.emplace_back(std::int64_t{factory == 1 ? 0 : 1});
    }
    if (!type.empty())
    {
        AppendCondition(conditions, "t.name = ? ");
        values.emplace_back(type);
    }
    if (mode != 2)
    {
        AppendCondition(conditions, "  pi.mode = ?");
        values.emplace_back(std::int64_t{mode});
    }
    if (instrument != PresetBrowserController::kAnyInstrument)
    {
        AppendCondition(conditions, " pi.instrument_key = ?");
        values.emplace_back(std::int64_t{instrument});
    }
    return conditions.str();
}

} // namespace

// ------------------------------------------------------------------------------------- information

PresetDataId PresetBrowserController::GetPresetInfo(const std::string& condition, const SqlValues& values)
{
    Database& db = Db();
    PresetDataId id;
    PresetInfoRow row{&id, std::string()};
    db.execute(kPresetInfoSelectHead + (condition.empty() ? std::string() : " WHERE " + condition), values,
               PresetInfoRowCallback, &row);
    std::string variation;
    db.execute("SELECT variation_idx FROM Variations WHERE key_id = ?", {std::int64_t{id.mModeIndex}}, variation);
    id.mModeIndex = variation.empty() ? 0 : std::atoi(variation.c_str());
    if (row.mKey.empty())
        return id;
    const std::int64_t key = std::strtoll(row.mKey.c_str(), nullptr, 10);
    db.execute("SELECT name FROM Characteristics WHERE key_id IN (SELECT Characteristic_key FROM "
               "Preset_Characteristics WHERE preset_key IN (?) )",
               {key}, StringListCallback, &id.mCharacteristics);
    db.execute("SELECT name FROM Tags WHERE key_id IN (SELECT tag_key FROM Preset_Tags WHERE preset_key IN (?) )",
               {key}, StringListCallback, &id.mTags);
    id.mExtraInfo.clear();
    db.execute("SELECT name,value FROM Preset_Metadata WHERE preset_key = ?", {key}, NameValueMapCallback,
               &id.mExtraInfo);
    return id;
}

PresetDataId PresetBrowserController::GetPresetInfoByKey(std::int64_t key)
{
    return GetPresetInfo("pi.key_id = ?", {key});
}

PresetDataId PresetBrowserController::GetPresetInfoByPath(const std::string& path)
{
    return GetPresetInfo("pi.file_path = ?", {path});
}

std::string PresetBrowserController::FindPresetPath(const PresetDataId& id, bool sameFactoryFlag)
{
    // Playlist presets are found through their playlist, never by name.
    if (id.mPlaylistPreset != 0)
        return std::string();
    std::string query = "SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE "
                        "pi.name = ? AND pi.instrument_key = ? AND p.name = ? AND pi.hide_in_browser = 0";
    SqlValues values{id.mName, std::int64_t{id.mInstrument}, id.mPack};
    if (sameFactoryFlag)
    {
        query += " AND p.factory = ?";
        values.emplace_back(std::int64_t{id.mIsFactory ? 1 : 0});
    }
    std::string path;
    Db().execute(query, values, path);
    return path;
}

bool PresetBrowserController::PresetNameExists(const std::string& name)
{
    std::string path;
    Db().execute("SELECT file_path FROM Preset_Id WHERE name = ?", {name}, path);
    return !path.empty();
}

bool PresetBrowserController::PackNameExists(const std::string& pack)
{
    std::string name;
    Db().execute("SELECT name FROM Packs WHERE name = ?", {pack}, name);
    return !name.empty();
}

// ------------------------------------------------------------------------------------- favourites

void PresetBrowserController::SetFavorite(std::int64_t key, bool favorite)
{
    const std::string path = GetPresetPathByKey(key);
    PresetData preset;
    if (path.empty() || !PresetData::ReadPresetFile(path, preset, true, true))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
        return;
    }
    preset.mId.mIsFavorite = favorite;
    // The row of this very preset, not the first one that carries its name; the shown list marks it too.
    for (std::size_t i = 0; i < mModel.mRows.size(); ++i)
        if (mModel.mRows[i].mKeyId == key)
        {
            mModel.mRows[i].mId.mIsFavorite = favorite;
            if (mPresetBrowser)
                if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
                    list->SetRowFavorite(static_cast<std::int32_t>(i), favorite);
            break;
        }
    const bool stored = preset.mId.mIsFactory ? PresetData::SaveFactoryEditInfo(path, preset.mId)
                                              : PresetData::WritePresetFile(path, preset);
    if (!stored)
        CLog::Log(LogChannel::kPreset, CLog::kError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
}

void PresetBrowserController::OnFavoriteToggled(std::int32_t row, bool favorite)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mModel.mRows.size())
        return;
    SetFavorites({mModel.mRows[static_cast<std::size_t>(row)].mKeyId}, favorite);
    if (row == mModel.mCurrentRow && mPresetManager)
    {
        mPresetManager->SetCurrentPresetFavorite(favorite);
        // The toolbar and the info panel show the current preset's mark.
        mPresetManager->NotifyCurrentPresetChanged();
    }
    // A shuffled list stays as it is unless favourites come first. The list shown keeps its rows, the mark
    // flipped already, while it is read again.
    if (!mRandomOrder || mFavoritesFirst)
        RelistInPlace();
}

// ------------------------------------------------------------------------------------- packs

bool PresetBrowserController::DeletePack(const std::string& pack, std::int32_t productIndex, std::int32_t factory,
                                         bool onJob)
{
    // The pack name becomes a folder name below the presets root: an empty name or ".." would reach
    // folders that are not the pack's.
    if (!IsSafePathPart(pack))
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "Refused to delete the pack \"", pack, "\": not a folder name");
        return false;
    }
    // The pack's presets in one pass: the paths as FindPresetPath finds each preset's (shown presets of the
    // pack's name, the first per name, instrument and factory flag), and the presets the pack's preset list
    // holds (its joins: with their instrument, type and designer). A look-up by name per preset would read
    // every preset of its instrument.
    using PresetRowOfPack = std::pair<std::int64_t, std::string>; // (key, file)
    using PresetOfPack = std::tuple<std::string, std::int32_t, bool>; // (name, instrument, factory)
    struct PackRows
    {
        std::map<PresetOfPack, PresetRowOfPack> mPaths;
        std::vector<PresetOfPack> mListed;
        std::int32_t mFactory;
        std::set<std::int64_t> mPacks;
    } rows{{}, {}, factory, {}};
    Db().executeRows("SELECT pi.name, pi.instrument_key, p.factory, pi.file_path, pi.key_id, pi.hide_in_browser, "
                     "i.key_id IS NOT NULL AND t.key_id IS NOT NULL AND sd.key_id IS NOT NULL, pi.pack FROM Preset_Id pi "
                     "INNER JOIN Packs p ON p.key_id = pi.pack LEFT OUTER JOIN Instruments i ON i.key_id = "
                     "pi.instrument_key LEFT OUTER JOIN Types t ON t.key_id = pi.type LEFT OUTER JOIN Sound_Designers "
                     "sd ON sd.key_id = pi.sound_designer WHERE p.name = ?",
                     {pack},
                     +[](void* context, const Database::Row& row) {
                         auto& found = *static_cast<PackRows*>(context);
                         found.mPacks.insert(row.Integer(7));
                         PresetOfPack preset(std::string(row.Text(0)), static_cast<std::int32_t>(row.Integer(1)),
                                             row.Integer(2) != 0);
                         // As the list's condition on the factory flag.
                         if (row.Integer(6) != 0 &&
                             (found.mFactory == 2 || row.Integer(2) == (found.mFactory == 1 ? 0 : 1)))
                             found.mListed.push_back(preset);
                         if (row.Integer(5) == 0)
                             found.mPaths.emplace(std::move(preset), PresetRowOfPack(row.Integer(4), std::string(row.Text(3))));
                         return 0;
                     },
                     &rows);
    const auto& paths = rows.mPaths;
    const auto& listed = rows.mListed;
    std::vector<PresetRowOfPack> doomed;
    std::set<std::string> products;
    for (const PresetOfPack& preset : listed)
    {
        const std::int32_t instrument = std::get<1>(preset);
        if (instrument != productIndex && productIndex != 1)
            continue;
        products.insert(GetProductDisplayName(instrument));
        const auto found = paths.find(preset);
        if (found != paths.end() && !found->second.second.empty())
            doomed.push_back(found->second);
    }
    // The folders and the pack's description belong to the factory pack. (folder, whole)
    std::vector<std::pair<std::string, bool>> folders;
    if (factory != 1)
    {
        const fs::path root = GetPresetsRoot();
        for (const std::string& product : products)
            folders.emplace_back((root / product / "Factory" / pack).string(), false);
        folders.emplace_back((root / (pack + ".json")).string(), false);
        folders.emplace_back((root.parent_path() / "Shared" / pack).string(), true);
    }
    if (onJob && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        DeletePresetsOnJob(doomed, rows.mPacks, std::move(folders));
        return true;
    }
    DeletePresets(doomed);
    for (const auto& [folder, whole] : folders)
        RemovePackFolder(folder, whole);
    return true;
}

// ------------------------------------------------------------------------------------- name lists

std::string PresetBrowserController::PresetGroups()
{
    Database& db = Db();
    const auto make = [&db] {
        int step = db.execute("DROP TABLE IF EXISTS temp.Preset_Groups");
        if (step == kSqliteOk)
            step = db.execute("CREATE TEMP TABLE Preset_Groups AS SELECT * FROM " + kPresetGroups);
        // The lists look the groups up by pack or by type.
        if (step == kSqliteOk)
            step = db.execute("CREATE INDEX temp.Preset_Groups_Packs ON Preset_Groups (pack)");
        if (step == kSqliteOk)
            step = db.execute("CREATE INDEX temp.Preset_Groups_Types ON Preset_Groups (type)");
        return step;
    };
    // Another connection (a job's) keeps no mark: its groups are made for this list.
    if (&db != &mModel.GetDatabase())
        return make() == kSqliteOk ? "temp.Preset_Groups" : kPresetGroups;
    EnsureMenuIndex();
    CatalogueChanges& changes = mModel.GetChanges();
    const std::string mark = changes.Mark();
    if (mark == mPresetGroupsMark)
        return "temp.Preset_Groups";
    mPresetGroupsMark.clear();
    if (changes.Derive(make) != kSqliteOk)
        return kPresetGroups;
    mPresetGroupsMark = mark;
    return "temp.Preset_Groups";
}

bool PresetBrowserController::MakeNameIndexes(Database& db)
{
    bool made = true;
    for (const char* statement : kNameIndexes)
        made = db.execute(statement) == kSqliteOk && made;
    return made;
}

std::string PresetBrowserController::NameListSource()
{
    Database& db = Db();
    // A job's connection finds what the message thread's found.
    if (!mNameIndexed && &db == &mModel.GetDatabase() && mModel.GetCatalogueStatus().mProblem == CatalogueProblem::None)
    {
        std::uint64_t found = 0;
        db.execute(kCountNameIndexes, SqlValues{}, SingleUnsignedCallback, &found);
        // An earlier catalogue gets them from the scan's job, off this thread; without a job running, from
        // this list, once. One that cannot take them (read-only) keeps the groups.
        if (found < std::size(kNameIndexes) && !mUpdateInProgress.load() && !mNameIndexesTried &&
            mNameLists.mGathered == nullptr)
        {
            mNameIndexesTried = true;
            found = MakeNameIndexes(db) ? std::size(kNameIndexes) : 0;
        }
        mNameIndexed = found == std::size(kNameIndexes);
    }
    // Lists gathered ahead read nothing here.
    if (!mNameIndexed && &db == &mModel.GetDatabase() && mNameLists.mGathered != nullptr)
        return kPresetGroups;
    return mNameIndexed ? "Preset_Id" : PresetGroups();
}

std::vector<std::string> PresetBrowserController::GetPackNames(std::int32_t factory)
{
    const std::string source = NameListSource();
    const auto any = [&source](const std::string& conditions) {
        return AnyPresetOf(source, "pack", "p.key_id", std::string(), conditions);
    };
    // A pack with a preset of an effect (this product's asked first: one look-up, where each effect of the
    // list is one); else one without presets or with a preset other than a single (mode 0) of instrument
    // 26, each a look-up in the packs' index.
    std::string presets;
    if (mIsEffectProduct)
        presets = "(" + any(" AND pi.instrument_key = " + std::to_string(mProductIndex)) + " OR " +
                  any(std::string(" AND pi.instrument_key IN (") + kEffectInstruments + ")") + ")";
    else if (factory != 1)
        presets = "(" + any(" AND pi.instrument_key < 26") + " OR " + any(" AND pi.instrument_key > 26") + " OR " +
                  any(" AND pi.instrument_key = 26 AND pi.mode < 0") + " OR " +
                  any(" AND pi.instrument_key = 26 AND pi.mode > 0") + " OR NOT " + any(std::string()) + ")";
    std::string condition = factory == 0 ? " p.factory = 1" : factory == 1 ? " p.factory = 0" : std::string();
    if (!presets.empty())
        condition += (condition.empty() ? " " : " AND ") + presets;
    // A pack that a deletion's job empties goes with its commit.
    std::string emptied;
    for (const std::int64_t pack : mEmptiedPacks)
        emptied += (emptied.empty() ? "" : ",") + std::to_string(pack);
    if (!emptied.empty())
        condition += (condition.empty() ? " " : " AND ") + ("p.key_id NOT IN (" + emptied + ")");
    std::vector<std::string> names;
    // The packs in their keys' order: a name that two packs share comes at the first (ReadNameList keeps
    // it, without the temporary B-tree of a DISTINCT). (With values, the statement is prepared once and kept.)
    ReadNameList("SELECT p.name FROM Packs p" + (condition.empty() ? std::string() : " WHERE" + condition) +
                     " ORDER BY p.key_id",
                 SqlValues{}, names, source == "Preset_Id");
    return names;
}

std::vector<std::string> PresetBrowserController::GetDistinctCategoryNames(const std::string& table, std::int32_t mode,
                                                                           std::int32_t instrument,
                                                                           const std::string& linkColumn,
                                                                           const std::string& filterColumn,
                                                                           const std::string& filterValue)
{
    SqlValues values;
    std::string condition;
    if (!filterColumn.empty() && !filterValue.empty())
    {
        condition = "t." + filterColumn + " = ? AND ";
        values.emplace_back(filterValue);
    }
    // The instrument's own row is asked once, not with each name's presets.
    if (instrument != kAnyInstrument)
    {
        condition += "EXISTS (SELECT 1 FROM Instruments WHERE key_id = ?) AND ";
        values.emplace_back(std::int64_t{instrument});
    }
    std::string presets;
    if (mode != 2)
    {
        presets += " AND pi.mode = ?";
        values.emplace_back(std::int64_t{mode});
    }
    if (instrument != kAnyInstrument)
    {
        presets += " AND pi.instrument_key = ?";
        values.emplace_back(std::int64_t{instrument});
    }
    std::vector<std::string> names;
    const std::string source = NameListSource();
    // Two packs may share a name: ReadNameList keeps one.
    ReadNameList("SELECT t.name FROM " + table + " t WHERE " + condition +
                     AnyPresetOf(source, linkColumn, "t.key_id", "", presets) + " ORDER BY LOWER(t.name) ASC",
                 values, names, source == "Preset_Id");
    return names;
}

std::vector<std::string> PresetBrowserController::GetPackNamesOfInstrument(std::int32_t factory, std::int32_t mode,
                                                                           std::int32_t instrument)
{
    if (factory == 0 || factory == 1)
        return GetDistinctCategoryNames("Packs", mode, instrument, "pack", "factory", factory == 0 ? "1" : "0");
    return GetDistinctCategoryNames("Packs", mode, instrument, "pack", "", "");
}

std::vector<std::string> PresetBrowserController::GetTypesOfPack(std::int32_t mode, const std::string& pack,
                                                                 std::int32_t factory, std::int32_t instrument)
{
    SqlValues values;
    const std::string conditions = PackTypeConditions(pack, factory, "", mode, instrument, values);
    const std::string source = NameListSource();
    const std::string presets =
        "EXISTS (SELECT 1 FROM " + source + " pi INNER JOIN Packs p ON pi.pack = p.key_id " +
        (instrument != kAnyInstrument ? "INNER JOIN Instruments i ON i.key_id = pi.instrument_key " : "") + conditions +
        (conditions.empty() ? " WHERE" : " AND") + " pi.type = t.key_id)";
    std::vector<std::string> names;
    ReadNameList("SELECT DISTINCT(t.name) FROM Types t WHERE " + presets + " ORDER BY LOWER(t.name) ASC", values, names,
                 source == "Preset_Id");
    return names;
}

std::vector<std::string> PresetBrowserController::GetTypeNames(std::int32_t category)
{
    SqlValues values;
    std::string conditions;
    if (category >= 1 && category <= 4)
    {
        conditions = " AND i.category_id = ?";
        values.emplace_back(std::int64_t{category});
    }
    const std::string source = NameListSource();
    const auto any = [&](const std::string& instruments) {
        return AnyPresetOf(source, "type", "t.key_id", "INNER JOIN Instruments i ON i.key_id = pi.instrument_key",
                           conditions + instruments);
    };
    // As the packs: this product's presets asked first.
    std::string presets = any(std::string());
    if (mIsEffectProduct)
    {
        presets = "(" + any(" AND pi.instrument_key = " + std::to_string(mProductIndex)) + " OR " +
                  any(std::string(" AND pi.instrument_key IN (") + kEffectInstruments + ")") + ")";
        if (!values.empty())
            values.push_back(values.front());
    }
    std::vector<std::string> names;
    ReadNameList("SELECT DISTINCT(t.name) FROM Types t WHERE " + presets + " ORDER BY LOWER(t.name) ASC", values, names,
                 source == "Preset_Id");
    if (category == 1 || category == 4)
        AppendMissing(names, kSynthTypes);
    else if (category == 2 || category == 3)
        AppendMissing(names, kKeysTypes);
    return names;
}

std::vector<std::string> PresetBrowserController::GetLinkedNames(const std::string& table, const std::string& linkTable,
                                                                const std::string& linkColumn, std::int32_t category)
{
    const std::string order = " ORDER BY t.name == 'Vintage Factory' DESC, LOWER(t.name) ASC";
    // CROSS JOIN keeps the links outermost: a category's presets are found through the name's links, never
    // the links through every preset of the category.
    const std::string links = " l CROSS JOIN Preset_Id pi ON pi.key_id = l.preset_key CROSS JOIN Instruments i ON "
                              "i.key_id = pi.instrument_key";
    // With the links indexed by their value, each name asks whether one of its links is a listed preset's;
    // else one pass over every link.
    EnsureMenuIndex();
    if (&Db() != &mModel.GetDatabase() || !mLinksIndexed)
        return CategoryNames(Db(), "SELECT DISTINCT t.name FROM " + table + " t INNER JOIN " + linkTable + " l ON l." +
                                       linkColumn + " = t.key_id INNER JOIN Preset_Id pi ON pi.key_id = l.preset_key "
                                       "INNER JOIN Instruments i ON i.key_id = pi.instrument_key ",
                             category, order);
    SqlValues values;
    const std::string condition = CategoryCondition(category, values);
    std::vector<std::string> names;
    ReadNameList("SELECT DISTINCT t.name FROM " + table + " t WHERE EXISTS (SELECT 1 FROM " + linkTable + links +
                     (condition.empty() ? " WHERE" : condition + " AND") + " l." + linkColumn + " = t.key_id)" + order,
                 values, names, true);
    return names;
}

std::vector<std::string> PresetBrowserController::GetCharacteristicNames(std::int32_t category)
{
    std::vector<std::string> names =
        GetLinkedNames("Characteristics", "Preset_Characteristics", "characteristic_key", category);
    if (category == 1 || category == 4)
        AppendMissing(names, kSynthCharacteristics);
    else if (category == 2)
        AppendMissing(names, kPianoCharacteristics);
    else if (category == 3)
        AppendMissing(names, kOrganCharacteristics);
    return names;
}

std::vector<std::string> PresetBrowserController::GetTagNames(std::int32_t category)
{
    return GetLinkedNames("Tags", "Preset_Tags", "tag_key", category);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsOfInstrument(std::int32_t mode, std::int32_t instrument)
{
    return GetPresetsByPackAndType(mode, "", 2, "", instrument);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByPackAndType(std::int32_t mode, const std::string& pack,
                                                                           std::int32_t factory,
                                                                           const std::string& type,
                                                                           std::int32_t instrument)
{
    std::vector<PresetDataId> presets;
    GetPresetsByPackAndType(mode, pack, factory, type, instrument, presets);
    return presets;
}

void PresetBrowserController::GetPresetsByPackAndType(std::int32_t mode, const std::string& pack,
                                                      std::int32_t factory, const std::string& type,
                                                      std::int32_t instrument, std::vector<PresetDataId>& presets)
{
    SqlValues values;
    const std::string conditions = PackTypeConditions(pack, factory, type, mode, instrument, values);
    // Room for every preset, counted without the joins and conditions (a second pass over the listed
    // presets cost as much as the read): a growing list copies its identities again at each step.
    std::uint64_t count = 0;
    Db().execute("SELECT COUNT(*) FROM Preset_Id", {}, SingleUnsignedCallback, &count);
    presets.clear();
    presets.reserve(static_cast<std::size_t>(count));
    Db().execute(kPresetInfoSelectHead + conditions + " ORDER BY LOWER(pi.name) ASC", values,
                 PresetIdListCallback, &presets);
}

bool PresetBrowserController::GetMenuPresets(std::int32_t mode, std::int32_t instrument, MenuPresetRows& presets)
{
    SqlValues values;
    const std::string conditions = PackTypeConditions("", 2, "", mode, instrument, values);
    std::uint64_t count = 0;
    Db().execute("SELECT COUNT(*) FROM Preset_Id", {}, SingleUnsignedCallback, &count);
    presets.Clear();
    presets.mRows.reserve(static_cast<std::size_t>(count));
    presets.mNames.reserve(static_cast<std::size_t>(count) * 24);
    // The joins of the identities' list, so that the same presets come; read in the statement's own order
    // and put in the list's (LOWER(name), the statement's order among equals) here, which costs a fraction
    // of SQLite's sorting of the whole rows.
    const int code = Db().executeRows("SELECT pi.key_id, pi.name, t.key_id, t.name, p.key_id, p.name, p.factory, "
                                      "pi.mode FROM Preset_Id pi " + kPresetInfoJoins + conditions,
                                      values, MenuPresetRowCallback, &presets);
    presets.SortByName();
    return code == kSqliteOk;
}

std::shared_ptr<const MenuPresetRows> PresetBrowserController::GetKeptMenuPresets(std::int32_t mode,
                                                                                 std::int32_t instrument,
                                                                                 const std::string& mark)
{
    {
        const std::lock_guard<std::mutex> lock(mKeptMenuPresetsLock);
        if (mKeptMenuPresets.IsFor(mode, instrument) && mKeptMenuPresets.mMark == mark)
            return mKeptMenuPresets.mPresets;
    }
    // Read outside the lock: another menu's job may read meanwhile. Rows read after the mark was taken
    // are as new as it or newer, and a later change gives another mark.
    auto presets = std::make_shared<MenuPresetRows>();
    if (!GetMenuPresets(mode, instrument, *presets))
        return presets;
    const std::lock_guard<std::mutex> lock(mKeptMenuPresetsLock);
    // What the last ones held goes with the last menu that shares them, on its own thread.
    mKeptMenuPresets = {mode, instrument, mark, presets};
    return presets;
}

std::shared_ptr<const MenuPresetRows> PresetBrowserController::GetEarlierMenuPresets(std::int32_t mode,
                                                                                    std::int32_t instrument,
                                                                                    const std::string& mark)
{
    const std::lock_guard<std::mutex> lock(mKeptMenuPresetsLock);
    if (mKeptMenuPresets.IsFor(mode, instrument) && mKeptMenuPresets.mMark != mark)
        return mKeptMenuPresets.mPresets;
    return nullptr;
}

PresetDataId PresetBrowserController::GetListedPreset(std::int64_t key)
{
    std::vector<PresetDataId> presets;
    Db().execute(kPresetInfoSelectHead + " WHERE pi.key_id = ?", {key}, PresetIdListCallback, &presets);
    return presets.empty() ? PresetDataId() : std::move(presets.front());
}

} // namespace Velquin::JuceVelquinLib
