#pragma once
// The host's output files (render, state, screenshot) as one save each: an existing device or FIFO named
// as the output gets the bytes in place, a link's target is replaced, and nothing half-written is left.
// Thread: any.
#include "basictools/AtomicFile.h"

#include <juce_core/juce_core.h>

#include <string>

namespace Velquin {
namespace Tools {

// `what` names the file in the error ("state file").
inline bool SaveFile(const juce::File& file, const juce::MemoryBlock& bytes, const char* what, std::string& error)
{
    const std::string path = file.getFullPathName().toStdString();
    std::string reason;
    const std::string data = bytes.isEmpty() ? std::string()
                                             : std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    if (WriteFileAtomically(path, data, reason))
        return true;
    error = std::string("cannot write the ") + what + " " + path + ": " + reason;
    return false;
}

} // namespace Tools
} // namespace Velquin
