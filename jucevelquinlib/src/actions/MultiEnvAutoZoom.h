#pragma once
// "multienvautozoom": answers "LastPtPositionAsked" by emitting on "SendLastPtPosition" the largest
// fraction of their width that its envelope editors' contents reach (0.0 without editors). An editor that
// goes is dropped from the list.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
class SmartComponent;
}

class MultiEnvAutoZoom : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots
{
public:
    // Throws CException for a child that is not a "comp" with a "name", a component not found or one that
    // is no point owner.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    explicit MultiEnvAutoZoom(const std::string& name);

    // `component` must also be the point owner.
    void AddEditor(DeclarativeUI::SmartComponent* component);
    std::size_t GetEditorCount() const { return mEditors.size(); }
    void SendLastPointPosition();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    boost::signals2::signal<void(double)> mSendLastPtPosition;
    std::vector<DeclarativeUI::SmartComponent*> mEditors;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
