#include "jucevelquinlib/src/widgets/CablesRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/CableManager.h"
#include "jucevelquinlib/src/widgets/EffectPedals.h"
#include "jucevelquinlib/src/widgets/Stomps.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::WidgetRegistry;

void RegisterCablesAndPedals(WidgetRegistry& registry)
{
    registry.AddComponent("cablemanager", ReportedCreator<CableManager>());
    registry.AddComponent("cableinput", ReportedCreator<CableInput>());
    registry.AddComponent("cableoutput", ReportedCreator<CableOutput>());
    registry.AddComponent("stackable_cableinput", ReportedCreator<StackableCableInput>());
    registry.AddComponent("stackable_cableoutput", ReportedCreator<StackableCableOutput>());
    registry.AddComponent("effect-pedals", ReportedCreator<EffectPedals>());
    registry.AddComponent("stomps", ReportedCreator<Stomps>());
    registry.AddComponent("stomp-cable", ReportedCreator<StompCable>());
}

} // namespace Velquin::JuceVelquinLib
