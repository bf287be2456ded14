// The toolbar's MIDI configuration menu built by the builder with its save popup and the message popup:
// its mandatory parts, the menu's entries, saving (reserved and existing names), selecting and deleting
// with their announcements, import, and an export that never leaves a half-written file. The menu opens
// without a loop of its own.
#include "MidiLearnTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/Midi/GUI/VelquinToolbarMidiConfig.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/tests/MenuTestSupport.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MessagePopup;
using JuceVelquinLib::MidiAssignmentConfig;
using JuceVelquinLib::VelquinToolbarMidiConfig;

// Watcher texts and menu tests name parameters by these ids, so "7:20/0" reads as Cutoff on
// controller 20, channel 0.
constexpr std::int32_t kCutoff = 7;
constexpr std::int32_t kMix = 8;

// The extension attribute holds the name of a string constant, not the extension itself. Build
// declares MIDI_EXT as "midicfg", so the toolbar must report "midicfg" and the pattern
// "*.midicfg".
constexpr char kToolbar[] = R"(
    <toolbar_midiconfig title="MidiToolbar" x="0" y="0" w="300" h="30" extension="MIDI_EXT">
      <button title="Toolbar_MidiConfig_MidiMenu" x="0" y="0" w="30" h="30"/>
      <label title="Toolbar_MidiConfig_ConfigName" x="40" y="0" w="200" h="30"/>
    </toolbar_midiconfig>)";
constexpr char kSavePopup[] = R"(
    <smartcomponent title="MidiSavePopup" x="100" y="100" w="300" h="120" hide="1">
      <textbox title="Save MidiConfig Name Editor" x="10" y="10" w="280" h="30"/>
      <button title="MidiConfig Save Buttons Ok" x="10" y="60" w="100" h="30"/>
      <button title="MidiConfig Save Buttons Cancel" x="120" y="60" w="100" h="30"/>
    </smartcomponent>)";
constexpr char kMessagePopup[] = R"(
    <message-popup title="MessagePopup" x="100" y="300" w="300" h="150" hide="1">
      <button title="MessagePopup Title" x="0" y="0" w="300" h="30"/>
      <smartcomponent title="MessagePopup Message" x="0" y="30" w="300" h="60"/>
      <button title="MessagePopup Buttons 1" x="10" y="100" w="100" h="30"/>
      <button title="MessagePopup Buttons 2" x="120" y="100" w="100" h="30"/>
    </message-popup>)";

// The popups of a GUI whose includes put them in groups before the controls; the save popup's background
// is see-through, the message popup has none.
const std::string kPopupsBeforeTheControls = std::string(R"(
    <smartcomponent title="Header" x="100" y="50" w="400" h="200">
      <smartcomponent title="MidiSavePopup" x="20" y="20" w="300" h="120" hide="1" bg-color="80102030">
        <textbox title="Save MidiConfig Name Editor" x="10" y="10" w="280" h="30"/>
        <button title="MidiConfig Save Buttons Ok" x="10" y="60" w="100" h="30"/>
        <button title="MidiConfig Save Buttons Cancel" x="120" y="60" w="100" h="30"/>
      </smartcomponent>
    </smartcomponent>
    <smartcomponent title="Footer" x="0" y="0" w="400" h="450">)") + kMessagePopup + R"(</smartcomponent>
    <smartcomponent title="Control" x="100" y="100" w="400" h="300" bg-color="FFFF0000"/>)";

// The event is handed straight to onSmartComponentClicked, so a handler runs at once, without a
// window or a dispatched message.
juce::MouseEvent Click(juce::Component& component)
{
    return MouseEventAt(component, 1.0f, 1.0f);
}

// The menu as text: "# header", "-", "[text]" for a disabled item, "text*" for a ticked one.
std::vector<std::string> Entries(const juce::PopupMenu& menu)
{
    std::vector<std::string> entries;
    // The iterator does not descend into submenus unless asked to, so the texts describe the top
    // level of the menu.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        std::string text = item.text.toStdString();
        if (item.isSeparator)
            text = "-";
        else if (item.isSectionHeader)
            text = "# " + text;
        else
        {
            // The item id is part of the text, so a comparison also checks which id
            // HandleMenuResult would receive for the entry. Headers and separators carry none.
            text = std::to_string(item.itemID) + " " + text;
            if (!item.isEnabled)
                text = "[" + text + "]";
            // The tick mark goes outside the brackets: an entry that is both disabled and ticked
            // would read "[5 Default]*".
            if (item.isTicked)
                text += "*";
        }
        entries.push_back(text);
    }
    return entries;
}

