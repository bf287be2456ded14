// The list query, its ranking and order, and the filter panes' values and matching sets.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

// The joins every listed preset needs: a preset without its type, instrument, pack, variation or designer
// row is never listed.
const std::string kPresetJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER "
    "JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON "
    "v2.key_id = pi.instrument_variation_part2_key_id INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
const std::string kFixedJoins = kPresetJoins + "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";
// The joins that decide whether a preset is listed at all.
const std::string kListedJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id INNER JOIN "
    "Sound_Designers sd ON sd.key_id = pi.sound_designer ";

const char* const kSelectList[] = {
    "pi.key_id", "pi.name AS pName", "t.name AS tName", "p.name AS pkName", "pi.key_id AS pKey",
    "pi.file_path AS pPath", "sd.name AS sdName", "p.name AS packName", "t.name AS typeName", "i.name AS iName",
    "pi.key_id AS pID", "pi.instrument_key", "pi.favorite", "p.factory", "pi.mode", "f.featured_idx",
    "v.variation_idx", "pi.instrument_key_part1", "pi.instrument_key_part2", "v1.variation_idx", "v2.variation_idx"};

std::int32_t Number(const char* value)
{
    return value ? std::atoi(value) : 0;
}

SqlText Condition(const std::string& text)
{
    return {text, {}};
}

// The WHERE text of base followed by the conditions, in order.
SqlText Where(const SqlText& base, std::initializer_list<const SqlText*> conditions)
{
    SqlText where = base;
    for (const SqlText* condition : conditions)
        AppendCondition(where, *condition);
    return where;
}

