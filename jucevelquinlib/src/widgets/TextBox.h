#pragma once
// A one-line text entry: a smart component around a JUCE text editor that covers it. The drawable's text
// (ADrawable::GetText) always holds what the editor shows, typed or set.
// The box is idle or editing: editing gives the editor the keyboard focus and the focused border colour;
// Return validates an edit, Escape cancels it, a press elsewhere on the desktop ends it as validated.
// What may be typed or set is limited by the box's data type, or by SetInputRestrictions.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// In this order: filters and the parameter encoding compare against it.
enum class TextBoxDataType : std::int32_t
{
    String = 0,        // any text
    Filename = 1,      // without the characters forbidden in file names
    LimitedString = 2, // letters, digits and a few punctuation marks
    Dec = 3,           // a decimal integer
    Hex = 4,           // a hexadecimal integer, shown as "0x..."
};

// The settings a text box is built with; transparent white stands for "no colour".
struct TextBoxAttributes
{
    TextBoxDataType mDataType = TextBoxDataType::String;
    bool mEditable = false;
    bool mShowScrollbar = false;
    bool mMultiline = false;
    bool mReturnStartsNewLine = false;
    bool mImmediateTextUpdate = true;
    juce::juce_wchar mPasswordChar = 0;
    std::int32_t mMaxLength = 0; // 0: no limit
    juce::Colour mHighlightColour{0x00FFFFFFu};
    juce::Colour mHighlightedTextColour{0x00FFFFFFu};
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    std::string mEmptyText;
    std::int32_t mDiscreteOffset = 0;
    bool mEllipsize = false;
    bool mHideEditorIfNotFocused = false;
    bool mDontEditOnSimpleClick = false;
};

// Drops the given characters from typed text, then keeps what fits the maximum length (0: no limit).
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(juce::String characters, int maxLength);
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

private:
    juce::String mCharacters;
    int mMaxLength;
};

class TextBox : public DeclarativeUI::SmartComponent, private juce::TextEditor::Listener
{
public:
    // The characters of a "limited-string" box (and of the search bar).
    static constexpr char kLimitedCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    // An editable box of any text that commits every keystroke.
    explicit TextBox(const std::string& name);
    TextBox(const std::string& name, const TextBoxAttributes& attributes);
    ~TextBox() override;

    // "textbox": a plain text box (a parameter binding is not read here).
    static TextBox* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // The text-box settings of a node (the node first, then its "predefined-style"). Throws CException for
    // an unknown "data-type", a "password-char" that is not one UTF-16 unit, or a colour of transparent
    // white.
    static TextBoxAttributes GetTextBoxAttribute(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::XmlBuildContext& context);

    // Sets the text shown and edited, filtered by the box's data type; an empty text empties the box. A
    // change calls NotifyTextChanged, then emits "TextChanged".
    void SetText(const std::string& text) override;
    // What the editor holds now, typed or set (the editor reports typing only later).
    const std::string& GetText() const override;
    juce::TextEditor& GetEditor() { return mEditor; }

    // SetText with the editor's text.
    void CommitEditorText();
    // SetText, then the caret to the start of its line.
    void SetTextAndResetCaret(const std::string& text);
    // Editing takes the keyboard focus into the editor; leaving clears the selection and gives the focus
    // to the box.
    void SetEditMode(bool editing);
    bool IsEditing() const { return mEditing; }
    // Caret to the end without a selection (editable and enabled boxes only).
    void MoveCaretToEnd();
    void ApplyEditColours(bool editing);
    // Shown, dimmed, while the box is empty.
    void SetEmptyText(const std::string& text);
    void SetEditable(bool editable);
    // Editable and enabled.
    bool IsEditable() const;
    TextBoxDataType GetDataType() const { return mDataType; }
    // Replaces the input filter: at most maxLength characters (0: any), only those of allowed (empty: any).
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    // The canonical form of a whole text: string types pass the editor's filter as if typed into an empty
    // editor; "dec" and "hex" are read as 32-bit integers and printed again (empty when not a number).
    std::string FilterInputText(const std::string& text, TextBoxDataType type) const;

    // Hooks of derived boxes. The defaults tell the listeners.
    virtual void NotifyEditFinished(bool validated);
    virtual void NotifyTextChanged();

    void resized() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    // "ReturnKeyPressed" and "EscapeKeyPressed" (no arguments).
    bool CreateSignal(const std::string& name) override;
    // "SetTextBoxText" (string), "SetEditable" and "OpenEditor" (int).
    bool CreateSlot(const std::string& name) override;

protected:
    // The editor's key and focus events; derived boxes run their own steps first.
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    // Ends an edit when the user presses anywhere else on the desktop.
    class GlobalMouseHandler : public juce::MouseListener
    {
    public:
        explicit GlobalMouseHandler(TextBox& owner);
        ~GlobalMouseHandler() override;
        void mouseDown(const juce::MouseEvent& event) override;

    private:
        TextBox& mOwner;
    };

    void InstallDataTypeFilter(int maxLength);
    bool EditorHasFocus() const;
    void ClearSelection();
    void ApplyTextColour();

    TextBoxDataType mDataType = TextBoxDataType::String;
    juce::TextEditor mEditor;
    mutable std::string mShown;
    bool mEditable = true;
    bool mImmediateTextUpdate = true;
    bool mEditing = false;
    bool mDontEditOnSimpleClick = false;
    bool mClickedOutside = false;
    bool mForwardMouse = false; // the editor leaves the presses to the box
    std::string mEmptyText;
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    GlobalMouseHandler mGlobalMouseHandler{*this};
    std::unique_ptr<boost::signals2::signal<void()>> mReturnKeySignal;
    std::unique_ptr<boost::signals2::signal<void()>> mEscapeKeySignal;
};

} // namespace Velquin::JuceVelquinLib
