#pragma once
// The factory rows of the decorators and the small desktop and clock widgets: "blurable-component",
// "shadower", "glower", "filedroptarget", "liveclock" and "confirmationbutton". Any failure of their
// creation reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterDecorators(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
