// The browser container over a small catalogue, with a result list, header and search bar that record
// what reaches them: the binding and its errors, the rows and their detail column, the selection of the
// current preset, the slots and signals, and the browser going while the controller stays (the editor
// opened and closed again and again, with a filter set).
#include "BrowserCatalogueFixture.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/PresetBrowserContainer.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/ResultListHeader.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using DeclarativeUI::SmartComponent;

using Counts = std::pair<std::int64_t, std::int64_t>;

// A result list that keeps its rows and records what reaches it beyond the base list.
class RecordingList : public ResultList, public PresetBrowserResultList, private ISRows
{
public:
    // The list hands itself to the base as its own row source. The base part is built before
    // mRows, so that pointer may be stored during construction but not yet asked for rows.
    RecordingList() : ResultList("PRL Body", ResultListAttributes(), this) {}
    // Records the marked row apart from the base list's selection, so a test can check mMarked and
    // GetSelection() separately.
    void SelectRow(int row) override { mMarked = row; }
    void ScrollToRow(int row) override { mScrolledTo = row; }
    void TakeKeyboardFocus() override { ++mFocus; }
    void SetRows(std::vector<SBrowserRow> rows) override { mRows = std::move(rows); }
    void AddBrowserListener(PresetBrowserResultList::IListener* listener) override { mListener = listener; }
    void RemoveBrowserListener(PresetBrowserResultList::IListener* listener) override
    {
        // The listener is cleared just for the object that is registered. A browser that never
        // bound can go without cutting off the one that did.
        if (mListener == listener)
            mListener = nullptr;
    }

    std::vector<SBrowserRow> mRows;
    // -2 means that no call has come. -1 would not do as a start value, because binding itself
    // passes -1 to SelectRow when no row is to be marked.
    std::int32_t mMarked = -2;
    std::int32_t mScrolledTo = -2;
    int mFocus = 0;
    PresetBrowserResultList::IListener* mListener = nullptr;

private:
    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    // Cells stay empty because the tests read names and details from mRows directly.
    std::string GetCell(int row, int column) const override { return std::string(); }
    void NotifyRowsChanged() override {}
};

// Stands in for the header: it offers real column options for the captions and keeps the last
// counts and favourites state it was given.
class RecordingHeader : public ResultListHeader, public PresetBrowserResultListHeader
{
public:
    RecordingHeader() : ResultListHeader("PRL Header", ResultListAttributes())
    {
        // The position of an option is the entry number given to OnColumnKindChanged: in column 1,
        // 0 is Type, 1 Designer, 2 Bank and 3 Instrument. Reordering these lists changes what the
        // detail column test asks for.
        Columns().resize(2);
        Columns()[0].options = {"Featured", "Name"};
        Columns()[1].options = {"Type", "Designer", "Bank", "Instrument"};
    }
    void SwitchOffFavorites() override {}
    void SetCounts(std::int64_t selected, std::int64_t total) override { mCounts = {selected, total}; }
    void SetFavoritesOnly(bool on) override { mFavorites = on; }
    void AddBrowserListener(PresetBrowserResultListHeader::IListener* listener) override { mListener = listener; }
    void RemoveBrowserListener(PresetBrowserResultListHeader::IListener* listener) override
    {
        if (mListener == listener)
            mListener = nullptr;
    }
    // Joins the option texts that were chosen for both columns, not the options on offer, as in
    // "Featured/Type".
    std::string Captions() const { return Columns()[0].optionText + "/" + Columns()[1].optionText; }

    // Neither start value can come from a correct binding: counts are not negative, and favourites
    // start on where the tests expect off. A passing check therefore proves that the header was
    // called.
    std::pair<std::int64_t, std::int64_t> mCounts{-1, -1};
    bool mFavorites = true;
    PresetBrowserResultListHeader::IListener* mListener = nullptr;
};

// The test types by setting mText. Nothing is sent on, so a search starts when the test calls the
// browser's UpdateSearchBar slot.
class RecordingSearchBar : public SmartComponent, public SearchBarView
{
public:
    RecordingSearchBar() : SmartComponent("searchbar") {}
    std::string GetSearchText() const override { return mText; }
    void ClearText() override { mText.clear(); }
    void ClearProposals() override { ++mProposalsCleared; }
    std::string mText;
    int mProposalsCleared = 0;
};

