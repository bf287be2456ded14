// Preset export and import: one store-only zip archive, one entry per preset holding the preset's text
// archive followed by an archive of its additional files. Imported files are written only inside the
// destination root, whatever the archive or the import callback name.
#include "jucevelquinlib/src/Preset/ImportedFiles.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetInternal.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "ziptool/src/ZipFile.h"

#include <fstream>
#include <sstream>

namespace Velquin::JuceVelquinLib {

namespace fs = std::filesystem;
using namespace PresetInternal;

namespace {

// Upper limit of one read call in ReadStreamToString; it does not limit the size of the file.
constexpr std::size_t kReadChunk = 8192;
// The whole archive is read into memory: larger files are refused unread.
constexpr std::uintmax_t kMaxImportArchiveBytes = 512ull * 1024 * 1024;

// Splits at both separators, so that a name written on another system is judged the same way.
std::vector<std::string> PathParts(const std::string& path)
{
    // Starts with one empty part so that back() is valid for the first character. Doubled
    // separators give empty parts: "a//b" becomes "a", "" and "b".
    std::vector<std::string> parts(1);
    for (char c : path)
    {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A relative path that stays below the folder it is taken from: no root, no drive, no "..", no NUL.
bool IsContainedRelativePath(const std::string& path)
{
    // Both kinds of leading separator are refused on every platform, because entry names made by
    // Export use backslashes while other paths may use slashes.
    if (path.empty() || path.find('\0') != std::string::npos || path.front() == '/' || path.front() == '\\')
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false; // a drive letter
    // Whole parts are compared, so a name such as "..b" is accepted while "a\..\b" is refused,
    // even where the backslash is an ordinary character.
    for (const std::string& part : PathParts(path))
        if (part == "..")
            return false;
    return true;
}

// Purely lexical, so both paths must already be resolved by the caller. Working by components
// keeps siblings apart: "/a/b2" relative to "/a/b" is "../b2" and is refused, where a plain text
// prefix test would accept it. An empty result means that no relative path exists, and it counts
// as outside.
bool IsInside(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// Removes spaces only, not tabs. A text made up of nothing but spaces becomes empty, which Import
// then uses to decide whether an entry has a name at all.
void TrimTrailingBlanks(std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace

// Throws at the first file that fails and writes nothing itself, so Import can use it to judge an
// entry before any file is touched. Each file is measured against its own root when it has one,
// otherwise against the root passed in.
void CheckImportedFiles(const std::vector<FileToImport>& files, const fs::path& root)
{
    for (const FileToImport& file : files)
    {
        const fs::path& fileRoot = file.mRoot.empty() ? root : file.mRoot;
        if (!IsContainedRelativePath(file.mPath.string()))
            throw std::runtime_error("Additional file: " + file.mPath.string() + " is not a relative path inside " +
                                     fileRoot.string());
        // The existing part of the path is resolved through its links; the rest holds no "..".
        const fs::path target = fileRoot / file.mPath;
        // The test on the text alone cannot see that an existing folder on the way is a symbolic
        // link to somewhere else. Resolving the parent and the root in the same way makes them
        // comparable, also when the root itself is reached through a link.
        if (!IsInside(fs::weakly_canonical(target.parent_path()) / target.filename(), fs::weakly_canonical(fileRoot)))
            throw std::runtime_error("Additional file: " + file.mPath.string() + " leads outside " + fileRoot.string());
    }
}

void WriteImportedFiles(const std::vector<FileToImport>& files, const fs::path& root)
{
    // Checked again although Import has done so already: files written for earlier entries may
    // have changed the folders since. The whole list is checked first, so one bad path stops the
    // list before its first write.
    CheckImportedFiles(files, root);
    for (const FileToImport& file : files)
    {
        // A file directly in the root, such as "a.wav", is skipped with a log line; additional
        // files have to sit in at least one subfolder.
        if (file.mPath.parent_path().empty())
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Additional file: ", file.mPath.string(), " has an empty parent directory");
            continue;
        }
        const fs::path target = (file.mRoot.empty() ? root : file.mRoot) / file.mPath;
        if (!fs::exists(target.parent_path()))
            fs::create_directories(target.parent_path());
        AtomicFileWriter out(target.string());
        // The target is complete only after Commit, and the chain stops at the first step that
        // fails. A failure is logged and not thrown, so the remaining files are still written and
        // Import keeps the preset.
        if (!out.IsOpen() || !out.Write(file.mData) || !out.Commit())
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import additional file: ", target.string());
    }
}


std::string ReadStreamToString(std::istream& stream)
{
    // The size is found by seeking to the end, so the stream must be seekable. An empty stream and
    // a failed tellg, which gives -1, both return an empty string without throwing.
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    std::string bytes;
    if (size <= 0)
        return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (stream.good() && done < bytes.size())
    {
        // The last request is cut to what remains, so 20000 bytes are read as 8192, 8192 and 3616.
        // Since no more than the measured size is requested, a smaller count means a short read.
        const std::size_t ask = std::min(kReadChunk, bytes.size() - done);
        stream.read(bytes.data() + done, static_cast<std::streamsize>(ask));
        if (static_cast<std::size_t>(stream.gcount()) != ask)
            throw std::runtime_error("Failed to read file.");
        done += ask;
    }
    return bytes;
}

void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files)
{
    // Without files nothing is appended, and the entry ends after the preset's own line break.
    // Import relies on this to tell whether an archive of files follows.
    if (files.empty())
        return;
    std::vector<FileToImport> gathered;
    for (const FileToExport& file : files)
    {
        // Only logs; a missing file is skipped by the stream test below, and the preset is
        // exported without it.
        if (!fs::exists(file.mSourcePath))
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't find file to export: ", file.mSourcePath.string());
        std::ifstream in(file.mSourcePath, std::ios::binary);
        if (!in.good())
            continue;
        try
        {
            gathered.push_back(FileToImport{file.mArchivePath, ReadStreamToString(in), {}});
        }
        catch (const std::runtime_error&)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Failed to read file for export: ", file.mSourcePath.string());
        }
    }
    if (!gathered.empty())
        WriteFilesToImport(stream, gathered);
}

bool Export(const std::string& archivePath, std::vector<PresetData>& presets, ExportCallback callback)
{
    // The old file is replaced only once the new archive is complete.
    if (fs::exists(archivePath))
        VLOG(LogChannel::kPreset, CLog::kError, "This file is already existing, delete it before exporting: ", archivePath);

    // The archive is built entirely in memory, and the disk is first written after the last preset
    // has been added.
    zip::ZipFile container;
    for (PresetData& preset : presets)
    {
        // The conversion happens before the entry name is built and the callback is called, so
        // both work with the converted preset.
        if (preset.mId.mInstrument == kHostInstrumentProduct && preset.mId.mMulti == 0)
            preset.ConvertPelmiraSlotToPluginSingle(1);
        if (preset.mId.mIsFactory)
        {
            // The origin has to be recorded before the callback and the writing, which puts it
            // into the extra information. Presets that are not factory presets keep whatever
            // origin they already carry.
            preset.mId.mOriginalPackName = preset.mId.mPack;
            preset.mId.mOriginalPresetName = preset.mId.mName;
            preset.mId.mIsFactory = false;
        }
        // Both names become parts of the entry name, where a separator would add a folder level.
        // The preset is left out and the export goes on, so a true result does not mean that every
        // preset is in the archive.
        if (!IsSafePathPart(preset.mId.mPack) || !IsSafePathPart(preset.mId.mName))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "preset name and pack must be plain file names, not exported : ",
                 preset.mId.ToString());
            continue;
        }
        // The folder is always the user one, matching the factory flag cleared above. Import
        // splits at backslashes as well as slashes, so it can judge these names on every platform.
        const std::string entryName =
            GetProductName(preset.mId.mInstrument) + "\\" + kPresetUser + "\\" + preset.mId.mPack + "\\" + preset.mId.mName;
        std::vector<FileToExport> files;
        if (callback)
            callback(preset, files);
        std::ostringstream entry;
        PresetData::WriteToStream(entry, preset);
        // Must follow the preset directly: Import reads the preset first and looks for the files
        // at the position where that read stopped.
        AddFilesToStream(entry, files);
        std::istringstream content(entry.str());
        container.AddFile(entryName, content);
    }

