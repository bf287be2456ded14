#pragma once
// The factory row of the partial selector ("partialselector"). It sits with the behaviours, whose flasher
// the selector uses.
// Thread: called once at start-up with the behaviours.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterPartialSelector(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
