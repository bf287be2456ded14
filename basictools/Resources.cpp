/*
 * Finds resource files by trying an ordered list of folders, derived from the module's own path
 * and the program-data folder. The constructor fixes those two paths; the list is built from them
 * on first use, and an empty list means it has not been built yet. mMutex guards the list, the
 * current resources folder and the kept answers about the installation. Folders end in a slash,
 * because file names are appended to them directly.
 */
#include "basictools/Resources.h"

#include "basictools/Log.h"
#include "basictools/SysPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace Velquin {
namespace {

const char* const kMakerFolder = "Velquin";
const char* const kResourcesFolder = "resources";
const char* const kDataFolder = "data";

const char* const kProgramDataPath = "[CONF] ProgramData Path : ";
const char* const kProgramDataNotFound = "[CONF] ProgramData not found - Path : ";
const char* const kModulePath = "[CONF] GetDyLibFullPath filename:";
const char* const kProductName = "[CONF] productname:";
const char* const kModuleNotFound = "[CONF] DyLibFullPath not found - Path : ";
const char* const kBinaryFolder = "[CONF] Get Current Binary Folder absolute path:";
const char* const kWorkingCopyFolder = "[CONF] Get Working copy resources folder:";
const char* const kProductDataFolder = "[CONF] Get Program Data Product Absolute path:";
const char* const kModuleFoldersSkipped = "[CONF] Module folder unknown: its folders are not searched";
const char* const kProductDataSkipped = "[CONF] ProgramData unknown: the product's data folders are not searched";
const char* const kFileFound = "[CONF] File found on ";
const char* const kFileNotFound = "[CONF] File not found on ";
const char* const kAddNewResourcesPath = "AddNewResourcesPath : ";
const char* const kFolderNotDefined = "Resources Folder not yet defined";

// stat itself: a std::filesystem::path would split the text into its components first.
bool EntryExists(const std::string& path)
{
    struct stat status;
    // Any kind of entry counts, a folder too. stat follows symbolic links, so a link whose target
    // is gone counts as missing.
    return ::stat(path.c_str(), &status) == 0;
}

std::string WithFinalSeparator(std::string folder)
{
    // An empty folder stays empty: a slash would turn "not set" into the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Symbolic links resolved, so that a bundle linked into ~/.vst3 is recognised under either name.
std::filesystem::path Resolved(const std::string& path)
{
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a folder
    // not created yet works. The fallback only tidies the text and leaves links unresolved.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        resolved = std::filesystem::path(path).lexically_normal();
    return resolved;
}

// Compares whole components, so "/a/bc" is not inside "/a/b" as it would be for a text prefix. The
// folder itself counts as inside. With folder "/a/b/" and path "/a/b/c" the comparison stops at
// the folder's empty last element, which is accepted.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // A trailing separator leaves an empty last element in the folder.
    return mismatch.first == folder.end() || (std::next(mismatch.first) == folder.end() && mismatch.first->empty());
}

} // namespace

Resources::Resources()
    : Resources(GetDyLibFullPath())
{
}

Resources::Resources(const std::string& modulePath)
    : mModulePath(modulePath)
    // The installation: the folder above the module's own, and the one above that (the bundle, which also
    // holds the working-copy layout's resources).
    , mInstallation(GetFolderPath(GetFolderPath(GetFolderPath(modulePath))))
{
    const bool found = GetKnownFolderPath(KnownFolder::ProgramData, mProgramDataPath);
    // Whatever the failed call left is dropped: from here on an empty path is the sign for an
    // unknown one.
    if (!found)
        mProgramDataPath.clear();
    VLOG(LogChannel::kDescription, CLog::kInfo, kProgramDataPath, mProgramDataPath);
    if (!found)
        VLOG(LogChannel::kDescription, CLog::kError, kProgramDataNotFound, mProgramDataPath);
    // Later code appends its own slash. A path of nothing but separators ends up empty and so
    // counts as unknown.
    while (!mProgramDataPath.empty() && (mProgramDataPath.back() == '/' || mProgramDataPath.back() == '\\'))
        mProgramDataPath.pop_back();

    VLOG(LogChannel::kDescription, CLog::kNotice, kModulePath, mModulePath);
    if (!mModulePath.empty())
    {
        mProductName = RemoveExtension(GetFileName(mModulePath));
        VLOG(LogChannel::kDescription, CLog::kNotice, kProductName, mProductName);
    }
    else
    {
        VLOG(LogChannel::kDescription, CLog::kNotice, kModuleNotFound, mModulePath);
    }
}

Resources::~Resources() = default;

bool Resources::InitSearchPaths()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Calling again has no effect, since a built list holds at least the empty entry.
    if (mSearchPaths.empty())
        InitSearchPathsLocked();
    return true;
}