    try
    {
        std::ostringstream bytes;
        container.Write(bytes);
        AtomicFileWriter out(archivePath);
        if (!out.IsOpen() || !out.Write(bytes.str()) || !out.Commit())
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't write the export archive ", archivePath, " : ", out.GetError());
            return false;
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Couldn't write the export archive ", archivePath, " : ", e.what());
        return false;
    }
    return true;
}

bool Import(const std::string& archivePath, std::vector<PresetData>& presets, ImportCallback callback)
{
    // The root is worked out before the archive is looked at, so a missing presets folder is
    // created even when the path turns out not to be a file.
    return Import(archivePath, presets, std::move(callback), GetPresetsRootFolder());
}

bool Import(const std::string& archivePath, std::vector<PresetData>& presets, ImportCallback callback,
            const std::string& destinationRoot)
{
    if (!fs::is_regular_file(archivePath))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "can only import regular files : ", archivePath);
        return false;
    }
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(archivePath, sizeError);
    // A size that cannot be determined is refused like one that is too large. An archive of
    // exactly the limit, 536870912 bytes, is still accepted.
    if (sizeError || size > kMaxImportArchiveBytes)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "The archive is larger than an import may be: ", archivePath);
        return false;
    }
    zip::ZipFile container;
    {
        std::ifstream in(archivePath, std::ios::binary);
        container.Read(in); // every entry is bounded by the archive's length
    }

    // Every entry is read and checked before any file is written.
    struct Accepted
    {
        std::string entryName;
        PresetData preset;
        std::vector<FileToImport> files;
    };
    std::vector<Accepted> accepted;
    // A failure concerns one entry only: it is logged and the next entry is tried. Import
    // therefore returns true even when no entry was accepted.
    for (const auto& [entryName, data] : container.GetDatas())
    {
        try
        {
            if (!IsContainedRelativePath(entryName))
                throw std::runtime_error("entry name leads outside the archive's folders");
            std::istringstream in(data);
            PresetData preset;
            PresetData::ReadFromStream(preset, in);
            // With 0 the playlist key is dropped from the extra information the next time the
            // preset is written.
            preset.mId.mPlaylistPreset = 0;
            TrimTrailingBlanks(preset.mId.mPack);
            TrimTrailingBlanks(preset.mId.mName);
            // An entry with neither pack nor name is passed over silently; if just one of them is
            // empty, the check below throws and the entry is logged.
            if (preset.mId.mPack.empty() && preset.mId.mName.empty())
                continue;
            if (!IsSafePathPart(preset.mId.mPack) || !IsSafePathPart(preset.mId.mName))
                throw std::runtime_error("preset name and pack must be plain file names");

            std::vector<FileToImport> files;
            const std::streamoff position = in.tellg();
            // A preset without files leaves at most its closing line break, which is one byte, so
            // two or more bytes mean that an archive of files follows.
            if (in.good() && position >= 0 && data.size() - static_cast<std::size_t>(position) >= 2)
            {
                // This inner handler keeps damage in the additional files from costing the preset;
                // the outer one would drop the whole entry.
                try
                {
                    ReadFilesToImport(files, in);
                }
                catch (const std::exception& e)
                {
                    VLOG(LogChannel::kPreset, CLog::kError, "Failed to read additional files in imported archive. With error : ",
                         e.what());
                }
            }
            if (callback)
                callback(preset, files);
            // Has to come after the callback, which may add files, change their paths or give them
            // another root.
            CheckImportedFiles(files, destinationRoot);
            accepted.push_back({entryName, std::move(preset), std::move(files)});
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import file: ", entryName, VLOG_NAMED("error", e.what()));
        }
        catch (...)
        {
            // Catches what does not derive from std::exception, for instance something thrown by
            // the callback.
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import file: ", entryName);
        }
    }
    // Work goes on in a copy that replaces the caller's list at the end, so an exception leaving
    // this function does not leave the list half extended.
    std::vector<PresetData> result = presets;
    for (Accepted& entry : accepted)
    {
        try
        {
            // Files come before the preset: when the check or the creation of a folder throws, the
            // preset is not added to the list.
            WriteImportedFiles(entry.files, destinationRoot);
            result.push_back(std::move(entry.preset));
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import file: ", entry.entryName,
                 VLOG_NAMED("error", e.what()));
        }
    }
    presets = std::move(result);
    return true;
}

} // namespace Velquin::JuceVelquinLib
