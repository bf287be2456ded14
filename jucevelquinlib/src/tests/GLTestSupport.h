#pragma once
// Tests that render on a real OpenGL context.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {

// Mesa unloads its driver at exit while memory it still holds is reachable only from the driver's own data,
// which the leak checker then reports; a driver that stays loaded keeps that memory reachable.
inline void KeepGraphicsDriversLoaded()
{
    // Opened after the walk: a loader call inside it can block on the sanitizer's own lock.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace Velquin::Testing
