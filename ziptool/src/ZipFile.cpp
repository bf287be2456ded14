/*
 * Builds, writes and parses stored zip archives around two members: a map from name to bytes and a
 * vector of directory records in order of addition. AddFile reads a stream into both and works out
 * where the entry's local header will land. Write checks the whole container, then emits headers
 * with data, the central directory and the end record. Read scans to the end record, loads the
 * directory, then compares each new record with its local header before storing data. Parsing goes
 * through Reader, which logs and throws on damage, while AddFile logs and returns false.
 */
#include "ziptool/src/ZipFile.h"

#include "basictools/CException.h"
#include "basictools/Log.h"

#include <array>
#include <ctime>
#include <limits>

namespace Velquin::zip {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralDirectorySignature = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
// 4 bytes of signature, 22 of shared fields and two 2-byte lengths. These three sizes must match
// what is really emitted, because offsets and totals are summed from them and not asked from the
// stream.
constexpr std::uint64_t kLocalHeaderSize = 30;
// 4 bytes of signature, 2 of version made by, the 22 shared ones, and 18 for lengths, disk,
// attributes and offset.
constexpr std::uint64_t kCentralEntrySize = 46;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint16_t kEncryptedFlag = 0x1;


// Logs before throwing, so the failure is on record even when a caller catches the exception.
[[noreturn]] void Fail(const std::string& text, const char* file, int line)
{
    CLog::LogError(LogChannel::kCommon, text);
    throw CException(text, file, line);
}
// A macro so that the reported file and line are those of the failing check and not of Fail.
#define ZIP_FAIL(text) Fail((text), __FILE__, __LINE__)

const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            // One step per bit of the index, lowest first. For n = 128, seven shifts bring the bit
            // down to 1, and the eighth step gives 0xEDB88320 ^ 0, so t[128] is the polynomial
            // itself.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
void PutU16(std::ostream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void PutU32(std::ostream& out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

// Length of the whole stream, or -1 when it cannot seek.
std::int64_t StreamLength(std::istream& input)
{
    // Drops an end-of-file or error state left by earlier use. A seek that fails after this sets
    // failbit and gives -1; on success the stream stands at its start, so AddFile takes the whole
    // content wherever the caller had left it.
    input.clear();
    input.seekg(0, std::ios::end);
    const std::streamoff end = input.tellg();
    input.seekg(0, std::ios::beg);
    return input.fail() ? -1 : static_cast<std::int64_t>(end);
}

// The fields that the local header and the central record share, from "version needed" to the sizes.
void PutSharedFields(std::ostream& out, const ZipDirectoryEntry& entry)
{
    // 22 bytes in this exact order. ReadCentralDirectoryEntry and ReadLocalHeader read the same
    // sequence and Read skips it by byte count, so a change here has to be mirrored in all three.
    PutU16(out, entry.mVersionNeeded);
    PutU16(out, entry.mFlags);
    PutU16(out, entry.mCompressionMethod);
    PutU16(out, entry.mModificationTime);
    PutU16(out, entry.mModificationDate);
    PutU32(out, entry.mCrc32);
    PutU32(out, entry.mCompressedSize);
    PutU32(out, entry.mUncompressedSize);
}

} // namespace

// With size 0 the loop does not run, data is not touched and the result is 0, which is the CRC an
// empty entry gets.
std::uint32_t Crc32(const void* data, std::size_t size)
{
    const auto& table = CrcTable();
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Bounded little-endian reads: nothing is read, skipped or allocated past the end of the stream,
// so a truncated or lying archive fails instead of reusing stale values.
class ZipFile::Reader
{
public:
    // The input must already stand at its start, as StreamLength leaves it, because mPosition
    // begins at 0 without a seek.
    Reader(std::istream& input, std::uint64_t length)
        : mInput(input)
        , mLength(length)
    {
    }

    std::uint64_t Position() const { return mPosition; }
    // Cannot wrap below zero: mPosition starts at 0 and moves only after a check against mLength.
    std::uint64_t Remaining() const { return mLength - mPosition; }

    // Lets Read treat input shorter than a signature as "no data" instead of damage. With fewer
    // than 4 bytes left, value stays unchanged and the position does not move.
    bool TryU32(std::uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        unsigned char b[4];
        Raw(reinterpret_cast<char*>(b), 4);
        // The top byte is widened to unsigned before the shift, because a promoted int holding 128
        // or more would overflow its sign bit. Bytes 50 4b 03 04 give 0x04034b50.
        value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    std::uint32_t U32()
    {
        std::uint32_t v = 0;
        if (!TryU32(v))
            Truncated();
        return v;
    }
    std::uint16_t U16()
    {
        Require(2);
        unsigned char b[2];
        Raw(reinterpret_cast<char*>(b), 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::string Bytes(std::uint64_t count)
    {
        Require(count);
        std::string s(static_cast<std::size_t>(count), '\0');
        if (count > 0)
            Raw(s.data(), count);
        return s;
    }
    void Skip(std::uint64_t count)
    {
        // Checked before the addition below, so a huge count is refused before it could wrap the
        // position.
        Require(count);
        Seek(mPosition + count);
    }
    void Seek(std::uint64_t position)
    {
        // A position equal to mLength is allowed: it is where the reader stands after consuming
        // the last byte.
        if (position > mLength)
            Truncated();
        // An earlier end-of-file or failure state must not make this seek fail.
        mInput.clear();
        mInput.seekg(static_cast<std::streamoff>(position), std::ios::beg);
        if (mInput.fail())
            Truncated();
        mPosition = position;
    }
    [[noreturn]] void Truncated()
    {
        ZIP_FAIL("the zip archive is truncated or damaged at position " + std::to_string(mPosition) + " of " +
                 std::to_string(mLength));
    }

private:
    void Require(std::uint64_t count)
    {
        if (count > Remaining())
            Truncated();
    }
    // The callers have checked the bounds; gcount still catches a stream that delivers fewer bytes
    // than its length promised.
    void Raw(char* out, std::uint64_t count)
    {
        mInput.read(out, static_cast<std::streamsize>(count));
        if (static_cast<std::uint64_t>(mInput.gcount()) != count)
            Truncated();
        mPosition += count;
    }

    std::istream& mInput;
    std::uint64_t mLength;
    std::uint64_t mPosition = 0;
};

// Name, entry count, stream length and resulting total are tested before the content buffer is
// allocated, so an oversized stream is refused on its length alone.
bool ZipFile::AddFile(const std::string& name, std::istream& input)
{
    if (mDatas.count(name))
    {
        CLog::LogWarning(LogChannel::kCommon, "This file " + name + " is already in the ZipFile");
        return false;
    }
    // Both limits come from 16-bit fields: the entry count in the end record and the name length
    // in the headers. The count uses >= because one more record is about to be added.
    if (mDirectoryEntries.size() >= kMaxZipEntries || name.size() > 0xFFFF)
    {
        CLog::LogError(LogChannel::kCommon, "This file " + name + " does not fit in the ZipFile (too many entries or name too long)");
        return false;
    }
    const std::int64_t length = StreamLength(input);
    if (length < 0 || static_cast<std::uint64_t>(length) >= kMaxZipSize)
    {
        CLog::LogError(LogChannel::kCommon, "This file " + name + " cannot be added to the ZipFile (unreadable or 4 GiB and more)");
        return false;
    }
    // Where the new local header goes; the archive must stay addressable with 32-bit offsets. Records
    // summed before keep their data (the data map never shrinks), so only newer ones are looked at.
    for (; mSummedRecords < mDirectoryEntries.size(); ++mSummedRecords)
    {
        const ZipDirectoryEntry& entry = mDirectoryEntries[mSummedRecords];
        auto it = mDatas.find(entry.mFileName);
        if (it == mDatas.end())
        {
            // Returning here skips the loop's increment, so the record stays uncounted and the
            // next call looks at it again.
            CLog::LogWarning(LogChannel::kCommon, "This file " + entry.mFileName + " is in the directories entry but not in the data map");
            return false;
        }
        // Must be the same formula by which Write advances its position, or the recorded offsets
        // would differ from the written ones.
        mSummedBytes += kLocalHeaderSize + entry.mFileName.size() + it->second.size();
    }
    // The new header follows all earlier ones. After an entry "n" holding 3 bytes, the sum is 30 +
    // 1 + 3, so the next header goes to offset 34.
    const std::uint64_t offset = mSummedBytes;
    // Summed in 64 bits, so it cannot wrap. It covers local headers and data; Write adds the
    // central directory and the end record to its own total.
    if (offset + kLocalHeaderSize + name.size() + static_cast<std::uint64_t>(length) > kMaxZipSize)
    {
        CLog::LogError(LogChannel::kCommon, "This file " + name + " would make the ZipFile larger than 4 GiB");
        return false;
    }

    std::string data(static_cast<std::size_t>(length), '\0');
    if (length > 0)
        input.read(data.data(), length);
    if (input.gcount() != length)
    {
        CLog::LogError(LogChannel::kCommon, "This file " + name + " could not be read completely");
        return false;
    }
    // Computed before data is moved into the map, after which its content can no longer be relied
    // on.
    const std::uint32_t crc = Crc32(data.data(), data.size());
    mDatas.emplace(name, std::move(data));

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "error retrieving localtime ", VLOG_CALLSITE);
        return false;
    }
    // Fields not set below keep their zero defaults; method 0 means stored, which is why both
    // sizes are the stream's length.
    ZipDirectoryEntry entry;
    entry.mCompressedSize = static_cast<std::uint32_t>(length);
    entry.mUncompressedSize = static_cast<std::uint32_t>(length);
    entry.mCrc32 = crc;
    entry.mFileName = name;
    // Hours from bit 11, minutes from bit 5, seconds halved to fit 5 bits. 13:45:30 gives 26624 +
    // 1440 + 15 = 28079.
    entry.mModificationTime = static_cast<std::uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    // Years since 1980 from bit 9, month 1 to 12 from bit 5 (tm_mon counts from 0), day in the low
    // 5 bits.
    entry.mModificationDate = static_cast<std::uint16_t>((local.tm_year + 1900 - 1980) * 512 + (local.tm_mon + 1) * 32 +
                                                         local.tm_mday);
    entry.mLocalHeaderOffset = static_cast<std::uint32_t>(offset);
    mDirectoryEntries.push_back(std::move(entry));
    return true;
}

std::ostream& ZipFile::Write(std::ostream& output) const
{
    // Check everything first so that a refused archive leaves the output untouched.
    if (mDirectoryEntries.size() > kMaxZipEntries)
        ZIP_FAIL("ZipFile has more than 65535 entries");
    // Starts with the end record, so an empty container is written as these 22 bytes alone.
    std::uint64_t total = kEndRecordSize;
    for (const ZipDirectoryEntry& entry : mDirectoryEntries)
    {
        auto it = mDatas.find(entry.mFileName);
        if (it == mDatas.end())
            ZIP_FAIL("ZipFile is corrupted, a directory entry does not exist in datas");
        if (entry.mFileName.size() > 0xFFFF || entry.mExtraField.size() > 0xFFFF || entry.mFileComment.size() > 0xFFFF)
            ZIP_FAIL("ZipFile entry " + entry.mFileName + " has a name, extra field or comment too long");
        // The extra field is left out of the local part because the loop below writes it only to
        // the central directory.
        total += kLocalHeaderSize + entry.mFileName.size() + it->second.size();
        total += kCentralEntrySize + entry.mFileName.size() + entry.mExtraField.size() + entry.mFileComment.size();
    }
    // Once this holds, the narrowing casts of offsets and directory size further down lose
    // nothing.
    if (total > kMaxZipSize)
        ZIP_FAIL("ZipFile would be larger than 4 GiB");

    output.seekp(0, std::ios::beg);
    std::vector<std::uint32_t> offsets;
    offsets.reserve(mDirectoryEntries.size());
    std::uint64_t position = 0;
    for (const ZipDirectoryEntry& entry : mDirectoryEntries)
    {
        const std::string& data = mDatas.find(entry.mFileName)->second;
        // Taken before the header is emitted, and pushed in record order, so offsets[i] belongs to
        // mDirectoryEntries[i].
        offsets.push_back(static_cast<std::uint32_t>(position));
        PutU32(output, kLocalHeaderSignature);
        PutSharedFields(output, entry);
        PutU16(output, static_cast<std::uint16_t>(entry.mFileName.size()));
        // Extra field length of the local header, always zero here.
        PutU16(output, 0);
        output.write(entry.mFileName.data(), static_cast<std::streamsize>(entry.mFileName.size()));
        output.write(data.data(), static_cast<std::streamsize>(data.size()));
        position += kLocalHeaderSize + entry.mFileName.size() + data.size();
    }

    // The offsets actually written, so that a container read from another tool's layout is rewritten
    // consistently; for entries built by AddFile they equal the recorded ones.
    const std::uint64_t directorySize = WriteCentralDirectory(output, offsets);

    const auto count = static_cast<std::uint16_t>(mDirectoryEntries.size());
    PutU32(output, kEndOfCentralDirectorySignature);
    PutU16(output, 0);
    PutU16(output, 0);
    // Entries on this disk, then entries in total. Read refuses an archive where the two differ.
    PutU16(output, count);
    PutU16(output, count);
    PutU32(output, static_cast<std::uint32_t>(directorySize));
    // After the loop, position is the end of the last entry's data, which is where the central
    // directory began.
    PutU32(output, static_cast<std::uint32_t>(position));
    PutU16(output, 0);
    return output;
}

// Needs one offset per record, in the same order. The size is summed from the lengths written: a
// single record named "n" without extra field or comment gives 47.
std::uint64_t ZipFile::WriteCentralDirectory(std::ostream& output, const std::vector<std::uint32_t>& offsets) const
{
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < mDirectoryEntries.size(); ++i)
    {
        const ZipDirectoryEntry& entry = mDirectoryEntries[i];
        PutU32(output, kCentralDirectorySignature);
        PutU16(output, entry.mVersionMadeBy);
        PutSharedFields(output, entry);
        PutU16(output, static_cast<std::uint16_t>(entry.mFileName.size()));
        PutU16(output, static_cast<std::uint16_t>(entry.mExtraField.size()));
        PutU16(output, static_cast<std::uint16_t>(entry.mFileComment.size()));
        PutU16(output, entry.mDiskNumberStart);
        PutU16(output, entry.mInternalAttributes);
        PutU32(output, entry.mExternalAttributes);
        PutU32(output, offsets[i]);
        output.write(entry.mFileName.data(), static_cast<std::streamsize>(entry.mFileName.size()));
        output.write(entry.mExtraField.data(), static_cast<std::streamsize>(entry.mExtraField.size()));
        output.write(entry.mFileComment.data(), static_cast<std::streamsize>(entry.mFileComment.size()));
        size += kCentralEntrySize + entry.mFileName.size() + entry.mExtraField.size() + entry.mFileComment.size();
    }
    return size;
}

// Works in two phases. A scan from the front hops over local headers and directory records to
// reach the end record without storing anything; then the reader goes back to the directory and
// fills the container.
ZipFile& ZipFile::Read(std::istream& input)
{
    const std::int64_t length = StreamLength(input);
    std::uint32_t signature = 0;
    if (length < 0)
    {
        CLog::LogWarning(LogChannel::kCommon, "there is no data in this zip, or it is corrupted");
        return *this;
    }
    Reader reader(input, static_cast<std::uint64_t>(length));
    if (!reader.TryU32(signature) || signature != kLocalHeaderSignature)
    {
        CLog::LogWarning(LogChannel::kCommon, "there is no data in this zip, or it is corrupted");
        return *this;
    }

    while (signature == kLocalHeaderSignature)
    {
        // Version, flags, method, time, date and CRC: five 2-byte fields and one of 4 bytes.
        reader.Skip(14);
        const std::uint32_t compressedSize = reader.U32();
        reader.Skip(4);
        const std::uint16_t nameLength = reader.U16();
        const std::uint16_t extraLength = reader.U16();
        // Widened first: in 32 bits, a size near the maximum plus a name length would wrap to a
        // small skip.
        reader.Skip(static_cast<std::uint64_t>(nameLength) + extraLength + compressedSize);
        // Each pass consumes at least 30 bytes, so the loop ends; running out of input before
        // another signature throws.
        signature = reader.U32();
    }
    // The signature that ended the loop has been consumed, so the directory starts 4 bytes back.
    const std::uint64_t scannedStart = reader.Position() - 4;

    while (signature == kCentralDirectorySignature)
    {
        // Version made by plus the 22 shared bytes; the later 12 are disk, attributes and local
        // header offset.
        reader.Skip(24);
        const std::uint16_t nameLength = reader.U16();
        const std::uint16_t extraLength = reader.U16();
        const std::uint16_t commentLength = reader.U16();
        reader.Skip(12ull + nameLength + extraLength + commentLength);
        signature = reader.U32();
    }

    if (signature != kEndOfCentralDirectorySignature)
        ZIP_FAIL("incorrect file format, signature of end dir central in zip file is " + std::to_string(signature));
    const std::uint16_t disk = reader.U16();
    const std::uint16_t directoryDisk = reader.U16();
    if (disk != 0 || directoryDisk != 0)
        ZIP_FAIL("We dont support more than one disk, this disk id is " + std::to_string(disk) +
                 "the central dir records start on disk " + std::to_string(directoryDisk));
    const std::uint16_t entriesOnDisk = reader.U16();
    const std::uint16_t totalEntries = reader.U16();
    if (entriesOnDisk != totalEntries)
        ZIP_FAIL("We dont support more than one disk, this disk id is ");
    reader.U32(); // central directory size, not needed
    const std::uint32_t directoryOffset = reader.U32();
    reader.U16(); // comment length: the comment is not read, but a cut end record is damage
    // Not fatal, because the scanned position is the one used from here on.
    if (directoryOffset != scannedStart)
        CLog::LogError(LogChannel::kCommon, "the position of the central directory computed by parsing the file and the one "
                                 "using the end central dir are different");

    reader.Seek(scannedStart);
    std::uint64_t budget = static_cast<std::uint64_t>(length);
    // Records from earlier calls hold offsets into other streams, so the second loop must start
    // after them.
    const std::size_t firstNew = mDirectoryEntries.size();
    // All records are loaded before any local header, since ReadLocalHeader seeks away and the
    // place in the directory would be lost. The end record's count rules: a count higher than the
    // records present meets a wrong signature and throws.
    for (std::uint32_t i = 0; i < entriesOnDisk; ++i)
        ReadCentralDirectoryEntry(reader);
    for (std::size_t i = firstNew; i < mDirectoryEntries.size(); ++i)
        ReadLocalHeader(reader, mDirectoryEntries[i], budget);
    return *this;
}

void ZipFile::ReadCentralDirectoryEntry(Reader& reader)
{
    const std::uint32_t signature = reader.U32();
    if (signature != kCentralDirectorySignature)
        ZIP_FAIL("incorrect file format, signature of dir central in zip file is " + std::to_string(signature));
    ZipDirectoryEntry entry;
    entry.mVersionMadeBy = reader.U16();
    entry.mVersionNeeded = reader.U16();
    entry.mFlags = reader.U16();
    entry.mCompressionMethod = reader.U16();
    entry.mModificationTime = reader.U16();
    entry.mModificationDate = reader.U16();
    entry.mCrc32 = reader.U32();
    entry.mCompressedSize = reader.U32();
    entry.mUncompressedSize = reader.U32();
    const std::uint16_t nameLength = reader.U16();
    const std::uint16_t extraLength = reader.U16();
    const std::uint16_t commentLength = reader.U16();
    entry.mDiskNumberStart = reader.U16();
    entry.mInternalAttributes = reader.U16();
    entry.mExternalAttributes = reader.U32();
    entry.mLocalHeaderOffset = reader.U32();
    // Name, extra field and comment follow the fixed part in this order, with no separators; the
    // three lengths above are all that splits them.
    entry.mFileName = reader.Bytes(nameLength);
    entry.mExtraField = reader.Bytes(extraLength);
    entry.mFileComment = reader.Bytes(commentLength);
    mDirectoryEntries.push_back(std::move(entry));
}

void ZipFile::ReadLocalHeader(Reader& reader, const ZipDirectoryEntry& entry, std::uint64_t& budget)
{
    // The offset comes from the archive itself, so it may point anywhere: Seek refuses one past
    // the end, and the signature check one that misses a header.
    reader.Seek(entry.mLocalHeaderOffset);
    const std::uint32_t signature = reader.U32();
    if (signature != kLocalHeaderSignature)
        ZIP_FAIL("incorrect file format, signature of local header in zip file is " + std::to_string(signature));
    reader.U16(); // version needed
    const std::uint16_t flags = reader.U16();
    const std::uint16_t method = reader.U16();
    reader.U16(); // time
    reader.U16(); // date
    const std::uint32_t crc = reader.U32();
    const std::uint32_t compressedSize = reader.U32();
    const std::uint32_t uncompressedSize = reader.U32();
    const std::uint16_t nameLength = reader.U16();
    const std::uint16_t extraLength = reader.U16();
    const std::string name = reader.Bytes(nameLength);
    reader.Skip(extraLength);

    // Flags, times and versions may differ between the two records; these five may not, as they
    // decide what is stored and under which name.
    if (crc != entry.mCrc32 || compressedSize != entry.mCompressedSize || uncompressedSize != entry.mUncompressedSize ||
        method != entry.mCompressionMethod || name != entry.mFileName)
    {
        std::string text = "incorrect local header always <local value>[<directory value>]\n";
        text += std::string(284, ' ');
        text += "crc32, compressedsize, uncompressed, compressmethod, filename \n";
        text += std::to_string(crc) + "[" + std::to_string(entry.mCrc32) + "]\n";
        text += std::to_string(compressedSize) + "[" + std::to_string(entry.mCompressedSize) + "]\n";
        text += std::to_string(uncompressedSize) + "[" + std::to_string(entry.mUncompressedSize) + "]\n";
        text += std::to_string(method) + "[" + std::to_string(entry.mCompressionMethod) + "]\n";
        text += name + "[" + entry.mFileName + "]\n";
        ZIP_FAIL(text);
    }
    // Only stored, clear entries: anything else would come back as bytes nobody can use.
    if (method != 0 || compressedSize != uncompressedSize)
        ZIP_FAIL("compressed entries are not supported: " + name + " (method " + std::to_string(method) + ")");
    // The flags were not compared above, so the bit counts when either record has it.
    if ((flags | entry.mFlags) & kEncryptedFlag)
        ZIP_FAIL("encrypted entries are not supported: " + name);
    // Stored entries cannot hold more bytes than the archive: directory records pointing at overlapping
    // or repeated data would otherwise multiply the memory one small file costs.
    if (compressedSize > reader.Remaining() || compressedSize > budget)
        ZIP_FAIL("the zip archive is damaged: entry " + name + " has more data than the archive holds");
    // Charged before the duplicate test, so repeated names use up the budget too. A name already
    // held keeps its first data, as in AddFile.
    budget -= compressedSize;
    if (mDatas.count(name))
        return;
    mDatas.emplace(name, reader.Bytes(compressedSize));
}

} // namespace Velquin::zip
