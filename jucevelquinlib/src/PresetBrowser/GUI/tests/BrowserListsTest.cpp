// The browser's result list and header over a real catalogue (favourite squares, column options kept as
// preferences, the favourites-only button, clicks on rows that are gone), drags from a row into the drop
// zones with their flash, every build error of these widgets, and the gallery compared with its approved
// image.
#include "BrowserListsTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>
#include <filesystem>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using Names = std::vector<std::string>;
using namespace std::chrono_literals;

// Builds a left-button event with one click whose press and release share the same time. The last
// argument tells JUCE whether the mouse moved since the press: y 12 with a press at y 2 makes a
// drag, an equal position makes a click.
juce::MouseEvent EventAt(juce::Component& component, int x, int y, juce::Point<float> down,
                         juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            {static_cast<float>(x), static_cast<float>(y)}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, down, now, 1, down != juce::Point<float>(x, y));
}

// Passes the position as its own press point, so the comparison in EventAt yields false and the
// event counts as not dragged.
juce::MouseEvent ClickAt(juce::Component& component, int x, int y)
{
    return EventAt(component, x, y, {static_cast<float>(x), static_cast<float>(y)});
}

class BrowserListsTest : public BrowserListsFixture
{
protected:
    // Clicks are delivered at once, each far from the one before (no double click).
    void ClickRow(int row, int x)
    {
        // The list reads this counter through the clock set by PrepareClicks. Without the step two
        // clicks in a row would carry the same time.
        mTicks += 100'000'000;
        // Row 3 is hit 5 pixels below its upper edge. No scroll offset is added, so the row is
        // counted from the top of the component.
        mList->mouseUp(ClickAt(*mList, x, row * mList->GetRowHeight() + 5));
    }
    // Has to follow Build, since each build makes a new list that knows nothing of this clock. The
    // lambda reads mTicks when the list asks, so later steps of the counter are seen.
    void PrepareClicks(bool wait = false)
    {
        mList->SetClock([this] { return mTicks; });
        mList->SetWaitForDoubleClick(wait);
    }
    // Aims at the middle of the square, which starts at GetFavoriteX and is taken to be as wide as
    // a row is high.
    int FavoriteX() const { return mList->GetFavoriteX() + mList->GetRowHeight() / 2; }

    std::int64_t mTicks = 1'000'000'000;
};

// A listener of the list that fails as a controller not made yet does.
struct FailingListener : PresetBrowserResultList::IListener
{
    // Reached by a click on the favourite square, while OnRowClicked is reached by a click
    // elsewhere on the row. Both throw the same text, which the test then looks for in the log.
    void OnFavoriteToggled(std::int32_t, bool) override
    {
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
    void OnRowClicked(std::int32_t, std::int32_t) override
    {
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
};

TEST_F(BrowserListsTest, RowsShowTheCatalogueWithFeaturedAndFavouriteMarks)
{
    ASSERT_TRUE(Build()) << Error();
    EXPECT_EQ(ListedNames().size(), 10u);
    EXPECT_EQ(ListedNames().front(), "Airy Plate");
    Names marked;
    // Two characters for each row: F or a dash for featured, then a star or a dash for favourite.
    for (const SBrowserRow& row : mList->GetBrowserRows())
        marked.push_back((row.Has(SBrowserRow::kFeatured) ? "F" : "-") + std::string(row.Has(SBrowserRow::kFavorite) ? "*" : "-"));
    // Featured presets first, then by name.
    EXPECT_EQ(ListedNames(), (Names{"Airy Plate", "Dark Hall", "Long Shimmer", "Bright Room", "Cave Echo", "Dual Tape",
                                    "Glass Chorus", "Mono Slap", "Soft Phaser", "Wide Spring"}));
    // The favourites Bright Room and Glass Chorus stand at rows 3 and 6, in their place by name:
    // being a favourite does not move a row while the favourites-only button is off.
    EXPECT_EQ(marked, (Names{"F-", "F-", "F-", "-*", "--", "--", "-*", "--", "--", "--"}));
    // Row 4 is Cave Echo, whose type is Delay; cell 1 holds the second column.
    EXPECT_EQ(mList->GetRows()->GetCell(4, 1), "Delay") << "the detail column";
    EXPECT_EQ(mHeader->Columns()[0].optionText, "Featured");
    EXPECT_EQ(mHeader->Columns()[1].optionText, "Type");
}

TEST_F(BrowserListsTest, FavouriteSquareSetsTheCatalogueAndLeavesTheSelection)
{
    ASSERT_TRUE(Build()) << Error();
    PrepareClicks();
    // Row 3 is Bright Room, next to Cave Echo on row 4. With the selection on another row, a click
    // on the square that also selected its row would be noticed.
    mList->SetSelection({3}, false);
    const int cave = RowOf("Cave Echo");
    ClickRow(cave, FavoriteX());
    // Read from the database; the check after it looks at the rows held by the list, so both sides
    // of the change are covered.
    EXPECT_EQ(FavoriteColumn("Cave Echo"), "1");
    EXPECT_TRUE(mList->GetBrowserRows()[static_cast<std::size_t>(RowOf("Cave Echo"))].Has(SBrowserRow::kFavorite))
        << "the refreshed rows show it";
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{3});
    // The row is looked up again because the first click refreshed the rows. The second click
    // takes the favourite back.
    ClickRow(RowOf("Cave Echo"), FavoriteX());
    EXPECT_EQ(FavoriteColumn("Cave Echo"), "0");
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{3});

