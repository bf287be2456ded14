#pragma once
// A learn file of many configurations, as a user who saves a configuration per song collects them: a
// name each, and on every tenth an assignment. Shared by the tests and the loading benchmark.
#include <cstddef>
#include <string>

namespace Velquin::Testing {

inline std::string LargeMidiLearnFile(std::size_t configs)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                       "<defaultmidiconfig name=\"Song 1\"/>\n";
    text.reserve(configs * 40);
    for (std::size_t i = 0; i < configs; ++i)
    {
        const std::string name = "Song " + std::to_string(i);
        if (i % 10 == 0)
            text += "<midiconfig name=\"" + name + "\"><assignment controller=\"" + std::to_string(i % 128) +
                    "\" channel=\"0\" paramid=\"" + std::to_string(i) + "\"/></midiconfig>\n";
        else
            text += "<midiconfig name=\"" + name + "\"/>\n";
    }
    return text + "</rootnode>\n";
}

} // namespace Velquin::Testing
