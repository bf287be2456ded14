// The message popup built from GUI XML on the popup base: its parts found by prefix, the reset look, the
// buttons with their callbacks (empty, refilling, out of range), the check box tied to buttons, closing by
// an outside click but not by Escape, and the layout that follows the message's height.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::MessagePopup;

// Builds a single left click, not a drag, at (1, 1) inside the component, which is both the
// event's component and its originator. Nothing is dispatched: the caller hands the event to a
// handler itself.
juce::MouseEvent ClickOn(juce::Component& on)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on,
                            juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false);
}

// A popup of 300 x 160 whose chrome (all but the message) is 100 pixels high.
std::string PopupXml(const std::string& name = "MessagePopup", const std::string& attributes = std::string(),
                     bool checkbox = true)
{
    // Every part's title starts with the popup's full title, so a name such as "Browser
    // MessagePopup" yields "Browser MessagePopup Title" and so on. The attributes are pasted
    // unescaped into the opening tag.
    const std::string p = name;
    std::string xml = "<message-popup title=\"" + p + "\" x=\"20\" y=\"20\" w=\"300\" h=\"160\" hide=\"1\" " +
                      attributes + ">" + "<icon-button title=\"" + p +
                      " Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" icon-font=\"Velquin.ttf\"/>" +
                      "<smartcomponent title=\"" + p + " Separator\" x=\"10\" y=\"30\" w=\"280\" h=\"1\"/>" +
                      "<smartcomponent title=\"" + p + " Message\" x=\"0\" y=\"40\" w=\"300\" h=\"60\" fontsize=\"14\"/>";
    if (checkbox)
        xml += "<button title=\"" + p + " Checkbox\" x=\"10\" y=\"100\" w=\"16\" h=\"16\"/>" +
               "<smartcomponent title=\"" + p + " Checkbox Text\" x=\"30\" y=\"100\" w=\"200\" h=\"16\"/>";
    // The titles count from 1 to 3, while the tests ask GetButton for 0 to 2. The x positions are
    // 10, 105 and 200, so the 90 wide buttons stand 5 apart and end at 290, within the width of
    // 300.
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"" + p + " Buttons " + std::to_string(i) + "\" x=\"" + std::to_string(10 + 95 * (i - 1)) +
               "\" y=\"125\" w=\"90\" h=\"30\"/>";
    return xml + "</message-popup>";
}

class MessagePopupTest : public WidgetFixture
{
protected:
    // Returns null when the build fails, so tests check the pointer first and print Error() for
    // the reason.
    MessagePopup* Make(const std::string& name = "MessagePopup", const std::string& attributes = std::string(),
                       bool checkbox = true)
    {
        if (!Build(PopupXml(name, attributes, checkbox)))
            return nullptr;
        return Find<MessagePopup>(name);
    }
    // Calls the popup's click handler directly instead of sending a mouse event through the
    // component, so a hidden button can be clicked too. The assertion leaves only this helper on
    // failure; the calling test runs on.
    void Click(MessagePopup& popup, int button)
    {
        Button* b = popup.GetButton(button);
        ASSERT_NE(b, nullptr);
        popup.onSmartComponentClicked(b, ClickOn(*b));
    }
    // The transparent panel takes the clicks that miss the popup, so pressing the mouse on it is
    // what an outside click amounts to here.
    void ClickOutside(MessagePopup& popup)
    {
        popup.GetTransparentPanel().mouseDown(ClickOn(popup.GetTransparentPanel()));
    }
};

TEST_F(MessagePopupTest, PartsAreFoundByThePrefixBeforeTheLastKeyWord)
{
    struct Case
    {
        std::string name;
        std::string prefix;
    };
    // The last name holds the key word twice: a search for its first occurrence would give an
    // empty prefix instead of "MessagePopup ". The name with a leading blank shows that the prefix
    // is not trimmed.
    for (const Case& c : std::vector<Case>{{"MessagePopup", ""}, {"Browser MessagePopup", "Browser "},
                                           {" MessagePopup", " "}, {"MessagePopup MessagePopup", "MessagePopup "}})
    {
        MessagePopup* popup = Make(c.name);
        ASSERT_NE(popup, nullptr) << c.name << ": " << Error();
        EXPECT_EQ(popup->GetPrefix(), c.prefix);
        EXPECT_NE(popup->GetSeparator(), nullptr);
        EXPECT_NE(popup->GetCheckbox(), nullptr);
        EXPECT_NE(popup->GetButton(2), nullptr);
    }
}

