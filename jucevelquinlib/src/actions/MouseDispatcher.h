#pragma once
// Turns one component, the mask, into a relay: its presses, releases and drags are replayed on target
// components, each taking the right-button or the left-button events; after each relayed drag the mask
// comes back to the front. It listens to the mask and the targets: a target that goes is forgotten, the
// mask going ends the relay, and it leaves every component still alive when it goes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    struct MouseDispatchTarget
    {
        DeclarativeUI::SmartComponent* component = nullptr;
        std::int32_t buttonKind = 1; // 0 right, 1 left
    };

    // Throws CException for a missing or unknown mask, an unknown child, or a target without title,
    // event type or component.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);
    static void GetDispatcherTargets(XmlNode* node, DeclarativeUI::XmlBuildContext& context, MouseDispatcher& dispatcher);

    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);

    void AddTarget(DeclarativeUI::SmartComponent* component, std::int32_t buttonKind);
    const std::vector<MouseDispatchTarget>& GetTargets() const { return mTargets; }
    DeclarativeUI::SmartComponent* GetMask() const { return mMask; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    enum class Relay
    {
        Down,
        Up,
        Drag
    };
    void RelayEvent(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event, Relay relay);

    DeclarativeUI::SmartComponent* mMask;
    std::vector<MouseDispatchTarget> mTargets;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
