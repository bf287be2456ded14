// Loading a row or a file, stepping through the result rows and the filter values from the toolbar,
// the result list's events and the views' callbacks.
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// StepPreset only selects a row; the load itself is left to this timer. Starting a JUCE timer
// again under the same id begins its delay anew, so steps that follow each other within 10 ms lead
// to one timer call, not one each.
constexpr int kLoadTimer = 1;
constexpr int kLoadDelayMs = 10;
// juce::KeyPress::downKey and upKey.
constexpr std::int32_t kDownKey = 65576;
constexpr std::int32_t kUpKey = 65574;

// n mod count in [0, count) for any sign of n.
std::int32_t WrapRow(std::int64_t n, std::int64_t count)
{
    // In C++ the remainder takes the sign of n, hence the added count and the second remainder:
    // for n = -1 and count = 5, -1 becomes 4, and for n = 7, 2 becomes 7 and then 2 again. A count
    // of 0 would divide by zero, so callers must rule it out first.
    return static_cast<std::int32_t>(((n % count) + count) % count);
}

} // namespace

// ------------------------------------------------------------------------------------- loading

void PresetBrowserController::FinishPresetLoad(std::int32_t code)
{
    // The toolbar hears of each result code, failures included; only kPrepared goes on to the
    // second half of the load.
    if (mToolbar)
        mToolbar->OnPresetLoadResult(code);
    if (code == PresetLoader::kPrepared)
        mPresetManager->GetPresetLoader().LoadPreparedPreset();
}

// Makes a result row the selected preset and loads it. True means that the load was attempted: the
// loader's code goes to FinishPresetLoad and is not passed back. False means that nothing was
// loaded, though without a preset manager the model's selection has already moved.
bool PresetBrowserController::LoadPresetAtRow(std::int32_t row)
{
    // A program change may ask for a row past the first screen.
    if (row >= 0 && static_cast<std::size_t>(row) >= mModel.mRows.size())
        CompleteListRows();
    // Checked again after the list was completed, since the full list may still be too short for
    // the row; this also turns away negative rows before the cast to an unsigned index.
    if (row < 0 || static_cast<std::size_t>(row) >= mModel.mRows.size())
        return false;
    // A copy, not a reference: the calls below may change the model's rows while the id and path
    // are still needed.
    const PresetRow chosen = mModel.mRows[static_cast<std::size_t>(row)];
    if (chosen.mFilePath.empty())
        return false;
    // A row of instrument 0 is loaded from its path but does not become the model's selected
    // preset.
    if (chosen.mId.mInstrument != 0)
        mModel.SetSelectedPreset(chosen.mId, chosen.mFilePath, row);
    if (!mPresetManager)
        return false;
    // Begun before the loader is given the new preset, so that the undo step starts from the state
    // ahead of the load.
    mPresetManager->BeginPresetLoadUndo(0);
    if (mPresetBrowser)
        mPresetBrowser->SelectResultRow(row, true);
    FinishPresetLoad(
        mPresetManager->GetPresetLoader().InitPresetToLoad(0, chosen.mFilePath, mProductIndex, true, false));
    // Index -1 stands for no entry. While the playlist has a current entry, HandlePlaylistKey and
    // SelectNextPreset move through the playlist, not through the result rows.
    if (mPlaylistController)
        mPlaylistController->SelectEntry(-1, false, false);
    return true;
}

