// The text box's data types and input restrictions, its notifications, edit mode with Return and Escape,
// its slots, and the reader of its XML settings.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::TextBox;
using JuceVelquinLib::TextBoxAttributes;
using JuceVelquinLib::TextBoxDataType;
using namespace std::chrono_literals;

// Starts from default-constructed attributes, so a setting not named here keeps its default. A
// maxLength of 0 sets no limit. The default for editable is true here, while a bare XML element
// reads as not editable, so tests of editability pass it explicitly.
TextBoxAttributes Attributes(TextBoxDataType type, int maxLength = 0, bool editable = true)
{
    TextBoxAttributes attributes;
    attributes.mDataType = type;
    attributes.mMaxLength = maxLength;
    attributes.mEditable = editable;
    return attributes;
}

// Turns the listener calls into words in one vector, so that a test can compare which
// notifications came and in what order. Clicks are ignored on purpose of the comparison: only text
// and edit events are stored. The box is handed a raw pointer, so a recorder that dies first has
// to be removed from it.
class Recorder : public UI::ISmartComponentListener
{
public:
    Recorder() : UI::ISmartComponentListener("recorder") {}
    void onSmartComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextChanged(UI::SmartComponent*) override { events.push_back("text"); }
    void onSmartComponentEditFinished(UI::SmartComponent*, bool validated) override
    {
        events.push_back(validated ? "finished" : "cancelled");
    }
    void onSmartComponentReturnKeyPressed(UI::SmartComponent*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

// Looks up a signal without arguments and appends its name to the events on each emission. The
// vector is captured by reference and must be alive whenever the signal fires; the name is copied.
// A failed ASSERT returns from this helper only, which skips the cast on an unfilled entry, while
// the calling test goes on.
void ConnectVoid(TextBox& box, const std::string& name, std::vector<std::string>& events)
{
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(box.GetSignal(name, entry));
    // The cast needs the exact signal type stored in the entry, here a pointer to a void() signal.
    // A signal with arguments, such as "TextChanged", throws bad_any_cast here and is connected by
    // hand instead.
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&events, name] {
        events.push_back(name);
    });
}

// The condition never holds, so messages are dispatched for the whole 20 ms. Use it before
// checking that something did not happen: without it the check would pass merely because a posted
// message had not run yet.
void Settle()
{
    VelquinTest::DispatchUntil([] { return false; }, 20ms);
}

