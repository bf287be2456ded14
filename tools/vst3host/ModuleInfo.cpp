/*
 * Loads a plug-in binary with dlopen, without JUCE, and prints its entry points, factory record
 * and class records as text lines. PrintFactoryInfo drives the rest: it derives the binary's path
 * from the bundle, opens it in a Module, runs ModuleEntry and only then asks for the factory. The
 * Module's destructor undoes both steps, so early returns unload too. Factory references must be
 * released before that, since their code lives in the mapped binary.
 */
#include "ModuleInfo.h"

#include "PluginReport.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <cstring>
#include <dlfcn.h>
#include <sys/utsname.h>

namespace Velquin {
namespace Tools {
namespace {

using Steinberg::IPluginFactory;
using Steinberg::IPluginFactory2;

const char* const kEntryPoints[] = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "InitDll",
                                    "ExitDll",          "VSTPluginMain", "MAIN"};

// Fixed-size records need not end with a zero.
template <std::size_t N>
std::string Text(const char (&field)[N])
{
    // strnlen stops at the first zero or after N characters, so a completely filled field is
    // copied whole and nothing behind it is read.
    return std::string(field, strnlen(field, N));
}

std::string Hex(const Steinberg::TUID cid)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        // TUID holds plain char, which may be signed: without the cast a byte such as 0xE0 would
        // be negative and index before the table. As unsigned it gives 'E' and '0'.
        const auto byte = static_cast<unsigned char>(cid[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The class id as 16 characters when every byte is printable, else empty.
std::string Ascii(const Steinberg::TUID cid)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        const auto byte = static_cast<unsigned char>(cid[i]);
        // One byte outside the range from space to tilde drops the whole text, so the result has
        // either 16 characters or none.
        if (byte < 0x20 || byte > 0x7E)
            return std::string();
        text += static_cast<char>(byte);
    }
    return text;
}

// Last path component without its last extension: "/p/My.Synth.vst3/" loses the slash, then the
// folder, then ".vst3", leaving "My.Synth".
std::string FileStem(const std::string& path)
{
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

class Module
{
public:
    // RTLD_NOW resolves function symbols at load, so a missing one fails here with a reason
    // instead of at a later call; RTLD_LOCAL keeps the module's symbols from serving libraries
    // loaded afterwards.
    explicit Module(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!mHandle)
        {
            const char* reason = dlerror();
            mError = reason ? reason : "dlopen failed";
        }
    }
    ~Module()
    {
        // ModuleExit runs only after a ModuleEntry that answered true, and before dlclose, which
        // may unmap its code.
        if (mEntered)
            if (auto exitFn = reinterpret_cast<bool (*)()>(Symbol("ModuleExit")))
                exitFn();
        if (mHandle)
            dlclose(mHandle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool IsOpen() const { return mHandle != nullptr; }
    const std::string& Error() const { return mError; }
    void* Symbol(const char* name) const { return mHandle ? dlsym(mHandle, name) : nullptr; }

    bool Enter()
    {
        auto entry = reinterpret_cast<bool (*)(void*)>(Symbol("ModuleEntry"));
        // mEntered stays false here, so the destructor will not call ModuleExit for an entry that
        // never ran.
        if (!entry)
            return true; // optional for hosts
        mEntered = entry(mHandle);
        return mEntered;
    }

private:
    void* mHandle;
    bool mEntered = false;
    std::string mError;
};

void PrintClass(std::ostream& out, int index, const Steinberg::PClassInfo& info, const Steinberg::PClassInfo2* info2)
{
    const std::string prefix = "class[" + std::to_string(index) + "].";
    out << prefix << "name: " << Text(info.name) << '\n';
    out << prefix << "category: " << Text(info.category) << '\n';
    out << prefix << "cardinality: " << info.cardinality << '\n';
    out << prefix << "cid: " << Hex(info.cid) << '\n';
    out << prefix << "cidText: " << Ascii(info.cid) << '\n';
    if (!info2)
        return;
    out << prefix << "subCategories: " << Text(info2->subCategories) << '\n';
    out << prefix << "classFlags: " << info2->classFlags << '\n';
    out << prefix << "vendor: " << Text(info2->vendor) << '\n';
    out << prefix << "version: " << Text(info2->version) << '\n';
    out << prefix << "sdkVersion: " << Text(info2->sdkVersion) << '\n';
}

} // namespace

bool IsVst2Module(const std::string& path)
{
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0;
}

std::string ModuleBinaryPath(const std::string& bundle)
{
    if (IsVst2Module(bundle))
        return bundle;
    utsname system{};
    const std::string machine = uname(&system) == 0 ? system.machine : "x86_64";
    // Trailing slashes go first, so "/p/Foo.vst3/" on x86_64 becomes
    // "/p/Foo.vst3/Contents/x86_64-linux/Foo.so" with no doubled slash.
    std::string folder = bundle;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/Contents/" + machine + "-linux/" + FileStem(folder) + ".so";
}

bool IsModuleLoaded(const std::string& binary)
{
    // RTLD_NOLOAD maps nothing new, but a hit still raises the library's reference count; without
    // the dlclose below, asking would keep the module loaded.
    void* handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

bool PrintFactoryInfo(const std::string& bundle, std::ostream& out, std::string& error)
{
    const std::string binary = ModuleBinaryPath(bundle);
    Module module(binary);
    if (!module.IsOpen())
    {
        error = "cannot load " + binary + ": " + module.Error();
        return false;
    }
    out << "module.binary: " << binary << '\n';
    std::string exported;
    for (const char* name : kEntryPoints)
        if (module.Symbol(name))
            exported += (exported.empty() ? "" : " ") + std::string(name);
    out << "module.exports: " << exported << '\n';

    if (!module.Enter())
    {
        error = "ModuleEntry refused to load the module";
        return false;
    }
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module.Symbol("GetPluginFactory"));
    if (!getFactory)
    {
        error = "the module exports no GetPluginFactory";
        return false;
    }
    IPluginFactory* factory = getFactory();
    if (!factory)
    {
        error = "GetPluginFactory returned no factory";
        return false;
    }
    IPluginFactory* again = getFactory();
    out << "factory.sameOnSecondCall: " << YesNo(again == factory) << '\n';
    // Each call hands out a reference of its own, even to the same object; this one goes back now,
    // the first at the end.
    if (again)
        again->release();

    Steinberg::PFactoryInfo info;
    if (factory->getFactoryInfo(&info) == Steinberg::kResultOk)
    {
        out << "factory.vendor: " << Text(info.vendor) << '\n';
        out << "factory.url: " << Text(info.url) << '\n';
        out << "factory.email: " << Text(info.email) << '\n';
        out << "factory.flags: " << info.flags << '\n';
    }
    IPluginFactory2* factory2 = nullptr;
    // On failure the pointer is reset, because the class loop and the final release both go by
    // whether it is null.
    if (factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != Steinberg::kResultOk)
        factory2 = nullptr;
    out << "factory.interface: " << (factory2 ? "IPluginFactory2" : "IPluginFactory") << '\n';
    const Steinberg::int32 count = factory->countClasses();
    out << "factory.classes: " << count << '\n';
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::PClassInfo classInfo;
        Steinberg::PClassInfo2 classInfo2;
        // A refused index is skipped but not renumbered: with three classes and the second
        // refused, the output has class[0] and class[2] under a count of 3.
        if (factory->getClassInfo(i, &classInfo) != Steinberg::kResultOk)
            continue;
        const bool haveInfo2 = factory2 && factory2->getClassInfo2(i, &classInfo2) == Steinberg::kResultOk;
        PrintClass(out, i, classInfo, haveInfo2 ? &classInfo2 : nullptr);
    }
    if (factory2)
        factory2->release();
    factory->release();
    return true;
}

} // namespace Tools
} // namespace Velquin
