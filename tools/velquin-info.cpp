// Prints what the plug-in's core services see on this machine: module and host paths, known folders.
#include "basictools/SysPaths.h"

#include <iostream>

int main()
{
    using namespace Velquin;
    std::cout << "TESSARIN-Q core services\n";
    std::cout << "  executable : " << GetHostFullPath() << "\n";
    std::string folder;
    std::cout << "  data folder: " << (GetKnownFolderPath(KnownFolder::ProgramData, folder) ? folder : "(unknown)")
              << "\n";
    std::cout << "  desktop    : " << (GetKnownFolderPath(KnownFolder::Desktop, folder) ? folder : "(unknown)") << "\n";
    return 0;
}