// Loads a file straight into a slot, without a result row. Slot 0 needs a path; another slot may
// be given an empty one, which skips the search on disk and reaches the loader empty.
bool PresetBrowserController::LoadPresetFile(std::int32_t slot, const std::string& path, bool checkAgainstFileSystem)
{
    if (slot == 0 && path.empty())
        return false;
    if (!mPresetManager)
        return false;
    // Refused before the playlist or the loader is touched, so a refused load leaves both as they
    // were.
    if (mPresetManager->IsPresetInfoEditing())
    {
        CLog::Log(LogChannel::kPreset, CLog::kWarning,
                  "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    if (slot == 0 && mPlaylistController)
        mPlaylistController->SelectEntry(-1, false, false);
    std::string file = path;
    // With an error code, status reports trouble without throwing. Only a definite not_found leads
    // to the presets root; a path that fails for another reason, such as missing permission, is
    // kept as given.
    std::error_code error;
    // A path that cannot be found as given is relative to the presets root; it begins with a separator.
    if (!file.empty() && fs::status(fs::u8path(file), error).type() == fs::file_type::not_found)
        file = GetPresetsRoot() + file;
    file = fs::u8path(file).u8string();
    FinishPresetLoad(
        mPresetManager->GetPresetLoader().InitPresetToLoad(slot, file, mProductIndex, checkAgainstFileSystem, false));
    return true;
}

// ------------------------------------------------------------------------------------- stepping

bool PresetBrowserController::IsPlaylistNavigationActive()
{
    // All three must hold: a playlist controller, a current entry in it and a list on show. When
    // the pane is folded, the toolbar steps go through the result rows even if an entry is still
    // current. Callers rely on true meaning that mPlaylistController is not null.
    return mPlaylistController && mPlaylistController->HasCurrentEntry() && mPlaylistsPane &&
           mPlaylistsPane->IsListShowing();
}

// True tells the caller that the key was used up. Unlike the toolbar steps, this asks only for a
// current entry, not for a list on show.
bool PresetBrowserController::HandlePlaylistKey(std::int32_t keyCode)
{
    if (!mPlaylistController || !mPlaylistController->HasCurrentEntry())
        return false;
    if (keyCode == kDownKey)
    {
        mPlaylistController->SelectNextEntry();
        return true;
    }
    if (keyCode == kUpKey)
    {
        mPlaylistController->SelectPreviousEntry();
        return true;
    }
    return false;
}

// Moves the selection by step and returns the texts to display, without starting a load. Step 0
// selects the current row again, which is how LeaveCategoryNavigation gets its texts back. In a
// playlist the returned pair is the playlist's name, then the entry's text.
PresetTexts PresetBrowserController::StepPreset(std::int32_t step)
{
    CompleteListRows();
    if (IsPlaylistNavigationActive())
    {
        if (step >= 1)
            mPlaylistController->SelectNextEntry();
        else if (step < 0)
            mPlaylistController->SelectPreviousEntry();
        // The hardware display shows the browsed entry: it follows the step.
        mPlaylistController->SetBrowsedEntry(mPlaylistController->GetCurrentEntryIndex());
        return {mPlaylistController->GetBrowsedPlaylistName(), mPlaylistController->GetBrowsedEntryText()};
    }
    bool dropped = false;
    // The start is the model's pending row if there is one, else the current preset's row, else
    // row 0. In the last case a step of 1 through several rows tries row 1 first, not row 0.
    std::int32_t current = mModel.FindPendingRow(dropped);
    if (current < 0)
        current = std::max(FindRowIndex(mModel.mCurrentPresetId, mModel.mCurrentRow), 0);
    const auto count = static_cast<std::int64_t>(mModel.mRows.size());
    // Must come before the loop, as WrapRow divides by count.
    if (count == 0)
        return {};
    PresetTexts texts;
    std::int32_t row = current;
    // Rows whose first text is empty are passed over, and count tries at most keep a list of
    // nothing but such rows from looping forever. From row 3 of 5 with step 1 the rows tried are
    // 4, 0, 1, 2, 3. With step 2 in a list of 4, from row 0, only rows 2 and 0 are reached. The
    // product is taken in 64 bits so that it cannot overflow.
    for (std::int64_t i = 1; i <= count; ++i)
    {
        row = WrapRow(current + static_cast<std::int64_t>(step) * i, count);
        texts = mModel.SelectRow(row);
        if (!texts.first.empty())
            break;
    }
    // The view is told once, after the walk, so it does not follow the rows passed over.
    if (mPresetBrowser)
        if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
            list->SelectRow(row);
    return texts;
}

// Turns what was browsed into a load: a playlist entry is selected at once, a result row waits for
// the timer.
void PresetBrowserController::LoadPendingRow()
{
    if (IsPlaylistNavigationActive())
    {
        mPlaylistController->SelectBrowsedEntry();
        return;
    }
    startTimer(kLoadTimer, kLoadDelayMs);
}

void PresetBrowserController::StepBackward(bool byPreset)
{
    Step(false, byPreset);
}

void PresetBrowserController::StepForward(bool byPreset)
{
    Step(true, byPreset);
}

// Chooses among four moves. Outside category navigation, or with byPreset, an arrow steps one
// entry of the playlist or one result row. Otherwise it moves to the neighbouring playlist or, in
// the filters, to the neighbouring group of values.
void PresetBrowserController::Step(bool forward, bool byPreset)
{
    const bool stepEntries = !mCategoryNavigation || byPreset;
    if (IsPlaylistNavigationActive())
    {
        if (stepEntries)
        {
            if (forward)
                mPlaylistController->SelectNextEntry();
            else
                mPlaylistController->SelectPreviousEntry();
            mPlaylistController->SetBrowsedEntry(mPlaylistController->GetCurrentEntryIndex());
        }
        else if (forward)
            mPlaylistController->BrowseNextPlaylist();
        else
            mPlaylistController->BrowsePreviousPlaylist();
        return;
    }
    if (stepEntries)
    {
        StepPreset(forward ? 1 : -1);
        startTimer(kLoadTimer, kLoadDelayMs);
        return;
    }
    // GetGroupStep gives 0 when there is no further group; the cursor then stays on its value.
    StepCategoryValue(GetGroupStep(forward));
}

// ------------------------------------------------------------------------------------- category navigation

std::vector<std::pair<SmartFilledController*, std::int32_t>> PresetBrowserController::GetActiveFilterControllers()
{
    std::vector<std::pair<SmartFilledController*, std::int32_t>> panes;
    // The order here is the order in which the navigation list runs through the panes. The number
    // marks a value's group, and GetGroupStep needs it to differ from pane to pane.
    const std::pair<SmartFilledController*, std::int32_t> all[] = {
        {&mVariationsController, 2}, {&mTypesController, 3}, {&mCharacteristicsController, 4}, {&mPacksController, 5}};
    for (const auto& pane : all)
        if (pane.first->mInUse)
            panes.push_back(pane);
    return panes;
}

// Flattens the values of the panes in use into one list and finds the cursor in it. current is 0
// both when no cursor was found and when the list is empty, so callers must check the list before
// they index it.
void PresetBrowserController::BuildNavigationList(std::vector<NavigationItem>& list, std::int32_t& current,
                                                  bool matchingOnly)
{
    current = 0;
    list.clear();
    for (const auto& [pane, group] : GetActiveFilterControllers())
        for (std::int32_t index : matchingOnly ? pane->GetMatchingIndices() : pane->GetSelectedIndices())
            list.push_back({pane, index, group});
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const SmartFilledController& pane = *list[i].mPane;
        // At or after the cursor, not equal to it, because the value under the cursor may no
        // longer be among the matching ones. With matching indices 2, 5 and 9 and a cursor of 4,
        // the value at 5 becomes current. With a cursor of 12 nothing in this pane fits, and the
        // search goes on to the next pane.
        if (pane.mCurrentIndex != -1 && list[i].mValueIndex >= pane.mCurrentIndex)
        {
            current = static_cast<std::int32_t>(i);
            return;
        }
    }
}

// The name is that of the pane's own cursor, not of item.mValueIndex, so the cursor has to be on
// the item before this is called. The third value tells whether the name is selected as a filter.
NavigationTexts PresetBrowserController::GetNavigationTexts(const NavigationItem& item) const
{
    const std::string name = item.mPane->GetCurrentName();
    return {name, item.mPane->mTitle, item.mPane->mSelected.count(name) != 0};
}

// Needs a playlist controller, so call it only after IsPlaylistNavigationActive was true. The
// entry's text comes first and the playlist's name second, the reverse of what StepPreset returns.
NavigationTexts PresetBrowserController::GetPlaylistTexts()
{
    return {mPlaylistController->GetBrowsedEntryText(), mPlaylistController->GetBrowsedPlaylistName(), false};
}

// Moves the filter cursor without applying the value; ApplyCategoryValue does that. In a playlist
// only the sign of step counts, and 0 just reads the texts.
NavigationTexts PresetBrowserController::StepCategoryValue(std::int32_t step)
{
    if (IsPlaylistNavigationActive())
    {
        if (step > 0)
            mPlaylistController->BrowseNextPlaylist();
        else if (step < 0)
            mPlaylistController->BrowsePreviousPlaylist();
        return GetPlaylistTexts();
    }
    std::vector<NavigationItem> list;
    std::int32_t current = 0;
    BuildNavigationList(list, current, true);
    if (list.empty())
        return {};
    // BuildNavigationList takes the first pane that has a fitting cursor, so an old one left in an
    // earlier pane would hide the new one.
    for (const NavigationItem& item : list)
        item.mPane->SetCurrentIndex(-1);
    // Folded before the target is opened: when both are in the same pane, the later call leaves it
    // open.
    list[static_cast<std::size_t>(current)].mPane->SetExpanded(false);
    const std::int64_t last = static_cast<std::int64_t>(list.size()) - 1;
    // Stops at the ends, where StepPreset wraps. With 4 values and the cursor at 2, a step of 5
    // gives 7 and is held at 3; a step of -10 gives 0.
    const auto target = static_cast<std::size_t>(std::clamp<std::int64_t>(std::int64_t{current} + step, 0, last));
    const NavigationItem& item = list[target];
    // Set before GetNavigationTexts, which reads the name from the cursor. The pane is opened
    // before the scroll, so that the scroll works with the opened view.
    item.mPane->SetCurrentIndex(item.mValueIndex);
    item.mPane->SetExpanded(true);
    ScrollToNavigationItem(item);
    return GetNavigationTexts(item);
}

// Toggles the value under the cursor as a filter and lists the presets again. With apply false it
// only reports the value and its state.
NavigationTexts PresetBrowserController::ApplyCategoryValue(bool apply)
{
    if (IsPlaylistNavigationActive())
    {
        mPlaylistController->SelectBrowsedEntry();
        return GetPlaylistTexts();
    }
    // The list the arrows walk, so that the value under the cursor is the one applied, selected or not.
    std::vector<NavigationItem> list;
    std::int32_t current = 0;
    BuildNavigationList(list, current, true);
    if (current < 0 || static_cast<std::size_t>(current) >= list.size())
        return {};
    const NavigationItem item = list[static_cast<std::size_t>(current)];
    NavigationTexts texts = GetNavigationTexts(item);
    if (!apply)
        return texts;
    SmartFilledController& pane = *item.mPane;
    // Types, variations and packs hold one choice at a time from here, while characteristics add
    // up. With type A selected, applying B clears A and turns B on; applying B again finds it
    // selected, skips the clearing and turns it off.
    const bool singleSelection = &pane == &mTypesController || &pane == &mVariationsController ||
                                 &pane == static_cast<SmartFilledController*>(&mPacksController);
    if (!texts.mFlag && singleSelection)
    {
        // The selection is emptied directly in the controller, so its view has to be filled again
        // to agree with it.
        pane.mSelected.clear();
        if (pane.mView)
            pane.mView->SetContent(pane.mValues, nullptr, true);
    }
    // ToggleCurrent works on the pane's cursor. The cursor is then put back on the item before the
    // list is updated, so that the next step starts from there.
    pane.ToggleCurrent();
    pane.SetCurrentIndex(item.mValueIndex);
    UpdatePresetList(true, true);
    // The texts were read before the toggle, so the flag is turned over by hand. Reading them
    // again could give another name if the update changed the pane's values.
    texts.mFlag = !texts.mFlag;
    return texts;
}

// The first call shows the value under the cursor; a call while already navigating goes back to
// the first value.
NavigationTexts PresetBrowserController::EnterCategoryNavigation()
{
    if (IsPlaylistNavigationActive())
    {
        mCategoryNavigation = true;
        mPlaylistController->SetBrowsedEntry(mPlaylistController->GetCurrentEntryIndex());
        return GetPlaylistTexts();
    }
    if (mCategoryNavigation)
    {
        std::vector<NavigationItem> list;
        std::int32_t current = 0;
        BuildNavigationList(list, current, true);
        // A step back by the whole size always passes the start and is clamped to it: with 7
        // values and the cursor at 4, 4 - 7 = -3 becomes 0.
        return StepCategoryValue(-static_cast<std::int32_t>(list.size()));
    }
    mCategoryNavigation = true;
    return StepCategoryValue(0);
}

// The flag is cleared first, so that further arrows step presets again. No load is started:
// StepPreset(0) only selects the row and gives its texts.
PresetTexts PresetBrowserController::LeaveCategoryNavigation()
{
    mCategoryNavigation = false;
    if (IsPlaylistNavigationActive())
        return mPlaylistController->GetCurrentPlaylistAndPresetNames();
    return StepPreset(0);
}

std::string PresetBrowserController::GetCategoryNavigationName()
{
    if (!mCategoryNavigation)
        return std::string();
    std::vector<NavigationItem> list;
    std::int32_t current = 0;
    BuildNavigationList(list, current, true);
    // An empty list comes back with current 0, which this turns away.
    if (current < 0 || static_cast<std::size_t>(current) >= list.size())
        return std::string();
    return GetNavigationTexts(list[static_cast<std::size_t>(current)]).mFirst;
}

// The distance from the cursor to the first value of the next or previous group, or 0 when there
// is none. For groups 2 2 3 3 3 5 with the cursor at index 3, forward gives 2 (index 5) and
// backward gives -3 (index 0).
std::int32_t PresetBrowserController::GetGroupStep(bool forward)
{
    std::vector<NavigationItem> list;
    std::int32_t current = 0;
    BuildNavigationList(list, current, true);
    const auto size = static_cast<std::int32_t>(list.size());
    if (current >= size)
        return 0;
    const std::int32_t group = list[static_cast<std::size_t>(current)].mGroup;
    auto groupAt = [&list](std::int32_t i) { return list[static_cast<std::size_t>(i)].mGroup; };
    if (forward)
    {
        for (std::int32_t i = current + 1; i < size; ++i)
            if (groupAt(i) != group)
                return i - current;
        return 0;
    }
    std::int32_t i = current - 1;
    while (i >= 0 && groupAt(i) == group)
        --i;
    if (i < 0)
        return 0; // the current group is the first
    const std::int32_t previous = groupAt(i);
    // The first loop stopped at the last value of the previous group; this one runs back past its
    // start, which may be index -1, and the + 1 below returns to the group's first value.
    while (i >= 0 && groupAt(i) == previous)
        --i;
    return (i + 1) - current;
}

void PresetBrowserController::ScrollToNavigationItem(const NavigationItem& item)
{
    if (!mPresetBrowser || !item.mPane || !item.mPane->mView)
        return;
    std::int32_t contentY = 0;
    if (!mPresetBrowser->GetFilterContentScreenY(contentY))
        return;
    const SmartFilledComponent& view = *item.mPane->mView;
    const auto height = static_cast<std::int32_t>(view.GetItemHeight() * view.GetScaleFactor());
    std::int32_t y = 0;
    // Without a position for the item, the top of its view is scrolled to.
    if (!view.GetItemY(item.mValueIndex, y))
        y = 0;
    // The difference of the two screen positions turns the offset within the view into one within
    // the filter content: an item at 40, in a view at 300 on the screen with the content at 250,
    // lies at 90.
    y += view.GetScreenY() - contentY;
    mPresetBrowser->AutoScrollFilters(-view.GetX(), y - view.GetY(), 2 * height, 10000);
}

// ------------------------------------------------------------------------------------- result navigation

void PresetBrowserController::MakeRowCurrent(std::int32_t row)
{
    // The row is not checked here; the caller must pass one inside mRows.
    const PresetRow& chosen = mModel.mRows[static_cast<std::size_t>(row)];
    mModel.SetSelectedPreset(chosen.mId, chosen.mFilePath, row);
}

void PresetBrowserController::SelectRowFrom(std::int32_t start)
{
    SelectFirstRowWithPath(start, 1);
}

void PresetBrowserController::SelectRowBackFrom(std::int32_t start)
{
    SelectFirstRowWithPath(start, -1);
}

// Walks from start in one direction and does not wrap. Rows without a file path are passed over. A
// start outside the list, or a walk that runs off its end, leaves the selection as it was.
void PresetBrowserController::SelectFirstRowWithPath(std::int32_t start, std::int32_t direction)
{
    CompleteListRows();
    const auto count = static_cast<std::int32_t>(mModel.mRows.size());
    for (std::int32_t row = start; row >= 0 && row < count; row += direction)
    {
        const PresetRow& candidate = mModel.mRows[static_cast<std::size_t>(row)];
        if (candidate.mFilePath.empty())
            continue;
        // A row of product 0 ends the walk without a selection.
        if (candidate.mId.mInstrument != 0)
            MakeRowCurrent(row);
        return;
    }
}

// Returns a result row, or -1 when the playlist took the step or the last row was already current.
// Unlike StepPreset, this does not wrap.
std::int32_t PresetBrowserController::SelectNextPreset()
{
    if (mPlaylistController && mPlaylistController->HasCurrentEntry())
    {
        mPlaylistController->SelectNextEntry();
        return -1;
    }
    CompleteListRows();
    const auto count = static_cast<std::int32_t>(mModel.mRows.size());
    if (mModel.mCurrentPresetId.mName.empty() && count > 0)
    {
        SelectRowFrom(0);
        return 0;
    }
    const std::int32_t row = FindRowIndex(mModel.mCurrentPresetId, mModel.mCurrentRow);
    if (row >= 0)
    {
        if (row == count - 1)
            return -1;
        SelectRowFrom(row + 1);
        // Read back from the model, because the walk may have passed over rows without a path and
        // ended beyond row + 1.
        return mModel.mCurrentRow;
    }
    if (count == 0)
        return -1;
    // The current preset is not among the listed rows, as after a change of filters, so the walk
    // starts at the top.
    SelectRowFrom(0);
    return 0;
}

std::int32_t PresetBrowserController::SelectPreviousPreset()
{
    CompleteListRows();
    const auto count = static_cast<std::int32_t>(mModel.mRows.size());
    if (mModel.mCurrentPresetId.mName.empty() && count > 0)
    {
        SelectRowBackFrom(0);
        return 0;
    }
    if (mPlaylistController && mPlaylistController->HasCurrentEntry())
    {
        mPlaylistController->SelectPreviousEntry();
        return -1;
    }
    const std::int32_t row = FindRowIndex(mModel.mCurrentPresetId, mModel.mCurrentRow);
    if (row > 0 && row < count)
    {
        SelectRowBackFrom(row - 1);
        return mModel.mCurrentRow;
    }
    // There is nothing before the first row and nothing in an empty list; what remains is a
    // current preset that is not listed.
    if (row == 0 || count == 0)
        return -1;
    SelectRowBackFrom(0);
    return 0;
}

// ------------------------------------------------------------------------------------- events and callbacks

void PresetBrowserController::OnRowClicked(std::int32_t row, std::int32_t)
{
    LoadPresetAtRow(row);
    if (!mPresetManager)
        return;
    mPresetManager->IncrementStatistic("Preset", "Clicked");
    // Must follow the load, which makes the clicked row the current preset whose label is read
    // here.
    mPresetManager->IncrementStatistic("Preset", "[Clicked] " + mModel.mCurrentPresetId.GetDisplayLabel());
}

void PresetBrowserController::OnSelectionChanged(std::int32_t value)
{
    if (mPresetBrowser)
        mPresetBrowser->OnResultSelectionChanged(value);
}

void PresetBrowserController::OnSearchTextChanged()
{
    SearchBarView* bar = mPresetBrowser ? mPresetBrowser->GetSearchBar() : nullptr;
    TypeSearchText(bar ? bar->GetSearchText() : std::string(), [this] {
        ListResultsPaged();
        if (mPresetBrowser)
            if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
                list->SelectRow(0);
    });
}

void PresetBrowserController::ClearAllFiltersPaged()
{
    ClearFilterSelections();
    // The selection is restored in the callback because the rows are listed in pages. The scroll
    // comes last, so the list ends at its top even if selecting the row moved it.
    ListResultsPaged([this] {
        if (!mPresetBrowser)
            return;
        mPresetBrowser->SelectResultRow(mModel.mCurrentRow, true);
        if (PresetBrowserResultList* list = mPresetBrowser->GetResultList())
            list->ScrollToRow(0);
    });
}

void PresetBrowserController::ListOnlyTypesPaged(const std::vector<std::string>& types)
{
    ClearFilterSelections();
    // With no types given, the filters are just cleared and the presets listed without them.
    if (!types.empty())
        mTypesController.SetSelectedItems(types, false);
    ListResultsPaged();
}

void PresetBrowserController::OnClearAllFilters()
{
    ClearAllFiltersPaged();
    FoldPlaylistsPane();
}

// A pane without an expander is left alone, since the user could not open it again. Hiding the
// list also bears on IsPlaylistNavigationActive, which asks whether it is showing.
void PresetBrowserController::FoldPlaylistsPane()
{
    if (mPlaylistsPane && mPlaylistsPane->HasExpander())
    {
        mPlaylistsPane->SetExpanderOpen(false);
        mPlaylistsPane->SetListVisible(false);
    }
}

void PresetBrowserController::SyncSearchBarTokens()
{
    SearchBarView* bar = mPresetBrowser ? mPresetBrowser->GetSearchBar() : nullptr;
    FilterTokenList* tokens = bar ? bar->GetFilterTokens() : nullptr;
    if (!tokens)
        return;
    tokens->SyncWithPane(mTypesController.mView, FilterType::Type);
    if (mVariationsController.mInUse)
        tokens->SyncWithPane(mVariationsController.mView, FilterType::Instrument);
    tokens->SyncWithPane(mCharacteristicsController.mView, FilterType::Style);
    // One pane holds both kinds of pack, so it is matched against the tokens twice, once for each
    // kind.
    tokens->SyncWithPane(mPacksController.mView, FilterType::Bank);
    tokens->SyncWithPane(mPacksController.mView, FilterType::UserBank);
}

std::vector<std::string> PresetBrowserController::SearchFilterValues(FilterType kind, const std::string& text)
{
    const std::string table = FilterTypeToTable(kind);
    // A table name cannot be bound as a parameter, so it comes from the filter kind, while the
    // typed text is bound. Both sides of LIKE are folded, so they compare alike. SQLite knows a
    // custom function only on the connection it was registered on, so the query has to run on one
    // that has the folding function.
    std::string query = "SELECT DISTINCT name FROM " + table + " WHERE (" + kFoldFunctionName + "(" + table +
                        ".name) LIKE '%' || ? || '%')";
    SqlValues values{FoldForSearch(text)};
    const SmartFilledController* pane = nullptr;
    switch (kind)
    {
    case FilterType::Instrument:
        // One placeholder for each id, so three ids give (?,?,?). The ids are appended in the same
        // order after the search text, which fills the first placeholder. Without ids SQLite
        // accepts the empty list and matches nothing.
        query += " AND Variations.instrument_id IN (";
        for (std::size_t i = 0; i < mModel.mInstrumentKeyIds.size(); ++i)
        {
            query += i == 0 ? "?" : ",?";
            values.emplace_back(std::int64_t{std::strtoll(mModel.mInstrumentKeyIds[i].c_str(), nullptr, 10)});
        }
        query += ")";
        break;
    case FilterType::Type: pane = &mTypesController; break;
    case FilterType::Style: pane = &mCharacteristicsController; break;
    case FilterType::UserBank:
    case FilterType::Bank:
        query += " AND factory = 0";
        pane = &mPacksController;
        break;
    }
    std::vector<std::string> found;
    mModel.GetDatabase().execute(query, values, StringListCallback, &found);
    std::vector<std::string> names;
    const std::size_t columns = kind == FilterType::UserBank || kind == FilterType::Bank ? 2 : 3;
    for (const std::string& name : found)
    {
        // Counts the names kept, not those found, so names the pane does not list take up no
        // place.
        if (names.size() == columns)
            break;
        // Instruments have no pane list to keep them by.
        const bool listed = pane && std::find(pane->mValues.begin(), pane->mValues.end(), name) != pane->mValues.end();
        // The host instrument product keeps each name found; other products keep only what their
        // pane lists. For instruments there is no pane, so outside the host product the result is
        // empty.
        if (mProductIndex == kHostInstrumentProduct || listed)
            names.push_back(name);
    }
    return names;
}

void PresetBrowserController::OnToolbarStep(IPresetManager& manager, bool next, float value)
{
    // Called from a control's callback inside JUCE's loop: nothing may escape.
    try
    {
        auto* browser = dynamic_cast<PresetBrowserController*>(&manager.GetPresetBrowserController());
        if (!browser)
            return;
        // Next gives way while button 1, 2 or 3 is held, previous while 0, 2 or 3 is; the button
        // of the opposite direction does not block a step.
        for (std::size_t button : {next ? std::size_t{1} : std::size_t{0}, std::size_t{2}, std::size_t{3}})
            if (browser->IsControllerButtonHeld(button))
                return;
        if (manager.IsMidiLearnOn() || !browser->mToolbar)
            return;
        if (next)
            browser->mToolbar->OnNextPreset(value);
        else
            browser->mToolbar->OnPreviousPreset(value);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, next ? "Next" : "Previous", " preset: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