// One editor's browser: the container with its children under a root that holds the message popup.
struct BrowserTree
{
    // The root owns the whole tree; the raw pointers below are views into it and are valid as long
    // as it lives. A part left out of the tree keeps its null pointer.
    std::unique_ptr<SmartComponent> root = std::make_unique<SmartComponent>("root");
    PresetBrowserContainer* browser = nullptr;
    RecordingList* list = nullptr;
    RecordingHeader* header = nullptr;
    RecordingSearchBar* bar = nullptr;
    Button* clear = nullptr;
};

class PresetBrowserContainerTest : public BrowserCatalogueFixture
{
protected:
    // The current preset is set before a tree is made because the browser selects it while
    // binding. The fixture's base is complete by then, so its catalogue can be searched.
    PresetBrowserContainerTest() { SetCurrent("Lead One"); }

    // The tree as the builder makes it: children first, then the browser's hook, then the GUI's.
    std::unique_ptr<BrowserTree> MakeTree(bool withList = true, bool withHeader = true, bool withPopup = true,
                                          IPresetManager* manager = nullptr)
    {
        // The tree is held by a smart pointer from the start, so a hook that throws below destroys
        // the half-built editor on the way out.
        auto tree = std::make_unique<BrowserTree>();
        tree->root->setSize(400, 300);
        // Without a manager of its own, a test gets the fixture's, whose controller already
        // exists.
        auto browser = std::make_unique<PresetBrowserContainer>("Browser", manager ? manager : &mManager);
        tree->browser = browser.get();
        auto panel = std::make_unique<SmartComponent>("PRL Panel");
        if (withList)
        {
            tree->list = new RecordingList();
            // Two calls are needed for each part: the first makes it a visible JUCE child, which
            // does not pass ownership, and the second gives it to its parent to delete.
            panel->addAndMakeVisible(tree->list);
            panel->AddOwnedChild(tree->list);
        }
        if (withHeader)
        {
            tree->header = new RecordingHeader();
            panel->addAndMakeVisible(tree->header);
            panel->AddOwnedChild(tree->header);
        }
        tree->bar = new RecordingSearchBar();
        tree->browser->addAndMakeVisible(tree->bar);
        tree->browser->AddOwnedChild(tree->bar);
        tree->clear = new Button("clear_searchbar_button", false);
        tree->browser->addAndMakeVisible(tree->clear);
        tree->browser->AddOwnedChild(tree->clear);
        // The panel is added as a child before release() empties the pointer; the other way round,
        // get() would give null. The browser below follows the same order.
        tree->browser->addAndMakeVisible(panel.get());
        tree->browser->AddOwnedChild(panel.release());
        tree->root->addAndMakeVisible(browser.get());
        tree->root->AddOwnedChild(browser.release());
        if (withPopup)
        {
            auto* popup = new MessagePopup("MessagePopup");
            // Added without being made visible, so the popup is there to be found but hidden.
            tree->root->addChildComponent(popup);
            tree->root->AddOwnedChild(popup);
        }
        // The hooks run once the tree is complete, because they look for the list, header and
        // popup by name. The second gets the root, since the popup is the browser's sibling and
        // not its child.
        tree->browser->UpdateAfterChildrenLoading();
        tree->browser->InitAfterAllGUILoaded(tree->root.get());
        return tree;
    }

    // Turns a throw into its text so that a test can compare the whole message. A call that does
    // not throw gives "no exception", which then shows up in the failed comparison.
    static std::string Message(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "no exception";
    }

    void Connect(SmartComponent& source, const std::string& signal, SmartComponent& destination,
                 const std::string& slot)
    {
        // A failed ASSERT leaves this helper and not the test, which goes on with the failure
        // recorded.
        ASSERT_TRUE(DeclarativeUI::SignalConnector(&source, &destination).Connect(signal, slot)) << signal;
    }
    // Sig must be the slot's exact signature, since any_cast throws on any other type: void(int)
    // for the expand slots, void() for the plain ones. It is written out at the call because it
    // cannot be deduced from a lambda.
    template <typename Sig>
    void Call(SmartComponent& component, const std::string& slot, std::function<void(std::function<Sig>&)> call)
    {
        DeclarativeUI::SignalSlotEntry entry;
        // Stops before the cast when the name is unknown, as the entry would then hold no
        // function.
        ASSERT_TRUE(component.GetSlot(slot, entry)) << slot;
        auto function = boost::any_cast<std::function<Sig>>(entry.value);
        call(function);
    }
    void CallVoid(SmartComponent& component, const std::string& slot)
    {
        Call<void()>(component, slot, [](std::function<void()>& f) { f(); });
    }
};

