/*
 * Wraps a JUCE text editor in a box that keeps two texts: the committed one, stored by the base
 * class, and the one shown in the editor, which may be half typed or cut with an ellipsis. Typing
 * reaches the committed text through CommitEditorText and SetText, which filter it, refresh the
 * editor and then tell the listeners. SetEditMode, the mouse handlers and the focus callbacks
 * drive the editing state that mEditing records and that colours, visibility and ellipsis depend
 * on. Listeners may delete the box, so code that goes on after a notice checks a BailOutChecker
 * first.
 */
#include "jucevelquinlib/src/widgets/TextBox.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/TextBoxControlled.h"

#include <cctype>
#include <cmath>
#include <cstdint>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kAttributeFunction[] = "Velquin::JuceVelquinLib::TextBox::GetTextBoxAttribute";
// Transparent white stands for "no colour given". The attribute reader refuses it as an explicit
// value for the three editor colours, because it could not be told apart from an absent attribute.
const juce::Colour kUnsetColour{0x00FFFFFFu};

// The characters a file name may not hold.
const juce::String kForbiddenInFileNames = juce::CharPointer_UTF8("\\/:*?\"<>|");

} // namespace

// ------------------------------------------------------------------------------------------------ numbers

bool TextBox::ReadInt32(const std::string& text, bool hex, std::int32_t& value, bool& tooBig)
{
    // Reads optional white space, one optional sign and then digits, and stops at the first
    // character that is not a digit: "12abc" in decimal gives 12. With no digit at all it returns
    // false and leaves `value` untouched.
    const std::uint64_t base = hex ? 16 : 10;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it. For "0x" alone the "0" is read as
    // the number and the loop stops at the "x", so the result is 0 and not a failure.
    if (hex && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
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
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        digits = true;
        if (!tooBig)
        {
            // Once the number passes 32 bits it is no longer multiplied, so the 64-bit accumulator
            // cannot overflow however long the text is. The remaining digits are still walked
            // over.
            number = number * base + static_cast<std::uint64_t>(digit);
            tooBig = number > 0xFFFFFFFFull;
        }
    }
    if (!digits)
        return false;
    // The full unsigned 32-bit range is accepted and reinterpreted as signed: "4294967295" and hex
    // "FFFFFFFF" both give -1 without counting as too big. A number beyond that also gives -1,
    // whatever its sign, but with `tooBig` set. The negation is done on the unsigned pattern,
    // where wrapping is defined: "-5" becomes 0xFFFFFFFB, which is -5.
    std::uint32_t pattern = tooBig ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number);
    if (negative && !tooBig)
        pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
}

// Empty only when the text holds no digit where a number should start. A number that is too big is
// logged as a warning and still returned, as the -1 that ReadInt32 gives for it.
std::optional<std::int32_t> TextBox::ReadTypedInt32(const std::string& text, bool hex)
{
    std::int32_t value = 0;
    bool tooBig = false;
    if (!ReadInt32(text, hex, value, tooBig))
    {
        VLOG(LogChannel::kGui, CLog::kError, "the text entered in textbox is non ", hex ? "hexa" : "", "decimal : ",
             text);
        return std::nullopt;
    }
    if (tooBig)
        CLog::Log(LogChannel::kGui, CLog::kWarning, "the integer entered in textbox is too big : ", text, ".");
    return value;
}

