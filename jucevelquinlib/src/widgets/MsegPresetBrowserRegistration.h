#pragma once
// The factory row of the MSEG preset browser ("msegpresetbrowser"). It sits with the local presets'
// manager, whose handler the browser is.
// Thread: called once at start-up with the behaviours.
namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

void RegisterMsegPresetBrowser(DeclarativeUI::WidgetRegistry& registry);

} // namespace Velquin::JuceVelquinLib
