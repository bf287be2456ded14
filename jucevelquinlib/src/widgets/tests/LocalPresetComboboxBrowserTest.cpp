// The local preset combobox browser built through the builder with its manager, save popup and message
// popup: the menu's entries and ids, loads and saves from the menu, the save popup, the delete mark with
// its confirmation, errors in the message popup, the shown name, the controlled target, and a menu that
// answers after its browser is gone.
#include "../../actions/tests/LocalPresetTestSupport.h"

#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/LocalPresetComboboxBrowser.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

namespace Velquin::Testing {
namespace {

using LP::LocalPresetComboboxBrowser;
using LP::LocalPresetPopupMenu;

// The save popup starts hidden, and the message popup's markup comes last. Two tests edit this
// string by searching it for the name box's opening tag and for "<message-popup", so changing
// either text or the order affects them.
const std::string kPopups = std::string(R"(
    <smartcomponent title="LocalPresetSavePopup" x="100" y="100" w="300" h="120" hide="1">
      <textbox title="Save LocalPreset Name Editor" x="10" y="10" w="280" h="30"/>
      <button title="LocalPreset Save Buttons Ok" x="10" y="60" w="100" h="30"/>
      <button title="LocalPreset Save Buttons Cancel" x="120" y="60" w="100" h="30"/>
    </smartcomponent>)") + kMessagePopupXml;

// Makes a single, undragged click with no modifiers at (x, 1) in the component's own coordinates.
// Callers hand it straight to a handler, so no real mouse or window is involved; x matters only
// where a handler looks at the horizontal position.
juce::MouseEvent Click(juce::Component& component, float x = 1.0f)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 1.0f}, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {x, 1.0f},
                            juce::Time::getCurrentTime(), 1, false);
}

// One entry of the JUCE menu as the test reads it.
struct Entry
{
    // Zero for separators and section headers, which cannot be chosen.
    int id;
    // Carries the kind of entry as well as its words: "-" is a separator, a leading "# " a section
    // header, square brackets a plain JUCE item, and bare text an item with a custom component.
    std::string text;
    bool enabled;
    // Lets whole menus be compared as vectors, so a wrong order or an extra separator fails as
    // surely as a wrong text.
    bool operator==(const Entry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the entries when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "{" << e.id << " " << e.text << " " << e.enabled << "}";
}

// Flattens the menu in display order. The iterator is not recursive, so the contents of a nested
// submenu would not appear.
std::vector<Entry> Entries(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // Separators and headers get a fixed id and enabled state, so the expected lists do not
        // depend on what JUCE stores for them.
        if (item.isSeparator)
            entries.push_back({0, "-", false});
        else if (item.isSectionHeader)
            entries.push_back({0, "# " + item.text.toStdString(), false});
        else if (item.customComponent != nullptr)
            entries.push_back({item.itemID, item.text.toStdString(), item.isEnabled});
        else
            entries.push_back({item.itemID, "[" + item.text.toStdString() + "]", item.isEnabled});
    }
    return entries;
}

// SetUp only prepares parameters and files. A test must call BuildBrowser or Build before it uses
// the lookup helpers, because they go through the builder's context.
class LocalPresetBrowserTest : public ::testing::Test, public LocalPresetFixture
{
protected:
    void SetUp() override
    {
        // P1 and P2 are the values a preset stores; both start at 0.5, which differs from the P1
        // value in u2, so loading that preset is visible.
        for (std::int32_t id = 1; id <= 2; ++id)
            mTable.Add(id, "P" + std::to_string(id), 0.5f);
        TestParam& name = mTable.Add(7, "Name");
        name.data = true;
        // A data parameter of 32 zero bytes, meaning no preset name is set when the browser is
        // built.
        name.bytes.assign(32, 0);
        // Four items make this parameter discrete, which the controlled browser requires of the
        // parameter that picks its target.
        TestParam& target = mTable.Add(8, "Target", 0.0f);
        target.items = {"a", "b", "c", "d"};
        // The XML refers to parameters by name, so each one needs its id in this map before the
        // build.
        for (std::int32_t id : {1, 2, 7, 8})
            mNames[mTable.Get(id).name] = id;
        WriteFile(Factory("Default.lp"), PresetText({"0.1", "0.2"}, "Factory"));
        WriteFile(Factory("Bright.lp"), PresetText({"0.3", "0.4"}, "Factory"));
        WriteFile(User("u1.lp"), PresetText({"0.5", "0.6"}));
        WriteFile(User("u2.lp"), PresetText({"0.7", "0.8"}));
        // Lies in the user folder but is marked "Factory" inside. The menu therefore lists it with
        // the user presets while its deletion is refused.
        WriteFile(User("u3.lp"), PresetText({"0.9", "0.9"}, "Factory"));
    }