// A file that cannot be opened reads as an empty string, so comparing with the expected contents
// also catches a target that has disappeared.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds the parameter table, the manager and the component tree for one test. SetUp prepares the
// configurations but builds nothing, so a test can change assignments first and then see what the
// build makes of them.
class ToolbarMidiConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTable.Add(kCutoff, "Cutoff", 0.5f);
        mTable.Add(kMix, "Mix", 0.5f);
        Resources::Instance().AddNewResourcesPath(mEnv.Path("gui") + "/");
        // The user's configurations as the learn files leave them: "Default" current, and "Empty".
        mManager.AddOrReplaceConfig("Default", MidiAssignmentConfig("Default"), false);
        // The order of adding shows in the menu: "Default" gets id 5 and "Empty" id 6.
        mManager.AddOrReplaceConfig("Empty", MidiAssignmentConfig("Empty"), false);
        mManager.SetCurrentConfig("Default");
    }
    void TearDown() override
    {
        // Users go before what they use: the watcher was made from the builder, and the builder
        // works on the root. The shared look and feel and image manager are destroyed once no
        // component of the test is left.
        mWatcher.reset();
        mBuilder.reset();
        mRoot.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
    }

    // Writes the given components into a layout file and builds it, returning whether the build
    // succeeded. A test may call it several times: root, builder and watcher are replaced, while
    // the table and the manager keep their state from one build to the next.
    bool Build(const std::string& components, std::uint32_t slot = 0)
    {
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(800, 500);
        const std::string path = mEnv.WriteFile(
            "gui/main.xml", R"(<rootnode><constants><string name="MIDI_EXT" value="midicfg"/></constants>
            <components x="0" y="0" w="800" h="500">)" + components + "</components></rootnode>");
        mBuilder = std::make_unique<LearnBuilder>(mRoot.get(), mTable, &mManager, slot);
        // Made before BuildUI, so that the announcement sent at the end of the build is already
        // recorded.
        mWatcher = std::make_unique<AnnouncementWatcher>(mBuilder.get());
        return mBuilder->BuildUI(path, "", false);
    }
    bool BuildAll() { return Build(std::string(kToolbar) + kSavePopup + kMessagePopup); }
    // The whole tree on the desktop, with the menu opened from its button.
    void OpenMenu()
    {
        // A failed ASSERT leaves this helper but not the test that called it, which is why callers
        // look at HasFatalFailure before going on.
        ASSERT_TRUE(BuildAll()) << Error();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        auto* menu = dynamic_cast<JuceVelquinLib::Button*>(Find("Toolbar_MidiConfig_MidiMenu"));
        ASSERT_NE(menu, nullptr);
        Toolbar()->onSmartComponentClicked(menu, Click(*menu));
        // The click returns before the menu is up, so messages are dispatched until one menu is
        // counted, for at most five seconds.
        ASSERT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 1; }, std::chrono::seconds(5)));
    }

    std::string Error() const { return BuildErrorText(mBuilder->GetLastError(), "main.xml"); }
    UI::SmartComponent* Find(const std::string& name) const { return mBuilder->GetContext().FindComponent(name); }
    // Null in two cases: no component has the title, or the one found is of another type. Only
    // Find tells them apart.
    VelquinToolbarMidiConfig* Toolbar() const { return dynamic_cast<VelquinToolbarMidiConfig*>(Find("MidiToolbar")); }
    MessagePopup* Popup() const { return dynamic_cast<MessagePopup*>(Find("MessagePopup")); }
    // Needs a successful build, since the component found is used without a check. The same holds
    // for the popup helpers below.
    std::string Label() const { return Find("Toolbar_MidiConfig_ConfigName")->GetText(); }
    std::string PopupMessage() const { return Popup()->GetMessage()->GetText(); }
    // Index 0 is the confirming button ("Overwrite" when a name is taken) and index 1 is Cancel.
    // The answer is handled before this returns.
    void ClickPopupButton(int index) { Popup()->onSmartComponentClicked(Popup()->GetButton(index), Click(*Popup())); }

    // Save from the menu, typing the name and pressing Ok.
    void SaveAs(const std::string& name)
    {
        // Opening the popup fills in the current name, so the text has to be set after this call.
        // With a reserved or existing name the message popup is left open, and the caller answers
        // it with ClickPopupButton.
        Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kSaveId);
        Toolbar()->GetNameBox()->SetText(name);
        auto* ok = dynamic_cast<JuceVelquinLib::Button*>(Find("MidiConfig Save Buttons Ok"));
        Toolbar()->onSmartComponentClicked(ok, Click(*ok));
    }

    TestEnv mEnv;
    TestParamTable mTable;
    // Declared after the table because it keeps a reference to it and adds its two reserved
    // parameters, 1 and 2, while being constructed.
    LearnManager mManager{mTable};
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<LearnBuilder> mBuilder;
    std::unique_ptr<AnnouncementWatcher> mWatcher;
};

