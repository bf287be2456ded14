// The preset menus over a small catalogue (their layout, ids, ticks and the check of a late answer) and the
// "presetloader" widget that opens them: its attributes, signals, text, hover texts, a missing browser
// controller, and its gallery with the menus painted beside it, compared with an approved image.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/GUI/PresetLoaderComponent.h"
#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;

// Gives the menu tests a small catalogue of five presets in three packs, with a search and a sort
// order already set. The expected ids depend on all of these: one more preset or another search
// text shifts the numbers in the tests below.
class PresetMenuTest : public BrowserCatalogueFixture
{
protected:
    PresetMenuTest()
    {
        SetCurrent("Deep Bass");
        // The browser lists the two basses, by name: they are the "FILTER" rows.
        mController->SetSearchText("Bass");
        mController->OnSortRequested(0, 1, true);
    }
};

// In the outlines, braces hold a submenu, a number is the item's id, an asterisk a tick and a lone
// dash a separator. Ids are entry indexes plus one, and a preset gets a new one wherever it is
// listed: "Mono Bass" is 2, 6 and 9 in the type menu.
TEST_F(PresetMenuTest, MenusListPacksTypesAndPresetsWithIdsInEntryOrderAndTicks)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.mSelectedId = Id("Mono Bass");
    const std::string filter = "FILTER{1 Deep Bass|2 Mono Bass*}";
    const std::string allPacks = filter +
                                 "|ALL TYPES{3 Deep Bass|4 Lead One|5 Mine|6 Mono Bass*|7 Warm Pad}|-|"
                                 "Bass*{8 Deep Bass|9 Mono Bass*}|Lead{10 Lead One}|Pad{11 Mine|12 Warm Pad}";
    EXPECT_EQ(Outline(menu.BuildMenu(PresetPopupMenu::kTypeMenu)), allPacks);
    EXPECT_EQ(menu.GetEntries().size(), 12u);
    // An index counted from 0: the first "ALL TYPES" item has id 3, so its entry is number 2, and
    // five entries follow from there.
    EXPECT_EQ(menu.GetFirstAllTypesEntry(), 2);
    EXPECT_EQ(menu.GetAllTypesEntryCount(), 5);

    // "ALL PACKS" comes first and holds the complete type menu, so ids 1 to 12 mean the same in
    // both kinds of menu. The packs go on from 13. "FILTER" repeats the browser's list in each
    // pack without narrowing it, which is why "Mono Bass" appears under "Factory" as 14.
    EXPECT_EQ(Outline(menu.BuildMenu(PresetPopupMenu::kPackMenu)),
              "ALL PACKS{" + allPacks + "}|-|" +
                  "Factory{FILTER{13 Deep Bass|14 Mono Bass*}|ALL TYPES{15 Deep Bass|16 Lead One|17 Warm Pad}|-|"
                  "Bass*{18 Deep Bass}|Lead{19 Lead One}|Pad{20 Warm Pad}}|"
                  "Mono*{FILTER{21 Deep Bass|22 Mono Bass*}|ALL TYPES{23 Mono Bass*}|-|Bass*{24 Mono Bass*}}|-|"
                  "My Bank{FILTER{25 Deep Bass|26 Mono Bass*}|ALL TYPES{27 Mine}|-|Pad{28 Mine}}");
    ASSERT_EQ(menu.GetEntries().size(), 28u);
    // Entry 23 belongs to id 24, the "Mono Bass" below "Bass" in the pack "Mono".
    EXPECT_EQ(menu.GetEntryId(menu.GetEntries()[23]).value_or(PresetDataId()).mName, "Mono Bass");
    // The range describes the "ALL TYPES" list built last, here that of "My Bank": id 27, so index
    // 26, with one preset.
    EXPECT_EQ(menu.GetFirstAllTypesEntry(), 26);
    EXPECT_EQ(menu.GetAllTypesEntryCount(), 1);

    // Without "FILTER" (the multi-slot loader's) the ids start with "ALL TYPES"; any other kind is empty.
    menu.mShowFilterMenu = false;
    // "ALL PACKS" now uses ids 1 to 10 (five in "ALL TYPES", five under the types) and "Factory"
    // 11 to 16, so "Mono" begins at 17.
    EXPECT_EQ(Outline(*SubMenu(menu.BuildMenu(PresetPopupMenu::kPackMenu), "Mono")),
              "ALL TYPES{17 Mono Bass*}|-|Bass*{18 Mono Bass*}");
    EXPECT_EQ(Outline(menu.BuildMenu(7)), "");
    // An unknown kind also clears the entries of the menu built before, so no old id can be
    // matched against an empty menu.
    EXPECT_TRUE(menu.GetEntries().empty());
}

