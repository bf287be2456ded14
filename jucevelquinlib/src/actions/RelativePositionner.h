#pragma once
// Keeps one component above, below, left or right of a reference, by the first rule whose condition
// component is visible; on the slot "reposition", when a reference or condition moves or shows, and once the
// GUI is built. Stopped for good once a listened component goes. A rule without a reference never applies.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct RepositionRule
{
    DeclarativeUI::SmartComponent* reference = nullptr;
    std::int32_t direction = 0; // top, bottom, left, right
    float offset = 0.0f;
    bool adaptSize = false;
    bool adaptVisibility = true;
    DeclarativeUI::SmartComponent* condition = nullptr;
};

class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    // Throws CException for a missing or unknown component, an unknown direction, a bad flag and positioning
    // attributes without a reference.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);
    static RepositionRule GetInfo(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    RelativePositionner(const std::string& name, DeclarativeUI::SmartComponent* target, std::vector<RepositionRule> rules);

    void Reposition();
    bool ApplyRule(const RepositionRule& rule);
    bool IsStopped() const { return mStopped; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent*, bool) override { Reposition(); }
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override { Reposition(); }

private:
    DeclarativeUI::SmartComponent* mTarget;
    std::vector<RepositionRule> mRules;
    bool mStopped = false;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
