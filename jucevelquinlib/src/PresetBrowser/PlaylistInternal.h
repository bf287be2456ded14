#pragma once
// Small helpers shared by the playlist controller's sources; not part of its interface.
// Thread: any.
#include "basictools/StringUtils.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Velquin::JuceVelquinLib::PlaylistInternal {

inline std::string Decimal(std::int64_t value)
{
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

// A key or count as the database returns it; 0 for an empty text.
inline std::int64_t ToInteger(const std::string& text)
{
    return static_cast<std::int64_t>(ParseLeadingDouble(text));
}

inline std::string Generic(const std::filesystem::path& path)
{
    return path.generic_u8string();
}

// Throws std::runtime_error when the file cannot be opened.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + Generic(path));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline constexpr char kPlaylistFileName[] = "plugin.concert.xml";
inline constexpr char kImportStaging[] = "tmp";

} // namespace Velquin::JuceVelquinLib::PlaylistInternal
