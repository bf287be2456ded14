// Zip archives of one folder tree through POCO, with the entry checks every imported archive passes.
#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"

#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistInternal.h"

#include "basictools/AtomicFile.h"

#include <Poco/DateTime.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

using PlaylistInternal::Generic;
using PlaylistInternal::ReadWholeFile;

namespace {

constexpr std::uint32_t kUnixFileTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::size_t kCopyChunk = 65536;

std::uint32_t Le(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// POCO reads an archive's records in file order and makes room for a zip64 end record's extension as its
// size field says before reading it: a forged one asks for exabytes. In the copy POCO reads, every such size
// that the file cannot hold becomes an empty extension. Only the records are read from the copy, and no
// record of a sound archive changes. A size field that the file's end cuts off would be read in part, the
// rest of it left as it was: such an archive is refused (a sound one ends with its 22-byte end record).
std::string WithBoundedZip64Ends(std::string bytes)
{
    constexpr std::string_view kZip64End("PK\x06\x06", 4);
    constexpr std::size_t kSizeField = 4;
    constexpr std::size_t kSizeCounted = 12; // the signature and the size field itself are not counted
    constexpr std::uint64_t kFixedPart = 44;
    for (std::size_t at = bytes.find(kZip64End); at != std::string::npos; at = bytes.find(kZip64End, at + 1))
    {
        if (at + kSizeCounted > bytes.size())
            throw std::runtime_error("the archive ends inside a zip64 end record");
        std::uint64_t size = 0;
        for (std::size_t i = 8; i-- > 0;)
            size = (size << 8) | static_cast<unsigned char>(bytes[at + kSizeField + i]);
        if (size >= kFixedPart && size <= bytes.size() - at - kSizeCounted)
            continue;
        for (std::size_t i = 0; i < 8; ++i)
            bytes[at + kSizeField + i] = static_cast<char>(i == 0 ? kFixedPart : 0);
    }
    return bytes;
}

// True when the archive's central directory marks an entry as a Unix link. POCO does not tell.
bool HasLinkEntry(const std::string& bytes)
{
    constexpr std::uint32_t kEndSignature = 0x06054b50;
    constexpr std::uint32_t kEntrySignature = 0x02014b50;
    constexpr std::size_t kEndSize = 22;
    constexpr std::size_t kEntrySize = 46;
    constexpr std::uint32_t kUnixHost = 3;
    if (bytes.size() < kEndSize)
        return false;
    std::size_t end = bytes.size() - kEndSize + 1;
    while (end-- > 0)
        if (Le(bytes, end, 4) == kEndSignature)
            break;
    if (end == std::string::npos)
        return false;
    std::size_t at = Le(bytes, end + 16, 4);
    for (std::uint32_t n = Le(bytes, end + 10, 2); n > 0; --n)
    {
        if (at + kEntrySize > bytes.size() || Le(bytes, at, 4) != kEntrySignature)
            throw std::runtime_error("damaged central directory");
        const std::uint32_t host = Le(bytes, at + 5, 1);
        const std::uint32_t attributes = Le(bytes, at + 38, 4);
        if (host == kUnixHost && ((attributes >> 16) & kUnixFileTypeMask) == kUnixLink)
            return true;
        at += kEntrySize + Le(bytes, at + 28, 2) + Le(bytes, at + 30, 2) + Le(bytes, at + 32, 2);
    }
    return false;
}

Poco::DateTime EntryTime(const fs::path& path, bool fileTimes)
{
    return fileTimes ? Poco::DateTime(Poco::File(path.string()).getLastModified()) : Poco::DateTime();
}

} // namespace

bool IsPlainEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start < name.size())
    {
        const std::size_t slash = name.find('/', start);
        const std::size_t end = slash == std::string::npos ? name.size() : slash;
        if (!IsSafePathPart(name.substr(start, end - start)))
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

void PackFolder(const fs::path& target, const fs::path& folder, const std::string& root, bool seekable, bool fileTimes,
                const fs::path& temporaryPath)
{
    const fs::path temporary = temporaryPath.empty() ? fs::u8path(target.u8string() + ".part") : temporaryPath;
    try
    {
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out)
                throw std::runtime_error("cannot create " + Generic(temporary));
            Poco::Zip::Compress compress(out, seekable);
            compress.setStoreExtensions({});
            const std::string prefix = root.empty() ? std::string() : root + "/";
            if (!root.empty())
                compress.addDirectory(Poco::Path(prefix, Poco::Path::PATH_UNIX), EntryTime(folder, fileTimes));
            for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
            {
                const std::string name = prefix + Generic(it->path().lexically_relative(folder));
                const fs::file_status status = it->symlink_status();
                if (fs::is_directory(status))
                    compress.addDirectory(Poco::Path(name + "/", Poco::Path::PATH_UNIX), EntryTime(it->path(), fileTimes));
                else if (fs::is_regular_file(status))
                {
                    std::ifstream in(it->path(), std::ios::binary);
                    if (!in)
                        throw std::runtime_error("cannot read " + Generic(it->path()));
                    compress.addFile(in, EntryTime(it->path(), fileTimes), Poco::Path(name, Poco::Path::PATH_UNIX),
                                     Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_MAXIMUM);
                }
            }
            compress.close();
            out.flush();
            if (!out)
                throw std::runtime_error("cannot write " + Generic(temporary));
        }
        // A link in the archive's place keeps pointing at the file it names, which gets the archive.
        std::string reason;
        if (!ReplaceWithTemporary(temporary.string(), target.string(), reason))
            throw std::runtime_error(reason);
    }
    catch (...)
    {
        std::error_code error;
        fs::remove(temporary, error);
        throw;
    }
}