TEST_F(MessagePopupTest, EveryBuildErrorHasItsText)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // The first title lacks the key word, the second popup has no parts at all, and the third has
    // its title and message but no button. The last two must end in the same error.
    const std::vector<Case> cases = {
        {"<message-popup title=\"Popup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
         "Popup title must have the format \"<some optional string> MessagePopup\""},
        {"<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
         "Missing mandatory button in MessagePopup"},
        {"<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><smartcomponent title=\"MessagePopup "
         "Title\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/><smartcomponent title=\"MessagePopup Message\" x=\"0\" "
         "y=\"0\" w=\"5\" h=\"5\"/></message-popup>",
         "Missing mandatory button in MessagePopup"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.xml));
        // Looks for the text anywhere in the error, so the builder may add its own words around
        // it.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    // The element is otherwise complete, so the value 2 is the only reason for the build to fail,
    // and the error has to name the attribute.
    EXPECT_EQ(Make("MessagePopup", R"(darkening-parent="2")"), nullptr);
    EXPECT_NE(Error().find("darkening-parent"), std::string::npos) << Error();
}

TEST_F(MessagePopupTest, DarkeningComesFromTheElementAndIsOnWhenAbsent)
{
    // 0x7F is an alpha of 127, about half opaque. With "0" the panel still exists and merely
    // becomes fully transparent.
    for (const auto& [attributes, alpha] : std::vector<std::pair<std::string, int>>{
             {"", 0x7F}, {R"(darkening-parent="1")", 0x7F}, {R"(darkening-parent="0")", 0}})
    {
        MessagePopup* popup = Make("MessagePopup", attributes);
        ASSERT_NE(popup, nullptr) << Error();
        EXPECT_EQ(popup->GetTransparentPanel().GetAttribute("bg-color").ToColour().getAlpha(), alpha) << attributes;
    }
}

TEST_F(MessagePopupTest, AResetShowsInfoWithItsGlyphAndOnlyAnOkThatCloses)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    // Changes the title, a second button and the check box first, so that the reset has something
    // to undo in each of them.
    popup->SetTitle("Delete Preset");
    popup->SetButton(1, "Cancel", [] { return true; }, true);
    popup->SetCheckbox("Do not warn me again", [] { return true; }, {0});
    popup->Reset();
    EXPECT_EQ(popup->GetTitle()->GetText(), "Info");
    EXPECT_EQ(popup->GetTitle()->GetIcon().iconText, MessagePopup::kTitleGlyph);
    EXPECT_TRUE(popup->GetTitle()->GetIcon().isIcon);
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
    EXPECT_TRUE(popup->GetButton(0)->isVisible());
    EXPECT_FALSE(popup->GetButton(1)->isVisible());
    EXPECT_FALSE(popup->GetButton(2)->isVisible());
    EXPECT_FALSE(popup->GetCheckbox()->isVisible());
    EXPECT_FALSE(popup->GetCheckboxText()->isVisible());
    popup->Show(std::string());
    // No callback was given to button 0 by this test, so the closing comes from what Reset
    // installed.
    Click(*popup, 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MessagePopupTest, APlainButtonTitleGetsTheGlyphInTheFontItsCodePointSelects)
{
    std::string xml = PopupXml();
    const std::string iconTitle =
        R"(<icon-button title="MessagePopup Title" x="0" y="0" w="300" h="30" icon-font="Velquin.ttf"/>)";
    const std::size_t at = xml.find(iconTitle);
    // The replacement relies on the exact text that PopupXml writes. If that text changes, the
    // test stops here instead of calling replace with npos, which would throw.
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, iconTitle.size(), R"(<button title="MessagePopup Title" x="0" y="0" w="300" h="30" text="Info"/>)");
    ASSERT_TRUE(Build(xml)) << Error();
    MessagePopup* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    const Button::TextAttribute& icon = popup->GetTitle()->GetIcon();
    EXPECT_TRUE(icon.isIcon);
    EXPECT_EQ(icon.iconText, MessagePopup::kTitleGlyph);
    // The replaced element carried the only icon-font attribute, so this name must have been
    // chosen by the popup itself.
    EXPECT_EQ(icon.iconFontName, "Velquin.ttf");
    EXPECT_GT(icon.w, 0.0f) << "the glyph has its room beside the title";
    EXPECT_GT(icon.iconFont.getHeight(), 1.0f);
}

