#pragma once
// The behaviour actions and the local presets (the manager action, its combobox browser and the MSEG
// preset strip), registered with the builder's widget registry.
// Thread: called once at start-up by the host glue, after the basic widgets and before the first view.
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

namespace Velquin::JuceVelquinLib {

// Throws CException when one of its tags is already registered.
void RegisterBehaviours(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
