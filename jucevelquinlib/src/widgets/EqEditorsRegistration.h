#pragma once
// The factory rows of the EQ editors: "param-eq" (the older variant on a secondary view of the product
// "Tavik") and "multibandeq". Each reads the node's parameters and attributes and builds the editor; any
// failure reaches the builder as a CException.
// Thread: message.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterEqEditors(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
