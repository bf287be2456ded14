#pragma once
// Row readers of the browser's statements, in the sqlite3_exec callback form; each answers 0 (go on)
// unless stated. Thread: any (they touch only their context).
#include "jucevelquinlib/src/PresetBrowser/Database.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetDataId;

// A column's text as sqlite3_exec hands it over; empty for NULL.
std::string ColumnText(const char* value);

// A two-column row appended to a std::vector<std::pair<std::string, std::string>>.
int StringPairListCallback(void* context, int columns, char** values, char** names);
// (file_path, time_last_save, key_id) into StoredPresetRows; a later path replaces an earlier one.
int StoredPresetRowCallback(void* context, int columns, char** values, char** names);

// Context of PresetInfoRowCallback: the identity filled from an info row and the row's key text.
struct PresetInfoRow
{
    PresetDataId* mId;
    std::string mKey;
};
int PresetInfoRowCallback(void* context, int columns, char** values, char** names);
// First column into a std::set<std::string>.
int StringSetCallback(void* context, int columns, char** values, char** names);
// (name, value) into a std::map<std::string, std::string>; the first value of a name stays.
int NameValueMapCallback(void* context, int columns, char** values, char** names);
// A non-NULL first column appended to a std::vector<std::string>.
int FilterValueListCallback(void* context, int columns, char** values, char** names);
// A one-column row appended to a std::vector<std::string>; any other width answers 1 (abort).
int SingleColumnListCallback(void* context, int columns, char** values, char** names);
// (number, name) appended to a std::vector<Playlist> with no presets; narrower rows are skipped.
int PlaylistRowCallback(void* context, int columns, char** values, char** names);

// Context of KeyAndHiddenCallback.
struct KeyAndHidden
{
    std::string mKey;
    bool mHidden = false;
};
int KeyAndHiddenCallback(void* context, int columns, char** values, char** names);
// Context of VariationRowCallback.
struct VariationRow
{
    std::int64_t mKey = 0;
    std::string mName;
};
int VariationRowCallback(void* context, int columns, char** values, char** names);

// The presets of a full menu, as one statement lists them (PresetBrowserController::GetMenuPresets): for
// each, only what the menu shows and groups by, the names in one buffer, each type and pack text once.
struct MenuPresetRows
{
    struct Row
    {
        std::int64_t mKey = 0;       // the catalogue's key of the preset
        std::uint32_t mName = 0;     // where its name starts in mNames
        std::uint32_t mNameSize = 0; // 0: no name
        std::uint32_t mType = 0;     // into mTypes
        std::uint32_t mPack = 0;     // into mPacks
        std::int32_t mMulti = 0;
    };
    struct Pack
    {
        std::string mName;
        bool mFactory = false;
    };
    std::string_view Name(const Row& row) const { return std::string_view(mNames).substr(row.mName, row.mNameSize); }
    void Clear();
    // Puts the rows in the order of SQLite's "ORDER BY LOWER(name)" (ASCII letters lowered, then the bytes),
    // equal names in the order they came.
    void SortByName();
    // The same presets, texts and order: every menu made of one is the menu made of the other.
    bool SameAs(const MenuPresetRows& other) const;

    std::vector<Row> mRows;
    std::string mNames;
    std::vector<std::string> mTypes; // distinct texts, in the order of their first preset
    std::vector<Pack> mPacks;        // distinct (name, factory), in the order of their first preset
    // Catalogue keys to indices of the lists above (several keys may share a text): the small keys a
    // catalogue gives in a flat table, any other in a map.
    struct KeyIndex
    {
        static constexpr std::uint32_t kNone = ~0u;
        static constexpr std::int64_t kSmallKeys = 1 << 16;
        std::uint32_t Find(std::int64_t key) const;
        void Add(std::int64_t key, std::uint32_t index);
        void Clear();
        std::vector<std::uint32_t> mSmall;
        std::unordered_map<std::int64_t, std::uint32_t> mLarge;
    };
    KeyIndex mTypeOfKey;
    KeyIndex mPackOfKey;
};
// (key, name, type key, type, pack key, pack, pack factory flag, mode) appended to MenuPresetRows; narrower
// rows are skipped.
int MenuPresetRowCallback(void* context, const Database::Row& row);

// Fills the identity from the fourteen columns of the info query.
void FillPresetIdFromInfoRow(PresetDataId& id, int columns, char** values);

} // namespace Velquin::JuceVelquinLib
