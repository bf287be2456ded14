#pragma once
// The module's one plug-in class: its factory information, class information and creation function.
// Thread: the host's main thread.
#include "platform/vst3/PluginFactory.h"

namespace Velquin {
namespace Zelk {

// Vendor "Velquin", unicode.
const Steinberg::PFactoryInfo& GetZelkFactoryInfo();
// "Redero TESSARIN-Q", "Audio Module Class", "Fx|Modulation", version "1.0.0.2146", SDK "VST 3.6.13".
const Steinberg::PClassInfo2& GetZelkClassInfo();
// A new controller as its IEditController, or null (logged) when its construction failed.
Steinberg::FUnknown* CreateZelkController(void* context);
// Registers the one class.
void RegisterZelkClasses(Steinberg::CPluginFactory& factory);

} // namespace Zelk
} // namespace Velquin
