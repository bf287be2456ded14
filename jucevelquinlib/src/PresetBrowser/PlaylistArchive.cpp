// Playlist archives (".pelplaylist"): a zip of a staged copy of the playlist folder, every entry below
// the archive's own name. An imported archive is foreign input: it is checked whole, entry by entry and
// in size, before anything is unpacked, and unpacked only into the import staging folder.
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/ImportedFiles.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistInternal.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

using namespace PlaylistInternal;

namespace {

constexpr char kSideFileExtension[] = ".SampleExport";
constexpr std::uint32_t kUnixFileTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::size_t kCopyChunk = 65536;

// A zip entry name that stays below the staging folder: relative, "/"-separated plain names.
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

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + Generic(path));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::uint32_t Le(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// True when the archive's central directory marks an entry as a Unix link. POCO does not tell.
bool HasLinkEntry(const std::string& archive)
{
    constexpr std::uint32_t kEndSignature = 0x06054b50;
    constexpr std::uint32_t kEntrySignature = 0x02014b50;
    constexpr std::size_t kEndSize = 22;
    constexpr std::size_t kEntrySize = 46;
    constexpr std::uint32_t kUnixHost = 3;
    const std::string bytes = ReadWholeFile(fs::u8path(archive));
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

// Calls visit(playlist element, preset element, full path) for every preset of the playlist file in
// folder whose playlist name and path are plain; true when the document was read.
template <typename Visit>
bool ForEachStagedPreset(const std::string& folder, XmlDocument& document, std::string& text, Visit visit)
{
    const std::string file = folder + "/" + kPlaylistFileName;
    if (!fs::exists(fs::u8path(file)))
    {
        VLOG(LogChannel::kGui, CLog::kError, "[PlaylistController::PrepareForExport] File not found : ", file);
        return false;
    }
    try
    {
        XmlNode* root = ReadXmlRootNode(file, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, "[PlaylistController::PrepareForExport] Error on opening playlist XML file : ",
                 file);
            return false;
        }
        for (XmlNode* playlist = root->first_node("playlist"); playlist; playlist = playlist->next_sibling("playlist"))
        {
            const std::string name = GetRequiredStringAttribute(playlist, "name");
            for (XmlNode* preset = playlist->first_node("preset"); preset; preset = preset->next_sibling("preset"))
            {
                const std::string path = GetRequiredStringAttribute(preset, "path");
                if (!IsValidPlaylistName(name) || !IsPlainEntryName(path))
                {
                    VLOG(LogChannel::kGui, CLog::kError, "Preset path ", path, " of playlist ", name, " skipped");
                    continue;
                }
                visit(*preset, folder + "/" + name + "/" + path);
            }
        }
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[PlaylistController::PrepareForExport] Error on parse playlist file '",
             file, "' : ", e.what());
    }
    return false;
}

void WriteDocumentBack(const std::string& folder, const XmlDocument& document)
{
    const std::string file = folder + "/" + kPlaylistFileName;
    try
    {
        if (WriteXmlFile(file, &document))
            return;
    }
    catch (const std::exception& e)
    {
        VLOG_EXCEPTION(e);
    }
    VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", file);
}

} // namespace

std::string PlaylistController::GetExportFolder() const
{
    return Generic(fs::u8path(mPlaylistFolder).parent_path() / "PlaylistExport");
}

void PlaylistController::SetArchiveLimits(std::size_t entries, std::uint64_t bytes)
{
    mMaxArchiveEntries = entries;
    mMaxArchiveBytes = bytes;
}

bool PlaylistController::IsInstrumentAccepted(std::int32_t instrument) const
{
    const int current = GetCurrentProductIndex();
    if (instrument == current)
        return true;
    const auto successor = ProductSuccessors.find(static_cast<std::uint32_t>(instrument));
    return successor != ProductSuccessors.end() && static_cast<int>(successor->second) == current;
}

// ------------------------------------------------------------------------------------- export