std::string Placeholders(std::size_t count)
{
    std::string marks;
    for (std::size_t i = 0; i < count; ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

SqlValues Concat(SqlValues first, const SqlValues& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

template <typename Iterator>
void FisherYates(Iterator begin, Iterator end, std::mt19937& engine)
{
    const auto count = static_cast<std::size_t>(end - begin);
    for (std::size_t i = 1; i < count; ++i)
    {
        std::uniform_int_distribution<std::size_t> draw(0, i);
        std::swap(begin[static_cast<std::ptrdiff_t>(i)], begin[static_cast<std::ptrdiff_t>(draw(engine))]);
    }
}

// The (column, menu entry) of the result-list header as a sort kind.
std::int32_t HeaderSortKind(std::int32_t column, std::int32_t entry)
{
    if (column == 0)
        return entry == 0 ? 6 : entry == 1 ? 1 : 0;
    static const std::int32_t second[] = {2, 3, 5, 4};
    return entry >= 0 && entry < 4 ? second[entry] : 0;
}

bool IsFirstColumnKind(std::int32_t kind)
{
    return kind == 1 || kind == 6;
}

// The presets that pass what every pane shares, grouped by the columns the panes and the listed rows'
// joins read (a few hundred groups, read in the order of the filter index): per group whether the packs',
// types' and variations' conditions hold and how many presets it holds. A group whose type, pack,
// variation, designer or instrument row is missing is never listed.
struct PaneGroups
{
    std::set<std::string> mTypes;
    std::set<std::string> mPacks;
    std::set<std::string> mVariations;
    std::int64_t mCount = 0;
    std::vector<std::string> mUnlisted; // (type, pack, variation, designer, instrument) of unlisted groups
};

int PaneGroupCallback(void* context, int columns, char** values, char**)
{
    if (columns < 13)
        return 0;
    auto& groups = *static_cast<PaneGroups*>(context);
    auto flag = [&](int column) { return values[column] && std::atoi(values[column]) != 0; };
    if (!flag(12))
    {
        for (int column = 7; column < 12; ++column)
            groups.mUnlisted.push_back(ColumnText(values[column]));
        return 0;
    }
    const bool packs = flag(3);
    const bool types = flag(4);
    const bool variations = flag(5);
    if (packs && variations)
        groups.mTypes.insert(ColumnText(values[0]));
    if (types && variations)
        groups.mPacks.insert(ColumnText(values[1]));
    if (packs && types)
        groups.mVariations.insert(ColumnText(values[2]));
    if (packs && types && variations)
        groups.mCount += values[6] ? std::strtoll(values[6], nullptr, 10) : 0;
    return 0;
}

// The search index's candidates in one of its columns, or in all three: a phrase, which the trigram
// index answers from its lists alone; a text with LIKE's wildcards keeps LIKE.
SqlText IndexCandidates(const std::string& column, const std::string& folded)
{
    if (folded.find_first_of("%_") == std::string::npos)
    {
        std::string phrase = "\"";
        for (const char c : folded)
            phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        return {"SELECT rowid FROM search.Preset_Search WHERE " + column + " MATCH ?", {phrase + "\""}};
    }
    const std::string like = " LIKE '%' || ? || '%'";
    if (column != "Preset_Search")
        return {"SELECT rowid FROM search.Preset_Search WHERE " + column + like, {folded}};
    return {"SELECT rowid FROM search.Preset_Search WHERE name" + like +
                " UNION SELECT rowid FROM search.Preset_Search WHERE comment" + like +
                " UNION SELECT rowid FROM search.Preset_Search WHERE tags" + like,
            {folded, folded, folded}};
}

// Keys as a JSON array, for json_each.
template <typename Iterator>
std::string JsonKeys(Iterator first, Iterator last)
{
    // Written in place: a search's keys run to tens of thousands on every keystroke.
    constexpr std::size_t kWidest = 21; // a comma and an int64's digits
    std::string json(2 + kWidest * static_cast<std::size_t>(std::distance(first, last)), '\0');
    char* out = json.data();
    *out++ = '[';
    for (Iterator key = first; key != last; ++key)
    {
        if (key != first)
            *out++ = ',';
        out = std::to_chars(out, json.data() + json.size(), *key).ptr;
    }
    *out++ = ']';
    json.resize(static_cast<std::size_t>(out - json.data()));
    return json;
}

std::string JsonKeys(const std::vector<std::int64_t>& keys)
{
    return JsonKeys(keys.begin(), keys.end());
}

// The keys a statement selects, ascending and once each.
bool ReadKeys(Database& db, const SqlText& statement, std::vector<std::int64_t>& keys)
{
    keys.clear();
    if (db.executeRows(statement.mText, statement.mValues,
                       +[](void* context, const Database::Row& row) {
                           static_cast<std::vector<std::int64_t>*>(context)->push_back(row.Integer(0));
                           return 0;
                       },
                       &keys) != kSqliteOk)
        return false;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return true;
}

// The held texts' column of a column of the search index ("Preset_Search": all three).
SearchTexts::Column HeldColumn(const std::string& column)
{
    return column == "name" ? SearchTexts::kName
           : column == "comment" ? SearchTexts::kComment
           : column == "tags" ? SearchTexts::kTags
                              : SearchTexts::kAny;
}

// The filter index: the columns the list's conditions and the panes' groups read, so that neither
// reads the presets' rows. An index only: peers read and write the file as before.
const char* const kFilterIndex =
    "CREATE INDEX IF NOT EXISTS Preset_Id_Filters ON Preset_Id (instrument_key, hide_in_browser, type, pack, "
    "instrument_variation_key_id, sound_designer, mode)";
// The links by linked value: the panes find a value's first listed preset, and a styles selection walks
// the presets of its rarest style. Indexes only, like the filter index.
const char* const kLinkIndexes[][2] = {
    {"Preset_Characteristics_Values",
     "CREATE INDEX IF NOT EXISTS Preset_Characteristics_Values ON Preset_Characteristics (characteristic_key, "
     "preset_key)"},
    {"Preset_Tags_Values", "CREATE INDEX IF NOT EXISTS Preset_Tags_Values ON Preset_Tags (tag_key, preset_key)"},
};

// Makes the filter and link indexes where missing; true when the link indexes exist.
bool MakeFilterIndexes(Database& db)
{
    db.execute(kFilterIndex);
    bool linksIndexed = true;
    for (const auto& [name, statement] : kLinkIndexes)
    {
        db.execute(statement);
        std::string found;
        if (db.execute("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(name)}, found) !=
                kSqliteOk ||
            found != name)
            linksIndexed = false;
    }
    return linksIndexed;
}

bool FilterIndexesExist(Database& db)
{
    std::string found;
    return db.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('Preset_Id_Filters', ?, ?)",
                      {std::string(kLinkIndexes[0][0]), std::string(kLinkIndexes[1][0])}, found) == kSqliteOk &&
           found == "3";
}

// What the panes' values read: the listed presets' groups, kept in temp.Listed_Groups on the connection
// that reads them, then each pane's query: a pane of the groups' columns reads the table (its first query)
// or, when it could not be made, the groups' select itself (its second, which binds the listed presets'
// values); a linked pane reads the links by their index by value (first) or without it (second).
struct PaneValueQueries
{
    bool mMakeIndexes = false; // the filter and link indexes are made first
    bool mLinksIndexed = false;
    std::string mGroups;
    SqlValues mWhereValues;
    struct Pane
    {
        std::string mQuery[2];
        bool mLinked = false;
    };
    std::array<Pane, 5> mPanes; // types, characteristics, tags, variations, packs
};

// Copies the write-ahead log's pages into the file where no reader still needs them (passive: it waits for
// no one); true when the log holds none that the file lacks, or on an error (nothing to retry).
bool BackfillWriteAheadLog(Database& db)
{
    std::int64_t frames[2] = {-1, -1}; // in the log, copied
    const int code = db.executeRows(
        "PRAGMA wal_checkpoint(PASSIVE)", {},
        [](void* context, const Database::Row& row) {
            auto* counted = static_cast<std::int64_t*>(context);
            counted[0] = row.Integer(1);
            counted[1] = row.Integer(2);
            return 0;
        },
        frames);
    return code != kSqliteOk || frames[0] == frames[1];
}

struct PaneValueLists
{
    int mCode = kSqliteOk;
    bool mIndexesMade = false;
    bool mLogBackfilled = true;
    bool mLinksIndexed = false;
    std::array<std::vector<std::string>, 5> mValues;
};

// derive runs the temporary table's writes (on the model's connection, as derived changes).
PaneValueLists ReadPaneValueLists(Database& db, const PaneValueQueries& queries,
                                  const std::function<int(const std::function<int()>&)>& derive)
{
    PaneValueLists lists;
    lists.mLinksIndexed = queries.mLinksIndexed;
    if (queries.mMakeIndexes)
    {
        lists.mLinksIndexed = MakeFilterIndexes(db);
        lists.mIndexesMade = true;
    }
    const int grouped = derive([&] {
        int step = db.execute("DROP TABLE IF EXISTS temp.Listed_Groups");
        if (step == kSqliteOk)
            step = db.execute("CREATE TEMP TABLE Listed_Groups AS " + queries.mGroups, queries.mWhereValues, nullptr,
                              nullptr);
        return step;
    });
    for (std::size_t i = 0; i < queries.mPanes.size(); ++i)
    {
        const PaneValueQueries::Pane& pane = queries.mPanes[i];
        const bool second = pane.mLinked ? !lists.mLinksIndexed : grouped != kSqliteOk;
        const int code = db.execute(pane.mQuery[second ? 1 : 0],
                                    pane.mLinked || second ? queries.mWhereValues : SqlValues(),
                                    FilterValueListCallback, &lists.mValues[i]);
        if (code != kSqliteOk)
            lists.mCode = code;
    }
    if (lists.mIndexesMade)
        lists.mLogBackfilled = BackfillWriteAheadLog(db);
    return lists;
}

// The held texts answer a folded search text: one or two characters (any number with anyLength), no LIKE
// wildcard.
bool HeldTextsAnswer(const std::string& folded, bool anyLength)
{
    std::size_t characters = 0;
    for (const char c : folded)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    return characters > 0 && (characters < 3 || anyLength) && folded.find_first_of("%_") == std::string::npos;
}

// A log that readers kept from its checkpoint is tried again after this delay, this many times.
constexpr int kBackfillDelayMs = 100;
constexpr int kBackfillTries = 30;
// Ranks a prepared order writes into temp.Result_Order per message: a few milliseconds each.
constexpr std::size_t kOrderSlice = 16384;
// A screen's rows are looked for among the first ranks before the narrowed walk.
constexpr std::int64_t kWindowRanks = 500;
// Ranks read per statement when a narrowed page walks its candidates.
constexpr std::size_t kRanksPerBatch = 64;
// The search's and styles' presets are read by their keys when they are fewer than one in this many of the
// catalogue: at 100,000 presets a ninth were counted faster by their keys, a sixth by a pass over the
// filter index.
constexpr std::int64_t kFoundShare = 8;
// With a pack, type or variation selection, from one listed preset in this many of the catalogue the
// styles' matching is looked up per style rather than read from the listed presets' links.
constexpr std::int64_t kLinkWalkShare = 4;
// The presets first in the order's leading terms read for a first screen, per row of the screen.
constexpr std::int64_t kLeadingCandidatesPerRow = 2;

// The terms of a list order (" ORDER BY a ASC , b DESC, pi.key_id") as (expression, direction), up to and
// including the preset's name; all of them when the order has no name.
std::vector<std::pair<std::string, std::string>> LeadingOrderTerms(const std::string& order)
{
    std::vector<std::pair<std::string, std::string>> terms;
    const std::string head = " ORDER BY ";
    if (order.compare(0, head.size(), head) != 0)
        return terms;
    std::size_t start = head.size();
    while (start <= order.size())
    {
        std::size_t end = order.find(',', start);
        if (end == std::string::npos)
            end = order.size();
        std::string term = order.substr(start, end - start);
        term.erase(0, term.find_first_not_of(' '));
        term.erase(term.find_last_not_of(' ') + 1);
        std::string direction = "ASC";
        for (const char* word : {" ASC", " DESC"})
        {
            const std::string suffix = word;
            if (term.size() > suffix.size() && term.compare(term.size() - suffix.size(), suffix.size(), suffix) == 0)
            {
                direction = suffix.substr(1);
                term.erase(term.size() - suffix.size());
            }
        }
        // A term with a comma of its own or a bracket left open is not one this order builds.
        if (term.empty() || std::count(term.begin(), term.end(), '(') != std::count(term.begin(), term.end(), ')'))
            return {};
        const bool name = term == "LOWER(pi.name)";
        terms.emplace_back(std::move(term), std::move(direction));
        if (name)
            break;
        start = end + 1;
    }
    return terms;
}

// For an order whose first term is a joined table's name ("LOWER(t.name)"), the condition that keeps the
// presets of that table's first names in the term's direction, as few as hold wanted presets of where, their
// ties included: every other preset comes after all of them. Empty when they would be all, or for another term.
SqlText FirstNamesOnly(Database& db, const std::pair<std::string, std::string>& term, const SqlText& where,
                       std::int64_t wanted)
{
    static const char* const kNamed[][3] = {{"LOWER(t.name)", "Types", "type"},
                                            {"LOWER(sd.name)", "Sound_Designers", "sound_designer"},
                                            {"LOWER(i.name)", "Instruments", "instrument_key"},
                                            {"LOWER(p.name)", "Packs", "pack"}};
    const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [&](const auto& entry) { return term.first == entry[0]; });
    if (named == std::end(kNamed))
        return {};
    const std::string column = std::string("pi.") + (*named)[2];
    std::map<std::int64_t, std::int64_t> counts;
    if (db.executeRows("SELECT " + column + ", COUNT(*) FROM Preset_Id pi" + where.mText + " GROUP BY " + column,
                       where.mValues,
                       +[](void* context, const Database::Row& row) {
                           (*static_cast<std::map<std::int64_t, std::int64_t>*>(context))[row.Integer(0)] = row.Integer(1);
                           return 0;
                       },
                       &counts) != kSqliteOk)
        return {};
    std::vector<std::pair<std::string, std::int64_t>> names; // (lowered name, key)
    if (db.executeRows("SELECT LOWER(name), key_id FROM " + std::string((*named)[1]), {},
                       +[](void* context, const Database::Row& row) {
                           static_cast<std::vector<std::pair<std::string, std::int64_t>>*>(context)->emplace_back(
                               std::string(row.Text(0)), row.Integer(1));
                           return 0;
                       },
                       &names) != kSqliteOk)
        return {};
    // SQLite compares the lowered names byte by byte, as std::string does.
    std::sort(names.begin(), names.end());
    if (term.second == "DESC")
        std::reverse(names.begin(), names.end());
    SqlText kept{" " + column + " IN (", {}};
    std::int64_t held = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (held >= wanted && names[i].first != names[i - 1].first)
        {
            kept.mText += Placeholders(kept.mValues.size()) + ") ";
            return kept;
        }
        kept.mValues.emplace_back(names[i].second);
        const auto found = counts.find(names[i].second);
        held += found == counts.end() ? 0 : found->second;
    }
    return {};
}

enum class NameLed
{
    No,
    ByName,
    AfterFeatured,
};

// Whether leading order terms are the name alone or the name after the featured presets first, and SQLite's
// LOWER lowers ASCII alone here (as AsciiLowered does): then names lowered in C++ order as LOWER(pi.name).
NameLed NameLedOrder(Database& db, const std::vector<std::pair<std::string, std::string>>& terms)
{
    const std::pair<std::string, std::string> featuredFirst[] = {{"f.featured_idx IS NULL", "ASC"},
                                                                 {"f.featured_idx", "ASC"}};
    const bool featured = terms.size() == 3 && terms[0] == featuredFirst[0] && terms[1] == featuredFirst[1];
    if (terms.empty() || terms.back().first != "LOWER(pi.name)" || (terms.size() != 1 && !featured))
        return NameLed::No;
    std::string lowered;
    if (db.execute("SELECT lower(?)", {std::string("A\xC3\x80")}, lowered) != kSqliteOk || lowered != "a\xC3\x80")
        return NameLed::No;
    return featured ? NameLed::AfterFeatured : NameLed::ByName;
}

// The first presets of a name-led order (by name, or by name after the product's featured presets): as
// ReadLeadingCandidates reads them, without the sorter's LOWER copies or a featured look-up per preset. One
// pass reads each listed preset's key and name and keeps the first ones by the lowered name; the featured
// ones, few, are read by their keys and come first. False for another order.
bool ReadNameLedCandidates(Database& db, std::int32_t product, const std::vector<std::pair<std::string, std::string>>& terms,
                           const SqlText& where, std::int32_t count, std::vector<std::int64_t>& keys, bool& all)
{
    const NameLed led = NameLedOrder(db, terms);
    if (led == NameLed::No)
        return false;
    const bool featured = led == NameLed::AfterFeatured;
    const std::int64_t wanted = kLeadingCandidatesPerRow * count;
    // The listed featured presets come before every other, whatever their names.
    std::vector<std::int64_t> first;
    if (featured)
    {
        SqlText listed = where;
        AppendCondition(listed, Condition("pi.key_id IN (SELECT preset_key FROM Featured WHERE instrument_key = " +
                                          std::to_string(product) + ")"));
        // By key ("NOT INDEXED": a walk of the filter index would visit every preset).
        if (!ReadKeys(db, {"SELECT pi.key_id FROM Preset_Id pi NOT INDEXED" + listed.mText, listed.mValues}, first))
            return false;
        if (static_cast<std::int64_t>(first.size()) >= wanted)
        {
            keys = std::move(first);
            all = false;
            return true;
        }
    }
    struct Named
    {
        std::string mName;
        std::int64_t mKey;
    };
    struct Pass
    {
        std::vector<Named> mFirst; // a heap, its last by name on top
        std::size_t mLimit;
        std::size_t mRead = 0;
        bool mDescending;
        bool Before(std::string_view a, std::string_view b) const
        {
            const int order = CompareAsciiLowered(a, b);
            return mDescending ? order > 0 : order < 0;
        }
    } pass{{}, static_cast<std::size_t>(wanted) + first.size(), 0, terms.back().second == "DESC"};
    pass.mFirst.reserve(pass.mLimit + 1);
    const int code = db.executeRows(
        "SELECT pi.key_id, pi.name FROM Preset_Id pi NOT INDEXED" + where.mText, where.mValues,
        +[](void* context, const Database::Row& row) {
            auto& reading = *static_cast<Pass*>(context);
            ++reading.mRead;
            const std::string_view name = row.Text(1);
            auto later = [&reading](const Named& a, const Named& b) { return reading.Before(a.mName, b.mName); };
            if (reading.mFirst.size() == reading.mLimit)
            {
                if (!reading.Before(name, reading.mFirst.front().mName))
                    return 0;
                std::pop_heap(reading.mFirst.begin(), reading.mFirst.end(), later);
                reading.mFirst.pop_back();
            }
            reading.mFirst.push_back({std::string(name), row.Integer(0)});
            std::push_heap(reading.mFirst.begin(), reading.mFirst.end(), later);
            return 0;
        },
        &pass);
    if (code != kSqliteOk)
        return false;
    // Read to the end, every listed preset is a candidate; otherwise the last name's tie may go on past the
    // pass's first and is left out.
    all = pass.mRead < pass.mLimit;
    keys = first;
    for (const Named& named : pass.mFirst)
        if (!std::binary_search(first.begin(), first.end(), named.mKey) &&
            (all || CompareAsciiLowered(named.mName, pass.mFirst.front().mName) != 0))
            keys.push_back(named.mKey);
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------- free functions

std::string BuildSearchExpression()
{
    // The folded text is bound four times; '%' and '_' in it keep their LIKE meaning. An empty text ranks
    // every preset 1 without folding a row. A tag match is looked up, not joined: the list stays one row
    // per preset.
    const std::string fold = kFoldFunctionName;
    return " CASE WHEN ? = '' THEN 1 WHEN " + fold + "(pi.name) LIKE '%' || ? || '%' THEN 1 WHEN " + fold +
           "(pi.comment) LIKE '%' || ? || '%' THEN 2 WHEN EXISTS (SELECT 1 FROM Preset_Tags sp INNER JOIN Tags st ON "
           "st.key_id = sp.tag_key WHERE sp.preset_key = pi.key_id AND " + fold +
           "(st.name) LIKE '%' || ? || '%') THEN 3 END search_found ";
}

SqlText BuildSearchCondition(const std::string& searchText, bool useIndex)
{
    if (searchText.empty())
        return {};
    const std::string folded = FoldForSearch(searchText);
    std::size_t characters = 0;
    for (const char c : folded)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    if (!useIndex || characters < 3)
        return {" search_found ", {}};
    // The index answers a superset (a pattern may span two tags); search_found decides.
    const SqlText candidates = IndexCandidates("Preset_Search", folded);
    return {" search_found AND pi.key_id IN (" + candidates.mText + ") ", candidates.mValues};
}

SqlValues SearchValues(const std::string& searchText)
{
    const std::string folded = FoldForSearch(searchText);
    return {folded, folded, folded, folded};
}

std::string GetSortText(std::int32_t kind)
{
    switch (kind)
    {
    case 1: return "LOWER(pi.name)";
    case 2: return "LOWER(t.name)";
    case 3: return "LOWER(sd.name)";
    case 4: return "LOWER(i.name)";
    case 5: return "LOWER(p.name)";
    // Featured presets first, in the order of the featured list, then the others by name.
    case 6: return "f.featured_idx IS NULL, f.featured_idx, LOWER(pi.name)";
    default: return "";
    }
}

std::string ApplySortDirection(bool descending, const std::string& sortText)
{
    if (sortText.empty())
        return sortText;
    return sortText + (descending ? " DESC " : " ASC ");
}

std::string BuildOrderBy(bool favoritesFirst, std::int32_t primaryKind, bool primaryDescending,
                         std::int32_t secondaryKind, bool secondaryDescending, bool searching)
{
    const std::string first = ApplySortDirection(primaryDescending, GetSortText(primaryKind));
    if (first.empty())
        return first;
    const std::string second = ApplySortDirection(secondaryDescending, GetSortText(secondaryKind));
    if (second.empty())
        return " ORDER BY " + first;
    std::string order = " ORDER BY ";
    if (searching)
        order += " cast(search_found as text) ASC, ";
    if (favoritesFirst)
        order += " favorite DESC, ";
    return order + first + ", " + second;
}

int PresetRowCallback(void* context, int columns, char** values, char**)
{
    if (columns < 21 || columns > 23)
        return 0;
    auto& rows = *static_cast<std::vector<PresetRow>*>(context);
    PresetRow& row = rows.emplace_back();
    PresetDataId& id = row.mId;
    id.mName = ColumnText(values[1]);
    id.mType = ColumnText(values[2]);
    id.mPack = ColumnText(values[3]);
    row.mKeyId = values[4] ? std::strtoll(values[4], nullptr, 10) : 0;
    row.mFilePath = ColumnText(values[5]);
    id.mDesigner = ColumnText(values[6]);
    id.mInstrument = Number(values[11]);
    id.mIsFavorite = ColumnText(values[12]) == "1";
    id.mIsFactory = ColumnText(values[13]) == "1";
    id.mMulti = Number(values[14]);
    row.mFeatured = values[15] != nullptr;
    id.mModeIndex = Number(values[16]);
    id.mInstrumentPart1 = Number(values[17]);
    id.mInstrumentPart2 = Number(values[18]);
    id.mInstrumentPart1VariationIdx = Number(values[19]);
    id.mInstrumentPart2VariationIdx = Number(values[20]);
    return 0;
}

// ------------------------------------------------------------------------------------- list query

std::string PresetBrowserController::BuildPresetSelectHead(const std::string&)
{
    std::string head = "SELECT ";
    for (const char* column : kSelectList)
        head += std::string(column) + ", ";
    return head + BuildSearchExpression() + " FROM Preset_Id pi ";
}

void PresetBrowserController::BuildFilterConditions(const std::string& searchText, FilterConditions& conditions,
                                                    bool panesOnly)
{
    conditions = FilterConditions();
    if (!panesOnly)
    {
        mCharacteristicsController.BuildFilterClause(" AND ", conditions.mCharacteristics.mText,
                                                     conditions.mCharacteristics.mValues, conditions.mJoins);
        mPacksController.BuildFilterClause(" OR ", conditions.mPacks.mText, conditions.mPacks.mValues,
                                           conditions.mJoins);
        mTypesController.BuildFilterClause(" OR ", conditions.mTypes.mText, conditions.mTypes.mValues,
                                           conditions.mJoins);
        mVariationsController.BuildFilterClause(" OR ", conditions.mVariations.mText, conditions.mVariations.mValues,
                                                conditions.mJoins);
    }
    conditions.mInstruments = BuildProductCondition(mModel.mInstrumentKeyIds, true);
    std::vector<std::int64_t> held;
    if (!panesOnly && FindHeldKeys(searchText, SearchTexts::kAny, held))
        // The held texts are exact: no preset's texts are folded again.
        conditions.mSearch = {" pi.key_id IN (SELECT value FROM json_each(?)) ", {JsonKeys(held)}};
    else
        conditions.mSearch =
            BuildSearchCondition(searchText, !searchText.empty() && !panesOnly && mModel.RefreshSearchIndex());
    AppendCondition(conditions.mBase, Condition(GetHiddenPresetsCondition(panesOnly)));
    AppendCondition(conditions.mBase, Condition(BuildExcludedInstrumentsCondition()));
    // Presets whose rows a deletion's job is deleting are listed, counted and offered by no pane meanwhile.
    // The packs first: a preset of another pack is let through by one comparison, not a look-up of its key.
    if (!mDoomedKeys.empty())
    {
        std::string packs;
        for (auto pack = mDoomedPacks.begin(); pack != mDoomedPacks.end(); pack = mDoomedPacks.upper_bound(*pack))
            packs += (packs.empty() ? "" : ",") + std::to_string(*pack);
        AppendCondition(conditions.mBase, {" NOT (pi.pack IN (" + packs +
                                               ") AND pi.key_id IN (SELECT value FROM json_each(?))) ",
                                           {DoomedKeysJson()}});
    }
}

std::string PresetBrowserController::DoomedKeysJson() const
{
    return JsonKeys(mDoomedKeys.begin(), mDoomedKeys.end());
}

void PresetBrowserController::PrepareListQuery(const std::string& searchText, bool favoritesFirst,
                                               std::int32_t primaryKind, bool primaryDescending,
                                               std::int32_t secondaryKind, bool secondaryDescending)
{
    // This query takes the place of a typed search still waiting for the preparation, and of a list's rest.
    mPendingSearch = {};
    DropListRest();
    mSearchText = searchText;
    mFavoritesFirst = favoritesFirst;
    mPrimarySortKind = primaryKind;
    mPrimarySortDescending = primaryDescending;
    mSecondarySortKind = secondaryKind;
    mSecondarySortDescending = secondaryDescending;

    EnsureFilterIndex();
    FilterConditions conditions;
    BuildFilterConditions(searchText, conditions, false);
    const SqlText instruments = Condition(conditions.mInstruments);
    SqlText where = Where(conditions.mBase, {&conditions.mPacks, &conditions.mTypes, &conditions.mCharacteristics,
                                             &instruments, &conditions.mVariations, &conditions.mSearch});
    if (mCharacteristicsController.mInUse && !mCharacteristicsController.mSelected.empty())
        where.mText += " GROUP BY pi.key_id  HAVING COUNT(DISTINCT c0.key_id) = " +
                       std::to_string(mCharacteristicsController.mSelected.size()) + " ";
    const std::string joins = kFixedJoins + std::to_string(mProductIndex) + conditions.mJoins;
    const std::string head = BuildPresetSelectHead(searchText);
    mListQuery.mSelect = head + joins + where.mText;
    // Rows that tie on every key keep one order, so that pages neither repeat nor skip a row.
    const std::string order = BuildOrderBy(favoritesFirst, primaryKind, primaryDescending, secondaryKind,
                                           secondaryDescending, !searchText.empty());
    mListQuery.mOrder = order.empty() ? " ORDER BY pi.key_id" : order + ", pi.key_id";
    mListQuery.mValues = Concat(SearchValues(searchText), where.mValues);
    // Pages walk an order kept for the catalogue (temp.Result_Order) and stop after the rows they show; the
    // search rank, which is the text's, splits them into one walk per rank. The characteristics selection
    // is a condition on each preset there, not a grouping. The search index and the panes' selections
    // narrow the walk (ReadRankedRows), so the walk's own search condition is search_found alone.
    const std::string ranked = BuildOrderBy(favoritesFirst, primaryKind, primaryDescending, secondaryKind,
                                            secondaryDescending, false);
    const std::string from = " FROM Preset_Id pi ";
    mListQuery.mRankOrder.clear();
    mListQuery.mPaneFilter = {};
    mListQuery.mSearchIndexed = !conditions.mSearch.mValues.empty();
    mListQuery.mSearchHeld =
        mListQuery.mSearchIndexed && conditions.mSearch.mText.find("search_found") == std::string::npos;
    mListQuery.mSearchFolded = mListQuery.mSearchIndexed ? FoldForSearch(searchText) : std::string();
    if (!ranked.empty() && head.size() > from.size() &&
        head.compare(head.size() - from.size(), from.size(), from) == 0)
    {
        const SqlText characteristics = BuildCharacteristicsFlag(false);
        const SqlText searched = Condition(searchText.empty() ? std::string() : std::string(" search_found "));
        const SqlText rankedWhere = Where(conditions.mBase, {&conditions.mPacks, &conditions.mTypes, &characteristics,
                                                             &instruments, &conditions.mVariations, &searched});
        mListQuery.mRankOrder = ranked + ", pi.key_id";
        mListQuery.mRankedSelect = head.substr(0, head.size() - from.size()) +
                                   " FROM temp.Result_Order r CROSS JOIN Preset_Id pi ON pi.key_id = r.key_id " +
                                   kFixedJoins + std::to_string(mProductIndex) + rankedWhere.mText;
        mListQuery.mRankedValues = Concat(SearchValues(searchText), rankedWhere.mValues);
        mListQuery.mRankLevels = ranked != order;
        mListQuery.mLevelCounts.fill(-1);
        if (!conditions.mPacks.mText.empty() || !conditions.mTypes.mText.empty() ||
            !conditions.mVariations.mText.empty() || !characteristics.mText.empty())
            mListQuery.mPaneFilter =
                Where(conditions.mBase, {&conditions.mPacks, &conditions.mTypes, &characteristics, &instruments,
                                         &conditions.mVariations});
    }
    if (CLog::Instance().IsEnabled(LogChannel::kDatabase, CLog::kDebug))
        CLog::Log(LogChannel::kDatabase, CLog::kDebug, "[Filter Query] ", mListQuery.mSelect + mListQuery.mOrder);
    mListQuery.mConditions = std::move(conditions);
    mListQuery.mCount = -1;
    // Counts still on their way are of an earlier query.
    ++mCountGeneration;
    mCountsPending = false;
}

void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesFirst,
                                               std::int32_t primaryKind, bool primaryDescending,
                                               std::int32_t secondaryKind, bool secondaryDescending)
{
    CTiming timing("Time to filterPresetList", CLog::kNotice, true);
    PrepareListQuery(searchText, favoritesFirst, primaryKind, primaryDescending, secondaryKind, secondaryDescending);
    mModel.ClearRows();
    NoteQueryResult(mModel.GetDatabase().execute(mListQuery.mSelect + mListQuery.mOrder, mListQuery.mValues,
                                                 PresetRowCallback, &mModel.mRows));
    if (mRandomOrder)
        ShuffleRows();
    mListQuery.mRowsHeld = true;
    UpdateResultCounts();
}

void PresetBrowserController::filterPresetPages(const std::string& searchText, bool favoritesFirst,
                                                std::int32_t primaryKind, bool primaryDescending,
                                                std::int32_t secondaryKind, bool secondaryDescending)
{
    // A shuffled order exists only as rows: random order reads them all.
    if (mRandomOrder)
        return filterPresetList(searchText, favoritesFirst, primaryKind, primaryDescending, secondaryKind,
                                secondaryDescending);
    PrepareListQuery(searchText, favoritesFirst, primaryKind, primaryDescending, secondaryKind, secondaryDescending);
    mListQuery.mRowsHeld = false;
}

std::vector<PresetRow> PresetBrowserController::GetResultPage(std::int64_t offset, std::int32_t count)
{
    std::vector<PresetRow> rows;
    if (offset < 0 || count <= 0 || mListQuery.mSelect.empty())
        return rows;
    // A deletion's list: the first screen of the whole list held, without the deleted presets.
    if (std::exchange(mFirstScreenHeld, false) && offset == 0)
    {
        rows = std::move(mHeldFirstScreen);
        rows.resize(std::min(rows.size(), static_cast<std::size_t>(count)));
        return rows;
    }
    if (mListQuery.mRowsHeld)
    {
        const std::vector<PresetRow>& held = mModel.mRows;
        const auto first = std::min(held.size(), static_cast<std::size_t>(offset));
        const auto last = std::min(held.size(), first + static_cast<std::size_t>(count));
        rows.assign(held.begin() + static_cast<std::ptrdiff_t>(first), held.begin() + static_cast<std::ptrdiff_t>(last));
        return rows;
    }
    rows.reserve(static_cast<std::size_t>(count));
    Database& db = mModel.GetDatabase();
    // A first screen whose order the catalogue does not hold yet (after opening, a change of sort or of the
    // catalogue) needs no order of the whole catalogue: its rows are the top of one pass over the presets.
    // The order is read on the searches' job and written a slice at a time; a later page builds what is
    // still missing then.
    if (offset == 0 && !mListQuery.mRankOrder.empty() && !IsResultOrderBuilt(mListQuery.mRankOrder))
    {
        ReadFirstScreenUnordered(count, rows);
        // A list opened before any texts were held reads them beside what the opening does next: a search
        // typed at once then waits less. Later (after an edit) the job starts once the message thread is done.
        const std::string mark = mModel.GetChanges().Mark();
        if (mModel.mHasSearchIndex && mSearchTexts.GetMark().empty() && !mUpdateInProgress.load() &&
            (!mPreparation || mPreparation->GetMark() != mark))
            PrepareSearchesAhead();
        PrepareOrderSoon(mListQuery.mRankOrder);
        return rows;
    }
    if (mListQuery.mRankOrder.empty() || !PrepareResultOrder(mListQuery.mRankOrder))
    {
        NoteQueryResult(db.execute(mListQuery.mSelect + mListQuery.mOrder + " LIMIT ? OFFSET ?",
                                   Concat(mListQuery.mValues, {std::int64_t{count}, offset}), PresetRowCallback,
                                   &rows));
        return rows;
    }
    // The presets the panes and the search index admit, looked up per walked rank before its row is read
    // ("+" keeps the walk in rank order); the same presets' keys (candidates), read or held.
    CandidateKeys candidates;
    auto narrowing = [&](const char* column) {
        SqlText narrowed;
        SqlText paneSet;
        if (!mListQuery.mPaneFilter.mText.empty())
        {
            paneSet = {"SELECT pi.key_id FROM Preset_Id pi" + mListQuery.mPaneFilter.mText,
                       mListQuery.mPaneFilter.mValues};
            narrowed = {" AND +r.key_id IN (" + paneSet.mText + ")", paneSet.mValues};
        }
        SqlText searchSet;
        auto held = std::make_shared<std::vector<std::int64_t>>();
        const bool searched = mListQuery.mSearchIndexed;
        if (searched)
        {
            if (!mListQuery.mSearchHeld)
                searchSet = IndexCandidates(column, mListQuery.mSearchFolded);
            // A query answered by the held texts keeps to them, read again if the catalogue changed since.
            else if (FindHeldKeys(mSearchText, HeldColumn(column), *held, true))
                searchSet = {"SELECT value FROM json_each(?)", {JsonKeys(*held)}};
            else
                searchSet = {"SELECT NULL WHERE 0", {}};
            narrowed.mText += " AND +r.key_id IN (" + searchSet.mText + ")";
            narrowed.mValues = Concat(narrowed.mValues, searchSet.mValues);
        }
        const bool isHeld = searched && mListQuery.mSearchHeld;
        candidates = nullptr;
        if (paneSet.mText.empty() && !searched)
            return narrowed;
        candidates = [this, paneSet, searchSet, held, searched, isHeld](std::vector<std::int64_t>& keys) {
            keys.clear();
            if (!paneSet.mText.empty() && !ReadKeySet(paneSet, keys))
                return false;
            if (!searched)
                return true;
            std::vector<std::int64_t> found;
            if (isHeld)
                found = *held;
            else if (!ReadKeys(mModel.GetDatabase(), searchSet, found))
                return false;
            if (paneSet.mText.empty())
            {
                keys = std::move(found);
                return true;
            }
            std::vector<std::int64_t> both;
            std::set_intersection(keys.begin(), keys.end(), found.begin(), found.end(), std::back_inserter(both));
            keys = std::move(both);
            return true;
        };
        return narrowed;
    };
    if (!mListQuery.mRankLevels)
    {
        const SqlText narrowed = narrowing("Preset_Search");
        NoteQueryResult(ReadRankedRows({}, narrowed, offset, count, rows, candidates));
        return rows;
    }
    // Name matches, then comment matches, then tag matches, each in the catalogue's order; each rank's
    // candidates are the index's matches in its column.
    static const char* const kLevelColumns[] = {"name", "comment", "tags"};
    std::int64_t skip = offset;
    for (std::int64_t level = 1; level <= 3 && static_cast<std::int32_t>(rows.size()) < count; ++level)
    {
        const SqlText condition{" AND search_found = ?", {level}};
        const SqlText narrowed = narrowing(kLevelColumns[level - 1]);
        std::int64_t& levelCount = mListQuery.mLevelCounts[static_cast<std::size_t>(level - 1)];
        if (skip > 0 && levelCount < 0)
        {
            std::string counted;
            const int code = db.execute("SELECT COUNT(*) FROM (" + mListQuery.mRankedSelect + condition.mText +
                                            narrowed.mText + ")",
                                        Concat(Concat(mListQuery.mRankedValues, condition.mValues), narrowed.mValues),
                                        counted);
            if (code != kSqliteOk)
            {
                NoteQueryResult(code);
                return rows;
            }
            levelCount = std::strtoll(counted.c_str(), nullptr, 10);
        }
        if (skip > 0 && skip >= levelCount)
        {
            skip -= levelCount;
            continue;
        }
        const int code =
            ReadRankedRows(condition, narrowed, skip, count - static_cast<std::int64_t>(rows.size()), rows, candidates);
        if (code != kSqliteOk)
        {
            NoteQueryResult(code);
            return rows;
        }
        skip = 0;
    }
    NoteQueryResult(kSqliteOk);
    return rows;
}

bool PresetBrowserController::ReadFirstScreenByLeadingTerms(std::int32_t count, std::vector<PresetRow>& rows)
{
    const FilterConditions& conditions = mListQuery.mConditions;
    if (!mSearchText.empty() || !mListQuery.mPaneFilter.mText.empty() || !conditions.mSearch.mText.empty() ||
        !conditions.mJoins.empty())
        return false;
    const std::vector<std::pair<std::string, std::string>> terms = LeadingOrderTerms(mListQuery.mOrder);
    if (terms.empty())
        return false;
    const SqlText instruments = Condition(conditions.mInstruments);
    std::vector<std::int64_t> keys;
    bool all = false;
    const SqlText where = Where(conditions.mBase, {&instruments});
    if (!ReadNameLedCandidates(mModel.GetDatabase(), mProductIndex, terms, where, count, keys, all) &&
        !ReadLeadingCandidates(terms, where, count, keys, all))
        return false;
    if (keys.empty())
        return all;
    std::vector<PresetRow> found;
    NoteQueryResult(ReadListedRowsOf(keys, count, found));
    if (!all && static_cast<std::int32_t>(found.size()) < count)
        return false;
    rows = std::move(found);
    return true;
}

bool PresetBrowserController::ReadLeadingCandidates(const std::vector<std::pair<std::string, std::string>>& terms,
                                                    SqlText where, std::int32_t count, std::vector<std::int64_t>& keys,
                                                    bool& all)
{
    // The candidates: the presets first in the leading terms among those the list's own conditions admit,
    // with only the joins those terms read. Every listed preset is among them (the other joins only drop
    // presets), and the ones before the last candidate's tie in the leading terms come before every other
    // listed preset. Sorting by the leading terms alone spares every preset the other terms and joins.
    keys.clear();
    std::string columns;
    std::string order;
    std::string joins;
    const std::string product = std::to_string(mProductIndex);
    const std::pair<const char*, std::string> kJoins[] = {
        {"(t.", "INNER JOIN Types t ON t.key_id = pi.type "},
        {"(i.", "INNER JOIN Instruments i ON i.key_id = pi.instrument_key "},
        {"(p.", "INNER JOIN Packs p ON p.key_id = pi.pack "},
        {"(sd.", "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "},
        {"f.", "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = " + product + " "}};
    for (const auto& [alias, join] : kJoins)
        for (const auto& term : terms)
            if (("(" + term.first).find(alias) != std::string::npos)
            {
                joins += join;
                break;
            }
    for (std::size_t i = 0; i < terms.size(); ++i)
    {
        columns += ", " + terms[i].first;
        order += (i == 0 ? " ORDER BY " : ", ") + std::to_string(i + 2) + " " + terms[i].second;
    }
    const std::int64_t wanted = kLeadingCandidatesPerRow * count;
    std::vector<std::vector<std::string>> candidates; // (key, leading terms...)
    Database& db = mModel.GetDatabase();
    // By a joined name first, the presets of the first names alone are sorted.
    const SqlText firstNames = FirstNamesOnly(db, terms.front(), where, wanted);
    const bool restricted = !firstNames.mText.empty();
    AppendCondition(where, firstNames);
    const int code = db.executeRows(
        "SELECT pi.key_id" + columns + " FROM Preset_Id pi NOT INDEXED " + joins + where.mText + order + " LIMIT ?",
        Concat(where.mValues, {wanted}),
        +[](void* context, const Database::Row& row) {
            auto& found = *static_cast<std::vector<std::vector<std::string>>*>(context);
            std::vector<std::string>& values = found.emplace_back();
            for (int column = 0; column < row.Columns(); ++column)
                values.emplace_back(row.Text(column));
            return 0;
        },
        &candidates);
    if (code != kSqliteOk)
        return false;
    // Read to the end, the candidates are every preset the conditions admit; otherwise the last one's tie
    // may go on past them and is left out.
    all = !restricted && static_cast<std::int64_t>(candidates.size()) < wanted;
    std::size_t kept = candidates.size();
    if (!all && kept > 0)
    {
        auto leading = [](const std::vector<std::string>& values) { return std::vector<std::string>(values.begin() + 1, values.end()); };
        const std::vector<std::string> last = leading(candidates.back());
        while (kept > 0 && leading(candidates[kept - 1]) == last)
            --kept;
    }
    keys.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        keys.push_back(std::strtoll(candidates[i][0].c_str(), nullptr, 10));
    return true;
}

bool PresetBrowserController::HeldSearchNeedsNoOrder() const
{
    return mListQuery.mPaneFilter.mText.empty() && mListQuery.mConditions.mJoins.empty() &&
           !mListQuery.mRankOrder.empty() &&
           (!mCharacteristicsController.mInUse || mCharacteristicsController.mSelected.empty()) &&
           !LeadingOrderTerms(mListQuery.mRankOrder).empty();
}

bool PresetBrowserController::NarrowByHeldNames(const std::vector<std::pair<std::string, std::string>>& terms,
                                                const std::vector<std::int64_t>& level, std::int32_t count,
                                                std::vector<std::int64_t>& keys)
{
    Database& db = mModel.GetDatabase();
    const NameLed led = NameLedOrder(db, terms);
    if (led == NameLed::No)
        return false;
    const bool featured = led == NameLed::AfterFeatured;
    // The featured presets come first whatever their names.
    std::vector<std::int64_t> first;
    if (featured && !ReadKeys(db,
                              {"SELECT DISTINCT preset_key FROM Featured WHERE instrument_key = ? ORDER BY preset_key",
                               {std::int64_t{mProductIndex}}},
                              first))
        return false;
    std::vector<std::int64_t> listed;
    std::set_intersection(level.begin(), level.end(), first.begin(), first.end(), std::back_inserter(listed));
    std::vector<std::int64_t> rest;
    std::set_difference(level.begin(), level.end(), listed.begin(), listed.end(), std::back_inserter(rest));
    const std::vector<std::int64_t> named = mSearchTexts.FirstByLoweredName(
        rest, static_cast<std::size_t>(kLeadingCandidatesPerRow * count), terms.back().second == "DESC");
    keys.clear();
    std::set_union(listed.begin(), listed.end(), named.begin(), named.end(), std::back_inserter(keys));
    return keys.size() < level.size();
}

bool PresetBrowserController::ReadHeldSearchFirstScreen(std::int32_t count, std::vector<PresetRow>& rows)
{
    if (mSearchText.empty() || !mListQuery.mSearchHeld || !HeldSearchNeedsNoOrder())
        return false;
    // The search's rank (name, comment, tags) comes before the order: each rank's presets, as the held texts
    // give them, are a list of their own in the order. Without ranks, all of them at once.
    std::vector<std::vector<std::int64_t>> levels(mListQuery.mRankLevels ? 3 : 1);
    static const SearchTexts::Column kLevelColumns[] = {SearchTexts::kName, SearchTexts::kComment, SearchTexts::kTags};
    std::vector<std::int64_t> earlier;
    for (std::size_t level = 0; level < levels.size(); ++level)
    {
        std::vector<std::int64_t> keys;
        if (!FindHeldKeys(mSearchText, levels.size() == 1 ? SearchTexts::kAny : kLevelColumns[level], keys, true))
            return false;
        std::set_difference(keys.begin(), keys.end(), earlier.begin(), earlier.end(),
                            std::back_inserter(levels[level]));
        std::vector<std::int64_t> both;
        std::set_union(earlier.begin(), earlier.end(), keys.begin(), keys.end(), std::back_inserter(both));
        earlier = std::move(both);
    }
    const std::vector<std::pair<std::string, std::string>> terms = LeadingOrderTerms(mListQuery.mRankOrder);
    const SqlText instruments = Condition(mListQuery.mConditions.mInstruments);
    std::vector<PresetRow> found;
    for (const std::vector<std::int64_t>& level : levels)
    {
        const std::int32_t wanted = count - static_cast<std::int32_t>(found.size());
        if (wanted <= 0)
            break;
        if (level.empty())
            continue;
        // The level's rows among some of its presets (every one when whole), or false when those cannot
        // tell them.
        auto readAmong = [&](const std::vector<std::int64_t>& among, bool whole, std::vector<PresetRow>& levelRows) {
            // The candidates: those presets first in the order's leading terms.
            std::vector<std::int64_t> keys;
            bool all = false;
            const SqlText levelKeys{" pi.key_id IN (SELECT value FROM json_each(?)) ", {JsonKeys(among)}};
            if (!ReadLeadingCandidates(terms, Where(mListQuery.mConditions.mBase, {&instruments, &levelKeys}), wanted,
                                       keys, all))
                return false;
            all = all && whole;
            if (keys.empty())
                return all;
            // The candidates meet every condition of the list but its other joins, which decide among them
            // with the list's own order.
            const int code = mModel.GetDatabase().execute(
                BuildPresetSelectHead(mSearchText) + kFixedJoins + std::to_string(mProductIndex) +
                    " WHERE pi.key_id IN (SELECT value FROM json_each(?))" + mListQuery.mOrder + " LIMIT ?",
                Concat(SearchValues(mSearchText), {JsonKeys(keys), std::int64_t{wanted}}), PresetRowCallback,
                &levelRows);
            NoteQueryResult(code);
            return code == kSqliteOk && (all || static_cast<std::int32_t>(levelRows.size()) >= wanted);
        };
        // First among the presets the held names put first, then among all of the level's.
        std::vector<std::int64_t> first;
        std::vector<PresetRow> levelRows;
        if (!NarrowByHeldNames(terms, level, wanted, first) || !readAmong(first, false, levelRows))
        {
            levelRows.clear();
            if (!readAmong(level, true, levelRows))
                return false;
        }
        found.insert(found.end(), std::make_move_iterator(levelRows.begin()), std::make_move_iterator(levelRows.end()));
    }
    rows = std::move(found);
    return true;
}

bool PresetBrowserController::ReadFirstScreenFromEarlierOrder(std::int32_t count, std::vector<PresetRow>& rows)
{
    const FilterConditions& conditions = mListQuery.mConditions;
    if (!mSearchText.empty() || !mListQuery.mPaneFilter.mText.empty() || !conditions.mSearch.mText.empty() ||
        !conditions.mJoins.empty() || mListQuery.mRankedSelect.empty() || mResultOrder.mOrder.empty() ||
        mResultOrder.mOrder != mListQuery.mRankOrder || mOrderEdits.mFrom != mResultOrder.mMark ||
        mOrderEdits.mMark != mModel.GetChanges().Mark())
        return false;
    // The presets left unchanged keep their places among themselves: the first of them in the earlier
    // order, as many as the screen and the changed presets, and the changed ones hold the new first screen.
    std::vector<std::int64_t> changed = mOrderEdits.mKeys;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    std::vector<PresetRow> walked;
    const int code = mModel.GetDatabase().execute(
        mListQuery.mRankedSelect + " ORDER BY r.rank LIMIT ?",
        Concat(mListQuery.mRankedValues, {static_cast<std::int64_t>(count) + static_cast<std::int64_t>(changed.size())}),
        PresetRowCallback, &walked);
    if (code != kSqliteOk)
        return false;
    std::vector<std::int64_t> keys = changed;
    for (const PresetRow& row : walked)
        if (!std::binary_search(changed.begin(), changed.end(), row.mKeyId))
            keys.push_back(row.mKeyId);
    std::vector<PresetRow> found;
    if (ReadListedRowsOf(keys, count, found) != kSqliteOk)
        return false;
    NoteQueryResult(kSqliteOk);
    rows = std::move(found);
    return true;
}

int PresetBrowserController::ReadListedRowsOf(const std::vector<std::int64_t>& keys, std::int32_t count,
                                              std::vector<PresetRow>& rows)
{
    if (keys.empty())
        return kSqliteOk;
    // The list's own statement, so that a key the conditions refuse stays out; the presets looked up by
    // key ("NOT INDEXED" leaves the filter index, whose walk would visit every preset).
    const std::string head = BuildPresetSelectHead(mSearchText);
    const std::string& select = mListQuery.mSelect;
    if (select.compare(0, head.size(), head) != 0)
        return kSqliteError;
    return mModel.GetDatabase().execute(
        head + "NOT INDEXED " + select.substr(head.size()) +
            (select.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ") +
            "pi.key_id IN (SELECT value FROM json_each(?))" + mListQuery.mOrder + " LIMIT ?",
        Concat(mListQuery.mValues, {JsonKeys(keys), std::int64_t{count}}), PresetRowCallback, &rows);
}

bool PresetBrowserController::KeepOrderEdits()
{
    const std::string mark = mModel.GetChanges().Mark();
    if (!mOrderEdits.mFrom.empty() && mOrderEdits.mFrom == mResultOrder.mMark && mOrderEdits.mMark == mark)
        return true;
    if (!mResultOrder.mOrder.empty() && mResultOrder.mMark == mark)
    {
        mOrderEdits = {mark, mark, {}};
        return true;
    }
    mOrderEdits = {};
    return false;
}

void PresetBrowserController::NoteOrderEdit(bool kept, std::int64_t key)
{
    if (!kept || mOrderEdits.mFrom.empty())
        return;
    mOrderEdits.mMark = mModel.GetChanges().Mark();
    if (key >= 0)
        mOrderEdits.mKeys.push_back(key);
}

void PresetBrowserController::ReadFirstScreenUnordered(std::int32_t count, std::vector<PresetRow>& rows)
{
    Database& db = mModel.GetDatabase();
    // The pass sorts the keys alone, with what the order and the search rank need; the screen's rows are
    // then read by key. Sorting whole rows would carry every preset's texts through the sort.
    const std::string head = BuildPresetSelectHead(mSearchText);
    const std::string table = " FROM Preset_Id pi ";
    if (mListQuery.mSelect.compare(0, head.size(), head) != 0)
    {
        NoteQueryResult(db.execute(mListQuery.mSelect + mListQuery.mOrder + " LIMIT ?",
                                   Concat(mListQuery.mValues, {std::int64_t{count}}), PresetRowCallback, &rows));
        return;
    }
    if (ReadFirstScreenFromEarlierOrder(count, rows) || ReadFirstScreenByLeadingTerms(count, rows) ||
        ReadHeldSearchFirstScreen(count, rows))
        return;
    // Without a filter the pass reads the table in its own order: through the filter index each row would
    // be a jump in the file.
    const bool plain = mSearchText.empty() && mListQuery.mPaneFilter.mText.empty();
    const std::string keys = "SELECT pi.key_id, " + BuildSearchExpression() + table + (plain ? "NOT INDEXED " : "") +
                             mListQuery.mSelect.substr(head.size()) + mListQuery.mOrder + " LIMIT ?";
    std::vector<std::int64_t> found;
    const int code = db.executeRows(
        keys, Concat(mListQuery.mValues, {std::int64_t{count}}),
        +[](void* context, const Database::Row& row) {
            static_cast<std::vector<std::int64_t>*>(context)->push_back(row.Integer(0));
            return 0;
        },
        &found);
    if (code != kSqliteOk || found.empty())
    {
        NoteQueryResult(code);
        return;
    }
    NoteQueryResult(db.execute(head + kFixedJoins + std::to_string(mProductIndex) +
                                   " WHERE pi.key_id IN (SELECT value FROM json_each(?))" + mListQuery.mOrder + " LIMIT ?",
                               Concat(SearchValues(mSearchText), {JsonKeys(found), std::int64_t{count}}),
                               PresetRowCallback, &rows));
}

int PresetBrowserController::ReadRankedRows(const SqlText& condition, const SqlText& narrowing, std::int64_t offset,
                                            std::int64_t wanted, std::vector<PresetRow>& rows,
                                            const CandidateKeys& candidates)
{
    Database& db = mModel.GetDatabase();
    const std::string select = mListQuery.mRankedSelect + condition.mText;
    const SqlValues values = Concat(mListQuery.mRankedValues, condition.mValues);
    // A broad filter fills its screen within the first ranks, without building what narrows the walk.
    if (!narrowing.mText.empty() && offset + wanted <= kWindowRanks)
    {
        std::vector<PresetRow> found;
        const int code = db.execute(select + " AND r.rank <= ? ORDER BY r.rank LIMIT ? OFFSET ?",
                                    Concat(values, {kWindowRanks, wanted, offset}), PresetRowCallback, &found);
        if (code != kSqliteOk || static_cast<std::int64_t>(found.size()) == wanted)
        {
            rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
            return code;
        }
    }
    // The candidates' ranks, read in order a few at a time: a walk of the whole order would visit every
    // preset ranked before the screen's rows, which for a filter matching late in the order is most of them.
    std::vector<std::int64_t> ranks;
    if (!candidates || !ReadCandidateRanks(candidates, ranks))
        return db.execute(select + narrowing.mText + " ORDER BY r.rank LIMIT ? OFFSET ?",
                          Concat(Concat(values, narrowing.mValues), {wanted, offset}), PresetRowCallback, &rows);
    // One statement for every batch: a short last batch is filled with rank 0, which no preset has.
    const std::string batchSelect =
        select + " AND r.rank IN (" + Placeholders(kRanksPerBatch) + ") ORDER BY r.rank";
    std::int64_t skip = offset;
    std::int64_t taken = 0;
    std::vector<PresetRow> found;
    for (std::size_t first = 0; first < ranks.size() && taken < wanted; first += kRanksPerBatch)
    {
        SqlValues batch = values;
        for (std::size_t i = first; i < first + kRanksPerBatch; ++i)
            batch.emplace_back(i < ranks.size() ? ranks[i] : std::int64_t{0});
        found.clear();
        const int code = db.execute(batchSelect, batch, PresetRowCallback, &found);
        if (code != kSqliteOk)
            return code;
        for (PresetRow& row : found)
        {
            if (skip > 0)
            {
                --skip;
                continue;
            }
            if (taken == wanted)
                break;
            rows.push_back(std::move(row));
            ++taken;
        }
    }
    return kSqliteOk;
}

bool PresetBrowserController::ReadCandidateRanks(const CandidateKeys& candidates, std::vector<std::int64_t>& ranks)
{
    Database& db = mModel.GetDatabase();
    if (mResultOrder.mKeys.empty())
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> byKey; // (key, rank)
        if (db.executeRows("SELECT key_id, rank FROM temp.Result_Order", {},
                        +[](void* context, const Database::Row& row) {
                            static_cast<std::vector<std::pair<std::int64_t, std::int64_t>>*>(context)->emplace_back(
                                row.Integer(0), row.Integer(1));
                            return 0;
                        },
                        &byKey) != kSqliteOk)
            return false;
        SplitRanksByKey(std::move(byKey), mResultOrder.mKeys, mResultOrder.mRanks);
    }
    std::vector<std::int64_t> keys;
    if (!candidates(keys))
        return false;
    const std::vector<std::int64_t>& sorted = mResultOrder.mKeys;
    ranks.clear();
    ranks.reserve(keys.size());
    for (const std::int64_t key : keys)
    {
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), key);
        // A preset outside the order is not listed.
        if (found != sorted.end() && *found == key)
            ranks.push_back(mResultOrder.mRanks[static_cast<std::size_t>(found - sorted.begin())]);
    }
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    return true;
}

