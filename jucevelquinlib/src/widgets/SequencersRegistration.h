#pragma once
// The factory rows of the sequencers: "step-sequencer" and "pianoroll". Any failure of their creation
// reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterSequencers(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
