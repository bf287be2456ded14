// The module's exported factory: GetPluginFactory builds it on the first call with the one class.
#include "zelk/src/controller/ZelkFactory.h"

VELQUIN_VST3_PLUGIN_FACTORY(Velquin::Zelk::GetZelkFactoryInfo(), Velquin::Zelk::RegisterZelkClasses)
