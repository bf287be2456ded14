#pragma once
// The factory rows of the patch bay and the pedal chains: "cablemanager", "cableinput", "cableoutput",
// "stackable_cableinput", "stackable_cableoutput", "effect-pedals", "stomps" and "stomp-cable". Any
// failure of their creation reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterCablesAndPedals(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