std::string PresetBrowserController::BuildResultOrderSelect(const std::string& order) const
{
    // One rank per preset: a preset featured twice ranks by its first place. The presets are read in
    // their table's order ("NOT INDEXED"): through the filter index each would be a jump in the file.
    const std::string product = std::to_string(mProductIndex);
    return "SELECT pi.key_id FROM Preset_Id pi NOT INDEXED " + kPresetJoins +
           "LEFT OUTER JOIN (SELECT preset_key, MIN(featured_idx) AS featured_idx FROM Featured WHERE instrument_key = " +
           product + " GROUP BY preset_key) f ON f.preset_key = pi.key_id" + order;
}

bool PresetBrowserController::IsResultOrderBuilt(const std::string& order)
{
    return order == mResultOrder.mOrder && mModel.GetChanges().Mark() == mResultOrder.mMark;
}

bool PresetBrowserController::PrepareResultOrder(const std::string& order)
{
    CatalogueChanges& changes = mModel.GetChanges();
    const std::string mark = changes.Mark();
    if (order == mResultOrder.mOrder && mark == mResultOrder.mMark)
        return true;
    // The order read ahead: what is not written yet is written now; not read yet, it is built here.
    if (mPreparation && mPreparedOrder == order && mPreparation->GetMark() == mark)
        TakePreparedOrder();
    if (mOrderFill.mActive && mOrderFill.mOrder == order && mOrderFill.mMark == mark && FillPreparedOrder(true))
        return true;
    mOrderFill = {};
    CTiming timing("Time to order the catalogue", CLog::kNotice, true);
    Database& db = mModel.GetDatabase();
    mResultOrder = {};
    const int code = changes.Derive([&] {
        db.execute("DROP TABLE IF EXISTS temp.Result_Order");
        if (db.execute("CREATE TEMP TABLE Result_Order (rank INTEGER PRIMARY KEY, key_id INTEGER NOT NULL)") !=
            kSqliteOk)
            return kSqliteError;
        return db.execute("INSERT INTO temp.Result_Order (key_id) " + BuildResultOrderSelect(order));
    });
    if (code != kSqliteOk)
        return false;
    // The keys and ranks are read ahead, or from the new order when a narrowed page first needs them.
    mResultOrder = {order, mark, {}, {}};
    PrepareOrderSoon(order);
    return true;
}

