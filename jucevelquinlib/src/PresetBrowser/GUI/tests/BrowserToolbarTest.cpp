// The preset bar over a small catalogue: binding and detaching, the name with its marker, the load
// signals, stepping with its delayed load, load results, the menus (settings, names, types) answered
// later, saving with its refusals, and a toolbar without a browser controller.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/SoundDesignerWindow.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;
using Toolbar = BrowserViews::BrowserToolbarPreset;

// ATTRS is a placeholder inside the toolbar's own tag, filled in by ToolbarXml so that a test can
// add attributes. The message popup is a sibling of the toolbar and starts hidden, so a test that
// finds it visible knows a message was shown.
constexpr char kToolbarXml[] = R"(
  <browser_toolbar_preset title="Toolbar" x="0" y="0" w="400" h="30" ATTRS>
    <button title="Toolbar_Preset_Preset" x="0" y="0" w="150" h="30" monostable="0"/>
    <button title="Toolbar_Preset_Previous" x="150" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Preset_Next" x="180" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Preset_Type" x="210" y="0" w="100" h="30" monostable="0"/>
    <button title="Toolbar_Settings_Button" x="310" y="0" w="30" h="30" monostable="0"/>
  </browser_toolbar_preset>
  <message-popup title="MessagePopup" x="40" y="100" w="320" h="150" hide="1">
    <button title="MessagePopup Title" x="10" y="8" w="300" h="24"/>
    <smartcomponent title="MessagePopup Message" x="10" y="38" w="300" h="60"/>
    <button title="MessagePopup Buttons 1" x="10" y="112" w="145" h="28" monostable="1"/>
  </message-popup>)";

std::string ToolbarXml(const std::string& attributes = std::string())
{
    std::string xml = kToolbarXml;
    // The 5 is the length of "ATTRS". With no attributes the placeholder is simply cut out. If the
    // word were missing from the layout, find would give npos and replace would throw
    // std::out_of_range.
    xml.replace(xml.find("ATTRS"), 5, attributes);
    return xml;
}

using MenuStandIn = MenuCatcher;

// Items as "id text", submenus as "text{...}", "*" ticked, "~" disabled; separators left out.
std::string Items(const juce::PopupMenu& menu)
{
    return Outline(menu, false);
}

// A toolbar whose save popup the test stands in for.
class PopupToolbar : public Toolbar
{
public:
    using Toolbar::Toolbar;
    // With hasPopup off the call goes to the real toolbar, so the cases without a popup run the
    // product's own path. With it on, the name is noted and true is returned, after which the
    // saving cases expect no SaveDone.
    bool OpenSavePopup(const PresetDataId& id) override
    {
        if (!hasPopup)
            return Toolbar::OpenSavePopup(id);
        // Only the name is kept, so an id with a cleared name shows up as one empty string, which
        // differs from no opening at all.
        opened.push_back(id.mName);
        return true;
    }
    bool hasPopup = false;
    std::vector<std::string> opened;
};

