#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"

#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include <map>
#include <mutex>

namespace Velquin {
namespace WrapperLib {

namespace {

struct EngineLibraryTable
{
    std::mutex mLock;
    std::map<std::string, std::weak_ptr<const EngineLibrary>> mLibraries;
};

// Never destroyed: instances may let their libraries go while the module's statics are torn down.
EngineLibraryTable& TheEngineLibraries()
{
    static auto* table = new EngineLibraryTable();
    return *table;
}

} // namespace

EngineLibrary::EngineLibrary(std::string path, std::unique_ptr<DynamicLibrary> library,
                             Processor::IProcessorFactory* factory)
    : mPath(std::move(path))
    , mLibrary(std::move(library))
    , mFactory(factory)
{
}

EngineLibrary::~EngineLibrary()
{
    delete mFactory;
    mLibrary.reset();
}

std::shared_ptr<const EngineLibrary> AcquireEngineLibrary(const std::string& fullPath)
{
    EngineLibraryTable& table = TheEngineLibraries();
    const std::lock_guard<std::mutex> lock(table.mLock);
    std::weak_ptr<const EngineLibrary>& entry = table.mLibraries[fullPath];
    if (std::shared_ptr<const EngineLibrary> shared = entry.lock())
        return shared;
    auto library = std::make_unique<DynamicLibrary>();
    Processor::IProcessorFactory* factory = PlugInHandler::LoadFactory(*library, fullPath);
    if (!factory)
    {
        table.mLibraries.erase(fullPath);
        return nullptr;
    }
    // The last holder frees it under the table's lock, so that no one opens the file meanwhile.
    std::shared_ptr<const EngineLibrary> shared(
        new EngineLibrary(fullPath, std::move(library), factory), [](const EngineLibrary* last) {
            EngineLibraryTable& libraries = TheEngineLibraries();
            const std::lock_guard<std::mutex> freeing(libraries.mLock);
            const auto found = libraries.mLibraries.find(last->GetPath());
            if (found != libraries.mLibraries.end() && found->second.expired())
                libraries.mLibraries.erase(found);
            delete last;
        });
    entry = shared;
    return shared;
}

std::size_t CountOpenEngineLibraries()
{
    EngineLibraryTable& table = TheEngineLibraries();
    const std::lock_guard<std::mutex> lock(table.mLock);
    std::size_t count = 0;
    for (const auto& entry : table.mLibraries)
        count += entry.second.expired() ? 0 : 1;
    return count;
}

} // namespace WrapperLib
} // namespace Velquin
