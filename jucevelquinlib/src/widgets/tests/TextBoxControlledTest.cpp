// The parameter-bound text box: the factory's choice and refusals, the bytes a data parameter stores for
// each data type (fixed sizes cut at whole characters, names whole), discrete indexes with their offset
// and clamping, and the edit gesture: one per typed edit, closed on every road out of it (on the parameter
// it began on).
#include "WidgetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/TextBoxControlled.h"
#include "platform/tests/MessageLoop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::TextBox;
using JuceVelquinLib::TextBoxControlled;
using JuceVelquinLib::TextBoxDataType;
using namespace std::chrono_literals;

constexpr std::int32_t kName = 3;
constexpr std::int32_t kFixed = 4;
constexpr std::int32_t kMode = 5;
constexpr std::int32_t kLevel = 6;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

class TextBoxControlledTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        TestParam& name = AddParam(kName, "MacroName");
        name.data = true;
        name.variableSize = true;
        name.bytes = Bytes("Old");
        TestParam& fixed = AddParam(kFixed, "Fixed");
        fixed.data = true;
        fixed.bytes.assign(8, 0);
        AddParam(kMode, "Mode").items = {"1", "2", "3", "4", "5", "6", "7", "8"};
        AddParam(kLevel, "Level", 0.5f);
    }

    TextBox* One(const std::string& attributes, const std::string& tag = "textbox")
    {
        if (!Build("<" + tag + R"( title="T" x="0" y="0" w="200" h="24" editable="1" )" + attributes + "/>"))
            return nullptr;
        return Find<TextBox>("T");
    }

    // Typed as the user types: the editor reports the change later, on the message loop.
    static void Type(TextBox& box, const std::string& text)
    {
        box.GetEditor().insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        VelquinTest::DispatchUntil([&] { return box.GetEditor().getText().toStdString() == box.UI::SmartComponent::GetText(); },
                                   2s);
    }

    static void Press(TextBox& box, int key)
    {
        box.GetEditor().keyPressed(juce::KeyPress(key));
        VelquinTest::DispatchUntil([] { return false; }, 20ms);
    }
};

