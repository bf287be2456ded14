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

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// path lies below folder (both lexically normal).
inline bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// An exclusive lock on a playlist copy's folder, held while the copy is written and linked: a start in
// another process removes only copies nobody holds, and the kernel lets go of a killed process's lock.
class FolderClaim
{
public:
    FolderClaim(const std::filesystem::path& folder, bool wait)
        : mFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        mHeld = mFd >= 0 && ::flock(mFd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderClaim()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;
    bool IsHeld() const { return mHeld; }

private:
    int mFd;
    bool mHeld = false;
};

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
