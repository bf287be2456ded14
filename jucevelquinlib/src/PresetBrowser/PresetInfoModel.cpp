/*
 * Loads the properties of the presets selected in the browser into one shared edit record,
 * mEditInfo, and writes tag, characteristic, pack and type changes back to the database.
 * LoadSelection or SetEditInfo has to fill mEditInfo first, because the methods that read or apply
 * names work on the preset keys kept there. When several presets are selected, their rows are
 * merged field by field, and a field on which they disagree is blanked and flagged. Queries bind
 * their values through placeholders, while name insertion and linking go through mBrowser.
 */
#include "jucevelquinlib/src/PresetBrowser/PresetInfoModel.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Velquin::JuceVelquinLib {

namespace {

// Keys travel as text but are bound as integers. Empty or non-numeric text gives 0.
std::int64_t KeyValue(const std::string& key)
{
    return std::strtoll(key.c_str(), nullptr, 10);
}

// "?, ?, ..." for the keys, whose values are appended to values.
std::string KeyPlaceholders(const std::vector<std::string>& keys, SqlValues& values)
{
    std::string text;
    for (const std::string& key : keys)
    {
        text += text.empty() ? "?" : ", ?";
        // One value is added per question mark, in the same order, so three keys give "?, ?, ?"
        // and three more entries in values. Other parameters placed before the list in a query
        // would have to be in values already.
        values.emplace_back(KeyValue(key));
    }
    return text;
}

// Runs once per preset row of the query in LoadSelection and folds that row into the
// PresetEditInfo passed as context. A NULL column counts as empty text.
int SelectionRowCallback(void* context, int columns, char** values, char**)
{
    if (columns != 11)
        return 0;
    auto* info = static_cast<PresetEditInfo*>(context);
    auto text = [&](int column) { return std::string(values[column] ? values[column] : ""); };
    info->mPresetKeys.push_back(text(0));
    // The order must follow the SELECT list in LoadSelection after its first column: column 2 is
    // pi.name, so kFields[1] is kName. Column 4 is aliased iName but carries the instrument's
    // key_id, hence kInstrumentKey.
    static const int kFields[] = {PresetEditInfo::kComment,     PresetEditInfo::kName,          PresetEditInfo::kPackKey,
                                  PresetEditInfo::kInstrumentKey, PresetEditInfo::kSoundDesigner, PresetEditInfo::kTypeKey,
                                  PresetEditInfo::kTypeName,    PresetEditInfo::kPackName,      PresetEditInfo::kFavorite,
                                  PresetEditInfo::kFilePath};
    for (int column = 1; column <= 10; ++column)
        info->MergeField(kFields[column - 1], text(column));
    return 0;
}

// Columns are recognised by name, so their order in the query is free. A row with a NULL or empty
// name or key is skipped, and if a name occurs twice the later row wins.
int CharacteristicKeyCallback(void* context, int columns, char** values, char** names)
{
    if (columns != 2)
        return 0;
    std::string name;
    std::string key;
    for (int i = 0; i < 2; ++i)
    {
        if (!values[i] || !names[i])
            continue;
        if (std::strcmp(names[i], "name") == 0)
            name = values[i];
        else if (std::strcmp(names[i], "key_id") == 0)
            key = values[i];
    }
    if (!name.empty() && !key.empty())
        (*static_cast<std::map<std::string, std::string>*>(context))[name] = key;
    return 0;
}

} // namespace

// Resets everything to defaults except the variation key and further text, which are saved around
// the assignment and so survive a new selection.
void PresetEditInfo::Clear()
{
    const std::string variationKey = mVariationKey;
    const std::string furtherText = mFurtherText;
    *this = PresetEditInfo();
    mVariationKey = variationKey;
    mFurtherText = furtherText;
}

void PresetEditInfo::MergeField(int index, const std::string& value)
{
    // The position in this array is the field index, so it has to stay in step with the k
    // constants used by SelectionRowCallback.
    std::string* const fields[] = {&mName,     &mTypeKey,       &mTypeName, &mPackKey,  &mPackName,
                                   &mSoundDesigner, &mInstrumentKey, &mFavorite, &mFilePath, &mComment};
    if (index < 0 || index > 9 || HasSeveralValues(index))
        return;
    std::string& field = *fields[index];
    if (field == value)
        return;
    // A second, different value blanks the field and sets its bit; index 3, for example, sets 8.
    // With pack keys 5, 5, 7 the field holds 5 after two rows, then becomes empty and flagged, and
    // later rows no longer change it.
    if (!field.empty())
    {
        field.clear();
        mSeveralValues |= 1u << index;
        return;
    }
    field = value;
}

