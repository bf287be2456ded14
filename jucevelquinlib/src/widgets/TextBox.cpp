#include "jucevelquinlib/src/widgets/TextBox.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kAttributeFunction[] = "Velquin::JuceVelquinLib::TextBox::GetTextBoxAttribute";
const juce::Colour kUnsetColour{0x00FFFFFFu};

// The characters a file name may not hold.
const juce::String kForbiddenInFileNames = juce::CharPointer_UTF8("\\/:*?\"<>|");

// Reads an unsigned 32-bit number as strtoul would, taken as signed. False when no digit starts it;
// tooBig when the digits exceed 32 bits (the value is then -1).
bool ReadInt32(const std::string& text, int base, std::int32_t& value, bool& tooBig)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t number = 0;
    bool digits = false;
    tooBig = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        digits = true;
        if (!tooBig)
        {
            number = number * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            tooBig = number > 0xFFFFFFFFull;
        }
    }
    if (!digits)
        return false;
    std::uint32_t pattern = tooBig ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number);
    if (negative && !tooBig)
        pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------------------ filters

RemoveCharactersFilter::RemoveCharactersFilter(juce::String characters, int maxLength)
    : mCharacters(std::move(characters))
    , mMaxLength(maxLength)
{
}

juce::String RemoveCharactersFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    juce::String text = mCharacters.isEmpty() ? newInput : newInput.removeCharacters(mCharacters);
    if (mMaxLength > 0)
        text = text.substring(0, mMaxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength()));
    return text;
}

// ------------------------------------------------------------------------------------------- construction

