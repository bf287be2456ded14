#pragma once
// The factory rows of the zone and photographed keyboards: "eight-positions-keyboard", "keyboardselector"
// and "rangeselector". What their creation throws reaches the builder's error report.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterZoneKeyboards(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