// Traces one request from the click to the answer: ShowPopupMenu returns at once, the menu is
// built meanwhile, the catcher receives it in place of a screen popup, and the answer reaches the
// callback.
TEST_F(PresetMenuTest, AShownMenuIsBuiltOnItsJobAndShowsWhenReady)
{
    MenuCatcher catcher;
    juce::Component owner;
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.mSelectedId = Id("Mono Bass");
    std::vector<int> answers;
    menu.ShowPopupMenu(owner, PresetPopupMenu::kTypeMenu, [&](int picked) { answers.push_back(picked); });
    // The click returns before the menu is built: the message thread is not held for it.
    EXPECT_EQ(catcher.count, 0);
    EXPECT_TRUE(menu.IsBuilding());
    // Must succeed before catcher.request is read, as nothing has been caught until then.
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_FALSE(menu.IsBuilding());
    EXPECT_EQ(Outline(catcher.request->menu),
              "FILTER{1 Deep Bass|2 Mono Bass*}|ALL TYPES{3 Deep Bass|4 Lead One|5 Mine|6 Mono Bass*|7 Warm Pad}|-|"
              "Bass*{8 Deep Bass|9 Mono Bass*}|Lead{10 Lead One}|Pad{11 Mine|12 Warm Pad}");
    EXPECT_EQ(menu.GetEntries().size(), 12u);
    // Plays the user's pick of id 10. The callback receives the same number, and the menu's own
    // selection follows it.
    catcher.answer(10);
    EXPECT_EQ(answers, std::vector<int>{10});
    EXPECT_EQ(menu.mSelectedId.mName, "Lead One");
}

TEST_F(PresetMenuTest, WhileAMenuIsBuiltARequestIsReplacedTheCatalogueChangesOrTheOwnerGoes)
{
    MenuCatcher catcher;
    juce::Component owner;
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    // Each callback adds its own hundred, so a value tells both who was called and with what: 100
    // is the first request answered with 0.
    std::vector<int> answers;
    // A second request replaces the first, which gets 0 at once.
    menu.ShowPopupMenu(owner, PresetPopupMenu::kTypeMenu, [&](int picked) { answers.push_back(100 + picked); });
    menu.ShowPopupMenu(owner, PresetPopupMenu::kTypeMenu, [&](int picked) { answers.push_back(200 + picked); });
    EXPECT_EQ(answers, std::vector<int>{100});
    // The catalogue changes before the build is shown: the menu shown is built again and lists the new preset.
    const PresetDataId added = Id(CatalogueEntry{"Zed", "Factory", true, "Lead"});
    EXPECT_GT(mController->AddOrUpdatePreset(added, WritePreset(added), 0, true), 0);
    // Makes the running build out of date. The build has to be repeated before anything is shown,
    // as its ids would name the entries of an older list.
    mManager.NotifyPresetManagerChanged();
    ASSERT_TRUE(catcher.WaitFor(1));
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !menu.IsBuilding(); }, std::chrono::seconds(10)));
    // One menu for two builds: the outdated one is never passed on.
    EXPECT_EQ(catcher.count, 1);
    // Two "FILTER" rows, now six in "ALL TYPES" and two under "Bass" take ids 1 to 10, so "Lead"
    // starts at 11 with "Zed" as 12.
    EXPECT_NE(Outline(catcher.request->menu).find("Lead{11 Lead One|12 Zed}"), std::string::npos)
        << Outline(catcher.request->menu);
    catcher.answer(0);
    EXPECT_EQ(answers, (std::vector<int>{100, 200}));

    // An owner gone before its menu is ready gets nothing, and nothing shows; so does a menu that goes.
    auto gone = std::make_unique<juce::Component>();
    menu.ShowPopupMenu(*gone, PresetPopupMenu::kPackMenu, [&](int picked) { answers.push_back(300 + picked); });
    // Destroys the owner while its menu is still being built. The menu must notice this itself,
    // since it was given no more than a reference.
    gone.reset();
    {
        PresetPopupMenu doomed(&mManager, PresetPopupMenu::kAll, true);
        // The menu object is destroyed at the end of this block with its request still open. Its
        // callback must not run any more, not even with 0.
        doomed.ShowPopupMenu(owner, PresetPopupMenu::kPackMenu, [&](int picked) { answers.push_back(400 + picked); });
    }
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !menu.IsBuilding(); }, std::chrono::seconds(10)));
    // The condition is never true, so this just runs the message loop for 50 milliseconds. A late
    // menu or callback would arrive in that time and change the two values checked next.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(catcher.count, 1);
    EXPECT_EQ(answers, (std::vector<int>{100, 200}));
}

