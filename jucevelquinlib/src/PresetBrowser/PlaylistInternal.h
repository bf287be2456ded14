#pragma once
// Small helpers shared by the playlist controller's sources; not part of its interface.
// Thread: any.
#include "basictools/StringUtils.h"

#include <cstdint>
#include <filesystem>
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

inline constexpr char kPlaylistFileName[] = "plugin.concert.xml";
inline constexpr char kImportStaging[] = "tmp";

} // namespace Velquin::JuceVelquinLib::PlaylistInternal