    // Each argument can be replaced to break one link: an empty handler leaves the manager without
    // its browser, and shorter popup markup removes a mandatory component.
    bool BuildBrowser(const std::string& browserAttributes = R"(show-preset-name="1" show-save="1")",
                      const std::string& popups = kPopups, const std::string& handler = R"(handler="Browser")")
    {
        return Build(R"(<localpresetcombobrowser title="Browser" x="10" y="10" w="200" h="24" )" + browserAttributes
                         + "/>" + popups,
                     R"(<localpresetmanager title="Presets" extension="lp" path="lp" show-subfolders="1" )" + handler
                         + R"(><controlled-block preset-name-param="Name"><controlled param="P1"/>
                         <controlled param="P2"/></controlled-block></localpresetmanager>)");
    }

    // Gives null when the component is missing or of another class, so a failed build must be
    // caught before the result is used.
    LocalPresetComboboxBrowser* Browser() const
    {
        return dynamic_cast<LocalPresetComboboxBrowser*>(mBuilder->GetContext().FindComponent("Browser"));
    }
    LP::MessagePopup* Popup() const
    {
        return dynamic_cast<LP::MessagePopup*>(mBuilder->GetContext().FindComponent("MessagePopup"));
    }
    UI::SmartComponent* Find(const std::string& name) const { return mBuilder->GetContext().FindComponent(name); }

    // Fills a menu without showing it, so tests can inspect it and pass a chosen id to
    // HandleMenuResult themselves. A second call replaces the menu, and references to the earlier
    // items must not be used after it.
    LocalPresetComboboxBrowser::MenuIds OpenMenu(std::unique_ptr<LocalPresetPopupMenu>& menu)
    {
        menu = Browser()->MakeMenu();
        return Browser()->BuildPopupMenu(*menu);
    }
};

TEST_F(LocalPresetBrowserTest, MenuListsFactoryThenUserPresetsThenSaveEntries)
{
    ASSERT_TRUE(BuildBrowser(R"(show-preset-name="1" show-save="1" custom-item="More" browser-header="LFO")"))
        << Error();
    std::unique_ptr<LocalPresetPopupMenu> menu;
    LocalPresetComboboxBrowser::MenuIds ids = OpenMenu(menu);
    // Ids run on from the presets: two factory and three user entries take 1 to 5, so the commands
    // start at 6. Separators and headers use up no id.
    EXPECT_EQ(ids.save, 6);
    EXPECT_EQ(ids.saveAs, 7);
    EXPECT_EQ(ids.custom, 8);
    EXPECT_EQ(Entries(menu->menu),
              (std::vector<Entry>{{0, "# LFO", false}, {1, "Default", true}, {2, "Bright", true}, {0, "-", false},
                                  {3, "u1", true}, {4, "u2", true}, {5, "u3", true}, {0, "-", false},
                                  {6, "[Save]", false}, {7, "[Save As]", true}, {0, "-", false},
                                  {8, "[More]", true}}));
    ASSERT_EQ(menu->items.size(), 5u);
    // The items vector holds presets only and counts from zero, so items[1] has id 2 (Bright) and
    // items[2] has id 3 (u1).
    EXPECT_FALSE(menu->items[1]->IsUser());
    EXPECT_TRUE(menu->items[2]->IsUser());

    Browser()->HandleMenuResult(4, false, ids); // u2
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.7f);
    // Menu id 4 is preset index 3, as ids start at 1 and indices at 0.
    EXPECT_EQ(Browser()->GetSelectedIndex(), 3);
    EXPECT_EQ(Browser()->GetText(), "u2");
    // Save was disabled in the first menu because no user preset was current. The state is set
    // while the menu is filled, so it takes a new menu to see the change.
    ids = OpenMenu(menu);
    EXPECT_EQ(Entries(menu->menu)[8], (Entry{6, "[Save]", true})) << "Save with a user preset current";
    EXPECT_TRUE(menu->items[3]->IsCurrent());
    EXPECT_FALSE(menu->items[2]->IsCurrent());

    // "Save" writes the current user preset again with the values as they are now.
    mTable.Get(1).value = 0.125f;
    Browser()->HandleMenuResult(ids.save, false, ids);
    // 0.125 is exact in binary, so its six-decimal text has no rounding to allow for.
    EXPECT_NE(ReadFile(User("u2.lp")).find("value=\"0.125000\""), std::string::npos);
    EXPECT_FALSE(Popup()->isVisible());

    bool custom = false;
    UI::SignalSlotEntry signal;
    ASSERT_TRUE(Browser()->GetSignal("CustomItemClicked", signal));
    // The any holds a pointer to the signal, and the cast must name exactly that type or it
    // throws.
    boost::any_cast<boost::signals2::signal<void()>*>(signal.value)->connect([&] { custom = true; });
    Browser()->HandleMenuResult(8, false, ids);
    EXPECT_TRUE(custom);
}

