#pragma once
// The portable binary archive in which sample records and file path indexes are stored inside data
// parameters, presets and host state. Written by hand so the bytes stay the same whatever the
// serialisation library of the build: integers are a signed size byte followed by the magnitude's
// low-order bytes, least significant first.
// Thread: any (no shared state).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Velquin::WrapperLib {

// A refusal of the archive itself: bad signature, newer library version, integer too wide for its
// field, truncated stream, or a count that the remaining bytes cannot hold.
class ArchiveException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PortableBinaryWriter
{
public:
    PortableBinaryWriter(); // writes the archive header

    void WriteInteger(std::int64_t value);
    void WriteRaw(const void* data, std::size_t size);
    // Tracking flag and class version, before the first object of a class.
    void WriteClassPreamble();

    const std::string& GetBytes() const { return mBytes; }

private:
    std::string mBytes;
};

class PortableBinaryReader
{
public:
    // Reads and checks the header; throws ArchiveException.
    explicit PortableBinaryReader(const std::string& bytes);

    // Reads an integer that must fit into fieldSize bytes.
    std::int64_t ReadInteger(std::size_t fieldSize);
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadInteger(4)); }
    std::uint64_t ReadUInt64() { return static_cast<std::uint64_t>(ReadInteger(8)); }
    void ReadRaw(void* data, std::size_t size);
    void ReadClassPreamble();

    std::size_t GetRemaining() const { return mBytes.size() - mPosition; }

private:
    std::uint8_t ReadByte();

    const std::string& mBytes;
    std::size_t mPosition = 0;
    bool mReversedBytes = false; // the writer's byte order differed from ours
};

} // namespace Velquin::WrapperLib