TextBox::GlobalMouseHandler::GlobalMouseHandler(TextBox& owner) : mOwner(owner)
{
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

TextBox::GlobalMouseHandler::~GlobalMouseHandler()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void TextBox::GlobalMouseHandler::mouseDown(const juce::MouseEvent&)
{
    // The editor is a child: a press on it is a press inside the box.
    if (!mOwner.isMouseOver(true) && mOwner.EditorHasFocus())
    {
        mOwner.mClickedOutside = true;
        mOwner.SetEditMode(false);
    }
}

TextBox::TextBox(const std::string& name) : SmartComponent(name)
{
    mEditor.setName(juce::String::fromUTF8((name + " TextEditor").c_str()));
    mEditor.setMultiLine(false);
    mEditor.setReturnKeyStartsNewLine(false);
    mEditor.addListener(this);
    addAndMakeVisible(mEditor);
}

TextBox::TextBox(const std::string& name, const TextBoxAttributes& attributes) : TextBox(name)
{
    mDataType = attributes.mDataType;
    mImmediateTextUpdate = attributes.mImmediateTextUpdate;
    mDontEditOnSimpleClick = attributes.mDontEditOnSimpleClick;
    mEditable = attributes.mEditable;
    mEditor.setEnabled(mEditable);
    // The box takes the presses and hands them to the editor.
    mEditor.setInterceptsMouseClicks(false, false);
    mForwardMouse = true;
    setWantsKeyboardFocus(true);
    InstallDataTypeFilter(attributes.mMaxLength);
    if (attributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(attributes.mPasswordChar);
    mEditor.setScrollbarsShown(attributes.mShowScrollbar);
    if (attributes.mHighlightColour != kUnsetColour)
        mEditor.setColour(juce::TextEditor::highlightColourId, attributes.mHighlightColour);
    if (attributes.mHighlightedTextColour != kUnsetColour)
        mEditor.setColour(juce::TextEditor::highlightedTextColourId, attributes.mHighlightedTextColour);
    mFocusedBorderColour = attributes.mFocusedBorderColour;
    mEditor.setMultiLine(attributes.mMultiline, true);
    mEditor.setReturnKeyStartsNewLine(attributes.mReturnStartsNewLine);
    if (!attributes.mEmptyText.empty())
        SetEmptyText(attributes.mEmptyText);
    SetEditMode(false);
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

TextBox* TextBox::Create(XmlNode* node, const std::string& name, XmlBuildContext&)
{
    if (node->first_attribute("param") != nullptr)
        VLOG(LogChannel::kGui, CLog::kWarning, name + ": the text box is not bound to its parameter");
    return new TextBox(name);
}

TextBoxAttributes TextBox::GetTextBoxAttribute(const XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    namespace U = UIBuilderUtils;
    TextBoxAttributes a;
    const XmlNode* style = U::GetStyleNode(node->first_attribute("predefined-style"), context.mPredefinedStyles,
                                        context.mStringConstants);
    if (const XmlAttribute* type = U::GetAttribute("data-type", node, style))
    {
        const std::string value(type->value(), type->value_size());
        static const std::pair<const char*, TextBoxDataType> kTypes[] = {
            {"dec", TextBoxDataType::Dec},
            {"string", TextBoxDataType::String},
            {"filename", TextBoxDataType::Filename},
            {"limited-string", TextBoxDataType::LimitedString},
            {"hex", TextBoxDataType::Hex}};
        bool known = false;
        for (const auto& [text, dataType] : kTypes)
            if (value == text)
            {
                a.mDataType = dataType;
                known = true;
            }
        if (!known)
            throw CException(name + ": unknown data type '" + value + "'", "widgets/TextBox", __LINE__);
    }
    const std::string password = U::GetStringAttribute("password-char", node, style, "", context.mStringConstants);
    if (!password.empty())
    {
        const juce::String text = juce::String::fromUTF8(password.c_str());
        const juce::CharPointer_UTF16 units = text.toUTF16();
        if (text.length() != 1 || units.sizeInBytes() != 2 * sizeof(juce::CharPointer_UTF16::CharType))
            throw CException(name + ": password-char: must be only one unicode character.", "widgets/TextBox",
                             __LINE__);
        a.mPasswordChar = text[0];
    }
    a.mEditable = U::GetBoolAttributeWithMax("editable", node, style, false, context);
    a.mShowScrollbar = U::GetBoolAttributeWithMax("show-scrollbar", node, style, false, context);
    const NumberResult maxLength = U::GetNumberAttribute("max-length", node, style, context);
    if (maxLength.found)
        a.mMaxLength = U::CheckedInt32(maxLength.value, "max-length");
    if (U::GetAttribute("multiline", node, style) != nullptr)
    {
        a.mMultiline = U::GetBoolAttributeWithMax("multiline", node, style, false, context);
        a.mReturnStartsNewLine = U::GetBoolAttributeWithMax("return-starts-new-line", node, style, false, context);
    }
    a.mImmediateTextUpdate = U::GetBoolAttributeWithMax("immediate-text-update", node, style, true, context);
    for (auto [attribute, colour] : {std::pair{"highlight-color", &a.mHighlightColour},
                                     std::pair{"highlighted-text-color", &a.mHighlightedTextColour},
                                     std::pair{"focused-border-color", &a.mFocusedBorderColour}})
    {
        const XmlAttribute* found = U::GetAttribute(attribute, node, style);
        if (found == nullptr)
            continue;
        *colour = AColour::GetColourFromAttribute(found, context);
        if (*colour == kUnsetColour)
            throw CException("Cannot use transparentwhite colour for attribute " + std::string(attribute) +
                                 " on component " + name + " as it is the default value",
                             kAttributeFunction, __LINE__);
    }
    a.mEmptyText = U::GetStringAttribute("empty-text", node, style, "", context.mStringConstants);
    a.mDontEditOnSimpleClick = U::GetBoolAttributeWithMax("dont-edit-on-simple-click", node, style, false, context);
    a.mDiscreteOffset = U::GetOptionalIntAttribute("discrete-offset", node, style, 0, context);
    a.mEllipsize = U::GetBoolAttributeWithMax("ellipsize", node, style, false, context);
    a.mHideEditorIfNotFocused = U::GetBoolAttributeWithMax("hide-editor-if-not-focused", node, style, false, context);
    return a;
}

void TextBox::InstallDataTypeFilter(int maxLength)
{
    switch (mDataType)
    {
    case TextBoxDataType::String: mEditor.setInputRestrictions(maxLength, {}); break;
    case TextBoxDataType::Filename:
        mEditor.setInputFilter(new RemoveCharactersFilter(kForbiddenInFileNames, maxLength), true);
        break;
    case TextBoxDataType::LimitedString: mEditor.setInputRestrictions(maxLength, kLimitedCharacters); break;
    case TextBoxDataType::Dec: mEditor.setInputRestrictions(maxLength, "0123456789"); break;
    case TextBoxDataType::Hex: mEditor.setInputRestrictions(maxLength, "0123456789ABCDEFabcdefx"); break;
    }
}

void TextBox::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    mEditor.setInputRestrictions(maxLength, juce::String::fromUTF8(allowed.c_str()));
}

std::string TextBox::FilterInputText(const std::string& text, TextBoxDataType type) const
{
    if (text.empty())
        return text;
    if (type == TextBoxDataType::String || type == TextBoxDataType::Filename ||
        type == TextBoxDataType::LimitedString)
    {
        juce::TextEditor::InputFilter* filter = mEditor.getInputFilter();
        if (filter == nullptr)
            return text;
        juce::TextEditor empty;
        return filter->filterNewText(empty, juce::String::fromUTF8(text.c_str())).toStdString();
    }
    const bool hex = type == TextBoxDataType::Hex;
    std::int32_t value = 0;
    bool tooBig = false;
    if (!ReadInt32(text, hex ? 16 : 10, value, tooBig))
    {
        VLOG(LogChannel::kGui, CLog::kError, "the text entered in textbox is non ", hex ? "hexa" : "", "decimal : ",
             text);
        return {};
    }
    if (tooBig)
        CLog::Log(LogChannel::kGui, CLog::kWarning, "the integer entered in textbox is too big : ", text, ".");
    if (!hex)
        return std::to_string(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buffer;
}

// ------------------------------------------------------------------------------------------------- texts

void TextBox::SetText(const std::string& text)
{
    const std::string before = SmartComponent::GetText();
    const std::string committed = text == before ? text : FilterInputText(text, mDataType);
    if (mEditor.getText().toStdString() != committed)
        mEditor.setText(juce::String::fromUTF8(committed.c_str()), juce::dontSendNotification);
    if (committed == before)
        return;
    const juce::Component::BailOutChecker alive(this);
    NotifyTextChanged();
    if (!alive.shouldBailOut())
        SmartComponent::SetText(committed);
}

const std::string& TextBox::GetText() const
{
    mShown = mEditor.getText().toStdString();
    return mShown;
}

void TextBox::CommitEditorText()
{
    SetText(mEditor.getText().toStdString());
}

void TextBox::SetTextAndResetCaret(const std::string& text)
{
    SetText(text);
    mEditor.moveCaretToStartOfLine(false);
}

void TextBox::SetEmptyText(const std::string& text)
{
    mEmptyText = text;
    mEditor.setTextToShowWhenEmpty(juce::String::fromUTF8(text.c_str()), GetTextColour().withAlpha(0.7f));
}

void TextBox::NotifyEditFinished(bool validated)
{
    NotifyListeners([this, validated](ISmartComponentListener& l) { l.onSmartComponentEditFinished(this, validated); });
}

void TextBox::NotifyTextChanged()
{
    NotifyListeners([this](ISmartComponentListener& l) { l.onSmartComponentTextChanged(this); });
}

// ------------------------------------------------------------------------------------------------ editing

bool TextBox::IsEditable() const
{
    return mEditable && isEnabled();
}

void TextBox::SetEditable(bool editable)
{
    if (!editable)
    {
        CommitEditorText();
        SetEditMode(false);
    }
    mEditor.setEnabled(editable);
    mEditable = editable;
}

void TextBox::ClearSelection()
{
    // The caret stays where it is.
    mEditor.setCaretPosition(mEditor.getCaretPosition());
}

bool TextBox::EditorHasFocus() const
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &mEditor || mEditor.isParentOf(focused));
}

void TextBox::SetEditMode(bool editing)
{
    mEditing = editing;
    ApplyEditColours(editing);
    if (editing)
    {
        mEditor.grabKeyboardFocus();
        return;
    }
    ClearSelection();
    if (!EditorHasFocus())
        return;
    const bool wanted = getWantsKeyboardFocus();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    setWantsKeyboardFocus(wanted && isEnabled());
}

void TextBox::ApplyEditColours(bool editing)
{
    if (editing && mFocusedBorderColour != kUnsetColour)
    {
        mEditor.setColour(juce::TextEditor::focusedOutlineColourId, mFocusedBorderColour);
        mEditor.setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
    }
    else if (editing)
    {
        mEditor.setColour(juce::CaretComponent::caretColourId, GetTextColour().withAlpha(1.0f));
    }
    repaint();
}

void TextBox::MoveCaretToEnd()
{
    if (!IsEditable())
        return;
    mEditor.moveCaretToEnd(false);
    repaint();
}

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDown(event);
    if (alive.shouldBailOut() || !IsEditable())
        return;
    mEditor.grabKeyboardFocus();
    SetEditMode(!mDontEditOnSimpleClick || mEditing);
    if (mForwardMouse)
        mEditor.mouseDown(event.getEventRelativeTo(&mEditor));
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDrag(event);
    if (!alive.shouldBailOut() && IsEditable() && mEditor.isEnabled() && !mEditor.isReadOnly() &&
        mEditor.isCaretVisible() && mForwardMouse)
        mEditor.mouseDrag(event.getEventRelativeTo(&mEditor));
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDoubleClick(event);
    if (alive.shouldBailOut() || !IsEditable())
        return;
    mEditing = true;
    ApplyEditColours(true);
    mEditor.grabKeyboardFocus();
    mEditor.moveCaretToStartOfLine(false);
    mEditor.moveCaretToEnd(true);
    repaint();
}

