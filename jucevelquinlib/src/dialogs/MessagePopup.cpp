/*
 * Finds the parts of a message box among its children by name, fills them and sizes the popup to
 * its text. Loading looks the parts up, records the height around the message and ends in Reset,
 * which puts the popup in its default state; callers then go through Reset, the setters and Show.
 * Each new message runs through ResizeToFitMessage, which relies on that recorded height. A click
 * runs the button's callback, then the check box's, and then hides the popup unless Reset ran in
 * between. Callbacks and resizing can delete the popup, so both paths check that it is still alive
 * before touching members again.
 */
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
constexpr char kPopupName[] = "MessagePopup";
// One past the last button index (0 to 2), so a check box can list an outside click beside the
// buttons.
constexpr int kOutsideClick = 3;
} // namespace

// The node may be null, in which case the parent is darkened. The caller receives a raw pointer to
// a new object that nothing here keeps hold of.
MessagePopup* MessagePopup::Create(XmlNode* node, const std::string& name)
{
    bool darkening = true;
    if (node != nullptr)
        if (const XmlAttribute* attribute = node->first_attribute("darkening-parent"))
            darkening = GetBoolAttribute(attribute, name);
    return new MessagePopup(name, darkening);
}

MessagePopup::MessagePopup(const std::string& name, bool darkeningParent)
    : ATopLevelComponent(name, true, false, darkeningParent, true, true)
{
    // The last occurrence counts, and everything before it becomes the prefix, space included:
    // "Main MessagePopup" gives "Main ", and the title child is then looked up as "Main
    // MessagePopup Title".
    const std::size_t at = name.rfind(kPopupName);
    if (at == std::string::npos)
        VTHROW(std::string("Popup title must have the format \"<some optional string> ") + kPopupName + "\"");
    mPrefix = name.substr(0, at);
}

// A button that is still alive would otherwise keep the destroyed popup as its listener. Entries
// of buttons destroyed earlier are already null.
MessagePopup::~MessagePopup()
{
    for (ButtonEntry& entry : mButtons)
        if (entry.button != nullptr)
            entry.button->RemoveListener(this);
}

Button* MessagePopup::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(mButtons.size()) ? mButtons[static_cast<std::size_t>(index)].button
                                                                    : nullptr;
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // The prefix keeps its own trailing space, so a space is added before the suffix alone.
    const auto child = [this](const std::string& suffix) {
        return GetChildByName(mPrefix + kPopupName + " " + suffix, true);
    };
    mTitle = dynamic_cast<Button*>(child("Title"));
    mMessage = child("Message");
    if (mTitle == nullptr || mMessage == nullptr)
        VTHROW("Missing mandatory button in MessagePopup");
    mSeparator = child("Separator");
    // Everything in the popup's height that isn't message: a popup 200 high with a message 80 high
    // gives 120. It must be known before Reset below, whose SetMessage resizes the popup from it.
    mChromeHeight = getHeight() - mMessage->getHeight();
    mCheckbox = dynamic_cast<Button*>(child("Checkbox"));
    mCheckboxText = child("Checkbox Text");
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        // Names count from 1 while indices count from 0, so index 0 is "Buttons 1". A missing
        // button stays null and is skipped everywhere.
        mButtons[i].button = dynamic_cast<Button*>(child("Buttons " + FormatNumber(static_cast<double>(i + 1), NumberFormat::kFixed, 0)));
        if (mButtons[i].button != nullptr)
            mButtons[i].button->AddListener(this);
    }
    Reset();
}