TEST_F(PresetBrowserContainerTest, TheBrowserBindsItsChildrenAndSelectsTheCurrentPreset)
{
    const auto tree = MakeTree();
    EXPECT_TRUE(tree->browser->IsBound());
    EXPECT_EQ(mController->GetPresetBrowser(), tree->browser);
    EXPECT_EQ(tree->list->mListener, mController);
    EXPECT_EQ(tree->header->mListener, mController);
    EXPECT_EQ(tree->browser->GetSearchBar(), tree->bar);
    ASSERT_EQ(tree->list->mRows.size(), kCatalogue.size());
    // The row is looked up by name, so the test does not depend on how the list is sorted.
    const std::int32_t row = RowOf("Lead One");
    EXPECT_EQ(tree->list->mRows[static_cast<std::size_t>(row)].mName, "Lead One");
    // The default columns are Featured and Type: the detail is the type, and both options are the first.
    EXPECT_EQ(tree->list->mRows[static_cast<std::size_t>(row)].mSecondColumn, "Lead");
    // The current preset arrives as the list's selection, while SelectRow gets -1: binding selects
    // a row but marks none.
    EXPECT_EQ(tree->list->GetSelection(), std::vector<int>{row});
    EXPECT_EQ(tree->list->mMarked, -1);
    // One row selected out of the five in the catalogue.
    EXPECT_EQ(tree->header->mCounts, Counts(1, 5));
    EXPECT_EQ(tree->header->Captions(), "Featured/Type");
    EXPECT_FALSE(tree->header->mFavorites);
    EXPECT_EQ(mController->GetModel().mCurrentRow, row);
    // Once built, the browser tells the product it is open.
    EXPECT_EQ(std::count(mManager.hooks.begin(), mManager.hooks.end(), "browse 1.000000"), 1);
}

// The editor builds its hidden browser at its first open: a catalogue not opened yet stays closed until the
// browser first shows, which opens it once; the browser then binds and lists the presets.
TEST_F(PresetBrowserContainerTest, ACatalogueNotOpenedYetOpensWhenTheBrowserFirstShows)
{
    // A manager of its own is needed, because the fixture's already has a controller. It is
    // declared before the tree, so it outlives the browser that points to it.
    VelquinTest::TestPresetManager manager;
    int opens = 0;
    manager.DeferPresetBrowser([&] {
        // A call that finds no deferral to take returns here, so a repeated request neither
        // replaces the controller nor raises the count.
        if (!manager.TakeDeferredPresetBrowser())
            return;
        ++opens;
        manager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            DbPath(), &manager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock()));
    });
    const auto tree = MakeTree(true, true, true, &manager);
    // Folding a pane and the editor's own notices open nothing.
    Call<void(int)>(*tree->browser, "ExpandFilterPacks", [](std::function<void(int)>& f) { f(0); });
    // This slot normally selects the current preset; with the bind still pending it must return
    // without asking for the catalogue.
    CallVoid(*tree->browser, "UpdateResultListToCurrentPreset");
    manager.NotifyCurrentPresetChanged();
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(manager.IsPresetBrowserDeferred());
    EXPECT_TRUE(tree->browser->IsBindPending());
    EXPECT_FALSE(tree->browser->IsBound());
    EXPECT_TRUE(tree->list->mRows.empty());

    // Visibility alone is not enough: JUCE counts a component as showing once its top parent also
    // has a desktop window. The count therefore goes from 0 to 1 only after addToDesktop.
    tree->root->setVisible(true);
    tree->root->addToDesktop(0);
    EXPECT_EQ(opens, 1);
    ASSERT_TRUE(tree->browser->IsBound());
    auto* controller = PeekBrowserController(&manager);
    ASSERT_NE(controller, nullptr);
    // The controller's update job is waited for before the rows are counted.
    controller->WaitForUpdateJob();
    EXPECT_EQ(controller->GetPresetBrowser(), tree->browser);
    EXPECT_EQ(tree->list->mListener, controller);
    EXPECT_EQ(tree->list->mRows.size(), kCatalogue.size());
    // Hiding and showing again is the case an opening on every show would fail: the count must
    // stay at 1.
    tree->root->setVisible(false);
    tree->root->setVisible(true);
    EXPECT_EQ(opens, 1);
    tree->root->removeFromDesktop();
}

