/*
 * Keeps the values a preset filter offers, which of them are selected or matching, and the SQL
 * that both reads the values and narrows the preset list by the selection. New values come in
 * through SetValues, which drops selected names that are gone and redraws the view; toggles change
 * the selection and may ask the browser to list again. The base class handles values a preset
 * refers to through a column of its own, while LinkedValuesController goes through a link table
 * and overrides the queries and the clause. Most state changes work without a view, and the code
 * touching the browser checks for it first.
 */
#include "jucevelquinlib/src/PresetBrowser/SmartFilledController.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

// Placeholders for count values, joined with separator.
std::string Placeholders(std::size_t count, const std::string& separator)
{
    // Three values with "," give "?,?,?", and none give an empty text.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "?" : separator + "?");
    return text;
}

} // namespace

std::string FilterTypeToLabel(FilterType type)
{
    switch (type)
    {
    case FilterType::Instrument: return "Instrument";
    case FilterType::Type: return "Type";
    case FilterType::Style: return "Style";
    case FilterType::UserBank: return "User Bank";
    case FilterType::Bank: return "Bank";
    }
    // Reached when a number outside the enumeration was cast to FilterType.
    throw std::runtime_error("Invalid filter type conversion.");
}

std::string FilterTypeToTable(FilterType type)
{
    switch (type)
    {
    case FilterType::Instrument: return "Variations";
    case FilterType::Type: return "Types";
    case FilterType::Style: return "Characteristics";
    // Both kinds of bank are read from one table, so the table name alone does not tell them
    // apart.
    case FilterType::UserBank:
    case FilterType::Bank: return "Packs";
    }
    throw std::runtime_error("Invalid filter table conversion.");
}

namespace {

// The keys of the presets that joins and where select, as an IN list; extra may add columns (placeholders
// included), which the list then drops.
std::string PresetKeys(const std::string& column, const std::string& joins, const std::string& where,
                       const std::string& extra)
{
    // The pieces are spliced in as they are: extra brings its leading comma and where its own
    // WHERE. Placeholders in extra come first in the text, then those of joins, then those of
    // where, and the values must be bound in that order.
    const std::string select = "SELECT " + column + " AS k " + extra + " FROM Preset_Id pi " + joins + where;
    // IN takes a single column, so the outer SELECT keeps k and drops what extra added.
    return extra.empty() ? select : "SELECT k FROM (" + select + ")";
}

} // namespace

// Each value once, by its key among the listed presets' keys: one pass over the presets, no sorting of them.
std::string SmartFilledController::BuildValuesQuery(const std::string& joins, const std::string& where,
                                                    const std::string& alias, const std::string& extra) const
{
    return BuildKeyedValuesQuery(PresetKeys("pi." + mDescriptor.mLinkColumn, joins, where, extra), alias);
}

// Keys must be a SELECT of one column. DISTINCT works on names, so two rows of the table with the
// same name give one value.
std::string SmartFilledController::BuildKeyedValuesQuery(const std::string& keys, const std::string& alias) const
{
    std::string query = "SELECT DISTINCT " + alias + ".name FROM " + mDescriptor.mTable + " " + alias + " WHERE " +
                        alias + ".key_id IN (" + keys + ")";
    if (!mDescriptor.mText4.empty())
    {
        // An mInteger of 0 compares for equality and 1 for inequality; any other value writes no
        // operator, so mText5 then has to bring one. Both texts enter the SQL unbound and must be
        // valid there.
        const char* op = mDescriptor.mInteger == 0 ? " = " : mDescriptor.mInteger == 1 ? " != " : "";
        query += " AND " + alias + "." + mDescriptor.mText4 + op + mDescriptor.mText5;
    }
    // A caller that appends PacksOrder needs mFlag1 off, as a query takes one ORDER BY.
    if (mDescriptor.mFlag1)
        query += " ORDER BY LOWER(" + alias + ".name) ASC";
    return query;
}

namespace {

std::string PacksOrder(const std::string& alias)
{
    // The comparison yields 1 or 0, so DESC puts 'Factory' first. The last term names p directly,
    // so the query has to use p as its alias.
    return " ORDER BY " + alias + ".name == 'Factory' DESC, LOWER(" + alias + ".factory) DESC, LOWER(p.name) ASC";
}

} // namespace

std::string SmartFilledController::BuildOrderedValuesQuery(const std::string& joins, const std::string& where,
                                                           const std::string& alias, const std::string& extra) const
{
    return BuildValuesQuery(joins, where, alias, extra) + PacksOrder(alias);
}

