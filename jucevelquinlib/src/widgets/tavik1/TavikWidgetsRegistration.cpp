/*
 * Adds the browsable editor's row to the registry and keeps the choice of the older curve editor
 * in a plain function beside it. That function answers null when the builder is not in one of the
 * views that use the older widgets, so a null result means "not mine" and not an error.
 */
#include "jucevelquinlib/src/widgets/tavik1/TavikWidgetsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/tavik1/BrowsableVelocityEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

bool BuildsTavikOlderWidgets(UIBuilder& builder)
{
    return builder.GetContext().mSlotIndex != 0 && builder.GetProductName() == "Tavik";
}

SmartComponent* CreateOlderVelocityCurveEditor(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    // The node is tested first, so a missing node gives null without the builder being asked.
    if (node == nullptr || !BuildsTavikOlderWidgets(builder))
        return nullptr;
    // The builder serves twice: as the generator of parameter controllers and through its build
    // context.
    return DeprecatedVelocityCurveEditor::Create(node, name, &builder, builder.GetContext());
}

void RegisterTavikWidgets(WidgetRegistry& registry)
{
    registry.AddComponent("browsablevelocityeditor",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              return node != nullptr ? BrowsableVelocityEditor::Create(node, name, builder.GetContext(),
                                                                                       builder.GetPresetManager())
                                                     : nullptr;
                          });
}

} // namespace Velquin::JuceVelquinLib