TEST_F(MessagePopupTest, CallbacksRunOnTheirButtonAndTheirResultIsIgnored)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    std::vector<int> calls;
    popup->SetButton(0, "Ok", [&] { calls.push_back(0); return false; }, true);
    // Returns true where button 0 returns false, so both results are covered. The callback is kept
    // although the button is hidden, which the later click on button 1 shows.
    popup->SetButton(1, "Cancel", [&] { calls.push_back(1); return true; }, false);
    EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
    EXPECT_FALSE(popup->GetButton(1)->isVisible()) << "set, but hidden";
    popup->Show(std::string());
    Click(*popup, 0);
    EXPECT_EQ(calls, std::vector<int>{0});
    EXPECT_FALSE(popup->isVisible()) << "false still closes";
    popup->Show(std::string());
    Click(*popup, 1);
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

TEST_F(MessagePopupTest, FaultyRequestsAreRefusedOrDoNothing)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    // -1 and 3 lie just outside the valid range of 0 to 2, and 7 lies well beyond it. Button 0
    // must keep its text afterwards.
    for (const int index : {-1, 3, 7})
        EXPECT_NO_THROW(popup->SetButton(index, "X", [] { return true; }, true)) << index;
    EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
    // An empty callback is a button that only closes.
    popup->SetButton(0, "Ok", MessagePopup::Callback(), true);
    // Listed for button 0 and ticked below, so a single click meets both the empty button callback
    // and the empty check box callback.
    popup->SetCheckbox("Again", MessagePopup::Callback(), {0});
    popup->GetCheckbox()->SetToggleState(true);
    popup->Show(std::string());
    EXPECT_NO_THROW(Click(*popup, 0));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MessagePopupTest, ACallbackThatFillsThePopupAgainKeepsItOpen)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    popup->SetTitle("Delete Preset");
    // Reset replaces button 0's callback while that very callback is running, and the lambda still
    // reads its captured pointer afterwards. The popup therefore has to keep the running callable
    // alive until it returns. Show inside the callback must also win over the closing that
    // normally follows a click.
    popup->SetButton(0, "Yes", [popup] {
        popup->Reset();
        popup->SetTitle("Error");
        popup->SetMessage("The preset could not be deleted.");
        popup->Show(std::string());
        return true;
    }, true);
    popup->Show(std::string());
    Click(*popup, 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitle()->GetText(), "Error");
    // This click meets the button that Reset put in place, not the "Yes" callback, so the popup
    // closes this time instead of being filled again.
    Click(*popup, 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MessagePopupTest, TheCheckboxCallbackRunsForItsListedButtonsWhenTicked)
{
    struct Case
    {
        // Holds button indexes, with 3 standing for the outside click. With {3} listed, ticking
        // the box and clicking outside runs the callback once.
        std::vector<std::int32_t> listed;
        bool ticked;
        int click; // 3: outside
        bool runs;
    };
    const std::vector<Case> cases = {
        {{0}, true, 0, true}, {{0}, true, 1, false}, {{0}, false, 0, false}, {{3}, true, 3, true}, {{0, 1}, true, 1, true},
    };
    for (const Case& c : cases)
    {
        MessagePopup* popup = Make();
        ASSERT_NE(popup, nullptr) << Error();
        // Gives button 1 a visible button and a callback of its own, so that the cases clicking it
        // differ only in whether the check box lists it.
        popup->SetButton(1, "Cancel", [] { return true; }, true);
        int runs = 0;
        popup->SetCheckbox("Do not warn me again", [&] { ++runs; return true; }, c.listed);
        EXPECT_TRUE(popup->GetCheckbox()->isVisible());
        EXPECT_EQ(popup->GetCheckboxText()->GetText(), "Do not warn me again");
        // SetCheckbox leaves the box unticked, so a tick has to be set after it, as the next step
        // does.
        EXPECT_FALSE(popup->GetCheckbox()->GetToggleState());
        popup->GetCheckbox()->SetToggleState(c.ticked);
        popup->Show(std::string());
        if (c.click == 3)
            ClickOutside(*popup);
        else
            Click(*popup, c.click);
        EXPECT_EQ(runs, c.runs ? 1 : 0) << "button " << c.click << " ticked " << c.ticked;
    }
    // A popup built without the check box parts is still valid, and setting a check box on it is
    // silently ignored.
    MessagePopup* bare = Make("MessagePopup", "", false);
    ASSERT_NE(bare, nullptr) << Error();
    EXPECT_NO_THROW(bare->SetCheckbox("x", [] { return true; }, {0}));
}