// Tests drive the toolbar directly and read three records: menus caught before they show, signals
// heard in their order, and addresses handed to the launcher. The catalogue, its manager and its
// controller come from the base fixture.
class BrowserToolbarTest : public BrowserCatalogueFixture
{
protected:
    BrowserToolbarTest()
    {
        // The current preset is set before any toolbar exists, so a freshly built one already has
        // a name to show.
        SetCurrent("Deep Bass");
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.5f}};
        mManager.savePopupDisabled = true; // the test stands in for the popup
        // The launcher is set on the class, not on one toolbar, and it captures this fixture. It
        // stays in place for later tests unless the destructor takes it away.
        Toolbar::SetUrlLauncher([this](const std::string& url) { mOpened.push_back(url); });
    }
    ~BrowserToolbarTest() override { Toolbar::SetUrlLauncher(nullptr); }

    // Builds the view, finds the toolbar in it and connects a recorder to its signals. It returns
    // null when the build fails or the toolbar isn't found, so callers check the pointer first. A
    // second call replaces the view, and pointers into the earlier one must not be used
    // afterwards.
    Toolbar* BuildToolbar(const std::string& attributes = std::string())
    {
        if (!Build(ToolbarXml(attributes)))
        {
            // ADD_FAILURE is used because the fatal ASSERT macros only work in functions returning
            // void.
            ADD_FAILURE() << Error();
            return nullptr;
        }
        auto* toolbar = Find<Toolbar>("Toolbar");
        // The lambda captures the pointer in name by value. It points to a string literal, which
        // lives as long as the program, so the recorder may run long after this loop.
        if (toolbar)
            for (const char* name : {"LoadAnyPreset", "LoadPreset", "LoadPresetMulti", "StartLoadPreset",
                                     "StartLoadPresetMulti", "StopLoadPreset", "StopLoadPresetMulti", "OpenAbout",
                                     "SaveDone", "ZoomIn", "ZoomOut"})
                Record<void()>(*toolbar, name, [this, name] { mHeard.push_back(name); });
        if (toolbar)
        {
            // Signals with an argument are written as a word and the value, for example "name Warm
            // Pad", "Save 1" or "playlist 0", so one list can check both order and arguments.
            Record<void(const std::string&)>(*toolbar, "ChangeCurrentPresetName",
                                             [this](const std::string& v) { mHeard.push_back("name " + v); });
            Record<void(int)>(*toolbar, "Save", [this](int v) { mHeard.push_back("Save " + std::to_string(v)); });
            Record<void(int)>(*toolbar, "LoadPresetFromPlaylist",
                              [this](int v) { mHeard.push_back("playlist " + std::to_string(v)); });
        }
        // Each toolbar starts with an empty record, also when a test builds a second one after
        // having heard signals from the first.
        mHeard.clear();
        return toolbar;
    }
    template <typename Sig, typename F>
    void Record(DeclarativeUI::SmartComponent& component, const std::string& signal, F f)
    {
        // The entry holds a pointer to the signal in a boost::any, so Sig must match the declared
        // signature exactly; a different one makes any_cast throw. An unknown signal name fails
        // the ASSERT, which leaves only this helper and not the calling test.
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSignal(signal, entry)) << signal;
        boost::any_cast<boost::signals2::signal<Sig>*>(entry.value)->connect(f);
    }
    // Name is what the toolbar shows and Current is what the manager has loaded. The two differ
    // between a step or a menu pick and the reload timer, and several tests rely on that gap.
    static std::string Name(Toolbar& toolbar) { return toolbar.GetPresetButton()->GetText(); }
    std::string Current() { return mManager.GetCurrentPreset().mId.mName; }
    // The browser's selection follows the current preset (the browser view keeps them together).
    void Select(const std::string& name)
    {
        // RowOf gives a negative number for a name that isn't listed, so the check has to come
        // before the row is used as an index.
        const std::int32_t row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        const PresetRow& chosen = mController->GetModel().mRows[static_cast<std::size_t>(row)];
        // Both sides are set by hand and nobody is notified. The toolbar's text stays as it was
        // until CurrentPresetChanged is called.
        mManager.Current().mId = chosen.mId;
        mController->GetModel().SetSelectedPreset(chosen.mId, chosen.mFilePath, row);
    }
    void FireReloadTimer(Toolbar& toolbar)
    {
        // The callback is called directly, so no test waits for the delay. Checking first that the
        // timer runs proves that a load was pending, since the callback could be called without
        // one.
        ASSERT_TRUE(toolbar.isTimerRunning(Toolbar::kReloadTimer));
        toolbar.timerCallback(Toolbar::kReloadTimer);
    }
    int Count(const std::string& heard) const
    {
        // Whole strings are compared, so counting "StartLoadPreset" leaves out
        // "StartLoadPresetMulti".
        return static_cast<int>(std::count(mHeard.begin(), mHeard.end(), heard));
    }

    // Catches each menu request: count tells how many came, request holds the latest one, and
    // answer plays the user's choice by item id.
    MenuStandIn mMenus;
    std::vector<std::string> mHeard;
    std::vector<std::string> mOpened;
};