// A few hundred groups stand for the catalogue's presets: the joins run per group, not per preset.
std::string SmartFilledController::BuildListedValuesQuery(const ListedPresets& listed, const std::string& alias,
                                                          bool ordered) const
{
    // What mGroups names must offer the link column under the alias pi.
    const std::string query = BuildKeyedValuesQuery("SELECT pi." + mDescriptor.mLinkColumn + " FROM " + listed.mGroups,
                                                    alias);
    return ordered ? query + PacksOrder(alias) : query;
}

void SmartFilledController::RefreshValues(const std::string& query, const SqlValues& values)
{
    // Without a browser the values end up empty, but the selection is kept and the view is not
    // redrawn.
    mValues.clear();
    if (!mBrowser)
        return;
    std::vector<std::string> read;
    mBrowser->GetModel().GetDatabase().execute(query, values, FilterValueListCallback, &read);
    SetValues(std::move(read), true);
}

// Returns whether a selected name was dropped, which tells the caller that the filter has changed.
// With allMatch false the earlier matching names stay until SetMatching is called.
bool SmartFilledController::SetValues(std::vector<std::string> values, bool allMatch)
{
    mValues = std::move(values);
    if (allMatch)
        SetMatching(mValues);
    bool dropped = false;
    // With values A, B and selection A, C, C is erased and the result is true. Erasing returns the
    // next position, so the loop advances itself only when it keeps a name.
    for (auto it = mSelected.begin(); it != mSelected.end();)
    {
        if (std::find(mValues.begin(), mValues.end(), *it) == mValues.end())
        {
            it = mSelected.erase(it);
            dropped = true;
        }
        else
            ++it;
    }
    RefreshView();
    return dropped;
}

void SmartFilledController::RefreshView()
{
    if (!mView)
        return;
    mView->SetContent(mValues, nullptr, true);
    mView->NotifyTitleColour();
}

void SmartFilledController::SetMatching(const std::set<std::string>& names)
{
    mMatching = names;
    RefreshView();
}

void SmartFilledController::SetMatching(const std::vector<std::string>& names)
{
    SetMatching(std::set<std::string>(names.begin(), names.end()));
}

void SmartFilledController::SetExpanded(bool expanded)
{
    // Stored before the view is checked, because GetShownIndices reads it even when there is no
    // view.
    mExpanded = expanded;
    if (!mView || !mView->IsEnabled())
        return;
    const bool selected = !mSelected.empty();
    mView->OpenOrClose(expanded);
    // A closed filter with a selection stays visible but greyed out, so the active choice can
    // still be seen; without one it is hidden.
    mView->SetVisible(expanded || selected);
    mView->SetGreyedOut(!expanded && selected);
}

void SmartFilledController::SetCurrentIndex(std::int32_t index)
{
    const std::int32_t previous = mCurrentIndex;
    // The index is stored unchecked, and a negative one stands for no cursor. ToggleCurrent and
    // GetCurrentName test it against mValues when they use it.
    mCurrentIndex = index;
    if (!mView)
        return;
    // Keys and timers move the cursor: a stale index must not end their handler.
    try
    {
        // Both rows are updated, the one the cursor leaves and the one it enters. If the first
        // throws, the second is skipped.
        if (previous >= 0)
            mView->UpdateItem(previous);
        if (index >= 0)
            mView->UpdateItem(index);
    }
    catch (const std::out_of_range& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Filter cursor ", index, " ignored: ", e.what());
    }
}

// Resolves the selected names to keys first, so the clause tests the link column without a join.
// The last two parameters are left untouched, as nothing in this clause needs binding.
void SmartFilledController::BuildFilterClause(const std::string& separator, std::string& clause, SqlValues&,
                                              std::string&)
{
    clause.clear();
    if ((mSelected.empty() && mDescriptor.mText4.empty()) || !mBrowser)
        return;
    // The selected names are bound; only the key ids they resolve to enter the clause's text.
    SqlValues names(mSelected.begin(), mSelected.end());
    std::string query = "SELECT key_id FROM " + mDescriptor.mTable + " WHERE name IN (" +
                        (names.empty() ? std::string("''") : Placeholders(names.size(), ",")) + ")";
    if (!mDescriptor.mText4.empty())
        query += " AND " + mDescriptor.mText4 + " = " + mDescriptor.mText5;
    std::vector<std::string> keys;
    mBrowser->GetModel().GetDatabase().execute(query, names, SingleColumnListCallback, &keys);
    // The first key opens the parenthesis and later ones are preceded by separator: keys 3 and 7
    // of a link column c with " OR " give "(c=3 OR c=7)". The parentheses keep the alternatives
    // together when the clause is combined with others.
    for (const std::string& key : keys)
        clause += (clause.empty() ? "(" : separator) + mDescriptor.mLinkColumn + "=" +
                  std::to_string(std::strtoll(key.c_str(), nullptr, 10));
    // If no name resolved to a key, the clause stays empty instead of becoming a lone parenthesis.
    if (!clause.empty())
        clause += ")";
}

