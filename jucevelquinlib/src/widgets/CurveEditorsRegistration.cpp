/*
 * Fills the registry with the factories for two XML tags. Each factory returns a new component, or
 * null when there is no node to build from.
 */
#include "jucevelquinlib/src/widgets/CurveEditorsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"
#include "jucevelquinlib/src/widgets/VelocityCurveEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/TavikWidgetsRegistration.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

void RegisterCurveEditors(WidgetRegistry& registry)
{
    // The builder is unused here, as this editor is made from its node and name alone.
    registry.AddComponent("basiccurveeditor", [](XmlNode* node, const std::string& name, UIBuilder&) -> SmartComponent* {
        return node != nullptr ? BasicCurveEditor::Create(node, name) : nullptr;
    });
    registry.AddComponent("velocitycurveeditor",
                          [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
                              // Asked first, and its result wins; null means it does not handle
                              // this node, and the general editor is built instead.
                              if (SmartComponent* older = CreateOlderVelocityCurveEditor(node, name, builder))
                                  return older;
                              return node != nullptr
                                         ? VelocityCurveEditor::Create(node, name, &builder, builder.GetContext())
                                         : nullptr;
                          });
}

} // namespace Velquin::JuceVelquinLib
