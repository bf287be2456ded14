// Preset files under the presets root, the factory-edit side files, and the atomic file writing that
// every preset write goes through.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetInternal.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/Preset/TextArchive.h"

#include "basictools/AtomicFile.h"
#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib {

namespace fs = std::filesystem;
using namespace PresetInternal;

namespace {

const char* const kFactoryEditExtension = ".info";
constexpr mode_t kNewFileMode = 0644;
const char* const kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6; // mkstemp's XXXXXX
// A cleaner may take a temporary between its creation and its writer's lock; the writer then makes another.
constexpr int kTemporaryAttempts = 8;

bool IsTemporaryName(const std::string& name)
{
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2 ||
        name.size() != mark + std::strlen(kTemporaryMark) + kTemporarySuffixLength)
        return false;
    for (std::size_t i = name.size() - kTemporarySuffixLength; i < name.size(); ++i)
    {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Whether the name still leads to the file open as "opened" (not to another file, nor to nothing).
bool NameLeadsTo(const std::string& path, const struct stat& opened)
{
    struct stat named
    {
    };
    return lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::string Serialized(const PresetData& preset)
{
    std::ostringstream out;
    PresetData::WriteToStream(out, preset);
    return out.str();
}

// Replaces the preset file through a temporary file and answers the bytes written; throws when it
// cannot. The messages carry the caller's place.
std::string ReplacePresetFile(const std::string& path, const PresetData& preset, const CLog::CallSite& caller)
{
    std::string bytes = Serialized(preset);
    AtomicFileWriter out(path);
    if (!out.IsOpen())
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, caller, "could not reopen preset for save for error checking permissions: ",
                  path);
        throw ArchiveException("output stream error: " + out.GetError());
    }
    CLog::Log(LogChannel::kPreset, CLog::kNotice, "save preset to file : ", path);
    if (!out.Write(bytes) || !out.Commit())
        throw ArchiveException("output stream error: " + out.GetError());
    return bytes;
}

} // namespace

// -------------------------------------------------------------------------------------- atomic files