bool PlaylistController::ExportAllPlaylists(const std::string& target)
{
    const std::string staging = GetExportFolder();
    try
    {
        CopyDirectory(mPlaylistFolder, staging);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to Export playlists: ", mPlaylistFolder, " cannot be copied:",
             e.what());
        return false;
    }
    PrepareForExport(staging);
    const bool written = WriteArchive(target, staging);
    std::error_code error;
    fs::remove_all(fs::u8path(staging), error);
    return written;
}

bool PlaylistController::ExportPlaylists(const std::string& target, const std::vector<std::string>& names)
{
    const std::string staging = GetExportFolder();
    try
    {
        fs::remove_all(fs::u8path(staging));
        fs::create_directory(fs::u8path(staging));
        for (const std::string& name : names)
        {
            if (!IsValidPlaylistName(name))
                throw std::runtime_error("no playlist folder name: " + name);
            CopyDirectory(mPlaylistFolder + "/" + name, staging + "/" + name);
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to Export playlists: ", e.what());
        return false;
    }
    if (!fs::exists(fs::u8path(mPlaylistXmlFilePath)))
    {
        VLOG(LogChannel::kGui, CLog::kError, " File not found : ", mPlaylistXmlFilePath);
        return false;
    }
    try
    {
        XmlDocument document;
        std::string text;
        XmlNode* root = ReadXmlRootNode(mPlaylistXmlFilePath, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, " Error on opening playlist XML file : ", mPlaylistXmlFilePath);
            return false;
        }
        for (XmlNode* playlist = root->first_node("playlist"); playlist;)
        {
            XmlNode* next = playlist->next_sibling("playlist");
            const XmlAttribute* name = playlist->first_attribute("name");
            if (!name || std::find(names.begin(), names.end(), std::string(name->value(), name->value_size())) == names.end())
                root->remove_node(playlist);
            playlist = next;
        }
        if (!WriteXmlFile(staging + "/" + kPlaylistFileName, &document))
        {
            VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", staging, "/", kPlaylistFileName);
            return false;
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", mPlaylistXmlFilePath, " : ", e.what());
        return false;
    }
    PrepareForExport(staging);
    const bool written = WriteArchive(target, staging);
    std::error_code error;
    fs::remove_all(fs::u8path(staging), error);
    return written;
}

bool PlaylistController::WriteArchive(const std::string& target, const std::string& staging)
{
    // Written beside the target and renamed over it: a failed export leaves an older archive as it was.
    const fs::path targetPath = fs::u8path(target);
    const fs::path temporary = fs::u8path(target + ".part");
    const std::string top = targetPath.filename().u8string();
    try
    {
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out)
                throw std::runtime_error("cannot create " + Generic(temporary));
            Poco::Zip::Compress compress(out, true);
            compress.setStoreExtensions({});
            const Poco::DateTime now;
            compress.addDirectory(Poco::Path(top + "/", Poco::Path::PATH_UNIX), now);
            const fs::path root = fs::u8path(staging);
            for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
            {
                const std::string name = top + "/" + Generic(it->path().lexically_relative(root));
                const fs::file_status status = it->symlink_status();
                if (fs::is_directory(status))
                    compress.addDirectory(Poco::Path(name + "/", Poco::Path::PATH_UNIX), now);
                else if (fs::is_regular_file(status))
                {
                    std::ifstream in(it->path(), std::ios::binary);
                    compress.addFile(in, now, Poco::Path(name, Poco::Path::PATH_UNIX), Poco::Zip::ZipCommon::CM_DEFLATE,
                                     Poco::Zip::ZipCommon::CL_MAXIMUM);
                }
            }
            compress.close();
            out.flush();
            if (!out)
                throw std::runtime_error("cannot write " + Generic(temporary));
        }
        fs::rename(temporary, targetPath);
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to write the playlist archive ", target, ": ", e.what());
    }
    std::error_code error;
    fs::remove(temporary, error);
    return false;
}