    // A click beside the square selects the row as usual.
    ClickRow(5, 20);
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{5});
    // A single selected row adds nothing to the count; the selected part appears from two rows on.
    EXPECT_EQ(mHeader->GetCountText(), "10 presets");
    // The empty row below the last one is no preset.
    ClickRow(10, FavoriteX());
    // Wide Spring is the last row, number 9. A click on row 10 that was moved up to the nearest
    // row would have made it a favourite.
    EXPECT_EQ(FavoriteColumn("Wide Spring"), "0");
}

TEST_F(BrowserListsTest, AFavouriteSetOutsideTheListShowsOnItsRow)
{
    ASSERT_TRUE(Build()) << Error();
    // The same index is used for the controller's model and for the list, which works because the
    // view fills the rows in model order and setting a favourite does not reorder them here.
    const auto row = static_cast<std::size_t>(RowOf("Cave Echo"));
    ASSERT_FALSE(mList->GetBrowserRows()[row].Has(SBrowserRow::kFavorite));
    // As the info panel's favourite button does: no list query follows.
    mController->SetFavorites({mController->GetModel().mRows[row].mKeyId}, true);
    EXPECT_EQ(FavoriteColumn("Cave Echo"), "1");
    EXPECT_TRUE(mList->GetBrowserRows()[row].Has(SBrowserRow::kFavorite));
    mController->SetFavorites({mController->GetModel().mRows[row].mKeyId}, false);
    EXPECT_FALSE(mList->GetBrowserRows()[row].Has(SBrowserRow::kFavorite));
}

TEST_F(BrowserListsTest, HostileNamesShowAndTakeTheirFavouriteClick)
{
    // Each pass adds one two-byte UTF-8 sequence, so the name holds 40 characters in 80 bytes
    // before its ending. Shortening it by bytes could cut a character in half.
    std::string longName;
    for (int i = 0; i < 40; ++i)
        longName += "\xC3\xA9";
    const std::vector<std::string> names = {"Quote's, \"Comma\"", "Up..Down", longName + " Pad"};
    for (const std::string& name : names)
    {
        PresetDataId id = MakeId("Factory", name, true);
        id.mType = "/dev/zero";
        // The presets go in before Build, whose list update then finds them: ten from the fixture
        // and these three give the 13 names expected below.
        ASSERT_GT(mController->AddOrUpdatePreset(id, WritePreset(id, "Factory"), 0, true), 0) << name;
    }
    ASSERT_TRUE(Build()) << Error();
    EXPECT_EQ(ListedNames().size(), 13u);
    PrepareClicks();
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const int row = RowOf(name);
        EXPECT_EQ(mList->GetRows()->GetCell(row, 1), "/dev/zero");
        // The click must find its preset in the database whatever quotes, commas or dots the name
        // contains, and FavoriteColumn reads the result back by that same name.
        ClickRow(row, FavoriteX());
        EXPECT_EQ(FavoriteColumn(name), "1");
    }
    // Painting the long texts with their ellipsis and the marquee of a hovered long row runs clean.
    mList->SetTextScrolling(true);
    // The move makes the long row the hovered one. The timer callback is then called by hand, so a
    // marquee step runs without waiting for a real timer.
    mList->mouseMove(ClickAt(*mList, 20, RowOf(longName + " Pad") * mList->GetRowHeight() + 5));
    mList->timerCallback(ResultList::kMarqueeTimer);
    // The image is thrown away; the step only has to draw the list to its end without failing.
    Velquin::Testing::PaintImage(294, 400, [&](juce::Graphics& g) { mList->Draw(g); });
}

