#pragma once
// Tests that render on a real OpenGL context.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace Velquin::Testing {

// Mesa unloads its driver at exit while memory it still holds is reachable only from the driver's own data,
// which the leak checker then reports; a driver that stays loaded keeps that memory reachable.
inline void KeepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace Velquin::Testing
