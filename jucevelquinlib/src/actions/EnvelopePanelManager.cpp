/*
 * Maps parameter changes to the one panel that should be open. Create checks the parameter count,
 * builds the manager and resolves the panels by name. After that UpdateViewFromModel is the single
 * entry: a selector change records the selected envelope and reads that envelope's parameter,
 * while a change of an envelope parameter counts only if that envelope is selected. Both paths end
 * in ChoosePanel and ShowPanel, which are virtual so that a derived class can choose or show
 * differently.
 */
#include "jucevelquinlib/src/actions/EnvelopePanelManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

// The single id is used only when its attribute is present, so a node without parameters yields an
// empty list rather than a meaningless id. Callers rely on this to count parameters.
std::vector<std::int32_t> BoundParameterIds(XmlNode* node, const std::string& name,
                                            DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes parameters(node, name, context);
    if (!parameters.ids.empty())
        return parameters.ids;
    if (node->first_attribute(DeclarativeUI::kParamAttribute) != nullptr)
        return {parameters.id};
    return {};
}

std::unique_ptr<EnvelopePanelManager> EnvelopePanelManager::Create(XmlNode* node, const std::string& name,
                                                                   DeclarativeUI::XmlBuildContext& context)
{
    const std::vector<std::int32_t> ids = BoundParameterIds(node, name, context);
    const int nbEnv = ActionXml::LeadingInt(ActionXml::Text(node, "nb-env"));
    // One id for the selector plus one per envelope: nb-env 3 needs 4 ids. The sum is done in 64
    // bits so that a huge nb-env cannot overflow.
    if (static_cast<std::int64_t>(ids.size()) != static_cast<std::int64_t>(nbEnv) + 1)
        VTHROW("[Envelope Panel Manager] Wrong number of parameters, expected : " + ActionXml::IntText(nbEnv + 1LL)
               + ", actual : " + ActionXml::IntText(static_cast<std::int64_t>(ids.size())));
    auto manager = std::make_unique<EnvelopePanelManager>(name, context.mBuilder, ids, nbEnv);
    manager->ReadPanels(node, "panel", manager->mPanels, "[Env Panel Manager]",
                        "[Envelope Panel Manager] Trying to have more than 3 panels.", context);
    return manager;
}

EnvelopePanelManager::EnvelopePanelManager(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<std::int32_t>& ids, int nbEnv, std::size_t maxPanels)
    : IViewControlled(generator, ids, nullptr),
      ISmartComponentListener(name),
      mParamIds(ids),
      mNbEnv(nbEnv),
      mMaxPanels(maxPanels)
{
}

void EnvelopePanelManager::ReadPanels(XmlNode* node, const char* tag, std::vector<SmartComponent*>& list,
                                      const std::string& prefix, const std::string& tooMany,
                                      DeclarativeUI::XmlBuildContext& context)
{
    // Document order sets the panel index. The component is looked up before the limit is checked,
    // so a surplus panel with an unknown name is reported as missing, not as one too many.
    for (XmlNode* child = node->first_node(tag); child != nullptr; child = child->next_sibling(tag))
    {
        const std::string name = ActionXml::Required(child, "name");
        SmartComponent* component =
            context.mRootComponent == nullptr ? nullptr : context.mRootComponent->GetChildByName(name, true);
        if (component == nullptr)
            VTHROW(prefix + " Component " + name + " does not exist.");
        if (list.size() >= mMaxPanels)
            VTHROW(tooMany);
        list.push_back(component);
        // Listening is what brings the component's destruction to onSmartComponentDestroyed;
        // without it the raw pointer in the list would dangle.
        mListening.Listen(component);
    }
}

void EnvelopePanelManager::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    // The entry is nulled, not erased: the other panels keep their indexes and the list keeps the
    // size of 3 that ShowPanel requires.
    std::replace(mPanels.begin(), mPanels.end(), component, static_cast<SmartComponent*>(nullptr));
}

// Refreshing the selector is enough, since that path also reads the parameter of the envelope it
// selects.
void EnvelopePanelManager::InitAfterAllGUILoaded()
{
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

void EnvelopePanelManager::UpdateViewFromModel(std::int32_t paramId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end())
        return;
    // Position 0 is the selector and position n is envelope n - 1. If an id occurs twice, its
    // first position wins.
    const auto position = static_cast<int>(found - mParamIds.begin());
    int chosen = position;
    if (position == 0)
    {
        DeclarativeUI::IParameterController* selector = GetParameterController(paramId);
        if (selector == nullptr)
            return;
        const int k = selector->GetDiscreteIndex();
        if (k < 0 || static_cast<std::size_t>(k) >= mParamIds.size())
        {
            VLOG(LogChannel::kGui, CLog::kError, GetName() + ": no envelope for the selector's index ",
                 VLOG_NAMED("index", k));
            return;
        }
        // Selector index 2 stores envelope 1 and reads mParamIds[2]; later changes at position 2
        // then pass the test below, while those of the other envelopes are ignored. Index 0 stores
        // -1, which no envelope position matches, and the selector itself then supplies the panel
        // index.
        mSelectedEnvelope = k - 1;
        chosen = k;
    }
    else if (position > mNbEnv || position != mSelectedEnvelope + 1)
        return;
    if (DeclarativeUI::IParameterController* parameter =
            GetParameterController(mParamIds[static_cast<std::size_t>(chosen)]))
        ChoosePanel(*parameter);
}

void EnvelopePanelManager::ChoosePanel(DeclarativeUI::IParameterController& parameter)
{
    ShowPanel(parameter.GetDiscreteIndex());
}

// Accepts null because a destroyed panel leaves a null entry in the list.
void EnvelopePanelManager::OpenOrClose(SmartComponent* component, bool open)
{
    if (component != nullptr)
        component->OpenOrClose(open ? 1 : 0);
}

// Opens the panel at the index and closes the other two. An index outside 0 to 2 closes all three
// and is still recorded as shown.
void EnvelopePanelManager::ShowPanel(int index)
{
    if (mPanels.size() != 3)
        return;
    for (int i = 0; i < 3; ++i)
        OpenOrClose(mPanels[static_cast<std::size_t>(i)], i == index);
    mShownPanel = index;
}

} // namespace Velquin::JuceVelquinLib
