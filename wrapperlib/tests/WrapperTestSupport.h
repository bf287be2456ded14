#pragma once
// Helpers shared by the wrapper library's tests.
#include "basictools/tests/LogCapture.h"

#include <string>

namespace Velquin::Testing {

// Every captured line, for failure messages.
inline std::string Joined(const LogCapture& log)
{
    std::string all;
    for (const std::string& line : log.Lines())
        all += line;
    return all;
}

} // namespace Velquin::Testing
