#pragma once
// The preset browser's engine, one per plug-in instance: the catalogue connection (its model), the five
// filter panes' state, the playlists, the synchronisation of the catalogue with the preset folders in a
// background job, preset rows written on save, look-ups, favourites and removal.
// Thread: message, except the synchronisation job, which runs on a thread of its own with a connection
// of its own and meets the message thread only through the atomic flags below; the jobs of the counts, of
// the searches' preparation and of the name lists, whose answers the message thread takes; and
// SetControllerButtonHeld, which any thread may call.
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"
#include "jucevelquinlib/src/PresetBrowser/SearchPreparation.h"
#include "jucevelquinlib/src/PresetBrowser/SearchTexts.h"
#include "jucevelquinlib/src/PresetBrowser/SmartFilledController.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class ProjectManager;
struct MenuPresetRows;

// Writes " WHERE " before the first condition of the stream and " AND " before the others.
void AppendCondition(std::ostringstream& stream, const std::string& condition);

// SQL text with the values of its "?" placeholders, in order.
struct SqlText
{
    std::string mText;
    SqlValues mValues;
};
// AppendCondition over SQL text: the condition's values follow the text's.
void AppendCondition(SqlText& where, const SqlText& condition);

// The pieces of the list query that the panes' matching queries combine again.
struct FilterConditions
{
    SqlText mBase; // hidden and excluded presets
    SqlText mPacks;
    SqlText mTypes;
    SqlText mCharacteristics;
    std::string mInstruments;
    SqlText mVariations;
    SqlText mSearch;
    std::string mJoins;
};

// The "search_found" column: rank 1 when the name holds the text, 2 the comment, 3 the row's tag; blanks
// and case ignored. Its three placeholders take SearchValues of the text.
std::string BuildSearchExpression();
// The search condition; with the search index and three or more non-blank characters it first narrows
// the presets to those whose name, comment or tags the index finds the text in (as a phrase of its
// trigrams, or by LIKE for a text with LIKE's wildcards).
SqlText BuildSearchCondition(const std::string& searchText, bool useIndex);
SqlValues SearchValues(const std::string& searchText);
// Sort kinds: 0 none, 1 name, 2 type, 3 designer, 4 instrument, 5 pack, 6 featured order.
std::string GetSortText(std::int32_t kind);
std::string ApplySortDirection(bool descending, const std::string& sortText);
std::string BuildOrderBy(bool favoritesFirst, std::int32_t primaryKind, bool primaryDescending,
                         std::int32_t secondaryKind, bool secondaryDescending, bool searching);
// Row reader of the list query into a std::vector<PresetRow>.
int PresetRowCallback(void* context, int columns, char** values, char** names);
// A path as file_path stores it: canonical, generic separators; the text itself when that fails.
std::string NormalizePath(const std::string& path);
// The file's modification time in whole seconds since 1970; the fallback when it cannot be read.
std::uint64_t GetFileTimeInSeconds(const std::string& path, std::uint64_t fallback);
// True when the name can be a preset, bank, playlist or project file name.
bool IsReservedFileName(const std::string& name);

// The fields of a preset information edit, merged over the selected presets; key texts are decimal
// catalogue keys. mFavorite: "1" for a favourite, empty (several values) to keep each preset's own flag,
// anything else for none.
struct PresetEditInfo
{
    // Field indexes of MergeField and of the bits of mSeveralValues.
    enum Field
    {
        kName = 0,
        kTypeKey = 1,
        kTypeName = 2,
        kPackKey = 3,
        kPackName = 4,
        kSoundDesigner = 5,
        kInstrumentKey = 6,
        kFavorite = 7,
        kFilePath = 8,
        kComment = 9,
    };
    // Empties everything except the variation key and the further text.
    void Clear();
    // One preset's value of a field: a differing value empties the field and marks it as several values.
    void MergeField(int index, const std::string& value);
    bool HasSeveralValues(int index) const { return (mSeveralValues >> index) & 1u; }

    std::string mName;
    std::vector<std::string> mPresetKeys;
    std::vector<std::string> mCharacteristicNames;
    std::string mComment;
    std::string mPackName;
    std::string mPackKey;
    std::string mVariationKey;
    std::string mInstrumentKey;
    std::string mSoundDesigner;
    std::string mTypeKey;
    std::string mTypeName;
    std::string mFavorite;
    std::string mFilePath;
    bool mFactory = false;
    bool mHidden = false;
    std::uint32_t mSeveralValues = 0;
    std::string mFurtherText;
};

// A filter value of the toolbar's category navigation. Groups: 2 instruments, 3 types, 4 styles, 5 banks.
struct NavigationItem
{
    SmartFilledController* mPane = nullptr;
    std::int32_t mValueIndex = -1;
    std::int32_t mGroup = 0;
};

// What the toolbar shows in category navigation: for a filter value (its name, its pane's title, whether
// it is selected); for a playlist entry (its text, its playlist's name, false).
struct NavigationTexts
{
    std::string mFirst;
    std::string mSecond;
    bool mFlag = false;
};

// (product name, preset name) of a stepped-to row.
using PresetTexts = std::pair<std::string, std::string>;

// The rows table of a walk: file path -> (time_last_save, key_id).
using StoredPresetRows = std::map<std::string, std::pair<std::string, std::string>>;

// What a walk knows while it writes its presets' rows, on its own thread: the keys of the names it has
// just inserted (read once instead of once per preset) and the stored path of the file being written.
struct WalkKeys
{
    std::map<std::pair<std::string, bool>, std::int64_t> mPacks;
    std::map<std::string, std::int64_t> mTypes;
    std::map<std::string, std::int64_t> mDesigners;
    std::map<std::string, std::int64_t> mCharacteristics;
    std::map<std::string, std::int64_t> mTags;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> mVariations; // (variation, product)
    std::string mFilePath;   // the file being written
    std::string mStoredPath; // its path as file_path stores it
};

// A file a walk found with no row, read and still as it was read.
struct WalkedPreset
{
    const PresetDataId* mId = nullptr;
    const std::string* mPath = nullptr;
    const std::string* mStoredPath = nullptr; // empty when the path is to be normalised
    std::uint64_t mTime = 0;
};

