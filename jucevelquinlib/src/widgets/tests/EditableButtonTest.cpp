// The editable button: texts shortened in whole characters, renaming in place (Return renames, Escape and a
// lost focus keep the name), the attributes' errors, and the hover children.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/EditableButton.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::EditableButton;
using namespace std::chrono_literals;

class EditableButtonTest : public WidgetFixture
{
protected:
    EditableButton* BuildButton(const std::string& attributes = "editable=\"1\"")
    {
        EXPECT_TRUE(Build("<editablebutton title=\"Item\" x=\"10\" y=\"10\" w=\"160\" h=\"24\" text=\"Bass\" " +
                          attributes + "/>"))
            << Error();
        return Find<EditableButton>("Item");
    }
};

TEST(EditableButtonShortening, CountsWholeCharactersAndNeverANegativeCount)
{
    struct Case
    {
        const char* text;
        int limit;
        const char* shown;
    };
    const Case cases[] = {
        {"Sixteen chars xy", 10, "Sixtee...s xy"},       // first 6, "...", last 4
        {"Exactly 10", 10, "Exactly 10"},                 // at the limit: unchanged
        {"Anything long", 0, "Anything long"},            // no limit
        {"Anything long", -3, "Anything long"},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA0 la mer \xC3\xA9t\xC3\xA9", 10, "\xC3\xA9t\xC3\xA9 \xC3\xA0 ... \xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, // 5 characters, 10 bytes
        {"abcdefgh", 4, "...efgh"},  // limits 1 to 4 keep no head
        {"abcdefgh", 3, "...fgh"},
        {"abcdefgh", 1, "...h"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, "...\xE2\x82\xAC\xE2\x82\xAC"}, // never a cut character
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.limit));
        EXPECT_EQ(EditableButton::Shorten(c.text, c.limit), c.shown);
    }
}

TEST_F(EditableButtonTest, ShortenedTextIsShownWhileTheWholeTextIsKept)
{
    EditableButton* button = BuildButton();
    ASSERT_NE(button, nullptr);
    button->SetMaxDisplayChars(10);
    button->SetText("Sixteen chars xy");
    EXPECT_EQ(button->GetStoredText(), "Sixtee...s xy");
    EXPECT_EQ(button->GetText(), "Sixteen chars xy");
    // The product name too long for a pane shows its short form and reads back whole.
    button->SetMaxDisplayChars(0);
    button->SetText("Halvenor Classic");
    EXPECT_EQ(button->GetStoredText(), "Halvenor C.");
    EXPECT_EQ(button->GetText(), "Halvenor Classic");
}

TEST_F(EditableButtonTest, ReturnRenamesEscapeAndLostFocusKeepTheName)
{
    EditableButton* button = BuildButton();
    ASSERT_NE(button, nullptr);
    const auto startEditing = [&] {
        button->mouseUp(MouseEventAt(*button, 5, 5));
        ASSERT_TRUE(button->IsEditing());
        ASSERT_NE(button->GetEditor(), nullptr);
        EXPECT_TRUE(button->GetEditor()->isEnabled());
    };

    startEditing();
    EXPECT_EQ(button->GetEditor()->getName(), "Item_textEditor");
    juce::TextEditor& editor = button->GetEditor()->GetEditor();
    editor.insertTextAtCaret("Deep #Sub/");
    EXPECT_EQ(editor.getText(), "Deep Sub") << "only the name alphabet is typed";
    button->SetToggleState(true);
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The editor reports its keys and its focus through messages.
    VelquinTest::DispatchUntil([&] { return !button->IsEditing(); }, 3s);
    EXPECT_EQ(button->GetText(), "Deep Sub");
    EXPECT_FALSE(button->IsEditing());
    EXPECT_FALSE(button->GetToggleState()) << "Return leaves the button off";
    EXPECT_EQ(button->GetEditor()->GetText(), "") << "the editor is emptied";
    EXPECT_EQ(editor.getCaretPosition(), 0);

    // The next edit starts empty with the caret at the start: what is typed is the whole new name.
    startEditing();
    EXPECT_EQ(editor.getText(), "");
    EXPECT_EQ(editor.getCaretPosition(), 0);
    EXPECT_TRUE(editor.getHighlightedRegion().isEmpty());
    button->GetEditor()->GetEditor().insertTextAtCaret("Dropped");
    button->GetEditor()->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    VelquinTest::DispatchUntil([&] { return !button->IsEditing(); }, 3s);
    EXPECT_EQ(button->GetText(), "Deep Sub") << "a cancelled rename keeps the name";
    EXPECT_FALSE(button->IsEditing());
    EXPECT_EQ(editor.getText(), "");
    EXPECT_EQ(editor.getCaretPosition(), 0);

    startEditing();
    button->GetEditor()->GetEditor().insertTextAtCaret("Lost");
    button->GetEditor()->GetEditor().focusLost(juce::Component::focusChangedByMouseClick);
    VelquinTest::DispatchUntil([&] { return !button->IsEditing(); }, 3s);
    EXPECT_EQ(button->GetText(), "Deep Sub");
    EXPECT_FALSE(button->IsEditing());
    EXPECT_FALSE(button->GetToggleState());

    // Editing forbidden while editing ends it.
    startEditing();
    button->SetEditable(false);
    EXPECT_FALSE(button->IsEditing());
    button->mouseUp(MouseEventAt(*button, 5, 5));
    EXPECT_FALSE(button->IsEditing());
}

