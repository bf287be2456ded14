/*
 * Lets a toggle button's text be edited in a box laid over it. Releasing the mouse on an editable
 * button opens the box, which is built on first use; Return passes the typed text through SetText,
 * while Escape and lost focus end the edit without taking it. The text has a stored form, possibly
 * shortened, and a whole form for callers, and GetText chooses between them from mSettingText and
 * mMaxDisplayChars. mStopping keeps StopEditing from being re-entered, and the JUCE callbacks run
 * inside Guarded so that a throw ends in the log.
 */
#include "jucevelquinlib/src/widgets/EditableButton.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The one product name too long for a pane's button, shown in its short form.
constexpr int kShortFormProduct = 15;
constexpr char kShortForm[] = "Halvenor C.";

const std::string& FullProductName()
{
    // Looked up on the first call and kept for the life of the program, so GetText can return it
    // by reference.
    static const std::string name = GetProductDisplayName(kShortFormProduct);
    return name;
}

} // namespace

EditableButton::EditableButton(const std::string& name, bool editable)
    : Button(name, true), MouseEnterGroup(this), mEditable(editable)
{
}

EditableButton::~EditableButton()
{
    // The box is a member and outlives this body, so the listener is taken off first; otherwise
    // the box's own teardown could call back into a button that is already being destroyed.
    if (mEditor != nullptr)
        mEditor->GetEditor().removeListener(this);
}

EditableButton* EditableButton::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::string label(node->name(), node->name_size());
    const bool editable = GetOptionalBoolAttribute(
        UIBuilderUtils::GetAttribute("editable", node, style), label, false);
    const bool respect = GetOptionalBoolAttribute(
        UIBuilderUtils::GetAttribute("respect-text-display", node, style),
        label, false);
    const ToggleAttribute toggles = GetToggleAttribute(node, context);
    // Held in a unique_ptr while the setters run, so a throw on the way frees the button;
    // release() then hands the raw pointer, and the ownership, to the caller.
    auto button = std::make_unique<EditableButton>(name, editable);
    SetToggleAttributes(button.get(), toggles);
    if (WantsIcon(node, context))
        button->SetTextAttributes(GetIconAttribute(node, context));
    button->mRespectTextDisplay = respect;
    // No box exists yet, so this only stores the limits; CreateEditor applies them later.
    button->SetEditRestrictions(kNameMaxLength, kNameCharacters);
    // The top byte is alpha, here 0, so the border is fully transparent.
    button->mBorderColour = juce::Colour(0x00FFFFFFu);
    return button.release();
}

// ---- Text ----

std::string EditableButton::Shorten(const std::string& text, int maxChars)
{
    const juce::String whole = juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
    const int length = whole.length(); // code points, not bytes
    if (maxChars <= 0 || length <= maxChars)
        return text;
    // With a limit of 10, "ABCDEFGHIJKLMNO" gives tail 4 and head 6, so "ABCDEF...LMNO"; a limit
    // of 3 gives tail 3 and head 0, so "...MNO". The dots are not counted: a shortened text is the
    // limit plus three characters long.
    const int tail = std::min(kShortenedTail, maxChars);
    const int head = std::max(0, maxChars - tail);
    return (whole.substring(0, head) + "..." + whole.substring(length - tail)).toStdString();
}

void EditableButton::SetText(const std::string& text)
{
    // While the base class stores the text, GetText must answer with the stored form, since
    // mFullText or the full product name would not match what is being set.
    mSettingText = true;
    std::string shown = text;
    if (mMaxDisplayChars <= 0)
    {
        // Only an exact match is replaced, and only without a display limit; GetText maps the
        // short form back.
        if (text == FullProductName())
            shown = kShortForm;
    }
    else
    {
        // Written only under a limit, so the limit has to be in place before the text is set for
        // GetText to return the whole of it.
        mFullText = text;
        shown = Shorten(text, mMaxDisplayChars);
    }
    try
    {
        SmartComponent::SetText(shown);
    }
    catch (...)
    {
        // Lowered on a throw too: left up, the flag would make GetText return the stored form from
        // then on.
        mSettingText = false;
        throw;
    }
    mSettingText = false;
}

