/*
 * Registers PartialSelector under the tag "partialselector"; ReportedCreator supplies the creator,
 * so the registry can build the component from a layout that uses the tag.
 */
#include "jucevelquinlib/src/widgets/PartialSelectorRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/PartialSelector.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

namespace Velquin::JuceVelquinLib {

void RegisterPartialSelector(DeclarativeUI::WidgetRegistry& registry)
{
    registry.AddComponent("partialselector", ReportedCreator<PartialSelector>());
}

} // namespace Velquin::JuceVelquinLib
