#pragma once
// The engine libraries of the process: every instance of the plug-in loads the same engine files, so each file
// is opened and its factory made once, and shared by every instance that loads it (each still creates its own
// processors through the factory). The library goes, its factory first, with the last instance that holds it;
// a later load opens the file again.
// Thread: any for the table (its lock is held while a library is opened and while its last holder lets it go);
// the factory is used on the controllers' thread, as before (initialize and slot loads).
#include "basictools/SysPaths.h"
#include "platform/engine/ProcessorInterface.h"

#include <memory>
#include <string>

namespace Velquin {
namespace WrapperLib {

class EngineLibrary;

// The library at the full path and its factory, opened now or shared with the instances that hold it already;
// null when it cannot be loaded (the reason is logged on "process", and the next call tries again).
std::shared_ptr<const EngineLibrary> AcquireEngineLibrary(const std::string& fullPath);

// How many engine libraries the process holds open through AcquireEngineLibrary.
std::size_t CountOpenEngineLibraries();

class EngineLibrary
{
public:
    Processor::IProcessorFactory* GetFactory() const { return mFactory; }
    const std::string& GetPath() const { return mPath; }

    // Owns the factory and the library (null for a factory that no file holds).
    EngineLibrary(std::string path, std::unique_ptr<DynamicLibrary> library, Processor::IProcessorFactory* factory);
    ~EngineLibrary(); // deletes the factory, then frees the library
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

private:
    std::string mPath;
    std::unique_ptr<DynamicLibrary> mLibrary;
    Processor::IProcessorFactory* mFactory;
};

} // namespace WrapperLib
} // namespace Velquin