void PresetInfoModel::LoadSelection(const std::vector<std::int32_t>& rows)
{
    const std::vector<PresetRow>& browserRows = mBrowser.GetModel().mRows;
    // An empty selection or an empty browser leaves the previous mEditInfo as it was.
    if (rows.empty() || browserRows.empty())
        return;
    mEditInfo.Clear();
    std::vector<std::string> keys;
    for (std::int32_t row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < browserRows.size())
            keys.push_back(std::to_string(browserRows[static_cast<std::size_t>(row)].mKeyId));
    SqlValues values;
    const std::string list = KeyPlaceholders(keys, values);
    // The inner joins drop a preset whose type, instrument, sound designer or pack has no matching
    // row, so its key doesn't reach mPresetKeys. Without an ORDER BY, those keys need not follow
    // the order of the selection.
    Db().execute("SELECT pi.key_id AS pID, pi.comment, pi.name AS pName,  pack AS pack_id, i.key_id AS iName, sd.name "
                 "AS sdName, pi.type AS type_id, t.name AS tName, p.name AS pkName, pi.favorite AS pFav, pi.file_path "
                 "AS pPath FROM Preset_Id pi INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON "
                 "i.key_id = pi.instrument_key INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER "
                 "JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (" +
                     list + ")",
                 values, SelectionRowCallback, &mEditInfo);
    std::vector<std::string> factory;
    Db().execute("SELECT factory FROM Packs WHERE key_id IN ( SELECT DISTINCT pack FROM Preset_Id WHERE key_id IN (" +
                     list + "))",
                 values, StringListCallback, &factory);
    // One factory pack among the selected presets is enough to set the flag for the whole
    // selection.
    mEditInfo.mFactory = std::find(factory.begin(), factory.end(), "1") != factory.end();
}

bool PresetInfoModel::SetEditInfo(const PresetEditInfo& info)
{
    mEditInfo = info;
    std::string key;
    // A file path together with the name identifies the preset. Without a path, the lookup uses
    // pack, instrument, name and the factory and hidden flags, and the instrument may match the
    // main key or either part key.
    if (!info.mFilePath.empty())
    {
        Db().execute("SELECT pi.key_id FROM Preset_Id pi WHERE pi.file_path = ? AND pi.name = ?",
                     {info.mFilePath, info.mName}, key);
    }
    else
    {
        Db().execute("SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN "
                     "Instruments i ON i.key_id = pi.instrument_key WHERE p.name = ? AND (i.key_id = ? OR "
                     "pi.instrument_key_part1 = ? OR pi.instrument_key_part2 = ?) AND pi.name = ? AND p.factory = ? "
                     "AND pi.hide_in_browser = ?",
                     {info.mPackName, info.mInstrumentKey, info.mInstrumentKey, info.mInstrumentKey, info.mName,
                      std::int64_t{info.mFactory ? 1 : 0}, std::int64_t{info.mHidden ? 1 : 0}},
                     key);
    }
    // The key is appended even when the lookup left it empty; GetCharacteristicNames treats a
    // single empty key as a preset with no database entry.
    mEditInfo.mPresetKeys.push_back(key);
    return true;
}

void PresetInfoModel::GetLinkedNames(std::vector<std::string>& names, std::int32_t index, bool tags)
{
    const std::vector<std::string>& keys = mEditInfo.mPresetKeys;
    std::vector<std::string> chosen = keys;
    // A valid index narrows the query to that one preset. Any other index, such as -1, gives the
    // combined names of all selected presets, without duplicates.
    if (index >= 0 && static_cast<std::size_t>(index) < keys.size())
        chosen = {keys[static_cast<std::size_t>(index)]};
    SqlValues values;
    const std::string list = KeyPlaceholders(chosen, values);
    const std::string query =
        tags ? "SELECT DISTINCT ta.name FROM Tags ta INNER JOIN Preset_Tags pt ON pt.tag_key = ta.key_id WHERE "
               "pt.preset_key IN (" + list + ") ORDER BY ta.name ASC"
             : "SELECT DISTINCT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON "
               "pc.characteristic_key = c.key_id WHERE pc.preset_key IN (" + list + ") ORDER BY c.name ASC";
    Db().execute(query, values, StringListCallback, &names);
}

void PresetInfoModel::GetCharacteristicNames(std::vector<std::string>& names, std::int32_t index)
{
    const std::vector<std::string>& keys = mEditInfo.mPresetKeys;
    // With no stored preset to query, the names carried in mEditInfo itself are returned.
    if (keys.empty() || (keys.size() == 1 && keys[0].empty()))
    {
        names = mEditInfo.mCharacteristicNames;
        return;
    }
    GetLinkedNames(names, index, false);
}

