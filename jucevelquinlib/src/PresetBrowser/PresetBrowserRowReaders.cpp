/*
 * Turns the rows of the catalogue's queries into the containers and structs the browser works
 * with. Each callback casts its untyped context back to one fixed type, so a query must pair a
 * callback with exactly that type; nothing checks it at run time. The list, set and map readers
 * add to what the context already holds, while the single-row readers overwrite it, so the last
 * row wins. Menu rows are stored compactly, as offsets and indices into shared lists, and are
 * sorted or compared once the rows are in.
 */
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <algorithm>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

std::string ColumnText(const char* value)
{
    return value ? std::string(value) : std::string();
}

namespace {

// The readers of the info row, which every menu reads for each preset: in place, without a copy.
void Assign(std::string& field, const char* value)
{
    // NULL has to clear the field: an identity filled a second time would otherwise keep the text
    // of the row before.
    if (value)
        field.assign(value);
    else
        field.clear();
}

std::int32_t Integer(const char* value)
{
    // Text without a leading number gives 0, the same as NULL, so callers cannot tell the two
    // apart.
    return value ? std::atoi(value) : 0;
}

bool IsOne(const char* value)
{
    // The whole text must be the single character 1; "10", "01" and an empty text are all false.
    return value && value[0] == '1' && value[1] == '\0';
}

} // namespace

int StringPairListCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2)
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(ColumnText(values[0]),
                                                                                              ColumnText(values[1]));
    return 0;
}

int StoredPresetRowCallback(void* context, int columns, char** values, char**)
{
    // The save time comes first in the pair and the key second, both still as text: the walk
    // parses them itself and passes over a file whose stored time is empty or not a plain number.
    if (columns == 3)
        (*static_cast<StoredPresetRows*>(context))[ColumnText(values[0])] = {ColumnText(values[1]), ColumnText(values[2])};
    return 0;
}

void FillPresetIdFromInfoRow(PresetDataId& id, int columns, char** values)
{
    // Tested before the first write, so a short row leaves the identity as it was. Column 0, the
    // row's key, is left to the caller.
    if (columns < 14)
        return;
    Assign(id.mName, values[1]);
    id.mInstrument = Integer(values[2]);
    Assign(id.mVersion, values[3]);
    Assign(id.mDesigner, values[4]);
    Assign(id.mType, values[5]);
    Assign(id.mPack, values[6]);
    id.mIsFavorite = IsOne(values[7]);
    id.mIsFactory = IsOne(values[8]);
    Assign(id.mComment, values[9]);
    id.mMulti = Integer(values[10]);
    // Seconds since 1970 outgrow 32 bits in 2038.
    id.mDate = values[11] ? std::strtoull(values[11], nullptr, 10) : 0;
    id.mModeIndex = Integer(values[12]); // the variation key until it is resolved
}

void MenuPresetRows::Clear()
{
    mRows.clear();
    mNames.clear();
    mTypes.clear();
    mPacks.clear();
    // The key indices must go together with the lists: a remembered key would otherwise yield a
    // position in a list that is now empty.
    mTypeOfKey.Clear();
    mPackOfKey.Clear();
}

bool MenuPresetRows::SameAs(const MenuPresetRows& other) const
{
    // Offsets and type or pack indices can be compared as plain numbers because the name buffers
    // and lists they point into are compared too. The key indices are left out, as they only serve
    // the filling.
    const auto sameRow = [](const Row& a, const Row& b) {
        return a.mKey == b.mKey && a.mName == b.mName && a.mNameSize == b.mNameSize && a.mType == b.mType &&
               a.mPack == b.mPack && a.mMulti == b.mMulti;
    };
    const auto samePack = [](const Pack& a, const Pack& b) { return a.mName == b.mName && a.mFactory == b.mFactory; };
    return mNames == other.mNames && mTypes == other.mTypes &&
           std::equal(mRows.begin(), mRows.end(), other.mRows.begin(), other.mRows.end(), sameRow) &&
           std::equal(mPacks.begin(), mPacks.end(), other.mPacks.begin(), other.mPacks.end(), samePack);
}

std::uint32_t MenuPresetRows::KeyIndex::Find(std::int64_t key) const
{
    // A small key beyond the table's end has not been added yet, and a gap inside the table
    // already holds kNone, so both give the same answer.
    if (key >= 0 && key < kSmallKeys)
        return static_cast<std::size_t>(key) < mSmall.size() ? mSmall[static_cast<std::size_t>(key)] : kNone;
    const auto found = mLarge.find(key);
    return found == mLarge.end() ? kNone : found->second;
}

void MenuPresetRows::KeyIndex::Add(std::int64_t key, std::uint32_t index)
{
    // Negative keys must leave here, before the casts below would turn them into huge positions.
    if (key < 0 || key >= kSmallKeys)
    {
        mLarge.emplace(key, index);
        return;
    }
    // The table grows only as far as the largest small key seen: key 5 added to an empty table
    // makes six entries, 0 to 4 holding kNone.
    if (static_cast<std::size_t>(key) >= mSmall.size())
        mSmall.resize(static_cast<std::size_t>(key) + 1, kNone);
    mSmall[static_cast<std::size_t>(key)] = index;
}

void MenuPresetRows::KeyIndex::Clear()
{
    mSmall.clear();
    mLarge.clear();
}

