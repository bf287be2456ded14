// Loading rows and files through the preset loader, stepping through the result rows and the filter
// values from the toolbar, the result list's events, and the views attached through their interfaces.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"

#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <map>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using Names = std::vector<std::string>;

// Drives a PresetBrowserController over four preset files on disk and checks what it loads, lists
// and tells its views. The fixture hands the controller to the preset manager, which owns it from
// then on, and keeps a raw pointer for the tests. A row click or a path loads at once, while a
// step moves a pending row that timer 1 loads later. The pane controllers hold the chosen filter
// values, and a list query turns them into rows. The fake views note what reaches them as plain
// values and text, so tests can compare both content and order.
class NavigationManager : public VelquinTest::TestPresetManager
{
public:
    bool IsMidiLearnOn() const override { return midiLearn; }
    bool midiLearn = false;
};

// Keeps the last state the controller gave the pane, for tests to read, and answers geometry
// questions with fixed numbers so that scroll positions can be worked out by hand.
class FakePane : public SmartFilledComponent
{
public:
    void SetFilterController(SmartFilledController* controller) override { mController = controller; }
    SmartFilledController* GetFilterController() const override { return mController; }
    // The selection is read from the linked controller, so the fake has no second copy that could
    // disagree with it. Unlinked, it is empty.
    std::vector<std::string> GetSelectedNames() const override
    {
        return mController ? mController->GetSelectedItems() : std::vector<std::string>();
    }
    bool IsValueButtonDisabled(const std::string& name) const override { return mDisabled.count(name) != 0; }
    // A null set means that no value is marked, and the marks of the call before are dropped, not
    // merged.
    void SetContent(const std::vector<std::string>& values, const std::set<std::string>* selected, bool) override
    {
        mContent = values;
        mContentSelected = selected ? *selected : std::set<std::string>();
        ++mContentCount;
    }
    void SetGreyedOut(bool greyedOut) override { mGreyedOut = greyedOut; }
    bool IsEnabled() const override { return true; }
    void SetParentVisible(bool visible) override { mParentVisible = visible; }
    void OpenOrClose(bool open) override { mOpen = open; }
    void SetVisible(bool visible) override { mVisible = visible; }
    // A name that no preset in these tests uses as its pack, so a path containing it shows that
    // the pane was asked.
    std::string GetDefaultSelected() const override { return "Default Pack"; }
    float GetItemHeight() const override { return 20.0f; }
    float GetScaleFactor() const override { return 1.5f; }
    // Values lie 30 apart, so index 2 gives y = 60. A negative index reports failure, though y has
    // been written by then.
    bool GetItemY(std::int32_t valueIndex, std::int32_t& y) const override
    {
        y = 30 * valueIndex;
        return valueIndex >= 0;
    }
    std::int32_t GetX() const override { return 4; }
    std::int32_t GetY() const override { return 100; }
    std::int32_t GetScreenY() const override { return 500; }

    SmartFilledController* mController = nullptr;
    Names mContent;
    std::set<std::string> mContentSelected;
    int mContentCount = 0;
    bool mGreyedOut = false;
    bool mParentVisible = true;
    bool mOpen = false;
    bool mVisible = false;
    std::set<std::string> mDisabled;
};

// The bar is a shell, but the token list inside it is the real one, working on the controller
// under test.
class FakeSearchBar : public SearchBarView
{
public:
    explicit FakeSearchBar(PresetBrowserController* controller) : mTokens(controller) {}
    std::string GetSearchText() const override { return {}; }
    void ClearText() override {}
    void ClearProposals() override {}
    FilterTokenList* GetFilterTokens() override { return &mTokens; }
    FilterTokenList mTokens;
};

// The browser view, its result list and header: records what the controller asks of them.
class FakeBrowserView : public PresetBrowser, public PresetBrowserResultList, public PresetBrowserResultListHeader
{
public:
    void SelectResultRow(std::int32_t row, bool) override { mCalls.push_back("select result " + std::to_string(row)); }
    // Stores the names shown and adds nothing to mCalls, so the call lists compared in the tests
    // have no entry for a refresh of the rows.
    void UpdateResultRows(const std::vector<PresetRow>& rows) override
    {
        mRows.clear();
        for (const PresetRow& row : rows)
            mRows.push_back(row.mId.mName);
    }
    void SelectCurrentPresetRow() override { mCalls.push_back("select current"); }
    void OnResultSelectionChanged(std::int32_t value) override
    {
        mCalls.push_back("selection changed " + std::to_string(value));
    }
    // One object plays the view, the list and the header, so their calls land in a single list in
    // the order they were made.
    PresetBrowserResultList* GetResultList() override { return this; }
    PresetBrowserResultListHeader* GetResultListHeader() override { return this; }
    SearchBarView* GetSearchBar() override { return mSearchBar; }
    // A pane exists once a test has named it in mPanes. A std::map does not move its elements, so
    // the pointers given out stay valid when further panes are added.
    SmartFilledComponent* FindFilterPane(const std::string& name) override
    {
        const auto it = mPanes.find(name);
        return it == mPanes.end() ? nullptr : &it->second;
    }
    PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t& y) const override
    {
        y = 380;
        return true;
    }
    void AutoScrollFilters(std::int32_t x, std::int32_t y, std::int32_t border, std::int32_t speed) override
    {
        mCalls.push_back("scroll filters " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(border) + " " + std::to_string(speed));
    }
    // The result list.
    void SelectRow(std::int32_t row) override { mCalls.push_back("list select " + std::to_string(row)); }
    void ScrollToRow(std::int32_t row) override { mCalls.push_back("list scroll " + std::to_string(row)); }
    // The marks apart from the calls: a mark repaints one row and keeps the rows shown.
    void SetRowFavorite(std::int32_t row, bool favorite) override
    {
        mMarks.push_back(std::to_string(row) + (favorite ? " on" : " off"));
    }
    // The header.
    void SwitchOffFavorites() override { mCalls.push_back("favorites off"); }

    std::map<std::string, FakePane> mPanes;
    SearchBarView* mSearchBar = nullptr;
    Names mRows;
    Names mCalls;
    Names mMarks;
};