void PresetInfoModel::GetTagNames(std::vector<std::string>& names, std::int32_t index)
{
    GetLinkedNames(names, index, true);
}

// Creates the names first, then links them to each selected preset. A single preset gets names as
// its full list; with several, names only serves the creation step and edits decides the links.
void PresetInfoModel::ApplyNames(const std::vector<std::string>& names, const NameEdits& edits, bool tags)
{
    if (tags)
        mBrowser.InsertTagNames(names);
    else
        mBrowser.InsertCharacteristicNames(names);
    auto link = [&](const std::vector<std::string>& list, const std::string& key) {
        if (tags)
            mBrowser.LinkPresetToTags(list, KeyValue(key), true);
        else
            mBrowser.linkPresetToCharacteristics(list, KeyValue(key), true);
    };
    const std::vector<std::string> keys = mEditInfo.mPresetKeys;
    if (keys.size() == 1)
    {
        link(names, keys[0]);
        return;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        std::vector<std::string> current;
        // The index i addresses mEditInfo.mPresetKeys, from which keys was copied, so both must
        // keep the same order during the loop.
        GetLinkedNames(current, static_cast<std::int32_t>(i), tags);
        std::set<std::string> result;
        for (const std::string& name : current)
        {
            const auto edit = std::find_if(edits.begin(), edits.end(), [&](const auto& e) { return e.first == name; });
            // Names without an edit keep their state on each preset. A preset with A and B, given
            // edits A off and C on, ends with B and C.
            if (edit == edits.end() || edit->second)
                result.insert(name);
        }
        for (const auto& [name, on] : edits)
            if (on)
                result.insert(name);
        link({result.begin(), result.end()}, keys[i]);
    }
}

bool PresetInfoModel::ApplyCharacteristics(const std::vector<std::string>& names, const NameEdits& edits)
{
    ApplyNames(names, edits, false);
    return true;
}

bool PresetInfoModel::ApplyTags(const std::vector<std::string>& names, const NameEdits& edits)
{
    ApplyNames(names, edits, true);
    return true;
}

// Stores the text typed into the selector as a new pack or type, then reloads the selector's list.
// Any other table name leaves both untouched.
void PresetInfoModel::AddPackOrType(BrowserCombobox& selector, const std::string& table)
{
    const std::vector<std::string> items = selector.GetItems();
    const std::int32_t current = selector.GetCurrentIndex();
    const std::string text = selector.GetText();
    const bool inItems = current >= 0 && static_cast<std::size_t>(current) < items.size();
    const bool edited = !inItems || text != items[static_cast<std::size_t>(current)];
    // Text that still equals the selected item needs no new entry, except at index 0, which goes
    // on even if unchanged. An index outside the items counts as edited.
    if ((!edited && current != 0) || text.empty())
        return;
    if (table == "Packs")
    {
        const std::int64_t factory = mPresetManager && mPresetManager->IsSoundDesignModeOn() ? 1 : 0;
        // The existence test compares the name alone, so a pack of that name with the other
        // factory flag also prevents the insert.
        Db().execute("INSERT INTO Packs (name, factory) SELECT ?, ? WHERE NOT EXISTS(SELECT name FROM Packs WHERE "
                     "name = ?)",
                     {text, factory, text});
    }
    else if (table == "Types")
    {
        mBrowser.GetOrAddType(text);
    }
    else
    {
        return;
    }
    const std::vector<std::string> names = selector.GetListKind() == BrowserCombobox::kTypeNames
                                               ? mBrowser.GetTypeNames(selector.GetCategory())
                                               : mBrowser.GetPackNames(2);
    selector.SetItems(names);
    // Text the reloaded list doesn't contain is set again as free text.
    if (std::find(names.begin(), names.end(), text) == names.end())
        selector.SetText(text);
}

// The factory flag is part of the match, so a name stored only with the other flag isn't found. An
// empty name returns an empty key without a query.
std::string PresetInfoModel::GetPackKeyId(const std::string& name, bool factory)
{
    std::string key;
    if (!name.empty())
        Db().execute("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {name, std::int64_t{factory ? 1 : 0}},
                     key);
    return key;
}

std::string PresetInfoModel::GetTypeKeyId(const std::string& name)
{
    std::string key;
    if (!name.empty())
        Db().execute("SELECT key_id FROM Types WHERE name = ?", {name}, key);
    return key;
}

// Adds to or overwrites entries in mCharacteristicKeys, name to key, without clearing the map
// first.
void PresetInfoModel::LoadCharacteristicKeys()
{
    Db().execute("SELECT key_id, name FROM Characteristics", CharacteristicKeyCallback, &mCharacteristicKeys);
}

} // namespace Velquin::JuceVelquinLib