TEST_F(PresetMenuTest, AnAnswerIsCheckedAgainstTheEntriesItNames)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    // Needed for its side effect: AcceptResult looks its number up in the entries that BuildMenu
    // leaves behind.
    menu.BuildMenu(PresetPopupMenu::kTypeMenu);
    struct Case
    {
        int result;
        int accepted;
        std::string name;
        int part;
    };
    // The cases share one menu and run in order. The second leaves "Deep Bass" selected in the
    // "FILTER" part, and the three refused results after it must keep exactly that. 13 is the
    // first id past the twelve entries.
    const Case cases[] = {
        {9, 9, "Mono Bass", 0},              // a type's preset
        {1, 1, "Deep Bass", PresetPopupMenu::kFilterPart}, // a "FILTER" row
        {0, 0, "Deep Bass", PresetPopupMenu::kFilterPart}, // dismissed: the selection stays
        {13, 0, "Deep Bass", PresetPopupMenu::kFilterPart},
        {-4, 0, "Deep Bass", PresetPopupMenu::kFilterPart},
    };
    for (const Case& c : cases)
    {
        // The return value is the id itself when it was accepted and 0 otherwise, so callers need
        // to test a single number.
        EXPECT_EQ(menu.AcceptResult(c.result), c.accepted) << c.result;
        EXPECT_EQ(menu.mSelectedId.mName, c.name) << c.result;
        EXPECT_EQ(menu.mSelectedPart, c.part) << c.result;
    }
    EXPECT_TRUE(mLog.Contains("could not find the preset from index 13"));
    EXPECT_TRUE(mLog.Contains("presetselected on popupmenu : Name [ Mono Bass ] - Pack [ Mono ] - Idx [ 0 ]"));

    // The preset manager changed while the menu was open: its ids name nothing any more.
    mManager.NotifyPresetManagerChanged();
    // The same id was accepted in the first case. No new menu has been built since, so the change
    // notice alone makes the old ids void.
    EXPECT_EQ(menu.AcceptResult(9), 0);
    EXPECT_EQ(menu.mSelectedPart, PresetPopupMenu::kFilterPart);
}

TEST_F(PresetMenuTest, APickIsThePresetAsTheCatalogueListsItAndNoneOnceAnotherInstanceRenamedIt)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.BuildMenu(PresetPopupMenu::kTypeMenu);
    ASSERT_EQ(menu.AcceptResult(9), 9);
    // The whole identity, as the catalogue's list of the menu's presets holds it.
    PresetDataId listed;
    // Fetches the reference from the catalogue's own list. If "Mono Bass" were not in it, listed
    // would stay a default identity and the comparisons below would fail.
    for (const PresetDataId& id : mController->GetPresetsOfInstrument(2, menu.GetInstrument()))
        if (id.mName == "Mono Bass")
            listed = id;
    EXPECT_EQ(menu.mSelectedId, listed);
    EXPECT_EQ(menu.mSelectedId.mDesigner, listed.mDesigner);
    // Index 5 is id 6. The preset also stands at index 1 in "FILTER" and at 8 under "Bass", so a
    // search in any part passes over the "FILTER" row.
    EXPECT_EQ(menu.FindEntry(listed, PresetPopupMenu::kAnyPart), 5); // "ALL TYPES", not the "FILTER" row
    // Part 1 is the second type, "Lead", which does not contain this preset.
    EXPECT_EQ(menu.FindEntry(listed, 1), -1);

    // Another instance renames a preset while the menu is open, and tells this one nothing.
    Database other(DbPath());
    // Written through a second connection to the same database file, past mController, so this
    // instance gets no notice of the change.
    ASSERT_EQ(other.execute("UPDATE Preset_Id SET name = 'Moved Bass' WHERE name = 'Deep Bass'"), kSqliteOk);
    // The number is still in range and the entries are unchanged, so the refusal comes from
    // looking the preset up again at the moment of the pick. The earlier selection stays.
    EXPECT_EQ(menu.AcceptResult(8), 0); // "Bass", "Deep Bass"
    EXPECT_EQ(menu.mSelectedId, listed);
    EXPECT_TRUE(mLog.Contains("the preset 'Deep Bass' of pack 'Factory' is no longer in the catalogue"));
    // One renamed preset does not spoil the open menu; the others can still be picked.
    EXPECT_EQ(menu.AcceptResult(9), 9);
}