std::string UnpackCheckedArchive(const fs::path& archive, const fs::path& folder, const ArchiveLimits& limits)
{
    if (fs::file_size(archive) > limits.mBytes)
        throw std::runtime_error("larger than an archive may be");
    const std::string bytes = ReadWholeFile(archive);
    std::istringstream in(WithBoundedZip64Ends(bytes));
    const Poco::Zip::ZipArchive zip(in);
    // Every entry is judged, by its local header and its directory record, before anything is written.
    std::string top;
    std::size_t entries = 0;
    std::uint64_t declared = 0;
    for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it)
    {
        const std::string& name = it->second.getFileName();
        const std::string first = name.substr(0, name.find('/'));
        if (name.empty() || !IsPlainEntryName(name.back() == '/' ? name.substr(0, name.size() - 1) : name) ||
            it->second.isEncrypted() || (!top.empty() && first != top) || !IsSafePathPart(first))
            throw std::runtime_error("entry " + name + " is not a plain name below one folder");
        top = first;
        declared += it->second.getUncompressedSize();
        if (++entries > limits.mEntries || declared > limits.mBytes)
            throw std::runtime_error("more entries or bytes than an archive holds");
    }
    for (auto it = zip.fileInfoBegin(); it != zip.fileInfoEnd(); ++it)
        if (it->second.isEncrypted() || zip.findHeader(it->first) == zip.headerEnd())
            throw std::runtime_error("entry " + it->first + " has no data");
    if (HasLinkEntry(bytes))
        throw std::runtime_error("the archive holds a link");

    fs::remove_all(folder);
    fs::create_directories(folder);
    std::uint64_t written = 0;
    std::vector<char> buffer(kCopyChunk);
    std::set<fs::path> made;
    for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it)
    {
        const std::string& name = it->second.getFileName();
        const fs::path target = folder / fs::u8path(name);
        if (name.back() == '/' || it->second.isDirectory())
        {
            fs::create_directories(target);
            continue;
        }
        if (made.insert(target.parent_path()).second)
            fs::create_directories(target.parent_path());
        std::ifstream data(archive, std::ios::binary);
        Poco::Zip::ZipInputStream unpacked(data, it->second, true);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        while (unpacked)
        {
            unpacked.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto count = static_cast<std::uint64_t>(unpacked.gcount());
            written += count;
            // The declared sizes may lie: what is unpacked counts.
            if (written > limits.mBytes)
                throw std::runtime_error("more bytes than an archive holds");
            out.write(buffer.data(), static_cast<std::streamsize>(count));
        }
        if (!out)
            throw std::runtime_error("cannot write " + Generic(target));
    }
    return top;
}

} // namespace Velquin::JuceVelquinLib