// std::to_string writes a float with six decimals, which is why the tests expect "next 1.000000".
class FakeToolbar : public BrowserToolbarPreset
{
public:
    void OnPresetLoadResult(std::int32_t code) override { mCalls.push_back("result " + std::to_string(code)); }
    bool IsPopupShowing() const override { return false; }
    void OnNextPreset(float value) override { mCalls.push_back("next " + std::to_string(value)); }
    void OnPreviousPreset(float value) override { mCalls.push_back("previous " + std::to_string(value)); }
    Names mCalls;
};

// What sets one test preset apart from another: type and styles decide which filters list it, and
// the gain shows after a load which file was read.
struct Entry
{
    std::string mName;
    std::string mType;
    std::vector<std::string> mStyles;
    float mGain;
};

// Four presets of one pack, listed by name: A and B are bass sounds, C a lead, D a pad.
const std::vector<Entry> kEntries = {
    {"A", "Bass", {"Dark"}, 0.1f},
    {"B", "Bass", {"Dark", "Acid"}, 0.2f},
    {"C", "Lead", {"Acid"}, 0.3f},
    {"D", "Pad", {"Soft"}, 0.4f},
};

class PresetBrowserNavigationTest : public PresetRootFixture
{
protected:
    PresetBrowserNavigationTest()
        : PresetRootFixture("database error\npreset warning\ninit error\n")
    {
        // Gain is the one parameter the presets carry, so its value after a load tells which
        // preset took effect.
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->AddAllVariations();
        for (const Entry& entry : kEntries)
        {
            // MakeId fills in a complete id; type, styles and tags are then replaced so that the
            // filters see just what the entry says.
            PresetDataId id = MakeId("Factory", entry.mName);
            id.mType = entry.mType;
            id.mCharacteristics = entry.mStyles;
            id.mTags.clear();
            PresetData preset;
            preset.mId = id;
            preset.mValues["Gain"] = entry.mGain;
            const std::string dir = ProductFolder() + "/Factory/Factory";
            fs::create_directories(dir);
            const std::string path = dir + "/" + entry.mName;
            // The catalogue row is enough to list a preset, but loading reads the file, so both
            // are made. EXPECT is used because the ASSERT macros return from the function, which a
            // constructor does not allow.
            EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0);
        }
        // Comes after the loop so that the panes and the first list are filled from a catalogue
        // that already holds the four presets.
        mController->SetUpFilterPanes();
        mController->UpdatePresetList(true, true);
    }

    PresetBrowserModel& Model() { return mController->GetModel(); }
    float Gain() { return mManager.Wrapper().Value("Gain"); }
    // Gives -1 for a name the pane does not list, the same number the tests pass to
    // SetCurrentIndex to leave a pane without a current value.
    std::int32_t IndexOf(const SmartFilledController& pane, const std::string& name)
    {
        const auto it = std::find(pane.mValues.begin(), pane.mValues.end(), name);
        return it == pane.mValues.end() ? -1 : static_cast<std::int32_t>(it - pane.mValues.begin());
    }
    Names Listed()
    {
        Names names;
        for (const PresetRow& row : Model().mRows)
            names.push_back(row.mId.mName);
        return names;
    }
    // Makes a row current in the model without loading its file, so the manager's current preset
    // stays as it was. It also drops a pending row, so the next step starts from the row given
    // here. The row must exist, as the index is not checked.
    void MakeCurrent(std::int32_t row)
    {
        const PresetRow& chosen = Model().mRows[static_cast<std::size_t>(row)];
        Model().SetSelectedPreset(chosen.mId, chosen.mFilePath, row);
    }

    NavigationManager mManager;
    PresetBrowserController* mController = nullptr;
    FakeBrowserView mView;
    FakeToolbar mToolbar;
};

TEST_F(PresetBrowserNavigationTest, LoadPresetAtRowLoadsTheRowThroughThePresetManager)
{
    ASSERT_EQ(Listed(), (Names{"A", "B", "C", "D"}));
    mController->SetToolbar(&mToolbar);
    mController->SetPresetBrowser(&mView);
    // Drops the hooks recorded during setup, so that entry 0 below is the first thing the load
    // itself does.
    mManager.hooks.clear();

    // Row 2 is C with gain 0.3. The manager, the model, the toolbar and the view must agree on it
    // afterwards, and the undo step must begin before the other hooks.
    EXPECT_TRUE(mController->LoadPresetAtRow(2));
    EXPECT_EQ("C", mManager.Current().mId.mName);
    EXPECT_FLOAT_EQ(0.3f, Gain());
    EXPECT_EQ(2, Model().mCurrentRow);
    EXPECT_EQ("C", Model().mCurrentPresetId.mName);
    EXPECT_EQ("begin undo 0", mManager.hooks.at(0));
    EXPECT_EQ(Names{"result 0"}, mToolbar.mCalls);
    EXPECT_EQ(Names{"select result 2"}, mView.mCalls);
    EXPECT_EQ(mManager.GetPresetLoader().mLastLoadedPath, Model().mRows[2].mFilePath);

    // Outside the rows, or a row without a file: nothing loads.
    Model().mRows[1].mFilePath.clear();
    // -1 and 4 lie just outside the four rows, and row 1 had its path emptied above.
    for (std::int32_t row : {-1, 4, 1})
        EXPECT_FALSE(mController->LoadPresetAtRow(row)) << row;
    EXPECT_EQ("C", mManager.Current().mId.mName);

    // A row whose file went away: the toolbar hears the code, the current preset stays.
    fs::remove(Model().mRows[3].mFilePath);
    // True says that a load was tried, not that it worked: the failure travels as code 1 to the
    // toolbar.
    EXPECT_TRUE(mController->LoadPresetAtRow(3));
    EXPECT_EQ((Names{"result 0", "result 1"}), mToolbar.mCalls);
    EXPECT_EQ("C", mManager.Current().mId.mName);
}