// The presets a menu read are kept for the next menus until the catalogue changes, by another instance or
// by this one.
TEST_F(PresetMenuTest, MenusBuiltAfterTheCatalogueChangedListTheChange)
{
    // Two menu objects over one manager: what the first has read may serve the second, so both
    // have to follow a change, whichever of them builds next.
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    PresetPopupMenu other(&mManager, PresetPopupMenu::kAll, true);
    const std::string before = Outline(menu.BuildMenu(PresetPopupMenu::kTypeMenu));
    EXPECT_EQ(Outline(other.BuildMenu(PresetPopupMenu::kTypeMenu)), before);

    // The connection is a temporary that closes at the end of the statement, before the next menu
    // reads the database.
    ASSERT_EQ(Database(DbPath()).execute("UPDATE Preset_Id SET name = 'Moved Pad' WHERE name = 'Warm Pad'"), kSqliteOk);
    const std::string renamed = Outline(menu.BuildMenu(PresetPopupMenu::kTypeMenu));
    EXPECT_NE(renamed.find("Moved Pad"), std::string::npos) << renamed;
    EXPECT_EQ(renamed.find("Warm Pad"), std::string::npos) << renamed;

    const PresetDataId added = Id(CatalogueEntry{"Added Pad", "Factory", true, "Pad"});
    ASSERT_GT(mController->AddOrUpdatePreset(added, WritePreset(added, "Factory"), 0, true), 0);
    // No notice is sent by the test here; adding through the controller has to be enough for the
    // next menu. It is built as the other kind and by the other object, so neither may hold on to
    // the old list.
    EXPECT_NE(Outline(other.BuildMenu(PresetPopupMenu::kPackMenu)).find("Added Pad"), std::string::npos);
}

// A change no menu shows (another instance rates a preset) leaves every menu and entry as it was: the menu
// made of the presets kept before is the one taken.
TEST_F(PresetMenuTest, AChangeTheMenusDoNotShowLeavesThemAsTheyWere)
{
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.mSelectedId = Id("Mono Bass");
    // Puts everything a menu yields into one text: the outline, then name, pack, type and part of
    // each entry, and the "ALL TYPES" range. Equal texts therefore mean equal ids as well as equal
    // labels.
    const auto picture = [&](std::int32_t kind) {
        std::string text = Outline(menu.BuildMenu(kind));
        for (const PresetPopupMenu::Entry& entry : menu.GetEntries())
        {
            const PresetDataId id = menu.GetEntryId(entry).value_or(PresetDataId());
            text += "|" + id.mName + "/" + id.mPack + "/" + id.mType + "/" + std::to_string(entry.mPart);
        }
        return text + "|" + std::to_string(menu.GetFirstAllTypesEntry()) + "/" +
               std::to_string(menu.GetAllTypesEntryCount());
    };
    for (const std::int32_t kind : {PresetPopupMenu::kPackMenu, PresetPopupMenu::kTypeMenu})
    {
        const std::string before = picture(kind);
        // The update touches each row of the table, so the database does change, but in a column
        // that no menu text or entry shown here uses.
        ASSERT_EQ(Database(DbPath()).execute("UPDATE Preset_Id SET rating = rating + 1"), kSqliteOk);
        EXPECT_EQ(picture(kind), before) << kind;
    }
}