TEST_F(ToolbarMidiConfigTest, NeedsTheSavePopupAndTheMessagePopup)
{
    // One mandatory popup is left out at a time, so each error can be matched to the missing part.
    EXPECT_FALSE(Build(std::string(kToolbar) + kMessagePopup));
    EXPECT_EQ(Error(), "Mandatory component midiconfig save popup not found");
    EXPECT_FALSE(Build(std::string(kToolbar) + kSavePopup));
    EXPECT_EQ(Error(), "Mandatory component MessagePopup not found");

    // A secondary view gets a plain component.
    ASSERT_TRUE(Build(kToolbar, 1)) << Error();
    // The toolbar's markup alone is enough here: with slot 1 the component exists under its title
    // but is not a VelquinToolbarMidiConfig, and neither popup is demanded.
    EXPECT_EQ(Toolbar(), nullptr);
    ASSERT_NE(Find("MidiToolbar"), nullptr);

    ASSERT_TRUE(BuildAll()) << Error();
    ASSERT_NE(Toolbar(), nullptr);
    EXPECT_EQ(Toolbar()->GetExtension(), "midicfg");
    EXPECT_EQ(Toolbar()->GetFilePattern(), "*.midicfg");
    EXPECT_EQ(Label(), "Default");
    // The toolbar is bound to the announcement parameter alone; unlike the assignment dialog, it
    // does not listen to learn mode.
    ASSERT_EQ(Toolbar()->GetEntries().size(), 1u);
    EXPECT_EQ(Toolbar()->GetEntries()[0].paramId, kAnnounceId);
}

TEST_F(ToolbarMidiConfigTest, MenuEntriesFollowTheConfigurations)
{
    ASSERT_TRUE(BuildAll()) << Error();
    // Commands hold ids 1 to 4 and configurations count up from 5 in the manager's order. Deleting
    // is disabled because the reserved "Default" is current.
    EXPECT_EQ(Entries(Toolbar()->BuildMenu()),
              (std::vector<std::string>{"# MIDI Controller Configs", "1 Save Current Config... ",
                                        "[2 Delete Current Config]", "-", "3 Import Config", "4 Export Current Config",
                                        "-", "5 Default*", "6 Empty"}));

    // Saving appends "Live" as id 7 and makes it current, which moves the tick and enables
    // deletion.
    SaveAs("Live");
    EXPECT_EQ(Label(), "Live");
    EXPECT_EQ(Entries(Toolbar()->BuildMenu()),
              (std::vector<std::string>{"# MIDI Controller Configs", "1 Save Current Config... ",
                                        "2 Delete Current Config", "-", "3 Import Config", "4 Export Current Config",
                                        "-", "5 Default", "6 Empty", "7 Live*"}));

    // Without configurations only saving and importing remain.
    mManager.RemoveConfig("Default");
    // The configurations are removed directly in the manager, so the next BuildMenu has to read
    // its present state and not a list kept from before.
    mManager.RemoveConfig("Empty");
    mManager.RemoveConfig("Live");
    EXPECT_EQ(Entries(Toolbar()->BuildMenu()),
              (std::vector<std::string>{"# MIDI Controller Configs", "1 Save Current Config... ",
                                        "[2 Delete Current Config]", "-", "3 Import Config",
                                        "[4 Export Current Config]", "-"}));
}