TEST_F(PresetBrowserNavigationTest, StepPresetWrapsWithATrueModuloAndSkipsRowsWithoutProduct)
{
    struct Case
    {
        std::int32_t mCurrent;
        std::int32_t mStep;
        std::int32_t mPending;
    };
    // The target is current plus step, modulo the four rows, brought into 0 to 3. From 0 by -6,
    // C++ gives -6 % 4 = -2, and adding 4 makes row 2. From 1 by -5 the sum is -4, which is row 0,
    // and 2 + 9 = 11 ends on row 3.
    const Case cases[] = {
        {3, 1, 0}, {0, -1, 3}, {1, 1, 2}, {0, -6, 2}, {1, -5, 0}, {2, 9, 3}, {2, 0, 2},
    };
    mController->SetPresetBrowser(&mView);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mCurrent) + " step " + std::to_string(c.mStep));
        MakeCurrent(c.mCurrent);
        // The texts are the product name first and the preset name second; the view's list is told
        // to select the row as well.
        const PresetTexts texts = mController->StepPreset(c.mStep);
        EXPECT_EQ(c.mPending, Model().mPendingRow);
        EXPECT_EQ(kEntries[static_cast<std::size_t>(c.mPending)].mName, texts.second);
        EXPECT_EQ(GetProductName(GetCurrentProductIndex()), texts.first);
        EXPECT_EQ("list select " + std::to_string(c.mPending), mView.mCalls.back());
    }
    // A pending row is where the next step starts; nothing is loaded by stepping.
    MakeCurrent(0);
    // From row 0 the first step leaves row 1 pending and the second goes on to 2. Starting from
    // the current row each time, it would stay at 1.
    mController->StepPreset(1);
    mController->StepPreset(1);
    EXPECT_EQ(2, Model().mPendingRow);
    EXPECT_EQ("", mManager.Current().mId.mName);

    // A row without a product name is skipped; with none named, one full turn ends on the start.
    MakeCurrent(0);
    // Product 0 has no name, so the step from A passes over B and ends on C.
    Model().mRows[1].mId.mInstrument = 0;
    EXPECT_EQ("C", mController->StepPreset(1).second);
    for (PresetRow& row : Model().mRows)
        row.mId.mInstrument = 0;
    // The step before left C pending; without this reset the full turn would start and end there
    // instead of on A.
    Model().mPendingRow = -1;
    EXPECT_EQ(PresetTexts("", "A"), mController->StepPreset(1));
    EXPECT_EQ(0, Model().mPendingRow);

    // Without rows there is no count to take a modulo by, so the texts come back empty.
    Model().ClearRows();
    EXPECT_EQ(PresetTexts(), mController->StepPreset(1));
}

TEST_F(PresetBrowserNavigationTest, APendingRowSurvivesAListRefreshOrIsRefusedWhenItsPresetLeftTheList)
{
    mController->SetPresetBrowser(&mView);
    MakeCurrent(0);
    // The true is the one argument that differs from the forward calls below, and it turns A B C D
    // into D C B A.
    const auto reversed = [&] { mController->filterPresetList("", false, 1, true, 0, false); };

    // The step goes on from where the pending preset moved to.
    EXPECT_EQ("B", mController->StepPreset(1).second);
    reversed();
    ASSERT_EQ(Listed(), (Names{"D", "C", "B", "A"}));
    EXPECT_EQ("A", mController->StepPreset(1).second);

    // Asked for before the refresh, loaded after it: the preset asked for, at its new row.
    mController->filterPresetList("", false, 1, false, 0, false);
    // A is pending and back at row 0, so two steps lead to C at row 2. The reversal then moves C
    // to row 1, where the load must find it.
    EXPECT_EQ("C", mController->StepPreset(2).second);
    reversed();
    // The timer is called by hand, so the load happens at this point without waiting for the
    // message loop.
    mController->timerCallback(1);
    EXPECT_EQ("C", mManager.Current().mId.mName);
    EXPECT_EQ(1, Model().mCurrentRow);

    // A refresh that drops the preset asked for: nothing loads, and the list shows the current preset.
    EXPECT_EQ("B", mController->StepPreset(1).second);
    mView.mCalls.clear();
    // The search text leaves A alone, so the pending B has no row any more. Taking its old index
    // or the nearest row would load a preset nobody asked for.
    mController->filterPresetList("A", false, 1, false, 0, false);
    ASSERT_EQ(Listed(), Names{"A"});
    mController->timerCallback(1);
    EXPECT_EQ("C", mManager.Current().mId.mName);
    EXPECT_EQ(Names{"select current"}, mView.mCalls);
    // Starts as true to prove that the call writes it. The refusal above already cleared the
    // pending row, so there is nothing left to report as dropped.
    bool dropped = true;
    EXPECT_EQ(-1, Model().FindPendingRow(dropped));
    EXPECT_FALSE(dropped);
}