TEST_F(PresetMenuTest, ACurrentPresetOfNoProductListsEveryProduct)
{
    // An instrument of 0 is no product to filter by. Building the menu turns it into
    // kAnyInstrument, whereas the other tests take the instrument of "Deep Bass".
    mManager.Current().mId.mInstrument = 0;
    PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
    menu.BuildMenu(PresetPopupMenu::kTypeMenu);
    EXPECT_EQ(menu.GetInstrument(), PresetBrowserController::kAnyInstrument);
}

// Stands apart from the catalogue fixture, because the controller must not exist; the test
// therefore sets up JUCE and the log capture itself.
TEST(PresetMenuWithoutBrowserTest, BuildingThrowsAndTheLoaderOpensNothing)
{
    // Declared first so that it is destroyed last: the components and signals below need JUCE's
    // message manager until they are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::LogCapture log("gui error\n");
    VelquinTest::TestPresetManager manager;
    PresetPopupMenu menu(&manager, PresetPopupMenu::kAll, true);
    try
    {
        menu.BuildMenu(PresetPopupMenu::kPackMenu);
        // Reached only when nothing was thrown. The try block is written out because EXPECT_THROW
        // checks the type of an exception but not its text.
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }

    MenuCatcher catcher;
    PresetLoaderComponent loader("Loader", &manager, PresetPopupMenu::kAll, true);
    // Gives the loader an area that contains the point 5, 5 pressed below.
    loader.setSize(100, 20);
    int changed = 0;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(loader.GetSignal("ComponentChanged", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string&) { ++changed; });
    // The same exception must end inside the loader: it becomes a log line that starts with the
    // loader's title, no menu counts as open, and no change is announced.
    loader.mouseDown(Velquin::Testing::MouseEventAt(loader, 5, 5));
    EXPECT_EQ(catcher.count, 0);
    EXPECT_FALSE(loader.IsMenuOpen());
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(log.Contains("Loader: The preset Browser Controller hasn't been created yet"));
}

// "presetloader" elements built from GUI XML, with their signals recorded.
class PresetLoaderWidgetTest : public PresetMenuTest
{
protected:
    // Builds one loader and starts recording its three signals. The extra attributes are appended
    // directly behind the last one, so the text has to begin with a blank. On failure the error is
    // reported here and null returned, so callers only need to stop.
    PresetLoaderComponent* BuildLoader(const std::string& attributes = std::string())
    {
        if (!Build("<presetloader title=\"Loader\" x=\"10\" y=\"10\" w=\"200\" h=\"24\" text-color=\"FFFFFFFF\"" +
                   attributes + "/>"))
        {
            ADD_FAILURE() << Error();
            return nullptr;
        }
        auto* loader = Find<PresetLoaderComponent>("Loader");
        if (loader == nullptr)
            return nullptr;
        Record(*loader, "ComponentChanged", "changed ");
        Record(*loader, "PresetLoader_OpenPopup", "open ");
        Record(*loader, "CurrentPresetNameHovered", "hover ");
        return loader;
    }
    // The three signals carry a string each and go into one list, which keeps their order across
    // signals; the prefix tells them apart. A signal of another type would make any_cast throw.
    void Record(DeclarativeUI::SmartComponent& component, const std::string& signal, const std::string& prefix)
    {
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSignal(signal, entry)) << signal;
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [this, prefix](const std::string& value) { mHeard.push_back(prefix + value); });
    }
    void Press(PresetLoaderComponent& loader) { loader.mouseDown(Velquin::Testing::MouseEventAt(loader, 5, 5)); }
    std::string Text(PresetLoaderComponent& loader) { return loader.GetText(); }

    // Lives as long as the test and keeps its total, so a second menu is awaited with WaitFor(2).
    MenuCatcher mCatcher;
    std::vector<std::string> mHeard;
};

