#pragma once
// The factory rows of the basic and velocity curve editors: "basiccurveeditor" and "velocitycurveeditor".
// A failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterCurveEditors(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
