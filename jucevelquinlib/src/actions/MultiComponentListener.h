#pragma once
// Watches the visibility of a list of components and emits "sendfirstvisible" (int) with the position of
// the first whose own visible flag is set, whenever one of them is shown or hidden. Once any of them goes it
// empties its list, leaves the others and emits nothing more.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class MultiComponentListener : public DeclarativeUI::ISmartComponentListener,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::Slots
{
public:
    // Throws CException for an unknown child or component, a child without title and an override of an
    // undefined alias.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    explicit MultiComponentListener(const std::string& name);

    void AddComponent(DeclarativeUI::SmartComponent* component);
    const std::vector<DeclarativeUI::SmartComponent*>& GetComponents() const { return mComponents; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    boost::signals2::signal<void(int)> mFirstVisible;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