namespace PresetInternal {

AtomicFileWriter::AtomicFileWriter(const std::string& target)
    : mTarget(target)
{
    // The rename replaces a link's target, not the link; a device or FIFO in the file's place is refused.
    bool inPlace = false;
    if (!ResolveSaveTarget(target, mTarget, inPlace, mError))
        return;
    if (inPlace)
    {
        mError = "not a regular file: " + mTarget;
        return;
    }
    const fs::path path(mTarget);
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    // Hidden, so that a folder scan never takes a leftover for a preset.
    RemoveStaleTemporaries(folder);
    const std::string pattern = (folder / ("." + path.filename().string() + kTemporaryMark + "XXXXXX")).string();
    for (int attempt = 0; attempt < kTemporaryAttempts && mFd < 0; ++attempt)
    {
        mTemporary = pattern;
        const int fd = mkstemp(mTemporary.data());
        if (fd < 0)
        {
            mError = std::strerror(errno);
            mTemporary.clear();
            return;
        }
        // Held until the file has its final name, and let go by a process that dies: a cleaner removes
        // only a temporary whose lock it can take. One that took this file before the lock has removed
        // it, and the name leads elsewhere.
        int locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR)
            locked = flock(fd, LOCK_EX);
        struct stat opened
        {
        };
        if (fstat(fd, &opened) == 0 && NameLeadsTo(mTemporary, opened))
            mFd = fd;
        else
            close(fd);
    }
    if (mFd < 0)
    {
        mError = "the temporary file was removed as it was made";
        mTemporary.clear();
        return;
    }
    struct stat existing
    {
    };
    fchmod(mFd, stat(mTarget.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : kNewFileMode);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // Removed while still locked, so the name is never another writer's by then.
    if (!mTemporary.empty())
        unlink(mTemporary.c_str());
    if (mFd >= 0)
        close(mFd);
    if (mLockFd >= 0)
        close(mLockFd);
}

void AtomicFileWriter::Fail(const char* what)
{
    mError = std::string(what) + ": " + std::strerror(errno);
    if (!mTemporary.empty())
        unlink(mTemporary.c_str());
    mTemporary.clear();
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
    if (mLockFd >= 0)
        close(mLockFd);
    mLockFd = -1;
}

bool AtomicFileWriter::Write(const std::string& bytes)
{
    if (mFd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(mFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            Fail("write");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (mFd < 0)
        return false;
    if (fsync(mFd) != 0)
    {
        Fail("fsync");
        return false;
    }
    // The lock belongs to the open file, which a duplicate keeps open, and so locked, through the rename:
    // the close still reports a failed write before the target is replaced.
    mLockFd = dup(mFd);
    if (mLockFd < 0)
    {
        Fail("dup");
        return false;
    }
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0)
    {
        Fail("close");
        return false;
    }
    if (rename(mTemporary.c_str(), mTarget.c_str()) != 0)
    {
        Fail("rename");
        return false;
    }
    mTemporary.clear();
    close(mLockFd);
    mLockFd = -1;
    return true;
}

} // namespace PresetInternal

bool RemoveIfStaleTemporary(const fs::path& file)
{
    if (!IsTemporaryName(file.filename().string()))
        return false;
    // Not blocking: a FIFO of that name would wait for a writer.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    // A writer holds the lock from before its first byte until the file has its final name; with the lock
    // taken here, a name that still leads to this file is a dead writer's, or one whose writer makes another.
    bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                 NameLeadsTo(file.string(), info);
    if (stale)
    {
        stale = unlink(file.c_str()) == 0;
        if (stale)
            CLog::Log(LogChannel::kPreset, CLog::kNotice, "Removed a temporary file left by an interrupted save: ", file.string());
    }
    close(fd);
    return stale;
}

void RemoveStaleTemporaries(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        RemoveIfStaleTemporary(it->path());
}

namespace PresetInternal {

std::string QuotedPath(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace PresetInternal

// ------------------------------------------------------------------------------------- presets root

std::string GetPresetsRootFolder()
{
    std::string root;
    std::string programData;
    if (GetKnownFolderPath(KnownFolder::ProgramData, programData) && !programData.empty())
    {
        while (programData.size() > 1 && programData.back() == '/')
            programData.pop_back();
        root = programData + "/Velquin/Presets";
    }
    if (root.empty() || !fs::exists(root))
    {
        // Never inside the installed product: the user's data folder stands in for its resources.
        Resources& resources = Resources::Instance();
        const std::string above = GetFolderPath(resources.GetWritableResourcesFolder(resources.GetResourcesFolder()));
        // Without any known folder the fallback would be "/preset" at the file system's root.
        if (above.empty())
            VTHROW("the presets folder is unknown: no program-data folder and no resources folder");
        root = above + "/preset";
    }
    if (!fs::exists(root))
        fs::create_directories(root);
    CLog::Log(LogChannel::kDescription, CLog::kInfo, "[CONF] Presets located on ", root);
    return root;
}

// ------------------------------------------------------------------------------------- preset files

bool PresetData::ReadPresetBytes(const std::string& path, std::string& bytes, struct stat* info)
{
    return ReadPresetBytesAt(AT_FDCWD, path.c_str(), bytes, info);
}

bool PresetData::ReadPresetBytesAt(int folder, const char* name, std::string& bytes, struct stat* info)
{
    // A preset is a few hundred bytes: read without a stream's buffer, which costs more than the read.
    bytes.clear();
    if (info)
        *info = {};
    const int descriptor = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    if (info && ::fstat(descriptor, info) != 0)
        *info = {};
    // A regular file whose size is known ends with a short read that reaches that size: the read that
    // would answer 0 is spared, one call per file in a scan of thousands.
    const bool sized = info && S_ISREG(info->st_mode) && info->st_size >= 0;
    char chunk[4096];
    for (;;)
    {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // an error leaves what was read, which the parse then refuses
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (sized && static_cast<std::size_t>(count) < sizeof chunk &&
            bytes.size() >= static_cast<std::size_t>(info->st_size))
            break;
    }
    ::close(descriptor);
    return true;
}

bool PresetData::ReadPresetFile(const std::string& path, PresetData& preset, bool checkAgainstFileSystem,
                                bool upgradeLegacyData)
{
    std::string bytes;
    if (!ReadPresetBytes(path, bytes))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Could not read preset. File not found: ", path);
        return false;
    }
    return ReadPresetFromBytes(path, bytes, preset, checkAgainstFileSystem, upgradeLegacyData);
}

bool PresetData::ReadPresetFromBytes(const std::string& path, const std::string& bytes, PresetData& preset,
                                     bool checkAgainstFileSystem, bool upgradeLegacyData)
{
    try
    {
        std::istringstream in(bytes);
        // Everything happens on a copy: the caller's preset changes only when the whole read succeeded.
        PresetData read = preset;
        ReadFromStream(read, in);
        if (checkAgainstFileSystem)
            CheckPresetDataAgainstFileSystem(path, read.mId);
        if (read.mId.mIsFactory)
            LoadFactoryEditInfo(path, read.mId);
        if (read.mId.mModeIndex == -1)
            read.ComputeModeIndex();
        if (read.mId.mInstrument == kHostInstrumentProduct && read.mId.mInstrumentPart1 == 0 &&
            read.mId.mInstrumentPart2 == 0)
        {
            read.mId.mInstrumentPart1 = read.GetSlotInstrument(1);
            read.mId.mInstrumentPart2 = read.GetSlotInstrument(2);
            read.mId.mInstrumentPart1VariationIdx = read.GetSlotModeIndex(1);
            read.mId.mInstrumentPart2VariationIdx = read.GetSlotModeIndex(2);
        }
        if (upgradeLegacyData)
            read.UpgradeLegacyData();
        CLog::Log(LogChannel::kPreset, CLog::kInfo, "+ preset ", read.mId.mName, " in bank ", read.mId.mPack, " from file ", path);
        preset = std::move(read);
        return true;
    }
    catch (...)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Invalid preset : could not read data ", path);
        return false;
    }
}

bool PresetData::ReadPresetIdFromFile(const std::string& path, PresetDataId& id)
{
    std::string bytes;
    return ReadPresetBytes(path, bytes) && ReadPresetIdFromBytes(path, bytes, id);
}

bool PresetData::ReadPresetIdFromBytes(const std::string& path, const std::string& bytes, PresetDataId& id,
                                       bool withFactoryEdit)
{
    try
    {
        std::istringstream in(bytes);
        PresetDataParseHelper helper;
        PresetDataParseHelper::ReadFromStream(helper, in);
        CheckPresetDataAgainstFileSystem(path, helper.mId);
        if (helper.mId.mIsFactory && withFactoryEdit)
            LoadFactoryEditInfo(path, helper.mId);
        helper.mId.UpgradeLegacyInstrumentName();
        id = std::move(helper.mId);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void PresetData::CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id)
{
    const fs::path location(path);
    const std::string name = location.filename().string();
    const std::string pack = location.parent_path().filename().string();
    if (name == id.mName && pack == id.mPack)
        return;

    PresetData fresh;
    {
        std::ifstream in(path, std::ios::binary);
        ReadFromStream(fresh, in);
    }
    fresh.mId.mName = name;
    fresh.mId.mPack = pack;
    ReplacePresetFile(path, fresh, VLOG_CALLSITE); // a failure leaves the preset as it was
    id.mName = name;
    id.mPack = pack;
}

bool PresetData::WritePresetFile(const std::string& path, const PresetData& preset)
{
    if (fs::exists(path))
        VLOG(LogChannel::kPreset, CLog::kInfo, "Writing preset to a file that already exists.", QuotedPath(path));
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::exists(folder))
        fs::create_directories(folder);

    std::string bytes;
    try
    {
        bytes = ReplacePresetFile(path, preset, VLOG_CALLSITE);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to write data to ", QuotedPath(path), " with error : ", e.what());
        return false;
    }
    catch (...)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to write data to ", QuotedPath(path));
        return false;
    }