TEST_F(PresetLoaderWidgetTest, APickBecomesTheTextAndIsAnnouncedAndTheLoaderStaysOnUntilTheAnswer)
{
    PresetLoaderComponent* loader = BuildLoader();
    ASSERT_NE(loader, nullptr);
    Press(*loader);
    // Already true although the menu is still being built. This is what keeps a second press from
    // starting another request.
    EXPECT_TRUE(loader->IsMenuOpen());
    ASSERT_TRUE(mCatcher.WaitFor(1));
    EXPECT_TRUE(loader->IsMenuOpen());
    // The opening is announced at the press, and at this point nothing else has been.
    EXPECT_EQ(mHeard, std::vector<std::string>{"open Loader"});
    // A second press while the menu is open opens no second one.
    Press(*loader);
    EXPECT_EQ(mCatcher.count, 1);
    // The pack menu's "ALL PACKS" type menu: "Mono Bass" under "Bass" is id 9.
    mCatcher.answer(9);
    EXPECT_FALSE(loader->IsMenuOpen());
    EXPECT_EQ(Text(*loader), "Mono Bass");
    // Still a single "open": the press that was ignored was not announced either.
    EXPECT_EQ(mHeard, (std::vector<std::string>{"open Loader", "changed Loader"}));

    // Dismissing changes nothing.
    Press(*loader);
    ASSERT_TRUE(mCatcher.WaitFor(2));
    mCatcher.answer(0);
    EXPECT_EQ(Text(*loader), "Mono Bass");
    // The last signal is the opening of the second menu, so no "changed" followed the dismissal.
    EXPECT_EQ(mHeard.back(), "open Loader");
    EXPECT_FALSE(loader->IsMenuOpen());

    // A disabled loader emits nothing and opens nothing.
    loader->setEnabled(false);
    Press(*loader);
    EXPECT_EQ(mCatcher.count, 2);
    EXPECT_EQ(loader->GetForegroundFill(), loader->GetDisableColour());
    loader->setEnabled(true);
    EXPECT_EQ(loader->GetForegroundFill(), juce::Colour(0x00FFFFFFu));
}

TEST_F(PresetLoaderWidgetTest, WithoutDisplayingTheNameAPickIsStillAnnounced)
{
    PresetLoaderComponent* loader = BuildLoader(" display-preset-name=\"0\" text=\"Slot A\"");
    ASSERT_NE(loader, nullptr);
    Press(*loader);
    ASSERT_TRUE(mCatcher.WaitFor(1));
    // Id 3 is the first row after the two of "FILTER", so "Deep Bass" in "ALL TYPES".
    mCatcher.answer(3);
    // The caption stays fixed while the menu's selection moves on, so listeners of the signal must
    // ask the menu for the preset and not the text.
    EXPECT_EQ(Text(*loader), "Slot A");
    EXPECT_EQ(loader->GetPopupMenu().mSelectedId.mName, "Deep Bass");
    EXPECT_EQ(mHeard.back(), "changed Loader");
}

