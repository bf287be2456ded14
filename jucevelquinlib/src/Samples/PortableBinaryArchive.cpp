/*
 * Writes and reads a compact binary archive: a header with signature, version and flags, then
 * untagged values. An integer is a signed size byte followed by only the magnitude bytes it needs,
 * and the sign of the size is the sign of the value. Nothing marks where a field starts, so
 * callers must read in the order of writing. The reader checks the remaining bytes before it takes
 * any and throws ArchiveException on bad input.
 */
#include "jucevelquinlib/src/Samples/PortableBinaryArchive.h"

#include <cstring>

namespace Velquin::WrapperLib {
namespace {

const char kSignature[] = "serialization::archive";
constexpr std::int64_t kLibraryVersion = 10;
constexpr std::uint8_t kFlagReversedBytes = 0x40; // the archive flags' big-endian bit, shifted right by 8

// Texts of the serialisation library's own refusals, which the callers log unchanged.
const char kInvalidSignature[] = "invalid signature";
const char kUnsupportedVersion[] = "unsupported version";
const char kIntegerTooWide[] = "integer cannot be represented";
const char kStreamError[] = "input stream error";

} // namespace

PortableBinaryWriter::PortableBinaryWriter()
{
    const std::size_t length = sizeof(kSignature) - 1;
    WriteInteger(static_cast<std::int64_t>(length));
    WriteRaw(kSignature, length);
    WriteInteger(kLibraryVersion);
    // No flag is set, which tells a reader that integers are stored low byte first.
    mBytes.push_back('\0'); // flags >> 8
}

void PortableBinaryWriter::WriteInteger(std::int64_t value)
{
    if (value == 0)
    {
        mBytes.push_back('\0');
        return;
    }
    const bool negative = value < 0;
    // Unsigned negation keeps the most negative value defined.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[8];
    int size = 0;
    while (magnitude != 0)
    {
        // Low byte first: 260 is stored as the bytes 2, 4, 1, and -1 as 0xFF, 1.
        digits[size++] = static_cast<char>(magnitude & 0xFF);
        magnitude >>= 8;
    }
    mBytes.push_back(static_cast<char>(negative ? -size : size));
    mBytes.append(digits, static_cast<std::size_t>(size));
}

void PortableBinaryWriter::WriteRaw(const void* data, std::size_t size)
{
    mBytes.append(static_cast<const char*>(data), size);
}

// Takes two zero bytes, as a zero integer is a lone size byte.
void PortableBinaryWriter::WriteClassPreamble()
{
    WriteInteger(0); // not tracked
    WriteInteger(0); // class version
}

PortableBinaryReader::PortableBinaryReader(const std::string& bytes) : mBytes(bytes)
{
    const std::size_t length = static_cast<std::size_t>(ReadUInt64());
    // Checked before the comparison, so a cut-off header is reported as a stream error and not as
    // a wrong signature.
    if (length > GetRemaining())
        throw ArchiveException(kStreamError);
    const std::size_t expected = sizeof(kSignature) - 1;
    if (length != expected || mBytes.compare(mPosition, length, kSignature, expected) != 0)
        throw ArchiveException(kInvalidSignature);
    mPosition += length;
    // Older versions are accepted; only one above 10 is refused.
    if (ReadInteger(2) > kLibraryVersion)
        throw ArchiveException(kUnsupportedVersion);
    // The byte order is known only from here on. The length and version written above take one
    // byte each, which reads the same in either order.
    mReversedBytes = (ReadByte() & kFlagReversedBytes) != 0;
}

std::uint8_t PortableBinaryReader::ReadByte()
{
    if (mPosition >= mBytes.size())
        throw ArchiveException(kStreamError);
    return static_cast<std::uint8_t>(mBytes[mPosition++]);
}

std::int64_t PortableBinaryReader::ReadInteger(std::size_t fieldSize)
{
    // The signed cast makes a size byte of 0xFF mean -1: one byte of a negative value.
    const int signedSize = static_cast<std::int8_t>(ReadByte());
    if (signedSize == 0)
        return 0;
    const bool negative = signedSize < 0;
    const std::size_t size = static_cast<std::size_t>(negative ? -signedSize : signedSize);
    // fieldSize is the width of the caller's field, so a 5-byte integer is refused for a 4-byte
    // one. The limit of 8 keeps the shifts below within 64 bits.
    if (size > fieldSize || size > 8)
        throw ArchiveException(kIntegerTooWide);
    if (size > GetRemaining())
        throw ArchiveException(kStreamError);
    std::uint64_t magnitude = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        // For reversed bytes 1, 4 the first is shifted by 8 bits and the second by none, giving
        // 260 again.
        const std::size_t shift = mReversedBytes ? size - 1 - i : i;
        magnitude |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(mBytes[mPosition + i])) << (8 * shift);
    }
    mPosition += size;
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

void PortableBinaryReader::ReadRaw(void* data, std::size_t size)
{
    // On failure nothing is copied and the position stays where it was.
    if (size > GetRemaining())
        throw ArchiveException(kStreamError);
    std::memcpy(data, mBytes.data() + mPosition, size);
    mPosition += size;
}

void PortableBinaryReader::ReadClassPreamble()
{
    // The writer never tracks these classes; an object id would follow a set flag.
    if (ReadInteger(1) != 0)
        throw ArchiveException(kStreamError);
    // The value is dropped, but it must be read to move on to the first field.
    ReadInteger(4); // class version: every version reads the same fields
}

} // namespace Velquin::WrapperLib