TEST_F(TextBoxControlledTest, TheFactoryBindsWithParamAndRefusesOtherParameters)
{
    ASSERT_NE(One(""), nullptr) << Error();
    EXPECT_EQ(dynamic_cast<TextBoxControlled*>(Find<TextBox>("T")), nullptr);
    for (const std::string tag : {"textbox", "data_message_textbox"})
    {
        SCOPED_TRACE(tag);
        TextBox* box = One(R"(param="MacroName")", tag);
        ASSERT_NE(dynamic_cast<TextBoxControlled*>(box), nullptr) << Error();
        EXPECT_EQ(box->GetText(), "Old"); // the parameter's value from the start
        EXPECT_EQ(box->GetAttributeRegistry().GetClassName(), "textbox");
    }

    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const Case cases[] = {
        {R"(param="Level")", "T: TextBox parameter must be data or discrete."},
        {R"(param="Mode")", "T: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\"."},
        {R"(param="Mode" data-type="limited-string")", "must have data-type=\"dec\" or data-type=\"hex\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(One(c.attributes), nullptr);
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
        EXPECT_NE(mBuilder->GetLastError().find("widgets/TextBox:"), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_NE(One(R"(param="Mode" data-type="hex")"), nullptr) << Error();
}

TEST_F(TextBoxControlledTest, DataParametersStoreTheTextOrTheNumber)
{
    LogCapture log("gui warning\n");
    struct Case
    {
        std::string attributes;
        std::int32_t id;
        std::string typed;
        std::vector<std::uint8_t> stored;
        std::string shown;
    };
    const std::string accents = "a\xC3\x84\xC3\x96\xC3\x9C\xC3\x84"; // a and four two-byte letters: 9 bytes
    const Case cases[] = {
        // A fixed size is padded, or cut at a whole character.
        {R"(param="Fixed")", kFixed, "abc", {'a', 'b', 'c', 0, 0, 0, 0, 0}, "abc"},
        {R"(param="Fixed")", kFixed, accents, Bytes(accents.substr(0, 7) + std::string(1, '\0')),
         accents.substr(0, 7)},
        // A name takes its whole text, longer than the one before.
        {R"(param="MacroName")", kName, "Filter sweep and drive", Bytes("Filter sweep and drive"),
         "Filter sweep and drive"},
        {R"(param="MacroName" data-type="limited-string")", kName, "Drive (2)", Bytes("Drive (2)"), "Drive (2)"},
        {R"(param="MacroName" data-type="filename")", kName, "a/b:c", Bytes("abc"), "abc"},
        // Numbers: four bytes, least significant first.
        {R"(param="Fixed" data-type="dec")", kFixed, "256", {0, 1, 0, 0, 0, 0, 0, 0}, "256"},
        {R"(param="Fixed" data-type="hex")", kFixed, "ff", {0xff, 0, 0, 0, 0, 0, 0, 0}, "0xff"},
        {R"(param="MacroName" data-type="dec")", kName, "99999999999", {0xff, 0xff, 0xff, 0xff}, "-1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + c.typed);
        mTable.Get(kName).bytes = Bytes("Old");
        mTable.Get(kFixed).bytes.assign(8, 0);
        TextBox* box = One(c.attributes + R"( immediate-text-update="0")");
        ASSERT_NE(box, nullptr) << Error();
        box->GetEditor().setText(juce::String::fromUTF8(c.typed.c_str()), false);
        Press(*box, juce::KeyPress::returnKey);
        EXPECT_EQ(mTable.Get(c.id).bytes, c.stored);
        // What the model holds is what the box shows, also after a change from elsewhere.
        mTable.Notify(0, c.id);
        EXPECT_EQ(box->GetText(), c.shown);
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(box->GetText().c_str(), 1000));
    }

    // The model's bytes as each type reads them: a text up to its first zero, a number from four bytes
    // (completed with zeros).
    mTable.Get(kFixed).bytes = {'h', 'i', 0, 'x', 0, 0, 0, 0};
    EXPECT_EQ(One(R"(param="Fixed")")->GetText(), "hi");
    mTable.Get(kFixed).bytes = {0x00, 0x01};
    EXPECT_EQ(One(R"(param="Fixed" data-type="dec")")->GetText(), "256");
    mTable.Get(kFixed).bytes = {0xff, 0xff, 0xff, 0x7f};
    EXPECT_EQ(One(R"(param="Fixed" data-type="hex")")->GetText(), "0x7fffffff");
    EXPECT_EQ(TextBoxControlled::EncodeText("x", TextBoxDataType::Hex), "");
    EXPECT_TRUE(log.Contains("the text entered in textbox is non hexadecimal : x"));
}

TEST_F(TextBoxControlledTest, DiscreteParametersTakeTheIndexWithItsOffset)
{
    struct Case
    {
        std::string attributes;
        std::string typed;
        float value;
        std::string shown;
    };
    const Case cases[] = {
        {R"(data-type="dec" discrete-offset="1")", "3", 2.0f / 7.0f, "3"},
        {R"(data-type="dec" discrete-offset="1")", "9", 1.0f, "8"},  // clamped to the last item
        {R"(data-type="dec" discrete-offset="1")", "0", 0.0f, "1"},  // clamped to the first
        {R"(data-type="hex")", "0x5", 5.0f / 7.0f, "0x5"},
        {R"(data-type="hex")", "0x7fffffff", 0.5f, "0x4"},           // ten characters: not sent
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + c.typed);
        mTable.Get(kMode).value = 0.5f;
        TextBox* box = One(std::string(R"(param="Mode" immediate-text-update="0" )") + c.attributes);
        ASSERT_NE(box, nullptr) << Error();
        box->GetEditor().setText(c.typed, false);
        Press(*box, juce::KeyPress::returnKey);
        EXPECT_FLOAT_EQ(mTable.Get(kMode).value, c.value);
        EXPECT_EQ(box->GetText(), c.shown);
    }
}

TEST_F(TextBoxControlledTest, ATypedNameAndReturnIsOneGesture)
{
    TextBox* box = One(R"(param="MacroName" immediate-text-update="0")");
    ASSERT_NE(box, nullptr) << Error();
    mTable.journal.clear();
    box->GetEditor().setText("Filter sweep", false);
    Press(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 3", "data 3 12 notify", "end 3"}));

    // With every keystroke committed, the keystrokes share one gesture.
    mTable.Get(kName).bytes = Bytes("Old");
    box = One(R"(param="MacroName")");
    mTable.journal.clear();
    Type(*box, "a");
    Type(*box, "b");
    Press(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(mTable.journal,
              (std::vector<std::string>{"begin 3", "data 3 4 notify", "data 3 5 notify", "end 3"}));
    // A change from the model writes nothing back.
    mTable.journal.clear();
    mTable.SetData(0, kName, "New", 3);
    EXPECT_EQ(box->GetText(), "New");
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(TextBoxControlledTest, AGestureOpenedByTypingClosesOnEveryRoad)
{
    struct Road
    {
        std::string name;
        std::function<void(TextBoxControlled&)> leave;
    };
    const Road roads[] = {
        {"return", [](TextBoxControlled& box) { Press(box, juce::KeyPress::returnKey); }},
        {"escape", [](TextBoxControlled& box) { Press(box, juce::KeyPress::escapeKey); }},
        {"focus lost otherwise",
         [](TextBoxControlled& box) {
             box.GetEditor().focusLost(juce::Component::focusChangedDirectly);
             VelquinTest::DispatchUntil([] { return false; }, 20ms);
         }},
        {"edit mode left by the slot, then focus lost",
         [](TextBoxControlled& box) {
             box.SetEditMode(false);
             box.GetEditor().focusLost(juce::Component::focusChangedDirectly);
             VelquinTest::DispatchUntil([] { return false; }, 20ms);
         }},
        {"disabled", [](TextBoxControlled& box) { box.setEnabled(false); }},
        {"made read-only", [](TextBoxControlled& box) { box.SetEditable(false); }},
        // The gesture ends on the name it began on, not on the parameter the box shows next.
        {"rebound to another parameter", [](TextBoxControlled& box) { box.SetParamIdForIndex(0, kFixed); }},
        {"rebuilt", [this](TextBoxControlled&) { ASSERT_TRUE(Build("")); }},
        {"editor closed",
         [this](TextBoxControlled&) {
             mBuilder.reset();
             mRoot.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        mTable.Get(kName).bytes = Bytes("Old");
        auto* box = dynamic_cast<TextBoxControlled*>(One(R"(param="MacroName")"));
        ASSERT_NE(box, nullptr) << Error();
        mTable.journal.clear();
        Type(*box, "x");
        ASSERT_EQ(mTable.journal, (std::vector<std::string>{"begin 3", "data 3 4 notify"}));
        ASSERT_TRUE(box->IsGestureOpen());
        road.leave(*box);
        ASSERT_FALSE(mTable.journal.empty());
        EXPECT_EQ(mTable.journal.back(), "end 3");
        EXPECT_EQ(std::count(mTable.journal.begin(), mTable.journal.end(), "begin 3"), 1);
        EXPECT_EQ(std::count(mTable.journal.begin(), mTable.journal.end(), "end 3"), 1);
    }
}

// A box hears the desktop's presses only while its editor has the focus: every listener the desktop gains or
// loses asks the X server where the pointer is, and while any listens the desktop asks again every 100 ms.
TEST_F(TextBoxControlledTest, OnlyAnEditedBoxHearsTheDesktopAndAPressElsewhereEndsTheEdit)
{
    TextBox* box = One(R"(param="MacroName")");
    ASSERT_NE(box, nullptr) << Error();
    EXPECT_FALSE(box->HearsTheDesktop());

    juce::Component elsewhere;
    elsewhere.setBounds(500, 0, 50, 50);
    Window other(elsewhere);
    Window window(*mRoot);
    box->SetEditMode(true);
    ASSERT_TRUE(box->GetEditor().hasKeyboardFocus(true));
    EXPECT_TRUE(box->HearsTheDesktop());

    other.Press(10, 10);
    other.Release(10, 10);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_FALSE(box->GetEditor().hasKeyboardFocus(true));
    EXPECT_FALSE(box->HearsTheDesktop());
}

// The widget gallery's text boxes: empty with its empty text, ellipsized, editing, disabled, numbers from
// data and discrete parameters, read-only, and an idle box whose hidden editor leaves the text to the box.
TEST_F(TextBoxControlledTest, TheGalleryMatchesItsApprovedImage)
{
    const ShippedFontsFolder fonts;
    mTable.Get(kName).bytes = Bytes("Filter sweep");
    mTable.Get(kFixed).bytes = {0xef, 0xbe, 0xad, 0xde, 0, 0, 0, 0};
    mTable.Get(kMode).value = 3.0f / 8.0f;
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/textbox.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << BuildErrorText(mBuilder->GetLastError(), "textbox.xml");
    Find<TextBox>("Box Ellipsized")->SetText("A rather long macro name");
    Find<TextBox>("Box Editing")->SetEditMode(true);
    Find<TextBox>("Box Disabled")->setEnabled(false);
    Find<TextBox>("Box Read-only")->SetText("42");
    Find<TextBox>("Box Hidden")->SetText("Painted by the box");
    EXPECT_TRUE(Find<TextBox>("Box Ellipsized")->IsEllipsized());
    EXPECT_EQ(Find<TextBox>("Box Hex")->GetText(), "0xdeadbeef");
    EXPECT_EQ(Find<TextBox>("Box Discrete")->GetText(), "4");
    EXPECT_FALSE(Find<TextBox>("Box Hidden")->GetEditor().isVisible());
    const juce::Image image = PaintImage(400, 300, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "textbox_gallery", 12, 40));
}

} // namespace
} // namespace Velquin::Testing
