#pragma once
// The Linux module entry points of a VST3 module. Hosts call ModuleEntry once per dlopen of the
// module, before GetPluginFactory, and ModuleExit before each dlclose; the calls nest.
// InitDll and ExitDll are the Windows names, kept for hosts that look for them; they do nothing.
// Thread: the host's main thread.
#include "pluginterfaces/base/fplatform.h"

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
SMTG_EXPORT_SYMBOL bool InitDll();
SMTG_EXPORT_SYMBOL bool ExitDll();
}

namespace Velquin {
namespace Vst3 {

// The handle the host passed to the outermost ModuleEntry; null outside ModuleEntry/ModuleExit.
void* GetModuleHandle();
// How many ModuleEntry calls are not yet matched by ModuleExit.
int GetModuleEntryCount();

} // namespace Vst3
} // namespace Velquin