// ------------------------------------------------------------------------------------- searches prepared ahead

void PresetBrowserController::PrepareSearchesSoon()
{
    const std::uint64_t ticket = ++mStartTicket;
    mStartPosted = juce::MessageManager::callAsync([this, alive = mAlive, ticket] {
        if (*alive && ticket == mStartTicket)
            PrepareSearchesAhead();
    });
    if (!mStartPosted)
        PrepareSearchesAhead();
}

void PresetBrowserController::PrepareOrderSoon(const std::string& order)
{
    // A start still posted reads the current sort's order; a scan changes the catalogue under any reading.
    const std::string mark = mModel.GetChanges().Mark();
    if (mStartPosted || mUpdateInProgress.load() || order != CurrentRankOrder() ||
        (mPreparation && mPreparedOrder == order && mPreparation->GetMark() == mark && mPreparation->HasOrder()) ||
        (mOrderFill.mActive && mOrderFill.mOrder == order && mOrderFill.mMark == mark))
        return;
    PrepareSearchesSoon();
}

void PresetBrowserController::PrepareSearchesAhead(std::function<void()> beforeReading)
{
    // A start still posted is this one.
    ++mStartTicket;
    mStartPosted = false;
    DropPreparation();
    if (mModel.GetCatalogueStatus().mProblem != CatalogueProblem::None)
        return;
    SearchPreparation::Request request;
    request.mPath = mDatabasePath;
    request.mLibrary = mLibraryName;
    request.mMark = mModel.GetChanges().Mark();
    request.mTexts = mModel.mHasSearchIndex && request.mMark != mSearchTexts.GetMark();
    mPreparedOrder = CurrentRankOrder();
    // An order built already still lacks its ranks by key until a page reads them: the job's spare that.
    if (!mPreparedOrder.empty() && (mPreparedOrder != mResultOrder.mOrder || request.mMark != mResultOrder.mMark ||
                                    mResultOrder.mKeys.empty()))
        request.mOrderSelect = BuildResultOrderSelect(mPreparedOrder);
    if (!request.mTexts && request.mOrderSelect.empty())
        return;
    request.mBeforeReading = std::move(beforeReading);
    // What the job read, taken on the message thread; whole: the order too.
    auto handOver = [this, generation = mPreparationGeneration](bool whole) {
        return [this, alive = mAlive, generation, whole] {
            juce::MessageManager::callAsync([this, alive, generation, whole] {
                // The controller went, or a later preparation or a change took the place of this one.
                if (!*alive || generation != mPreparationGeneration)
                    return;
                TakePreparedTexts();
                if (whole)
                    TakePreparedOrder();
                if (whole && mOrderFill.mActive)
                    PostOrderSlice();
                AnswerPendingSearch();
            });
        };
    };
    // A search typed meanwhile may need the texts alone.
    if (request.mTexts && !request.mOrderSelect.empty())
        request.mTextsReady = handOver(false);
    request.mReady = handOver(true);
    try
    {
        mPreparation = std::make_unique<SearchPreparation>(std::move(request));
    }
    catch (const std::exception& e)
    {
        // The searches read what they need themselves.
        CLog::Log(LogChannel::kDatabase, CLog::kError, "The searches cannot be prepared ahead: ", e.what());
    }
}

