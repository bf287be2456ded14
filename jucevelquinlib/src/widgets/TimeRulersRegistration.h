#pragma once
// The factory rows of the time rulers: "timeruler" and "syncedtimeruler". A creation failure, whatever
// raised it, reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterTimeRulers(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
