#pragma once
// Copies a folder tree into a folder that does not exist yet. Links are copied as what they are, never
// followed, so a tree cannot pull in files from outside itself.
// Thread: any.
#include <string>

namespace Velquin::JuceVelquinLib {

// Throws std::runtime_error when the source is no folder, the destination exists or cannot be made, and
// std::filesystem::filesystem_error when a file cannot be copied (what was copied stays).
void CopyDirectory(const std::string& source, const std::string& destination);

} // namespace Velquin::JuceVelquinLib