std::string TextBox::PrintInt32(std::int32_t value, bool hex)
{
    // Hex prints the bit pattern, so a negative value has no minus sign: -1 becomes "0xffffffff"
    // and 31 becomes "0x1f". ReadInt32 accepts this form again and gives the same value back.
    if (hex)
        return "0x" + juce::String::toHexString(static_cast<std::uint32_t>(value)).toStdString();
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

juce::String TextBox::Ellipsize(const juce::String& text, const juce::Font& font, int width, bool& cut)
{
    // Whole characters only: a byte cut would leave invalid UTF-8 behind.
    const auto fits = [&](const juce::String& t) { return std::ceil(font.getStringWidthFloat(t)) <= width; };
    // Drops one character at a time until the rest fits, then gives up three more to make room for
    // the dots. If "Hello Wor" is what fits of "Hello World", the result is "Hello ...". When
    // fewer than three characters fit, only the dots remain. `cut` tells the caller that the
    // result is no longer the real text.
    juce::String shown = text;
    cut = false;
    while (shown.isNotEmpty() && !fits(shown))
    {
        shown = shown.dropLastCharacters(1);
        cut = true;
    }
    if (!cut)
        return text;
    return shown.dropLastCharacters(3) + "...";
}

// ------------------------------------------------------------------------------------------------ filters

RemoveCharactersFilter::RemoveCharactersFilter(juce::String characters, int maxLength)
    : mCharacters(std::move(characters))
    , mMaxLength(maxLength)
{
}

// The room left is the limit minus the characters that stay, and selected characters do not stay
// because the input replaces them. With a limit of 10, 8 characters present and 3 of them
// selected, up to 10 - (8 - 3) = 5 may be inserted. A limit of 0 or less means no limit.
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
}

TextBox::GlobalMouseHandler::~GlobalMouseHandler()
{
    // The desktop keeps a plain pointer to its global listeners, so the handler has to unregister
    // before it goes away.
    SetListening(false);
}

