#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"

#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Velquin {
namespace WrapperLib {

namespace {

// Set once the table is gone with the module's statics: a library let go after that is only freed.
std::atomic<bool> gEngineLibraryTableGone{false};

struct EngineLibraryTable
{
    ~EngineLibraryTable() { gEngineLibraryTableGone.store(true); }
    std::mutex mLock;
    std::map<std::string, std::weak_ptr<const EngineLibrary>> mLibraries;
};

// Destroyed when the module unloads, so that an unloaded module leaves nothing behind.
EngineLibraryTable& TheEngineLibraries()
{
    static EngineLibraryTable table;
    return table;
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
            if (!gEngineLibraryTableGone.load())
            {
                EngineLibraryTable& libraries = TheEngineLibraries();
                const std::lock_guard<std::mutex> freeing(libraries.mLock);
                const auto found = libraries.mLibraries.find(last->GetPath());
                if (found != libraries.mLibraries.end() && found->second.expired())
                    libraries.mLibraries.erase(found);
            }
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
