#pragma once
// The factory rows of the envelope shape widgets: "adsrenvelope", "envelopeeditor", "modulation-curve",
// "envelopemixer" and "graduation". Any failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterEnvelopeShapes(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