void TextBox::GlobalMouseHandler::SetListening(bool listening)
{
    // Repeated calls with the same state do nothing, so callers need not track whether the handler
    // is registered.
    if (listening == mListening)
        return;
    mListening = listening;
    if (listening)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void TextBox::GlobalMouseHandler::mouseDown(const juce::MouseEvent&)
{
    // The editor is a child: a press on it is a press inside the box.
    if (!mOwner.isMouseOver(true) && mOwner.EditorHasFocus())
    {
        // The flag is set before editing ends because ending it takes the focus from the editor,
        // and textEditorFocusLost uses the flag to report the edit as finished. SetEditMode comes
        // last, since it may commit and so run listeners.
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
    // The data type must be stored before InstallDataTypeFilter, which switches on it. Likewise
    // mHideEditorIfNotFocused must be set before SetEditMode(false), which decides from it whether
    // the empty editor stays visible.
    mDataType = attributes.mDataType;
    mImmediateTextUpdate = attributes.mImmediateTextUpdate;
    mDontEditOnSimpleClick = attributes.mDontEditOnSimpleClick;
    mShowScrollbar = attributes.mShowScrollbar;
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
    mHideEditorIfNotFocused = attributes.mHideEditorIfNotFocused;
    mEditor.setMultiLine(attributes.mMultiline, true);
    mEditor.setReturnKeyStartsNewLine(attributes.mReturnStartsNewLine);
    if (!attributes.mEmptyText.empty())
        SetEmptyText(attributes.mEmptyText);
    SetEditMode(false);
    mDiscreteOffset = attributes.mDiscreteOffset;
    mEllipsize = attributes.mEllipsize;
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

TextBox* TextBox::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // Without a node the box gets none of the attribute setup: no filter, no mouse forwarding.
    // Without a parameter attribute it is a plain TextBox, and otherwise a TextBoxControlled bound
    // to that parameter.
    if (node == nullptr)
        return new TextBox(name);
    const TextBoxAttributes attributes = GetTextBoxAttribute(node, name, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (UIBuilderUtils::GetAttribute(kParamAttribute, node, style) == nullptr)
        return new TextBox(name, attributes);
    const ParametersAttributes parameters(node, name, context);
    // The unique_ptr owns the box until the last step, so a throw from one of the checks or from
    // the attribute setup deletes it. The caller receives ownership with release().
    auto box = std::make_unique<TextBoxControlled>(name, attributes, context.mBuilder, parameters.id);
    IParameterController* controller = box->GetParameterController(-1);
    if (!controller->IsDataParameter())
    {
        // A data parameter works with every data type. Otherwise the parameter must be discrete,
        // and the box must use one of the two integer types, since its text has to stand for a
        // number.
        if (controller->IsDiscrete() == 0)
            throw CException(name + ": TextBox parameter must be data or discrete.", "widgets/TextBox", __LINE__);
        if (attributes.mDataType != TextBoxDataType::Dec && attributes.mDataType != TextBoxDataType::Hex)
            throw CException(name + ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".",
                             "widgets/TextBox", __LINE__);
    }
    ParametersAttributes::ApplyTo(node, name, context, parameters, *box, false);
    RegisterParamTooltip(box.get(), *box, context.mParamTooltipManager, parameters);
    // The first text comes from the model, so the box does not start out empty until the parameter
    // next changes.
    box->UpdateViewFromModel(parameters.id);
    return box.release();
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
        // The character must fit in one UTF-16 unit. JUCE counts the terminator in sizeInBytes, so
        // "*" takes 2 + 2 = 4 bytes and passes, while an emoji is one character but takes two
        // units, 6 bytes in all, and is refused.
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
    // "return-starts-new-line" is looked at only when "multiline" is present. Without that
    // attribute it has no effect, whatever its value.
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
    // For JUCE an empty set of allowed characters means that all are allowed, so String limits
    // only the length. File names need the opposite, a list of forbidden characters, hence the
    // separate filter, which the editor owns and deletes.
    switch (mDataType)
    {
    case TextBoxDataType::String: mEditor.setInputRestrictions(maxLength, {}); break;
    case TextBoxDataType::Filename:
        mEditor.setInputFilter(new RemoveCharactersFilter(kForbiddenInFileNames, maxLength), true);
        break;
    case TextBoxDataType::LimitedString: mEditor.setInputRestrictions(maxLength, kLimitedCharacters); break;
    case TextBoxDataType::Dec: mEditor.setInputRestrictions(maxLength, "0123456789"); break;
    // The "x" is allowed so that the "0x" written by PrintInt32 can also be typed. Letters in
    // either case count as digits.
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
        // The editor's installed filter is reused, so text set from code obeys the same rules as
        // typed text. It is run against a new empty editor because the length limit subtracts what
        // the editor already holds, while here the text replaces everything.
        juce::TextEditor::InputFilter* filter = mEditor.getInputFilter();
        if (filter == nullptr)
            return text;
        juce::TextEditor empty;
        return filter->filterNewText(empty, juce::String::fromUTF8(text.c_str())).toStdString();
    }
    const bool hex = type == TextBoxDataType::Hex;
    // Numbers are rewritten in one normal form: "007" becomes "7" in decimal and "1F" becomes
    // "0x1f" in hex. Text without a number becomes empty.
    const std::optional<std::int32_t> value = ReadTypedInt32(text, hex);
    if (!value)
        return {};
    return PrintInt32(*value, hex);
}

// ------------------------------------------------------------------------------------------------- texts

void TextBox::SetText(const std::string& text)
{
    // A copy, because the stored text changes below. The raw input is compared here and the
    // filtered result later: with "7" committed, "007" passes the first test, is stored as "7"
    // again, and so no notice goes out. The editor is refreshed in either case, which is what
    // replaces the typed "007" by "7".
    const std::string before = SmartComponent::GetText();
    // The drawable's own setter: "TextChanged" follows the box's notice, and "TextChangedVoid" never comes.
    if (text != before)
        ADrawable::SetText(FilterInputText(text, mDataType));
    const std::string committed = SmartComponent::GetText();
    ShowCommittedText();
    UpdateEditorVisibility();
    if (committed == before)
        return;
    // A listener may delete the box, so the signal is sent only if it is still there. Callers that
    // touch the box after SetText need their own check, as this one does not reach them.
    const juce::Component::BailOutChecker alive(this);
    NotifyTextChanged();
    if (!alive.shouldBailOut())
        Emit(BuiltInSignal::TextChanged, committed);
}

void TextBox::ShowCommittedText()
{
    const juce::String committed = juce::String::fromUTF8(SmartComponent::GetText().c_str());
    juce::String shown = committed;
    // mEllipsized is true exactly when the copy put into the editor here was cut. While editing,
    // the whole text is shown so that the user works on the real one.
    mEllipsized = false;
    if (mEllipsize && !mEditing)
        shown = Ellipsize(committed, mEditor.getFont(), mEditor.getWidth(), mEllipsized);
    // Sent without a notification: otherwise textEditorTextChanged would commit the text just
    // shown, and with an ellipsis or a normalised number that would lead back into SetText.
    if (mEditor.getText() != shown)
        mEditor.setText(shown, juce::dontSendNotification);
}

void TextBox::ShowModelText(const std::string& text)
{
    // The path from the model to the view. Unlike SetText it skips FilterInputText and the box's
    // own listener notice, and an unchanged text leaves the editor alone, including anything typed
    // but not yet committed.
    if (text == SmartComponent::GetText())
        return;
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::SetText(text);
    if (alive.shouldBailOut())
        return;
    // The editor now receives the whole text. Were the flag left set, GetText and CommitEditorText
    // would go on ignoring what the editor holds.
    mEllipsized = false;
    mEditor.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    UpdateEditorVisibility();
    repaint();
}

void TextBox::UpdateEditorVisibility()
{
    // With the editor hidden, Draw lets the base class paint the text. An empty box keeps its
    // editor visible, as the editor is what shows the placeholder. During editing the visibility
    // belongs to SetEditMode.
    if (!mHideEditorIfNotFocused || mEditing)
        return;
    mEditor.setVisible(SmartComponent::GetText().empty());
    repaint();
}

const std::string& TextBox::GetText() const
{
    // Returns what the editor holds, committed or not, except when that is only a cut copy. The
    // reference to mShown is overwritten by a later call, so copy the text to keep it.
    if (mEllipsized)
        return SmartComponent::GetText();
    mShown = mEditor.getText().toStdString();
    return mShown;
}

void TextBox::CommitEditorText()
{
    // The ellipsized copy is only shown: committing it would lose the end of the text.
    if (mEllipsized)
        return;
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
    // The placeholder colour is worked out once, from the text colour at this moment, which is why
    // ApplyTextColour calls this again after each colour change.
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
    // What was typed is committed and editing ended before the editor is disabled, with
    // mUserChange lowered for as long as that and its notices take.
    mUserChange = false;
    if (!editable)
    {
        CommitEditorText();
        SetEditMode(false);
    }
    mUserChange = true;
    mEditor.setEnabled(editable);
    mEditable = editable;
    // Called by hand because mEditable is the box's own flag: JUCE calls this hook only when the
    // component's enabled state changes, and the editor background depends on both.
    enablementChanged();
}

void TextBox::enablementChanged()
{
    // A box that paints its own "bg-color" does so with its corners, under a see-through editor.
    if (IsEditable() && PaintsOwnBackground())
        mEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    else if (IsEditable())
        mEditor.removeColour(juce::TextEditor::backgroundColourId);
    else
        mEditor.setColour(juce::TextEditor::backgroundColourId, GetDisableColour());
    SmartComponent::enablementChanged();
    ApplyTextColour();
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
    // What was typed is committed before the editor shows the ellipsized copy again.
    if (!editing && mEditing && mEllipsize && mEditor.getText() != juce::String::fromUTF8(SmartComponent::GetText().c_str()))
    {
        // mEditing is still true here, so the commit leaves the whole text in the editor, and the
        // ellipsized copy replaces it only further down. Without an ellipsis nothing is committed
        // at this point, since the editor keeps the typed text until it is committed elsewhere.
        const juce::Component::BailOutChecker alive(this);
        CommitEditorText();
        if (alive.shouldBailOut())
            return;
    }
    mEditing = editing;
    ApplyEditColours(editing);
    if (mEllipsize)
        ShowCommittedText();
    if (mHideEditorIfNotFocused)
    {
        mEditor.setVisible(editing || SmartComponent::GetText().empty());
        repaint();
    }
    if (editing)
    {
        // Only a box on the screen can take the focus (a box opened before it shows is still editing).
        if (mEditor.isShowing())
            mEditor.grabKeyboardFocus();
        return;
    }
    ClearSelection();
    if (!EditorHasFocus())
        return;
    // The focus moves from the editor to the box. focusOfChildComponentChanged makes the box
    // refuse the focus while the editor has it, and JUCE leaves the focus with a focused child if
    // its parent does not want it. The flag is therefore raised for the call and put back
    // afterwards.
    const bool wanted = getWantsKeyboardFocus();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    setWantsKeyboardFocus(wanted && isEnabled());
}

void TextBox::ApplyEditColours(bool editing)
{
    // The editor draws the border: its outline takes the editing or the idle colour, focused or not.
    const juce::Colour border = editing ? mFocusedBorderColour : mIdleBorderColour;
    // Both outline colours are set because JUCE picks one by focus, while the border should follow
    // the editing state. Without a colour of its own the override is removed, which brings back
    // the look-and-feel's outline.
    if (border != kUnsetColour)
    {
        mEditor.setColour(juce::TextEditor::outlineColourId, border);
        mEditor.setColour(juce::TextEditor::focusedOutlineColourId, border);
    }
    else
    {
        mEditor.removeColour(juce::TextEditor::outlineColourId);
        mEditor.removeColour(juce::TextEditor::focusedOutlineColourId);
    }
    if (editing)
        mEditor.setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour != kUnsetColour
                                                                   ? mFocusedBorderColour
                                                                   : GetTextColour().withAlpha(1.0f));
    repaint();
}

void TextBox::MoveCaretToEnd()
{
    if (!IsEditable())
        return;
    mEditor.moveCaretToEnd(false);
    repaint();
}

void TextBox::EditWithAllSelected()
{
    // An invisible editor cannot take the focus. The selection comes after SetEditMode because
    // that may swap the ellipsized copy for the whole text, and selecting earlier would cover only
    // the old one.
    mEditor.setVisible(true);
    SetEditMode(true);
    mEditor.selectAll();
    repaint();
}

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDown(event);
    if (alive.shouldBailOut() || !IsEditable())
        return;
    mEditor.grabKeyboardFocus();
    // With mDontEditOnSimpleClick a press keeps the current mode: an open box stays open and an
    // idle one stays idle, its editor giving the focus back to the box. Otherwise each press opens
    // the editor. The press is forwarded only afterwards, so the caret is placed in the text that
    // SetEditMode left there.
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
    // A double click opens the editor even when mDontEditOnSimpleClick is set. The next caret
    // moves select from the start of the current line to the end of the text.
    mEditing = true;
    ApplyEditColours(true);
    mEditor.grabKeyboardFocus();
    mEditor.moveCaretToStartOfLine(false);
    mEditor.moveCaretToEnd(true);
    repaint();
}

void TextBox::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The editor hands unused wheel events back to its parent, this box.
    if (mInWheelEvent)
        return;
    // The parent sees the wheel event whether or not the editor scrolls, so a surrounding scroll
    // area keeps working. The editor gets it only when scroll bars were asked for. mInWheelEvent
    // is raised just around that call; otherwise an event handed back would reach the parent twice
    // and then the editor again, without end.
    const juce::Component::BailOutChecker alive(this);
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
    if (alive.shouldBailOut())
        return;
    mInWheelEvent = true;
    if (mShowScrollbar)
        mEditor.mouseWheelMove(event.getEventRelativeTo(&mEditor), wheel);
    mInWheelEvent = false;
}