void MessagePopup::Reset()
{
    // Lets a click handler notice that a callback refilled the popup. SetTitle, SetMessage and
    // SetButton on their own don't count as a refill.
    ++mResets;
    if (mTitle != nullptr)
    {
        mTitle->SetText("Info");
        mTitle->SetIconGlyph(kTitleGlyph);
        mTitle->repaint();
    }
    if (mMessage != nullptr)
        SetMessage(std::string());
    const auto nothing = [] { return true; };
    SetButton(0, "Ok", nothing, true);
    SetButton(1, std::string(), nothing, true);
    SetButton(2, std::string(), nothing, true);
    mCheckboxInUse = false;
    if (mCheckbox != nullptr)
        mCheckbox->setVisible(false);
    if (mCheckboxText != nullptr)
    {
        mCheckboxText->setVisible(false);
        mCheckboxText->SetText(std::string());
    }
    mCheckboxCallback = nothing;
    mCheckboxButtons.clear();
    mKeepOpenOnOutsideClick = false;
    // SetButton has just called Show on every button, so this has to come after it. The first
    // button present stays shown and the rest are hidden.
    bool first = true;
    for (ButtonEntry& entry : mButtons)
    {
        if (entry.button == nullptr)
            continue;
        if (!first)
            entry.button->Hide(std::string());
        first = false;
    }
}

void MessagePopup::SetTitle(const std::string& text)
{
    if (mTitle != nullptr)
    {
        mTitle->SetText(text);
        mTitle->repaint();
    }
}

void MessagePopup::SetMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    mMessage->SetAttribute("text-multiline", true);
    mMessage->SetAttribute("text-fitted", false);
    mMessage->SetText(text);
    mMessage->repaint();
    // Runs last, once the multi-line attributes and the text are in place on the message child.
    ResizeToFitMessage(text);
}

void MessagePopup::SetButton(int index, const std::string& text, Callback callback, bool visible)
{
    if (index < 0 || index >= static_cast<int>(mButtons.size()))
    {
        VLOG(LogChannel::kGui, CLog::kError, "SetButton: no button ", index, " in ", getName());
        return;
    }
    ButtonEntry& entry = mButtons[static_cast<std::size_t>(index)];
    if (entry.button == nullptr)
        return;
    entry.button->SetText(text);
    // Show comes first so that the visible argument has the last word.
    entry.button->Show(std::string());
    entry.button->setVisible(visible);
    entry.callback = std::move(callback);
    entry.closes = true;
}

// The indices are those reported on a click, 0 to 2 or 3 for outside. Reset drops the whole setup,
// so this has to be called after Reset.
void MessagePopup::SetCheckbox(const std::string& text, Callback callback, std::vector<std::int32_t> buttonIndices)
{
    if (mCheckbox == nullptr || mCheckboxText == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "Trying to use a checkbox in a popup that does not have it.");
        return;
    }
    mCheckboxInUse = true;
    mCheckboxText->SetText(text);
    mCheckboxCallback = std::move(callback);
    mCheckboxButtons = std::move(buttonIndices);
    mCheckbox->setVisible(true);
    mCheckboxText->setVisible(true);
    mCheckbox->SetToggleState(false);
}

float MessagePopup::MeasureTextHeight(const std::string& text) const
{
    if (mMessage == nullptr || text.empty())
        return 0.0f;
    const juce::Font font = mMessage->GetEffectiveFont();
    const int justification = mMessage->GetAttribute("text-justify").ToInt();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f,
                            static_cast<float>(mMessage->getWidth()), juce::Justification(justification));
    juce::Rectangle<float> area;
    bool any = false;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const juce::PositionedGlyph& glyph = glyphs.getGlyph(i);
        // Each box spans the font's full height from its ascent, not the glyph's ink, so a line of
        // low letters measures as tall as a line of capitals.
        const juce::Rectangle<float> box(glyph.getLeft(), glyph.getBaselineY() - font.getAscent(), glyph.getRight() - glyph.getLeft(),
                                         font.getHeight());
        area = any ? area.getUnion(box) : box;
        any = true;
    }
    return any ? area.getHeight() : 0.0f;
}

