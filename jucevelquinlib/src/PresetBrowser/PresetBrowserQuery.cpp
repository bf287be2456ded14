// The list query, its ranking and order, and the filter panes' values and matching sets.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace Velquin::JuceVelquinLib {

namespace {

const char kFixedJoins[] =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Packs p ON p.key_id = pi.pack INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER "
    "JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON "
    "v2.key_id = pi.instrument_variation_part2_key_id INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
    "LEFT OUTER JOIN  Preset_Tags pt ON pt.preset_key = pi.key_id LEFT OUTER JOIN Tags ta ON ta.key_id = pt.tag_key "
    "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";

const char* const kSelectList[] = {
    "DISTINCT(pi.key_id)", "pi.name AS pName", "t.name AS tName", "p.name AS pkName", "pi.key_id AS pKey",
    "pi.file_path AS pPath", "sd.name AS sdName", "p.name AS packName", "t.name AS typeName", "i.name AS iName",
    "pi.key_id AS pID", "pi.instrument_key", "pi.favorite", "p.factory", "pi.mode", "f.featured_idx",
    "v.variation_idx", "pi.instrument_key_part1", "pi.instrument_key_part2", "v1.variation_idx", "v2.variation_idx"};

std::string Text(const char* value)
{
    return value ? value : "";
}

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

} // namespace

// ------------------------------------------------------------------------------------- free functions

std::string BuildSearchExpression()
{
    // The text is bound three times; '%' and '_' in it keep their LIKE meaning.
    return " CASE WHEN REPLACE(LOWER(pi.name), ' ', '') LIKE REPLACE(LOWER('%' || ? || '%'), ' ','') THEN 1 "
           "WHEN REPLACE(LOWER(pi.comment), ' ', '') LIKE REPLACE(LOWER('%' || ? || '%'), ' ', '') THEN 2 "
           "WHEN REPLACE(LOWER(ta.name), ' ', '') LIKE REPLACE(LOWER('%' || ? || '%'), ' ', '') THEN 3 END "
           "search_found ";
}

SqlText BuildSearchCondition(const std::string& searchText, bool useIndex)
{
    if (searchText.empty())
        return {};
    std::size_t characters = 0;
    for (const char c : searchText)
        if (c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    if (!useIndex || characters < 3)
        return {" search_found ", {}};
    // The index answers a superset for tags (a pattern may span two tags); search_found decides.
    const std::string pattern = " LIKE REPLACE(LOWER('%' || ? || '%'), ' ', '')";
    return {" search_found AND pi.key_id IN (SELECT rowid FROM Preset_Search WHERE name" + pattern +
                " UNION SELECT rowid FROM Preset_Search WHERE comment" + pattern +
                " UNION SELECT rowid FROM Preset_Search WHERE tags" + pattern + ") ",
            {searchText, searchText, searchText}};
}

SqlValues SearchValues(const std::string& searchText)
{
    return {searchText, searchText, searchText};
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
    auto& rows = static_cast<PresetBrowserModel*>(context)->mRows;
    PresetRow& row = rows.emplace_back();
    PresetDataId& id = row.mId;
    id.mName = Text(values[1]);
    id.mType = Text(values[2]);
    id.mPack = Text(values[3]);
    row.mKeyId = values[4] ? std::strtoll(values[4], nullptr, 10) : 0;
    row.mFilePath = Text(values[5]);
    id.mDesigner = Text(values[6]);
    id.mInstrument = Number(values[11]);
    id.mIsFavorite = Text(values[12]) == "1";
    id.mIsFactory = Text(values[13]) == "1";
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
    conditions.mSearch = BuildSearchCondition(searchText, mModel.mHasSearchIndex);
    AppendCondition(conditions.mBase, Condition(GetHiddenPresetsCondition(panesOnly)));
    AppendCondition(conditions.mBase, Condition(BuildExcludedInstrumentsCondition()));
}

void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesFirst,
                                               std::int32_t primaryKind, bool primaryDescending,
                                               std::int32_t secondaryKind, bool secondaryDescending)
{
    mSearchText = searchText;
    mFavoritesFirst = favoritesFirst;
    mPrimarySortKind = primaryKind;
    mPrimarySortDescending = primaryDescending;
    mSecondarySortKind = secondaryKind;
    mSecondarySortDescending = secondaryDescending;
    CTiming timing("Time to filterPresetList", CLog::kNotice, true);

    FilterConditions conditions;
    BuildFilterConditions(searchText, conditions, false);
    const SqlText instruments = Condition(conditions.mInstruments);
    SqlText where = Where(conditions.mBase, {&conditions.mPacks, &conditions.mTypes, &conditions.mCharacteristics,
                                             &instruments, &conditions.mVariations, &conditions.mSearch});
    const std::string grouping = mCharacteristicsController.mInUse && !mCharacteristicsController.mSelected.empty()
                                     ? " GROUP BY pi.key_id  HAVING COUNT(DISTINCT c0.key_id) = " +
                                           std::to_string(mCharacteristicsController.mSelected.size()) + " "
                                     : std::string();
    where.mText += grouping;
    const std::string joins = kFixedJoins + std::to_string(mProductIndex) + conditions.mJoins;
    const std::string query = BuildPresetSelectHead(searchText) + joins + where.mText +
                              BuildOrderBy(favoritesFirst, primaryKind, primaryDescending, secondaryKind,
                                           secondaryDescending, !searchText.empty());
    if (CLog::Instance().IsEnabled(kDatabaseChannel, CLog::kDebug))
        CLog::Log(kDatabaseChannel, CLog::kDebug, "[Filter Query] ", query);

    mModel.ClearRows();
    mModel.GetDatabase().execute(query, Concat(SearchValues(searchText), where.mValues), PresetRowCallback, &mModel);
    if (mRandomOrder)
        ShuffleRows();

    RefreshMatchingValues(conditions, where, grouping, joins);
}

