#include "jucevelquinlib/src/actions/BehaviourRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/actions/AnimatedLayout.h"
#include "jucevelquinlib/src/actions/Animation.h"
#include "jucevelquinlib/src/actions/ComponentAnimator.h"
#include "jucevelquinlib/src/actions/EnvelopePanelManager.h"
#include "jucevelquinlib/src/actions/EnvelopeTabbedGroup.h"
#include "jucevelquinlib/src/actions/MsegPanelManager.h"
#include "jucevelquinlib/src/actions/MultipleStepComponentAnimator.h"
#include "jucevelquinlib/src/actions/ComponentFlasher.h"
#include "jucevelquinlib/src/actions/KnobMover.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"
#include "jucevelquinlib/src/actions/TabbedGroup.h"
#include "jucevelquinlib/src/widgets/LocalPresetComboboxBrowser.h"

#include <memory>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// An action that works on the component its required "component" attribute names.
template <typename Action>
WidgetRegistry::ActionCreator OnNamedComponent()
{
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
        SmartComponent* component =
            builder.GetComponentFromAttribute(node->first_attribute("component"), "component", name, true);
        return Action::Create(node, name, component, builder.GetContext());
    };
}

// An action made by its class's Create (node, name, build context).
template <typename Action>
WidgetRegistry::ActionCreator FromContext()
{
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
        return Action::Create(node, name, builder.GetContext());
    };
}

} // namespace

void RegisterBehaviours(WidgetRegistry& registry)
{
    registry.AddAction("localpresetmanager",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return std::unique_ptr<ISmartComponentListener>(
                               LocalPresetManager::Create(node, name, builder.GetContext()));
                       });
    // Tabbed groups, animation and flashing.
    registry.AddAction("tabbed_group",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return TabbedGroup::Create(node, name, builder);
                       });
    registry.AddAction("animation", OnNamedComponent<Animation>());
    registry.AddAction("knob-mover", OnNamedComponent<KnobMover>());
    registry.AddAction("component-flasher",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return ComponentFlasher::Create(node, name, builder.GetContext());
                       });
    // Layouts, component animators and panel managers.
    registry.AddAction("layout",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return std::make_unique<Layout>(name, Layout::GetLayoutAttribute(node, builder.GetContext()));
                       });
    registry.AddAction("animated-layout", FromContext<AnimatedLayout>());
    registry.AddAction("component-animator", FromContext<ComponentAnimator>());
    registry.AddAction("ms-component-animator", FromContext<MultipleStepComponentAnimator>());
    registry.AddAction("envelopepanelmanager", FromContext<EnvelopePanelManager>());
    registry.AddAction("msegpanelmanager", FromContext<MsegPanelManager>());
    registry.AddAction("env_tabbed_group", FromContext<EnvelopeTabbedGroup>());
    registry.AddComponent("localpresetcombobrowser",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
                              browser->ReadAttributes(node, builder.GetContext());
                              return browser.release();
                          });
    registry.AddComponent("localpresetcombobrowser_controlled",
                          WidgetRegistry::FromElement<LocalPresetComboboxBrowserControlled, true>());
}

} // namespace Velquin::JuceVelquinLib
