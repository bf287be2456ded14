/*
 * Turns a burst of edits into one late report: an edit restarts the timer, and the tick that
 * follows stops it and emits the two signals in turn. Clearing through the slot takes the same
 * path, so listeners hear of it after the delay too. The bar also listens to the editor's keys
 * from construction to destruction.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBar.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

SmartSearchBar::SmartSearchBar(const std::string& name, const TextBoxAttributes& attributes)
    : TextBox(name, attributes)
{
    RegisterSignal<void()>("SearchChanged", &mSearchChanged);
    RegisterSignal<void(const std::string&)>("SearchChangedString", &mSearchChangedString);
    RegisterSlot<void()>("ClearSearchBar", [this] {
        SetTextAndResetCaret(std::string());
        // Started here directly, so the report doesn't depend on the text change being notified.
        RestartTimer();
    });
    GetEditor().addKeyListener(this);
    SetInputRestrictions(kMaxLength, kLimitedCharacters);
    // The field takes its skin's colour and corners, not the editor's black.
    SetOwnBackground(true);
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer();
    // The editor keeps a plain pointer to its listener, which has to go before the bar does.
    GetEditor().removeKeyListener(this);
}

void SmartSearchBar::ReadRefreshDelay(const XmlNode* node, SmartSearchBar& bar, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    bar.SetRefreshDelay(
        UIBuilderUtils::GetOptionalIntAttribute("refresh-delay", node, style, kDefaultRefreshDelay, context));
}

SmartSearchBar* SmartSearchBar::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // The unique_ptr frees the bar if reading the delay throws; on success the caller takes over
    // the raw pointer.
    auto bar = std::make_unique<SmartSearchBar>(name, GetTextBoxAttribute(node, name, context));
    ReadRefreshDelay(node, *bar, context);
    return bar.release();
}

void SmartSearchBar::RestartTimer()
{
    stopTimer();
    startTimer(mRefreshDelay);
}

void SmartSearchBar::NotifyTextChanged()
{
    RestartTimer();
}

void SmartSearchBar::timerCallback()
{
    // A JUCE timer repeats, so without this the signals would come again after each further delay.
    stopTimer();
    // A slot of the first signal may delete the bar; the second signal and its text are then
    // skipped.
    const juce::Component::BailOutChecker alive(this);
    mSearchChanged();
    if (!alive.shouldBailOut())
        mSearchChangedString(TextBox::GetText());
}

bool SmartSearchBar::keyPressed(const juce::KeyPress&, juce::Component*)
{
    return false;
}

} // namespace Velquin::JuceVelquinLib