TEST_F(EditableButtonTest, FlagsOtherThanZeroOrOneFailTheBuild)
{
    EXPECT_FALSE(Build("<editablebutton title=\"Item\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" editable=\"yes\"/>"));
    EXPECT_NE(Error().find("Invalid argument for attribute editable in node editablebutton: required 0 or 1 "
                           "instead of : yes"),
              std::string::npos)
        << Error();
    EditableButton* plain = BuildButton("respect-text-display=\"1\"");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsEditable());
    plain->mouseUp(MouseEventAt(*plain, 5, 5));
    EXPECT_FALSE(plain->IsEditing()) << "not editable: a click only toggles";
}

// A subclass's hover children show while the mouse is over the button or one of them.
class HoverChildButton : public EditableButton
{
public:
    HoverChildButton() : EditableButton("Row", false)
    {
        mHoverChild1 = std::make_unique<juce::Component>();
        mHoverChild2 = std::make_unique<juce::Component>();
        addChildComponent(mHoverChild1.get());
        addChildComponent(mHoverChild2.get());
    }
    bool ChildrenShown() const { return mHoverChild1->isVisible() && mHoverChild2->isVisible(); }
    bool ChildrenHidden() const { return !mHoverChild1->isVisible() && !mHoverChild2->isVisible(); }
    juce::Rectangle<int> Child1() const { return mHoverChild1->getBounds(); }
    juce::Rectangle<int> Child2() const { return mHoverChild2->getBounds(); }
};

TEST_F(EditableButtonTest, HoverChildrenFollowTheGroupAndSitAtTheRight)
{
    HoverChildButton button;
    button.setSize(200, 40);
    // d = 30, e = 5: the first child 1.1 d from the right edge, the second 2.2 d and two gaps.
    EXPECT_EQ(button.Child1(), juce::Rectangle<int>(162, 5, 30, 30));
    EXPECT_EQ(button.Child2(), juce::Rectangle<int>(124, 5, 30, 30));
    EXPECT_TRUE(button.ChildrenHidden());
    button.OnGroupMouseEnter(MouseEventAt(button, 5, 5));
    EXPECT_TRUE(button.ChildrenShown());
    button.OnGroupMouseExit(MouseEventAt(button, 5, 5));
    EXPECT_TRUE(button.ChildrenHidden());
}

// A playlist row's expand button at the left pushes the text and the editor to its right.
class LeftChildButton : public EditableButton
{
public:
    LeftChildButton() : EditableButton("Row", true)
    {
        auto expand = std::make_unique<JuceVelquinLib::Button>("Row Expand", true);
        mExpand = expand.get();
        mLeftChild = std::move(expand);
    }
    JuceVelquinLib::Button* mExpand;
};

TEST_F(EditableButtonTest, ALeftChildMovesTheTextAndTheEditorAlong)
{
    LeftChildButton button;
    button.SetupChildButton(button.mExpand, "+", "-");
    EXPECT_TRUE(button.mExpand->isVisible());
    EXPECT_EQ(button.mExpand->getParentComponent(), &button);
    EXPECT_EQ(button.mExpand->GetText(), "+");
    EXPECT_EQ(button.mExpand->GetTextOn(), "-") << "the text shown while it is on";
    button.setSize(200, 40);
    // d = 30, e = 5: the child at e / 2, the text from d + e.
    EXPECT_EQ(button.mExpand->getBounds(), juce::Rectangle<int>(2, 5, 30, 30));
    button.StartEditing();
    ASSERT_NE(button.GetEditor(), nullptr);
    EXPECT_EQ(button.GetEditor()->getBounds(), juce::Rectangle<int>(35, 0, 165, 40));
    button.StopEditing();
    EXPECT_FALSE(button.IsEditing());
}

} // namespace
} // namespace Velquin::Testing