TEST_F(BrowserListsTest, ClicksOnRowsThatAreGoneOrListenersThatFailLeaveTheHandlersQuietly)
{
    ASSERT_TRUE(Build()) << Error();
    // The rows shrink while the click waits for a second one: row 9 no longer exists when it arrives.
    PrepareClicks(true);
    // Row 9 is Wide Spring. With waiting switched on the click is held back, so the list can
    // change before it is handled.
    ClickRow(9, FavoriteX());
    mController->SetSearchText("Airy");
    mController->UpdatePresetList(true, false);
    // The search leaves a single row, so the index 9 of the waiting click now lies beyond the end.
    ASSERT_EQ(ListedNames(), Names{"Airy Plate"});
    // The condition is never true, so messages are handled for the whole 600 ms, which gives the
    // delayed click time to arrive.
    VelquinTest::DispatchUntil([] { return false; }, 600ms);
    // Neither the preset that was clicked nor the one now left in the list may have changed.
    EXPECT_EQ(FavoriteColumn("Wide Spring"), "0");
    EXPECT_EQ(FavoriteColumn("Airy Plate"), "0");

    // What a listener throws is logged and the event dropped.
    FailingListener failing;
    // The listener is a local object, so it has to be removed again before the test ends. The
    // controller stays registered beside it.
    mList->AddBrowserListener(&failing);
    PrepareClicks(false);
    // The first click goes to the square and the second beside it, so each of the two throwing
    // handlers is reached once. That accounts for the two log entries required at the end.
    EXPECT_NO_THROW(ClickRow(0, FavoriteX()));
    EXPECT_NO_THROW(ClickRow(0, 20));
    mList->RemoveBrowserListener(&failing);
    EXPECT_GE(mLog.Matching("hasn't been created yet").size(), 2u);
}

TEST_F(BrowserListsTest, ColumnOptionsAreKeptAsPreferencesAndFavouritesComeFirst)
{
    ASSERT_TRUE(Build()) << Error();
    ListsMenuStandIn menus;
    DeclarativeUI::AsyncPopups::SetMenuPresenter(&menus);
    struct Case
    {
        std::size_t column;
        int chosen;
        const char* key;
        float kind;
        const char* caption;
    };
    // The chosen number is the menu item counted from one, while kind is the value stored under
    // the key: item 2 of the second column stores 3. Each column is changed and then set back, and
    // the first column comes last because its menu is examined after the loop.
    const Case cases[] = {
        {1, 2, "Pref_presetbrowserresultlist_column2_type", 3.0f, "Designer"},
        {1, 1, "Pref_presetbrowserresultlist_column2_type", 2.0f, "Type"},
        {0, 2, "Pref_presetbrowserresultlist_column1_type", 1.0f, "Name"},
        {0, 1, "Pref_presetbrowserresultlist_column1_type", 6.0f, "Featured"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        Button* option = mHeader->Columns()[c.column].optionButton;
        ASSERT_NE(option, nullptr);
        // The header's handler is called directly with the button, so no real mouse event has to
        // travel through the component tree.
        mHeader->onSmartComponentClicked(option, ClickAt(*option, 2, 2));
        ASSERT_NE(menus.last, nullptr);
        menus.pending(c.chosen);
        // Looking up a key that was not stored inserts it with 0, which equals none of the
        // expected values, so a preference that was never written fails here.
        EXPECT_EQ(mManager.preferences[c.key], c.kind);
        EXPECT_EQ(mHeader->Columns()[c.column].optionText, c.caption);
    }
    Names items;
    for (juce::PopupMenu::MenuItemIterator it(menus.last->menu); it.next();)
        items.push_back(it.getItem().text.toStdString());
    EXPECT_EQ(items, (Names{"Featured", "Name"}));

    // The favourites-only button puts the favourites first; the controller switches it off silently.
    Button* favorites = mHeader->GetFavoritesButton();
    ASSERT_NE(favorites, nullptr);
    // The button is switched on before the handler is called by hand, so the handler already finds
    // it in its new state.
    favorites->SetToggleState(true, false);
    mHeader->onSmartComponentClicked(favorites, ClickAt(*favorites, 2, 2));
    // The list is read again in its new order off the message thread.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mController->AreListRowsComplete(); }, 20s));
    // The two favourites move from rows 3 and 6 to rows 0 and 1, ahead of the featured presets.
    EXPECT_EQ(ListedNames()[0], "Bright Room");
    EXPECT_EQ(ListedNames()[1], "Glass Chorus");
    // The view counts each time rows are handed to it, so an unchanged number shows that switching
    // the button off caused no refill.
    const int updates = mView.mUpdates;
    mHeader->SwitchOffFavorites();
    EXPECT_FALSE(favorites->GetToggleState());
    EXPECT_EQ(mView.mUpdates, updates) << "no listener is told";
}

TEST_F(BrowserListsTest, TabGoesToTheSearchBarAndPlaylistKeysComeFirst)
{
    ASSERT_TRUE(Build()) << Error();
    // In JUCE a true result means the key was used, so Tab and Shift+Tab stop here while Ctrl+Tab
    // is passed on.
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(mList->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0)))
        << "Ctrl+Tab is not the list's";
    // Without a current playlist entry Down moves the list's selection.
    PrepareClicks();
    // Starting from row 2, Down has to land on row 3.
    mList->SetSelection({2}, false);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{3});
}