TEST_F(PresetBrowserContainerTest, BindingErrorsNameTheMissingComponent)
{
    EXPECT_EQ(Message([&] { MakeTree(false); }), "Failed to load mandatory component PRL Body");
    // The failed browser must have let go of the controller. Otherwise the next tree would be a
    // second browser, which binds nothing, and its own error would not be tested.
    EXPECT_FALSE(mController->IsBrowserAttached());
    EXPECT_EQ(Message([&] { MakeTree(true, false); }), "Failed to load mandatory component PRL Header");
    EXPECT_FALSE(mController->IsBrowserAttached());
    // The whole text is compared, including the two spaces before "in".
    EXPECT_EQ(Message([&] { MakeTree(true, true, false); }),
              "Mandatory component MessagePopup not found  in PresetBrowser");
    // None of these trees has a filter viewport. Its absence is logged and does not stop the
    // binding, unlike the list, header and popup.
    EXPECT_TRUE(mLog.Contains("No ZoomableComponent named 'Filter Viewport' found"));
    VelquinTest::TestPresetManager noBrowser;
    // Here the constructor itself throws, so no tree is needed.
    EXPECT_EQ(Message([&] { PresetBrowserContainer("Browser", &noBrowser); }),
              "The preset Browser Controller hasn't been created yet");
}

TEST_F(PresetBrowserContainerTest, DetailColumnFollowsTheSortKinds)
{
    const auto tree = MakeTree();
    struct Case
    {
        std::int32_t entry; // second column's option
        std::string detail;
    };
    // The last case goes back to entry 0, which shows that the type returns after the other kinds
    // and is not just the starting state.
    const Case cases[] = {{1, "Designer"}, {2, "Factory"}, {3, GetProductName(GetCurrentProductIndex())}, {0, "Lead"}};
    for (const Case& c : cases)
    {
        mController->OnColumnKindChanged(1, c.entry);
        // Looked up again for each kind, since a new sort can move the preset. The check for -1
        // below matters because the cast would turn it into a huge index.
        const std::int32_t row = RowOf("Lead One");
        ASSERT_GE(row, 0);
        EXPECT_EQ(tree->list->mRows[static_cast<std::size_t>(row)].mSecondColumn, c.detail) << c.entry;
    }
    // These rows go straight to FillResultRows without touching the catalogue, so each flag can be
    // set by hand.
    PresetRow favourite;
    favourite.mId = Id("Warm Pad");
    favourite.mId.mIsFavorite = true;
    favourite.mFeatured = true;
    PresetRow twoParts;
    twoParts.mId = Id("Mine");
    twoParts.mId.mMulti = 1;
    twoParts.mId.mInstrument = 1;
    twoParts.mId.mInstrumentPart1 = 3;
    twoParts.mId.mInstrumentPart2 = 4;
    const std::vector<SBrowserRow> rows = tree->browser->FillResultRows({favourite, twoParts});
    ASSERT_EQ(rows.size(), 2u);
    // Equality checks the full set of bits: both flags are on for the first row and no other, and
    // the second has the two part flag alone.
    EXPECT_EQ(rows[0].mFlags, SBrowserRow::kFavorite | SBrowserRow::kFeatured);
    EXPECT_EQ(rows[1].mFlags, SBrowserRow::kTwoPart);
}

TEST_F(PresetBrowserContainerTest, PlaylistPresetsAndAnEmptyListSelectNothing)
{
    const auto tree = MakeTree();
    // The current preset is still in the catalogue; marking it as a playlist preset is enough to
    // leave the selection empty. The rows stay, hence 0 of 5.
    mManager.Current().mId.mPlaylistPreset = 1;
    CallVoid(*tree->browser, "UpdateResultListToCurrentPreset");
    EXPECT_TRUE(tree->list->GetSelection().empty());
    EXPECT_EQ(tree->header->mCounts, Counts(0, 5));

    // Put back first, so that the empty selection below comes from the empty list and not from the
    // playlist mark.
    mManager.Current().mId.mPlaylistPreset = 0;
    mController->SetSearchText("no such preset");
    mController->UpdatePresetList(true, true);
    EXPECT_TRUE(tree->list->mRows.empty());
    EXPECT_TRUE(tree->list->GetSelection().empty());
    EXPECT_EQ(tree->header->mCounts, Counts(0, 0));
}