TEST_F(BrowserToolbarTest, ItBindsShowsTheCurrentPresetAndDetachesWhenItGoes)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    // The toolbar has made itself known to the controller during the build; the test never calls
    // SetToolbar before this point.
    EXPECT_EQ(mController->GetToolbar(), toolbar);
    EXPECT_EQ(Name(*toolbar), "Deep Bass");
    EXPECT_EQ(toolbar->GetTypeButton()->GetText(), "ALL TYPES");

    // A change of the current preset: the name, then the load signals in their order.
    SetCurrent("Warm Pad");
    // The toolbar reacts to this notification. Changing the current preset in the manager is a
    // separate step before it.
    mManager.NotifyCurrentPresetChanged();
    EXPECT_EQ(Name(*toolbar), "Warm Pad");
    EXPECT_EQ(mHeard, (std::vector<std::string>{"StopLoadPreset", "LoadPreset", "playlist 0", "LoadAnyPreset",
                                                "name Warm Pad"}));
    // An edit marks the name; the marker goes with the next change.
    mHeard.clear();
    mManager.SetModified(true);
    toolbar->PresetModifiedChanged(Id("Warm Pad"), 0, -1);
    EXPECT_EQ(Name(*toolbar), "Warm Pad*");
    EXPECT_EQ(mHeard, std::vector<std::string>{"name Warm Pad*"});

    // Detaching the views forgets the toolbar; so does the toolbar's going.
    mController->SetBrowserAttached(false);
    EXPECT_EQ(mController->GetToolbar(), nullptr);
    // The toolbar is put back so that the next check sees its destruction clear the pointer.
    // Without this line the pointer would already be null and the check would prove nothing.
    mController->SetToolbar(toolbar);
    mBuilder.reset();
    mRootComponent.reset();
    EXPECT_EQ(mController->GetToolbar(), nullptr);
    // A load started afterwards (a program change) reports to nobody.
    EXPECT_TRUE(mController->LoadPresetFile(0, mController->FindPresetPath(Id("Lead One"), true), true));
    EXPECT_EQ(Current(), "Lead One");
}

TEST_F(BrowserToolbarTest, ATwoStepBurstShowsBothAndLoadsOnlyTheLast)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    Select("Deep Bass");
    const std::int32_t start = RowOf("Deep Bass");
    ASSERT_GE(start, 0);
    const std::vector<PresetRow>& rows = mController->GetModel().mRows;
    // Two steps from start read rows start + 1 and start + 2, so the list needs at least start + 3
    // rows: with start at 4, the last row read is 6 and the size must be 7 or more.
    ASSERT_GE(rows.size(), static_cast<std::size_t>(start + 3));

    toolbar->OnNextPreset(1.0f);
    EXPECT_EQ(Name(*toolbar), rows[static_cast<std::size_t>(start + 1)].mId.mName);
    toolbar->OnNextPreset(1.0f);
    // The name is copied, so the checks after the load compare with the row seen before it,
    // whatever the load does to the list.
    const std::string second = rows[static_cast<std::size_t>(start + 2)].mId.mName;
    EXPECT_EQ(Name(*toolbar), second);
    EXPECT_EQ(Current(), "Deep Bass"); // nothing loaded yet
    FireReloadTimer(*toolbar);
    // The callback stops its own timer, so one burst leads to one load. The count of
    // StartLoadPreset below confirms that the first of the two steps never loaded.
    EXPECT_FALSE(toolbar->isTimerRunning(Toolbar::kReloadTimer));
    EXPECT_EQ(Current(), second);
    EXPECT_EQ(Count("StartLoadPreset"), 1);
    EXPECT_EQ(Name(*toolbar), second);

    // Previous goes back; a value of 0 or below (a release) does nothing.
    toolbar->OnPreviousPreset(0.0f);
    toolbar->OnNextPreset(-1.0f);
    EXPECT_FALSE(toolbar->isTimerRunning(Toolbar::kReloadTimer));
    toolbar->OnPreviousPreset(1.0f);
    FireReloadTimer(*toolbar);
    // Stepping back starts from the preset just loaded, start + 2, and so lands on start + 1, not
    // on the row before the original selection.
    EXPECT_EQ(Current(), rows[static_cast<std::size_t>(start + 1)].mId.mName);
}

