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

namespace Velquin::JuceVelquinLib::PresetInternal {

// Writes a file through a temporary file in the same folder that is renamed over the target only when
// everything was written, so a failed write leaves the old file intact and a reader never sees half a
// file. The temporary file is removed when the writer is destroyed without a successful Commit. The
// temporary is locked (flock) while it bears its name, which tells a live writer's from a killed one's.
// A link's target is replaced, not the link; a device or FIFO in the file's place is refused.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const std::string& target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    bool Write(const std::string& bytes);
    bool Commit(); // flushes, closes and renames over the target
    const std::string& GetError() const { return mError; }

private:
    void Fail(const char* what);

    std::string mTarget;
    std::string mTemporary;
    int mFd = -1;
    int mLockFd = -1; // the temporary's lock, held through the rename
    std::string mError;
};

// "path" in double quotes, every '"' and '&' inside preceded by '&'.
std::string QuotedPath(const std::string& path);

} // namespace Velquin::JuceVelquinLib::PresetInternal