    try
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            VLOG(LogChannel::kPreset, CLog::kError, "could not reopen preset after save for error checking: ", path);
        PresetData written;
        ReadFromStream(written, in);
        // Floats travel with eight significant digits: the file is checked against the preset as the
        // format holds it, not against the exact values in memory.
        PresetData held;
        std::istringstream intended(bytes);
        ReadFromStream(held, intended);
        if (written == held)
            return true;
        VLOG(LogChannel::kPreset, CLog::kError, "error while writing preset ", preset.mId.ToString());
        return false;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to check for errors in file ", QuotedPath(path), " with error : ", e.what());
        return false;
    }
    catch (...)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Failed to check for errors in file ", QuotedPath(path));
        return false;
    }
}

bool PresetData::SaveToFile(const std::string& productFolder) const
{
    if (mId.mName.empty() || mId.mPack.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "can not save a preset that has no pack nor preset name : ", mId.ToString());
        return false;
    }
    const std::string path = mId.GetFilePath(productFolder); // empty for a name or pack that is no file name
    return !path.empty() && WritePresetFile(path, *this);
}

bool PresetData::SaveToFileFromFullPath(const std::string& path) const
{
    if (mId.mName.empty() || mId.mPack.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "can not save a preset that has no pack nor preset name : ", mId.ToString());
        return false;
    }
    return WritePresetFile(path, *this);
}

