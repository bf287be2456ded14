#pragma once
// The factory rows of the older piano-product ("Tavik") widgets: "browsablevelocityeditor", and the older
// branch of "velocitycurveeditor", which that product's secondary views (view index not 0) build.
// A failure reaches the builder as a CException.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
class WidgetRegistry;
} // namespace DeclarativeUI

void RegisterTavikWidgets(DeclarativeUI::WidgetRegistry& registry);

// True where "Tavik"'s older widgets stand in for the newer ones.
bool BuildsTavikOlderWidgets(DeclarativeUI::UIBuilder& builder);

// The older velocity curve editor where BuildsTavikOlderWidgets, else null.
DeclarativeUI::SmartComponent* CreateOlderVelocityCurveEditor(XmlNode* node, const std::string& name,
                                                              DeclarativeUI::UIBuilder& builder);

} // namespace Velquin::JuceVelquinLib