std::string PresetBrowserController::CurrentRankOrder() const
{
    // As PrepareListQuery gives it for the current sort; a shuffled list has none.
    const std::string ranked = BuildOrderBy(mFavoritesFirst, mPrimarySortKind, mPrimarySortDescending,
                                            mSecondarySortKind, mSecondarySortDescending, false);
    return ranked.empty() || mRandomOrder ? std::string() : ranked + ", pi.key_id";
}

void PresetBrowserController::DropPreparation()
{
    if (mPreparation)
        mPreparation->Cancel();
    RetirePreparation();
    mOrderFill = {};
    ++mPreparationGeneration;
    // A typed search waits for the preparation that takes this one's place, if any; else it reads itself.
    AnswerPendingSearchSoon();
}

bool PresetBrowserController::SearchWaitsForPreparation(const std::string& text)
{
    // Without a message loop nothing would answer it; during a scan the catalogue changes under the job.
    if (text.empty() || !mModel.mHasSearchIndex || mUpdateInProgress.load() ||
        juce::MessageManager::getInstanceWithoutCreating() == nullptr || !HeldTextsAnswer(FoldForSearch(text), true))
        return false;
    const std::string mark = mModel.GetChanges().Mark();
    const std::string order = CurrentRankOrder();
    const bool textsHeld = mSearchTexts.GetMark() == mark;
    // A search ranks its presets by key: an order just built (a change of sort) lacks those ranks until its
    // job brings them, and reading them here would double the keystroke's hold.
    const bool orderBuilt = order.empty() || (mResultOrder.mOrder == order && mResultOrder.mMark == mark &&
                                              !mResultOrder.mKeys.empty());
    // Its first screen needs only the held texts when the order's leading terms give it; the order comes
    // later for the pages after it.
    const bool orderInTable = mResultOrder.mOrder == order && mResultOrder.mMark == mark;
    if (textsHeld && (orderBuilt || (!orderInTable && HeldSearchNeedsNoOrder())))
        return false;
    // A start still posted reads what is missing then.
    if (mStartPosted)
        return true;
    const bool current = mPreparation && mPreparation->GetMark() == mark;
    const bool textsComing = current && mPreparation->HasTexts();
    const bool orderComing = (current && mPreparation->HasOrder() && mPreparedOrder == order) ||
                             (mOrderFill.mActive && mOrderFill.mOrder == order && mOrderFill.mMark == mark);
    // What the job does not bring, the search reads itself: it need not wait for the rest.
    if ((textsHeld || textsComing) && (orderBuilt || orderComing))
        return true;
    // The catalogue changed since they were read (a write here, or another instance's before the check for it
    // has run): the job reads the texts and the order again instead of this keystroke. Once per keystroke:
    // while writes go on, each job would read a catalogue changed again by the time it hands over.
    if (current || mTypedSearchStartedJob)
        return false;
    mTypedSearchStartedJob = true;
    PrepareSearchesSoon();
    return true;
}

void PresetBrowserController::TypeSearchText(const std::string& text, std::function<void()> answer)
{
    if (!answer)
        answer = [] {};
    mTypedSearchStartedJob = false;
    if (SearchWaitsForPreparation(text))
    {
        mPendingSearch = {text, std::move(answer)};
        return;
    }
    SetSearchText(text);
    answer();
}

void PresetBrowserController::AnswerPendingSearch()
{
    if (!mPendingSearch.mAnswer || SearchWaitsForPreparation(mPendingSearch.mText))
        return;
    std::function<void()> answer = mPendingSearch.mAnswer;
    try
    {
        AdoptPendingSearchText();
        answer();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "A typed search could not be answered: ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "A typed search could not be answered");
    }
}

void PresetBrowserController::AdoptPendingSearchText()
{
    PendingSearch pending = std::move(mPendingSearch);
    mPendingSearch = {};
    if (pending.mTyped)
        SetSearchText(pending.mText);
    else
        mSearchText = pending.mText;
}

void PresetBrowserController::AnswerPendingSearchSoon()
{
    if (!mPendingSearch.mAnswer)
        return;
    if (!juce::MessageManager::callAsync([this, alive = mAlive] {
            if (*alive)
                AnswerPendingSearch();
        }))
        AnswerPendingSearch();
}

void PresetBrowserController::RetirePreparation()
{
    // Waiting for the job to end could wait for its low priority: it ends on its own, and a controller
    // that goes waits for it.
    mRetired.erase(std::remove_if(mRetired.begin(), mRetired.end(),
                                  [](const std::unique_ptr<SearchPreparation>& job) { return job->IsFinished(); }),
                   mRetired.end());
    if (mPreparation)
        mRetired.push_back(std::move(mPreparation));
}

void PresetBrowserController::TakePreparedTexts()
{
    // The job gives way to everything else: waiting for it could take longer than reading.
    if (!mPreparation || !mPreparation->IsTextsReady())
        return;
    if (mModel.GetChanges().Mark() != mPreparation->GetMark())
    {
        // Read before the catalogue's last change: read again, or a search typed later reads them itself.
        DropPreparation();
        if (!mUpdateInProgress.load())
            PrepareSearchesSoon();
        return;
    }
    SearchTexts texts;
    if (mPreparation->TakeTexts(texts))
        mSearchTexts = std::move(texts);
    if (!mPreparation->HasOrder())
        RetirePreparation();
}

void PresetBrowserController::TakePreparedOrder()
{
    // Not read yet: the caller builds the order, and the job's keys then spare its pages reading them.
    if (!mPreparation || !mPreparation->IsOrderReady())
        return;
    const std::string mark = mModel.GetChanges().Mark();
    if (mark != mPreparation->GetMark())
        return DropPreparation();
    // Built already: its ranks by key are those read; the sort changed since: that order is built when a
    // page needs it.
    PreparedOrder prepared;
    const bool built = mResultOrder.mOrder == mPreparedOrder && mResultOrder.mMark == mark;
    if (mPreparation->TakeOrder(prepared))
    {
        if (built && mResultOrder.mKeys.empty())
        {
            mResultOrder.mKeys = std::move(prepared.mKeys);
            mResultOrder.mRanks = std::move(prepared.mRanks);
        }
        else if (!built && mPreparedOrder == CurrentRankOrder())
            mOrderFill = {true, mPreparedOrder, mark, std::move(prepared), 0};
    }
    if (!mPreparation->HasTexts())
        RetirePreparation();
}

bool PresetBrowserController::FillPreparedOrder(bool all)
{
    Database& db = mModel.GetDatabase();
    const std::vector<std::int64_t>& byRank = mOrderFill.mPrepared.mByRank;
    int code = kSqliteOk;
    do
    {
        code = mModel.GetChanges().Derive([&] {
            if (mOrderFill.mWritten == 0)
            {
                mResultOrder = {};
                db.execute("DROP TABLE IF EXISTS temp.Result_Order");
                if (db.execute("CREATE TEMP TABLE Result_Order (rank INTEGER PRIMARY KEY, key_id INTEGER NOT NULL)") !=
                    kSqliteOk)
                    return kSqliteError;
            }
            const std::size_t first = mOrderFill.mWritten;
            const std::size_t last = std::min(byRank.size(), first + kOrderSlice);
            const auto begin = byRank.begin();
            const int step = db.execute("INSERT INTO temp.Result_Order (rank, key_id) SELECT ? + key, value FROM "
                                        "json_each(?)",
                                        {static_cast<std::int64_t>(first + 1),
                                         JsonKeys(begin + static_cast<std::ptrdiff_t>(first),
                                                  begin + static_cast<std::ptrdiff_t>(last))});
            if (step == kSqliteOk)
                mOrderFill.mWritten = last;
            return step;
        });
    } while (code == kSqliteOk && all && mOrderFill.mWritten < byRank.size());
    if (code != kSqliteOk)
    {
        mOrderFill = {};
        return false;
    }
    if (mOrderFill.mWritten == byRank.size())
    {
        mResultOrder = {mOrderFill.mOrder, mOrderFill.mMark, std::move(mOrderFill.mPrepared.mKeys),
                        std::move(mOrderFill.mPrepared.mRanks)};
        mOrderFill = {};
    }
    return true;
}

void PresetBrowserController::PostOrderSlice()
{
    // After a timer's tick, not as a queued message: JUCE's Linux loop runs every message queued before it
    // returns to the host, the ones posted meanwhile included, so queued slices would hold it as one.
    mOrderSliceTimer.mTick = [this, generation = mPreparationGeneration] {
        if (generation != mPreparationGeneration || !mOrderFill.mActive)
            return;
        try
        {
            if (FillPreparedOrder(false) && mOrderFill.mActive)
                return PostOrderSlice();
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "The prepared order could not be written: ", e.what());
            mOrderFill = {};
        }
        AnswerPendingSearch();
    };
    mOrderSliceTimer.startTimer(1);
}

