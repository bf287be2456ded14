#pragma once
// The factory rows of the sample widgets: "sampleloader", "samplemarker" and "samplewaveformviewer".
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterSampleWidgets(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