void TextBox::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByTabKey || (cause == focusChangedByMouseClick && isMouseOver(false)))
    {
        mEditor.grabKeyboardFocus();
        mEditor.moveCaretToEnd(false);
    }
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    const bool editorFocused = IsEditable() && EditorHasFocus();
    setWantsKeyboardFocus(!editorFocused);
    ApplyEditColours(editorFocused);
    if (!editorFocused)
        ClearSelection();
}

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    if (mImmediateTextUpdate)
        CommitEditorText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (!mEditor.isEnabled() || mEditor.getReturnKeyStartsNewLine())
        return;
    const juce::Component::BailOutChecker alive(this);
    CommitEditorText();
    if (alive.shouldBailOut())
        return;
    SetEditMode(false);
    if (mReturnKeySignal)
        (*mReturnKeySignal)();
    if (alive.shouldBailOut())
        return;
    NotifyEditFinished(true);
    if (!alive.shouldBailOut())
        NotifyListeners([this](ISmartComponentListener& l) { l.onSmartComponentReturnKeyPressed(this); });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (!mEditor.isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    mEditor.setText(juce::String::fromUTF8(SmartComponent::GetText().c_str()), juce::dontSendNotification);
    SetEditMode(false);
    NotifyTextChanged();
    if (!alive.shouldBailOut() && mEscapeKeySignal)
        (*mEscapeKeySignal)();
    if (!alive.shouldBailOut())
        NotifyEditFinished(false);
}