// A star clicked with favourites first: the view keeps its rows while the list is read again, a row clicked
// meanwhile is the one shown, and once the rows are in the view takes them and marks the current preset.
TEST_F(PresetBrowserNavigationTest, AStarClickedKeepsTheRowsShownUntilTheListIsReadAgain)
{
    // The rows and the counts are completed while messages are dispatched, so both conditions are
    // polled through the message loop, for at most twenty seconds.
    const auto settled = [&] {
        return VelquinTest::DispatchUntil(
            [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
            std::chrono::seconds(20));
    };
    mController->SetPresetBrowser(&mView);
    mController->OnFavoritesFirstChanged(true);
    ASSERT_TRUE(settled());
    ASSERT_EQ(mView.mRows, (Names{"A", "B", "C", "D"}));
    mView.mCalls.clear();
    // Stars D. The new order puts it first, but until the list has been read again both the view
    // and the model must go on showing it at row 3.
    mController->OnFavoriteToggled(3, true);
    EXPECT_EQ(mView.mRows, (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(Listed(), (Names{"A", "B", "C", "D"}));
    EXPECT_TRUE(mView.mCalls.empty());
    // The click refers to the rows on screen, where row 3 is still D. If the model had changed its
    // rows ahead of the view, another preset would load.
    mController->OnRowClicked(3, 1);
    EXPECT_EQ("D", mManager.Current().mId.mName);
    mView.mCalls.clear();
    ASSERT_TRUE(settled());
    // D leads as the one favourite, and the others keep their order by name.
    EXPECT_EQ(mView.mRows, (Names{"D", "A", "B", "C"}));
    EXPECT_EQ(Listed(), mView.mRows);
    ASSERT_FALSE(mView.mCalls.empty());
    EXPECT_EQ(mView.mCalls.back(), "select current");
}

TEST_F(PresetBrowserNavigationTest, StepForwardLoadsTheNextRowOnTimerOneAndQuickStepsLoadOnce)
{
    MakeCurrent(0);
    // True steps through presets; with false the same call moves between category groups, as the
    // category test does.
    mController->StepForward(true);
    mController->StepForward(true);
    EXPECT_EQ("", mManager.Current().mId.mName); // not before the timer
    // Waits until the timer has stopped instead of sleeping for a fixed time. Both steps came
    // before it fired, so the one load goes from row 0 straight to row 2.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->isTimerRunning(1); },
                                           std::chrono::milliseconds(2000)));
    EXPECT_EQ("C", mManager.Current().mId.mName);
    EXPECT_FLOAT_EQ(0.3f, Gain());
    EXPECT_EQ(2, Model().mCurrentRow);
    // Loading uses up the pending row, so the step back below starts from the current row 2 and
    // reaches B.
    EXPECT_EQ(-1, Model().mPendingRow);

    mController->StepBackward(true);
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->isTimerRunning(1); },
                                           std::chrono::milliseconds(2000)));
    EXPECT_EQ("B", mManager.Current().mId.mName);
    EXPECT_FLOAT_EQ(0.2f, Gain());
}

TEST_F(PresetBrowserNavigationTest, NextAndPreviousStopAtTheEndsAndSkipRowsWithoutFile)
{
    MakeCurrent(3);
    // These calls stop at the last row and answer -1, where StepPreset would wrap round to the
    // first.
    EXPECT_EQ(-1, mController->SelectNextPreset());
    EXPECT_EQ(3, Model().mCurrentRow);
    EXPECT_EQ(2, mController->SelectPreviousPreset());
    MakeCurrent(0);
    EXPECT_EQ(-1, mController->SelectPreviousPreset());
    EXPECT_EQ(0, Model().mCurrentRow);

    // With B's path emptied, the walk goes from 0 to 2 and, coming back, from 2 to 0.
    Model().mRows[1].mFilePath.clear();
    EXPECT_EQ(2, mController->SelectNextPreset());
    EXPECT_EQ("C", Model().mCurrentPresetId.mName);
    EXPECT_EQ(0, mController->SelectPreviousPreset());

    // A current preset that is not listed: next takes the first row with a path.
    Model().mCurrentPresetId = PresetDataId("Factory", "Elsewhere", "", "");
    // A and B have no path by now, which leaves C as the first row that can be taken.
    Model().mRows[0].mFilePath.clear();
    EXPECT_EQ(0, mController->SelectNextPreset());
    EXPECT_EQ("C", Model().mCurrentPresetId.mName);

    // A row of product 0 ends the walk without a selection.
    MakeCurrent(2);
    // D still has its file, so it is the product number and not a missing path that ends this
    // walk.
    Model().mRows[3].mId.mInstrument = 0;
    EXPECT_EQ(2, mController->SelectNextPreset());
    EXPECT_EQ("C", Model().mCurrentPresetId.mName);
}

TEST_F(PresetBrowserNavigationTest, CategoryNavigationStepsThroughValuesAndGroups)
{
    // Groups [instruments: a, b; types: c, d]; the other panes are out of use.
    SmartFilledController& variations = mController->GetVariationsController();
    SmartFilledController& types = mController->GetTypesController();
    // The values are written into the panes directly, so the positions do not depend on what the
    // catalogue holds: a and b are the first group, c and d the second.
    variations.mInUse = true;
    variations.mValues = {"a", "b"};
    // Navigation goes by the matching values: with both sets emptied at the end of the test it
    // finds nothing, although mValues still holds a to d.
    variations.SetMatching(variations.mValues);
    types.mValues = {"c", "d"};
    types.SetMatching(types.mValues);
    mController->GetCharacteristicsController().mInUse = false;
    mController->GetPacksController().mInUse = false;
    auto name = [&] { return mController->GetCategoryNavigationName(); };

    // Entering gives the first value and its pane's title, with the flag off because the value is
    // not selected, and expands that pane.
    const NavigationTexts first = mController->EnterCategoryNavigation();
    EXPECT_EQ("a", first.mFirst);
    EXPECT_EQ(variations.mTitle, first.mSecond);
    EXPECT_FALSE(first.mFlag);
    EXPECT_TRUE(variations.IsExpanded());
    // Two steps from a pass b and cross into the types group. The pane left behind is collapsed
    // again and loses its current index, so that one position exists at a time.
    EXPECT_EQ("c", mController->StepCategoryValue(2).mFirst);
    EXPECT_FALSE(variations.IsExpanded());
    EXPECT_EQ(-1, variations.mCurrentIndex);
    EXPECT_EQ("d", mController->StepCategoryValue(10).mFirst); // clamped to the last value

    mController->StepBackward(false); // from d, the previous group begins with a
    EXPECT_EQ("a", name());
    mController->StepCategoryValue(1);
    mController->StepBackward(false); // b: no group before the first
    EXPECT_EQ("b", name());
    // Goes back from b to a, so that the group step below starts in the first group.
    mController->StepCategoryValue(-1);
    mController->StepForward(false); // from a, the next group begins with c
    EXPECT_EQ("c", name());
    mController->StepForward(false); // the last group: nothing moves
    EXPECT_EQ("c", name());

    // Entering again goes back to the first value; leaving shows the preset again.
    EXPECT_EQ("a", mController->EnterCategoryNavigation().mFirst);
    // Sets the preset whose name must come back on leaving, so B is shown in place of the category
    // value.
    MakeCurrent(1);
    EXPECT_EQ("B", mController->LeaveCategoryNavigation().second);
    EXPECT_EQ("", name());

    // Nothing matching: empty texts.
    variations.SetMatching(Names{});
    types.SetMatching(Names{});
    EXPECT_EQ("", mController->EnterCategoryNavigation().mFirst);
}