void PlaylistController::PrepareForExport(const std::string& folder)
{
    XmlDocument document;
    std::string text;
    bool changed = false;
    ForEachStagedPreset(folder, document, text, [&](XmlNode& element, const std::string& full) {
        PresetData preset;
        if (!PresetData::ReadPresetFile(full, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be read");
            return;
        }
        std::vector<FileToExport> toExport;
        if (mPresetManager)
            mPresetManager->AddPresetSamplesToExport(preset, toExport);
        std::vector<FileToImport> records;
        for (const FileToExport& file : toExport)
        {
            if (!fs::exists(file.mSourcePath))
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Couldn't find file to export: ", Generic(file.mSourcePath));
                continue;
            }
            try
            {
                records.push_back({file.mArchivePath, ReadWholeFile(file.mSourcePath), {}});
            }
            catch (const std::exception&)
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Failed to read file for export:", Generic(file.mSourcePath));
            }
        }
        if (records.empty())
            return;
        if (!PresetData::WritePresetFile(full, preset))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be written");
            return;
        }
        std::ofstream side(fs::u8path(full + kSideFileExtension), std::ios::binary | std::ios::trunc);
        if (!side)
            return;
        WriteFilesToImport(side, records);
        XmlAppendAttribute(document, &element, "samples", "1");
        changed = true;
    });
    if (changed)
        WriteDocumentBack(folder, document);
}

// ------------------------------------------------------------------------------------- import

bool PlaylistController::StageArchive(const std::string& archive, const std::string& staging, std::string& top)
{
    try
    {
        if (fs::file_size(fs::u8path(archive)) > mMaxArchiveBytes)
            throw std::runtime_error("larger than a playlist archive may be");
        std::ifstream in(fs::u8path(archive), std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the archive");
        const Poco::Zip::ZipArchive zip(in);
        // Every entry is judged, by its local header and its directory record, before anything is written.
        std::size_t entries = 0;
        std::uint64_t declared = 0;
        for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it)
        {
            const std::string& name = it->second.getFileName();
            const std::string first = name.substr(0, name.find('/'));
            if (!IsPlainEntryName(name.back() == '/' ? name.substr(0, name.size() - 1) : name) ||
                it->second.isEncrypted() || (!top.empty() && first != top) || !IsSafePathPart(first))
                throw std::runtime_error("entry " + name + " is not a plain name below one folder");
            top = first;
            declared += it->second.getUncompressedSize();
            if (++entries > mMaxArchiveEntries || declared > mMaxArchiveBytes)
                throw std::runtime_error("more entries or bytes than a playlist archive holds");
        }
        for (auto it = zip.fileInfoBegin(); it != zip.fileInfoEnd(); ++it)
            if (it->second.isEncrypted() || zip.findHeader(it->first) == zip.headerEnd())
                throw std::runtime_error("entry " + it->first + " has no data");
        if (HasLinkEntry(archive))
            throw std::runtime_error("the archive holds a link");
        if (top.empty() || top.find('/') != std::string::npos)
            throw std::runtime_error("the archive holds no folder");

        const fs::path root = fs::u8path(staging);
        fs::remove_all(root);
        fs::create_directory(root);
        std::uint64_t written = 0;
        std::vector<char> buffer(kCopyChunk);
        for (auto it = zip.headerBegin(); it != zip.headerEnd(); ++it)
        {
            const std::string& name = it->second.getFileName();
            const fs::path target = root / fs::u8path(name);
            if (name.back() == '/' || it->second.isDirectory())
            {
                fs::create_directories(target);
                continue;
            }
            fs::create_directories(target.parent_path());
            std::ifstream data(fs::u8path(archive), std::ios::binary);
            Poco::Zip::ZipInputStream unpacked(data, it->second, true);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            while (unpacked)
            {
                unpacked.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                const auto count = static_cast<std::uint64_t>(unpacked.gcount());
                written += count;
                // The declared sizes may lie: what is unpacked counts.
                if (written > mMaxArchiveBytes)
                    throw std::runtime_error("more bytes than a playlist archive holds");
                out.write(buffer.data(), static_cast<std::streamsize>(count));
            }
            if (!out)
                throw std::runtime_error("cannot write " + Generic(target));
        }
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist archive ", archive, " refused: ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist archive ", archive, " refused: unreadable");
    }
    std::error_code error;
    fs::remove_all(fs::u8path(staging), error);
    return false;
}

