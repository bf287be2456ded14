#pragma once
// The basic widgets, dialogs and MIDI learn windows, registered with the builder's widget registry.
// Thread: called once at start-up by the host glue, before the first view is built.
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

namespace Velquin::JuceVelquinLib {

// Throws CException when one of its tags is already registered.
void RegisterBasicWidgets(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