bool PresetBrowserController::GetSelectedCharacteristicKeys(SqlValues& keys)
{
    keys.clear();
    const std::set<std::string>& selected = mCharacteristicsController.mSelected;
    // The names' keys first: a preset's links are then read from their own index alone.
    const SqlValues names(selected.begin(), selected.end());
    std::vector<std::string> found;
    const int code = mModel.GetDatabase().execute("SELECT key_id FROM Characteristics WHERE name IN (" +
                                                      Placeholders(names.size()) + ")",
                                                  names, SingleColumnListCallback, &found);
    if (code != kSqliteOk)
        NoteQueryResult(code);
    for (const std::string& key : found)
        keys.emplace_back(std::int64_t{std::strtoll(key.c_str(), nullptr, 10)});
    return found.size() == selected.size();
}

SqlText PresetBrowserController::BuildCharacteristicsSet()
{
    SqlValues keys;
    if (mCharacteristicsController.mSelected.empty())
        return {};
    if (!GetSelectedCharacteristicKeys(keys))
        return {"SELECT NULL WHERE 0", {}};
    if (!mLinksIndexed)
        return {"SELECT cx.preset_key FROM Preset_Characteristics cx WHERE cx.characteristic_key IN (" +
                    Placeholders(keys.size()) + ") GROUP BY cx.preset_key HAVING COUNT(*) = ?",
                Concat(keys, {static_cast<std::int64_t>(keys.size())})};
    // The presets of the rarest selected style, each looked up for the others.
    const std::vector<std::int64_t> sorted = RarestCharacteristicsFirst(keys);
    SqlText set{"SELECT cx.preset_key FROM Preset_Characteristics cx WHERE cx.characteristic_key = ?", {sorted.front()}};
    for (std::size_t i = 1; i < sorted.size(); ++i)
    {
        set.mText += " AND EXISTS (SELECT 1 FROM Preset_Characteristics cy WHERE cy.preset_key = cx.preset_key AND "
                     "cy.characteristic_key = ?)";
        set.mValues.emplace_back(sorted[i]);
    }
    return set;
}