bool PlaylistController::ImportPlaylists(const std::string& archive)
{
    if (!fs::is_regular_file(fs::u8path(archive)))
        return false;
    const std::string staging = mPlaylistFolder + "/" + kImportStaging;
    std::string top;
    if (!StageArchive(archive, staging, top))
        return false;
    // The archive's single top folder, whatever the archive is called now.
    const std::string imported = staging + "/" + top;
    PrepareForImport(imported);
    std::vector<Playlist> playlists;
    std::error_code error;
    if (!ParseFromFile(playlists, imported + "/" + kPlaylistFileName))
    {
        fs::remove_all(fs::u8path(staging), error);
        return false;
    }
    bool result = true;
    for (const Playlist& playlist : playlists)
    {
        const std::int32_t number = GetPlaylistCount();
        if (!CreatePlaylist(playlist.mName, number, true))
        {
            result = false;
            VLOG(LogChannel::kInternal, CLog::kError, "Failed to create playlist ", playlist.mName, " while importing ",
                 archive);
            continue;
        }
        std::vector<PresetData> presets;
        for (const PlaylistItem& item : playlist.mItems)
        {
            const std::string path = imported + "/" + playlist.mName + "/" + item.mFilePath;
            PresetData preset;
            if (!PresetData::ReadPresetFile(path, preset, true, true))
            {
                result = false;
                VLOG(LogChannel::kInternal, CLog::kError, playlist.mName, ": reading preset file ", path, " failed.");
                continue;
            }
            if (!IsInstrumentAccepted(preset.mId.mInstrument))
            {
                result = false;
                VLOG(LogChannel::kInternal, CLog::kError, playlist.mName, ": preset ", preset.mId.mName, " made with ",
                     GetProductName(preset.mId.mInstrument), " cannot be imported into ",
                     GetProductName(GetCurrentProductIndex()));
                continue;
            }
            presets.push_back(std::move(preset));
        }
        AddPresetsToPlaylist(presets, number, -1);
    }
    fs::remove_all(fs::u8path(staging), error);
    ReloadPlaylists();
    return result;
}

void PlaylistController::PrepareForImport(const std::string& folder)
{
    XmlDocument document;
    std::string text;
    bool changed = false;
    const std::string presetsRoot = mBrowserController->GetPresetsRoot();
    ForEachStagedPreset(folder, document, text, [&](XmlNode& element, const std::string& full) {
        XmlAttribute* samples = element.first_attribute("samples");
        if (!samples)
            return;
        PresetData preset;
        if (!PresetData::ReadPresetFile(full, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be read");
            return;
        }
        std::ifstream side(fs::u8path(full + kSideFileExtension), std::ios::binary);
        if (!side)
            return;
        try
        {
            std::vector<FileToImport> records;
            ReadFilesToImport(records, side);
            if (mPresetManager)
                mPresetManager->RestorePresetSamplesFromImport(preset, records);
            WriteImportedFiles(records, fs::u8path(presetsRoot));
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import the additional files of ", full, ": ", e.what());
            return;
        }
        if (!PresetData::WritePresetFile(full, preset))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be written");
            return;
        }
        side.close();
        std::error_code error;
        fs::remove(fs::u8path(full + kSideFileExtension), error);
        element.remove_attribute(samples);
        changed = true;
    });
    if (changed)
        WriteDocumentBack(folder, document);
}

} // namespace Velquin::JuceVelquinLib