// The caller holds mMutex, which is not recursive, and has found the list empty, as entries are
// only appended. Their order is the order of the search: the module's folders come before the
// product's data folders.
void Resources::InitSearchPathsLocked()
{
    // Folders derived from an unknown module path or program-data folder would start at the file
    // system's root: those entries are left out rather than searched there.
    const bool moduleKnown = !mModulePath.empty();
    if (moduleKnown)
    {
        const std::string binaryFolder = GetFolderPath(mModulePath) + "/";
        VLOG(LogChannel::kDescription, CLog::kNotice, kBinaryFolder, binaryFolder);
        const std::string parent = GetFolderPath(binaryFolder);
        mSearchPaths.push_back(binaryFolder);
        mSearchPaths.push_back(binaryFolder + kResourcesFolder + "/");
        mSearchPaths.push_back(parent + "/" + kResourcesFolder + "/");
        mSearchPaths.push_back(parent + "/");
    }
    else
    {
        VLOG(LogChannel::kDescription, CLog::kWarning, kModuleFoldersSkipped);
    }

    // Names tried as they are: absolute ones only (see FindFile).
    mSearchPaths.emplace_back();

    if (moduleKnown)
    {
        const std::string workingCopy = GetFolderPath(GetFolderPath(GetFolderPath(mModulePath))) + "/" +
                                        kDataFolder + "/" + kResourcesFolder + "/";
        VLOG(LogChannel::kDescription, CLog::kNotice, kWorkingCopyFolder, workingCopy);
        mSearchPaths.push_back(workingCopy);
    }

    if (!mProgramDataPath.empty())
    {
        const std::string productFolder = mProgramDataPath + "/" + kMakerFolder + "/" + mProductName + "/";
        VLOG(LogChannel::kDescription, CLog::kNotice, kProductDataFolder, productFolder);
        mSearchPaths.push_back(productFolder);
        mSearchPaths.push_back(productFolder + kResourcesFolder + "/");
    }
    else
    {
        VLOG(LogChannel::kDescription, CLog::kWarning, kProductDataSkipped);
    }
}

// Takes no lock, so it can be called with or without mMutex held.
std::string Resources::GetUserDataFolder() const
{
    if (mProgramDataPath.empty() || mProductName.empty())
        return std::string();
    return mProgramDataPath + "/" + kMakerFolder + "/" + mProductName + "/";
}

// Redirects a folder inside the installation to the user's data folder. An empty answer for a
// non-empty folder means that it lies in the installation and no data folder is known, so the
// caller has nowhere to write.
std::string Resources::GetWritableResourcesFolder(const std::string& resourcesFolder) const
{
    const std::string& installation = mInstallation;
    if (installation.empty() || resourcesFolder.empty())
        return resourcesFolder;
    bool inside = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Resolving both paths asks the file system, so each folder's answer is kept under the
        // exact text it was given as.
        const auto kept = mInsideInstallation.find(resourcesFolder);
        if (kept != mInsideInstallation.end())
            inside = kept->second;
        else
            inside = mInsideInstallation[resourcesFolder] = IsInside(Resolved(resourcesFolder), Resolved(installation));
    }
    if (!inside)
        return resourcesFolder;
    const std::string userFolder = GetUserDataFolder();
    return userFolder.empty() ? std::string() : userFolder + kResourcesFolder + "/";
}

// The first hit wins, starting with the current resources folder. On success folderFound +
// fileName is the path that exists; on failure folderFound is left as it was.
bool Resources::FindFile(const std::string& fileName, std::string& folderFound, bool warnWhenMissing)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSearchPaths.empty())
        InitSearchPathsLocked();

    // Only rooted paths are tried: a relative one would find whatever lies in the folder the host was
    // started in (a library, a description). The empty entry thus serves names that are absolute already.
    const auto rooted = [](const std::string& path) { return !path.empty() && path[0] == '/'; };
    const std::string inCurrent = mResourcesFolder + fileName;
    if (rooted(inCurrent) && EntryExists(inCurrent))
    {
        folderFound = mResourcesFolder;
        VLOG(LogChannel::kDescription, CLog::kInfo, kFileFound, inCurrent);
        return true;
    }

    std::string attempts;
    for (const std::string& folder : mSearchPaths)
    {
        // For "/x/y.png" the empty entry gives the name itself and an empty folderFound; for
        // "y.png" it gives a relative path, which is skipped and not logged.
        const std::string candidate = folder + fileName;
        if (!rooted(candidate))
            continue;
        if (EntryExists(candidate))
        {
            folderFound = folder;
            VLOG(LogChannel::kDescription, CLog::kInfo, kFileFound, candidate);
            return true;
        }
        attempts += candidate + "\n";
    }
    VLOG(LogChannel::kDescription, warnWhenMissing ? CLog::kWarning : CLog::kInfo, kFileNotFound, attempts);
    return false;
}

void Resources::AddNewResourcesPath(const std::string& folder)
{
    VLOG(LogChannel::kDescription, CLog::kInfo, kAddNewResourcesPath, folder);
    std::lock_guard<std::mutex> lock(mMutex);
    // Built before the insertion: with an entry already in it, the list would no longer look
    // unbuilt and the standard folders would never be added.
    if (mSearchPaths.empty())
        InitSearchPathsLocked();
    if (folder.empty())
        return;
    const std::string entry = WithFinalSeparator(folder);
    const auto existing = std::find(mSearchPaths.begin(), mSearchPaths.end(), entry);
    // Adding a folder again moves it to the front instead of searching it twice; the latest one
    // added is searched first.
    if (existing != mSearchPaths.end())
        mSearchPaths.erase(existing);
    mSearchPaths.insert(mSearchPaths.begin(), entry);
    mResourcesFolder = entry;
}

// Changes only the folder FindFile tries first and leaves the search list alone. An empty text
// makes the folder undefined again.
void Resources::SetResourcesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mResourcesFolder = WithFinalSeparator(folder);
}

std::string Resources::GetResourcesFolder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        VLOG(LogChannel::kDescription, CLog::kError, kFolderNotDefined);
    return folder;
}

// productFolder is set in both cases; the answer tells the layout. "/p/data/resources" gives "/p"
// and true, "/p/resources" gives "/p" and false.
bool GetProductFolder(const std::string& resourcesFolder, std::string& productFolder)
{
    const std::string parent = GetFolderPath(resourcesFolder);
    if (GetFileName(parent) == kDataFolder)
    {
        productFolder = GetFolderPath(parent);
        return true;
    }
    productFolder = parent;
    return false;
}

} // namespace Velquin