const std::string& EditableButton::GetText() const
{
    if (mSettingText)
        return GetStoredText();
    if (mMaxDisplayChars > 0)
        return mFullText;
    if (GetStoredText() == kShortForm)
        return FullProductName();
    return GetStoredText();
}

const std::string& EditableButton::GetStoredText() const
{
    // The class is named explicitly because a plain GetText() would pick the override above, which
    // itself calls this method.
    return ADrawable::GetText();
}

// ---- Editing ----

void EditableButton::SetEditRestrictions(int maxLength, const std::string& characters)
{
    // Kept in members as well as passed on, so that a box created later gets the same limits.
    mEditMaxLength = maxLength;
    mEditCharacters = characters;
    if (mEditor != nullptr)
        mEditor->SetInputRestrictions(mEditMaxLength, mEditCharacters);
}

namespace {

// The editor's colours from the button's. The box takes the button's text colour as its own too: enabling
// the box recolours its editor with the box's own colours.
void ApplyEditorColours(const EditableButton& button, TextBoxWidget& box)
{
    box.SetForegroundColour(button.GetTextColour());
    juce::TextEditor& editor = box.GetEditor();
    const juce::Colour background = button.GetBackgroundColourOff();
    editor.setColour(juce::TextEditor::highlightColourId, background.withMultipliedAlpha(0.8f));
    editor.setColour(juce::TextEditor::highlightedTextColourId, background);
    editor.setColour(juce::CaretComponent::caretColourId, button.GetTextColourOff());
    editor.setColour(juce::TextEditor::backgroundColourId, background);
    editor.setColour(juce::TextEditor::textColourId, button.GetTextColour());
    editor.applyColourToAllText(button.GetTextColour());
}

} // namespace

// Does its work once and returns at once on later calls, so StartEditing can call it every time.
// The box starts disabled and hidden, which IsEditing reads as not editing.
void EditableButton::CreateEditor()
{
    if (mEditor != nullptr)
        return;
    mEditor = std::make_unique<TextBoxWidget>(getName().toStdString() + "_textEditor");
    mEditor->setEnabled(false);
    mEditor->setVisible(false);
    mEditor->SetFont(GetEffectiveFont());
    ApplyEditorColours(*this, *mEditor);
    mEditor->SetInputRestrictions(mEditMaxLength, mEditCharacters);
    mEditor->SetEditable(mEditable);
    // The child list does not own the box, mEditor does; addChildComponent also leaves it hidden.
    addChildComponent(mEditor.get());
    mEditor->GetEditor().addListener(this);
    UpdateChildrenBounds();
}

void EditableButton::SetEditable(bool editable)
{
    if (mEditor != nullptr)
    {
        if (!editable)
        {
            // Has to come before StopEditing, which empties the box.
            mEditor->CommitEditorText();
            mEditor->SetEditMode(false);
        }
        mEditor->GetEditor().setEnabled(editable);
    }
    if (!editable && mEditor != nullptr && mEditor->isVisible())
        StopEditing();
    mEditable = editable;
}

bool EditableButton::IsEditing() const
{
    // The box's visible flag is the whole editing state: there is no separate member to keep in
    // step with it.
    return mEditor != nullptr && mEditor->isVisible();
}

void EditableButton::StartEditing()
{
    // Hides the button's own text while the box is over it; StopEditing shows it again.
    if (!mRespectTextDisplay)
        mTextDisplayed = false;
    CreateEditor();
    mEditor->setEnabled(true);
    // Enabling gave the editor the box's own background and colours; the button's are the ones shown.
    ApplyEditorColours(*this, *mEditor);
    mEditor->setVisible(true);
    // The text start is a fraction of the width: 0.25 on a button 200 wide puts the box at 50 and
    // makes it 150 wide, up to the right edge.
    const int left = static_cast<int>((mTextBox[0] + mRelX) * static_cast<float>(getWidth()));
    mEditor->setBounds(left, 0, std::max(0, getWidth() - left), getHeight());
    mEditor->SetEditMode(true);
    repaint();
}

