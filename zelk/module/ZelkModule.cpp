// The module's exported entries: GetPluginFactory builds the factory on the first call with the one
// class; VSTPluginMain (and its older name MAIN) wraps that class for VST2 hosts.
#include "zelk/src/controller/ZelkFactory.h"
#include "wrapperlib/src/VST3/Vst2Entry.h"

VELQUIN_VST3_PLUGIN_FACTORY(Velquin::Zelk::GetZelkFactoryInfo(), Velquin::Zelk::RegisterZelkClasses)

namespace {
constexpr std::int32_t kZelkVst2UniqueId = CCONST('Z', 'e', 'l', 'k');
}

extern "C" SMTG_EXPORT_SYMBOL AEffect* VSTPluginMain(audioMasterCallback host)
{
    return Velquin::WrapperLib::CreateVst2Effect(host, &GetPluginFactory, Velquin::Zelk::GetZelkClassInfo().cid,
                                                 kZelkVst2UniqueId);
}

extern "C" SMTG_EXPORT_SYMBOL AEffect* MAIN(audioMasterCallback host)
{
    return VSTPluginMain(host);
}
