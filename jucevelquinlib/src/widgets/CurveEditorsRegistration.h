#pragma once
// The factory rows of the basic and velocity curve editors: "basiccurveeditor" and "velocitycurveeditor"
// (the older one in "Tavik"'s secondary views, see tavik1/TavikWidgetsRegistration.h).
// A failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterCurveEditors(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