class PresetBrowserController : public juce::MultiTimer,
                                public PresetBrowserResultList::IListener,
                                public PresetBrowserResultListHeader::IListener,
                                public IPresetBrowserController
{
public:
    // An instance that finds the update claimed waits this long before it takes the claim over.
    static constexpr std::uint64_t kUpdateClaimLifetime = 121;
    // Presets a walk writes per transaction: a commit writes every page the transaction touched again,
    // and a few milliseconds of writes keep another writer's wait short.
    static constexpr int kPresetsPerTransaction = 248;
    static constexpr std::int32_t kAnyInstrument = 57;

    // Throws DatabaseError when the catalogue cannot be opened.
    PresetBrowserController(const std::string& databasePath, IPresetManager* presetManager,
                            const std::vector<std::string>& instrumentNames,
                            const std::string& libraryName = kSQLiteLibraryName, DatabaseClock clock = {});
    ~PresetBrowserController() override;

    // --- IPresetBrowserController
    std::string GetDatabasePath() override { return mDatabasePath; }
    std::string FindPresetPath(const PresetDataId& id, bool sameFactoryFlag) override;
    bool PresetNameExists(const std::string& name) override;
    bool PackNameExists(const std::string& pack) override;
    std::int32_t AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath, std::uint64_t fileTime,
                                   bool withTransaction) override;
    void UpdateSmartFilledControllers(bool refilter) override;
    void UpdatePresetList(bool refilter, bool reselect) override;
    std::string GetHardwareDisplayText() override { return std::string(); }
    void OnPresetApplied(const PresetData& preset) override {}
    void OnPresetStored(PresetData& preset) override {}
    IPlaylistController& GetPlaylistController() override;
    // Without a playlist controller (logged) when it cannot be made.
    void CreatePlaylistController(IPresetManager& host) override;
    // The product's folder for what it writes, where the playlists go; empty: the user's data folder.
    void SetUserDataFolder(const std::string& folder) { mUserDataFolder = folder; }
    void StartDatabaseUpdate(bool asynchronous) override;

    void timerCallback(int timerID) override;

    // --- Hooks of the browser views, the list query and navigation; they do nothing yet.
    virtual void ClearAllFilters(bool refilter);
    virtual void RefreshFilterPanes();
    virtual void OnDatabasePopulated() {}
    // A walk has read a product folder's new and changed files and is about to write their rows.
    virtual void OnPresetFilesRead(const std::string& productFolder) {}
    // Once per start: the legacy playlist file (once ever, then recorded), then the playlist file.
    virtual void LoadLegacyPlaylists();
    virtual void OnLegacyPlaylistLoadFailed() {}
    // The project manager of the current projects; none in this product, so its panels stay idle.
    virtual ProjectManager* GetProjectManager() { return nullptr; }
    virtual std::string BuildProductCondition(const std::vector<std::string>& keys, bool withExclusions);
    virtual std::string BuildExcludedInstrumentsCondition();
    virtual std::string GetHiddenPresetsCondition(bool panesOnly);
    virtual std::string GetItemLabel() { return "Preset"; }
    virtual std::vector<std::string> GetPackNamesOfInstrument(std::int32_t factory, std::int32_t mode,
                                                              std::int32_t instrument);
    virtual std::vector<std::string> GetCharacteristicNames(std::int32_t category);
    virtual PresetDataId GetPresetInfoByKey(std::int64_t key);
    virtual std::int32_t addPresetFromFile(const PresetDataId& id, const std::string& path, std::uint64_t time,
                                           bool withTransaction, bool hidden);

    // --- The list query, its order and the panes' matching values.
    void filterPresetList(const std::string& searchText, bool favoritesFirst, std::int32_t primaryKind,
                          bool primaryDescending, std::int32_t secondaryKind, bool secondaryDescending);
    // Paged results, for views that ask for the rows they show: prepares the list query of these arguments as
    // filterPresetList does, without reading its rows (except in random order, which exists only as shuffled
    // rows) and without counting them.
    void filterPresetPages(const std::string& searchText, bool favoritesFirst, std::int32_t primaryKind,
                           bool primaryDescending, std::int32_t secondaryKind, bool secondaryDescending);
    // Rows [offset, offset + count) of the last prepared list query, in its order; fewer past its end.
    std::vector<PresetRow> GetResultPage(std::int64_t offset, std::int32_t count);
    // The row count of the last prepared list query and the panes' matching values, from one grouped query
    // per query (and one for the characteristics: per characteristic, or over the listed presets' links);
    // filterPresetList runs it after reading the rows, a paged view after showing its first page.
    void UpdateResultCounts();
    // The same counts finished on a job of its own, on a connection of its own, so that the next keystroke
    // does not wait for them: done is called on the message thread once they are applied, unless a later
    // list query or count was started first, or the controller went; then they are dropped. A search that
    // the held texts cannot answer is counted here and now, as UpdateResultCounts does.
    void StartResultCounts(std::function<void()> done);
    // Counts were started and are not yet applied, nor dropped.
    bool AreResultCountsPending() const { return mCountsPending; }
    // Reads ahead, on a job of its own, what the first searches need: the held texts of the short searches
    // and the catalogue's order for the current sort. The message thread takes it once it is read; a search
    // that comes before, or after a change of the catalogue or of the sort, reads what it needs itself.
    // Done when the catalogue opens and after it changed.
    // beforeReading: called on the job's thread before it reads (tests hold the job there).
    void PrepareSearchesAhead(std::function<void()> beforeReading = {});
    // The job is about to start or still reads, or its order is still being written into the catalogue's order.
    bool IsSearchPreparationPending() const { return mStartPosted || mPreparation != nullptr || mOrderFill.mActive; }
    // The job has read all it was asked for; its answer may still wait on the message queue.
    bool IsSearchPreparationRead() const { return mPreparation && mPreparation->IsFinished(); }
    // The search bar's text as the user typed it: SetSearchText, then answer (on the message thread), at
    // once, or, while the preparation still reads the held texts or order that this search's list would read
    // here, once it has handed them over; when the catalogue changed since they were read, the keystroke
    // starts the preparation and waits for it. The list shows what it showed meanwhile. A later search takes the
    // place of a pending one; a refilter (UpdatePresetList) takes its text and answers it, and any other list
    // query drops it. Callers that need the list at once call SetSearchText and the list query themselves.
    void TypeSearchText(const std::string& text, std::function<void()> answer);
    // A typed search waits for the preparation.
    bool IsTypedSearchPending() const { return mPendingSearch.mAnswer != nullptr; }
    // The list as the user changes it (the search bar's answer to TypeSearchText, a pane's value, a sort): the
    // first screen's rows at once, read as pages are, and the rest of the list read on a connection of its
    // own and handed over whole, the counts on
    // theirs; the list holds the first screen's rows meanwhile, which lead the whole list. A list that fits
    // the first screen is whole at once and counted here; random order reads it all at once. When the job
    // cannot read the rest, the message thread does. Any list query drops a rest still on its way.
    // then: called once the whole list is in (at once when it fits the first screen), unless a later list
    // query took this one's place.
    void ListResultsPaged(std::function<void()> then = {});
    // The list after the browser's own edit of the catalogue (an edit or a deletion in INFO, a deleted bank),
    // as ListResultsPaged lists it: its first screen at once in its new state, the rest and the counts on
    // their jobs. Once the whole list is in, the current preset's row is marked again (reselect; during an
    // INFO edit, as then, without loading it) and then is called, unless a later list query took its place.
    void ListAfterEdit(bool reselect, std::function<void()> then = {});
    // The list read again under the same query after a change of the catalogue (a favourite marked in the
    // list): the rows shown stay until the whole list, read on the rest's connection, takes their place and
    // the current preset's row is marked again; the counts on their job. A search whose held texts the change
    // left behind first waits for the preparation, as a keystroke does. Random order reads it all at once.
    // then: called once the rows are in and the current preset's row is marked, unless a later list query
    // took this one's place.
    void RelistInPlace(std::function<void()> then = {});
    static constexpr std::int32_t kFirstScreenRows = 50;
    // The list's rows are all read: no rest is on its way.
    bool AreListRowsComplete() const { return !mListRest.mActive; }
    // Reads the rest of the list here and now when it is still on its way: whoever walks the whole list
    // (steps, menus of its rows, a program change's row) calls it first.
    void CompleteListRows();
    // The list's row count: its rows, or while the rest is on its way the counted rows (-1 before the count).
    std::int64_t GetListedRowCount() const
    {
        return mListRest.mActive ? mListQuery.mCount : static_cast<std::int64_t>(mModel.mRows.size());
    }
    // The count of the last UpdateResultCounts; -1 before it.
    std::int64_t GetResultCount() const { return mListQuery.mCount; }
    // panesOnly: the four pane conditions and the search condition stay empty.
    void BuildFilterConditions(const std::string& searchText, FilterConditions& conditions, bool panesOnly);
    std::string BuildPresetSelectHead(const std::string& searchText);
    virtual std::string BuildVariationValuesQuery(const std::string& joins, const std::string& where,
                                                  const std::string& alias, const std::string& extra);
    // The row of the preset (pack and name), the hint first; -1 for none.
    std::int32_t FindRowIndex(const PresetDataId& id, std::int32_t hint) const;
    // The result-list header's requests.
    void OnColumnKindChanged(std::int32_t column, std::int32_t entry) override;
    void OnSortRequested(std::int32_t column, std::int32_t entry, bool ascending) override;
    void OnFavoritesFirstChanged(bool favoritesFirst) override;
    // From the browser's integer signal: on above 0.
    void SetRandomOrder(std::int32_t value) { mRandomOrder = value > 0; }
    const std::string& GetSearchText() const { return mSearchText; }
    std::int32_t GetPrimarySortKind() const { return mPrimarySortKind; }
    std::int32_t GetSecondarySortKind() const { return mSecondarySortKind; }
    bool IsPrimarySortDescending() const { return mPrimarySortDescending; }
    bool IsSecondarySortDescending() const { return mSecondarySortDescending; }
    bool IsFavoritesFirst() const { return mFavoritesFirst; }
    PacksController& GetPacksController() { return mPacksController; }
    SmartFilledController& GetTypesController() { return mTypesController; }
    FilterCharacteristicsController& GetCharacteristicsController() { return mCharacteristicsController; }
    SmartFilledController& GetVariationsController() { return mVariationsController; }
    FilterTagsController& GetTagsController() { return mTagsController; }
    IPresetManager* GetPresetManager() { return mPresetManager; }

    // --- Loading and navigation from the toolbar; every step checks for its view.
    // True when a load was started.
    virtual bool LoadPresetAtRow(std::int32_t row);
    // A path missing as given is taken relative to the presets root.
    virtual bool LoadPresetFile(std::int32_t slot, const std::string& path, bool checkAgainstFileSystem);
    // JUCE key codes: down and up step through the playlist while an entry is current.
    virtual bool HandlePlaylistKey(std::int32_t keyCode);
    // Makes the row step rows away (wrapping, skipping rows without a product name) pending; loads nothing.
    virtual PresetTexts StepPreset(std::int32_t step);
    // Loads the pending row 10 ms later, so that quick repeated steps load once.
    virtual void LoadPendingRow();
    virtual NavigationTexts StepCategoryValue(std::int32_t step);
    virtual NavigationTexts ApplyCategoryValue(bool apply);
    virtual PresetTexts LeaveCategoryNavigation();
    virtual NavigationTexts EnterCategoryNavigation();
    virtual void StepBackward(bool byPreset);
    virtual void StepForward(bool byPreset);
    virtual std::string GetCategoryNavigationName();
    // The panes' values in use, variations, types, styles then banks; current: the item at the first
    // pane's current value (0 for none).
    virtual void BuildNavigationList(std::vector<NavigationItem>& list, std::int32_t& current, bool matchingOnly);
    virtual std::vector<std::pair<SmartFilledController*, std::int32_t>> GetActiveFilterControllers();
    virtual void ScrollToNavigationItem(const NavigationItem& item);
    virtual bool IsPlaylistNavigationActive();
    bool IsCategoryNavigation() const { return mCategoryNavigation; }

    // --- Result navigation; -1 when nothing changed in the result list. Neither wraps.
    virtual std::int32_t SelectNextPreset();
    virtual std::int32_t SelectPreviousPreset();
    // The first row from start on (or back from it) that has a path becomes current.
    void SelectRowFrom(std::int32_t start);
    void SelectRowBackFrom(std::int32_t start);
    // --- Result-list events.
    void OnRowClicked(std::int32_t row, std::int32_t value) override;
    void OnSelectionChanged(std::int32_t value) override;

    // --- Views.
    // Throw std::runtime_error for null.
    virtual void SetToolbar(BrowserToolbarPreset* toolbar);
    // The toolbar goes: load results no longer reach it. Another toolbar stays attached.
    void DetachToolbar(BrowserToolbarPreset* toolbar);
    virtual void SetPresetBrowser(PresetBrowser* browser);
    PresetBrowser* GetPresetBrowser() { return mPresetBrowser; }
    BrowserToolbarPreset* GetToolbar() { return mToolbar; }
    bool IsToolbarPopupShowing() const { return mToolbar && mToolbar->IsPopupShowing(); }
    virtual std::uint64_t CountPresets();
    virtual std::uint64_t CountProductPresets();
    bool HasActiveFilter() const;
    // The callbacks the views hand their controls.
    void OnSearchTextChanged();
    void OnClearAllFilters();
    // The user's clear-all: ClearAllFilters with its refilter, the list of every preset listed as a pane
    // click lists it (its first screen now, the rest on its way); once it is in, the current preset's row is
    // selected and the list goes to its top.
    void ClearAllFiltersPaged();
    // A pick in the toolbar's type menu: the filters cleared and the types given selected alone (none: every
    // type), listed as a pane click lists it.
    void ListOnlyTypesPaged(const std::vector<std::string>& types);
    // Folds the playlists pane: its expander closes and its list hides.
    void FoldPlaylistsPane();
    // The search bar's filter tokens follow the panes: types, variations (while in use), styles, then the
    // packs as banks and as user banks.
    void SyncSearchBarTokens();
    // The toolbar's previous and next controls, reaching the controller through the preset manager; a
    // missing controller is logged and nothing happens.
    static void OnToolbarStep(IPresetManager& manager, bool next, float value);

    // The search result dialog's values of a category whose name holds the text (blanks and case ignored,
    // LIKE's '_' and '%'), at most as many as its zone has columns. Unless the product is the host
    // instrument, only values that the category's pane lists, so no instruments.
    std::vector<std::string> SearchFilterValues(FilterType kind, const std::string& text);

    // --- Small operations.
    void SetSearchText(const std::string& text);
    PresetDataId GetCurrentPresetId();
    // The row of the preset manager's current preset (id) in the result list, -1 when it is not listed
    // (or, while the rest of a long list is on its way, not on its first screen); path takes its file (empty
    // for a playlist's preset).
    std::int32_t FindCurrentPresetRow(PresetDataId& id, std::string& path);
    // A list without a selected preset selects the current preset's row, so that a step goes from there.
    void SelectCurrentPresetIfNone();
    // After a load: the current preset becomes the selection, at its row of the list (-1 when the list
    // does not show it); nothing for a preset of no product or without a file, nor for the preset the
    // selection already is.
    void SelectCurrentPreset();
    std::string GetInstrumentName(const PresetDataId& id);
    std::string GetPresetPathByKey(std::int64_t key);
    std::string GetCurrentPresetCaption();
    std::string GetPresetCaption(std::int32_t product, const std::string& name);
    std::string GetDefaultPresetPath();
    // Detaching forgets every view, the toolbar too.
    void SetBrowserAttached(bool attached);
    bool IsBrowserAttached() const { return mBrowserAttached; }
    void SetControllerButtonHeld(std::size_t button, bool held);
    bool IsControllerButtonHeld(std::size_t button) const;

    // --- Filter panes and name lists.
    // refilter: the list is read too, as ListResultsPaged reads it when a message loop runs (a paged view
    // asks for its rows itself). valuesLater: with a message loop, as the browser opens, the panes' values
    // are read on a job of their own, on a connection of its own, and shown once read; the list does not
    // wait for them. A later reading of the values, or a change of the catalogue before they are in, reads
    // them again. jobStep: called on the job's thread before it reads (false) and once it has read (true);
    // tests hold the job or change the catalogue there.
    void SetUpFilterPanes(bool refilter = true, bool valuesLater = false, std::function<void(bool read)> jobStep = {});
    // The panes' values are being read on their job.
    bool ArePaneValuesPending() const { return mPaneValuesPending; }
    // The name lists' own connection, opened on a thread of its own with the statements of the browser's,
    // toolbars' and dialogs' name menus prepared and their lists read: once handed over, the message thread's
    // lists read through it (outside its own transactions) and keep each list until any connection commits,
    // so that neither a statement's preparation nor the page cache that another connection's commit drops
    // (the list's 16 MB) lands on a menu's click. Done when the browser opens and at the first list after its
    // connection went; cheap when it is there.
    void PrepareNameListsAhead();
    // The name lists' connection is still being opened and prepared.
    bool IsNameListPreparationPending() const;
    std::vector<std::string> GetPackNames(std::int32_t factory);
    std::vector<std::string> GetDistinctCategoryNames(const std::string& table, std::int32_t mode,
                                                      std::int32_t instrument, const std::string& linkColumn,
                                                      const std::string& filterColumn, const std::string& filterValue);
    std::vector<std::string> GetTypesOfPack(std::int32_t mode, const std::string& pack, std::int32_t factory,
                                            std::int32_t instrument);
    std::vector<std::string> GetTypeNames(std::int32_t category);
    std::vector<std::string> GetTagNames(std::int32_t category);
    std::vector<PresetDataId> GetPresetsOfInstrument(std::int32_t mode, std::int32_t instrument);
    std::vector<PresetDataId> GetPresetsByPackAndType(std::int32_t mode, const std::string& pack,
                                                      std::int32_t factory, const std::string& type,
                                                      std::int32_t instrument);
    // The same presets in place of what `presets` held, in its room: a menu that reads them at each opening
    // keeps the memory it touched.
    void GetPresetsByPackAndType(std::int32_t mode, const std::string& pack, std::int32_t factory,
                                 const std::string& type, std::int32_t instrument, std::vector<PresetDataId>& presets);
    // The presets of GetPresetsByPackAndType(mode, "", 2, "", instrument), in its order, with only what a
    // full menu shows and groups them by, in place of what `presets` held.
    // False when the read failed (or was interrupted): what `presets` holds then is partial.
    bool GetMenuPresets(std::int32_t mode, std::int32_t instrument, MenuPresetRows& presets);
    // The same presets, kept and shared while the mode, the instrument and the catalogue's mark
    // (GetModel().GetChanges().Mark(), taken on the message thread before asking) are those they were read
    // at; read again otherwise, and kept when read whole. Thread: any (a job reads with its connection).
    std::shared_ptr<const MenuPresetRows> GetKeptMenuPresets(std::int32_t mode, std::int32_t instrument,
                                                             const std::string& mark);
    // The presets kept for the mode and instrument under another mark than this one; null when none are,
    // or when they are this mark's. Thread: any.
    std::shared_ptr<const MenuPresetRows> GetEarlierMenuPresets(std::int32_t mode, std::int32_t instrument,
                                                                const std::string& mark);
    // One preset of GetPresetsByPackAndType by its key, as that list holds it; an empty identity (no name,
    // no pack) when the catalogue has no such key.
    PresetDataId GetListedPreset(std::int64_t key);

    // --- Synchronisation with the preset folders.
    void populateDatabase(bool synchronous);
    // Rows that point outside the presets root and the playlist folder (a copied, moved or restored data
    // folder's catalogue) where the same file lies in them are taken as that file, under their keys.
    void AdoptRowsOfAnotherRoot();
    void RemoveMissingPresets();
    void processPresetsFiles(const std::string& folder, bool synchronous, StoredPresetRows& rows,
                             const std::string& filter, bool useTransactions, bool hidden);
    bool LoadFeaturedPresets();
    void RemoveOrphanEntries(bool withTransaction);
    void BumpUpdateCounter();
    bool RefreshPresetVariation(const std::string& path);
    void RefreshDefaultVariations();

    // --- Writing.
    void updatePresetFromFile(const PresetDataId& id, std::int64_t key, std::uint64_t time, bool hidden);
    std::int64_t GetPresetKeyFromPath(const std::string& path);
    std::int64_t GetOrAddPack(const std::string& name, bool factory);
    std::int64_t GetOrAddSoundDesigner(const std::string& name);
    std::int64_t GetOrAddType(const std::string& name);
    void AddInstrument(std::int32_t productIndex);
    std::int64_t GetOrAddVariation(std::int32_t variationIndex, std::int32_t productIndex, bool write);
    void AddAllVariations();
    void InsertCharacteristicNames(const std::vector<std::string>& names);
    void InsertTagNames(const std::vector<std::string>& names);
    void linkPresetToCharacteristics(const std::vector<std::string>& names, std::int64_t key, bool withTransaction);
    void LinkPresetToTags(const std::vector<std::string>& names, std::int64_t key, bool withTransaction);
    void WritePresetMetadata(std::int64_t key, const std::map<std::string, std::string>& metadata);
    void SetFavorites(const std::vector<std::int64_t>& keys, bool favorite);

    // Brings the preset's file and row in line with the edit: a new name renames the file, a new pack moves
    // it. False, with nothing changed, when the preset cannot be found or read, when the name or pack cannot
    // be a file name, when another file holds the new place, or when the file cannot be written.
    bool updatePreset(const PresetEditInfo& info, const std::string& key, bool applyComment,
                      bool applyCharacteristics, bool applyTags);

    // --- Removal, look-ups, favourites.
    void DeletePreset(std::int64_t key, const std::string& path);
    void DeletePresetByPath(const std::string& path);
    // DeletePreset for many presets (key, file), their rows in one transaction and then their files; a
    // playlist's preset or a file outside the presets root takes DeletePreset's own road.
    void DeletePresets(const std::vector<std::pair<std::int64_t, std::string>>& presets);
    PresetDataId GetPresetInfoByPath(const std::string& path);
    PresetDataId GetPresetInfo(const std::string& condition, const SqlValues& values);
    void SetFavorite(std::int64_t key, bool favorite);
    // The result list's favourite mark of a row, just flipped to favorite.
    void OnFavoriteToggled(std::int32_t row, bool favorite) override;
    // False when the pack name is refused. factory: 0 the factory pack of that name, 1 the user pack, 2 both.
    // onJob (with a message loop): the rows and unused names go on the deletion's job, then the files and
    // folders; until its commit is handed over the pack's presets are listed nowhere; the list and the panes
    // are read without them now and again at the end. Otherwise all is gone when it returns (the caller
    // lists).
    bool DeletePack(const std::string& pack, std::int32_t productIndex, std::int32_t factory = 2, bool onJob = false);
    // A deletion's job has not handed its commit over yet.
    bool AreDeletionsPending() const { return mDeletionsPending != 0; }

    PresetBrowserModel& GetModel() { return mModel; }
    bool IsUpdateInProgress() const { return mUpdateInProgress.load(); }
    // A scan (this instance's or another's) has not ended, or its end has not refreshed the list yet.
    bool IsListPending() const { return mUpdateJob.valid() || mUpdateInProgress.load(); }
    bool IsAsyncUpdateRunning() const { return mAsyncUpdate.load(); }
    // Waits for the background job (tests and shutdown).
    void WaitForUpdateJob();
    bool HasUpdateJob() const { return mUpdateJob.valid(); }
    std::string GetPresetsRoot() const;

    // For a job that reads the catalogue on a thread of its own (any thread): a connection of its own, and
    // a scope in which this controller's look-ups on the calling thread use it.
    std::unique_ptr<Database> OpenJobConnection() const;
    struct JobConnection
    {
        explicit JobConnection(Database& database);
        ~JobConnection();
    };

