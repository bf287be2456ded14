#pragma once
// The factory rows of the curve view and editor: "curve-small-view" and "curve-editor". Each reads the
// node's parameters with one role name per parameter (a shorter list is refused), its colour and, for the
// editor, "glow-size" and "alpha-value"; any failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterCurveViews(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