TEST_F(LocalPresetBrowserTest, SubFoldersBecomeSectionHeaders)
{
    WriteFile(User("Pads/Soft.lp"), PresetText({"0.1", "0.1"}));
    WriteFile(User("Pads/Warm.lp"), PresetText({"0.1", "0.1"}));
    ASSERT_TRUE(BuildBrowser()) << Error();
    std::unique_ptr<LocalPresetPopupMenu> menu;
    OpenMenu(menu);
    const std::vector<Entry> entries = Entries(menu->menu);
    // Skips Default, Bright and the separator, then takes six entries: three root presets, the
    // header and the two presets of the folder. The header has no id, so Soft follows u3 with 6.
    const std::vector<Entry> users(entries.begin() + 3, entries.begin() + 9);
    EXPECT_EQ(users, (std::vector<Entry>{{3, "u1", true}, {4, "u2", true}, {5, "u3", true}, {0, "# Pads", false},
                                         {6, "Soft", true}, {7, "Warm", true}}));
}

TEST_F(LocalPresetBrowserTest, SaveAsWritesTheTypedNameAndSelectsIt)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    EXPECT_EQ(Browser()->GetText(), "None");
    UI::SmartComponent* popup = Find("LocalPresetSavePopup");
    EXPECT_FALSE(popup->isVisible());
    std::unique_ptr<LocalPresetPopupMenu> menu;
    const auto ids = OpenMenu(menu);
    // Choosing "Save As" only opens the popup and marks the save as pending; the file is written
    // when Ok is clicked.
    Browser()->HandleMenuResult(ids.saveAs, false, ids);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(Browser()->IsSaveAsPending());

    auto* editor = dynamic_cast<LP::TextBox*>(Find("Save LocalPreset Name Editor"));
    ASSERT_NE(editor, nullptr);
    editor->GetEditor().setText("Mine", true); // as typed
    EXPECT_EQ(editor->GetText(), "Mine");
    auto* ok = Find("LocalPreset Save Buttons Ok");
    // The browser handles the popup's buttons itself, so the click goes to it and not to the
    // popup.
    Browser()->onSmartComponentClicked(ok, Click(*ok));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(Exists(User("Mine.lp")));
    EXPECT_EQ(Browser()->GetSelectedIndex(), 2); // Default, Bright, then Mine before u1
    EXPECT_EQ(Browser()->GetText(), "Mine");
    // The name box is emptied after a save, so the next "Save As" does not start with the old
    // name.
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_FALSE(Popup()->isVisible());

    // Cancel leaves everything as it was; a click without "Save As" does nothing.
    Browser()->HandleMenuResult(ids.saveAs, false, ids);
    auto* cancel = Find("LocalPreset Save Buttons Cancel");
    Browser()->onSmartComponentClicked(cancel, Click(*cancel));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(Browser()->IsSaveAsPending());
}

