/*
 * Keeps a table of creatable classes and answers host queries against it. GetOrCreatePluginFactory
 * builds the factory under a mutex, lets a callback fill the table through registerClass, and then
 * publishes the pointer that later calls share by adding a reference. A host lists entries by
 * index and passes a class id to createInstance, which looks it up with findClass and runs the
 * registered function. When the last reference goes, the destructor clears the shared pointer, so
 * the next request builds afresh.
 */
#include "platform/vst3/PluginFactory.h"

#include <cstring>
#include <mutex>
#include <new>

namespace Steinberg {

// Holds no reference of its own: the count belongs to the callers, so this pointer does not keep
// the factory alive.
IPluginFactory* gPluginFactory = nullptr;

namespace {

// Guards the creation of gPluginFactory against concurrent first calls. The last release clears
// the pointer without it: hosts release their factory on the thread that asked for it.
std::mutex& FactoryMutex()
{
    // A function-local static is built on first use, so the lock is ready even for a call made
    // during static initialisation.
    static std::mutex mutex;
    return mutex;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
: __funknownRefCount(1)
, factoryInfo(info)
{
}

CPluginFactory::~CPluginFactory()
{
    // A factory discarded because registration threw was never published; the comparison keeps its
    // destruction from touching the shared pointer.
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    *obj = nullptr;
    return kNoInterface;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, InstanceCreateFunc createFunc, void* context)
{
    // findClass also accepts the new id's bytes here, so the first registration of an id wins and
    // a second changes nothing.
    if (!info || !createFunc || findClass(info->cid))
        return false;
    ClassEntry entry;
    entry.info = *info;
    entry.createFunc = createFunc;
    entry.context = context;
    classes.push_back(entry);
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    TUID raw;
    cid.toTUID(raw);
    return findClass(raw) != nullptr;
}

void CPluginFactory::removeAllClasses()
{
    classes.clear();
}

const CPluginFactory::ClassEntry* CPluginFactory::findClass(const char* cid) const
{
    if (!cid)
        return nullptr;
    // Ids are raw bytes that may contain zeros, so the full TUID size is compared, not a string.
    // The returned pointer goes into the vector and is invalidated by a later registration or
    // removeAllClasses.
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0)
            return &entry;
    return nullptr;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return kInvalidArgument;
    const PClassInfo2& source = classes[static_cast<size_t>(index)].info;
    *info = PClassInfo(source.cid, source.cardinality, source.category, source.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return kInvalidArgument;
    *info = classes[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    const ClassEntry* entry = findClass(cid);
    if (!entry)
        return kNoInterface;

    FUnknown* instance = nullptr;
    // Exceptions must not cross the interface into the host, so they become result codes here.
    try
    {
        instance = entry->createFunc(entry->context);
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kResultFalse;
    }
    if (!instance)
        return kOutOfMemory;

    // The new object arrives with one reference; the host keeps the one queryInterface adds.
    const tresult result = instance->queryInterface(iid, obj);
    // Drops the creation reference. On success the count goes 1, 2, 1 and the host owns the last
    // one; if the interface was refused it goes 1, 0 and the object is destroyed.
    instance->release();
    if (result != kResultOk)
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

} // namespace Steinberg

namespace Velquin {
namespace Vst3 {

Steinberg::IPluginFactory* GetOrCreatePluginFactory(const Steinberg::PFactoryInfo& info,
                                                    void (*registerClasses)(Steinberg::CPluginFactory&))
{
    // Held while registerClasses runs, so that callback must not call this function again: the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(Steinberg::FactoryMutex());
    if (Steinberg::gPluginFactory)
    {
        Steinberg::gPluginFactory->addRef();
        return Steinberg::gPluginFactory;
    }
    auto* factory = new (std::nothrow) Steinberg::CPluginFactory(info);
    if (!factory)
        return nullptr;
    try
    {
        if (registerClasses)
            registerClasses(*factory);
    }
    catch (...)
    {
        factory->release();
        return nullptr;
    }
    // Published after registration has finished, so a throwing callback leaves the pointer null
    // and the next call starts over. The constructor's initial reference passes to the caller,
    // hence no addRef.
    Steinberg::gPluginFactory = factory;
    return factory;
}

} // namespace Vst3
} // namespace Velquin
