#pragma once
// The state of one filter pane of the preset browser: its descriptor, whether it is in use and expanded,
// its values and the selected ones. The pane's view attaches later; without one the state stands alone.
// Thread: message.
#include "jucevelquinlib/src/PresetBrowser/Database.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetBrowserController;

// The filter categories as the search bar's filter tokens number them.
enum class FilterType : std::int32_t
{
    Instrument = 0,
    Type = 1,
    Style = 2,
    UserBank = 3,
    Bank = 4,
};
// Throw std::runtime_error for a value outside the enumeration.
std::string FilterTypeToLabel(FilterType type);
std::string FilterTypeToTable(FilterType type);

// mLinkColumn: the Preset_Id column that refers to the table's key_id (empty: linked through a join
// table); mTitle: the label for usage statistics; mText4, mText5, mInteger: the optional condition
// column, its SQL value text and its operator (0 " = ", 1 " != "); mFlag1: values ordered by name;
// mFlag2: several values may be selected.
struct FilterPaneDescriptor
{
    std::string mTable;
    std::string mLinkColumn;
    std::string mTitle;
    std::string mText4;
    std::string mText5;
    std::int32_t mInteger = 0;
    bool mFlag1 = false;
    bool mFlag2 = false;
};

// The presets whose values the panes list: mWhere (empty or starting with " WHERE ") over "Preset_Id pi",
// mJoins the joins that a listed preset passes; mGroups the same presets as a FROM text of their distinct
// (instrument, type, pack, variation, designer) rows, aliased pi, joined. mLinksIndexed: the link tables
// have their index by linked value.
struct ListedPresets
{
    std::string mWhere;
    std::string mJoins;
    std::string mGroups;
    bool mLinksIndexed = false;
};

class SmartFilledController
{
public:
    virtual ~SmartFilledController() = default;

    void Init(const FilterPaneDescriptor& descriptor, PresetBrowserController* browser)
    {
        mDescriptor = descriptor;
        mBrowser = browser;
        mTitle = descriptor.mTitle;
        mInUse = true;
    }
    // Opens or closes the pane; a closed pane with a selection stays shown, greyed out.
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return mExpanded; }
    const FilterPaneDescriptor& GetDescriptor() const { return mDescriptor; }
    std::vector<std::string> GetSelectedItems() const { return {mSelected.begin(), mSelected.end()}; }

    // The query listing the category's values among the presets that joins and where select; where is
    // empty or starts with " WHERE ". Its "?" placeholders are those of extra, then those of where.
    virtual std::string BuildValuesQuery(const std::string& joins, const std::string& where, const std::string& alias,
                                         const std::string& extra) const;
    // The values query in the packs' order: "Factory", the other factory packs, then the user packs.
    std::string BuildOrderedValuesQuery(const std::string& joins, const std::string& where, const std::string& alias,
                                        const std::string& extra) const;
    // The values query over the listed presets, read per group of them rather than per preset; ordered:
    // in the packs' order.
    virtual std::string BuildListedValuesQuery(const ListedPresets& listed, const std::string& alias,
                                               bool ordered) const;
    // Runs the values query with its bound values and refills mValues; every value matches until the next
    // list query says otherwise, and selected values no longer listed are dropped.
    void RefreshValues(const std::string& query, const SqlValues& values = {});
    // Takes values read elsewhere (every one matching when allMatch) and drops the selected values no longer
    // listed; true when it dropped one.
    bool SetValues(std::vector<std::string> values, bool allMatch);
    // Writes the restriction of the list query to the selection into clause (emptied first), its bound
    // values appended to values; may append joins.
    virtual void BuildFilterClause(const std::string& separator, std::string& clause, SqlValues& values,
                                   std::string& joins);
    void NotifyFilterChanged();
    void ToggleItem(const std::string& name, bool keepOthers, bool notify, bool syncSearchBar);
    void SetSelectedItems(const std::vector<std::string>& names, bool notify);
    void ClearSelection(bool notify) { SetSelectedItems({}, notify); }
    void SetMatching(const std::set<std::string>& names);
    void SetMatching(const std::vector<std::string>& names);
    // Moves the cursor; the pane redraws the values it leaves and reaches. An index past the pane's
    // buttons is logged and the pane left as it is.
    void SetCurrentIndex(std::int32_t index);
    void ToggleCurrent();
    // Selected values, and matching ones while expanded, in list order.
    std::vector<std::int32_t> GetShownIndices() const;
    std::vector<std::string> GetShownNames() const;
    std::vector<std::int32_t> GetMatchingIndices() const;
    std::vector<std::int32_t> GetSelectedIndices() const;
    // The value at the current index; empty for none.
    std::string GetCurrentName() const;

    FilterPaneDescriptor mDescriptor;
    PresetBrowserController* mBrowser = nullptr;
    bool mInUse = false;
    bool mExpanded = false;
    std::int32_t mCurrentIndex = -1;
    std::vector<std::string> mValues;
    std::set<std::string> mSelected;
    std::set<std::string> mMatching;
    std::string mTitle;
    SmartFilledComponent* mView = nullptr; // the pane's view while the browser views exist

    // The pane shows the values and the selection again, then its title colour.
    void RefreshView();

protected:
    // The values whose key_id keys selects, with the descriptor's condition and order.
    std::string BuildKeyedValuesQuery(const std::string& keys, const std::string& alias) const;
};

class PacksController : public SmartFilledController
{
public:
    // Deletes the pack's presets and files, then refreshes the panes and the list; nothing for "Factory"
    // or a name that is no pack. Outside sound-design mode a name that is also a user pack deletes only
    // the user pack.
    void DeletePack(const std::string& name);
    // The name is among the user packs; false without a browser controller.
    bool IsUserPack(const std::string& name) const;
};

// Values linked through a join table of their own; several may be selected at once.
class LinkedValuesController : public SmartFilledController
{
public:
    LinkedValuesController(std::string linkTable, std::string linkAlias, std::string linkColumn,
                           std::string selectionAlias)
        : mLinkTable(std::move(linkTable))
        , mLinkAlias(std::move(linkAlias))
        , mLinkColumn(std::move(linkColumn))
        , mSelectionAlias(std::move(selectionAlias))
    {
    }
    std::string BuildValuesQuery(const std::string& joins, const std::string& where, const std::string& alias,
                                 const std::string& extra) const override;
    // Each value whose links reach a listed preset, found from the value's own links.
    std::string BuildListedValuesQuery(const ListedPresets& listed, const std::string& alias,
                                       bool ordered) const override;
    void BuildFilterClause(const std::string& separator, std::string& clause, SqlValues& values,
                           std::string& joins) override;

private:
    std::string mLinkTable;
    std::string mLinkAlias;
    std::string mLinkColumn;
    std::string mSelectionAlias;
};

class FilterCharacteristicsController : public LinkedValuesController
{
public:
    FilterCharacteristicsController()
        : LinkedValuesController("Preset_Characteristics", "pc", "characteristic_key", "c0")
    {
    }
};
class FilterTagsController : public LinkedValuesController
{
public:
    FilterTagsController()
        : LinkedValuesController("Preset_Tags", "pt", "tag_key", "t0")
    {
    }
};

} // namespace Velquin::JuceVelquinLib
