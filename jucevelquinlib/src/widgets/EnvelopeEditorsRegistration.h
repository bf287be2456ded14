#pragma once
// The factory rows of the point-based envelope editors: "multisegment", "loopablemultisegment" and
// "notecurveeditor". Each reads the node's parameters, builds the editor and reads its attributes; any
// failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterEnvelopeEditors(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