TEST_F(LocalPresetBrowserTest, TheSaveAsNameTakesTheKeysFromTheMomentThePopupShows)
{
    std::string popups = kPopups;
    const std::string box = R"(<textbox title="Save LocalPreset Name Editor" )";
    // Makes the box editable by inserting the attribute after its title. If the searched text were
    // not found, replace would throw out_of_range.
    popups.replace(popups.find(box), box.size(), box + R"(editable="1" )");
    ASSERT_TRUE(BuildBrowser(R"(show-preset-name="1" show-save="1")", popups)) << Error();
    // Keyboard focus needs a native window, so this test puts the root on the desktop, unlike
    // those that call the handlers directly.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // As in a host, the editor's window has the keyboard when the popup opens.
    mRoot->getPeer()->grabFocus();
    // The window system grants focus asynchronously, so messages are dispatched until it arrives,
    // for at most five seconds.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mRoot->getPeer()->isFocused(); }, std::chrono::seconds(5)));
    auto* editor = dynamic_cast<LP::TextBox*>(Find("Save LocalPreset Name Editor"));
    ASSERT_NE(editor, nullptr);
    // Existing text shows that opening the popup selects it all: the insertion below replaces the
    // selection and gives "Mine", not "OldMine".
    editor->SetText("Old");
    std::unique_ptr<LocalPresetPopupMenu> menu;
    const auto ids = OpenMenu(menu);
    Browser()->HandleMenuResult(ids.saveAs, false, ids);
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_TRUE(editor->GetEditor().hasKeyboardFocus(true));
    EXPECT_EQ(editor->GetEditor().getHighlightedText(), "Old");
    editor->GetEditor().insertTextAtCaret("Mine");
    EXPECT_EQ(editor->GetText(), "Mine");
    mRoot->removeFromDesktop();
}

TEST_F(LocalPresetBrowserTest, AnUnsafeOrTakenNameShowsTheErrorAndWritesNothing)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    // The name holds a step to the parent folder. It must be refused before any file is created,
    // which the check of PresetFolder() below confirms.
    EXPECT_FALSE(Browser()->SaveWithName("../x", true));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->GetTitle()->GetText(), "Error");
    EXPECT_EQ(Popup()->GetMessage()->GetText(), "Could not create file.");
    EXPECT_FALSE(Exists(PresetFolder() + "x.lp"));
    auto* ok = Popup()->GetButton(0);
    Popup()->onSmartComponentClicked(ok, Click(*ok));
    EXPECT_FALSE(Popup()->isVisible());

    // Comparing the whole contents shows that a refused save leaves the existing preset untouched,
    // not merely present.
    const std::string before = ReadFile(User("u1.lp"));
    EXPECT_FALSE(Browser()->SaveWithName("u1", true));
    EXPECT_EQ(Popup()->GetMessage()->GetText(), "Preset already existing. Please choose another name.");
    EXPECT_EQ(ReadFile(User("u1.lp")), before);
}