TEST_F(PresetLoaderWidgetTest, AttributesAndTheirErrors)
{
    struct Case
    {
        std::string attributes;
        bool built;
        std::string error;
    };
    // An unknown mode falls back and still builds, while the two flags accept 0 or 1 and stop the
    // build with anything else.
    const Case cases[] = {
        {" mode=\"Multi\"", true, ""}, // not a mode: "all"
        {" display-preset-name=\"yes\"", false,
         "Invalid argument for attribute display-preset-name in node Loader: required 0 or 1 instead of : yes"},
        {" display-multi-child=\"2\"", false,
         "Invalid argument for attribute display-multi-child in node Loader: required 0 or 1 instead of : 2"},
    };
    for (const Case& c : cases)
    {
        // Uses Build directly, because BuildLoader would count the expected failures as test
        // failures.
        const bool built = Build("<presetloader title=\"Loader\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"" + c.attributes +
                                 "/>");
        EXPECT_EQ(built, c.built) << c.attributes;
        if (!c.built)
            EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(PresetLoaderWidgetTest, HoverTextsAndTheModifiedMarker)
{
    PresetLoaderComponent* loader = BuildLoader();
    ASSERT_NE(loader, nullptr);
    loader->SetPreset(Id("Warm Pad"), false);
    const juce::MouseEvent event = Velquin::Testing::MouseEventAt(*loader, 5, 5);
    loader->mouseEnter(event);
    loader->mouseExit(event);
    PresetDataId multi = Id("Warm Pad");
    multi.mMulti = 1;
    multi.mInstrument = 13;
    // Parts count from 0 and the hover text from 1, so part 2 becomes "Voice 3". The voice is
    // added for a multi preset; the plain one before it showed just its name.
    loader->GetPopupMenu().mSelectedPart = 2;
    loader->SetPreset(multi, false);
    loader->mouseEnter(event);
    EXPECT_EQ(mHeard, (std::vector<std::string>{"hover Warm Pad", "hover ", "hover Warm Pad Voice 3"}));

    loader->SetPreset(Id("Warm Pad"), false);
    mManager.SetModified(true);
    loader->RefreshModifiedMarker();
    // The second call must find the marker in place and not add another asterisk.
    loader->RefreshModifiedMarker();
    EXPECT_EQ(Text(*loader), "Warm Pad*");
    mManager.SetModified(false);
    loader->RefreshModifiedMarker();
    // Refreshing adds the marker but does not take it away; the text loses it when a preset is set
    // again, as below.
    EXPECT_EQ(Text(*loader), "Warm Pad*");
    loader->SetPreset(Id("Warm Pad"), false);
    EXPECT_EQ(Text(*loader), "Warm Pad");
}

TEST_F(PresetLoaderWidgetTest, TheGalleryShowsTheLoaderWithItsMenusOpen)
{
    // Held for the whole test, because the fonts are needed both for the build and for the
    // painting further down.
    const Velquin::Testing::ShippedFontsFolder fonts;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/browser-loader.xml";
    ASSERT_TRUE(BuildFile(gallery, 640, 300)) << Error();
    auto* loader = Find<PresetLoaderComponent>("Gallery Loader");
    ASSERT_NE(loader, nullptr);
    int changed = 0;
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(loader->GetSignal("ComponentChanged", entry));
    // A signal with the wrong name adds 100 instead of 1, so it cannot pass for a correct one in
    // the count.
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& name) { changed += name == "Gallery Loader" ? 1 : 100; });
    // A first pick makes "Mono Bass" the loader's preset, then its menu opens again over it.
    Press(*loader);
    ASSERT_TRUE(mCatcher.WaitFor(1));
    mCatcher.answer(9);
    EXPECT_EQ(changed, 1);
    Press(*loader);
    ASSERT_TRUE(mCatcher.WaitFor(2));
    // A reference into the caught request, as are the submenus taken from it, so all painting is
    // done before the menu is answered at the end.
    const juce::PopupMenu& packs = mCatcher.request->menu;
    const juce::PopupMenu* mono = SubMenu(packs, "Mono");
    ASSERT_NE(mono, nullptr);
    const juce::PopupMenu* bass = SubMenu(*mono, "Bass");
    ASSERT_NE(bass, nullptr);

    juce::LookAndFeel& look = loader->getLookAndFeel();
    const juce::Image view = mRootComponent->createComponentSnapshot(mRootComponent->getLocalBounds(), true, 1.0f);
    const juce::Image packMenu = PaintMenu(look, packs, "Mono", 150);
    const juce::Image typeMenu = PaintMenu(look, *mono, "Bass", 150);
    const juce::Image presetMenu = PaintMenu(look, *bass, "", 150);
    const juce::Image image = Velquin::Testing::PaintImage(640, 300, [&](juce::Graphics& g) {
        g.drawImageAt(view, 0, 0);
        // These bounds are relative to the loader's parent but are used as positions in the
        // picture of the root, which fits as long as the loader sits directly in the root.
        const juce::Rectangle<int> below = loader->getBoundsInParent();
        g.drawImageAt(packMenu, below.getX(), below.getBottom());
        // The menus are 150 wide and are placed side by side at 0, 150 and 300. The second starts
        // 4 + 44 = 48 below the loader, the third 4 + 88 + 8 = 100, so each appears beside the row
        // it opens from.
        g.drawImageAt(typeMenu, below.getX() + 150, below.getBottom() + 4 + 22 * 2);
        g.drawImageAt(presetMenu, below.getX() + 300, below.getBottom() + 4 + 22 * 4 + 8);
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "browser_loader_gallery", 12, 80));
    mCatcher.answer(0);
    // The count is still the 1 of the first pick: neither opening the menu again nor dismissing it
    // announces a change.
    EXPECT_EQ(changed, 1);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