TEST_F(BrowserToolbarTest, AtTheEndsOfTheListAStepDoesNothing)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    const std::vector<PresetRow>& rows = mController->GetModel().mRows;
    struct Case
    {
        std::string current;
        bool next;
    };
    // One case steps forward from the last row, the other back from the first. A list that wrapped
    // round would start the timer and change the name in both.
    for (const Case& c : {Case{rows.back().mId.mName, true}, Case{rows.front().mId.mName, false}})
    {
        Select(c.current);
        // Select doesn't notify, so the toolbar is told here to show the chosen name. The signals
        // this causes are then cleared, leaving only those of the step.
        toolbar->CurrentPresetChanged();
        mHeard.clear();
        if (c.next)
            toolbar->OnNextPreset(1.0f);
        else
            toolbar->OnPreviousPreset(1.0f);
        EXPECT_FALSE(toolbar->isTimerRunning(Toolbar::kReloadTimer)) << c.current;
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Name(*toolbar), c.current);
        EXPECT_EQ(Count("StartLoadPreset"), 0);
    }
}

TEST_F(BrowserToolbarTest, LoadResultsStartTheLoadOrShowTheirMessage)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    mRootComponent->setVisible(true);
    struct Case
    {
        std::int32_t code;
        std::string heard;
        std::string message; // empty: no message shows
    };
    // Code 0 starts the load and releases the Next button; the others leave it on. Codes 1 and 2
    // have a message, while 7 stands for a code without one: no signal and no popup.
    const Case cases[] = {
        {0, "StartLoadPreset", ""},
        {1, "", "The preset can't be found."},
        {2, "", "This preset can't be opened in this version of Redero TESSARIN-Q.\nPlease update to the latest version."},
        {7, "", ""},
    };
    for (const Case& c : cases)
    {
        mHeard.clear();
        popup->setVisible(false);
        // The button is turned on before every result, otherwise a release by code 0 would leave
        // it off for the later cases and their expected "still on" would fail.
        toolbar->GetNextButton()->SetToggleState(true, false);
        toolbar->OnPresetLoadResult(c.code);
        EXPECT_EQ(mHeard, c.heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.heard}) << c.code;
        EXPECT_EQ(toolbar->GetNextButton()->GetToggleState(), c.code != 0) << c.code;
        // JUCE's isVisible reports the component's own flag, so this checks whether the popup
        // itself was shown, independent of its parents.
        EXPECT_EQ(popup->isVisible(), !c.message.empty()) << c.code;
        if (!c.message.empty())
        {
            auto* message = popup->GetChildByName("MessagePopup Message", true);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->GetText(), c.message);
        }
    }
    // A hidden toolbar drops the message.
    popup->setVisible(false);
    toolbar->setVisible(false);
    // Code 1 showed its message in the table above, so the hidden toolbar is the only thing that
    // can keep the popup away here.
    toolbar->OnPresetLoadResult(1);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(BrowserToolbarTest, TheSettingsMenuItsIdsAndWhatEachItemDoes)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    // These three sizes take ids 18 to 20 in the expected menu, between the one user bank at 17
    // and the help items at 21 and 22. That leaves 23 as firstCustomId.
    mBuilder->GetContext().mResolutions = {{"80%", "80%", 320, 200}, {"100%", "100%", 400, 250}, {"125%", "125%", 500, 312}};
    mBuilder->GetContext().mCurrentResolution = "100%";
    const BrowserViews::SettingsMenu shown = toolbar->BuildSettingsMenu();
    // Deep Bass is a factory preset: saving in place is off. "My Bank" is the only user bank; this product is an
    // effect, so there is no "Export Playlists"; no default preset file, so no "New Preset...".
    EXPECT_EQ(Items(shown.menu),
              "1 Save Preset~|2 Save Preset As...|4 Import...|Export{5 Export Preset...|Export Bank{17 My Bank}}|"
              "Resize Window{16 Zoom Out (Ctrl + Num-)|15 Zoom In (Ctrl + Num+)|18 80%|19 100%*|20 125%}|"
              "Help{21 User Manual|22 FAQ}|8 About");
    EXPECT_EQ(shown.firstCustomId, 23);

    // The settings button opens it only when it turns on, and stays on until the answer.
    Button* settings = toolbar->GetSettingsButton();
    // The button is still off at this click, so no menu may be requested.
    toolbar->onSmartComponentClicked(settings, Velquin::Testing::MouseEventAt(*settings, 2, 2));
    EXPECT_EQ(mMenus.count, 0);
    struct Case
    {
        int id;
        std::vector<std::string> heard;
        std::vector<std::string> opened;
        std::string resolution;
    };
    // The order of the cases matters, because the resolution carries over from one to the next: it
    // stays 100% until id 20 sets 125%, and stays there until id 18 sets 80%. Id 0 is JUCE's
    // result for a dismissed menu, and 99 is in no item; both must only turn the button off.
    const Case cases[] = {
        {0, {}, {}, "100%"},
        {1, {"Save 1"}, {}, "100%"}, // announces only: the product connects it to "Save"
        {8, {"OpenAbout"}, {}, "100%"},
        {15, {"ZoomIn"}, {}, "100%"},
        {16, {"ZoomOut"}, {}, "100%"},
        {20, {}, {}, "125%"},
        {21, {}, {GetProductResourcesUrl(GetCurrentProductIndex())}, "125%"},
        {22, {}, {GetProductFaqUrl(GetCurrentProductIndex())}, "125%"},
        {18, {}, {}, "80%"},
        {99, {}, {}, "80%"},
    };
    for (const Case& c : cases)
    {
        mHeard.clear();
        mOpened.clear();
        // The click handler reads the button's state, so the test switches it on first, as a real
        // click would have done.
        settings->SetToggleState(true, false);
        toolbar->onSmartComponentClicked(settings, Velquin::Testing::MouseEventAt(*settings, 2, 2));
        ASSERT_TRUE(mMenus.answer) << c.id;
        EXPECT_TRUE(settings->GetToggleState()) << c.id;
        mMenus.answer(c.id);
        EXPECT_FALSE(settings->GetToggleState()) << c.id;
        EXPECT_EQ(mHeard, c.heard) << c.id;
        EXPECT_EQ(mOpened, c.opened) << c.id;
        EXPECT_EQ(mBuilder->GetContext().mCurrentResolution, c.resolution) << c.id;
    }
    // Guards the comparison for id 21: two empty addresses would match each other and the case
    // would pass without showing anything.
    EXPECT_FALSE(GetProductResourcesUrl(GetCurrentProductIndex()).empty());

    // A user preset may be saved in place; sound design renames the item.
    SetCurrent("Mine");
    // The first 14 characters end with the separator "|". A disabled item would have "~" in that
    // place, so the short comparison also proves the item is enabled.
    EXPECT_EQ(Items(toolbar->BuildSettingsMenu().menu).substr(0, 14), "1 Save Preset|");
    mManager.soundDesign = true;
    SetCurrent("Deep Bass");
    // Deep Bass was disabled for saving earlier in this test. The "|" right after the text shows
    // that sound design enables the item as well as renaming it.
    EXPECT_EQ(Items(toolbar->BuildSettingsMenu().menu).substr(0, 12), "1 Save (SD)|");
    // Without "enable-save" the menu starts with the window size.
    Toolbar* noSave = BuildToolbar("enable-save=\"0\"");
    ASSERT_NE(noSave, nullptr);
    EXPECT_EQ(Items(noSave->BuildSettingsMenu().menu).substr(0, 18), "Resize Window{16 Z");
}