void EditableButton::StopEditing()
{
    // Hiding or disabling the box can take its focus, and the focus-lost callback would otherwise
    // start a second stop inside this one.
    if (mStopping)
        return;
    mStopping = true;
    // When text display is respected, the flag stays as the edit found it. If the text is not
    // displayed, the stored text is cleared through the base class, which leaves mFullText
    // untouched.
    if (!mRespectTextDisplay)
        mTextDisplayed = true;
    else if (!mTextDisplayed)
        SmartComponent::SetText(std::string());
    if (mEditor != nullptr)
    {
        mEditor->setEnabled(false);
        mEditor->setVisible(false);
        mEditor->SetText(std::string());
        mEditor->GetEditor().setCaretPosition(0);
        mEditor->SetEditMode(false);
    }
    mStopping = false;
    UpdateChildrenBounds();
    repaint();
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    Guarded("Return", [&] {
        if (mStopping || !IsEditing())
            return;
        // Copied out first because StopEditing empties the editor.
        const std::string typed = editor.getText().toStdString();
        // Listeners run by the calls below may delete the button; the checker tells whether it
        // still exists before another member is touched.
        const juce::Component::BailOutChecker alive(this);
        SetText(typed);
        StopEditing();
        if (!alive.shouldBailOut())
            SetToggleState(mToggleAfterEdit);
    });
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CancelEdit("Escape");
}

void EditableButton::textEditorFocusLost(juce::TextEditor&)
{
    CancelEdit("focus lost");
}

// A cancelled rename keeps the name: only the edit goes.
void EditableButton::CancelEdit(const char* why)
{
    Guarded(why, [&] {
        // After Return the hidden box may still report lost focus. By then mStopping is set or the
        // box is no longer visible, so the accepted name is not followed by a cancel.
        if (mStopping || !IsEditing())
            return;
        const juce::Component::BailOutChecker alive(this);
        StopEditing();
        if (!alive.shouldBailOut())
            SetToggleState(false);
    });
}

// ---- Mouse ----

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    Guarded("mouseUp", [&] {
        const juce::Component::BailOutChecker alive(this);
        // The base handler comes first and may run click handlers that delete the button, hence
        // the check before any member is read.
        Button::mouseUp(event);
        if (!alive.shouldBailOut() && mEditable && isEnabled())
            StartEditing();
    });
}

void EditableButton::mouseExit(const juce::MouseEvent& event)
{
    Guarded("mouseExit", [&] {
        const juce::Component::BailOutChecker alive(this);
        Button::mouseExit(event);
        // Moving onto a child leaves the group hovered: the state's colour comes back.
        if (!alive.shouldBailOut() && IsMouseInsideGroup())
        {
            ReapplyStateColours();
            repaint();
        }
    });
}

void EditableButton::ReapplyStateColours()
{
    // Passes the current state back in, so the state itself does not change and only its look is
    // applied again.
    SetToggleState(GetToggleState(), false);
}

void EditableButton::SetHoverChildrenVisible(bool visible)
{
    for (juce::Component* child : {mHoverChild1.get(), mHoverChild2.get()})
        if (child != nullptr)
            child->setVisible(visible);
}

void EditableButton::OnGroupMouseEnter(const juce::MouseEvent& event)
{
    Guarded("group enter", [&] {
        if (mHoverChild1 != nullptr || mHoverChild2 != nullptr)
        {
            // A button that is on keeps its "on" background under the mouse; only one that is off
            // takes the hover colour. Without hover children this background is not set here.
            mBackgroundColour = GetToggleState() ? GetBackgroundColourOn() : GetHoverColour();
            SetHoverChildrenVisible(true);
            repaint();
        }
        SmartComponent::mouseEnter(event);
    });
}

void EditableButton::OnGroupMouseExit(const juce::MouseEvent& event)
{
    Guarded("group exit", [&] {
        if (mHoverChild1 != nullptr || mHoverChild2 != nullptr)
        {
            mBackgroundColour = GetToggleState() ? GetBackgroundColourOn() : GetBackgroundColourOff();
            SetHoverChildrenVisible(false);
        }
        ReapplyStateColours();
        repaint();
        SmartComponent::mouseExit(event);
    });
}