void TextBox::focusGained(FocusChangeType cause)
{
    FollowTheFocus();
    // Only Tab or a click on the box itself passes the focus on to the editor. A focus taken by a
    // direct grabKeyboardFocus call has another cause and stays with the box, and
    // SetEditMode(false) relies on that: the editor would otherwise get back the focus it just
    // gave up.
    if (cause == focusChangedByTabKey || (cause == focusChangedByMouseClick && isMouseOver(false)))
    {
        mEditor.grabKeyboardFocus();
        mEditor.moveCaretToEnd(false);
    }
    // JUCE hands a click on a control that takes no focus to the first box around it; kept, the box would be
    // given the focus back when a menu opened by that click closes, and take it from a box the menu's choice
    // opened.
    else if (cause == focusChangedByMouseClick)
        giveAwayKeyboardFocus();
}

void TextBox::focusLost(FocusChangeType)
{
    FollowTheFocus();
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    FollowTheFocus();
    const bool editorFocused = IsEditable() && EditorHasFocus();
    // The box wants the focus only while the editor does not have it. The colours follow the
    // editor's focus here, without changing mEditing.
    setWantsKeyboardFocus(!editorFocused);
    ApplyEditColours(editorFocused);
    if (!editorFocused)
        ClearSelection();
}

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    // Each keystroke then goes through the filter and the notices. In a hex box a typed "1" is
    // committed at once and shown as "0x1".
    if (mImmediateTextUpdate)
        CommitEditorText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (!mEditor.isEnabled() || mEditor.getReturnKeyStartsNewLine())
        return;
    const juce::Component::BailOutChecker alive(this);
    // The text is committed before anyone is told, so each receiver reads the final value. Any of
    // them may delete the box, hence the repeated checks. The commit that follows when the editor
    // loses the focus finds the same text and sends no second notice.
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
    // The committed text goes back into the editor before editing ends. In the other order
    // SetEditMode would see a difference in an ellipsizing box and commit the very text being
    // cancelled. With immediate updates the typing is already committed, so Escape only closes the
    // editor.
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
    // If the focus went to the box, SetEditMode has dealt with the mode itself. Otherwise mEditing
    // is cleared before the commit, so that SetText can show the ellipsized copy and hide the
    // editor again.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != &mEditor)
        mEditing = false;
    const juce::Component::BailOutChecker alive(this);
    CommitEditorText();
    // A plain loss of focus commits silently as far as the end of the edit is concerned. It is
    // reported only after a press outside the box, and the flag is cleared first so that it is
    // reported once.
    if (!alive.shouldBailOut() && mClickedOutside)
    {
        mClickedOutside = false;
        NotifyEditFinished(true);
    }
}