TEST_F(BrowserToolbarTest, TheNameMenuListsTheRowsAndAPickLoadsIt)
{
    Toolbar* toolbar = BuildToolbar("inline-delete=\"1\"");
    ASSERT_NE(toolbar, nullptr);
    Button* name = toolbar->GetPresetButton();
    toolbar->onSmartComponentClicked(name, Velquin::Testing::MouseEventAt(*name, 2, 2));
    ASSERT_EQ(mMenus.count, 1);
    EXPECT_TRUE(name->GetToggleState());
    const std::string items = Items(mMenus.request->menu);
    // Item ids are the row number plus 1, since 0 is taken by a dismissed menu: row 0 has id 1.
    // "Delete current" uses -1, which no row can have.
    EXPECT_NE(items.find(std::to_string(RowOf("Lead One") + 1) + " Lead One"), std::string::npos) << items;
    EXPECT_EQ(items.substr(items.size() - 18), "|-1 Delete current");
    mMenus.answer(RowOf("Lead One") + 1);
    EXPECT_FALSE(name->GetToggleState());
    // The picked name shows at once, but the load waits for the same reload timer as a step does.
    EXPECT_EQ(Name(*toolbar), "Lead One");
    FireReloadTimer(*toolbar);
    EXPECT_EQ(Current(), "Lead One");

    // An empty list: an empty menu, without "Delete current".
    mController->SetSearchText("no such preset");
    mController->UpdatePresetList(true, true);
    EXPECT_EQ(Items(toolbar->BuildPresetListMenu()), "");
}

