/*
 * Binds the component names of the patch bay and the pedal chains to the factories of their widget
 * classes. It keeps no state of its own; everything goes into the registry passed in.
 */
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

// ReportedCreate turns creation failures into a CException, for example the std::invalid_argument
// that CableManager::Create lets through for a physics attribute that is no number.
void RegisterCablesAndPedals(WidgetRegistry& registry)
{
    registry.AddComponent("cablemanager", ReportedCreate<CableManager>());
    registry.AddComponent("cableinput", ReportedCreate<CableInput>());
    registry.AddComponent("cableoutput", ReportedCreate<CableOutput>());
    registry.AddComponent("stackable_cableinput", ReportedCreate<StackableCableInput>());
    registry.AddComponent("stackable_cableoutput", ReportedCreate<StackableCableOutput>());
    registry.AddComponent("effect-pedals", ReportedCreate<EffectPedals>());
    registry.AddComponent("stomps", ReportedCreate<Stomps>());
    registry.AddComponent("stomp-cable", ReportedCreate<StompCable>());
}

} // namespace Velquin::JuceVelquinLib
