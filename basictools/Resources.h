#pragma once
// Where the product's shipped data lies: a current resources folder and an ordered list of folders
// to search, built from the module's own path, a working-copy layout and the maker's folder in the
// program-data folder. Every step is logged on the channel "description".
// Thread: any. The list and the current folder are guarded by the service's mutex.
#include "basictools/Singleton.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin {

class Resources : public CSingleton<Resources>
{
    friend class CSingleton<Resources>;

public:
    ~Resources() override;

    // Looks the name (which may hold sub-folders, separated by '/') up in the current folder, then in
    // each listed folder. On success folderFound is the folder it was found in (ends with '/', or is
    // empty for the process's current folder); on failure it is left untouched.
    bool FindFile(const std::string& fileName, std::string& folderFound, bool warnWhenMissing);

    // Puts the folder at the front of the search list (one copy) and makes it current.
    void AddNewResourcesPath(const std::string& folder);

    // Makes the folder current, with a final '/'; the list is not changed. An empty text clears it.
    void SetResourcesFolder(const std::string& folder);

    // The current folder; logs an error while none is set.
    std::string GetResourcesFolder();

    // Builds the default search list when it is still empty.
    bool InitSearchPaths();

    // The product's folder in the user's data folder, where the plug-in keeps what it writes:
    // <program data>/Velquin/<product>/ (ends with '/'); "" when either is unknown.
    std::string GetUserDataFolder() const;

    // The resources folder beside which the plug-in may write (its "tmp" files, a fallback "preset"
    // folder): the given folder, unless it lies inside the module's own installation (the bundle around
    // the module's folder), which is never written to; then the user's data folder + "resources/".
    // "" when that is unknown. Whether a folder lies inside is resolved once per folder (links followed)
    // and kept: every instance of a process asks it for the same folder.
    std::string GetWritableResourcesFolder(const std::string& resourcesFolder) const;

protected:
    // The service as seen from a module at the given path (tests place the module anywhere).
    explicit Resources(const std::string& modulePath);

private:
    Resources();
    void InitSearchPathsLocked();

    mutable std::mutex mMutex;
    std::string mModulePath;
    std::string mInstallation; // the bundle around the module's folder; empty when the module is unknown
    std::string mProgramDataPath; // empty when the program-data folder is unknown
    std::string mProductName;
    std::vector<std::string> mSearchPaths;
    std::string mResourcesFolder;
    mutable std::map<std::string, bool> mInsideInstallation; // per resources folder asked about
};

// The product folder above a resources folder: X for X/data/resources/ (answer true, a "data" level
// was skipped) and for X/resources/ (answer false).
bool GetProductFolder(const std::string& resourcesFolder, std::string& productFolder);

} // namespace Velquin
