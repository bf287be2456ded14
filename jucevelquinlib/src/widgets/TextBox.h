#pragma once
// A one-line text entry: a smart component around a JUCE text editor that covers it. The drawable's text
// (ADrawable::GetText) holds the committed text; the editor shows it, ellipsized with "ellipsize" while idle.
// The box is idle or editing: editing gives the editor the keyboard focus and the focused border colour;
// Return validates an edit, Escape cancels it, a press elsewhere on the desktop ends it as validated.
// What may be typed or set is limited by the box's data type, or by SetInputRestrictions.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>
#include <optional>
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

    // "textbox" and "data_message_textbox": a plain box, or with "param" a TextBoxControlled. Throws
    // CException for bad settings, or a parameter that is neither data nor discrete (discrete takes "dec" or
    // "hex" only). The caller owns the result.
    static TextBox* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // The text-box settings of a node (the node first, then its "predefined-style"). Throws CException for
    // an unknown "data-type", a "password-char" that is not one UTF-16 unit, or a colour of transparent
    // white.
    static TextBoxAttributes GetTextBoxAttribute(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::XmlBuildContext& context);

    // Sets the text shown and edited, filtered by the box's data type; an empty text empties the box. A
    // change calls NotifyTextChanged, then emits "TextChanged".
    void SetText(const std::string& text) override;
    // What the editor holds now, typed or set (the editor reports typing only later); the committed text
    // while the editor shows its ellipsized copy.
    const std::string& GetText() const override;
    // The text the editor shows while idle: the committed one, or its ellipsized copy.
    std::string GetShownText() const { return mEditor.getText().toStdString(); }
    bool IsEllipsized() const { return mEllipsized; }
    juce::TextEditor& GetEditor() { return mEditor; }

    // SetText with the editor's text.
    void CommitEditorText();
    // SetText, then the caret to the start of its line.
    void SetTextAndResetCaret(const std::string& text);
    // Editing takes the keyboard focus into the editor; leaving clears the selection and gives the focus
    // to the box.
    void SetEditMode(bool editing);
    bool IsEditing() const { return mEditing; }
    // Whether the box hears presses anywhere on the desktop: only while its editor has the focus.
    bool HearsTheDesktop() const { return mGlobalMouseHandler.IsListening(); }
    // Caret to the end without a selection (editable and enabled boxes only).
    void MoveCaretToEnd();
    // Editing with the focus and the whole text selected, so that the first key typed replaces it (the
    // focus only for a box on the screen).
    void EditWithAllSelected();
    void ApplyEditColours(bool editing);
    // Shown, dimmed, while the box is empty.
    void SetEmptyText(const std::string& text);
    void SetEditable(bool editable);
    // Editable and enabled.
    bool IsEditable() const;
    TextBoxDataType GetDataType() const { return mDataType; }
    // Replaces the input filter: at most maxLength characters (0: any), only those of allowed (empty: any).
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    // The box paints its "bg-color" (when set) under the editor instead of the editor's own background.
    void SetOwnBackground(bool own);
    // The canonical form of a whole text: string types pass the editor's filter as if typed into an empty
    // editor; "dec" and "hex" are read as 32-bit integers and printed again (empty when not a number).
    std::string FilterInputText(const std::string& text, TextBoxDataType type) const;
    std::int32_t GetDiscreteOffset() const { return mDiscreteOffset; }

    // A 32-bit integer as the box reads it: leading blanks, a sign, for hex an optional "0x", then digits of
    // the base up to the first other character, taken as unsigned 32 bits and then as signed. False without
    // a digit; tooBig (and -1) when the digits exceed 32 bits.
    static bool ReadInt32(const std::string& text, bool hex, std::int32_t& value, bool& tooBig);
    // ReadInt32 of a typed text, with the box's log lines: none (an error) without a number, a warning when
    // the digits exceed 32 bits.
    static std::optional<std::int32_t> ReadTypedInt32(const std::string& text, bool hex);
    // Decimal, or "0x" and the lowercase hexadecimal digits of the 32-bit pattern.
    static std::string PrintInt32(std::int32_t value, bool hex);
    // The longest prefix (whole characters) that fits the width, less three characters, plus "...";
    // the text itself when it fits.
    static juce::String Ellipsize(const juce::String& text, const juce::Font& font, int width, bool& cut);

    // Hooks of derived boxes. The defaults tell the listeners.
    virtual void NotifyEditFinished(bool validated);
    virtual void NotifyTextChanged();

    void resized() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    // "ReturnKeyPressed" and "EscapeKeyPressed" (no arguments).
    bool CreateSignal(const std::string& name) override;
    // "SetTextBoxText" (string), "SetEditable" and "OpenEditor" (int).
    bool CreateSlot(const std::string& name) override;

    // "textbox": the smart component's attributes and the box's run-time settings.
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;
    static const DeclarativeUI::AttributeRegistry& GetTextBoxRegistry();

