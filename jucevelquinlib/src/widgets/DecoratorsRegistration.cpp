#include "jucevelquinlib/src/widgets/DecoratorsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/ConfirmationButton.h"
#include "jucevelquinlib/src/widgets/FileDropTarget.h"
#include "jucevelquinlib/src/widgets/Glower.h"
#include "jucevelquinlib/src/widgets/LiveClock.h"
#include "jucevelquinlib/src/widgets/Shadower.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

void RegisterDecorators(WidgetRegistry& registry)
{
    // A page that a sliding tabbed group blurs while it moves: no attributes of its own.
    registry.AddComponent("blurable-component", [](XmlNode*, const std::string& name, UIBuilder&) -> SmartComponent* {
        return new BlurableComponent(name);
    });
    registry.AddComponent("shadower", ReportedCreator<Shadower>());
    registry.AddComponent("glower", ReportedCreator<Glower>());
    registry.AddComponent("filedroptarget", ReportedCreator<FileDropTarget>());
    // The clock has no factory function: it is bound to its main parameter here.
    registry.AddComponent("liveclock", [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        return WithBuilderErrors([&]() -> SmartComponent* {
            const DeclarativeUI::ParametersAttributes parameters(node, name, builder.GetContext());
            return new LiveClock(name, &builder, parameters.id);
        });
    });
    registry.AddComponent("confirmationbutton", ReportedCreator<ConfirmationButton>());
}

} // namespace Velquin::JuceVelquinLib