void MessagePopup::ResizeToFitMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    // While this is set UpdateChildrenBounds returns at once, so a layout pass during the resize
    // can't replace mChromeHeight with a half-finished value.
    mResizing = true;
    const float needed = MeasureTextHeight(text);
    // The text gets 15% of the surrounding height as spare room. With 120 around it and text
    // needing 50, the message becomes 18 + 50 = 68 high and the popup 120 + 68 = 188. An empty
    // text still leaves the 18.
    const int messageHeight = static_cast<int>(static_cast<float>(mChromeHeight) * 0.15f + needed);
    const juce::Font font = mMessage->GetEffectiveFont();
    mMessage->SetHeight(messageHeight);
    mMessage->SetFont(font); // the text keeps its size although the child's height changed
    // The buttons and the check box's row keep their distance from the bottom edge: a longer message would
    // otherwise run under the check box.
    std::array<SmartComponent*, 5> bottomParts{};
    std::array<int, 5> fromBottom{};
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        bottomParts[i] = mButtons[i].button;
    bottomParts[3] = mCheckbox;
    bottomParts[4] = mCheckboxText;
    // Distances must be taken before setSize, while getHeight() is still the old height. A button
    // at y 160 in a popup 200 high is 40 from the bottom and lands at 148 when the popup shrinks
    // to 188.
    for (std::size_t i = 0; i < bottomParts.size(); ++i)
        if (bottomParts[i] != nullptr)
            fromBottom[i] = getHeight() - bottomParts[i]->getY();
    // setSize notifies listeners, which may delete the popup; after that not even mResizing may be
    // written.
    const juce::Component::BailOutChecker alive(this);
    setSize(getWidth(), mChromeHeight + messageHeight);
    if (alive.shouldBailOut())
        return;
    UpdateRelativeBoundsInParent();
    UpdateDrawablesSize();
    for (SmartComponent* part : {static_cast<SmartComponent*>(mTitle), mSeparator, mMessage})
        if (part != nullptr)
            part->UpdateRelativeBoundsInParent();
    for (std::size_t i = 0; i < bottomParts.size(); ++i)
        if (SmartComponent* part = bottomParts[i])
        {
            part->setTopLeftPosition(part->getX(), getHeight() - fromBottom[i]);
            part->UpdateRelativeBoundsInParent();
        }
    // Stores the new height-to-width ratio; the check avoids dividing by a zero width.
    if (getWidth() != 0)
        SetRatio(static_cast<float>(getHeight()) / static_cast<float>(getWidth()));
    mResizing = false;
    repaint();
}

void MessagePopup::UpdateChildrenBounds()
{
    if (mResizing)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    // An ordinary layout pass may change the heights of popup and message, so the surrounding
    // height is taken again for the next message.
    mChromeHeight = getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
}

void MessagePopup::ShowError(const std::string& title, const std::string& message)
{
    // Has to come first, as it restores the default title and shows button 0 again. It also clears
    // mKeepOpenOnOutsideClick, so the error can be dismissed by a click outside although its
    // button is hidden.
    Reset();
    SetTitle(title);
    SetMessage(message);
    if (Button* ok = GetButton(0))
        ok->setVisible(false);
    Show(std::string());
}

void MessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Holds for a click that matches no button; a matching button replaces it with its own closes
    // flag.
    bool close = !mKeepOpenOnOutsideClick;
    int clicked = kOutsideClick;
    const std::uint64_t resets = mResets;
    const juce::Component::BailOutChecker alive(this);
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        ButtonEntry& entry = mButtons[i];
        if (entry.button == nullptr || entry.button != component)
            continue;
        // Read before the callback runs, since the callback may set this entry again. The
        // callback's bool result is not used.
        close = entry.closes;
        clicked = static_cast<int>(i);
        const Callback callback = entry.callback; // the callback may set the buttons again
        if (callback)
            callback();
        break;
    }
    if (alive.shouldBailOut())
        return;
    // Evaluated after the button's callback, so a callback that called Reset has switched the
    // check box off and its callback is skipped.
    if (mCheckboxInUse && mCheckbox != nullptr && mCheckbox->GetToggleState()
        && std::find(mCheckboxButtons.begin(), mCheckboxButtons.end(), clicked) != mCheckboxButtons.end())
    {
        const Callback callback = mCheckboxCallback;
        if (callback)
            callback();
        if (alive.shouldBailOut())
            return;
    }
    // A callback that filled the popup again wants it seen.
    if (close && resets == mResets)
        Hide(std::string());
}

// Clearing the entry keeps the destructor, GetButton and later setters from using a dead button.
void MessagePopup::onSmartComponentDestroyed(SmartComponent* component)
{
    for (ButtonEntry& entry : mButtons)
        if (entry.button == component)
            entry.button = nullptr;
}

} // namespace Velquin::JuceVelquinLib