protected:
    // False while the box commits on its own (construction, SetEditable(false)): not the user's change.
    bool IsUserChange() const { return mUserChange; }
    // A text from the model: committed as it is, shown whole, announced by "TextChanged" only.
    void ShowModelText(const std::string& text);

    // The editor's key and focus events; derived boxes run their own steps first.
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    // Ends an edit when the user presses anywhere else on the desktop. It listens only while the editor has
    // the focus: each desktop listener added or removed asks the X server where the pointer is, and while
    // any is there the desktop asks again every 100 ms.
    class GlobalMouseHandler : public juce::MouseListener
    {
    public:
        explicit GlobalMouseHandler(TextBox& owner);
        ~GlobalMouseHandler() override;
        void SetListening(bool listening);
        bool IsListening() const { return mListening; }
        void mouseDown(const juce::MouseEvent& event) override;

    private:
        TextBox& mOwner;
        bool mListening = false;
    };

    static DeclarativeUI::AttributeRegistry BuildRegistry();
    void InstallDataTypeFilter(int maxLength);
    // The committed text into the editor, ellipsized while idle with "ellipsize".
    void ShowCommittedText();
    // With "hide-editor-if-not-focused": the editor shows while editing or empty, else the box paints the text.
    void UpdateEditorVisibility();
    bool EditorHasFocus() const;
    // The desktop's presses are heard while the editor has the focus. JUCE tells the box of a move between
    // it and its editor by its own focus calls, of any other by the child-focus call.
    void FollowTheFocus() { mGlobalMouseHandler.SetListening(EditorHasFocus()); }
    void ClearSelection();
    void ApplyTextColour();
    bool PaintsOwnBackground() const;

    TextBoxDataType mDataType = TextBoxDataType::String;
    // Before the editor: the editor's focus leaving as it goes still reaches the handler.
    GlobalMouseHandler mGlobalMouseHandler{*this};
    juce::TextEditor mEditor;
    mutable std::string mShown;
    bool mEditable = true;
    bool mImmediateTextUpdate = true;
    bool mEditing = false;
    bool mOwnBackground = false;
    bool mDontEditOnSimpleClick = false;
    bool mClickedOutside = false;
    bool mUserChange = true;
    bool mShowScrollbar = false;
    bool mInWheelEvent = false;
    bool mEllipsize = false;
    bool mEllipsized = false;
    bool mHideEditorIfNotFocused = false;
    std::int32_t mDiscreteOffset = 0;
    bool mForwardMouse = false; // the editor leaves the presses to the box
    std::string mEmptyText;
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    juce::Colour mIdleBorderColour{0x00FFFFFFu};
    std::unique_ptr<boost::signals2::signal<void()>> mReturnKeySignal;
    std::unique_ptr<boost::signals2::signal<void()>> mEscapeKeySignal;
};

} // namespace Velquin::JuceVelquinLib
