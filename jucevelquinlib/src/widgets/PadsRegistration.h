#pragma once
// The factory rows of the pads and matrices: "joystick", "matrixline", "matrixhighlight", "modulemanager",
// "vocalfilter" and "xyparameterpin". The factory builds the matrix highlight itself from its attributes.
// Any failure of their creation reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterPadsAndMatrices(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