void TextBox::textEditorFocusLost(juce::TextEditor&)
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != &mEditor)
        mEditing = false;
    const juce::Component::BailOutChecker alive(this);
    CommitEditorText();
    if (!alive.shouldBailOut() && mClickedOutside)
    {
        mClickedOutside = false;
        NotifyEditFinished(true);
    }
}

// ---------------------------------------------------------------------------------------- signals, slots

bool TextBox::CreateSignal(const std::string& name)
{
    auto make = [&](std::unique_ptr<boost::signals2::signal<void()>>& signal) {
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal<void()>(name, signal.get());
        return true;
    };
    if (name == "ReturnKeyPressed")
        return make(mReturnKeySignal);
    if (name == "EscapeKeyPressed")
        return make(mEscapeKeySignal);
    return SmartComponent::CreateSignal(name);
}

bool TextBox::CreateSlot(const std::string& name)
{
    if (name == "SetTextBoxText")
        RegisterSlot<void(const std::string&)>(name, [this](const std::string& text) { SetTextAndResetCaret(text); });
    else if (name == "SetEditable")
        RegisterSlot<void(int)>(name, [this](int value) { SetEditable(value != 0); });
    else if (name == "OpenEditor")
        RegisterSlot<void(int)>(name, [this](int value) { SetEditMode(value != 0); });
    else
        return SmartComponent::CreateSlot(name);
    return true;
}

// ---------------------------------------------------------------------------------------------- drawing

void TextBox::resized()
{
    SmartComponent::resized();
    mEditor.setBounds(getLocalBounds());
    mEditor.applyFontToAllText(GetEffectiveFont(), true);
    ApplyTextColour();
}

void TextBox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The element's colours come after its size.
    ApplyTextColour();
}

void TextBox::ApplyTextColour()
{
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour().withAlpha(1.0f));
    mEditor.applyColourToAllText(GetTextColour().withAlpha(1.0f), true);
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
}

void TextBox::Draw(juce::Graphics&)
{
    // The editor draws the box.
}

} // namespace Velquin::JuceVelquinLib