TEST_F(LocalPresetBrowserTest, TheDeleteMarkAsksBeforeRemovingAndAFailureStaysOnScreen)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    std::unique_ptr<LocalPresetPopupMenu> menu;
    auto ids = OpenMenu(menu);

    // The rightmost 15 % of a user entry asks for deletion; a factory entry never does.
    LP::LocalPresetPopupItem& factoryItem = *menu->items[0];
    LP::LocalPresetPopupItem& userItem = *menu->items[2];
    // The items are not laid out by a shown menu, so they need a size. At a width of 100 the last
    // 15 % begins at x = 85: 80 misses the mark and 95 hits it.
    factoryItem.setSize(100, 20);
    userItem.setSize(100, 20);
    // The factory item is tried first because both items report through the same flag, which stays
    // set once the user item asks for deletion.
    factoryItem.mouseDown(Click(factoryItem, 95.0f));
    EXPECT_FALSE(menu->deleteRequested);
    userItem.mouseDown(Click(userItem, 80.0f));
    EXPECT_FALSE(menu->deleteRequested);
    userItem.mouseDown(Click(userItem, 95.0f));
    EXPECT_TRUE(menu->deleteRequested);

    // The delete mark is drawn in the user entry's right end; a factory entry has nothing there.
    for (LP::LocalPresetPopupItem* item : {&factoryItem, &userItem})
    {
        // The image starts fully transparent, so any pixel with alpha in the scanned strip was
        // painted by the item.
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        item->Draw(g);
        bool markDrawn = false;
        for (int x = 88; x < 100; ++x)
            for (int y = 0; y < 20; ++y)
                markDrawn = markDrawn || image.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_EQ(markDrawn, item->IsUser()) << item->getName();
    }

    // With the delete flag set, the id names the preset to remove instead of the one to load, and
    // nothing is removed until the popup is confirmed.
    Browser()->HandleMenuResult(3, true, ids); // u1
    EXPECT_TRUE(Exists(User("u1.lp")));
    EXPECT_EQ(Popup()->GetTitle()->GetText(), "Delete Preset");
    EXPECT_EQ(Popup()->GetMessage()->GetText(), "Are you sure you want to remove this preset ?");
    EXPECT_TRUE(Popup()->GetButton(1)->isVisible());
    auto* cancel = Popup()->GetButton(1);
    Popup()->onSmartComponentClicked(cancel, Click(*cancel));
    EXPECT_TRUE(Exists(User("u1.lp")));
    EXPECT_FALSE(Popup()->isVisible());

    Browser()->HandleMenuResult(3, true, ids);
    auto* ok = Popup()->GetButton(0);
    Popup()->onSmartComponentClicked(ok, Click(*ok));
    EXPECT_FALSE(Exists(User("u1.lp")));
    EXPECT_FALSE(Popup()->isVisible());

    // With u1 gone the ids move up: u2 is now 3 and u3 is 4. The item references taken above ended
    // with the old menu.
    ids = OpenMenu(menu);
    Browser()->HandleMenuResult(4, true, ids); // u3, marked as a factory preset
    // The button pointer from the earlier question is still good, since the same popup component
    // serves each message.
    Popup()->onSmartComponentClicked(ok, Click(*ok));
    EXPECT_TRUE(Exists(User("u3.lp")));
    // Confirming closes the question, but the error then uses the same popup, so it must still be
    // visible afterwards. Closing it after the error was set would hide the message.
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->GetTitle()->GetText(), "Error");
    EXPECT_EQ(Popup()->GetMessage()->GetText(), "Removing factory presets is not allowed.");
}

TEST_F(LocalPresetBrowserTest, LongNamesAreShortenedByWholeCharacters)
{
    ASSERT_TRUE(BuildBrowser(R"(show-preset-name="1" none-text="-")")) << Error();
    EXPECT_EQ(Browser()->GetText(), "-");
    // Too narrow for the name below, which forces the text to be shortened.
    Browser()->setSize(60, 24);
    // Accented letters take two bytes in UTF-8, so a cut at an arbitrary byte could leave half a
    // character. The validity check below would catch that.
    const std::string name = "\xC3\xA9t\xC3\xA9 \xC3\xA0 la plage, \xC3\xA9t\xC3\xA9 \xC3\xA0 la montagne";
    Browser()->SetDisplayedName(name);
    const std::string shown = Browser()->GetText();
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), static_cast<int>(shown.size()))) << shown;
    // Ensures something is left before the dots and keeps the unsigned subtraction below from
    // wrapping.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LT(shown.size(), name.size());
    // Apart from the three dots, the shown text must be an unchanged beginning of the name.
    EXPECT_EQ(name.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
}