TEST_F(PresetBrowserContainerTest, ASelectionChangeNotifiesOnceWithoutFeedback)
{
    const auto tree = MakeTree();
    std::vector<std::string> heard;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(tree->browser->GetSignal("NewPresetToDisplay", entry));
    // The entry holds a pointer to the signal, so the cast must name that exact pointer type. Both
    // recorders write to one vector, which keeps the order between the two signals.
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value)
        ->connect([&](const std::string& text, int value) { heard.push_back("display '" + text + "' " +
                                                                            std::to_string(value)); });
    ASSERT_TRUE(tree->browser->GetSignal("ResultListSelectionChanged", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { heard.push_back("changed"); });
    // The GUI XML's loop back into the browser does nothing while the change is announced.
    Connect(*tree->browser, "ResultListSelectionChanged", *tree->browser, "UpdateResultListToCurrentPreset");
    // The test plays the list's part: it selects two rows quietly, then reports the number 2 to
    // the controller itself.
    tree->list->SetSelection({0, 1}, false);
    mController->OnSelectionChanged(2);
    // Had the looped slot run, it would have selected the row of "Lead One" alone and announced a
    // second display. Two entries here and the selection {0, 1} below show that it did not.
    EXPECT_EQ(heard, (std::vector<std::string>{"display '' 0", "changed"}));
    EXPECT_EQ(tree->header->mCounts, Counts(2, 5));
    EXPECT_EQ(tree->list->GetSelection(), (std::vector<int>{0, 1}));
    // Outside the announcement the slot selects the current preset and announces it.
    CallVoid(*tree->browser, "UpdateResultListToCurrentPreset");
    EXPECT_EQ(tree->list->GetSelection(), std::vector<int>{RowOf("Lead One")});
    EXPECT_EQ(heard.back(), "display '' 0");
}

TEST_F(PresetBrowserContainerTest, SlotsDriveTheController)
{
    const auto tree = MakeTree();
    // A search typed while the catalogue's texts are still read waits for them.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->IsSearchPreparationPending(); },
                                           std::chrono::seconds(20)));
    // The slot reads the text from the bar, so it must be set before the call.
    tree->bar->mText = "Bass";
    CallVoid(*tree->browser, "UpdateSearchBar");
    EXPECT_EQ(mController->GetSearchText(), "Bass");
    EXPECT_EQ(tree->list->mRows.size(), 2u);
    // A search marks its first hit, row 0, where binding had left -1.
    EXPECT_EQ(tree->list->mMarked, 0);

    CallVoid(*tree->browser, "ClearAllFilters");
    EXPECT_EQ(mController->GetSearchText(), "");
    EXPECT_EQ(tree->list->mRows.size(), 5u);
    EXPECT_EQ(tree->list->mScrolledTo, 0);

    Call<void(int)>(*tree->browser, "ExpandFilterTypes", [](std::function<void(int)>& f) { f(1); });
    EXPECT_TRUE(mController->GetTypesController().IsExpanded());
    Call<void(int)>(*tree->browser, "ExpandFilterTypes", [](std::function<void(int)>& f) { f(0); });
    EXPECT_FALSE(mController->GetTypesController().IsExpanded());

    // The clear button empties the bar, lists everything again and gives the list the keys.
    tree->bar->mText = "Pad";
    CallVoid(*tree->browser, "UpdateSearchBar");
    ASSERT_EQ(tree->list->mRows.size(), 1u);
    // The earlier searches may have cleared proposals too, so the count restarts to measure the
    // click alone.
    tree->bar->mProposalsCleared = 0;
    tree->browser->onSmartComponentClicked(tree->clear, Velquin::Testing::MouseEventAt(*tree->clear, 1, 1));
    EXPECT_EQ(tree->bar->mText, "");
    EXPECT_EQ(tree->bar->mProposalsCleared, 1);
    // This count was not reset, so 1 also shows that none of the searches before the click took
    // the keyboard focus.
    EXPECT_EQ(tree->list->mFocus, 1);
    EXPECT_EQ(tree->list->mRows.size(), 5u);
}