TEST(TextBoxTest, SetTextsTakeTheCanonicalFormOfTheDataType)
{
    // JUCE has to be initialised while components exist. Declared first, it is destroyed last,
    // after every box in the test.
    juce::ScopedJuceInitialiser_GUI juce;
    LogCapture log("gui warning\n");
    struct Case
    {
        TextBoxDataType type;
        int maxLength;
        std::string input;
        std::string result;
        std::string logged;
    };
    // Decimal values are kept in 32 bits: 3000000000 fits unsigned and comes back as 3000000000 -
    // 4294967296 = -1294967296 without a message, while 99999999999 does not fit at all and gives
    // -1 with a logged one. Text after leading digits is dropped silently; only input with no
    // number at its start is logged and leaves the box empty.
    const Case cases[] = {
        {TextBoxDataType::Dec, 0, "007", "7", ""},
        {TextBoxDataType::Dec, 0, "12abc", "12", ""},
        {TextBoxDataType::Dec, 0, "abc", "", "the text entered in textbox is non decimal : abc"},
        {TextBoxDataType::Dec, 0, "-5", "-5", ""},
        {TextBoxDataType::Dec, 0, "3000000000", "-1294967296", ""},
        {TextBoxDataType::Dec, 0, "99999999999", "-1", "the integer entered in textbox is too big : 99999999999."},
        {TextBoxDataType::Hex, 0, "ff", "0xff", ""},
        {TextBoxDataType::Hex, 0, "0xFF", "0xff", ""},
        {TextBoxDataType::Hex, 0, "x", "", "the text entered in textbox is non hexadecimal : x"},
        {TextBoxDataType::Hex, 0, "FFFFFFFF", "0xffffffff", ""},
        {TextBoxDataType::Filename, 0, "a/b:c", "abc", ""},
        {TextBoxDataType::LimitedString, 4, "abcdef", "abcd", ""},
        {TextBoxDataType::LimitedString, 0, "a#b\"c{d}", "abc{d}", ""},
        {TextBoxDataType::String, 0, "any <text> at all", "any <text> at all", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        // A message left from the previous row could otherwise satisfy or break this row's log
        // check.
        log.Clear();
        TextBox box("box", Attributes(c.type, c.maxLength));
        box.SetText(c.input);
        // The qualified call reads the text held by the base class, the next line the box's own
        // version. Both must give the canonical form, not the raw input.
        EXPECT_EQ(box.UI::SmartComponent::GetText(), c.result);
        EXPECT_EQ(box.GetText(), c.result);
        // Both kinds of logged message contain the word "textbox", so a row without one checks
        // that no such line came at all.
        if (c.logged.empty())
            EXPECT_TRUE(log.Matching("textbox").empty());
        else
            EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST(TextBoxTest, TypingIsRestrictedAsItHappens)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TextBox four("four", Attributes(TextBoxDataType::LimitedString, 4));
    juce::TextEditor& editor = four.GetEditor();
    // Refused characters are dropped before the length is counted: "ab#cd" becomes "abcd" and just
    // fits 4. Cutting first would leave "ab#c" and then "abc".
    editor.insertTextAtCaret("ab#cd");
    EXPECT_EQ(editor.getText(), "abcd");
    editor.insertTextAtCaret("e");
    EXPECT_EQ(editor.getText(), "abcd");
    // The range covers only the "b". Text about to be replaced does not count towards the limit,
    // so the full box still takes one character: 4 - 1 + 1 = 4.
    editor.setHighlightedRegion({1, 2});
    editor.insertTextAtCaret("z");
    EXPECT_EQ(editor.getText(), "azcd");

    TextBox file("file", Attributes(TextBoxDataType::Filename));
    file.GetEditor().insertTextAtCaret("a/b:c*?");
    EXPECT_EQ(file.GetEditor().getText(), "abc");

    // A narrowed box filters set texts with the new restriction too.
    TextBox narrowed("narrowed", Attributes(TextBoxDataType::String));
    narrowed.SetInputRestrictions(3, "xyz");
    narrowed.GetEditor().insertTextAtCaret("axbycz");
    EXPECT_EQ(narrowed.GetEditor().getText(), "xyz");
    narrowed.SetText("zzzz");
    EXPECT_EQ(narrowed.GetText(), "zzz");
}

TEST(TextBoxTest, ChangesNotifyOnceAndEditsFinishWithReturnOrEscape)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TextBoxAttributes attributes = Attributes(TextBoxDataType::String);
    // With immediate update off, typed text stays in the editor until the edit ends, so Escape
    // still has the committed "old" to go back to.
    attributes.mImmediateTextUpdate = false;
    TextBox box("box", attributes);
    Recorder recorder;
    box.AddListener(&recorder);
    std::vector<std::string> signals;
    ConnectVoid(box, "ReturnKeyPressed", signals);
    ConnectVoid(box, "EscapeKeyPressed", signals);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(box.GetSignal("TextChanged", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)
        ->connect([&signals](const std::string& text) { signals.push_back("TextChanged " + text); });

    // No messages are dispatched between these calls and the checks, so SetText has to notify
    // before it returns. The second call brings the same text and must stay silent.
    box.SetText("old");
    box.SetText("old");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"text"});
    EXPECT_EQ(signals, std::vector<std::string>{"TextChanged old"});

    // Escape puts the committed text back and reports a cancelled edit.
    recorder.events.clear();
    signals.clear();
    box.SetEditMode(true);
    EXPECT_TRUE(box.IsEditing());
    // The false keeps the editor from sending a change message, so what is recorded afterwards
    // comes from the key press.
    box.GetEditor().setText("typed", false);
    box.GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // The editor posts its reaction to the key instead of running it inside keyPressed, so the
    // message loop has to run before the results can be checked.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !recorder.events.empty(); }, 2s));
    EXPECT_EQ(box.GetText(), "old");
    EXPECT_FALSE(box.IsEditing());
    // Listeners hear of the text being put back, but the "TextChanged" signal stays silent because
    // the committed text is still "old".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"text", "cancelled"}));
    EXPECT_EQ(signals, std::vector<std::string>{"EscapeKeyPressed"});

    // Return commits what was typed and reports a validated edit.
    recorder.events.clear();
    signals.clear();
    box.SetEditMode(true);
    box.GetEditor().setText("typed", false);
    box.GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Waits for all three expected events; stopping at the first could compare an incomplete list.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return recorder.events.size() >= 3; }, 2s));
    EXPECT_EQ(box.UI::SmartComponent::GetText(), "typed");
    EXPECT_FALSE(box.IsEditing());
    // The order matters to listeners: the new text is committed first, then the edit ends, and the
    // key is reported last, when the box already holds "typed".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"text", "finished", "return"}));
    EXPECT_EQ(signals, (std::vector<std::string>{"TextChanged typed", "ReturnKeyPressed"}));
    // The recorder is declared after the box and so destroyed before it; without the removal the
    // box would be left with a dangling listener.
    box.RemoveListener(&recorder);

    // In a multi-line box whose return starts a new line, Return finishes nothing.
    attributes.mMultiline = true;
    // The attributes still have immediate update off from the first box, so the typed newline is
    // not expected as a text event either.
    attributes.mReturnStartsNewLine = true;
    TextBox lines("lines", attributes);
    Recorder linesRecorder;
    lines.AddListener(&linesRecorder);
    lines.GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Settle();
    EXPECT_EQ(lines.GetEditor().getText(), "\n");
    EXPECT_TRUE(linesRecorder.events.empty());
    lines.RemoveListener(&linesRecorder);
}