TEST_F(ToolbarMidiConfigTest, SavingRefusesReservedNamesAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(BuildAll()) << Error();
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, 20, 0, false));
    SaveAs("Live");
    // This edit comes after the save, so the stored "Live" knows controller 20 but not 21.
    // Controller 21 therefore tells below whether "Live" was overwritten.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kMix, 21, 0, false));

    for (const char* reserved : {"Default", "Empty"})
    {
        SaveAs(reserved);
        EXPECT_TRUE(Popup()->isVisible());
        EXPECT_EQ(Popup()->GetTitle()->GetText(), "Save Current Config... ");
        EXPECT_EQ(PopupMessage(), "This config name is reserved");
        // A refusal leaves nothing to decide, so the second button is hidden; the overwrite
        // question further down uses both.
        EXPECT_FALSE(Popup()->GetButton(1)->isVisible());
        ClickPopupButton(0);
        // The current assignments do contain controller 20, so -1 here shows that nothing was
        // written into the reserved configuration.
        EXPECT_TRUE(mManager.GetConfig(reserved).GetCCParamId(20, 0) == -1) << reserved;
    }
    // Editing after a save moves the work into "Currently Used", while the label keeps showing the
    // name last saved or selected.
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Currently Used");
    EXPECT_EQ(Label(), "Live");

    SaveAs("Live");
    EXPECT_EQ(PopupMessage(), "This config name is already in use. Overwrite ?");
    EXPECT_EQ(Popup()->GetButton(0)->GetText(), "Overwrite");
    ClickPopupButton(1); // Cancel
    // Cancelling must leave both sides as they were: "Live" without controller 21, and the edited
    // state still current.
    EXPECT_EQ(mManager.GetConfig("Live").GetCCParamId(21, 0), -1);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Currently Used");

    SaveAs("Live");
    ClickPopupButton(0); // Overwrite
    // Overwriting stores the edit under the old name and makes that configuration current, so
    // "Currently Used" is no longer selected.
    EXPECT_EQ(mManager.GetConfig("Live").GetCCParamId(21, 0), kMix);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
    EXPECT_EQ(Label(), "Live");

    // Cancel empties the name and hides the popup.
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kSaveId);
    EXPECT_TRUE(Find("MidiSavePopup")->isVisible());
    EXPECT_EQ(Toolbar()->GetNameBox()->GetText(), "Live");
    auto* cancel = dynamic_cast<JuceVelquinLib::Button*>(Find("MidiConfig Save Buttons Cancel"));
    Toolbar()->onSmartComponentClicked(cancel, Click(*cancel));
    EXPECT_FALSE(Find("MidiSavePopup")->isVisible());
    EXPECT_EQ(Toolbar()->GetNameBox()->GetText(), "");

    // A name longer than a configuration holds is stored and selected under one name.
    SaveAs(std::string(200, 'n'));
    // The name is cut from 200 to 127 characters. Storing and selecting must cut it alike: a
    // selection by the full 200 characters would find no configuration of that name.
    EXPECT_EQ(mManager.GetCurrentConfigName(), std::string(127, 'n'));
    EXPECT_TRUE(mManager.HasConfig(std::string(127, 'n')));
}

