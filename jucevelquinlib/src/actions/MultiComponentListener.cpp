#include "jucevelquinlib/src/actions/MultiComponentListener.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

std::unique_ptr<DeclarativeUI::ISmartComponentListener> MultiComponentListener::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    auto listener = std::make_unique<MultiComponentListener>(name);
    // The overrides of each copy add up: the working aliases are not reset between copies.
    StringAliasMap aliases = context.mStringConstants;
    for (const DeclarativeUI::AliasCopy& copy : DeclarativeUI::ReplaceNodeGetListOfAliasMap(node, context))
    {
        DeclarativeUI::UIBuilderUtils::OverrideConstants(copy.mAliases, aliases);
        for (XmlNode* child = copy.mSource->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string tag(child->name(), child->name_size());
            if (tag == "replace" || tag == "group")
                continue;
            if (tag != "smartcomponent")
                VTHROW("[MultiComponentListener] Unknown node " + tag);
            const std::string title = ApplyStringAliases(ActionXml::Required(child, "title"), aliases);
            SmartComponent* component = context.FindComponent(title);
            if (component == nullptr)
                VTHROW("The component " + title + " has not been found.");
            listener->AddComponent(component);
        }
    }
    return listener;
}

MultiComponentListener::MultiComponentListener(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal<void(int)>("sendfirstvisible", &mFirstVisible);
}

void MultiComponentListener::AddComponent(SmartComponent* component)
{
    mComponents.push_back(component);
    mListening.Listen(component);
}

void MultiComponentListener::onSmartComponentVisibilityChanged(SmartComponent*, bool)
{
    for (std::size_t i = 0; i < mComponents.size(); ++i)
        if (mComponents[i]->isVisible())
        {
            mFirstVisible(static_cast<int>(i));
            return;
        }
}

void MultiComponentListener::onSmartComponentDestroyed(SmartComponent* component)
{
    // The list is no longer whole: it falls silent and leaves the others at once.
    mListening.Forget(component);
    mListening.LeaveAll();
    mComponents.clear();
}

} // namespace Velquin::JuceVelquinLib