TEST(TextBoxTest, SlotsSetTheTextEditabilityAndEditMode)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TextBox box("box", Attributes(TextBoxDataType::Dec, 0, false));
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(box.GetSlot("SetTextBoxText", entry));
    // Slots are stored as std::function values, unlike signals, which are stored as pointers. Text
    // set this way goes through the data type too: "0042" becomes "42".
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("0042");
    EXPECT_EQ(box.GetText(), "42");
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 0);

    // "OpenEditor" opens edit mode even on a box that is not editable; its editor stays disabled.
    ASSERT_TRUE(box.GetSlot("OpenEditor", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    EXPECT_TRUE(box.IsEditing());
    EXPECT_FALSE(box.GetEditor().isEnabled());
    EXPECT_FALSE(box.IsEditable());
    // The caret moves only in an editable box.
    box.MoveCaretToEnd();
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 0);

    ASSERT_TRUE(box.GetSlot("SetEditable", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    EXPECT_TRUE(box.IsEditable());
    box.MoveCaretToEnd();
    // The caret now stands behind the two characters of "42"; the same call left it at 0 while the
    // box was not editable.
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 2);
}

class TextBoxAttributeTest : public WidgetFixture
{
protected:
    // The settings of one element read over the built GUI's constants.
    TextBoxAttributes Read(std::string element)
    {
        rapidxml::xml_document<> document;
        // rapidxml parses in place: it writes into the buffer and its nodes point into it. The
        // element is therefore taken by value, and the string has to outlive the document's use.
        // The context comes from the builder, so Build must have run before Read.
        document.parse<0>(element.data());
        return TextBox::GetTextBoxAttribute(document.first_node(), "box", mBuilder->GetContext());
    }
};

TEST_F(TextBoxAttributeTest, ReadsTheSettingsAndRefusesBadOnes)
{
    ASSERT_TRUE(Build("")) << Error();
    const TextBoxAttributes plain = Read("<textbox/>");
    EXPECT_EQ(plain.mDataType, TextBoxDataType::String);
    EXPECT_FALSE(plain.mEditable);
    EXPECT_TRUE(plain.mImmediateTextUpdate);

    const TextBoxAttributes read =
        Read("<textbox data-type=\"hex\" editable=\"1\" max-length=\"3*4\" password-char=\"*\" "
             "return-starts-new-line=\"1\" empty-text=\"Search\" focused-border-color=\"00000000\"/>");
    EXPECT_EQ(read.mDataType, TextBoxDataType::Hex);
    EXPECT_TRUE(read.mEditable);
    // The length is evaluated as an expression, 3 * 4 = 12, which is also why "3*x" below fails
    // with an expression error.
    EXPECT_EQ(read.mMaxLength, 12);
    EXPECT_EQ(read.mPasswordChar, static_cast<juce::juce_wchar>('*'));
    EXPECT_FALSE(read.mReturnStartsNewLine); // read only with "multiline"
    EXPECT_EQ(read.mEmptyText, "Search");
    // Transparent black is a real setting. Only 00FFFFFF is refused, because it is the default
    // value and could not be told from a colour that was never set.
    EXPECT_EQ(read.mFocusedBorderColour, juce::Colour(0x00000000u));
    EXPECT_TRUE(Read("<textbox multiline=\"1\" return-starts-new-line=\"1\"/>").mReturnStartsNewLine);

    struct Case
    {
        std::string element;
        std::string error;
    };
    // Each error is a fragment looked for in the exception's text, so a row may check the message
    // alone or its end together with the place that raised it. Type names are case sensitive:
    // "hex" is read, "Dec" is refused.
    const Case cases[] = {
        {"<textbox data-type=\"Dec\"/>", "box: unknown data type 'Dec'"},
        {"<textbox password-char=\"ab\"/>", "box: password-char: must be only one unicode character."},
        {"<textbox password-char=\"\xF0\x9F\x8E\xB5\"/>", "box: password-char: must be only one unicode character."},
        {"<textbox highlight-color=\"00FFFFFF\"/>",
         "Cannot use transparentwhite colour for attribute highlight-color on component box as it is the default "
         "value"},
        {"<textbox highlighted-text-color=\"00FFFFFF\"/>",
         "Cannot use transparentwhite colour for attribute highlighted-text-color on component box as it is the "
         "default value(Velquin::JuceVelquinLib::TextBox::GetTextBoxAttribute:"},
        {"<textbox focused-border-color=\"00FFFFFF\"/>",
         "attribute focused-border-color on component box as it is the default value(Velquin::JuceVelquinLib::"
         "TextBox::GetTextBoxAttribute:"},
        {"<textbox data-type=\"decimal\"/>", "box: unknown data type 'decimal'(widgets/TextBox:"},
        {"<textbox password-char=\"\"/>", ""},
        {"<textbox password-char=\"**\"/>", "must be only one unicode character.(widgets/TextBox:"},
        {"<textbox max-length=\"3*x\"/>", "Unknown character in expression"},
    };
    for (const Case& c : cases)
    {
        try
        {
            Read(c.element);
            // Reached only when Read returned normally, which is right just for a row without an
            // expected error.
            EXPECT_TRUE(c.error.empty()) << c.element;
        }
        catch (const CException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(TextBoxTest, EllipsisCutsWholeCharactersAndKeepsTheCommittedText)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TextBoxAttributes attributes = Attributes(TextBoxDataType::String);
    attributes.mEllipsize = true;
    attributes.mImmediateTextUpdate = false;
    struct Case
    {
        std::string text;
        int width;
        bool cut;
    };
    const Case cases[] = {
        {"Short", 200, false},
        {"A rather long macro name", 80, true},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC", 60, true},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5", 60, true},
        {"\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5", 50, true},
        {"Tiny", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TextBox box("box", attributes);
        // The width decides whether the text is cut, so it is set before the text.
        box.setSize(c.width, 24);
        box.SetText(c.text);
        const std::string shown = box.GetShownText();
        // A cut inside a multi-byte character would leave an invalid UTF-8 sequence. The 1000
        // bounds the bytes examined.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), 1000)) << shown;
        EXPECT_EQ(box.IsEllipsized(), c.cut);
        EXPECT_EQ(box.UI::SmartComponent::GetText(), c.text);
        EXPECT_EQ(box.GetText(), c.text);
        if (!c.cut)
        {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // Stops here for a shorter text, since size() - 3 is unsigned and would wrap around to a
        // huge position in the lines below.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        // What stands before the dots must be an unchanged start of the text: for a shown "A
        // rat..." of 8 bytes, the first 5 are compared.
        EXPECT_EQ(c.text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
        // Editing shows the whole text; a focus loss commits nothing of the shown copy.
        box.SetEditMode(true);
        EXPECT_EQ(box.GetShownText(), c.text);
        box.SetEditMode(false);
        EXPECT_EQ(box.GetShownText(), shown);
        // The editor holds the shortened copy at this point. Committing it on focus loss would
        // replace the real text by one ending in dots.
        box.GetEditor().focusLost(juce::Component::focusChangedDirectly);
        Settle();
        EXPECT_EQ(box.UI::SmartComponent::GetText(), c.text);
    }

    // What is typed while editing is committed when the edit ends, then shown ellipsized.
    TextBox box("box", attributes);
    box.setSize(80, 24);
    box.SetText("Old");
    box.SetEditMode(true);
    box.GetEditor().setText("A rather long macro name", false);
    // The text was put in without a change message, so leaving edit mode itself has to fetch it
    // from the editor and commit it.
    box.SetEditMode(false);
    EXPECT_EQ(box.UI::SmartComponent::GetText(), "A rather long macro name");
    EXPECT_TRUE(box.IsEllipsized());
}

TEST(TextBoxTest, TheRegistryReadsAndWritesTheSettingsByName)
{
    juce::ScopedJuceInitialiser_GUI juce;
    using JuceVelquinLib::DeclarativeUI::AttributeValue;
    TextBoxAttributes attributes = Attributes(TextBoxDataType::Dec, 0, false);
    // The registry treats the offset as a yes or no value: 5 reads as true, and writing true later
    // gives 1, not 5 again.
    attributes.mDiscreteOffset = 5;
    attributes.mHighlightColour = juce::Colour(0xFF445566u);
    attributes.mHighlightedTextColour = juce::Colour(0xFF998877u);
    TextBox box("box", attributes);
    struct Case
    {
        std::string name;
        AttributeValue before;
        AttributeValue written;
    };
    const Case cases[] = {
        {"editable", false, true},
        {"show-scrollbar", false, true},
        {"highlight-color", juce::Colour(0xFF445566u), juce::Colour(0xFF112233u)},
        {"highlighted-text-color", juce::Colour(0xFF998877u), juce::Colour(0x00000000u)},
        {"focused-border-color", juce::Colour(0x00FFFFFFu), juce::Colour(0xFF00FF00u)},
        {"multiline", false, true},
        {"return-starts-new-line", false, true},
        {"immediate-text-update", true, false},
        {"empty-text", std::string(), std::string("Name")},
        {"discrete-offset", true, false},
        {"ellipsize", false, true},
    };
    // All rows write to the same box and nothing is reset, so the checks after the loop see every
    // written value together. In each row the written value differs from the one before, so a
    // write without effect fails.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(box.GetAttribute(c.name) == c.before) << box.GetAttribute(c.name).Describe();
        box.SetAttribute(c.name, c.written);
        EXPECT_TRUE(box.GetAttribute(c.name) == c.written) << box.GetAttribute(c.name).Describe();
    }
    EXPECT_TRUE(box.IsEditable());
    EXPECT_TRUE(box.GetEditor().isEnabled());
    EXPECT_TRUE(box.GetEditor().isMultiLine());
    EXPECT_FALSE(box.GetEditor().areScrollbarsShown()); // the flag only
    // The offset is written as 1 or 0.
    EXPECT_EQ(box.GetDiscreteOffset(), 0);
    box.SetAttribute("discrete-offset", true);
    EXPECT_EQ(box.GetDiscreteOffset(), 1);
    EXPECT_EQ(box.GetAttributeRegistry().GetClassName(), "textbox");
    EXPECT_TRUE(box.GetAttribute("title") == std::string("box"));
    // These settings are not registered by name, although the XML reader takes some of them, such
    // as "data-type" and "max-length". Asking for one throws instead of returning a default.
    for (const std::string name : {"data-type", "password-char", "max-length", "dont-edit-on-simple-click",
                                   "hide-editor-if-not-focused"})
        EXPECT_THROW(box.GetAttribute(name), std::out_of_range) << name;
}

TEST(TextBoxTest, AnIdleBoxWithHiddenEditorShowsItOnlyWhileEmpty)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TextBoxAttributes attributes = Attributes(TextBoxDataType::String);
    attributes.mHideEditorIfNotFocused = true;
    TextBox box("box", attributes);
    // Visible although idle, because the box has no text yet. No messages are dispatched in this
    // test, so each later change of visibility has to happen within the call that causes it.
    EXPECT_TRUE(box.GetEditor().isVisible());
    box.SetText("name");
    EXPECT_FALSE(box.GetEditor().isVisible());
    box.SetEditMode(true);
    EXPECT_TRUE(box.GetEditor().isVisible());
    box.SetEditMode(false);
    EXPECT_FALSE(box.GetEditor().isVisible());
    // Clearing the text brings the editor back without entering edit mode.
    box.SetText("");
    EXPECT_TRUE(box.GetEditor().isVisible());
}

} // namespace
} // namespace Velquin::Testing