TEST_F(MessagePopupTest, AnOutsideClickClosesUnlessKeptOpenAndEscapeNever)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    popup->Show(std::string());
    // False tells JUCE that the key was not consumed, so it may travel on to other handlers while
    // the popup stays open.
    EXPECT_FALSE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(popup->isVisible());
    // Switched while the popup is already showing: the flag counts at the moment of the click, not
    // at the time of Show.
    popup->mKeepOpenOnOutsideClick = true;
    ClickOutside(*popup);
    EXPECT_TRUE(popup->isVisible());
    popup->mKeepOpenOnOutsideClick = false;
    ClickOutside(*popup);
    EXPECT_FALSE(popup->isVisible());
    popup->Show(std::string());
    popup->mKeepOpenOnOutsideClick = true;
    // Reset also clears the flag, so one message's wish to stay open does not carry over to the
    // next.
    popup->Reset();
    EXPECT_FALSE(popup->mKeepOpenOnOutsideClick);
}

TEST_F(MessagePopupTest, TheMessageSetsTheHeightAndTheButtonsAndCheckBoxKeepTheirDistanceToTheBottom)
{
    MessagePopup* popup = Make();
    ASSERT_NE(popup, nullptr) << Error();
    EXPECT_EQ(popup->GetChromeHeight(), 100);
    // Covers a short line, no text, and three runs of 40 letters whose blanks give places to wrap.
    const std::vector<std::string> texts = {"One line.", std::string(), std::string(40, 'w') + " " + std::string(40, 'w') +
                                                                          " " + std::string(40, 'w')};
    for (const std::string& text : texts)
    {
        popup->SetMessage(text);
        const float needed = popup->MeasureTextHeight(text);
        // The message gets 15 pixels, 0.15 of the chrome's 100, on top of the text's height, and
        // the sum is truncated. A text measuring 16.8 gives 31.8, so 31, and a popup 131 high; an
        // empty text gives 15 and 115.
        const int message = static_cast<int>(100 * 0.15f + needed);
        EXPECT_EQ(popup->GetMessage()->getHeight(), message) << text;
        EXPECT_EQ(popup->getHeight(), 100 + message) << text;
        // The button stays 35 above the bottom edge, as in the XML; the last bracket adds nothing.
        // In a popup 131 high its y is 96.
        EXPECT_EQ(popup->getHeight() - popup->GetButton(0)->getY(), 160 - 125 - (60 - 60)) << text;
        // The check box's row goes with the buttons, so that a long message never runs under it.
        EXPECT_EQ(popup->getHeight() - popup->GetCheckbox()->getY(), 160 - 100) << text;
        EXPECT_EQ(popup->getHeight() - popup->GetCheckboxText()->getY(), 160 - 100) << text;
        // With the message's top at 40 and a height of 31, its bottom is 71, just where the check
        // box starts in a popup 131 high (131 - 60). Touching is allowed, overlapping is not.
        EXPECT_GE(popup->GetCheckbox()->getY(), popup->GetMessage()->getBottom()) << text;
        // The same popup takes all the texts in turn, so a chrome height recomputed from the
        // current size would drift from one message to the next.
        EXPECT_EQ(popup->GetChromeHeight(), 100);
        // Height over width: the width stays 300 while the ratio follows the new height, about
        // 0.437 for 131.
        EXPECT_FLOAT_EQ(popup->GetRatio(), static_cast<float>(popup->getHeight()) / 300.0f);
    }
    EXPECT_EQ(popup->MeasureTextHeight(std::string()), 0.0f);
    EXPECT_GT(popup->MeasureTextHeight(texts[2]), popup->MeasureTextHeight(texts[0])) << "wrapped on several lines";
}

} // namespace
} // namespace Velquin::Testing
