#pragma once
// The preset browser's views (the search bar and its result dialog, the filter panes and the combobox),
// registered with the builder's widget registry.
// Thread: called once at start-up by the host glue, after the basic widgets and before the first view.
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

namespace Velquin::JuceVelquinLib {

// Throws CException when one of its tags is already registered.
void RegisterBrowserViews(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
