#pragma once
// A search field: a text box that reports its text some time after the user stops typing, through
// "SearchChanged" (no argument) and then "SearchChangedString" (the text). The slot "ClearSearchBar"
// empties it. Accepts at most 32 characters of the limited set.
// Thread: message.
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class SmartSearchBar : public TextBox, public juce::Timer, public juce::KeyListener
{
public:
    static constexpr std::int32_t kDefaultRefreshDelay = 250; // ms
    static constexpr int kMaxLength = 32;

    SmartSearchBar(const std::string& name, const TextBoxAttributes& attributes);
    ~SmartSearchBar() override;

    // "smartsearchbar": the text-box attributes and "refresh-delay" (ms).
    static SmartSearchBar* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void SetRefreshDelay(std::int32_t milliseconds) { mRefreshDelay = milliseconds; }
    std::int32_t GetRefreshDelay() const { return mRefreshDelay; }

    // Every change postpones the signals by the refresh delay.
    void NotifyTextChanged() override;
    // Emits both signals with the current text.
    void timerCallback() override;
    // Keys of the editor before it handles them; the plain bar consumes none.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using TextBox::keyPressed;

protected:
    void RestartTimer();
    // Reads "refresh-delay" into the bar.
    static void ReadRefreshDelay(const XmlNode* node, SmartSearchBar& bar, DeclarativeUI::XmlBuildContext& context);

private:
    std::int32_t mRefreshDelay = kDefaultRefreshDelay;
    boost::signals2::signal<void()> mSearchChanged;
    boost::signals2::signal<void(const std::string&)> mSearchChangedString;
};

} // namespace Velquin::JuceVelquinLib
