#include "platform/vst3/ModuleEntry.h"

#include <mutex>

namespace {

std::mutex gEntryMutex;
int gEntryCount = 0;
void* gModuleHandle = nullptr;

} // namespace

extern "C" {

bool ModuleEntry(void* sharedLibraryHandle)
{
    std::lock_guard<std::mutex> lock(gEntryMutex);
    if (++gEntryCount == 1)
        gModuleHandle = sharedLibraryHandle;
    return true;
}

bool ModuleExit()
{
    std::lock_guard<std::mutex> lock(gEntryMutex);
    if (gEntryCount == 0)
        return false; // an exit without an entry: refuse it rather than go negative
    if (--gEntryCount == 0)
        gModuleHandle = nullptr;
    return true;
}

bool InitDll()
{
    return true;
}

bool ExitDll()
{
    return true;
}

} // extern "C"

namespace Velquin {
namespace Vst3 {

void* GetModuleHandle()
{
    std::lock_guard<std::mutex> lock(gEntryMutex);
    return gModuleHandle;
}

int GetModuleEntryCount()
{
    std::lock_guard<std::mutex> lock(gEntryMutex);
    return gEntryCount;
}

} // namespace Vst3
} // namespace Velquin
