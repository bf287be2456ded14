#pragma once
// Shows one of three panels: a selector parameter picks one of "nb-env" envelopes, and the selected
// envelope's own discrete parameter picks the panel (selector index 0: the selector's own index). With
// fewer than three panels it shows and hides nothing. A selector index past the envelopes, logged on
// "gui", changes nothing. A panel that goes is forgotten.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

// The ids of a node's parameter attributes: its multiple parameters, else its "param", else none.
std::vector<std::int32_t> BoundParameterIds(XmlNode* node, const std::string& name,
                                            DeclarativeUI::XmlBuildContext& context);

class EnvelopePanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    // An "envelopepanelmanager" node. Throws CException.
    static std::unique_ptr<EnvelopePanelManager> Create(XmlNode* node, const std::string& name,
                                                        DeclarativeUI::XmlBuildContext& context);

    // `ids` holds the selector then one parameter per envelope (nbEnv + 1 ids).
    EnvelopePanelManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::int32_t>& ids, int nbEnv, std::size_t maxPanels = 3);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    virtual void ShowPanel(int index);

    int GetSelectedEnvelope() const { return mSelectedEnvelope; }
    int GetShownPanel() const { return mShownPanel; }

protected:
    // Appends the panels of the node's `tag` children to `list`, named by "name" below the root.
    void ReadPanels(XmlNode* node, const char* tag, std::vector<DeclarativeUI::SmartComponent*>& list,
                    const std::string& prefix, const std::string& tooMany, DeclarativeUI::XmlBuildContext& context);
    // The panel chosen by the envelope's (or selector's) parameter.
    virtual void ChoosePanel(DeclarativeUI::IParameterController& parameter);
    static void OpenOrClose(DeclarativeUI::SmartComponent* component, bool open);

    std::vector<std::int32_t> mParamIds;
    int mNbEnv;
    int mSelectedEnvelope = 0;
    int mShownPanel = 0;
    std::size_t mMaxPanels;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