TEST_F(ToolbarMidiConfigTest, OpenPopupsLieOpaqueInFrontOfTheControlsIncludedAfterThem)
{
    ASSERT_TRUE(Build(kToolbar + kPopupsBeforeTheControls)) << Error();
    mRoot->setVisible(true);
    UI::SmartComponent* header = Find("Header");
    UI::SmartComponent* save = Find("MidiSavePopup");
    // Starting point for the rest of the test: while closed, the popup is a child of the group
    // that declares it, and that group lies behind "Control".
    ASSERT_EQ(save->getParentComponent(), header);
    // Taken at scale 1 from the root's own origin, so a pixel's position equals the root
    // coordinate.
    const auto snapshot = [this] { return mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f); };
    // The point is in root coordinates and must lie on a part of the popup not covered by its
    // children; otherwise getComponentAt returns the child and the pixel shows its colour.
    const auto expectFront = [this, &snapshot](UI::SmartComponent* popup, juce::Point<int> bare, juce::Colour fill) {
        // On top of the root's children, taking the clicks and hiding what lies below it.
        EXPECT_EQ(popup->getParentComponent(), mRoot.get());
        // The last child is drawn last and asked first for clicks, so it is the one in front.
        EXPECT_EQ(mRoot->getChildComponent(mRoot->getNumChildComponents() - 1), popup);
        EXPECT_EQ(mRoot->getComponentAt(bare), popup);
        const juce::Colour pixel = snapshot().getPixelAt(bare.x, bare.y);
        EXPECT_EQ(pixel.getAlpha(), 0xFF);
        // Without an opaque fill the full red of "Control" would show through. The tolerance of 2
        // only allows for rounding in the drawing.
        for (auto [got, want] : {std::pair{pixel.getRed(), fill.getRed()}, std::pair{pixel.getGreen(), fill.getGreen()},
                                 std::pair{pixel.getBlue(), fill.getBlue()}})
            EXPECT_NEAR(got, want, 2) << pixel.toDisplayString(true);
    };

    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kSaveId);
    ASSERT_TRUE(save->isVisible());
    // Where its owner puts it, now above the control: a point of its body without children.
    EXPECT_EQ(save->getBounds(), juce::Rectangle<int>(120, 70, 300, 120));
    // In the popup this is (250, 100), right of the Cancel button's edge at 220 and below the
    // buttons' end at 90. The declared colour 80102030 has to appear with the same red, green and
    // blue but full alpha.
    expectFront(save, {370, 170}, juce::Colour(0xFF102030u));

    // Its owner hidden, it goes with it; shown again, it is back in front.
    header->setVisible(false);
    // Hiding the owner hands the popup back to it, so the popup is not left showing on the root by
    // itself.
    EXPECT_EQ(save->getParentComponent(), header);
    EXPECT_FALSE(save->isShowing());
    header->setVisible(true);
    EXPECT_EQ(save->getParentComponent(), mRoot.get());

    // A new size: the owner still places it.
    mRoot->setSize(400, 250);
    // Halving the root from 800x500 halves everything: (120, 70, 300, 120) becomes (60, 35, 150,
    // 60). The popup is a child of the root at this point, yet its place still follows from the
    // header's.
    EXPECT_EQ(save->getBounds(), juce::Rectangle<int>(60, 35, 150, 60));
    // Back to the full size, because the bounds checked at the end are those of the 800x500
    // layout.
    mRoot->setSize(800, 500);

    // The message popup opened over it comes in front of both.
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kDeleteId);
    // Centred in its owner on opening: a point of its body right of the buttons.
    expectFront(Popup(), Popup()->getBounds().getBottomRight() - juce::Point<int>(40, 10),
                JuceVelquinLib::AColour::Instance().GetColour(JuceVelquinLib::kWindowBg).withAlpha(1.0f));
    // Cancelling closes the message popup, which returns to its own group while the save popup
    // stays open.
    ClickPopupButton(1);
    EXPECT_EQ(Popup()->getParentComponent(), Find("Footer"));

    // Closed, the save popup lies with its owner again, placed in its coordinates.
    auto* cancel = dynamic_cast<JuceVelquinLib::Button*>(Find("MidiConfig Save Buttons Cancel"));
    Toolbar()->onSmartComponentClicked(cancel, Click(*cancel));
    EXPECT_EQ(save->getParentComponent(), header);
    // The same rectangle as in the markup, relative to the header: lifting the popup to the root
    // and back must not leave root coordinates such as (120, 70) behind.
    EXPECT_EQ(save->getBounds(), juce::Rectangle<int>(20, 20, 300, 120));
}

TEST_F(ToolbarMidiConfigTest, TheSaveFieldOffersTheCurrentNameSelectedSoTypingReplacesIt)
{
    ASSERT_TRUE(BuildAll()) << Error();
    // Keyboard focus needs a real window, so the tree goes on the desktop before the popup opens.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kSaveId);
    juce::TextEditor& editor = Toolbar()->GetNameBox()->GetEditor();
    EXPECT_EQ(editor.getText(), "Default");
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return Toolbar()->GetNameBox()->IsEditing(); },
                                           std::chrono::seconds(5)));
    // The whole name is selected, so the insertion below replaces it. Without the selection the
    // result would mix both names.
    EXPECT_EQ(editor.getHighlightedText(), "Default");
    editor.insertTextAtCaret("Live");
    EXPECT_EQ(Toolbar()->GetNameBox()->GetText(), "Live");
    mRoot->removeFromDesktop();
}