// ---------------------------------------------------------------------------------------- signals, slots

bool TextBox::CreateSignal(const std::string& name)
{
    // These signals exist only once somebody asks for them, so the key handlers test the pointer
    // before emitting. Asking again registers the same object and keeps its connections. The box
    // owns the signals, and RegisterSignal gets a plain pointer.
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
    // The bounds and the font must be in place before the text is shown again, as Ellipsize
    // measures with the editor's width and font.
    mEditor.setBounds(getLocalBounds());
    mEditor.applyFontToAllText(GetEffectiveFont(), true);
    ApplyTextColour();
    // The ellipsis follows the width.
    if (mEllipsize && !mEditing)
        ShowCommittedText();
}

void TextBox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The element's colours come after its size.
    ApplyTextColour();
    // The border is known only now that the element's attributes are loaded. An element without a
    // border gives the unset colour, so ApplyEditColours falls back to the look-and-feel's outline
    // when idle.
    mIdleBorderColour = mBorderOn ? mBorderColour : kUnsetColour;
    ApplyEditColours(mEditing);
    enablementChanged();
}

void TextBox::ApplyTextColour()
{
    // The editor's text is drawn fully opaque even if the element's colour is not. The colour for
    // new text and that of the text already there are set separately.
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour().withAlpha(1.0f));
    mEditor.applyColourToAllText(GetTextColour().withAlpha(1.0f), true);
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
}

