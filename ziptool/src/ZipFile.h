#pragma once
// A small in-memory zip container: whole entries in memory, written uncompressed ("stored"), one disk,
// no encryption, no 64-bit extensions. Every integer in the file is little-endian.
// Thread: any (one container per thread; no shared state besides the CRC table, built once).
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Velquin::zip {

// One record of the central directory, in the field order of the file format.
struct ZipDirectoryEntry
{
    std::uint16_t mVersionMadeBy = 0;
    std::uint16_t mVersionNeeded = 0;
    std::uint16_t mFlags = 0;
    std::uint16_t mCompressionMethod = 0;
    std::uint16_t mModificationTime = 0; // DOS format
    std::uint16_t mModificationDate = 0; // DOS format
    std::uint32_t mCrc32 = 0;
    std::uint32_t mCompressedSize = 0;
    std::uint32_t mUncompressedSize = 0;
    std::uint16_t mDiskNumberStart = 0;
    std::uint16_t mInternalAttributes = 0;
    std::uint32_t mExternalAttributes = 0;
    std::uint32_t mLocalHeaderOffset = 0;
    std::string mFileName;
    std::string mExtraField;
    std::string mFileComment;
};

// The zip format's CRC-32 (reflected 0x04c11db7, started at all ones, complemented).
std::uint32_t Crc32(const void* data, std::size_t size);

constexpr std::size_t kMaxZipEntries = 0xFFFF;
constexpr std::uint64_t kMaxZipSize = 0xFFFFFFFFull; // offsets and sizes are 32-bit

class ZipFile
{
public:
    // Adds the whole content of input under name. False (nothing changed) when the name is already
    // present or the entry would break the format's limits; false with the data kept but no record when
    // the local time is unavailable or the directory is inconsistent.
    bool AddFile(const std::string& name, std::istream& input);

    // Writes the archive from position 0 of output. Throws CException when a record has no data or
    // the archive would exceed the format's limits (checked before anything is written).
    std::ostream& Write(std::ostream& output) const;

    // Adds the entries of the archive in input. An input without a local header at its start reads as
    // empty (logged). A damaged, truncated, compressed, encrypted or multi-disk archive throws CException;
    // what was read before stays in the container.
    ZipFile& Read(std::istream& input);

    const std::map<std::string, std::string>& GetDatas() const { return mDatas; }
    const std::vector<ZipDirectoryEntry>& GetDirectoryEntries() const { return mDirectoryEntries; }

private:
    class Reader;
    void ReadCentralDirectoryEntry(Reader& reader);
    // budget: the data bytes this read may still take (stored entries cannot hold more than the archive).
    void ReadLocalHeader(Reader& reader, const ZipDirectoryEntry& entry, std::uint64_t& budget);
    // Writes the records with the given local header offsets; returns the bytes written.
    std::uint64_t WriteCentralDirectory(std::ostream& output, const std::vector<std::uint32_t>& offsets) const;

    std::map<std::string, std::string> mDatas;
    std::vector<ZipDirectoryEntry> mDirectoryEntries;
    // AddFile's running sum of the local headers and data of the first mSummedRecords records.
    std::size_t mSummedRecords = 0;
    std::uint64_t mSummedBytes = 0;
};

} // namespace Velquin::zip