TEST_F(ToolbarMidiConfigTest, TheSaveFieldTakesTheKeysFromTheMomentItShows)
{
    // The product's name box, which takes typing.
    std::string popup = kSavePopup;
    const std::string box = R"(<textbox title="Save MidiConfig Name Editor" )";
    // The text searched for must match the start of the tag in kSavePopup exactly, including the
    // final space. If the markup changes and it is not found, replace throws instead of building
    // an unchanged popup.
    popup.replace(popup.find(box), box.size(), box + R"(editable="1" )");
    ASSERT_TRUE(Build(std::string(kToolbar) + popup + kMessagePopup)) << Error();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // As in a host, the editor's window has the keyboard when the popup opens.
    mRoot->getPeer()->grabFocus();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mRoot->getPeer()->isFocused(); }, std::chrono::seconds(5)));
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kSaveId);
    // No message dispatched, no timer run.
    juce::TextEditor& editor = Toolbar()->GetNameBox()->GetEditor();
    // Checked before any message is dispatched. The test above waits for editing to begin; here it
    // must have begun when HandleMenuResult returns.
    EXPECT_TRUE(Toolbar()->GetNameBox()->IsEditing());
    EXPECT_TRUE(editor.hasKeyboardFocus(true));
    EXPECT_EQ(editor.getHighlightedText(), "Default");
    editor.insertTextAtCaret("Li");
    // The popup's later focus check leaves what was typed where it is.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(700));
    // The wait before this runs its full 700 ms, as its condition is never met. The name is typed
    // in two halves to notice a late selection: if the text were selected again, "ve" would
    // replace "Li" and the box would hold "ve" instead of "Live".
    editor.insertTextAtCaret("ve");
    EXPECT_EQ(Toolbar()->GetNameBox()->GetText(), "Live");
    mRoot->removeFromDesktop();
}

TEST_F(ToolbarMidiConfigTest, SelectingAndDeletingAnnounceTheAssignments)
{
    // With "Default" current, this edit creates "Currently Used", which therefore comes before
    // "Live" in the list.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, 20, 0, false));
    MidiAssignmentConfig live("Live");
    // The arguments are controller, channel, parameter, so this is announced as "8:30/2".
    live.SetCCAssignment(30, 2, kMix);
    mManager.AddOrReplaceConfig("Live", live, false);
    ASSERT_TRUE(BuildAll()) << Error();
    // At the end of the build the current assignments are announced.
    EXPECT_EQ(mWatcher->Texts(), std::vector<std::string>{"7:20/0"});

    // Emptied before each action, so the records compared afterwards come from that action alone.
    mWatcher->records.clear();
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kFirstConfigId + 3); // Default, Empty, Currently Used, Live
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
    EXPECT_EQ(Label(), "Live");
    // First the parameter losing its assignment is announced with -1, then a change for all
    // parameters, then the new configuration's assignment. A panel showing Cutoff would learn from
    // the first record that it is unassigned.
    EXPECT_EQ(mWatcher->Texts(), (std::vector<std::string>{"7:-1/-1", "-1:-1/-1", "8:30/2"}));

    mWatcher->records.clear();
    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kDeleteId);
    EXPECT_EQ(Popup()->GetTitle()->GetText(), "Delete Current Config");
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete this config?");
    ClickPopupButton(1); // Cancel
    EXPECT_TRUE(mManager.HasConfig("Live"));
    // Opening the question and cancelling it must not announce anything, since no assignment has
    // changed.
    EXPECT_TRUE(mWatcher->records.empty());

    Toolbar()->HandleMenuResult(VelquinToolbarMidiConfig::kDeleteId);
    ClickPopupButton(0);
    EXPECT_FALSE(mManager.HasConfig("Live"));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Empty");
    EXPECT_EQ(Label(), "Empty");
    // "Empty" becomes current and has no assignments, so the records end after the release of
    // parameter 8 and the change for all parameters.
    EXPECT_EQ(mWatcher->Texts(), (std::vector<std::string>{"8:-1/-1", "-1:-1/-1"}));
}

