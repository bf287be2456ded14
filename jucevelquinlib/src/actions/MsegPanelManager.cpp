#include "jucevelquinlib/src/actions/MsegPanelManager.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

std::unique_ptr<MsegPanelManager> MsegPanelManager::Create(XmlNode* node, const std::string& name,
                                                           DeclarativeUI::XmlBuildContext& context)
{
    const std::vector<std::int32_t> ids = BoundParameterIds(node, name, context);
    const int nbEnvs = ActionXml::LeadingInt(ActionXml::Text(node, "nb-envs"));
    if (static_cast<std::int64_t>(ids.size()) != static_cast<std::int64_t>(nbEnvs) + 1)
        VTHROW("[Envelope Panel Manager] Wrong number of parameters, expected : " + ActionXml::IntText(nbEnvs + 1LL)
               + ", actual : " + ActionXml::IntText(static_cast<std::int64_t>(ids.size())));
    auto manager = std::make_unique<MsegPanelManager>(name, context.mBuilder, ids, nbEnvs);
    manager->ReadPanels(node, "panel", manager->mPanels, "[Mseg Panel Manager]",
                        "[Envelope Panel Manager] Trying to have more than 2 panels.", context);
    manager->ReadPanels(node, "presets", manager->mPresets, "[Mseg Panel Manager]",
                        "[Envelope Panel Manager] Trying to have more than 2 presets.", context);
    return manager;
}

MsegPanelManager::MsegPanelManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::int32_t>& ids, int nbEnvs)
    : EnvelopePanelManager(name, generator, ids, nbEnvs, 2)
{
}

void MsegPanelManager::onSmartComponentDestroyed(SmartComponent* component)
{
    EnvelopePanelManager::onSmartComponentDestroyed(component);
    std::replace(mPresets.begin(), mPresets.end(), component, static_cast<SmartComponent*>(nullptr));
}

void MsegPanelManager::ChoosePanel(DeclarativeUI::IParameterController& parameter)
{
    ShowPanel(parameter.GetValue() > 0.0f ? 1 : 0);
}

void MsegPanelManager::ShowPanel(int index)
{
    if (mPanels.size() != 2)
        return;
    for (std::size_t i = 0; i < 2; ++i)
    {
        const bool open = static_cast<int>(i) == index;
        OpenOrClose(mPanels[i], open);
        if (i < mPresets.size())
            OpenOrClose(mPresets[i], open);
    }
    mShownPanel = index;
}

} // namespace Velquin::JuceVelquinLib