// The host instrument's similar-presets button: shown and used with exactly one selected row.
TEST(PresetResultListSimilar, OnlyWithOneSelectedRowOfTheHostInstrument)
{
    // This test has no fixture, so it starts JUCE's GUI itself. Being declared first, the
    // initialiser is destroyed last, after the list.
    juce::ScopedJuceInitialiser_GUI juce;
    ResultListAttributes attributes;
    attributes.rowHeight = 20.0f;
    attributes.fontSize = 12.0f;
    PresetResultList list("PRL Body", attributes, nullptr, -1, kHostInstrumentProduct);
    list.setSize(300, 200);
    list.UpdateAfterChildrenLoading();
    std::vector<SBrowserRow> rows(3);
    rows[0].mName = "One";
    rows[1].mName = "Two";
    rows[2].mName = "Three";
    list.SetRows(rows);
    std::int64_t ticks = 1'000'000'000;
    // Each reading moves the clock on, so two events never carry the same time and no step by hand
    // is needed between clicks.
    list.SetClock([&] { return ticks += 100'000'000; });
    list.SetWaitForDoubleClick(false);
    int opened = 0;
    std::vector<std::string> tooltips;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(list.GetSignal("OpenRecommendation", entry));
    // The entry holds a plain pointer to the signal. The type in the cast must match the signal's
    // signature exactly, otherwise any_cast throws.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++opened; });
    // This signal has to be created before it can be fetched, unlike OpenRecommendation above. The
    // entry is reused and now refers to the new signal.
    ASSERT_TRUE(list.CreateSignal("NewTooltipMessage") && list.GetSignal("NewTooltipMessage", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)
        ->connect([&](const std::string& text) { tooltips.push_back(text); });
    // With a width of 300 and rows 20 high the favourite square starts at 300 - 20 = 280, and the
    // similar button 16 pixels further left at 264. The click goes 10 pixels into it.
    const int sx = list.GetSimilarX() + 10;
    EXPECT_EQ(list.GetFavoriteX(), 280);
    EXPECT_EQ(sx - 10, 264);

    list.SetSelection({1}, false);
    // With rows 20 pixels high, y 30 lies in row 1, the selected one. The pointer is moved there
    // before the click, as a user would do.
    list.mouseMove(ClickAt(list, sx, 30));
    list.mouseUp(ClickAt(list, sx, 30));
    EXPECT_EQ(opened, 1);
    // Using the button leaves the selection as it was.
    EXPECT_EQ(list.GetSelection(), std::vector<int>{1});
    list.mouseMove(ClickAt(list, 20, 30));
    // The order matters: the text comes first, and the two empty messages after it clear the
    // tooltip.
    EXPECT_EQ(tooltips, (std::vector<std::string>{"Discover similar preset", "", ""}));

    // Two selected rows: the place is an ordinary click.
    list.SetSelection({0, 1}, false);
    // Here y 50 lies in row 2, so the click replaces the two selected rows with that one and the
    // signal stays silent.
    list.mouseUp(ClickAt(list, sx, 50));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{2});
}

TEST(PresetResultListHeaderTexts, CountsAndSecondColumnOptions)
{
    struct Count
    {
        std::int64_t selected;
        std::int64_t total;
        const char* text;
    };
    // The total decides between preset and presets, with 0 still taking the singular. The selected
    // part is added only from two rows on, so 1 of 12 reads just 12 presets.
    for (const Count& c : {Count{1, 1, "1 preset"}, Count{0, 0, "0 preset"}, Count{2, 12, "12 presets ( 2 selected )"},
                           Count{1, 12, "12 presets"}, Count{0, 2, "2 presets"}})
        EXPECT_EQ(PresetResultListHeader::CountText(c.selected, c.total), c.text);
    // Type and Designer come back for all four numbers tested. 1 adds Bank and Instrument, 2 adds
    // Bank alone, and 20 and 54 add nothing.
    EXPECT_EQ(PresetResultListHeader::SecondColumnOptions(1), (Names{"Type", "Designer", "Bank", "Instrument"}));
    EXPECT_EQ(PresetResultListHeader::SecondColumnOptions(54), (Names{"Type", "Designer"}));
    EXPECT_EQ(PresetResultListHeader::SecondColumnOptions(20), (Names{"Type", "Designer"}));
    EXPECT_EQ(PresetResultListHeader::SecondColumnOptions(2), (Names{"Type", "Designer", "Bank"}));
}

