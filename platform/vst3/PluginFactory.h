#pragma once
// The module's class factory: the classes a VST3 host can list and create.
// Thread: the host's main thread. Registration happens once, before the factory is handed out.
#include "pluginterfaces/base/ipluginbase.h"

#include <vector>

namespace Steinberg {

class CPluginFactory : public IPluginFactory2
{
public:
    // Creates one new object with one reference, or null; the context is the one given at registration.
    using InstanceCreateFunc = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // False for a null record or function, or a class id registered already.
    bool registerClass(const PClassInfo2* info, InstanceCreateFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses();

    //--- IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

    //--- IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

protected:
    struct ClassEntry
    {
        PClassInfo2 info;
        InstanceCreateFunc createFunc = nullptr;
        void* context = nullptr;
    };
    const ClassEntry* findClass(const char* cid) const;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
};

// The module's factory while it is alive; cleared when it is destroyed.
extern IPluginFactory* gPluginFactory;

} // namespace Steinberg

namespace Velquin {
namespace Vst3 {

// What GetPluginFactory answers: the factory with one more reference for the caller. The first
// call (and the first after the last reference was released) creates it with the given
// information and lets registerClasses fill it. Safe against concurrent first calls.
Steinberg::IPluginFactory* GetOrCreatePluginFactory(const Steinberg::PFactoryInfo& info,
                                                    void (*registerClasses)(Steinberg::CPluginFactory&));

} // namespace Vst3
} // namespace Velquin

// Defines the module's exported GetPluginFactory. Use once per module, at namespace scope:
//   static void RegisterClasses(Steinberg::CPluginFactory& factory) { factory.registerClass(...); }
//   VELQUIN_VST3_PLUGIN_FACTORY(Steinberg::PFactoryInfo("Maker", "url", "mail", Steinberg::PFactoryInfo::kUnicode),
//                               RegisterClasses)
#define VELQUIN_VST3_PLUGIN_FACTORY(factoryInfo, registerClasses)                                               \
    extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()                      \
    {                                                                                                           \
        return ::Velquin::Vst3::GetOrCreatePluginFactory(factoryInfo, registerClasses);                         \
    }
