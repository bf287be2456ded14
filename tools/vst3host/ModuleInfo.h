#pragma once
// What a VST3 module shows before any host wraps it: its exported entry points, its factory and
// the classes the factory lists. Read straight through dlopen and GetPluginFactory, since JUCE's
// hosting keeps the raw factory records to itself. Thread: main.
#include <ostream>
#include <string>

namespace Velquin {
namespace Tools {

// <bundle>/Contents/<machine>-linux/<bundle name>.so, the binary a Linux host loads; a VST2 module is
// its own binary.
std::string ModuleBinaryPath(const std::string& bundle);

// A VST2 module is named by its .so file (or a link to it), a VST3 module by its bundle folder.
bool IsVst2Module(const std::string& path);

// True while the binary is mapped into this process.
bool IsModuleLoaded(const std::string& binary);

// Loads the module on its own (ModuleEntry first), prints "module.*", "factory.*" and "class[i].*"
// lines, releases the factory and unloads it again. False with a reason when any step fails.
bool PrintFactoryInfo(const std::string& bundle, std::ostream& out, std::string& error);

} // namespace Tools
} // namespace Velquin