std::vector<std::int64_t> PresetBrowserController::RarestCharacteristicsFirst(const SqlValues& keys)
{
    // The characteristics' link counts are read once per catalogue change.
    const std::string mark = mModel.GetChanges().Mark();
    if (mark != mLinkCountsMark)
    {
        std::vector<std::pair<std::string, std::string>> counts;
        mLinkCounts.clear();
        if (mModel.GetDatabase().execute("SELECT characteristic_key, COUNT(*) FROM Preset_Characteristics GROUP BY "
                                         "characteristic_key",
                                         {}, StringPairListCallback, &counts) == kSqliteOk)
        {
            for (const auto& [key, count] : counts)
                mLinkCounts[std::strtoll(key.c_str(), nullptr, 10)] = std::strtoll(count.c_str(), nullptr, 10);
            mLinkCountsMark = mark;
        }
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> sized; // (links, key)
    for (const SqlValue& key : keys)
    {
        const std::int64_t value = std::get<std::int64_t>(key);
        const auto count = mLinkCounts.find(value);
        sized.emplace_back(count == mLinkCounts.end() ? 0 : count->second, value);
    }
    std::sort(sized.begin(), sized.end());
    std::vector<std::int64_t> sorted;
    for (const auto& entry : sized)
        sorted.push_back(entry.second);
    return sorted;
}

SqlText PresetBrowserController::BuildCharacteristicsFlag(bool asSet)
{
    if (mCharacteristicsController.mSelected.empty())
        return {};
    if (asSet)
    {
        const SqlText set = BuildCharacteristicsSet();
        return {"pi.key_id IN (" + set.mText + ")", set.mValues};
    }
    SqlValues keys;
    if (!GetSelectedCharacteristicKeys(keys))
        return {"0", {}};
    if (mLinksIndexed)
    {
        // The rarest first: most presets fail at their first look-up.
        SqlText flag;
        for (const std::int64_t key : RarestCharacteristicsFirst(keys))
        {
            flag.mText += std::string(flag.mText.empty() ? "" : " AND ") +
                          "EXISTS (SELECT 1 FROM Preset_Characteristics cx WHERE cx.preset_key = pi.key_id AND "
                          "cx.characteristic_key = ?)";
            flag.mValues.emplace_back(key);
        }
        return flag;
    }
    return {"(SELECT COUNT(*) FROM Preset_Characteristics cx WHERE cx.preset_key = pi.key_id AND "
            "cx.characteristic_key IN (" + Placeholders(keys.size()) + ")) = ?",
            Concat(keys, {static_cast<std::int64_t>(keys.size())})};
}

bool PresetBrowserController::FindHeldKeys(const std::string& searchText, SearchTexts::Column column,
                                           std::vector<std::int64_t>& keys, bool anyLength)
{
    // Without the search index (switched off, as for a comparison) every search scans.
    if (searchText.empty() || !mModel.mHasSearchIndex)
        return false;
    const std::string folded = FoldForSearch(searchText);
    if (!HeldTextsAnswer(folded, true))
        return false;
    const bool read = HeldTextsAnswer(folded, anyLength);
    // The job reads the texts still: the order, which the list walks next, is built here meanwhile, and the
    // texts are read here only when the job has not read them by then.
    const std::string mark = mModel.GetChanges().Mark();
    if (read && mSearchTexts.GetMark() != mark && mPreparation && mPreparation->GetMark() == mark &&
        mPreparation->HasTexts() && !mPreparation->IsTextsReady())
    {
        const std::string order = CurrentRankOrder();
        if (!order.empty())
            PrepareResultOrder(order);
    }
    TakePreparedTexts();
    // A longer text is answered from texts held already for the catalogue as it is, which are exact (after
    // another instance's change the search index would first be brought up to date here), else by the index.
    if (!read && mSearchTexts.GetMark() != mark)
        return false;
    if (!mSearchTexts.Load(mModel.GetDatabase(), mark))
        return false;
    HeldFind& last = mLastHeldFinds[static_cast<std::size_t>(column)];
    if (last.mMark != mark || last.mFolded != folded)
        last = {mark, folded, mSearchTexts.Find(folded, column)};
    keys = last.mKeys;
    return true;
}

bool PresetBrowserController::ReadKeySet(const SqlText& statement, std::vector<std::int64_t>& keys)
{
    // The panes' selections stay while the search text changes: their presets are read once per selection
    // and catalogue change.
    std::string key = mModel.GetChanges().Mark() + '\x1e' + statement.mText;
    for (const SqlValue& value : statement.mValues)
    {
        key += '\x1f';
        if (const auto* number = std::get_if<std::int64_t>(&value))
            key += "i" + std::to_string(*number);
        else if (const auto* text = std::get_if<std::string>(&value))
            key += "s" + *text;
        else if (const auto* real = std::get_if<double>(&value))
            key += "d" + std::to_string(*real);
    }
    const auto kept = mKeySets.find(key);
    if (kept != mKeySets.end())
    {
        keys = kept->second;
        return true;
    }
    if (!ReadKeys(mModel.GetDatabase(), statement, keys))
        return false;
    // A few selections at a time: the pages' and the counts'.
    if (mKeySets.size() >= 4)
        mKeySets.clear();
    mKeySets.emplace(std::move(key), keys);
    return true;
}

void PresetBrowserController::EnsureFilterIndex()
{
    if (mFilterIndexTried || mModel.GetCatalogueStatus().mProblem != CatalogueProblem::None)
        return;
    mFilterIndexTried = true;
    Database& db = mModel.GetDatabase();
    // A catalogue opened read-only keeps what it has; the queries that need the link indexes ask first.
    mLinksIndexed = MakeFilterIndexes(db);
    // The counts read the filter and link indexes whole: at 100,000 presets they outgrow SQLite's default
    // cache, and each pass would read them from the file again. Pages are held only once read.
    db.execute("PRAGMA main.cache_size = -16384");
}

void PresetBrowserController::EnsureMenuIndex()
{
    if (&Db() == &mModel.GetDatabase())
        EnsureFilterIndex();
}

void PresetBrowserController::NoteQueryResult(int code)
{
    if (code == kSqliteOk)
    {
        if (mQueryProblem != CatalogueProblem::None)
            mModel.ClearFailure(mQueryProblem);
        mQueryProblem = CatalogueProblem::None;
        return;
    }
    // What opening found already tells the user.
    if (mQueryProblem == CatalogueProblem::None && mModel.GetCatalogueStatus().mProblem != CatalogueProblem::None)
        return;
    mModel.ReportFailure(code);
    mQueryProblem = mModel.GetCatalogueStatus().mProblem;
}

// One grouped query over the presets that pass what every pane shares (hidden, instruments, search) gives
// the count and the packs', types' and variations' matching sets: each pane takes the values of the
// groups that pass every other pane. The characteristics pane takes those of the presets that pass
// everything, its own selection included, from a second query over those presets alone.
void PresetBrowserController::UpdateResultCounts()
{
    CTiming timing("Time to UpdateResultCounts", CLog::kNotice, true);
    // Counts started earlier are of this query or an earlier one: these take their place.
    ++mCountGeneration;
    mCountsPending = false;
    const CountRequest request = PrepareCounts();
    CatalogueChanges& changes = mModel.GetChanges();
    ApplyCounts(RunCounts(mModel.GetDatabase(), request,
                          [&](const std::function<int()>& write) { return changes.Derive(write); }),
                request.mCharacteristics);
}

PresetBrowserController::CountRequest PresetBrowserController::PrepareCounts()
{
    CountRequest request;
    request.mConditions = mListQuery.mConditions;
    request.mSearchText = mSearchText;
    request.mLinksIndexed = mLinksIndexed;
    request.mCharacteristics = mCharacteristicsController.mInUse;
    // Every count and matching set needs the search and the characteristics selection: the presets that
    // pass both are found once (temp.Result_Found), and both passes then read the filter index alone.
    const SqlText styles = mCharacteristicsController.mInUse ? BuildCharacteristicsSet() : SqlText{};
    if (mSearchText.empty() && styles.mText.empty())
        return request;
    // The held texts' keys are the search's presets themselves, whatever the text's length, and the
    // styles' presets stay while the text changes: both are kept as keys and meet here.
    std::vector<std::int64_t> keys;
    const bool held = mSearchText.empty() || FindHeldKeys(mSearchText, SearchTexts::kAny, keys, true);
    std::vector<std::int64_t> styled;
    const bool styledRead = styles.mText.empty() || ReadKeySet(styles, styled);
    if (held && styledRead)
    {
        if (mSearchText.empty())
            keys = std::move(styled);
        else if (!styles.mText.empty())
        {
            std::vector<std::int64_t> both;
            std::set_intersection(keys.begin(), keys.end(), styled.begin(), styled.end(), std::back_inserter(both));
            keys = std::move(both);
        }
        request.mAdmitted = static_cast<std::int64_t>(keys.size());
        request.mInsert = "INSERT INTO temp.Result_Found (key_id) SELECT value FROM json_each(?)";
        request.mInsertKeys = std::move(keys);
        request.mInsertsKeys = true;
    }
    else if (mSearchText.empty())
    {
        request.mInsert = "INSERT INTO temp.Result_Found (key_id) " + styles.mText;
        request.mInsertValues = styles.mValues;
    }
    else
    {
        // The search condition may read the search index, which only the model's connection attaches.
        request.mOwnConnection = false;
        const FilterConditions& conditions = mListQuery.mConditions;
        const SqlText carried =
            styles.mText.empty() ? SqlText{} : SqlText{"pi.key_id IN (" + styles.mText + ")", styles.mValues};
        const SqlText kept = Where({}, {&conditions.mSearch, &carried});
        request.mInsert = "INSERT INTO temp.Result_Found (key_id) SELECT key_id FROM (SELECT pi.key_id AS key_id, " +
                          BuildSearchExpression() + " FROM Preset_Id pi" + kept.mText + ")";
        request.mInsertValues = Concat(SearchValues(mSearchText), kept.mValues);
    }
    return request;
}

PresetBrowserController::CountResult
PresetBrowserController::RunCounts(Database& db, const CountRequest& request,
                                   const std::function<int(const std::function<int()>&)>& derive)
{
    CountResult result;
    const FilterConditions& conditions = request.mConditions;
    const SqlText instruments = Condition(conditions.mInstruments);
    SqlText found;
    int code = kSqliteOk;
    const std::int64_t admitted = request.mAdmitted;
    if (!request.mInsert.empty())
    {
        code = derive([&] {
            int step = db.execute("CREATE TEMP TABLE IF NOT EXISTS Result_Found (key_id INTEGER PRIMARY KEY)");
            if (step == kSqliteOk)
                step = db.execute("DELETE FROM temp.Result_Found");
            if (step == kSqliteOk)
                step = db.execute(request.mInsert, request.mInsertsKeys ? SqlValues{JsonKeys(request.mInsertKeys)}
                                                                        : request.mInsertValues);
            return step;
        });
        found = {"pi.key_id IN (SELECT key_id FROM temp.Result_Found)", {}};
    }
    const SqlText shared = Where(conditions.mBase, {&instruments, &found});
    // A small share of the catalogue is read by its keys rather than by a pass over the filter index.
    std::string catalogueKeys;
    const bool fewAdmitted =
        admitted >= 0 && db.execute("SELECT MAX(key_id) FROM Preset_Id", catalogueKeys) == kSqliteOk &&
        admitted * kFoundShare < std::strtoll(catalogueKeys.c_str(), nullptr, 10);
    const std::string presets =
        fewAdmitted ? " FROM temp.Result_Found r CROSS JOIN Preset_Id pi ON pi.key_id = r.key_id" +
                          Where(conditions.mBase, {&instruments}).mText
                    : " FROM Preset_Id pi" + shared.mText;
    auto flag = [](const SqlText& condition) {
        return condition.mText.empty() ? std::string("1") : "(" + condition.mText + ")";
    };
    const std::string grouped =
        "SELECT pi.instrument_key AS gi, pi.type AS gt, pi.pack AS gp, pi.instrument_variation_key_id AS gv, "
        "pi.sound_designer AS gd, " + flag(conditions.mPacks) + " AS pf, " + flag(conditions.mTypes) + " AS tf, " +
        flag(conditions.mVariations) + " AS vf, COUNT(*) AS n" + presets + " GROUP BY gi, gt, gp, gv, gd";
    const SqlValues groupedValues =
        Concat(Concat(Concat(conditions.mPacks.mValues, conditions.mTypes.mValues), conditions.mVariations.mValues),
               shared.mValues);
    PaneGroups groups;
    if (code == kSqliteOk)
        code = db.execute(
            "SELECT t.name, p.name, v.name, g.pf, g.tf, g.vf, g.n, g.gt, g.gp, g.gv, g.gd, g.gi, t.key_id IS NOT NULL "
            "AND p.key_id IS NOT NULL AND v.key_id IS NOT NULL AND sd.key_id IS NOT NULL AND i.key_id IS NOT NULL "
            "FROM (" + grouped + ") g LEFT OUTER JOIN Types t ON t.key_id = g.gt LEFT OUTER JOIN Packs p ON p.key_id = "
            "g.gp LEFT OUTER JOIN Variations v ON v.key_id = g.gv LEFT OUTER JOIN Sound_Designers sd ON sd.key_id = g.gd "
            "LEFT OUTER JOIN Instruments i ON i.key_id = g.gi",
            groupedValues, PaneGroupCallback, &groups);
    result.mCount = code == kSqliteOk ? groups.mCount : 0;
    result.mTypes = std::move(groups.mTypes);
    result.mPacks = std::move(groups.mPacks);
    result.mVariations = std::move(groups.mVariations);
    result.mCode = code;
    if (!request.mCharacteristics || code != kSqliteOk || groups.mCount == 0)
        return result;
    SqlText listed = Where(shared, {&conditions.mPacks, &conditions.mTypes, &conditions.mVariations});
    for (std::size_t i = 0; i + 5 <= groups.mUnlisted.size(); i += 5)
    {
        listed.mText += " AND NOT (pi.type = ? AND pi.pack = ? AND pi.instrument_variation_key_id = ? AND "
                        "pi.sound_designer = ? AND pi.instrument_key = ?)";
        listed.mValues.insert(listed.mValues.end(), groups.mUnlisted.begin() + static_cast<std::ptrdiff_t>(i),
                              groups.mUnlisted.begin() + static_cast<std::ptrdiff_t>(i + 5));
    }
    // Each style stops at its first listed preset among its own links; only a small share of the
    // catalogue that a pack, type or variation selection finds in the filter index reads the listed
    // presets' links instead (the search and the styles alone would have every preset looked up).
    const bool columnFilter = !conditions.mPacks.mText.empty() || !conditions.mTypes.mText.empty() ||
                              !conditions.mVariations.mText.empty();
    if (fewAdmitted)
        // The few admitted presets' links.
        code = db.execute("SELECT c.name FROM Characteristics c WHERE c.key_id IN (SELECT pc.characteristic_key "
                          "FROM temp.Result_Found r CROSS JOIN Preset_Id pi ON pi.key_id = r.key_id INNER JOIN "
                          "Preset_Characteristics pc ON pc.preset_key = pi.key_id" + listed.mText + ")",
                          listed.mValues, SingleColumnListCallback, &result.mCharacteristics);
    else if (request.mLinksIndexed &&
             (!columnFilter ||
              ((!catalogueKeys.empty() || db.execute("SELECT MAX(key_id) FROM Preset_Id", catalogueKeys) == kSqliteOk) &&
               groups.mCount * kLinkWalkShare >= std::strtoll(catalogueKeys.c_str(), nullptr, 10))))
        code = db.execute("SELECT c.name FROM Characteristics c WHERE EXISTS (SELECT 1 FROM Preset_Characteristics "
                          "pc CROSS JOIN Preset_Id pi ON pi.key_id = pc.preset_key" + listed.mText +
                              (listed.mText.empty() ? " WHERE" : " AND") + " pc.characteristic_key = c.key_id)",
                          listed.mValues, SingleColumnListCallback, &result.mCharacteristics);
    else
        code = db.execute(
            "SELECT c.name FROM Characteristics c WHERE c.key_id IN (SELECT pc.characteristic_key FROM Preset_Id pi "
            "INNER JOIN Preset_Characteristics pc ON pc.preset_key = pi.key_id" + listed.mText + ")",
            listed.mValues, SingleColumnListCallback, &result.mCharacteristics);
    result.mCode = code;
    return result;
}

void PresetBrowserController::ApplyCounts(const CountResult& result, bool characteristics)
{
    ++mCountsApplied;
    mListQuery.mCount = result.mCount;
    if (mTypesController.mInUse)
        mTypesController.SetMatching(result.mTypes);
    if (mPacksController.mInUse)
        mPacksController.SetMatching(result.mPacks);
    if (mVariationsController.mInUse)
        mVariationsController.SetMatching(result.mVariations);
    NoteQueryResult(result.mCode);
    if (characteristics)
        mCharacteristicsController.SetMatching(result.mCharacteristics);
}

// One request at a time on a thread of its own, on a connection of its own (the message thread's
// statements never wait for it): a newer request waits for the running one, whose answer is then dropped,
// and takes the place of any other waiting. A stopped statement would log a failure each keystroke.
// Thread: Post and Discard from any thread; the works run on the job's.
class PresetBrowserController::ConnectionJob
{
public:
    // db is null when the job's connection failed; the work then answers so that the message thread reads
    // itself. superseded tells whether a newer work or the end overtook this one: its answer is dropped.
    using Work = std::function<void(Database* db, const std::function<bool()>& superseded)>;

    // A job that keeps (keeps) runs every work posted, in turn, none superseded, and its end waits for them:
    // a write the user asked for is not dropped nor interrupted.
    ConnectionJob(const std::string& path, const std::string& library, bool keeps = false)
        : mPath(path)
        , mLibrary(library)
        , mKeeps(keeps)
        , mThread([this] { Run(); })
    {
    }

    ~ConnectionJob()
    {
        {
            const std::lock_guard<std::mutex> lock(mLock);
            mStop = true;
            mPending = nullptr;
            // The controller's end does not wait for a whole statement.
            if (mDb && !mKeeps)
                mDb->Interrupt();
        }
        mWake.notify_all();
        mThread.join();
    }

    // Takes the place of a work not yet started (one that keeps: waits after those posted before).
    void Post(Work work)
    {
        Work replaced;
        {
            const std::lock_guard<std::mutex> lock(mLock);
            if (mKeeps)
                mKept.push_back(std::move(work));
            else
            {
                replaced = std::move(mPending);
                mPending = std::move(work);
            }
        }
        mWake.notify_all();
        if (replaced)
            Discard(std::move(replaced));
    }

    // Destroys what is handed over on the job's thread: a list of many rows takes milliseconds to free.
    template <typename T>
    void Discard(T value)
    {
        auto kept = std::make_shared<T>(std::move(value));
        {
            const std::lock_guard<std::mutex> lock(mLock);
            mTrash.push_back(std::move(kept));
        }
        mWake.notify_all();
    }

private:
    void Run()
    {
        const std::function<bool()> superseded = [this] {
            const std::lock_guard<std::mutex> lock(mLock);
            return !mKeeps && (mStop || mPending != nullptr);
        };
        for (;;)
        {
            Work work;
            std::vector<std::shared_ptr<void>> trash;
            {
                std::unique_lock<std::mutex> lock(mLock);
                mWake.wait(lock, [this] { return mStop || mPending != nullptr || !mKept.empty() || !mTrash.empty(); });
                if (mStop && mKept.empty())
                    break;
                trash.swap(mTrash);
                if (!mKept.empty())
                {
                    work = std::move(mKept.front());
                    mKept.pop_front();
                }
                else
                    work = std::move(mPending);
                mPending = nullptr;
            }
            trash.clear();
            if (!work)
                continue;
            try
            {
                if (!mDb)
                    Open();
                work(mDb.get(), superseded);
            }
            catch (const std::exception& e)
            {
                CLog::Log(LogChannel::kDatabase, CLog::kError, "The preset browser's second connection failed: ",
                          e.what());
                try
                {
                    work(nullptr, superseded);
                }
                catch (const std::exception& again)
                {
                    CLog::Log(LogChannel::kDatabase, CLog::kError, "The preset browser's second connection failed: ",
                              again.what());
                }
            }
        }
        const std::lock_guard<std::mutex> lock(mLock);
        mDb.reset();
    }

    void Open()
    {
        auto db = std::make_unique<Database>(mPath, mLibrary, IntegrityCheck::None);
        // As the model's connection: the counts read the filter and link indexes whole.
        db->execute("PRAGMA main.cache_size = -16384");
        const std::lock_guard<std::mutex> lock(mLock);
        mDb = std::move(db);
    }

    const std::string mPath;
    const std::string mLibrary;
    std::mutex mLock;
    std::condition_variable mWake;
    const bool mKeeps;
    Work mPending;
    std::deque<Work> mKept; // a keeping job's works, in turn
    std::vector<std::shared_ptr<void>> mTrash; // freed on the job's thread
    std::unique_ptr<Database> mDb; // made and used on the job's thread; interrupted from others under mLock
    bool mStop = false;
    std::thread mThread; // last: it starts once the rest is made
};

void PresetBrowserController::PostDeletion(std::function<void(Database* db)> work)
{
    if (!mDeletionJob)
        mDeletionJob = std::make_shared<ConnectionJob>(mDatabasePath, mLibraryName, true);
    mDeletionJob->Post([work = std::move(work)](Database* db, const std::function<bool()>&) { work(db); });
}

void PresetBrowserController::StartResultCounts(std::function<void()> done)
{
    const std::uint64_t generation = ++mCountGeneration;
    CountRequest request = PrepareCounts();
    if (!request.mOwnConnection)
    {
        UpdateResultCounts();
        if (done)
            done();
        return;
    }
    if (!mCountJob)
        mCountJob = std::make_shared<ConnectionJob>(mDatabasePath, mLibraryName);
    mCountsPending = true;
    const bool characteristics = request.mCharacteristics;
    auto deliver = [this, alive = mAlive, generation, characteristics,
                    done = std::move(done)](const CountResult& result) {
        juce::MessageManager::callAsync([this, alive, generation, characteristics, done, result] {
            // The controller went, or a later query or count took the place of this one.
            if (!*alive || generation != mCountGeneration)
                return;
            mCountsPending = false;
            if (result.mCountHere)
                UpdateResultCounts();
            else
                ApplyCounts(result, characteristics);
            if (done)
                done();
        });
    };
    mCountJob->Post([request = std::move(request), deliver = std::move(deliver)](
                        Database* db, const std::function<bool()>& superseded) {
        CountResult result;
        if (db == nullptr)
            result.mCountHere = true; // the message thread counts on its own connection instead
        else
            result = RunCounts(*db, request, [](const std::function<int()>& write) { return write(); });
        if (db == nullptr || !superseded())
            deliver(result);
    });
}

void PresetBrowserController::ShuffleRows()
{
    std::vector<PresetRow>& rows = mModel.mRows;
    auto rest = rows.begin();
    if (mFavoritesFirst)
        rest = std::stable_partition(rows.begin(), rows.end(), [](const PresetRow& row) { return row.mId.mIsFavorite; });
    FisherYates(rows.begin(), rest, mModel.mRandomEngine);
    FisherYates(rest, rows.end(), mModel.mRandomEngine);
}

void PresetBrowserController::UpdatePresetList(bool refilter, bool reselect)
{
    if (mUpdatingPresetList)
        return;
    mUpdatingPresetList = true;
    struct Reset
    {
        bool& mFlag;
        ~Reset() { mFlag = false; }
    } reset{mUpdatingPresetList};
    // A refilter (a pane, the catalogue) answers a typed search still waiting, at once.
    if (refilter && mPendingSearch.mAnswer)
        AdoptPendingSearchText();
    if (refilter)
        filterPresetList(mSearchText, mFavoritesFirst, mPrimarySortKind, mPrimarySortDescending, mSecondarySortKind,
                         mSecondarySortDescending);
    if (mPresetBrowser)
    {
        mPresetBrowser->UpdateResultRows(mModel.mRows);
        if (reselect)
            mPresetBrowser->SelectCurrentPresetRow();
    }
    RefreshFilterPanes();
}

void PresetBrowserController::ListResultsPaged(std::function<void()> then)
{
    // A shuffled order exists only as rows.
    if (mRandomOrder || mUpdatingPresetList)
    {
        UpdatePresetList(true, true);
        if (then)
            then();
        return;
    }
    if (mPendingSearch.mAnswer)
        AdoptPendingSearchText();
    filterPresetPages(mSearchText, mFavoritesFirst, mPrimarySortKind, mPrimarySortDescending, mSecondarySortKind,
                      mSecondarySortDescending);
    std::vector<PresetRow> first = GetResultPage(0, kFirstScreenRows);
    if (!mRowsJob)
        mRowsJob = std::make_shared<ConnectionJob>(mDatabasePath, mLibraryName);
    // The list held before, perhaps every preset, is freed off the message thread.
    mRowsJob->Discard(mModel.TakeRows());
    mModel.mRows = std::move(first);

    const bool whole = mModel.mRows.size() < static_cast<std::size_t>(kFirstScreenRows);
    if (whole)
        mListQuery.mRowsHeld = true;
    else
    {
        StartListRest();
        mListRest.mThen = then;
    }
    if (mPresetBrowser)
    {
        mPresetBrowser->UpdateResultRows(mModel.mRows);
        mPresetBrowser->SelectCurrentPresetRow();
    }
    if (whole)
    {
        UpdateResultCounts();
        RefreshFilterPanes();
        if (then)
            then();
        return;
    }
    RefreshFilterPanes();
    StartResultCounts([this] {
        RefreshFilterPanes();
        // The header's count waited for the count.
        if (mPresetBrowser && mListRest.mActive)
            mPresetBrowser->UpdateResultRows(mModel.mRows);
    });
}

void PresetBrowserController::ListAfterEdit(bool reselect, std::function<void()> then)
{
    const bool editing = mPresetManager && mPresetManager->IsPresetInfoEditing();
    ListResultsPaged([this, reselect, editing, then = std::move(then)] {
        if (reselect && mPresetBrowser)
        {
            // As while the edit was applied: marking the edited preset's row again loads nothing.
            if (editing)
                mPresetManager->SetPresetInfoEditing(true);
            mPresetBrowser->SelectCurrentPresetRow();
            if (editing)
                mPresetManager->SetPresetInfoEditing(false);
        }
        if (then)
            then();
    });
}

void PresetBrowserController::RelistInPlace(std::function<void()> then)
{
    // A shuffled order exists only as rows; without a message loop nothing would hand the rows over.
    if (mRandomOrder || mUpdatingPresetList || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        UpdatePresetList(true, true);
        if (then)
            then();
        return;
    }
    // A typed search still waiting lists the catalogue as it is when it is answered, and is the user's latest.
    if (mPendingSearch.mAnswer && mPendingSearch.mTyped)
        return;
    mTypedSearchStartedJob = false;
    if (SearchWaitsForPreparation(mSearchText))
    {
        mPendingSearch = {mSearchText, [this, then = std::move(then)] { ReadListInPlace(then); }, false};
        return;
    }
    ReadListInPlace(std::move(then));
}

void PresetBrowserController::ReadListInPlace(std::function<void()> then)
{
    filterPresetPages(mSearchText, mFavoritesFirst, mPrimarySortKind, mPrimarySortDescending, mSecondarySortKind,
                      mSecondarySortDescending);
    if (!mRowsJob)
        mRowsJob = std::make_shared<ConnectionJob>(mDatabasePath, mLibraryName);
    StartListRest();
    // The current preset's row is marked again once the rows are in, as a refilter's reselect does.
    mListRest.mThen = [this, then = std::move(then)] {
        if (mPresetBrowser)
            mPresetBrowser->SelectCurrentPresetRow();
        if (then)
            then();
    };
    RefreshFilterPanes();
    StartResultCounts([this] { RefreshFilterPanes(); });
}

void PresetBrowserController::StartListRest()
{
    DropListRest();
    mListRest.mActive = true;
    mListRest.mThen = nullptr;
    const std::uint64_t generation = mListRest.mGeneration;
    // A search the index answers reads it on the job's connection too.
    const std::string index = mListQuery.mSelect.find("search.Preset_Search") != std::string::npos
                                  ? SearchIndex::PathFor(mDatabasePath)
                                  : std::string();
    auto deliver = [this, alive = mAlive, generation](int code, std::shared_ptr<std::vector<PresetRow>> rows) {
        juce::MessageManager::callAsync([this, alive, generation, code, rows] {
            // The controller went, or a later list query took the place of this one.
            if (!*alive)
                return;
            if (generation != mListRest.mGeneration || !mListRest.mActive)
                return mRowsJob->Discard(std::move(*rows));
            if (code != kSqliteOk)
                return CompleteListRows();
            FinishListRows(std::move(*rows));
        });
    };
    mRowsJob->Post([select = mListQuery.mSelect + mListQuery.mOrder, values = mListQuery.mValues, index,
                    deliver = std::move(deliver)](Database* db, const std::function<bool()>& superseded) {
        auto rows = std::make_shared<std::vector<PresetRow>>();
        // Without a connection or the index, the message thread reads.
        int code = kSqliteError;
        std::string attached;
        if (db != nullptr && !index.empty())
            db->execute("SELECT file FROM pragma_database_list WHERE name = 'search'", attached);
        if (db != nullptr && (index.empty() || !attached.empty() ||
                              db->execute("ATTACH DATABASE ? AS search", SqlValues{index}) == kSqliteOk))
            code = db->execute(select, values, PresetRowCallback, rows.get());
        if (db != nullptr && superseded())
            return;
        deliver(code, std::move(rows));
    });
}

void PresetBrowserController::DropListRest()
{
    ++mListRest.mGeneration;
    mListRest.mActive = false;
}

void PresetBrowserController::CompleteListRows()
{
    if (!mListRest.mActive)
        return;
    DropListRest();
    std::vector<PresetRow> rows;
    NoteQueryResult(mModel.GetDatabase().execute(mListQuery.mSelect + mListQuery.mOrder, mListQuery.mValues,
                                                 PresetRowCallback, &rows));
    FinishListRows(std::move(rows));
}

void PresetBrowserController::FinishListRows(std::vector<PresetRow> rows)
{
    const std::function<void()> then = std::exchange(mListRest.mThen, nullptr);
    DropListRest();
    // A row chosen meanwhile is followed by its key: read in place, the rows shown may have moved. The rows
    // shown before, perhaps every preset, are freed off the message thread.
    std::vector<PresetRow> shown = mModel.TakeRows();
    if (mRowsJob)
        mRowsJob->Discard(std::move(shown));
    mModel.mRows = std::move(rows);
    mListQuery.mRowsHeld = true;
    if (mPresetBrowser)
        mPresetBrowser->UpdateResultRows(mModel.mRows);
    if (then)
        then();
}

std::int32_t PresetBrowserController::FindRowIndex(const PresetDataId& id, std::int32_t hint) const
{
    const std::vector<PresetRow>& rows = mModel.mRows;
    auto same = [&](const PresetRow& row) { return row.mId.mPack == id.mPack && row.mId.mName == id.mName; };
    if (hint >= 0 && static_cast<std::size_t>(hint) < rows.size() && same(rows[static_cast<std::size_t>(hint)]))
        return hint;
    const auto found = std::find_if(rows.begin(), rows.end(), same);
    return found == rows.end() ? -1 : static_cast<std::int32_t>(found - rows.begin());
}

// ------------------------------------------------------------------------------------- result-list header

void PresetBrowserController::OnColumnKindChanged(std::int32_t column, std::int32_t entry)
{
    const std::int32_t kind = HeaderSortKind(column, entry);
    const bool firstColumn = column == 0 && kind != 0;
    if (mPresetManager)
        mPresetManager->SetPreferenceFloat(firstColumn ? "Pref_presetbrowserresultlist_column1_type"
                                                       : "Pref_presetbrowserresultlist_column2_type",
                                           static_cast<float>(kind), false);
    const bool firstIsNameColumn = IsFirstColumnKind(mPrimarySortKind);
    if (firstColumn == firstIsNameColumn)
        mPrimarySortKind = kind;
    else
        mSecondarySortKind = kind;
    ListResultsPaged();
}

void PresetBrowserController::OnSortRequested(std::int32_t column, std::int32_t entry, bool ascending)
{
    const std::int32_t kind = HeaderSortKind(column, entry);
    if (column == 0 && kind != 0)
    {
        if (!IsFirstColumnKind(mPrimarySortKind))
        {
            mSecondarySortKind = mPrimarySortKind;
            mSecondarySortDescending = mPrimarySortDescending;
            mPrimarySortKind = kind;
        }
    }
    else if (IsFirstColumnKind(mPrimarySortKind))
    {
        mSecondarySortKind = mPrimarySortKind;
        mPrimarySortKind = kind;
    }
    mPrimarySortDescending = !ascending;
    ListResultsPaged();
}

void PresetBrowserController::OnFavoritesFirstChanged(bool favoritesFirst)
{
    mFavoritesFirst = favoritesFirst;
    // The rows shown stay until the list in its new order is in, then it scrolls.
    RelistInPlace([this, favoritesFirst] {
        if (!mPresetBrowser)
            return;
        if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
            list->ScrollToRow(favoritesFirst ? 0 : FindRowIndex(mModel.mCurrentPresetId, mModel.mCurrentRow));
    });
}

// ------------------------------------------------------------------------------------- filter panes

std::string PresetBrowserController::BuildVariationValuesQuery(const std::string& joins, const std::string& where,
                                                               const std::string& alias, const std::string& extra)
{
    return mVariationsController.BuildValuesQuery(joins, where, alias, extra);
}

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    ReadPaneValues(refilter, false);
}