// A short search typed while the searches' preparation still reads its texts waits for it: the list keeps
// its rows until the job hands over, then lists what the search finds and marks its first row.
TEST_F(PresetBrowserContainerTest, AKeystrokeBeforeTheTextsAreReadWaitsForThem)
{
    const auto tree = MakeTree();
    std::promise<void> release;
    // A shared future is used because std::function needs a copyable callable, and a plain future
    // can only be moved. If the test leaves early, the destroyed promise makes the future ready
    // and the wait ends.
    std::shared_future<void> released = release.get_future().share();
    mController->PrepareSearchesAhead([released] { released.wait(); });
    // Binding left -1 here. Going back to -2 lets the check below show that SelectRow was not
    // called at all while the search waits.
    tree->list->mMarked = -2;
    tree->bar->mText = "ba";
    CallVoid(*tree->browser, "UpdateSearchBar");
    EXPECT_TRUE(mController->IsTypedSearchPending());
    EXPECT_EQ(mController->GetSearchText(), "");
    EXPECT_EQ(tree->list->mRows.size(), 5u);
    EXPECT_EQ(tree->list->mMarked, -2);
    release.set_value();
    // The messages must keep running for the finished job to hand over, so the test dispatches
    // them instead of blocking. It gives up after 20 seconds.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->IsTypedSearchPending(); },
                                           std::chrono::seconds(20)));
    EXPECT_EQ(mController->GetSearchText(), "ba");
    EXPECT_EQ(tree->list->mRows.size(), 2u);
    EXPECT_EQ(tree->list->mMarked, 0);
}

// A search matching more than a screen shows its first screen at once and its whole list, counted in the
// header, once the rest is read.
TEST_F(PresetBrowserContainerTest, ALongSearchShowsItsFirstScreenThenItsWholeList)
{
    // Twenty rows more than one screen, so that a second read is certain to be needed.
    constexpr int kLong = PresetBrowserController::kFirstScreenRows + 20;
    {
        // One transaction covers all the inserts, and the block closes it before the list is read
        // again.
        DatabaseTransaction transaction(mController->GetModel().GetDatabase());
        for (int n = 0; n < kLong; ++n)
        {
            PresetDataId id = MakeId("Factory", "Long " + std::to_string(n), true);
            id.mType = "Pad";
            EXPECT_GT(mController->AddOrUpdatePreset(id, Root() + "/Factory/Factory/" + id.mName, 0, false), 0);
        }
        transaction.Commit();
    }
    mController->UpdatePresetList(true, true);
    const auto tree = MakeTree();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->IsSearchPreparationPending(); },
                                           std::chrono::seconds(20)));
    tree->bar->mText = "long";
    // The preparation is over, so this search runs at once and fills the first screen before the
    // slot returns.
    CallVoid(*tree->browser, "UpdateSearchBar");
    ASSERT_FALSE(mController->IsTypedSearchPending());
    // A copy, because SetRows replaces the recorded rows when the whole list comes in.
    const std::vector<SBrowserRow> shown = tree->list->mRows;
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows));
    // Rows and counts are waited for separately, as either may be finished first.
    ASSERT_TRUE(VelquinTest::DispatchUntil(
        [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
        std::chrono::seconds(20)));
    ASSERT_EQ(tree->list->mRows.size(), static_cast<std::size_t>(kLong));
    EXPECT_EQ(tree->header->mCounts.second, kLong);
    EXPECT_EQ(tree->list->mMarked, 0);
    // What the first screen showed leads the whole list.
    ASSERT_LE(shown.size(), tree->list->mRows.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].mName, tree->list->mRows[i].mName) << i;

    // The current preset, past the first screen, is marked once the whole list is in.
    const int last = kLong - 1;
    // The name is taken from the last listed row instead of being built from the number: sorted as
    // text, "Long 10" comes before "Long 2", so the last row need not be the highest number.
    PresetDataId current = MakeId("Factory", tree->list->mRows[static_cast<std::size_t>(last)].mName, true);
    current.mType = "Pad";
    mManager.Current().mId = current;
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->IsSearchPreparationPending(); },
                                           std::chrono::seconds(20)));
    // A different text that matches the same presets, so the list is read afresh from its first
    // screen.
    tree->bar->mText = "lon";
    CallVoid(*tree->browser, "UpdateSearchBar");
    ASSERT_FALSE(mController->IsTypedSearchPending());
    // The current preset is at index kLong - 1, beyond the rows read so far, so there is nothing
    // to select yet.
    EXPECT_TRUE(tree->list->GetSelection().empty());
    ASSERT_TRUE(VelquinTest::DispatchUntil(
        [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
        std::chrono::seconds(20)));
    EXPECT_EQ(tree->list->GetSelection(), std::vector<int>{last});
    EXPECT_EQ(tree->header->mCounts, Counts(1, kLong));
}