TEST_F(LocalPresetBrowserTest, TheShownNameFollowsTheNameParameter)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    const char bytes[] = "u2";
    // The length 2 leaves out the terminating zero, so the name must be read by its size.
    mTable.SetData(0, 7, bytes, 2); // a restored state
    EXPECT_EQ(Browser()->GetText(), "u2");
    // Setting the name alone selects the matching preset: Default 0, Bright 1, u1 2, u2 3.
    EXPECT_EQ(Browser()->GetSelectedIndex(), 3);
    UI::SignalSlotEntry unselect;
    ASSERT_TRUE(Browser()->GetSlot("UnselectPreset", unselect));
    // The slot is stored as a std::function of exactly this type; calling it clears the selection
    // and brings back the default "None" text.
    boost::any_cast<std::function<void()>>(unselect.value)();
    EXPECT_EQ(Browser()->GetSelectedIndex(), -1);
    EXPECT_EQ(Browser()->GetText(), "None");
}

TEST_F(LocalPresetBrowserTest, TheControlledBrowserWorksOnTheTargetItsParameterNames)
{
    // Three controlled blocks give targets 0 to 2.
    const std::string actions = R"(<localpresetmanager title="Presets" extension="lp" path="lp" handler="Browser">
        <controlled-block><controlled param="P1"/></controlled-block>
        <controlled-block><controlled param="P2"/></controlled-block>
        <controlled-block><controlled param="P1"/></controlled-block></localpresetmanager>)";
    ASSERT_TRUE(Build(std::string(R"(<localpresetcombobrowser_controlled title="Browser" param="Target"
                          target-id-offset="1" x="0" y="0" w="100" h="20"/>)") + kPopups,
                      actions))
        << Error();
    // With four items, 0.3 falls in the second quarter (item 1) and 0.8 in the last (item 3). Less
    // the offset of 1 they give targets 0 and 2, while item 0 gives 0 and not -1.
    for (const auto& [value, target] : std::vector<std::pair<float, int>>{{0.0f, 0}, {0.3f, 0}, {0.8f, 2}})
    {
        mTable.SetValue(0, 8, value);
        EXPECT_EQ(Browser()->GetTargetId(), target) << value;
    }
    // P1 was added without items, so it cannot name a target and the build is refused.
    EXPECT_FALSE(Build(std::string(R"(<localpresetcombobrowser_controlled title="Browser" param="P1"
                           x="0" y="0" w="100" h="20"/>)") + kPopups,
                       actions));
    EXPECT_EQ(Error(), "Local Preset Combo Browser Controlled: parameter must be discrete.");
}

TEST_F(LocalPresetBrowserTest, MissingPartsStopTheBuild)
{
    // The three builds fail at successive checks: the manager link, then the save popup, then the
    // message popup. Each one supplies what the earlier checks ask for, so its own error is the
    // one reported.
    EXPECT_FALSE(BuildBrowser(R"(show-preset-name="1")", kPopups, ""));
    EXPECT_EQ(Error(), "Local Preset Combo Browser : no manager linked.");
    EXPECT_FALSE(BuildBrowser(R"(show-preset-name="1")", ""));
    EXPECT_EQ(Error(), "Mandatory component local preset save popup not found");
    // Keeps the save popup and cuts off the rest. If the tag were not found, substr would return
    // the full string and the build would no longer fail.
    const std::string noMessage = kPopups.substr(0, kPopups.find("<message-popup"));
    EXPECT_FALSE(BuildBrowser(R"(show-preset-name="1")", noMessage));
    EXPECT_EQ(Error(), "Mandatory component MessagePopup not found");
}

TEST_F(LocalPresetBrowserTest, AMenuThatAnswersAfterItsBrowserIsGoneDoesNothing)
{
    ASSERT_TRUE(BuildBrowser()) << Error();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // Opens a real menu, which appears asynchronously, so the test waits until one is open before
    // it destroys anything.
    Browser()->mouseDown(Click(*Browser()));
    ASSERT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 1; },
                                           std::chrono::seconds(5)));
    // The browser is destroyed while its menu is still on screen, so the menu's answer arrives
    // with no browser to receive it.
    mBuilder.reset();
    mRoot.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 0; },
                                           std::chrono::seconds(5)));
    // The answer may be delivered after the menu window has closed, so up to twenty more messages
    // are handled, without waiting when the queue is empty. Nothing is asserted here: a callback
    // that still used the browser would touch freed memory.
    for (int i = 0; i < 20; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
}

} // namespace
} // namespace Velquin::Testing