TEST_F(BrowserListsTest, ADragFromARowFlashesTheZonesAndDropsIntoTheSlot)
{
    ASSERT_TRUE(Build()) << Error();
    auto* slot1 = Find<DropPresetComponent>("Drop Slot 1");
    auto* slot2 = Find<DropPresetComponent>("Drop Slot 2");
    auto* dragOnly = Find<DropPresetComponent>("Drop Only");
    ASSERT_TRUE(slot1 != nullptr && slot2 != nullptr && dragOnly != nullptr);
    EXPECT_EQ(slot2->GetSlot(), 2);
    EXPECT_TRUE(dragOnly->IsDragOnly());
    // All the signals connected below write into this one list, so it checks their order as well
    // as their number.
    Names heard;
    Signal<void(int)>(*mList, "StartDraggingPresetList")->connect([&](int n) { heard.push_back("list " + std::to_string(n)); });
    Signal<void()>(*mList, "StartDraggingPreset")->connect([&] { heard.push_back("preset"); });
    Signal<void(const std::string&, int)>(*slot2, "SlotToLoad")->connect([&](const std::string& path, int slot) {
        // Only the part of the path after the last slash is kept, so the expected text does not
        // depend on the test's folder.
        heard.push_back("load " + path.substr(path.rfind('/') + 1) + " " + std::to_string(slot));
    });
    Signal<void(int)>(*dragOnly, "DragEnteredOnDragOnly")->connect([&](int n) { heard.push_back("only " + std::to_string(n)); });
    Signal<void(int)>(*slot2, "DragIsOver")->connect([&](int n) { heard.push_back("over " + std::to_string(n)); });

    // "Dual Tape" dragged 10 pixels down: one preset.
    const int h = mList->GetRowHeight();
    const int dual = RowOf("Dual Tape");
    mList->mouseDrag(EventAt(*mList, 40, dual * h + 12, {40.0f, dual * h + 2.0f}));
    EXPECT_EQ(mList->GetDraggedRows(), std::vector<int>{dual});
    // The list first announces the number of rows, then the single preset. With two rows, further
    // down, the second signal does not come.
    EXPECT_EQ(heard, (Names{"list 1", "preset"}));
    EXPECT_EQ(mList->GetDraggedPresetPath(), PathOfRow(dual));
    const std::vector<PresetData> presets = mList->GetDraggedPresets();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mName, "Dual Tape");

    // The zones flash the drag colour and fade in ten steps, 10 % of it left.
    std::vector<int> alphas;
    // The first step shows full strength and each later one takes off a tenth of 255, so the tenth
    // leaves 25. The eleventh changes nothing, which shows that the fade ends there.
    for (int i = 0; i < 11; ++i)
    {
        slot1->FadeStep();
        alphas.push_back(slot1->GetCurrentColour().getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{255, 230, 204, 179, 153, 127, 102, 76, 51, 25, 25}));
    EXPECT_EQ(slot1->GetFadeStepsLeft(), 0);
    EXPECT_EQ(dragOnly->GetCurrentColour().getARGB(), 0x00FFFFFFu) << "a drag-only zone never flashes";

    heard.clear();
    // The details name the list as the source but carry no rows. The same object is used again
    // below for two rows, and the zone's answer changes with what the list is dragging at that
    // moment.
    const juce::DragAndDropTarget::SourceDetails fromList(juce::var("ROW_PRESET_DRAG"), mList, {30, 20});
    // One step is taken first so that the drag enters while a fade is under way.
    slot2->FadeStep();
    ASSERT_TRUE(slot2->isInterestedInDragSource(fromList));
    slot2->itemDragEnter(fromList);
    EXPECT_EQ(slot2->GetCurrentColour(), juce::Colour(0xFF8A5CD0)) << "the whole drag colour, the fade stopped";
    slot2->itemDropped(fromList);
    dragOnly->itemDragEnter(fromList);
    dragOnly->itemDropped(fromList);
    // The 1 after over cannot be the slot, since this zone has slot 2. The slot is the last number
    // of the load entry.
    EXPECT_EQ(heard, (Names{"over 1", "load Dual Tape 2", "only 1"}));
    EXPECT_EQ(slot2->GetCurrentColour().getARGB(), 0x00FFFFFFu) << "back to its own colour: none without fg-color";
    // Releasing the mouse ends the drag, so the next one starts afresh.
    mList->mouseUp(ClickAt(*mList, 40, dual * h + 12));
    EXPECT_FALSE(mList->IsDragging());

    // Two rows: a normal zone ignores them, a drag-only zone still hears them.
    heard.clear();
    mList->SetSelection({1, 2}, false);
    // The drag starts on row 1, which belongs to the selection, so both selected rows are taken
    // along.
    mList->mouseDrag(EventAt(*mList, 40, h + 12, {40.0f, h + 2.0f}));
    EXPECT_EQ(mList->GetDraggedRows(), (std::vector<int>{1, 2}));
    // A path is given only for a single preset; with two dragged rows it is empty.
    EXPECT_EQ(mList->GetDraggedPresetPath(), "");
    EXPECT_FALSE(slot2->isInterestedInDragSource(fromList));
    // Entering and dropping are called although the zone has declined, to show that these handlers
    // ignore two presets by themselves too.
    slot2->itemDragEnter(fromList);
    slot2->itemDropped(fromList);
    EXPECT_TRUE(dragOnly->isInterestedInDragSource(fromList));
    EXPECT_EQ(heard, (Names{"list 2"}));
    // A preset whose file went is left out of the dragged presets, logged.
    const std::string gone = PathOfRow(2);
    std::filesystem::remove(gone);
    EXPECT_EQ(mList->GetDraggedPresets().size(), 1u);
    EXPECT_FALSE(mLog.Matching(gone + " could not be read").empty());
    mList->mouseUp(ClickAt(*mList, 40, h + 12));
}