void SmartFilledController::NotifyFilterChanged()
{
    if (mBrowser)
        mBrowser->ListResultsPaged();
}

// Selecting a name replaces the others unless mFlag2 or keepOthers is set; deselecting leaves the
// others alone. With A selected, toggling B gives B, or A and B with keepOthers.
void SmartFilledController::ToggleItem(const std::string& name, bool keepOthers, bool notify, bool syncSearchBar)
{
    if (mSelected.count(name) == 0)
    {
        if (!mDescriptor.mFlag2 && !keepOthers)
            mSelected.clear();
        mSelected.insert(name);
        // Counted when a name is added, not when it is removed.
        if (mBrowser && mBrowser->GetPresetManager())
            mBrowser->GetPresetManager()->IncrementStatistic("Filter " + mDescriptor.mTitle, name);
    }
    else
    {
        mSelected.erase(name);
    }
    RefreshView();
    if (notify)
        NotifyFilterChanged();
    // Done last, so the search bar is synchronised with the new selection.
    if (syncSearchBar && mBrowser)
        mBrowser->SyncSearchBarTokens();
}

void SmartFilledController::SetSelectedItems(const std::vector<std::string>& names, bool notify)
{
    // Replaces the whole selection without checking the names against mValues; unknown ones go at
    // the next SetValues.
    mSelected = {names.begin(), names.end()};
    RefreshView();
    if (notify)
        NotifyFilterChanged();
}

void SmartFilledController::ToggleCurrent()
{
    // The values may have been replaced by a shorter list since the cursor was set.
    if (mCurrentIndex < 0 || static_cast<std::size_t>(mCurrentIndex) >= mValues.size())
        return;
    // Does not notify: the toggle itself starts no listing here, but the search bar is
    // synchronised.
    ToggleItem(mValues[static_cast<std::size_t>(mCurrentIndex)], false, false, true);
    SetCurrentIndex(mCurrentIndex);
}

void PacksController::DeletePack(const std::string& name)
{
    // The factory bank cannot be deleted this way, whatever the mode.
    if (name == "Factory" || !mBrowser)
        return;
    const std::vector<std::string> all = mBrowser->GetPackNames(2);
    if (std::find(all.begin(), all.end(), name) == all.end())
        return;
    IPresetManager* manager = mBrowser->GetPresetManager();
    const bool soundDesign = manager && manager->IsSoundDesignModeOn();
    // A user bank may carry a factory bank's name: the user deletes only what is theirs.
    const std::int32_t scope = !soundDesign && IsUserPack(name) ? 1 : 2;
    // With a message loop its rows and unused names go on the deletion's job, and the deletion lists.
    const bool onJob = juce::MessageManager::getInstanceWithoutCreating() != nullptr;
    // The deletion is called in both cases, and onJob is looked at only after it succeeded. What
    // follows is therefore the path without a message loop, done at once on this thread.
    if (!mBrowser->DeletePack(name, GetCurrentProductIndex(), scope, onJob) || onJob)
        return;
    // Unused entries go before the filters read their values again, so that those lists do not
    // offer them.
    mBrowser->RemoveOrphanEntries(true);
    // One reading of the list: the refilter below.
    mBrowser->UpdateSmartFilledControllers(false);
    mBrowser->ListAfterEdit(true);
}

bool PacksController::IsUserPack(const std::string& name) const
{
    if (!mBrowser)
        return false;
    const std::vector<std::string> user = mBrowser->GetPackNames(1);
    return std::find(user.begin(), user.end(), name) != user.end();
}

// A selected value is shown even when the filter is closed, a matching one only when it is
// expanded. With values A, B, C, matching A and selected C, the result is 2 when closed and 0, 2
// when expanded.
std::vector<std::int32_t> SmartFilledController::GetShownIndices() const
{
    std::vector<std::int32_t> indices;
    if (!mBrowser)
        return indices;
    for (std::size_t i = 0; i < mValues.size(); ++i)
        if (mSelected.count(mValues[i]) != 0 || (mExpanded && mMatching.count(mValues[i]) != 0))
            indices.push_back(static_cast<std::int32_t>(i));
    return indices;
}

