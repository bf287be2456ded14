#pragma once
// Small helpers shared by the preset sources; not part of the preset interface.
// Thread: any.
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib::PresetInternal {

// The first four bytes of a value as a little-endian 32-bit number; false (nothing read) when the
// value is shorter than four bytes.
inline bool ReadLe32(const std::string& value, std::uint32_t& number)
{
    if (value.size() < 4)
        return false;
    number = 0;
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
    return true;
}

inline std::string Le32Text(std::uint32_t number)
{
    std::string text(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return text;
}

inline bool BeginsWith(const std::string& name, const std::string& prefix)
{
    return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// "_Slot<n>_" for slots 1 and up, empty for slot 0.
std::string SlotPrefix(std::uint32_t slot);

} // namespace Velquin::JuceVelquinLib::PresetInternal