TEST_F(BrowserToolbarTest, ATypePickFiltersTheListAndLoadsThePreset)
{
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    Button* type = toolbar->GetTypeButton();
    toolbar->onSmartComponentClicked(type, Velquin::Testing::MouseEventAt(*type, 2, 2));
    EXPECT_TRUE(type->GetToggleState());
    // The type menu arrives some time after the click, unlike the name menu, so the test waits for
    // the first request. The button must stay on through the wait and until the answer.
    ASSERT_TRUE(mMenus.WaitFor(1));
    EXPECT_TRUE(type->GetToggleState());
    // The type menu's last submenu is "Pad" with "Mine" and "Warm Pad": the last id is "Warm Pad".
    int last = 0;
    // The true makes the iterator go into submenus, where the presets are. Taking the largest id
    // finds the last preset without fixing the number in the test.
    for (juce::PopupMenu::MenuItemIterator it(mMenus.request->menu, true); it.next();)
        last = std::max(last, it.getItem().itemID);
    mMenus.answer(last);
    EXPECT_FALSE(type->GetToggleState());
    EXPECT_EQ(type->GetText(), "Pad");
    EXPECT_EQ(mController->GetTypesController().GetSelectedItems(), std::vector<std::string>{"Pad"});
    FireReloadTimer(*toolbar);
    EXPECT_EQ(Current(), "Warm Pad");
    // Working out the caption again must give the same text, which shows that it follows the
    // controller's selected type and not just the last pick.
    toolbar->UpdateTypeCaption();
    EXPECT_EQ(type->GetText(), "Pad");
}

