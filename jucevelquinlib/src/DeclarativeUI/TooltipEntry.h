#pragma once
// One line of a parameter tooltip, filled by a bound view and shown by the tooltip manager.
// Thread: message.
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

struct TooltipEntry
{
    std::int32_t id = -1; // a parameter id or a parameter index
    std::string name;
    std::string text;
    std::uint32_t colour = 0x00FFFFFFu; // ARGB; transparent white: the tooltip's own colour
    std::uint32_t flags = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