void MenuPresetRows::SortByName()
{
    // The lowered names lie where the names do, in a buffer of their own.
    const std::string keys = AsciiLowered(mNames);
    const auto key = [&](const Row& row) { return std::string_view(keys).substr(row.mName, row.mNameSize); };
    // Only the rows move; names and offsets stay put. The views compare bytes as unsigned values,
    // so UTF-8 letters outside ASCII sort after every ASCII one.
    std::stable_sort(mRows.begin(), mRows.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
}

int MenuPresetRowCallback(void* context, const Database::Row& row)
{
    // Checked before a row is appended, so a narrow result leaves no half-filled preset behind.
    if (row.Columns() < 8)
        return 0;
    auto& presets = *static_cast<MenuPresetRows*>(context);
    MenuPresetRows::Row& preset = presets.mRows.emplace_back();
    preset.mKey = row.Integer(0);
    const std::string_view name = row.Text(1);
    // The offset is taken before the name is appended: "Bass" then "Lead" gives offsets 0 and 4,
    // each of size 4.
    preset.mName = static_cast<std::uint32_t>(presets.mNames.size());
    preset.mNameSize = static_cast<std::uint32_t>(name.size());
    presets.mNames.append(name);
    // A type or pack is read once, at its first preset; keys that share a text share an entry.
    const std::int64_t typeKey = row.Integer(2);
    std::uint32_t type = presets.mTypeOfKey.Find(typeKey);
    if (type == MenuPresetRows::KeyIndex::kNone)
    {
        const std::string_view text = row.Text(3);
        // The linear search runs only for a key not seen before. With types Bass and Lead, a new
        // key with the text Lead gets index 1 and adds nothing, while Pad gets index 2, the list's
        // size, and is then appended there.
        type = static_cast<std::uint32_t>(std::find(presets.mTypes.begin(), presets.mTypes.end(), text) -
                                          presets.mTypes.begin());
        if (type == presets.mTypes.size())
            presets.mTypes.emplace_back(text);
        presets.mTypeOfKey.Add(typeKey, type);
    }
    preset.mType = type;
    const std::int64_t packKey = row.Integer(4);
    std::uint32_t pack = presets.mPackOfKey.Find(packKey);
    if (pack == MenuPresetRows::KeyIndex::kNone)
    {
        const std::string_view text = row.Text(5);
        const bool factory = row.Integer(6) == 1;
        // A factory pack and a user pack of the same name stay two entries.
        const auto same = std::find_if(presets.mPacks.begin(), presets.mPacks.end(), [&](const auto& other) {
            return other.mName == text && other.mFactory == factory;
        });
        // The index is computed before the append below, which may invalidate the iterator.
        pack = static_cast<std::uint32_t>(same - presets.mPacks.begin());
        if (same == presets.mPacks.end())
            presets.mPacks.push_back({std::string(text), factory});
        presets.mPackOfKey.Add(packKey, pack);
    }
    preset.mPack = pack;
    preset.mMulti = static_cast<std::int32_t>(row.Integer(7));
    return 0;
}

int PresetInfoRowCallback(void* context, int columns, char** values, char**)
{
    auto* row = static_cast<PresetInfoRow*>(context);
    if (columns < 14)
        return 0;
    FillPresetIdFromInfoRow(*row->mId, columns, values);
    row->mKey = ColumnText(values[0]);
    return 0;
}

int StringSetCallback(void* context, int columns, char** values, char**)
{
    // NULL enters the set as an empty text, and repeated values collapse into one.
    if (columns >= 1)
        static_cast<std::set<std::string>*>(context)->insert(ColumnText(values[0]));
    return 0;
}

int NameValueMapCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2)
        static_cast<std::map<std::string, std::string>*>(context)->emplace(ColumnText(values[0]), ColumnText(values[1]));
    return 0;
}

int FilterValueListCallback(void* context, int columns, char** values, char**)
{
    // Only NULL is dropped; an empty text is still listed.
    if (columns >= 1 && values[0])
        static_cast<std::vector<std::string>*>(context)->emplace_back(values[0]);
    return 0;
}

int SingleColumnListCallback(void* context, int columns, char** values, char**)
{
    // A nonzero answer makes sqlite3_exec stop and report SQLITE_ABORT, so a query of the wrong
    // width fails instead of giving an empty list.
    if (columns != 1)
        return 1;
    static_cast<std::vector<std::string>*>(context)->push_back(ColumnText(values[0]));
    return 0;
}

int PlaylistRowCallback(void* context, int columns, char** values, char**)
{
    if (columns >= 2)
    {
        Playlist playlist;
        // Going through ColumnText keeps NULL away from strtol; it reads as 0.
        playlist.mIdx = static_cast<std::int32_t>(std::strtol(ColumnText(values[0]).c_str(), nullptr, 10));
        playlist.mName = ColumnText(values[1]);
        static_cast<std::vector<Playlist>*>(context)->push_back(std::move(playlist));
    }
    return 0;
}

int KeyAndHiddenCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2)
    {
        auto* row = static_cast<KeyAndHidden*>(context);
        row->mKey = ColumnText(values[0]);
        // Everything except the exact text "0" counts as hidden, NULL included. Without a row the
        // struct keeps its default, not hidden.
        row->mHidden = ColumnText(values[1]) != "0";
    }
    return 0;
}

int VariationRowCallback(void* context, int columns, char** values, char**)
{
    if (columns == 2)
    {
        auto* row = static_cast<VariationRow*>(context);
        // Parsed as 64 bits, the width of SQLite's row keys; NULL gives 0.
        row->mKey = std::strtoll(ColumnText(values[0]).c_str(), nullptr, 10);
        row->mName = ColumnText(values[1]);
    }
    return 0;
}

} // namespace Velquin::JuceVelquinLib