// In a library longer than the list's first screen, "ALL TYPES" or a type picked in the type menu lists that
// screen at once and the rest later, as a pane click does; the preset picked loads meanwhile, and the list
// ends as the whole read at once lists it.
TEST_F(BrowserToolbarTest, ATypePickInALongLibraryListsTheFirstScreenAtOnceThenTheRest)
{
    AddGeneratedPresets(*mController);
    mController->UpdateSmartFilledControllers(false);
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    Button* type = toolbar->GetTypeButton();
    // Collects the row keys in list order, so comparing two results checks the order as well as
    // the contents.
    const auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    for (const std::string submenu : {"ALL TYPES", "Pad"})
    {
        SCOPED_TRACE(submenu);
        // Each round starts from another preset, so finding "Warm Pad" current later proves that
        // this round loaded it.
        SetCurrent("Deep Bass");
        // The menu count goes on rising across rounds, so the wait is for one more than before;
        // waiting for 1 would succeed at once in the second round.
        const int shown = mMenus.count;
        toolbar->onSmartComponentClicked(type, Velquin::Testing::MouseEventAt(*type, 2, 2));
        ASSERT_TRUE(mMenus.WaitFor(shown + 1));
        const juce::PopupMenu* picks = SubMenu(mMenus.request->menu, submenu);
        ASSERT_NE(picks, nullptr);
        // 0 means not found, as it is never the id of an item that can be picked. The search stays
        // within the one submenu, because "Warm Pad" appears in both.
        int warmPad = 0;
        for (juce::PopupMenu::MenuItemIterator it(*picks); it.next();)
            if (it.getItem().text == "Warm Pad")
                warmPad = it.getItem().itemID;
        ASSERT_GT(warmPad, 0);
        mMenus.answer(warmPad);
        EXPECT_EQ(type->GetText(), submenu);
        // Right after the pick exactly one screen of rows is listed and the list is marked
        // incomplete. The timer is then fired in this state, so the load can't depend on the
        // remaining rows.
        EXPECT_EQ(mController->GetModel().mRows.size(), kScreen);
        EXPECT_FALSE(mController->AreListRowsComplete());
        FireReloadTimer(*toolbar);
        EXPECT_EQ(Current(), "Warm Pad");
        // Runs the message loop until the rows and the result counts are both finished, giving up
        // after 20 seconds. Waiting for the rows alone could read the result count too early.
        ASSERT_TRUE(VelquinTest::DispatchUntil(
            [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
            std::chrono::seconds(20)));
        const std::vector<std::int64_t> listed = keys();
        // More than one screen must be listed, otherwise the later part of the filling was never
        // tested.
        EXPECT_GT(listed.size(), kScreen);
        EXPECT_EQ(mController->GetResultCount(), static_cast<std::int64_t>(listed.size()));
        // Reads the whole list again in one go; the keys gathered in parts must equal it, with
        // nothing missing, doubled or out of order.
        mController->UpdatePresetList(true, true);
        EXPECT_EQ(listed, keys());
    }
}

TEST_F(BrowserToolbarTest, SavingInPlaceThroughThePopupOrRefused)
{
    struct Case
    {
        std::string current;
        bool factory;
        bool soundDesign;
        bool popup;
        bool saveAs;
        std::vector<std::string> opened; // the popup opened for
        bool saved;
    };
    const Case cases[] = {
        {"Mine", false, false, true, false, {}, true},               // in place
        {"Mine", false, false, true, true, {"Mine"}, false},         // save as: the popup
        {"Mine", false, false, false, true, {}, true},               // no popup: in place
        {"Deep Bass", true, false, true, false, {"Deep Bass"}, false}, // factory: always the popup
        {"Deep Bass", true, false, false, false, {}, false},         // factory without popup: refused
        {"Deep Bass", true, true, false, false, {}, true},           // sound design saves factory presets
        {"", false, false, true, false, {""}, false},                // no name: the popup
    };
    for (const Case& c : cases)
    {
        // A new toolbar for each case, made without a layout, so that opened starts empty and no
        // state passes from one case to the next.
        PopupToolbar toolbar("Toolbar", &mManager, "", false, 0);
        toolbar.hasPopup = c.popup;
        int saveDone = 0;
        Record<void()>(toolbar, "SaveDone", [&] { ++saveDone; });
        PresetDataId id = c.current.empty() ? Id("Mine") : Id(c.current);
        // An id without a name is made from "Mine" by clearing only the name, so the rest of the
        // id stays valid.
        if (c.current.empty())
            id.mName.clear();
        mManager.Current().mId = id;
        mManager.soundDesign = c.soundDesign;
        const std::string path = id.GetFilePath(ProductFolder()) + ".preset";
        std::error_code error;
        // An earlier case or the catalogue may have left this preset's file, so it is removed
        // before saving. The overload with an error code doesn't throw, and a file that isn't
        // there is fine.
        std::filesystem::remove(path, error);
        toolbar.SavePreset(c.saveAs);
        EXPECT_EQ(toolbar.opened, c.opened) << c.current << c.saveAs;
        EXPECT_EQ(saveDone, c.saved ? 1 : 0) << c.current << c.popup << c.saveAs;
    }
    // The refused factory save opens nothing and signals nothing, so the log is the only trace
    // that tells it from a call that was ignored.
    EXPECT_TRUE(mLog.Contains("No save popup: the factory preset"));
}

TEST(BrowserToolbarWithoutBrowserTest, EveryOperationNeedingTheControllerLogsAndDoesNothing)
{
    // JUCE components and timers need its message system running. Declared first, it is destroyed
    // last, after the toolbar.
    const juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::LogCapture log("preset error\ngui error\n");
    VelquinTest::TestPresetManager manager;
    manager.Current().mId = PresetDataId("Factory", "Init", "Pad", "");
    MenuStandIn menus;
    Toolbar toolbar("Toolbar", &manager, "", false, 0);
    toolbar.PresetManagerChanged();
    DeclarativeUI::SignalSlotEntry entry;
    DeclarativeUI::Slots& slots = toolbar;
    ASSERT_TRUE(slots.GetSlot("GetNext", entry));
    // any_cast needs the exact function type stored in the slot: a double here, although
    // OnNextPreset itself is called with a float.
    boost::any_cast<std::function<void(double)>>(entry.value)(1.0);
    ASSERT_TRUE(slots.GetSlot("GetPrevious", entry));
    boost::any_cast<std::function<void(double)>>(entry.value)(1.0);
    ASSERT_TRUE(slots.GetSlot("NewPresetToLoad", entry));
    boost::any_cast<std::function<void(const std::string&, int)>>(entry.value)("/x.preset", 0);
    // The timer isn't running, so its callback is called directly to reach the path a late timer
    // would take.
    toolbar.timerCallback(Toolbar::kReloadTimer);
    toolbar.ShowSettingsMenu();
    toolbar.ShowPresetListMenu();
    toolbar.ShowTypeMenu();
    toolbar.OnNextPreset(1.0f);
    EXPECT_EQ(menus.count, 0);
    EXPECT_FALSE(toolbar.isTimerRunning(Toolbar::kReloadTimer));
    EXPECT_TRUE(log.Contains("The preset Browser Controller hasn't been created yet"));
}

// "Open Sound Design Window ": the toolbar holds one tool window; a second opening replaces it, its close
// button and the toolbar's end delete it.
TEST_F(BrowserToolbarTest, TheSoundDesignWindowIsHeldByTheToolbar)
{
    using SoundDesignManager::SoundDesignerWindow;
    mManager.soundDesign = true;
    Toolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    Button* settings = toolbar->GetSettingsButton();
    // Opens the window the way a user does, through the settings button and the menu answer. A
    // failed ASSERT leaves only this lambda, so the callers check the window themselves.
    const auto open = [&] {
        settings->SetToggleState(true, false);
        toolbar->onSmartComponentClicked(settings, Velquin::Testing::MouseEventAt(*settings, 2, 2));
        ASSERT_TRUE(mMenus.answer);
        mMenus.answer(Toolbar::kSoundDesignWindowId);
    };
    open();
    // A SafePointer turns null when its component is deleted, so the deletion can be checked
    // without touching a freed window.
    juce::Component::SafePointer<SoundDesignerWindow> first(toolbar->GetSoundDesignWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "Sound Design Manager");
    EXPECT_TRUE(first->isOnDesktop());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isUsingNativeTitleBar());

    open();
    EXPECT_EQ(first, nullptr) << "the first window is deleted";
    ASSERT_NE(toolbar->GetSoundDesignWindow(), nullptr);
    toolbar->GetSoundDesignWindow()->closeButtonPressed();
    EXPECT_EQ(toolbar->GetSoundDesignWindow(), nullptr);

    // The editor's window closes, the built view staying: the tool's window goes with it.
    juce::Component* view = toolbar->getTopLevelComponent();
    // Stands in for the host's window. Adding the view as a child doesn't transfer ownership, and
    // removing it later doesn't delete it, so the toolbar outlives the removal and only its tool
    // window goes.
    juce::Component editorWindow;
    editorWindow.setSize(400, 300);
    editorWindow.addToDesktop(0);
    editorWindow.addAndMakeVisible(view);
    open();
    juce::Component::SafePointer<SoundDesignerWindow> shown(toolbar->GetSoundDesignWindow());
    ASSERT_NE(shown, nullptr);
    editorWindow.removeChildComponent(view);
    EXPECT_EQ(shown, nullptr);

    // The same toolbar opens a window again after its view was removed, so this also shows that
    // the closing left it usable.
    open();
    juce::Component::SafePointer<SoundDesignerWindow> last(toolbar->GetSoundDesignWindow());
    ASSERT_NE(last, nullptr);
    ASSERT_NE(BuildToolbar(), nullptr); // the old toolbar goes with the rebuilt view
    EXPECT_EQ(last, nullptr);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