TEST_F(ToolbarMidiConfigTest, ExportReplacesAFileWholeOrLeavesItAlone)
{
    ASSERT_TRUE(BuildAll()) << Error();
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, 20, 0, false));
    const std::string target = mEnv.WriteFile("out/mine.midicfg", "old contents");

    // The failing export first writes a fragment to the path it is given. The old contents can
    // only survive if that path is not the target itself.
    mManager.mFailExport = true;
    EXPECT_FALSE(Toolbar()->ExportToFile(target));
    EXPECT_EQ(ReadFile(target), "old contents");
    // Nothing is left beside it.
    std::size_t files = 0;
    // Counts what the folder holds: the target makes one, and a temporary file left behind by the
    // failed export would make two.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mEnv.Path("out")))
        ++files;
    EXPECT_EQ(files, 1u);

    mManager.mFailExport = false;
    ASSERT_TRUE(Toolbar()->ExportToFile(target));
    EXPECT_NE(ReadFile(target), "old contents");

    // Importing it back adds a configuration under the file's base name; the current one stays.
    const std::string before = mManager.GetCurrentConfigName();
    const std::string label = Label();
    ASSERT_TRUE(Toolbar()->ImportFromFile(target));
    EXPECT_EQ(mManager.GetCurrentConfigName(), before);
    EXPECT_EQ(Label(), label);
    ASSERT_TRUE(mManager.HasConfig("mine"));
    // Reading the assignment back shows that the exported file was complete, which the comparison
    // with the old contents alone does not.
    EXPECT_EQ(mManager.GetConfig("mine").GetCCParamId(20, 0), kCutoff);
}

// Import and export both start in the documents folder, else the home folder: never the host's working one.
TEST_F(ToolbarMidiConfigTest, ImportAndExportChoosersStartInTheDocumentsFolder)
{
    ASSERT_TRUE(BuildAll()) << Error();
    // Stands in for the system's file chooser and records how often one was opened, where it
    // starts and whether it is for saving.
    JuceVelquinLib::Testing::ChooserStandIn chooser;
    const std::string elsewhere = mEnv.MakeDir("elsewhere");
    // The order matters: an arrangement is not undone, so the third case still has the missing
    // documents folder of the second. Without a usable one there, the fallback to the home folder
    // would not be reached.
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::string start;
    } cases[] = {
        {"documents", [] {}, mEnv.Documents()},
        {"no documents folder", [&] { mEnv.Set("XDG_DOCUMENTS_DIR", mEnv.Path("none")); }, mEnv.Home()},
        {"no HOME", [&] {
             // With HOME unset, the home folder has to come from the user's password entry, which
             // is set to a different folder so that the two sources cannot be confused.
             mEnv.Unset("HOME");
             mEnv.SetPasswordHome(elsewhere);
         },
         elsewhere},
    };
    for (const auto& c : cases)
    {
        c.arrange();
        for (const int id : {VelquinToolbarMidiConfig::kImportId, VelquinToolbarMidiConfig::kExportId})
        {
            const int before = chooser.count;
            Toolbar()->HandleMenuResult(id);
            // The count must rise by one during the call itself; the values compared next would
            // otherwise be those of the previous chooser.
            ASSERT_EQ(chooser.count, before + 1) << c.name;
            EXPECT_EQ(chooser.start.getFullPathName().toStdString(), c.start) << c.name << " " << chooser.title;
            EXPECT_EQ(chooser.save, id == VelquinToolbarMidiConfig::kExportId) << c.name;
            // Answered before the next one is opened, so no chooser is still pending when the
            // following command runs.
            chooser.Answer(std::string());
        }
    }
}

TEST_F(ToolbarMidiConfigTest, TheMenuOpensWithoutWaitingAndAnswersLater)
{
    OpenMenu();
    if (HasFatalFailure())
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 0; }, std::chrono::seconds(5)));
    // Closing the menu without choosing an entry must leave the selection as it was.
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
}

TEST_F(ToolbarMidiConfigTest, ATreeGoneWithItsMenuOpenTakesTheMenuAlong)
{
    OpenMenu();
    if (HasFatalFailure())
        return;
    // The same order as in TearDown, which later finds these pointers empty and has nothing left
    // to do for them.
    mWatcher.reset();
    mBuilder.reset();
    mRoot.reset();
    // At once: the look and feel may go before the menu's own watch notices the tree has gone.
    int shown = 0;
    // No message is dispatched between the resets and this count, so a menu that hides only on a
    // later message would still be found. The menu's windows are recognised by the name "menu".
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->getName() == "menu" && desktop.getComponent(i)->isVisible())
            ++shown;
    EXPECT_EQ(shown, 0);
    // Being hidden at once is not the end of it: the menu itself may need some messages before it
    // is no longer counted as open.
    EXPECT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 0; }, std::chrono::seconds(5)));
}

} // namespace
} // namespace Velquin::Testing