std::vector<std::string> SmartFilledController::GetShownNames() const
{
    std::vector<std::string> names;
    // The indices were just computed from mValues, so they need no range check.
    for (std::int32_t index : GetShownIndices())
        names.push_back(mValues[static_cast<std::size_t>(index)]);
    return names;
}

// Unlike GetShownIndices this ignores both the selection and whether the filter is expanded.
std::vector<std::int32_t> SmartFilledController::GetMatchingIndices() const
{
    std::vector<std::int32_t> indices;
    if (!mBrowser)
        return indices;
    for (std::size_t i = 0; i < mValues.size(); ++i)
        if (mMatching.count(mValues[i]) != 0)
            indices.push_back(static_cast<std::int32_t>(i));
    return indices;
}

// A selected name that is not among mValues has no index and is passed over.
std::vector<std::int32_t> SmartFilledController::GetSelectedIndices() const
{
    std::vector<std::int32_t> indices;
    for (std::size_t i = 0; i < mValues.size(); ++i)
        if (mSelected.count(mValues[i]) != 0)
            indices.push_back(static_cast<std::int32_t>(i));
    return indices;
}

std::string SmartFilledController::GetCurrentName() const
{
    // Gives an empty name when there is no cursor or its index is past the end.
    if (mCurrentIndex < 0 || static_cast<std::size_t>(mCurrentIndex) >= mValues.size())
        return std::string();
    return mValues[static_cast<std::size_t>(mCurrentIndex)];
}

// Works from the inside out: the listed presets' keys, the link rows of those presets, then the
// values these rows point to. The descriptor's extra condition and mFlag1 are not used; the order
// is by lowered name in any case.
std::string LinkedValuesController::BuildValuesQuery(const std::string& joins, const std::string& where,
                                                     const std::string& alias, const std::string& extra) const
{
    return "SELECT DISTINCT " + alias + ".name FROM " + mDescriptor.mTable + " " + alias + " WHERE " + alias +
           ".key_id IN (SELECT " + mLinkAlias + "." + mLinkColumn + " FROM " + mLinkTable + " " + mLinkAlias +
           " WHERE " + mLinkAlias + ".preset_key IN (" + PresetKeys("pi.key_id", joins, where, extra) +
           ")) ORDER BY LOWER(" + alias + ".name) ASC";
}

std::string LinkedValuesController::BuildListedValuesQuery(const ListedPresets& listed, const std::string& alias,
                                                           bool) const
{
    // Without the index by value each value's links would be looked for among all links.
    if (!listed.mLinksIndexed)
        return BuildValuesQuery(listed.mJoins, listed.mWhere, alias, "");
    // A value stops at its first link to a listed preset ("CROSS JOIN" keeps the links first).
    const std::string link = mLinkAlias + "x";
    // The link condition is tied on with AND, so alternatives inside mWhere must be in
    // parentheses. Each row of the value table is tested once, so several links to listed presets
    // do not repeat it.
    return "SELECT " + alias + ".name FROM " + mDescriptor.mTable + " " + alias + " WHERE EXISTS (SELECT 1 FROM " +
           mLinkTable + " " + link + " CROSS JOIN Preset_Id pi ON pi.key_id = " + link + ".preset_key " +
           listed.mJoins + listed.mWhere + (listed.mWhere.empty() ? " WHERE " : " AND ") + link + "." + mLinkColumn +
           " = " + alias + ".key_id) ORDER BY LOWER(" + alias + ".name) ASC";
}

void LinkedValuesController::BuildFilterClause(const std::string&, std::string& clause, SqlValues& values,
                                               std::string& joins)
{
    // The clause is replaced, whereas joins and values are appended to, so the caller can gather
    // them over several filters.
    clause.clear();
    if (mSelected.empty())
        return;
    const std::string link = mLinkAlias + "0";
    // A preset linked to two selected values comes out of this join twice, so a reader of the rows
    // must allow for repeats.
    joins += " JOIN " + mLinkTable + " " + link + " ON pi.key_id = " + link + ".preset_key JOIN " + mDescriptor.mTable +
             " " + mSelectionAlias + " ON " + link + "." + mLinkColumn + " = " + mSelectionAlias + ".key_id ";
    clause = mSelectionAlias + ".name IN ( " + Placeholders(mSelected.size(), " , ") + " )";
    // One value per placeholder, in the order of mSelected. The caller has to keep the clauses in
    // the order in which their values were added.
    values.insert(values.end(), mSelected.begin(), mSelected.end());
}

} // namespace Velquin::JuceVelquinLib
