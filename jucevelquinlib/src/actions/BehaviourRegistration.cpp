/*
 * Fills the widget registry with creators for the behaviour actions and a few related components,
 * keyed by their XML tag. Registering builds no action or component: a creator runs later, when it
 * is handed a node, a name and the builder. Most entries come from the two helper templates, which
 * differ in what they pass to the class's Create, and hand-written lambdas cover the classes that
 * need the builder itself, the preset manager or another way of construction. AddAction entries
 * return listeners, while AddComponent entries return components.
 */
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
#include "jucevelquinlib/src/actions/DataDispatcher.h"
#include "jucevelquinlib/src/actions/DiscreteConverters.h"
#include "jucevelquinlib/src/actions/ExclusiveComboboxValue.h"
#include "jucevelquinlib/src/actions/FunctionGenerator.h"
#include "jucevelquinlib/src/actions/GroupVoiceManager.h"
#include "jucevelquinlib/src/actions/ModMatrixManager.h"
#include "jucevelquinlib/src/actions/ModulationManager.h"
#include "jucevelquinlib/src/actions/KnobMover.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"
#include "jucevelquinlib/src/actions/ResizableTabbedGroup.h"
#include "jucevelquinlib/src/actions/SlidingTabbedGroup.h"
#include "jucevelquinlib/src/actions/MouseDispatcher.h"
#include "jucevelquinlib/src/actions/MultiComponentListener.h"
#include "jucevelquinlib/src/actions/Positionner.h"
#include "jucevelquinlib/src/actions/RelativePositionner.h"
#include "jucevelquinlib/src/actions/SignalDispatcher.h"
#include "jucevelquinlib/src/actions/TabbedGroup.h"
// Copiers, view links and groups.
#include "jucevelquinlib/src/actions/GroupDispatcher.h"
#include "jucevelquinlib/src/actions/LinkedComponentParamDispatcher.h"
#include "jucevelquinlib/src/actions/ParamCopier.h"
#include "jucevelquinlib/src/actions/ViewLinked.h"
#include "jucevelquinlib/src/actions/ViewLinkedGroup.h"
#include "jucevelquinlib/src/actions/UnisonPolyConstrainer.h"
#include "jucevelquinlib/src/actions/TutorialAction.h"
// Setting comparison.
#include "jucevelquinlib/src/actions/ABComparison.h"
// Block selection, copy selection and click-and-drag sweeps.
#include "jucevelquinlib/src/actions/ClickAndDragSelector.h"
#include "jucevelquinlib/src/actions/CopySelector.h"
#include "jucevelquinlib/src/actions/ParamBlockModifier.h"
#include "jucevelquinlib/src/actions/ParamBlockSelector.h"
// Scroll and zoom followers of the time rulers.
#include "jucevelquinlib/src/actions/MouseBoundsScroll.h"
#include "jucevelquinlib/src/actions/MultiEnvAutoZoom.h"
#include "jucevelquinlib/src/widgets/LocalPresetComboboxBrowser.h"
#include "jucevelquinlib/src/widgets/MsegPresetBrowserRegistration.h"
#include "jucevelquinlib/src/widgets/PartialSelectorRegistration.h"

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
    // The component is looked up before Create runs, so Create gets the pointer and need not read
    // the attribute itself. The spelled-out return type lets a Create that returns a unique_ptr to
    // its own class, as Animation::Create does, convert to the listener base.
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
        SmartComponent* component =
            builder.GetComponentFromAttribute(node->first_attribute("component"), "component", name, true);
        return Action::Create(node, name, component, builder.GetContext());
    };
}

// An action whose Create reads its element through the build context.
template <typename Action>
WidgetRegistry::ActionCreator FromContext()
{
    // Use this form for a Create that takes node, name and context. It hands over the context and
    // not the builder, so a class that needs the builder must have its own lambda. As the lambda
    // captures nothing, it can outlive this call without holding on to anything.
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
        return Action::Create(node, name, builder.GetContext());
    };
}

} // namespace