// -------------------------------------------------------------------------------- factory-edit files

std::string PresetData::GetFactoryEditInfoPath(const std::string& presetPath)
{
    // root / product / Factory / pack / name  ->  root / FactoryEdit / product / Factory / pack / name.info
    // An absolute path without empty, "." or ".." parts, as a scan builds them, is cut at its last four
    // separators: every factory preset of a scan asks, and the path's own parsing costs more than its look-up.
    if (presetPath.size() > 1 && presetPath.front() == '/' && presetPath.back() != '/' &&
        presetPath.find("//") == std::string::npos && presetPath.find("/./") == std::string::npos &&
        presetPath.find("/../") == std::string::npos)
    {
        std::size_t cuts[4];
        std::size_t end = presetPath.size();
        bool whole = true;
        for (std::size_t& cut : cuts)
        {
            cut = end == 0 ? std::string::npos : presetPath.rfind('/', end - 1);
            if (cut == std::string::npos || cut == 0)
            {
                whole = false;
                break;
            }
            const std::string part = presetPath.substr(cut + 1, end - cut - 1);
            if (part == "." || part == "..")
            {
                whole = false;
                break;
            }
            end = cut;
        }
        if (whole)
            return presetPath.substr(0, cuts[3]) + "/" + kPresetFactoryEdit + presetPath.substr(cuts[3]) +
                   kFactoryEditExtension;
    }
    const fs::path file(presetPath);
    const fs::path pack = file.parent_path();
    const fs::path level = pack.parent_path();
    const fs::path product = level.parent_path();
    const fs::path root = product.parent_path();
    if (file.filename().empty() || pack.filename().empty() || level.filename().empty() ||
        product.filename().empty() || root.empty())
        return std::string(); // not a path inside a presets root
    return (root / kPresetFactoryEdit / product.filename() / level.filename() / pack.filename() /
            (file.filename().string() + kFactoryEditExtension))
        .string();
}

bool PresetData::LoadFactoryEditInfo(const std::string& presetPath, PresetDataId& id)
{
    try
    {
        const std::string path = GetFactoryEditInfoPath(presetPath);
        if (path.empty())
            return false;
        std::string bytes;
        if (!ReadPresetBytes(path, bytes))
            return false;
        std::istringstream in(bytes);
        PresetDataFactoryModified record;
        ReadFactoryModified(record, in);
        id.mIsFavorite = record.mIsFavorite;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool PresetData::SaveFactoryEditInfo(const std::string& presetPath, const PresetDataId& id)
{
    try
    {
        const std::string path = GetFactoryEditInfoPath(presetPath);
        if (path.empty())
            return false;
        // Nothing else creates this tree: without it a factory favourite would never persist.
        fs::create_directories(fs::path(path).parent_path());
        std::ostringstream bytes;
        WriteFactoryModified(bytes, PresetDataFactoryModified{id.mIsFavorite});
        AtomicFileWriter out(path);
        return out.Write(bytes.str()) && out.Commit();
    }
    catch (...)
    {
        return false;
    }
}

} // namespace Velquin::JuceVelquinLib