// The callable runs before this returns, so the lambdas may capture their caller's locals by
// reference. The second handler also catches what does not derive from std::exception, so nothing
// thrown by the callable reaches JUCE.
void EditableButton::Guarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "EditableButton " + getName().toStdString() + " " + what + ": " + e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "EditableButton " + getName().toStdString() + " " + what + ": unknown error");
    }
}

// ---- Layout ----

void EditableButton::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    UpdateChildrenBounds();
}

void EditableButton::UpdateChildrenBounds()
{
    Button::UpdateChildrenBounds();
    UpdateTextLayout();
    const int height = getHeight();
    const int width = getWidth();
    // A height of 40 gives a child size d of 30 and a margin e of 5, which centres the child
    // vertically.
    const int d = mChildSize == -1 ? height * 3 / 4 : mChildSize;
    const int e = std::max(0, (height - d) / 2);
    const float parentWidth = static_cast<float>(width);
    int t = static_cast<int>((mTextBox[0] + mRelX) * parentWidth);
    if (mLeftChild != nullptr)
    {
        mLeftChild->setBounds(mLeftChildX == -1 ? e / 2 : mLeftChildX, e, d, d);
        // With those numbers the automatic left child sits at x 2 and the text starts at 35. A
        // fixed mLeftChildX leaves the text start where it was.
        if (mLeftChildX == -1)
            t = d + e;
        // Stored back as a fraction with mRelX taken off, because readers add mRelX again; the
        // test avoids dividing by a zero width.
        mTextBox[0] = (parentWidth > 0.0f ? static_cast<float>(t) / parentWidth : static_cast<float>(t)) - mRelX;
    }
    if (mEditor != nullptr)
        mEditor->setBounds(t, 0, std::max(0, width - t), height);
    // On a width of 200 with d 30 and e 5, the first child lands at 162 and the second to its left
    // at 124.
    if (mHoverChild1 != nullptr)
        mHoverChild1->setBounds(static_cast<int>(width - e - 1.1 * d), e, d, d);
    if (mHoverChild2 != nullptr)
        mHoverChild2->setBounds(static_cast<int>(width - 2 * e - 2.2 * d), e, d, d);
    if (mWideChild != nullptr)
    {
        const int h = mWideChildHeight == -1 ? d : mWideChildHeight;
        // Half the leftover height, so the child is centred; it is twice as wide as high. With h
        // 30 and l 5 on a width of 200 it starts at 60 and is 60 wide.
        const int l = (height - h) / 2;
        mWideChild->setBounds(width - 4 * (h + l), l, 2 * h, h);
    }
    repaint();
}

void EditableButton::SetupChildButton(Button* child, const std::string& text, const std::string& secondText)
{
    if (child == nullptr)
        return;
    TextAttribute icon = GetIcon();
    // Works on a copy, so this button's own icon keeps its size.
    icon.iconSizeRatio *= 0.24f;
    icon.iconSizeRead *= 0.24f;
    if (icon.isIcon)
        child->SetTextAttributes(icon);
    child->SetFont(GetEffectiveFont());
    child->SetText(text);
    ToggleAttribute look;
    look.textOn = secondText;
    look.textColourOn = GetTextColourOn();
    look.textColourHover = GetTextColourOn();
    // Transparent backgrounds let this button's own background show through the child in each of
    // these states.
    look.backgroundColourOn = juce::Colours::transparentBlack;
    look.hoverColourOn = juce::Colours::transparentBlack;
    SetToggleAttributes(child, look);
    child->SetForegroundColour(GetTextColourHover());
    child->SetHoverColour(juce::Colours::transparentBlack);
    // Ownership stays with the caller. The child becomes visible here, so one meant for hovering
    // shows until SetHoverChildrenVisible hides it.
    addAndMakeVisible(child);
    repaint();
}

} // namespace Velquin::JuceVelquinLib