// Tags must be unique across the whole registry, not just within this function. A duplicate throws
// partway through, and the tags added before it stay registered, since nothing here takes them
// back.
void RegisterBehaviours(WidgetRegistry& registry)
{
    registry.AddAction("localpresetmanager",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // The explicit construction accepts a raw pointer from Create as well
                           // as a unique_ptr. The return statement in FromContext would not,
                           // because unique_ptr takes a raw pointer only through an explicit
                           // constructor.
                           return std::unique_ptr<ISmartComponentListener>(
                               LocalPresetManager::Create(node, name, builder.GetContext()));
                       });
    // Tabbed groups, animation and flashing.
    registry.AddAction("tabbed_group",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // The tabbed groups get the builder itself instead of its context,
                           // which is why they do not go through FromContext.
                           return TabbedGroup::Create(node, name, builder);
                       });
    // The node's "component" must name a component, and for the types "on" and "off" it must be a
    // Button; otherwise Create throws.
    registry.AddAction("animation", OnNamedComponent<Animation>());
    registry.AddAction("knob-mover", OnNamedComponent<KnobMover>());
    registry.AddAction("component-flasher",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return ComponentFlasher::Create(node, name, builder.GetContext());
                       });
    // Resizable and sliding tabbed groups.
    registry.AddAction("resizable_tabbed_group",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           return ResizableTabbedGroup::Create(node, name, builder);
                       });
    registry.AddAction("sliding_tabbed_group",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // This tag builds the Controlled class although it has no "_controlled"
                           // ending. With view_linked and localpresetcombobrowser the plain and
                           // the controlled form have a tag each.
                           return SlidingTabbedGroupControlled::Create(node, name, builder);
                       });
    // Signal and data routing, converters, copiers, linking, exclusive comboboxes, groups and positioners.
    registry.AddAction("signal_dispatcher", FromContext<SignalDispatcher>());
    registry.AddAction("data_dispatcher", FromContext<DataDispatcher>());
    registry.AddAction("mouse_dispatcher", FromContext<MouseDispatcher>());
    registry.AddAction("multicomponentlistener", FromContext<MultiComponentListener>());
    // The builder wires the converters it gets from these.
    registry.AddAction("discrete_signal_converter", FromContext<DiscreteSignalConverter>());
    // A second tag for the class registered just above, so a change to
    // DiscreteSignalConverter::Create affects elements of both names. Create receives the node and
    // can tell from it which tag was written.
    registry.AddAction("discrete_constant_converter", FromContext<DiscreteSignalConverter>());
    registry.AddAction("discrete_param_converter", FromContext<DiscreteParamConverter>());
    registry.AddAction("exclusive_combobox", FromContext<ExclusiveComboboxValue>());
    registry.AddAction("positionner", FromContext<Positionner>());
    // Tags are plain strings that have to match the element names exactly. Their style varies,
    // with a hyphen here, underscores in param_copier and neither in modulationmanager, so copy a
    // tag letter for letter; tidying one up would break the views that use it.
    registry.AddAction("relative-positionner", FromContext<RelativePositionner>());
    // Parameter copies, linked members, view links and link groups.
    registry.AddAction("param_copier", FromContext<ParamCopier>());
    registry.AddAction("linkedcompparamdispatcher", FromContext<LinkedComponentParamDispatcher>());
    registry.AddAction("view_linked", FromContext<ViewLinked>());
    // A class of its own, not a setting of ViewLinked, so an element chooses between the two by
    // its tag alone.
    registry.AddAction("view_linked_controlled", FromContext<ViewLinkedControlled>());
    registry.AddAction("group_dispatcher", FromContext<GroupDispatcher>());
    registry.AddAction("view_linked_group", FromContext<ViewLinkedGroup>());
    // Layouts, component animators and panel managers.
    registry.AddAction("layout",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // Layout is built by its constructor instead of a Create function. Its
                           // attributes are read first, as an argument of make_unique, so if
                           // reading them throws, no Layout has been made.
                           return std::make_unique<Layout>(name, Layout::GetLayoutAttribute(node, builder.GetContext()));
                       });
    registry.AddAction("animated-layout", FromContext<AnimatedLayout>());
    registry.AddAction("component-animator", FromContext<ComponentAnimator>());
    registry.AddAction("ms-component-animator", FromContext<MultipleStepComponentAnimator>());
    registry.AddAction("envelopepanelmanager", FromContext<EnvelopePanelManager>());
    registry.AddAction("msegpanelmanager", FromContext<MsegPanelManager>());
    registry.AddAction("env_tabbed_group", FromContext<EnvelopeTabbedGroup>());
    // Modulation routing, the modulation matrix and voice groups.
    registry.AddAction("modulationmanager", FromContext<ModulationManager>());
    registry.AddAction("modmatrixmanager", FromContext<ModMatrixManager>());
    registry.AddAction("groupvoicemanager",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // The preset manager goes in as an extra argument ahead of the context,
                           // which neither helper template can supply.
                           return GroupVoiceManager::Create(node, name, builder.GetPresetManager(),
                                                            builder.GetContext());
                       });
    registry.AddComponent("localpresetcombobrowser",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // Component creators return a raw pointer that the caller takes
                              // over. Until then the unique_ptr owns the browser, so an exception
                              // from ReadAttributes deletes it instead of leaking it; release must
                              // therefore remain the last step.
                              auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
                              browser->ReadAttributes(node, builder.GetContext());
                              return browser.release();
                          });
    // The controlled browser uses the registry's general FromElement creator, so changes to the
    // lambda above do not reach it.
    registry.AddComponent("localpresetcombobrowser_controlled",
                          WidgetRegistry::FromElement<LocalPresetComboboxBrowserControlled, true>());
    // This function and RegisterPartialSelector add their own tags to the same registry, so those
    // tags must not clash with the ones listed here either.
    RegisterMsegPresetBrowser(registry);
    // The partial selector, which flashes its items.
    RegisterPartialSelector(registry);
    // Voice constraints and generated values.
    registry.AddAction("unisonpolyconstrainer", FromContext<UnisonPolyConstrainer>());
    registry.AddAction("function-generator", FromContext<FunctionGenerator>());
    // Tutorials: the action and its overlay.
    registry.AddAction("tuto_action",
                       [](XmlNode* node, const std::string& name,
                          UIBuilder& builder) -> std::unique_ptr<ISmartComponentListener> {
                           // The action and its overlay are registered apart: tuto_action yields a
                           // listener and gets the whole builder, while tuto_focus_component below
                           // yields a component and therefore goes through AddComponent.
                           return TutorialAction::Create(node, name, builder);
                       });
    registry.AddComponent("tuto_focus_component", WidgetRegistry::FromElement<TutoFocusComp, true>());
    // Two settings, A and B, compared.
    registry.AddAction("abcomparison", FromContext<ABComparison>());
    // Block selection, copy selection and click-and-drag sweeps.
    registry.AddAction("param_block_selector", FromContext<ParamBlockSelector>());
    registry.AddAction("param_block_modifier", FromContext<ParamBlockModifier>());
    registry.AddAction("copyselector", FromContext<CopySelector>());
    // Create looks up the element's parent-name and the children under that parent at once and
    // throws when one is not found, so those components have to exist before this action is
    // created.
    registry.AddAction("click_and_drag_selector", FromContext<ClickAndDragSelector>());
    // Scroll and zoom followers of the time rulers.
    registry.AddAction("mouseboundsscroll", FromContext<MouseBoundsScroll>());
    registry.AddAction("multienvautozoom", FromContext<MultiEnvAutoZoom>());
}

} // namespace Velquin::JuceVelquinLib
