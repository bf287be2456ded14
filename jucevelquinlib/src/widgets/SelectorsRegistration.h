#pragma once
// The factory rows of the small selectors and labels: "voicemodulator", "param-label", "hoverable_knob",
// "spinner", "copyicon" and "modbutton". Any failure of their creation reaches the builder as a
// CException. The partial selector registers with the behaviours (PartialSelectorRegistration.h).
// Thread: message (called once at start-up).
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterSelectors(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