void TextBox::Draw(juce::Graphics& g)
{
    // The editor draws the box; a hidden one leaves the drawable's background, border and text.
    if (!mEditor.isVisible())
        SmartComponent::Draw(g);
    else if (IsEditable() && PaintsOwnBackground())
        DrawBackground(g, false, false, kUnsetColour, false);
}

bool TextBox::PaintsOwnBackground() const
{
    return mOwnBackground && mBackgroundColour != kUnsetColour && mBackgroundColour.getAlpha() > 0;
}

void TextBox::SetOwnBackground(bool own)
{
    // The editor's background has to turn transparent, or opaque again, together with this flag,
    // and enablementChanged makes that choice.
    mOwnBackground = own;
    enablementChanged();
}

// ----------------------------------------------------------------------------------------------- registry

const AttributeRegistry& TextBox::GetAttributeRegistry() const
{
    return GetTextBoxRegistry();
}

const AttributeRegistry& TextBox::GetTextBoxRegistry()
{
    // Built on first use and then shared by all text boxes, so the accessors must get the box from
    // their argument and hold no reference to a particular one.
    static const AttributeRegistry registry = BuildRegistry();
    return registry;
}

AttributeRegistry TextBox::BuildRegistry()
{
    const auto self = [](const AttributesHolder& h) -> const TextBox& { return AttributeRegistry::Cast<TextBox>(h); };
    const auto edit = [](AttributesHolder& h) -> TextBox& { return AttributeRegistry::Cast<TextBox>(h); };
    const auto editorColour = [&](int id) {
        // The returned accessors outlive this function inside the static registry, so they capture
        // the helpers and the colour id by copy.
        return MakeAccessor(
            AttributeKind::Colour, kUnsetColour,
            [self, id](const AttributesHolder& h) { return AttributeValue(self(h).mEditor.findColour(id)); },
            [edit, id](AttributesHolder& h, const AttributeValue& v) { edit(h).mEditor.setColour(id, v.ToColour()); });
    };
    AttributeRegistry r("textbox", SmartComponent::GetSmartComponentRegistry());
    // Reading and writing are not symmetric: the getter also needs the component to be enabled, so
    // a disabled box reads false even after true was written.
    r.Set("editable", MakeAccessor(
                          AttributeKind::Bool, false,
                          [self](const AttributesHolder& h) { return AttributeValue(self(h).IsEditable()); },
                          [edit](AttributesHolder& h, const AttributeValue& v) { edit(h).SetEditable(v.ToBool()); }));
    // The flag only: the editor keeps its scroll bars.
    r.AddBoolMember("show-scrollbar", &TextBox::mShowScrollbar, false);
    r.Set("highlight-color", editorColour(juce::TextEditor::highlightColourId));
    r.Set("highlighted-text-color", editorColour(juce::TextEditor::highlightedTextColourId));
    r.AddColourMember("focused-border-color", &TextBox::mFocusedBorderColour);
    r.Set("multiline", MakeAccessor(
                           AttributeKind::Bool, false,
                           [self](const AttributesHolder& h) { return AttributeValue(self(h).mEditor.isMultiLine()); },
                           [edit](AttributesHolder& h, const AttributeValue& v) {
                               edit(h).mEditor.setMultiLine(v.ToBool(), true);
                           }));
    r.Set("return-starts-new-line",
          MakeAccessor(
              AttributeKind::Bool, false,
              [self](const AttributesHolder& h) { return AttributeValue(self(h).mEditor.getReturnKeyStartsNewLine()); },
              [edit](AttributesHolder& h, const AttributeValue& v) {
                  edit(h).mEditor.setReturnKeyStartsNewLine(v.ToBool());
              }));
    r.AddBoolMember("immediate-text-update", &TextBox::mImmediateTextUpdate, true);
    r.Set("empty-text", MakeAccessor(
                            AttributeKind::String, std::string(),
                            [self](const AttributesHolder& h) { return AttributeValue::Reference(self(h).mEmptyText); },
                            [edit](AttributesHolder& h, const AttributeValue& v) { edit(h).SetEmptyText(v.ToString()); }));
    // A flag here, although the XML gives an integer: an offset of 5 reads as true, and writing
    // true stores 1.
    r.Set("discrete-offset",
          MakeAccessor(
              AttributeKind::Bool, false,
              [self](const AttributesHolder& h) { return AttributeValue(self(h).mDiscreteOffset != 0); },
              [edit](AttributesHolder& h, const AttributeValue& v) { edit(h).mDiscreteOffset = v.ToBool() ? 1 : 0; }));
    r.AddBoolMember("ellipsize", &TextBox::mEllipsize, false);
    return r;
}

} // namespace Velquin::JuceVelquinLib