TEST_F(PresetBrowserContainerTest, ASecondBrowserBindsNothingAndLeavesTheFirstBound)
{
    const auto first = MakeTree();
    {
        // The inner block destroys the second editor while the first lives, which shows that its
        // end does not detach the first.
        const auto second = MakeTree();
        EXPECT_FALSE(second->browser->IsBound());
        EXPECT_EQ(second->list->mListener, nullptr);
        EXPECT_TRUE(second->list->mRows.empty());
    }
    EXPECT_EQ(mController->GetPresetBrowser(), first->browser);
    EXPECT_TRUE(mController->IsBrowserAttached());
}

TEST_F(PresetBrowserContainerTest, EachOfFiftyEditorsBindsAndSelectsTheCurrentPresetWithAFilterSet)
{
    SmartFilledController& types = mController->GetTypesController();
    // The filter leaves three of the five presets, among them both that are made current below.
    types.mSelected = {"Bass", "Lead"};
    mController->UpdatePresetList(true, true);
    ASSERT_EQ(mController->GetModel().mRows.size(), 3u);
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // Even cycles use "Lead One" and odd ones "Mono Bass", so a selection kept from the editor
        // before would be the wrong row.
        SetCurrent(cycle % 2 == 0 ? "Lead One" : "Mono Bass");
        {
            const auto tree = MakeTree();
            ASSERT_TRUE(tree->browser->IsBound()) << cycle;
            ASSERT_EQ(tree->list->mRows.size(), 3u) << cycle;
            EXPECT_EQ(tree->list->GetSelection(), std::vector<int>{RowOf(cycle % 2 == 0 ? "Lead One" : "Mono Bass")})
                << cycle;
        }
        // The editor went: the controller keeps nothing of it, and its next refresh touches nothing freed.
        EXPECT_FALSE(mController->IsBrowserAttached());
        EXPECT_EQ(mController->GetPresetBrowser(), nullptr);
        // The filter controller keeps its own pointer to a view, which must be dropped as well as
        // the browser's.
        EXPECT_EQ(types.mView, nullptr);
        mController->UpdatePresetList(true, true);
        mController->ClearAllFilters(false);
        // Clearing emptied the filter, so it is set again for the next cycle to start with three
        // rows.
        types.mSelected = {"Bass", "Lead"};
        mController->UpdatePresetList(true, true);
    }
}

// Uses no fixture, since the fixture brings a catalogue with it.
TEST(PresetBrowserWithoutCatalogueTest, TheEditorStillOpensWithAnEmptyBrowser)
{
    // Declared first so that it is destroyed last: the components below need JUCE running until
    // they are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::LogCapture log("browser error\n");
    TempRoot folder;
    const std::string path = folder.Path() + "/main.xml";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the builder reads it.
    std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"300\" h=\"200\">"
                           "<presetbrowser title=\"Browser\" x=\"0\" y=\"0\" w=\"300\" h=\"200\">"
                           "<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" w=\"300\" h=\"200\"/>"
                           "</presetbrowser><label title=\"After\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                           "</components></rootnode>";
    VelquinTest::TestPresetManager noBrowser;
    DeclarativeUI::SmartComponent root("root");
    CatalogueBuilder builder(&noBrowser, nullptr, &root, 0);
    // With this manager the browser's constructor throws, yet the build must succeed.
    ASSERT_TRUE(builder.BuildUI(path, "", false)) << builder.GetLastError();
    // This label follows the browser in the XML, so finding it proves that the build went on. The
    // browser's own child, checked next, is left out.
    EXPECT_NE(builder.GetContext().FindComponent("After"), nullptr);
    EXPECT_EQ(builder.GetContext().FindComponent("PRL Body"), nullptr);
    EXPECT_EQ(dynamic_cast<PresetBrowserContainer*>(builder.GetContext().FindComponent("Browser")), nullptr);
    EXPECT_TRUE(log.Contains("No preset catalogue: the preset browser Browser stays empty"));
    // These shared objects are released while JUCE is still initialised, not left until after it
    // has shut down.
    ALookAndFeel::Destroy();
    VelquinImageManager::Destroy();
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