TEST_F(BrowserListsTest, ZonesMarkTheirDropGroupsAndTheListFollowsPlaylistDrags)
{
    const std::string searchbar = "<label title=\"searchbar\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    // These components include neither the list nor its header, so mList and mHeader are null
    // until the second Build. The local list made below is the drag source meanwhile.
    ASSERT_TRUE(Build(searchbar +
                      "<dropcomponentmousegroup title=\"Outer\" x=\"0\" y=\"20\" w=\"300\" h=\"200\">"
                      "<dropcomponentmousegroup title=\"Inner\" x=\"10\" y=\"10\" w=\"200\" h=\"100\">"
                      "<droppresetcomponent title=\"Zone\" predefined-style=\"zone\" x=\"10\" y=\"10\" slot=\"1\"/>"
                      "</dropcomponentmousegroup></dropcomponentmousegroup>"))
        << Error();
    auto* zone = Find<DropPresetComponent>("Zone");
    auto* outer = Find<DeclarativeUI::DropComponentMouseGroup>("Outer");
    auto* inner = Find<DeclarativeUI::DropComponentMouseGroup>("Inner");
    ASSERT_TRUE(zone != nullptr && outer != nullptr && inner != nullptr);
    // A preset source of one preset: a list with one dragged row.
    ResultListAttributes attributes;
    attributes.rowHeight = 20.0f;
    PresetResultList source("Source", attributes, &mManager, -1, 54);
    // The details only point to the source, so the same object can be asked about now, with
    // nothing dragged, and again after the drag has begun.
    const juce::DragAndDropTarget::SourceDetails over(juce::var("ROW_PRESET_DRAG"), &source, {5, 5});
    EXPECT_FALSE(zone->isInterestedInDragSource(over)) << "no row dragged yet";
    const juce::DragAndDropTarget::SourceDetails foreign(juce::var("ROW_PRESET_DRAG"), inner, {5, 5});
    EXPECT_FALSE(zone->isInterestedInDragSource(foreign)) << "not a preset source";

    // The root does not take ownership of the list, which stays a local object of this test.
    mRootComponent->addAndMakeVisible(source);
    source.setBounds(0, 300, 300, 60);
    source.UpdateAfterChildrenLoading();
    source.SetRows(std::vector<SBrowserRow>(2, SBrowserRow{"Row", "", 0}));
    // The press at y 2 and the move to y 12 both lie in row 0, so one row is dragged.
    source.mouseDrag(EventAt(source, 40, 12, {40.0f, 2.0f}));
    ASSERT_EQ(source.GetDraggedPresetCount(), 1);
    // The groups receive no event of their own; the zone passes its state to both levels around
    // it.
    zone->itemDragEnter(over);
    EXPECT_TRUE(outer->IsItemOver() && inner->IsItemOver());
    // The two exits differ only in their position: at 3, 3 both groups stay marked, at 0, 0 they
    // are cleared.
    zone->itemDragExit({juce::var("ROW_PRESET_DRAG"), &source, {3, 3}});
    EXPECT_TRUE(outer->IsItemOver()) << "a move onto a child is no exit of the groups";
    zone->itemDragExit({juce::var("ROW_PRESET_DRAG"), &source, {0, 0}});
    EXPECT_FALSE(outer->IsItemOver() || inner->IsItemOver());
    source.mouseUp(ClickAt(source, 40, 12));

    // Presets dragged from a playlist hover the list's rows; nothing of a row is rewritten.
    ASSERT_TRUE(Build()) << Error();
    // The build just done replaced the whole tree, so zone, outer and inner no longer point to
    // living widgets. Only mList and mHeader, found again, may be used from here on.
    const juce::DragAndDropTarget::SourceDetails playlist(juce::var("DRAG_PRESETS_FROM_PLAYLISTS"), mHeader, {10, 50});
    EXPECT_TRUE(mList->isInterestedInDragSource(playlist));
    // Acceptance depends on the drag's description: from the same source component, a row drag is
    // refused and a playlist drag is taken.
    EXPECT_FALSE(mList->isInterestedInDragSource({juce::var("ROW_PRESET_DRAG"), mHeader, {10, 50}}));
    // This is a copy, so it keeps the rows as they were before the drag for the comparison at the
    // end.
    const std::vector<SBrowserRow> before = mList->GetBrowserRows();
    mList->itemDragEnter(playlist);
    EXPECT_TRUE(mList->IsDragOver());
    mList->itemDragMove(playlist);
    // The y position divided by the row height, rounded down, gives the row under the pointer.
    EXPECT_EQ(mList->GetHoveredRow(), 50 / mList->GetRowHeight());
    mList->itemDragMove({juce::var("DRAG_PRESETS_FROM_PLAYLISTS"), mHeader, {10, 5000}});
    EXPECT_EQ(mList->GetHoveredRow(), 9) << "below the rows: the last row";
    mList->itemDragMove({juce::var("DRAG_PRESETS_FROM_PLAYLISTS"), mHeader, {10, -30}});
    EXPECT_EQ(mList->GetHoveredRow(), 0);
    mList->itemDropped(playlist);
    EXPECT_FALSE(mList->IsDragOver());
    EXPECT_EQ(ListedNames().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(mList->GetBrowserRows()[i].mName, before[i].mName);
}

TEST(DropPresetSlot, ReadAsAnIntegerOrFailing)
{
    EXPECT_EQ(DropPresetComponent::ReadSlot("3"), 3);
    // A leading blank is skipped and reading stops at the first character that is no digit, so the
    // x after -2 does no harm.
    EXPECT_EQ(DropPresetComponent::ReadSlot(" -2x"), -2);
    EXPECT_THROW(DropPresetComponent::ReadSlot("two"), std::invalid_argument);
    EXPECT_THROW(DropPresetComponent::ReadSlot(""), std::invalid_argument);
    // The number has digits but does not fit a 32-bit int, so the exception differs from that for
    // text without a number.
    EXPECT_THROW(DropPresetComponent::ReadSlot("99999999999"), std::out_of_range);
}

TEST_F(BrowserListsTest, EveryBuildErrorNamesWhatIsMissing)
{
    const std::string searchbar = "<label title=\"searchbar\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    const std::string popup =
        "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"300\" h=\"160\" hide=\"1\">"
        "<icon-button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" icon-font=\"Velquin.ttf\"/>"
        "<smartcomponent title=\"MessagePopup Message\" x=\"0\" y=\"40\" w=\"300\" h=\"60\"/>"
        "<button title=\"MessagePopup Buttons 1\" x=\"10\" y=\"125\" w=\"90\" h=\"30\"/></message-popup>";
    const std::string list = "<presetbrowserresultlist title=\"PRL Body\" predefined-style=\"list\" x=\"0\" y=\"50\" "
                             "w=\"300\" h=\"200\"/>";
    // The flag leaves out only the favourites button, so that case fails for this one part.
    const auto header = [](bool favorites) {
        return std::string("<presetbrowserresultlistheader title=\"PRL Header\" predefined-style=\"list\" x=\"0\" "
                           "y=\"0\" w=\"300\" h=\"50\">") +
               (favorites ? "<button title=\"PRL Header Fav Button\" x=\"270\" y=\"4\" w=\"18\" h=\"18\"/>" : "") +
               "</presetbrowserresultlistheader>";
    };
    // A manager that was never given a browser controller. It is declared outside the loop so that
    // it outlives the builder that uses it.
    VelquinTest::TestPresetManager noController;
    struct Case
    {
        std::string components;
        IPresetManager* manager;
        std::string error;
    };
    // Each of the first four cases lacks a single part, so the error can be tied to it. A null
    // manager stands for the fixture's own. The last case has an unreadable slot, and the message
    // searched for names the standard conversion function.
    const Case cases[] = {
        {searchbar + popup + header(true) + list, &noController, "The preset Browser Controller hasn't been created yet"},
        {popup + header(true) + list, nullptr, "[PresetBrowserResultList] cannot find searchbar"},
        {searchbar + popup + header(false) + list, nullptr, "PRL component is missing : PRL Header Fav Button"},
        {searchbar + header(true) + list, nullptr, "Mandatory component MessagePopup not found"},
        {searchbar + "<droppresetcomponent title=\"Zone\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" slot=\"two\"/>", nullptr,
         "stoi"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(Build(c.components, c.manager));
        // The error is read from the builder, which Build keeps after a failure.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    // The same parts with nothing left out must build, which shows that the failures above came
    // from the missing part alone.
    ASSERT_TRUE(Build(searchbar + popup + header(true) + list)) << Error();
}

TEST_F(BrowserListsTest, TheGalleryMatchesItsApprovedImage)
{
    ASSERT_TRUE(Build()) << Error();
    PrepareClicks();
    // A selected row, a hovered one showing its favourite square, a favourite made by a click.
    ClickRow(3, 20);
    // Row 7 is Mono Slap, not a favourite in the catalogue, so the click switches its mark on.
    ClickRow(7, FavoriteX());
    // The star's list is read again before the mouse moves on: its rows, once in, forget the hovered row.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mController->AreListRowsComplete(); }, 20s));
    mList->mouseMove(ClickAt(*mList, 60, 5 * mList->GetRowHeight() + 8));
    mHeader->SetCounts(1, mList->GetRowCount());

    // The editable button renamed by typing.
    auto* item = Find<EditableButton>("Renamed Item");
    ASSERT_NE(item, nullptr);
    item->mouseUp(ClickAt(*item, 5, 5));
    ASSERT_TRUE(item->IsEditing());
    // The comparison below expects exactly this text, so typing has to replace the old name and
    // not add to it.
    item->GetEditor()->GetEditor().insertTextAtCaret("Deep Sub");
    item->GetEditor()->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Return does not end the editing at once; messages are handled for up to 3 seconds until it
    // is over, and only then is the new text read.
    VelquinTest::DispatchUntil([&] { return !item->IsEditing(); }, 3s);
    EXPECT_EQ(item->GetText(), "Deep Sub");

    // A drag from a row: slot 1 fades to its fourth step, slot 2 has the drag over it.
    const int h = mList->GetRowHeight();
    mList->mouseDrag(EventAt(*mList, 40, 2 * h + 12, {40.0f, 2.0f * h + 2.0f}));
    auto* slot1 = Find<DropPresetComponent>("Drop Slot 1");
    auto* slot2 = Find<DropPresetComponent>("Drop Slot 2");
    // The fade values are 255, 230, 204 and 179, so the image shows slot 1 at alpha 179. The steps
    // are called by hand to keep the picture the same on each run.
    for (int i = 0; i < 4; ++i)
        slot1->FadeStep();
    // The zone asks the list for its dragged preset, so this must come before the mouse is
    // released. No exit is sent until the image is made, which keeps the hover look.
    slot2->itemDragEnter({juce::var("ROW_PRESET_DRAG"), mList, {30, 20}});
    mList->mouseUp(ClickAt(*mList, 40, 2 * h + 12));

    // The dynamic list grown to four rows, shrunk to two; row 1's toggle hides its own name only.
    auto* rows = Find<DynaList>("Rows");
    ASSERT_NE(rows, nullptr);
    // Four rows less two deletions leave two, so the image also covers a list that has shrunk.
    Slot<void(int)>(*rows, "Resize")(4);
    Slot<void()>(*rows, "DeleteBack")();
    Slot<void()>(*rows, "DeleteBack")();
    ASSERT_EQ(rows->GetElements().size(), 2u);
    // The names of a row's children begin with the row number, so 1Toggle can only be found in the
    // second element.
    auto* toggle = dynamic_cast<Button*>(rows->GetElements()[1]->GetChildByName("1Toggle", true));
    ASSERT_NE(toggle, nullptr);
    toggle->SetToggleState(true);

    // The image has the size given to the root in Build, so the whole window is compared.
    const juce::Image image =
        Velquin::Testing::PaintImage(640, 400, [&](juce::Graphics& g) { mRootComponent->paintEntireComponent(g, false); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "browser_lists_gallery", 12, 150));
    slot2->itemDragExit({juce::var("ROW_PRESET_DRAG"), mList, {0, 0}});
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