TEST_F(PresetBrowserNavigationTest, ApplyingAValueSelectsItAsItsPaneAllows)
{
    // Leaves the variations pane out of the navigation, so that the types and styles below are
    // what it works on.
    mController->GetVariationsController().mInUse = false;
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& styles = mController->GetCharacteristicsController();
    // With true the list is queried at once, hence the check right after; with false, as used in
    // the view test, the rows wait for the next UpdatePresetList.
    types.SetSelectedItems({"Bass"}, true);
    ASSERT_EQ(Listed(), (Names{"A", "B"}));

    // An unselected type becomes the only one.
    types.SetCurrentIndex(IndexOf(types, "Lead"));
    const NavigationTexts onlyType = mController->ApplyCategoryValue(false);
    EXPECT_EQ("Lead", onlyType.mFirst);
    EXPECT_FALSE(onlyType.mFlag);
    EXPECT_EQ(Names{"Bass"}, types.GetSelectedItems()); // not applied without apply
    const NavigationTexts applied = mController->ApplyCategoryValue(true);
    EXPECT_TRUE(applied.mFlag);
    EXPECT_EQ(Names{"Lead"}, types.GetSelectedItems());
    EXPECT_EQ(Listed(), Names{"C"});
    EXPECT_EQ(IndexOf(types, "Lead"), types.mCurrentIndex);

    // An unselected style joins the selected ones.
    mController->ClearAllFilters(false);
    // Takes the navigation position off the types pane, so that the style set below is the current
    // value.
    types.SetCurrentIndex(-1);
    styles.SetSelectedItems({"Dark"}, true);
    ASSERT_EQ(Listed(), (Names{"A", "B"}));
    // Selected styles narrow the list together: A has Dark and C has Acid, but B alone has both.
    styles.SetCurrentIndex(IndexOf(styles, "Acid"));
    EXPECT_TRUE(mController->ApplyCategoryValue(true).mFlag);
    EXPECT_EQ((Names{"Acid", "Dark"}), styles.GetSelectedItems());
    EXPECT_EQ(Listed(), Names{"B"});
    // Applied again, the value is switched off.
    EXPECT_FALSE(mController->ApplyCategoryValue(true).mFlag);
    EXPECT_EQ(Names{"Dark"}, styles.GetSelectedItems());
}

TEST_F(PresetBrowserNavigationTest, ScrollingToANavigationItemUsesThePaneGeometry)
{
    mController->SetPresetBrowser(&mView);
    SmartFilledController& types = mController->GetTypesController();
    // Attaching a view makes calls of its own; they are cleared so that just the scroll request is
    // compared.
    mView.mCalls.clear();
    mController->ScrollToNavigationItem({&types, 2, 3}); // no pane view: nothing
    EXPECT_TRUE(mView.mCalls.empty());
    // Indexing the map creates the pane. The view is then attached again, because the controller
    // looks up its panes when it is attached.
    mView.mPanes["Types Filter"];
    mController->SetPresetBrowser(&mView);
    mView.mCalls.clear();
    // The fake puts index 2 at y = 60. The 500 is the pane's screen position, the 380 that of the
    // filter content, and the 100 taken off again is the pane's own y.
    mController->ScrollToNavigationItem({&types, 2, 3});
    // y = 2 * 30 + (500 - 380) = 180; autoScroll (-4, 180 - 100, 2 * 30, 10000).
    EXPECT_EQ(Names{"scroll filters -4 80 60 10000"}, mView.mCalls);
}

TEST_F(PresetBrowserNavigationTest, LoadPresetFileTakesAMissingPathRelativeToThePresetsRoot)
{
    // Cutting the root off leaves a path that still starts with a slash and so looks absolute. It
    // is not found as it stands and is then taken under the presets root.
    const std::string relative = Model().mRows[1].mFilePath.substr(Root().size());
    ASSERT_EQ('/', relative.front());
    EXPECT_TRUE(mController->LoadPresetFile(0, relative, true));
    EXPECT_EQ("B", mManager.Current().mId.mName);
    EXPECT_FALSE(mController->LoadPresetFile(0, "", true));

    // While the preset's info is being edited a load is refused, so B stays current although the
    // path of C is valid.
    mManager.SetPresetInfoEditing(true);
    EXPECT_FALSE(mController->LoadPresetFile(0, Model().mRows[2].mFilePath, true));
    EXPECT_EQ("B", mManager.Current().mId.mName);
    EXPECT_TRUE(mLog.Contains("Do not load the preset when we changed its info through the info panel"));
}