// The other panes' matching sets keep the grouping of the characteristics condition, so that they name
// the values of presets that carry every selected characteristic, as the list does.
void PresetBrowserController::RefreshMatchingValues(const FilterConditions& conditions, const SqlText& where,
                                                    const std::string& grouping, const std::string& joins)
{
    const std::string extra = ", " + BuildSearchExpression();
    const SqlValues extraValues = SearchValues(mSearchText);
    const SqlText instruments = Condition(conditions.mInstruments);
    const SqlText& search = conditions.mSearch;
    auto run = [&](SmartFilledController& pane, const std::string& query, const SqlText& paneWhere) {
        std::set<std::string> names;
        mModel.GetDatabase().execute(query, Concat(extraValues, paneWhere.mValues), StringSetCallback, &names);
        pane.SetMatching(names);
    };
    auto others = [&](std::initializer_list<const SqlText*> list) {
        SqlText paneWhere = Where(conditions.mBase, list);
        paneWhere.mText += grouping;
        return paneWhere;
    };
    if (mCharacteristicsController.mInUse)
        run(mCharacteristicsController, mCharacteristicsController.BuildValuesQuery(joins, where.mText, "c", extra),
            where);
    if (mVariationsController.mInUse)
    {
        const SqlText paneWhere =
            others({&conditions.mPacks, &conditions.mTypes, &conditions.mCharacteristics, &instruments, &search});
        run(mVariationsController, BuildVariationValuesQuery(joins, paneWhere.mText, "v", extra), paneWhere);
    }
    if (mTypesController.mInUse)
    {
        const SqlText paneWhere =
            others({&conditions.mPacks, &conditions.mCharacteristics, &instruments, &conditions.mVariations, &search});
        run(mTypesController, mTypesController.BuildValuesQuery(joins, paneWhere.mText, "t", extra), paneWhere);
    }
    if (mPacksController.mInUse)
    {
        const SqlText paneWhere =
            others({&conditions.mTypes, &conditions.mCharacteristics, &instruments, &conditions.mVariations, &search});
        run(mPacksController, mPacksController.BuildOrderedValuesQuery(joins, paneWhere.mText, "p", extra),
            paneWhere);
    }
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
    UpdatePresetList(true, true);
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
    UpdatePresetList(true, true);
}

void PresetBrowserController::OnFavoritesFirstChanged(bool favoritesFirst)
{
    mFavoritesFirst = favoritesFirst;
    UpdatePresetList(true, true);
    if (!mPresetBrowser)
        return;
    if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
        list->ScrollToRow(favoritesFirst ? 0 : FindRowIndex(mModel.mCurrentPresetId, mModel.mCurrentRow));
}

// ------------------------------------------------------------------------------------- filter panes

std::string PresetBrowserController::BuildVariationValuesQuery(const std::string& joins, const std::string& where,
                                                               const std::string& alias, const std::string& extra)
{
    return mVariationsController.BuildValuesQuery(joins, where, alias, extra);
}

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    CTiming timing(std::string("UpdateSmartFilledControllers") + (refilter ? " + Refilter" : ""), CLog::kNotice, true);
    FilterConditions conditions;
    BuildFilterConditions(std::string(), conditions, true);
    const std::string joins = kFixedJoins + std::to_string(mProductIndex) + conditions.mJoins;
    SqlText w1 = conditions.mBase;
    AppendCondition(w1, Condition(conditions.mInstruments));
    mTypesController.RefreshValues(mTypesController.BuildValuesQuery(joins, w1.mText, "t", ""), w1.mValues);
    mCharacteristicsController.RefreshValues(mCharacteristicsController.BuildValuesQuery(joins, w1.mText, "c", ""),
                                             w1.mValues);
    mTagsController.RefreshValues(mTagsController.BuildValuesQuery(joins, w1.mText, "Tags", ""), w1.mValues);
    mVariationsController.RefreshValues(BuildVariationValuesQuery(joins, w1.mText, "v", ""), w1.mValues);
    SqlText w2 = conditions.mBase;
    AppendCondition(w2, Condition(BuildProductCondition(mModel.mInstrumentKeyIds, true)));
    mPacksController.RefreshValues(mPacksController.BuildOrderedValuesQuery(joins, w2.mText, "p", ""), w2.mValues);
    RefreshFilterPanes();
    if (refilter)
        UpdatePresetList(true, true);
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
    {
        SmartFilledComponent* view = pane->mView;
        if (!view || !view->IsEnabled())
            continue;
        const bool selected = !pane->mSelected.empty();
        view->OpenOrClose(pane->mExpanded);
        view->SetVisible(pane->mExpanded || selected);
        view->SetGreyedOut(!pane->mExpanded && selected);
    }
    if (mPlaylistsPane && mPlaylistsPane->HasExpander())
    {
        const bool showing = mPlaylistsPane->IsListShowing();
        mPlaylistsPane->SetExpanderOpen(showing);
        mPlaylistsPane->SetListVisible(showing);
    }
}

} // namespace Velquin::JuceVelquinLib