private:
    // The synchronisation job's connection on its thread, the model's everywhere else.
    Database& Db();
    // The running walk's keys on this thread; null outside a walk.
    static WalkKeys* Walk();
    struct WalkScope
    {
        explicit WalkScope(WalkKeys& keys);
        ~WalkScope();
    };
    void ReadWalkKeys(WalkKeys& keys);
    // A name's key: from the walk's keys, else from its table.
    std::int64_t NameKey(const char* table, const std::string& name);
    std::int64_t PackKey(const std::string& name, bool factory);
    // Counts an edit of presets' names, comments or tags for the search index's stamp, unless a walk
    // counts its own once.
    void CountTextEdit();
    void StartUpdateJob();
    // Timer 3: the full check of the catalogue file; a damaged file is rebuilt and scanned again.
    void CheckFileAfterOpening();
    void RebuildDamagedCatalogue();
    // The list query, its count and the panes' matching values, from the arguments (stored as the query state).
    void PrepareListQuery(const std::string& searchText, bool favoritesFirst, std::int32_t primaryKind,
                          bool primaryDescending, std::int32_t secondaryKind, bool secondaryDescending);
    // Brings the catalogue's order of the pages ("temp.Result_Order", one rank per preset) in line with order
    // and the catalogue; false when it cannot be built.
    bool PrepareResultOrder(const std::string& order);
    // The first screen of the last prepared list query, without the catalogue's order.
    void ReadFirstScreenUnordered(std::int32_t count, std::vector<PresetRow>& rows);
    // The same, for a list without search or pane selection, from the presets first in the order's leading
    // terms alone; false when those could not give the whole screen.
    bool ReadFirstScreenByLeadingTerms(std::int32_t count, std::vector<PresetRow>& rows);
    // The keys of the presets where admits that come first in the order's leading terms, their last tie
    // left out unless all (every such preset) were read; false when they could not be read.
    bool ReadLeadingCandidates(const std::vector<std::pair<std::string, std::string>>& terms, SqlText where,
                               std::int32_t count, std::vector<std::int64_t>& keys, bool& all);
    // Of level (keys, ascending), those the held names tell to come before the others in the order's
    // leading terms, when those are the name (after the featured presets); false when they cannot tell or
    // none are left out.
    bool NarrowByHeldNames(const std::vector<std::pair<std::string, std::string>>& terms,
                           const std::vector<std::int64_t>& level, std::int32_t count, std::vector<std::int64_t>& keys);
    // The first screen of a search the held texts answer, per search rank, from such candidates; false as
    // ReadFirstScreenByLeadingTerms.
    bool ReadHeldSearchFirstScreen(std::int32_t count, std::vector<PresetRow>& rows);
    // With the list's pane selection and sort, a held search's first screen is read without the order.
    bool HeldSearchNeedsNoOrder() const;
    // The same from temp.Result_Order when the catalogue changed since it was read only by this
    // controller's edits, deletions and removals of unused names; false otherwise.
    bool ReadFirstScreenFromEarlierOrder(std::int32_t count, std::vector<PresetRow>& rows);
    // The list's rows among keys, in its order, at most count.
    int ReadListedRowsOf(const std::vector<std::int64_t>& keys, std::int32_t count, std::vector<PresetRow>& rows);
    // Around a write that leaves every other preset's place in the order: true before it when the changes
    // since the order was read are all such writes; after it, with the preset it changed (-1 for none).
    bool KeepOrderEdits();
    void NoteOrderEdit(bool kept, std::int64_t key);
    // temp.Result_Order holds order for the catalogue as it is.
    bool IsResultOrderBuilt(const std::string& order);
    // The statement selecting the listed presets' keys in the ranks of order.
    std::string BuildResultOrderSelect(const std::string& order) const;
    // What the preparation read, once read, taken while the model's connection still sees the mark it was
    // read at; otherwise the preparation is dropped. A part not read yet is left: the caller reads what it
    // needs itself.
    void TakePreparedTexts();
    void TakePreparedOrder();
    // Writes the next slice of the taken order into temp.Result_Order, or all of the rest; once written,
    // it is the catalogue's order. False when it cannot be written (then it is dropped).
    bool FillPreparedOrder(bool all);
    // The next slice a timer's tick later.
    void PostOrderSlice();
    // PrepareSearchesAhead once the message thread has done what it does now (opening the catalogue, the
    // refresh after a change): the job never competes with it for a processor.
    void PrepareSearchesSoon();
    // The same for the current sort's order when no preparation reads it: one not built yet (its first
    // screen was read without it), or one the message thread built, whose ranks by key the first narrowed
    // page needs.
    void PrepareOrderSoon(const std::string& order);
    // The preparation still reads what a list query of text would read on the message thread: the held texts
    // (any search's list and counts), or the current sort's order (its writing into temp.Result_Order
    // included). Out of date and read by no preparation, they are read by one this starts, once per keystroke.
    bool SearchWaitsForPreparation(const std::string& text);
    // The pending typed search answered, unless it still waits; Soon: from its own message.
    void AnswerPendingSearch();
    void AnswerPendingSearchSoon();
    // Cancels the preparation; RetirePreparation lets it end on its own.
    void DropPreparation();
    void RetirePreparation();
    // The order of temp.Result_Order that the current sort's pages walk; empty for none.
    std::string CurrentRankOrder() const;
    // The characteristics selection as a condition on one preset: it carries every selected characteristic;
    // asSet: as membership of the set of such presets, built once per statement.
    SqlText BuildCharacteristicsFlag(bool asSet);
    // The keys of the selected characteristics; false when one of them is not in the catalogue.
    bool GetSelectedCharacteristicKeys(SqlValues& keys);
    // The presets carrying every selected characteristic as a statement selecting their keys; empty for no
    // selection.
    SqlText BuildCharacteristicsSet();
    // The characteristics' keys, those with fewer links first.
    std::vector<std::int64_t> RarestCharacteristicsFirst(const SqlValues& keys);
    // The index the list, its pages and its counts read the catalogue through; made once per connection.
    void EnsureFilterIndex();
    // The filter index for the name lists' grouped pass, on the message thread's connection (a scan's
    // connection finds what the message thread made).
    void EnsureMenuIndex();
    // The presets' groups: on the model's connection kept in temp.Preset_Groups while the catalogue stays
    // as it is; on another connection made again for each list.
    std::string PresetGroups();
    // What the name lists ask, per name, whether one preset has it: the presets themselves through their
    // indexes by pack and by type, or the presets' groups while those are missing.
    std::string NameListSource();
    // Makes the presets' indexes by pack and by type where missing; false when they cannot be made.
    static bool MakeNameIndexes(Database& db);
    // A name list's statement: through the name lists' connection where it may read (main tables only, on
    // the message thread's own look-ups outside a transaction), else Db(); while the lists' statements are
    // gathered, only kept.
    void ReadNameList(const std::string& query, const SqlValues& values, std::vector<std::string>& names,
                      bool mainTablesOnly);
    // The name lists' connection when it may read for the model's; null otherwise.
    Database* NameListDatabase();
    // PrepareNameListsAhead once the message thread has done what it does now (the browser's opening):
    // its job never competes with the opening's step for a processor.
    void PrepareNameListsSoon();
    // The names of table linked (through linkTable's linkColumn) to a preset of the instrument category
    // (every category for 0 and 5), "Vintage Factory" first.
    std::vector<std::string> GetLinkedNames(const std::string& table, const std::string& linkTable,
                                            const std::string& linkColumn, std::int32_t category);
    // For a search without LIKE's wildcards: the keys, ascending, of the presets whose text of the column
    // holds it, from the held texts, which are read for a search of one or two characters. A longer one is
    // answered only by texts already held for the catalogue as it is. False for any other search, with the
    // search index switched off, or when the texts cannot be read (the search then scans the presets).
    // anyLength: texts of three or more characters read too (for the counts, which need the exact presets).
    // While the preparation still reads the texts, the current sort's order is built first.
    bool FindHeldKeys(const std::string& searchText, SearchTexts::Column column, std::vector<std::int64_t>& keys,
                      bool anyLength = false);
    // The keys, ascending, that a statement of the panes' selections selects; kept while the statement and
    // the catalogue stay.
    bool ReadKeySet(const SqlText& statement, std::vector<std::int64_t>& keys);
    // Rows of the ranked select (plus condition) in rank order: first among the first ranks alone, then
    // over the presets that narrowing admits; candidates, when given, selects the keys of those presets (a
    // superset of the rows), whose ranks are then read in order. The result code of the statement that decided.
    // Fills the keys, ascending, of a superset of a page's presets; false when they cannot be read.
    using CandidateKeys = std::function<bool(std::vector<std::int64_t>& keys)>;
    int ReadRankedRows(const SqlText& condition, const SqlText& narrowing, std::int64_t offset,
                        std::int64_t wanted, std::vector<PresetRow>& rows, const CandidateKeys& candidates = {});
    // The ranks in the catalogue's order of the candidates' presets, ascending; false when they cannot be
    // read.
    bool ReadCandidateRanks(const CandidateKeys& candidates, std::vector<std::int64_t>& ranks);
    // A list, page or count statement's result: a failure becomes the catalogue's status (the user sees
    // why the browser is empty), and the next success clears what a failure here set.
    void NoteQueryResult(int code);
    // What one count of the last list query reads: the query's conditions and what the panes and the
    // search admit, taken on the message thread; the count itself reads nothing of the controller.
    struct CountRequest
    {
        FilterConditions mConditions;
        std::string mSearchText;
        // The presets the search and the styles admit, as a statement filling temp.Result_Found; empty for all.
        std::string mInsert;
        SqlValues mInsertValues;
        // Its one value, when these keys: made into JSON on the counting thread.
        std::vector<std::int64_t> mInsertKeys;
        bool mInsertsKeys = false;
        std::int64_t mAdmitted = -1; // how many they are, when known
        bool mOwnConnection = true;  // the count needs nothing of the message thread's connection
        bool mLinksIndexed = false;
        bool mCharacteristics = false; // the characteristics pane is in use
    };
    struct CountResult
    {
        int mCode = kSqliteOk;
        std::int64_t mCount = 0;
        std::set<std::string> mTypes;
        std::set<std::string> mPacks;
        std::set<std::string> mVariations;
        std::vector<std::string> mCharacteristics;
        bool mCountHere = false; // the job could not count: the message thread counts
    };
    CountRequest PrepareCounts();
    // derive runs the temporary tables' writes (on the model's connection, as derived changes).
    static CountResult RunCounts(Database& db, const CountRequest& request,
                                const std::function<int(const std::function<int()>&)>& derive);
    void ApplyCounts(const CountResult& result, bool characteristics);
    // One statement at a time on a connection of its own, on a thread of its own.
    class ConnectionJob;
    // The panes' values, read here or (onJob, with a message loop) on their job and handed over.
    void ReadPaneValues(bool refilter, bool onJob, std::function<void(bool read)> jobStep = {});
    // Copies the write-ahead log into the file on the panes' job, tried again while readers keep it.
    void BackfillLogSoon(int triesLeft);
    void ShuffleRows();
    void StartListRest();
    // RelistInPlace's query and rest, once its search may be read.
    void ReadListInPlace(std::function<void()> then);
    // ClearAllFilters' emptied search, panes and favourites button, without the list.
    void ClearFilterSelections();
    // The whole list's rows take the place of the first screen's (or, read in place, of the rows shown).
    void FinishListRows(std::vector<PresetRow> rows);
    // A pending search's text becomes the search text; a typed one is counted as the user's search.
    void AdoptPendingSearchText();
    void DropListRest();
    NavigationTexts GetNavigationTexts(const NavigationItem& item) const;
    NavigationTexts GetPlaylistTexts();
    // The first position of the previous (or next) group of filter values, as a step from the current.
    std::int32_t GetGroupStep(bool forward);
    // By preset, or through the groups of filter values in category navigation.
    void Step(bool forward, bool byPreset);
    void MakeRowCurrent(std::int32_t row);
    // Walks from start by direction (1 or -1) to the first row with a path.
    void SelectFirstRowWithPath(std::int32_t start, std::int32_t direction);
    // Hands a load result to the toolbar and loads what was prepared.
    void FinishPresetLoad(std::int32_t code);
    bool IsClaimHeld(int code, const std::string& previous, std::uint64_t timestamp) const;
    // The table's names that no link row uses; used: the keys in use, when read already; probe: the link
    // table is indexed by the linked value.
    static void DeleteOrphans(Database& db, const std::string& table, const std::string& linkColumn,
                              const std::string& linkTable, const std::string& extraCondition,
                              const std::set<std::int64_t>* used = nullptr, bool probe = false);
    // The names no preset or link uses, deleted on db (any thread: it reads no member).
    static void RemoveOrphanRows(Database& db);
    // A pack's folder or file (whole: with what it holds), from any thread.
    static void RemovePackFolder(const std::string& path, bool whole);
    // The presets' rows (and their links), a few statements for many presets, on db (any thread).
    static int DeletePresetRows(Database& db, const std::vector<std::int64_t>& keys);
    // DeletePresets on the deletion's job: the presets (key, file) are listed nowhere until its commit is
    // handed over; the unused names go in its transaction, then the files and the folders (path, whole).
    // Lists without them.
    // packs: the packs that hold them.
    void DeletePresetsOnJob(const std::vector<std::pair<std::int64_t, std::string>>& presets,
                            const std::set<std::int64_t>& packs, std::vector<std::pair<std::string, bool>> folders);
    // The deletion's job's commit (deleted, or refused) handed over: the presets leave the doomed keys.
    void FinishDeletion(const std::vector<std::int64_t>& keys, const std::set<std::int64_t>& packs, bool deleted);
    void PostDeletion(std::function<void(Database* db)> work);
    // The doomed keys as a JSON list, for json_each.
    std::string DoomedKeysJson() const;
    std::int64_t QueryKey(const std::string& query, const SqlValues& values);
    std::int64_t InsertPresetRow(const PresetDataId& id, std::int64_t type, std::int64_t designer, std::int64_t pack,
                                 std::int64_t variation, std::int64_t variation1, std::int64_t variation2,
                                 const std::string& storedPath, std::uint64_t time, bool hidden, bool fromFile);
    void UpdatePresetRow(std::int64_t key, const PresetDataId& id, std::int64_t type, std::int64_t designer,
                         std::int64_t pack, std::int64_t variation, std::int64_t variation1, std::int64_t variation2,
                         std::uint64_t time, bool hidden, const std::string& storedPath, bool fromFile);
    void WriteLinks(const PresetDataId& id, std::int64_t key);
    // Adds a walk's new presets a few statements per many rows; rows the same as addPresetFromFile's, one
    // by one in this order. A preset whose path has a row already, or whose names the walk's keys lack,
    // goes through addPresetFromFile after the others.
    void AddWalkedPresets(const std::vector<WalkedPreset>& presets, bool hidden);
    void LinkNames(const std::vector<std::string>& names, std::int64_t key, bool withTransaction, bool tags);
    void InsertNames(const char* table, const std::vector<std::string>& names);

    IPresetManager* mPresetManager;
    PresetBrowserModel mModel;
    std::array<std::atomic<bool>, 5> mControllerButtonsHeld{};
    PacksController mPacksController;
    SmartFilledController mTypesController;
    FilterCharacteristicsController mCharacteristicsController;
    SmartFilledController mVariationsController;
    FilterTagsController mTagsController;
    std::string mSearchText;
    // The last prepared list query: its text up to the order, the order, the bound values, the conditions
    // the panes' matching values combine and its row count; mRowsHeld when mModel.mRows holds its rows.
    struct ListQuery
    {
        std::string mSelect;
        std::string mOrder;
        std::string mRankOrder;    // the order of the catalogue that pages follow; empty: pages sort themselves
        std::string mRankedSelect; // the query over that order, up to its ORDER BY
        SqlValues mRankedValues;
        bool mRankLevels = false;                  // pages come per search rank
        SqlText mPaneFilter;                       // the presets the panes' selections admit; empty for all
        std::string mSearchFolded;                 // the search text as the index holds it
        bool mSearchIndexed = false;               // the search index narrows the search
        bool mSearchHeld = false;                  // the held texts narrow it instead (a short text)
        std::array<std::int64_t, 3> mLevelCounts{}; // rows per search rank, -1 until counted
        SqlValues mValues;
        FilterConditions mConditions;
        std::int64_t mCount = -1;
        bool mRowsHeld = false;
    } mListQuery;
    // The order temp.Result_Order holds, and the catalogue's change mark it was built at.
    struct ResultOrder
    {
        std::string mOrder;
        std::string mMark;
        // The presets' keys, ascending, and each one's rank: read from the order when a narrowed page
        // first needs them.
        std::vector<std::int64_t> mKeys;
        std::vector<std::int64_t> mRanks;
    } mResultOrder;
    // The changes since temp.Result_Order was read (at mFrom), up to mMark, that KeepOrderEdits admitted,
    // and the presets they changed.
    struct OrderEdits
    {
        std::string mFrom;
        std::string mMark;
        std::vector<std::int64_t> mKeys;
    } mOrderEdits;
    bool mFavoritesFirst = false;
    std::int32_t mPrimarySortKind = 6;
    bool mPrimarySortDescending = false;
    std::int32_t mSecondarySortKind = 2;
    bool mSecondarySortDescending = false;
    std::unique_ptr<PlaylistController> mPlaylistController;
    bool mPlaylistFileRead = false;
    std::string mDatabasePath;
    std::string mLibraryName;
    std::string mUserDataFolder;
    // The playlist controller's folder, for the scan's job: set before a scan starts.
    std::string mPlaylistFolder;
    bool mBrowserAttached = false;
    bool mRandomOrder = false;
    bool mUpdatingPresetList = false;
    bool mCategoryNavigation = false;
    PresetBrowser* mPresetBrowser = nullptr;
    BrowserToolbarPreset* mToolbar = nullptr;
    PlaylistComponent* mPlaylistsPane = nullptr;
    std::atomic<bool> mAsyncUpdate{false};
    std::future<void> mUpdateJob;
    std::atomic<bool> mPresetsChanged{false};
    std::atomic<bool> mCancelUpdate{false};
    std::string mLastUpdateCounter = "0";
    std::atomic<bool> mUpdateInProgress{false};
    std::int32_t mProductIndex;
    bool mIsEffectProduct;
    std::string mWaitedClaimValue; // the "DBUpdate" value this instance last saw while it waits
    bool mRereadFiles = false;     // the running scan reads every file again (after a rebuild)
    bool mFilterIndexTried = false;
    bool mLinksIndexed = false; // the link tables' indexes by linked value exist
    std::map<std::int64_t, std::int64_t> mLinkCounts; // characteristic key -> its links, at mLinkCountsMark
    std::string mLinkCountsMark;
    std::string mPresetGroupsMark; // the catalogue's mark temp.Preset_Groups was made at; empty: none
    bool mNameIndexesTried = false; // the message thread tried to make them
    std::atomic<bool> mNameIndexed{false}; // the presets' indexes by pack and by type exist
    // PrepareNameListsAhead's: the connection once handed over, the job while it opens and prepares it,
    // the model's connection's opening it belongs to, the statements gathered (non-null while gathering),
    // and the lists read, each with the connection's data version before it was read (any connection's
    // commit but its own moves it, and it writes nothing).
    struct KeptNameList
    {
        std::string mVersion;
        std::vector<std::string> mNames;
    };
    struct NameListsAhead
    {
        std::unique_ptr<Database> mDb;
        std::map<std::string, KeptNameList> mKept; // by statement and values
    };
    struct NameLists
    {
        std::unique_ptr<Database> mDb;
        std::future<NameListsAhead> mAhead;
        std::map<std::string, KeptNameList> mKept;
        std::uint64_t mOpening = 0;
        bool mWanted = false; // the browser opened: a connection that went is made again
        bool mPosted = false; // PrepareNameListsSoon's start is on the message queue
        // Set when the controller goes: the job stops before its next statement.
        std::shared_ptr<std::atomic<bool>> mCancel = std::make_shared<std::atomic<bool>>(false);
        std::vector<std::pair<std::string, SqlValues>>* mGathered = nullptr;
    } mNameLists;
    SearchTexts mSearchTexts;
    // The last FindHeldKeys answer per column: a keystroke's list query and counts ask it in every column,
    // its pages in the name's, comment's or tags' in turn.
    struct HeldFind
    {
        std::string mMark;
        std::string mFolded;
        std::vector<std::int64_t> mKeys;
    };
    std::array<HeldFind, SearchTexts::kAny + 1> mLastHeldFinds;
    // The counts' job, made on the first StartResultCounts; each list query and count takes the next
    // generation, and a job's counts of an earlier one are dropped.
    std::shared_ptr<ConnectionJob> mCountJob; // shared: its type is complete only where it is made
    std::uint64_t mCountGeneration = 0;
    bool mCountsPending = false;
    // False once the controller goes: counts still on their way to the message thread find it so.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::map<std::string, std::vector<std::int64_t>> mKeySets; // ReadKeySet's, by statement and catalogue mark
    CatalogueProblem mQueryProblem = CatalogueProblem::None; // what a failed list query reported
    // The claim could not be written (the file was locked): a "DBUpdate" of "0" then means that nobody
    // scanned, and the timer claims again.
    bool mClaimFailed = false;
    bool mScanAsynchronously = true; // as StartDatabaseUpdate was asked, for the scan after a rebuild
    // The searches' preparation and the order it read (mPreparedOrder), while it is written into
    // temp.Result_Order a slice at a time; each preparation and each drop takes the next generation, and
    // what the message queue still holds for an earlier one is ignored.
    std::unique_ptr<SearchPreparation> mPreparation;
    std::vector<std::unique_ptr<SearchPreparation>> mRetired; // dropped or done, their threads perhaps not ended
    std::string mPreparedOrder;
    struct OrderFill
    {
        bool mActive = false;
        std::string mOrder;
        std::string mMark;
        PreparedOrder mPrepared;
        std::size_t mWritten = 0;
    } mOrderFill;
    // Calls its tick once, a timer's delay after it was started. Owned here, so that a tick still waiting
    // goes with the controller.
    struct TickTimer : juce::Timer
    {
        std::function<void()> mTick;
        void timerCallback() override
        {
            stopTimer();
            // A copy: the tick may set the next one.
            if (const std::function<void()> tick = mTick)
                tick();
        }
    } mOrderSliceTimer; // writes the order's next slice a tick after the last
    TickTimer mBackfillTimer; // asks the panes' job again to copy the log into the file
    // The rest of a typed search's list while it is on its way; each list query and each rest takes the next
    // generation, and a rest of an earlier one is dropped.
    struct ListRest
    {
        bool mActive = false;
        std::uint64_t mGeneration = 0;
        std::function<void()> mThen; // called once the rest is in
    } mListRest;
    std::shared_ptr<ConnectionJob> mRowsJob; // made on the first rest
    // The panes' values' job, made on the first reading there; each reading of the values takes the next
    // generation, and a job's values of an earlier one are dropped. Counts applied since a job started keep
    // their matching sets when its values come.
    std::shared_ptr<ConnectionJob> mPanesJob;
    // Deletions' job, which runs each posted deletion in turn and whose end waits for them; the keys whose
    // rows it is deleting, the packs that hold them, and its deletions not handed over yet.
    std::shared_ptr<ConnectionJob> mDeletionJob;
    std::multiset<std::int64_t> mDoomedKeys;
    std::multiset<std::int64_t> mDoomedPacks;
    std::multiset<std::int64_t> mEmptiedPacks; // of those, the packs its commit leaves without presets
    // The next list's first screen, taken from the whole list held when a deletion started (set: taken once).
    bool mFirstScreenHeld = false;
    std::vector<PresetRow> mHeldFirstScreen;
    std::uint32_t mDeletionsPending = 0;
    std::uint64_t mPanesGeneration = 0;
    bool mPaneValuesPending = false;
    std::uint64_t mCountsApplied = 0;
    // GetKeptMenuPresets': the full menus' presets as of a mode, an instrument and a catalogue mark.
    struct KeptMenuPresets
    {
        std::int32_t mMode = 0;
        std::int32_t mInstrument = 0;
        std::string mMark;
        std::shared_ptr<const MenuPresetRows> mPresets;
        bool IsFor(std::int32_t mode, std::int32_t instrument) const
        {
            return mPresets && mMode == mode && mInstrument == instrument;
        }
    };
    std::mutex mKeptMenuPresetsLock;
    KeptMenuPresets mKeptMenuPresets; // under mKeptMenuPresetsLock
    std::uint64_t mPreparationGeneration = 0;
    std::uint64_t mStartTicket = 0; // the start PrepareSearchesSoon posted, while mStartPosted
    bool mStartPosted = false;
    bool mTypedSearchStartedJob = false; // the last keystroke's search started the job
    struct PendingSearch
    {
        std::string mText;
        std::function<void()> mAnswer; // null: none pending
        bool mTyped = true;            // the user's, not a list read again in place
    } mPendingSearch;
};

// The manager's browser controller, opening a deferred catalogue first; null without one.
PresetBrowserController* RequestBrowserController(IPresetManager* manager);
// The manager's browser controller when its catalogue is open already, else null: the editor's views look
// with this while they are built and bind when the catalogue opens (IListener::PresetBrowserOpened).
PresetBrowserController* PeekBrowserController(const IPresetManager* manager);
// True when the manager has a browser controller, or one to open on the first need.
bool CanReachBrowserController(const IPresetManager* manager);

} // namespace Velquin::JuceVelquinLib