TEST_F(PresetBrowserNavigationTest, ViewsAttachWithTheirPanesAndTakeTheRows)
{
    // Null is refused instead of being taken as a way to detach; SetBrowserAttached(false) is the
    // call for that, as at the end of this test.
    EXPECT_THROW(mController->SetPresetBrowser(nullptr), std::runtime_error);
    EXPECT_THROW(mController->SetToolbar(nullptr), std::runtime_error);
    EXPECT_EQ(nullptr, mController->GetPresetBrowser());

    // No "Variations Filter": the other three are linked, filled and greyed until the next list query.
    for (const char* name : {"Packs Filter", "Types Filter", "Characteristics Filter"})
        mView.mPanes[name];
    mController->SetPresetBrowser(&mView);
    EXPECT_EQ(nullptr, mController->GetVariationsController().mView);
    FakePane& types = mView.mPanes["Types Filter"];
    EXPECT_EQ(&types, mController->GetTypesController().mView);
    EXPECT_EQ(&mController->GetTypesController(), types.mController);
    EXPECT_EQ((Names{"Bass", "Lead", "Pad"}), types.mContent);
    EXPECT_TRUE(types.mGreyedOut);

    // The list query hands over the rows, reselects, and refreshes the panes: a collapsed pane with a
    // selection stays visible and greyed, a collapsed one without disappears.
    mController->GetTypesController().SetExpanded(false);
    // The false holds the query back, so that the single UpdatePresetList below brings the
    // collapsed panes and the new selection into effect together.
    mController->GetTypesController().SetSelectedItems({"Pad"}, false);
    mController->GetPacksController().SetExpanded(false);
    mView.mCalls.clear();
    mController->UpdatePresetList(true, true);
    EXPECT_EQ(Names{"D"}, mView.mRows);
    EXPECT_EQ(Names{"select current"}, mView.mCalls);
    EXPECT_TRUE(types.mVisible);
    EXPECT_TRUE(types.mGreyedOut);
    EXPECT_FALSE(types.mOpen);
    FakePane& packs = mView.mPanes["Packs Filter"];
    EXPECT_FALSE(packs.mVisible);
    EXPECT_FALSE(packs.mGreyedOut);
    FakePane& styles = mView.mPanes["Characteristics Filter"];
    // This pane was not collapsed, so it stays both visible and open even without a selection.
    EXPECT_TRUE(styles.mVisible);
    EXPECT_TRUE(styles.mOpen);

    // Favourites first scrolls to the top, off again to the current preset's row, once the list is read
    // again in its order; a second change before then takes the first one's place.
    const auto settled = [&] {
        return VelquinTest::DispatchUntil(
            [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
            std::chrono::seconds(20));
    };
    // The Pad filter is still on, so row 0 is D, the only row.
    MakeCurrent(0);
    mView.mCalls.clear();
    mController->OnFavoritesFirstChanged(true);
    EXPECT_TRUE(mView.mCalls.empty());
    ASSERT_TRUE(settled());
    mController->OnFavoritesFirstChanged(false);
    ASSERT_TRUE(settled());
    // Two changes, each a reselect and a scroll. The first scroll goes to the top and the second
    // to the current row, and both are 0 because D is alone in the list.
    EXPECT_EQ((Names{"select current", "list scroll 0", "select current", "list scroll 0"}), mView.mCalls);
    mView.mCalls.clear();
    mController->OnFavoritesFirstChanged(true);
    // Made before the first change has been read in, so one reselect and one scroll arrive instead
    // of two pairs.
    mController->OnFavoritesFirstChanged(false);
    ASSERT_TRUE(settled());
    EXPECT_EQ((Names{"select current", "list scroll 0"}), mView.mCalls);
    // Without the type filter the four rows are back, and C at row 2 makes the scroll to the
    // current row differ from a scroll to the top.
    mController->GetTypesController().ClearSelection(false);
    mController->UpdatePresetList(true, false);
    MakeCurrent(2);
    mView.mCalls.clear();
    mController->OnFavoritesFirstChanged(false);
    ASSERT_TRUE(settled());
    EXPECT_EQ((Names{"select current", "list scroll 2"}), mView.mCalls);

    // Clearing all filters empties the panes' marks and switches the favourites button off.
    mController->GetTypesController().SetSelectedItems({"Pad"}, false);
    // Put in by hand to stand for marks already drawn in the pane, so that their removal can be
    // seen.
    types.mContentSelected = {"Pad"};
    mView.mCalls.clear();
    mController->OnClearAllFilters();
    EXPECT_TRUE(types.mContentSelected.empty());
    // The order counts: the favourites button goes off first, the current preset is then selected
    // again at row 2, and the list ends at the top.
    EXPECT_EQ((Names{"favorites off", "select current", "select result 2", "list scroll 0"}), mView.mCalls);

    // Detaching also unlinks the pane controllers, so none of them keeps a pointer to a pane of
    // the old view.
    mController->SetBrowserAttached(false);
    EXPECT_EQ(nullptr, mController->GetPresetBrowser());
    EXPECT_EQ(nullptr, mController->GetTypesController().mView);
}

TEST_F(PresetBrowserNavigationTest, CountsAndActiveFilters)
{
    EXPECT_EQ(4u, mController->CountPresets());
    EXPECT_EQ(4u, mController->CountProductPresets());

    struct Case
    {
        Names mTypes;
        Names mStyles;
        std::string mSearch;
        bool mActive;
    };
    const Case cases[] = {
        {{}, {}, "", false},
        {{"Bass"}, {}, "", false}, // one type alone is no filter
        {{"Bass", "Lead"}, {}, "", true},
        {{}, {"Dark"}, "", true},
        {{}, {}, "x", true},
    };
    for (const Case& c : cases)
    {
        // The selections are written directly, without a list query, because the answer depends on
        // the selections and the search text. Each case sets the three of them, so nothing carries
        // over from the case before.
        mController->GetTypesController().mSelected = {c.mTypes.begin(), c.mTypes.end()};
        mController->GetCharacteristicsController().mSelected = {c.mStyles.begin(), c.mStyles.end()};
        mController->SetSearchText(c.mSearch);
        EXPECT_EQ(c.mActive, mController->HasActiveFilter()) << c.mTypes.size() << c.mStyles.size() << c.mSearch;
    }
}

TEST_F(PresetBrowserNavigationTest, TheDefaultPresetOfAnEffectLiesInThePackItsInstrumentsPaneNames)
{
    // The paths expected below hold for an effect, so the test stops here if the current product
    // is not one.
    ASSERT_TRUE(IsCurrentProductAnEffect());
    const std::string base =
        mController->GetPresetsRoot() + "/" + GetProductDisplayName(GetCurrentProductIndex()) + "/Factory/";
    EXPECT_EQ(mController->GetDefaultPresetPath(), base + "Factory/Default");
    // A types pane alone does not change the path: the pack name is taken from the pane called
    // "Variations Filter".
    mView.mPanes["Types Filter"];
    mController->SetPresetBrowser(&mView);
    EXPECT_EQ(mController->GetDefaultPresetPath(), base + "Factory/Default");
    mView.mPanes["Variations Filter"];
    mController->SetPresetBrowser(&mView);
    // The pack is the fake pane's default selection. Once the view is detached there is no pane to
    // ask, and the path falls back to Factory.
    EXPECT_EQ(mController->GetDefaultPresetPath(), base + "Default Pack/Default");
    mController->SetBrowserAttached(false);
    EXPECT_EQ(mController->GetDefaultPresetPath(), base + "Factory/Default");
}

TEST_F(PresetBrowserNavigationTest, AFavouriteSetElsewhereIsMarkedOnItsRowOfTheShownList)
{
    mController->SetPresetBrowser(&mView);
    ASSERT_EQ(Listed(), (Names{"A", "B", "C", "D"}));
    // Favourites are set by catalogue key, and the controller has to find the shown row that
    // carries it, here row 2.
    const std::int64_t key = Model().mRows[2].mKeyId;
    mController->SetFavorites({key}, true);
    EXPECT_TRUE(Model().mRows[2].mId.mIsFavorite);
    mController->SetFavorites({key}, false);
    // One mark for each change, and both on the same row.
    EXPECT_EQ(mView.mMarks, (Names{"2 on", "2 off"}));
}

TEST_F(PresetBrowserNavigationTest, ResultListEventsAndToolbarControls)
{
    mController->SetPresetBrowser(&mView);
    mController->SetToolbar(&mToolbar);
    mController->OnRowClicked(3, 7);
    EXPECT_EQ("D", mManager.Current().mId.mName);
    mController->OnSelectionChanged(5);
    EXPECT_EQ("selection changed 5", mView.mCalls.back());

    // A static call that finds the controller through the manager it is given, which is why a
    // manager without one is tried at the end.
    PresetBrowserController::OnToolbarStep(mManager, true, 1.0f);
    PresetBrowserController::OnToolbarStep(mManager, false, 1.0f);
    EXPECT_EQ((Names{"result 0", "next 1.000000", "previous 1.000000"}), mToolbar.mCalls);

    // A held hardware button or MIDI learn keeps the control still.
    mToolbar.mCalls.clear();
    mController->SetControllerButtonHeld(1, true);
    PresetBrowserController::OnToolbarStep(mManager, true, 1.0f);
    PresetBrowserController::OnToolbarStep(mManager, false, 1.0f);
    // Each hold is released before the next is tried, so that a blocked step can be put down to
    // one cause.
    mController->SetControllerButtonHeld(1, false);
    mController->SetControllerButtonHeld(2, true);
    PresetBrowserController::OnToolbarStep(mManager, false, 1.0f);
    mController->SetControllerButtonHeld(2, false);
    mManager.midiLearn = true;
    PresetBrowserController::OnToolbarStep(mManager, true, 1.0f);
    // Of the four steps tried, one step back arrives. Neither step forward does, the one under
    // button 1 nor the one under MIDI learn.
    EXPECT_EQ(Names{"previous 1.000000"}, mToolbar.mCalls);

    // Without a browser controller the control logs and does nothing.
    VelquinTest::TestPresetManager bare;
    EXPECT_NO_THROW(PresetBrowserController::OnToolbarStep(bare, true, 1.0f));
    EXPECT_TRUE(mLog.Contains("The preset Browser Controller hasn't been created yet"));
}

TEST_F(PresetBrowserNavigationTest, SearchResultsOfferAFewListedValuesPerCategory)
{
    struct Added
    {
        std::string mPack;
        std::string mName;
        std::string mType;
        bool mFactory;
    };
    // Three user banks and one factory pack, each with a type of its own, give more matches than a
    // category may show, and one pack starting with M that is not a user bank.
    const Added added[] = {{"My Bank", "U1", "Bass Two", false},  {"Mine Too", "U2", "Bass Three", false},
                           {"Mixed", "U3", "Bass Four", false},   {"Mega", "F1", "deep sub", true}};
    for (const Added& entry : added)
    {
        PresetDataId id = MakeId(entry.mPack, entry.mName, entry.mFactory);
        id.mType = entry.mType;
        EXPECT_GT(mController->AddOrUpdatePreset(id, WritePreset(id, entry.mFactory ? "Factory" : "User"), 0, true), 0);
    }
    // The search offers values that the panes list, so the panes must take in the new presets
    // first.
    mController->UpdateSmartFilledControllers(false);

    struct Case
    {
        FilterType mKind;
        std::string mText;
        Names mFound;
    };
    // The underscore in "B_ss" stands for any one character, as in an SQL LIKE pattern, and so
    // finds Bass. For "m", Mixed falls to the limit of two, while Mega is left out as a factory
    // pack.
    const Case cases[] = {
        {FilterType::Type, "bass", {"Bass", "Bass Two", "Bass Three"}}, // four match, three columns
        {FilterType::Type, "DEEPSUB", {"deep sub"}},                   // blanks and case on both sides
        {FilterType::Type, "B_ss", {"Bass", "Bass Two", "Bass Three"}},
        {FilterType::Type, "nothing", {}},
        {FilterType::Type, "'); DROP TABLE Types; --", {}},
        {FilterType::Style, "ACI", {"Acid"}},
        {FilterType::UserBank, "m", {"My Bank", "Mine Too"}}, // user banks only, two columns
        {FilterType::Instrument, "", {}},                    // no pane lists instruments
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(c.mFound, mController->SearchFilterValues(c.mKind, c.mText));
    }
    // Bass, Lead and Pad plus the four types added here make seven, so the table is whole and the
    // DROP TABLE text was searched for and not run.
    EXPECT_EQ("7", Value(Model().GetDatabase(), "SELECT COUNT(*) FROM Types"));
}

TEST_F(PresetBrowserNavigationTest, ChoosingAResultTwiceSwitchesItsFilterOnAndOff)
{
    FilterTokenList tokens(mController);
    SmartFilledController& types = mController->GetTypesController();
    // Does what choosing a search result takes: the token's own function toggles the value in its
    // pane, then the list adds the token or flips it. The result tells whether the token is now
    // on.
    auto choose = [&](FilterType type, const std::string& name) {
        const FilterToken token = MakeFilterToken(type, name, mController);
        token.mToggle(token.mName, token.mBrowserController);
        return tokens.AddOrToggle(token);
    };
    EXPECT_TRUE(choose(FilterType::Type, "Lead"));
    EXPECT_EQ(Names{"Lead"}, types.GetSelectedItems());
    EXPECT_EQ(Listed(), Names{"C"});
    EXPECT_TRUE(tokens.IsActive(FilterType::Type, "Lead"));
    // A second type keeps the first: the search bar adds to the pane's selection.
    EXPECT_TRUE(choose(FilterType::Type, "Pad"));
    EXPECT_EQ((Names{"Lead", "Pad"}), types.GetSelectedItems());

    // Switching a token off keeps it in the list, which is why there are still two afterwards,
    // with Pad alone filtering.
    EXPECT_FALSE(choose(FilterType::Type, "Lead"));
    EXPECT_EQ(Names{"Pad"}, types.GetSelectedItems());
    EXPECT_FALSE(tokens.IsActive(FilterType::Type, "Lead"));
    EXPECT_EQ(2u, tokens.mTokens.size());
    EXPECT_EQ(Listed(), Names{"D"});

    // The same name in another category is another token.
    EXPECT_TRUE(choose(FilterType::Style, "Pad"));
    EXPECT_EQ(3u, tokens.mTokens.size());

    // Removes the Lead token that was switched off, so the type Pad moves to index 0 and the style
    // Pad to 1.
    tokens.RemoveAt(0);
    EXPECT_EQ(FilterType::Type, tokens.mTokens[0].mType);
    EXPECT_EQ("Pad", tokens.mTokens[0].mName);
    tokens.RemoveAt(1);
    tokens.RemoveAt(7); // the only token goes whatever the index
    EXPECT_TRUE(tokens.mTokens.empty());
    // mActive runs parallel to mTokens by index, so a removal has to shorten both.
    EXPECT_TRUE(tokens.mActive.empty());

    EXPECT_THROW(MakeFilterToken(static_cast<FilterType>(5), "x", mController), std::runtime_error);
}

TEST_F(PresetBrowserNavigationTest, SearchBarTokensFollowThePanes)
{
    for (const char* name : {"Packs Filter", "Types Filter", "Characteristics Filter"})
        mView.mPanes[name];
    FakeSearchBar bar(mController);
    // Set before the view is attached, so that the controller can reach the token list from the
    // start.
    mView.mSearchBar = &bar;
    mController->SetPresetBrowser(&mView);
    FilterTokenList& tokens = bar.mTokens;
    // Writes each token as its category number and name, with "(off)" added when it is inactive,
    // so one comparison covers order, category and state.
    auto listed = [&] {
        Names names;
        for (std::size_t i = 0; i < tokens.mTokens.size(); ++i)
            names.push_back(std::to_string(static_cast<int>(tokens.mTokens[i].mType)) + " " + tokens.mTokens[i].mName +
                            (tokens.mActive[i] ? "" : " (off)"));
        return names;
    };
    SmartFilledController& types = mController->GetTypesController();
    FakePane& typesPane = mView.mPanes["Types Filter"];

    // A token of a value no pane lists stays whatever the panes say.
    tokens.AddOrToggle(MakeFilterToken(FilterType::Type, "Ghost", mController));
    types.ToggleItem("Bass", true, false, true);
    // Lead goes on, off and on again. It must end with one active token, neither doubled nor
    // marked off.
    types.ToggleItem("Lead", true, false, true);
    types.ToggleItem("Lead", true, false, true);
    types.ToggleItem("Lead", true, false, true);
    EXPECT_EQ((Names{"1 Ghost", "1 Bass", "1 Lead"}), listed());

    // Values deselected in the pane lose their tokens, several in one go.
    types.mSelected.clear();
    tokens.SyncWithPane(&typesPane, FilterType::Type);
    EXPECT_EQ((Names{"1 Ghost"}), listed());

    // A selected value whose button is disabled is switched off in its pane, which filters again.
    types.ToggleItem("Pad", true, true, true);
    ASSERT_EQ(Listed(), Names{"D"});
    typesPane.mDisabled.insert("Pad");
    // Here the sync works the other way too: it takes Pad out of the pane's selection, and the
    // full list returning shows that the query was run again.
    tokens.SyncWithPane(&typesPane, FilterType::Type);
    EXPECT_TRUE(types.mSelected.empty());
    EXPECT_EQ(Listed(), (Names{"A", "B", "C", "D"}));

    // The packs pane is synced as banks and as user banks.
    tokens.RemoveAt(0);
    tokens.RemoveAt(0);
    mController->GetPacksController().ToggleItem("Factory", true, true, true);
    // One toggle in the packs pane gives two tokens with the same name under different category
    // numbers, and toggling again must remove both.
    EXPECT_EQ((Names{"4 Factory", "3 Factory"}), listed());
    mController->GetPacksController().ToggleItem("Factory", true, true, true);
    EXPECT_TRUE(listed().empty());

    // A missing pane is accepted and leaves the list as it is.
    tokens.SyncWithPane(nullptr, FilterType::Type);
    EXPECT_TRUE(listed().empty());
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