void PresetBrowserController::ReadPaneValues(bool refilter, bool onJob, std::function<void(bool read)> jobStep)
{
    CTiming timing(std::string("UpdateSmartFilledControllers") + (refilter ? " + Refilter" : ""), CLog::kNotice, true);
    // Values still on their way are of an earlier reading.
    const std::uint64_t generation = ++mPanesGeneration;
    mPaneValuesPending = false;
    Database& db = mModel.GetDatabase();
    const bool job = onJob && juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
                     mModel.GetCatalogueStatus().mProblem == CatalogueProblem::None;
    PaneValueQueries queries;
    if (job && !mFilterIndexTried && !FilterIndexesExist(db))
    {
        // A catalogue new to the browser: its job makes the indexes (a third of a second at 100,000 presets);
        // the lists read without them meanwhile.
        mFilterIndexTried = true;
        mLinksIndexed = false;
        db.execute("PRAGMA main.cache_size = -16384");
        queries.mMakeIndexes = true;
    }
    else
        EnsureFilterIndex();
    FilterConditions conditions;
    BuildFilterConditions(std::string(), conditions, true);
    // Every pane lists the values of the presets of the product's instruments that the browser lists; the
    // packs too (their instruments' condition is the same text).
    SqlText where = conditions.mBase;
    AppendCondition(where, Condition(conditions.mInstruments));
    // The groups are read once for the three panes that list them.
    queries.mGroups = "SELECT DISTINCT pi.instrument_key AS instrument_key, pi.type AS type, pi.pack AS "
                      "pack, pi.instrument_variation_key_id AS instrument_variation_key_id, "
                      "pi.sound_designer AS sound_designer FROM Preset_Id pi" + where.mText;
    queries.mWhereValues = where.mValues;
    queries.mLinksIndexed = mLinksIndexed;
    ListedPresets listed;
    listed.mWhere = where.mText;
    listed.mJoins = kListedJoins + conditions.mJoins;
    listed.mGroups = "temp.Listed_Groups pi " + kListedJoins;
    listed.mLinksIndexed = true;
    ListedPresets unkept = listed;
    unkept.mGroups = "(" + queries.mGroups + ") pi " + kListedJoins;
    unkept.mLinksIndexed = false;
    const std::pair<SmartFilledController*, const char*> panes[] = {
        {&mTypesController, "t"}, {&mCharacteristicsController, "c"}, {&mTagsController, "Tags"},
        {&mVariationsController, "v"}, {&mPacksController, "p"}};
    for (std::size_t i = 0; i < queries.mPanes.size(); ++i)
    {
        const auto& [pane, alias] = panes[i];
        const bool ordered = pane == &mPacksController;
        queries.mPanes[i].mQuery[0] = pane->BuildListedValuesQuery(listed, alias, ordered);
        queries.mPanes[i].mQuery[1] = pane->BuildListedValuesQuery(unkept, alias, ordered);
        queries.mPanes[i].mLinked = pane == &mCharacteristicsController || pane == &mTagsController;
    }
    // Each pane takes its values; a selected value no longer listed goes, and then the list changes.
    auto apply = [this, panes](PaneValueLists lists, bool allMatch) {
        bool dropped = false;
        for (std::size_t i = 0; i < lists.mValues.size(); ++i)
        {
            SmartFilledController& pane = *panes[i].first;
            if (pane.mBrowser)
                dropped = pane.SetValues(std::move(lists.mValues[i]), allMatch) || dropped;
            else
                pane.mValues.clear();
        }
        RefreshFilterPanes();
        return dropped;
    };
    if (!job)
    {
        CatalogueChanges& changes = mModel.GetChanges();
        apply(ReadPaneValueLists(db, queries, [&](const std::function<int()>& write) { return changes.Derive(write); }),
              true);
    }
    // With a message loop to hand the rest over, the list as a change of it lists it: its first screen now,
    // the rest and the counts on their jobs; before the panes' job, whose reads would slow the first screen.
    const std::uint64_t countsBefore = mCountsApplied;
    if (refilter && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ListResultsPaged();
    else if (refilter)
        UpdatePresetList(true, true);
    if (job)
    {
        if (!mPanesJob)
            mPanesJob = std::make_shared<ConnectionJob>(mDatabasePath, mLibraryName);
        mPaneValuesPending = true;
        auto deliver = [this, alive = mAlive, generation, mark = mModel.GetChanges().Mark(), counts = countsBefore,
                        apply, jobStep](PaneValueLists lists) {
            juce::MessageManager::callAsync([this, alive, generation, mark, counts, apply, jobStep,
                                             lists = std::move(lists)]() mutable {
                // The controller went, or a later reading took the place of this one.
                if (!*alive || generation != mPanesGeneration)
                    return;
                mPaneValuesPending = false;
                if (lists.mIndexesMade)
                {
                    mLinksIndexed = lists.mLinksIndexed;
                    // Their commit moved the catalogue's mark: the order read meanwhile is dropped, and the
                    // first edit or deletion would sort every preset on this thread without it.
                    PrepareOrderSoon(CurrentRankOrder());
                    if (!lists.mLogBackfilled)
                        BackfillLogSoon(kBackfillTries);
                }
                if (lists.mCode != kSqliteOk)
                    return ReadPaneValues(false, false);
                // The catalogue changed since the job was asked: its values may be of either; they are read
                // again. A scan reads them again as it goes and when it ends.
                if (mModel.GetChanges().Mark() != mark && !mUpdateInProgress.load())
                    return ReadPaneValues(false, true, jobStep);
                // Counts that came first keep their matching sets; a dropped selection changes the list.
                if (apply(std::move(lists), counts == mCountsApplied))
                    ListResultsPaged();
            });
        };
        mPanesJob->Post([queries = std::move(queries), deliver = std::move(deliver),
                         jobStep = std::move(jobStep)](Database* jobDb, const std::function<bool()>& superseded) {
            if (jobStep)
                jobStep(false);
            PaneValueLists lists;
            if (jobDb == nullptr)
                lists.mCode = kSqliteError; // the message thread reads them on its own connection instead
            else
                lists = ReadPaneValueLists(*jobDb, queries, [](const std::function<int()>& write) { return write(); });
            if (jobStep)
                jobStep(true);
            if (jobDb == nullptr || !superseded())
                deliver(std::move(lists));
        });
        // Until theirs come the panes show what they held (nothing on the browser's first opening).
        RefreshFilterPanes();
    }
}

void PresetBrowserController::BackfillLogSoon(int triesLeft)
{
    // The new indexes' pages wait in the write-ahead log until readers of the file before them end; left
    // there, the message thread's next commit would copy them (a tenth of a second at 100,000 presets).
    if (triesLeft <= 0 || !mPanesJob)
        return;
    // The controller's own timer: a delayed call still waiting when the module goes would be left behind.
    mBackfillTimer.mTick = [this, alive = mAlive, triesLeft] {
        if (!*alive || !mPanesJob)
            return;
        // Posted now, the copy would take the place of the values waiting on the job, or drop the answer of
        // those being read: the panes would stay empty. It waits for them.
        if (mPaneValuesPending)
            return mBackfillTimer.startTimer(kBackfillDelayMs);
        mPanesJob->Post([this, alive, triesLeft](Database* jobDb, const std::function<bool()>&) {
            if (jobDb != nullptr && !BackfillWriteAheadLog(*jobDb))
                juce::MessageManager::callAsync([this, alive, triesLeft] {
                    if (*alive)
                        BackfillLogSoon(triesLeft - 1);
                });
        });
    };
    mBackfillTimer.startTimer(kBackfillDelayMs);
}

void PresetBrowserController::RefreshFilterPanes()
{
    // No browser flag is kept per product: a product with modes offers its variations.
    mVariationsController.mInUse =
        ProductModes.count(static_cast<std::uint32_t>(GetCurrentProductIndex())) != 0 || GetCurrentProductIndex() == 1;
    mTypesController.mInUse = true;
    mCharacteristicsController.mInUse = true;
    for (SmartFilledController* pane : {static_cast<SmartFilledController*>(&mVariationsController), &mTypesController,
                                         static_cast<SmartFilledController*>(&mCharacteristicsController)})
        if (pane->mView && pane->mView->IsEnabled())
            pane->mView->SetParentVisible(pane->mInUse);
    // A collapsed pane with a selection stays visible and greyed; a collapsed one without disappears.
    for (SmartFilledController* pane :
         {static_cast<SmartFilledController*>(&mCharacteristicsController), &mTypesController,
          static_cast<SmartFilledController*>(&mVariationsController), static_cast<SmartFilledController*>(&mPacksController)})
        pane->SetExpanded(pane->mExpanded);
    if (mPlaylistsPane && mPlaylistsPane->HasExpander())
    {
        const bool showing = mPlaylistsPane->IsListShowing();
        mPlaylistsPane->SetExpanderOpen(showing);
        mPlaylistsPane->SetListVisible(showing);
    }
}

} // namespace Velquin::JuceVelquinLib
