#pragma once
// The envelope panel manager's scheme with two panels, chosen by whether the selected envelope's
// parameter is above 0, and up to two preset components that follow them.
// Thread: message.
#include "jucevelquinlib/src/actions/EnvelopePanelManager.h"

namespace Velquin::JuceVelquinLib {

class MsegPanelManager : public EnvelopePanelManager
{
public:
    // An "msegpanelmanager" node. Throws CException.
    static std::unique_ptr<MsegPanelManager> Create(XmlNode* node, const std::string& name,
                                                    DeclarativeUI::XmlBuildContext& context);

    MsegPanelManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::int32_t>& ids, int nbEnvs);

    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void ShowPanel(int index) override;

protected:
    void ChoosePanel(DeclarativeUI::IParameterController& parameter) override;

private:
    std::vector<DeclarativeUI::SmartComponent*> mPresets;
};

} // namespace Velquin::JuceVelquinLib
