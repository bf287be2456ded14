/*
 * Ties the element name "msegpresetbrowser" to the factory that FromElement builds for
 * MsegPresetBrowser, so a registry can create the widget by name.
 */
#include "jucevelquinlib/src/widgets/MsegPresetBrowserRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/MsegPresetBrowser.h"

namespace Velquin::JuceVelquinLib {

void RegisterMsegPresetBrowser(DeclarativeUI::WidgetRegistry& registry)
{
    registry.AddComponent("msegpresetbrowser", DeclarativeUI::WidgetRegistry::FromElement<MsegPresetBrowser>());
}

} // namespace Velquin::JuceVelquinLib
