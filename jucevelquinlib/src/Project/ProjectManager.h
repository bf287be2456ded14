#pragma once
// Projects: named snapshots of the data of a set of contents, one zip archive each (name + ".pelconcert")
// in <root>/projects, listed with their dates, the current project and its modified flag in
// project_info.xml. The manager saves, loads, reverts, deletes, imports and exports them, asks before
// unsaved changes would be lost and keeps the project panel and list (its views) up to date.
// Thread: message. A second load while one runs is refused. Other processes may share the projects
// folder: every operation that writes there holds a file lock on the root folder, so their staging
// folders and list updates never mix, and leftovers of a killed process are removed under it.
#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetBrowserController;

// An object whose data file or folder belongs to projects.
class IProjectContent
{
public:
    virtual ~IProjectContent() = default;
    // Re-reads the live data after a project was loaded.
    virtual void Reload() = 0;
    virtual void ResetForNewProject(bool keep) = 0;
    // Writes the live state to the data path; called just before it is copied into a project.
    virtual void Flush() = 0;
    virtual std::filesystem::path GetDataPath() = 0;
    // The data file's name in a project (keep it equal to the data path's last part), also shown in errors.
    virtual std::string GetNameInProject() = 0;
    virtual void PrepareImport(const std::filesystem::path& folder) = 0;
    virtual void PrepareExport(const std::filesystem::path& folder) = 0;

    // Copies the data into a staging folder; a failing file copy throws std::filesystem::filesystem_error.
    void CopyIntoProject(const std::filesystem::path& folder);
    // Copies the data back from an unpacked project. A project that lacks it, or a copy that fails,
    // leaves the live data as it was (logged): the copy is made beside the live data and swapped in.
    void RestoreFromProject(const std::filesystem::path& source);
    // The load's unpacked copy may be moved into place rather than copied (set by the manager).
    void SetMoveFromProject(bool move) { mMoveFromProject = move; }

private:
    bool mMoveFromProject = false;
};

// The project panel as the manager sees it. It must detach itself (SetProjectComponent(nullptr)) before
// it goes.
class IProjectPanelView
{
public:
    virtual void SetProjectName(const std::string& name) = 0;
    // Shows the question; "Yes" saves first, then runs the action, "No" runs it without saving. Returns at
    // once.
    virtual void AskConfirmation(const std::string& message, std::function<bool()> action) = 0;
    // Null when the panel has none.
    virtual PresetBrowserController* GetPresetBrowserController() = 0;

protected:
    ~IProjectPanelView() = default;
};

// The project list as the manager sees it; it too detaches itself before it goes.
class IProjectListView
{
public:
    virtual void Refresh() = 0;
    virtual void SetCurrentProject(const std::string& name) = 0;
    virtual void ShouldOpenPlaylistView() = 0;
    virtual void ShouldClosePlaylistView() = 0;

protected:
    ~IProjectListView() = default;
};

struct ProjectInfoEntry
{
    std::string mName;
    std::string mDate; // seconds since 1970, decimal; empty for entries the listing added
};

// A name that can be a project: a valid file name in UTF-8, one safe path part, short enough for its
// archive's file name.
bool IsUsableProjectName(const std::string& name);

class ProjectManager
{
public:
    // The contents are not owned and must outlive the manager. rootFolder must exist.
    ProjectManager(std::filesystem::path rootFolder, std::string projectWord, std::vector<IProjectContent*> contents);
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // --- Views: each may be null; a view clears itself before it goes.
    void SetProjectComponent(IProjectPanelView* panel) { mProjectComponent = panel; }
    void SetProjectList(IProjectListView* list) { mProjectList = list; }
    IProjectPanelView* GetProjectComponent() const { return mProjectComponent; }
    IProjectListView* GetProjectList() const { return mProjectList; }

    // --- Projects.
    // started, when given, runs once the project has started: at once, or after the answer to the question.
    bool NewProject(const std::string& name, std::function<void()> started = {});
    // False when the name is taken or not usable, else SaveProject's result.
    bool SaveProjectAs(const std::string& name);
    // False (logged) when the name is empty, the projects folder stays locked by another process or a copy
    // or the archive fails; the list and flag then stay. Never throws.
    bool SaveProject();
    bool LoadProject(const std::string& name, bool reload, bool skipConfirmation);
    bool RevertProject();
    bool DeleteProject(const std::string& name);
    bool ImportProject(const std::string& archivePath);
    void ExportProject(const std::string& name, const std::string& destinationPath);
    bool LoadDemoProject();
    void RestoreUserDemoProject();
    void SetModified(bool modified);
    bool IsModified() const { return mModified; }
    std::string GetCurrentProjectName() const { return mName; }
    // The word that names a project in the texts shown ("Concert").
    const std::string& GetProjectWord() const { return mProjectWord; }

    // --- The projects folder and project_info.xml.
    std::filesystem::path GetProjectsFolder() const;
    std::filesystem::path GetTempFolder() const;
    std::filesystem::path GetProjectInfoPath() const;
    std::filesystem::path GetProjectArchivePath(const std::string& name) const;
    // Where a save or an import writes the archive before it is renamed into place.
    std::filesystem::path GetTempArchivePath() const;
    std::vector<std::string> ListProjects();
    bool IsProjectNameAvailable(const std::string& name);
    std::vector<ProjectInfoEntry> ReadProjectList();
    void WriteProjectList(const std::vector<ProjectInfoEntry>& entries);
    void UpdateProjectInfo(bool touchDate);
    void AddProjectToInfo(const std::string& name);
    bool RemoveProjectFromInfo(const std::string& name);
    std::string ReadCurrentProjectName();
    // A fresh, empty staging folder. Throws std::filesystem::filesystem_error (logged) when it cannot be
    // made, an old one that cannot be removed included.
    std::string PrepareTempFolder();
    void CleanTempFolder();
    // Packs sourceFolder into <folder of sourceFolder>/outputName (archiveName when empty), below the root
    // folder entry archiveName + "/". Errors of the zip library and the file system reach the caller.
    void ArchiveFolder(const std::string& archiveName, const std::string& sourceFolder, const std::string& outputName);

    // Bounds of the archives read (tests lower them).
    void SetArchiveLimits(const ArchiveLimits& limits) { mArchiveLimits = limits; }
    // The present time as project_info.xml stores it (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { mClock = std::move(clock); }
    // How long an operation waits for another process's lock on the projects folder (tests shorten it).
    void SetLockWait(std::chrono::milliseconds wait) { mLockWait = wait; }

private:
    // Holds the lock on the root folder for its scope; nested scopes share it. Throws
    // std::filesystem::filesystem_error when another process keeps it too long.
    class FolderLock
    {
    public:
        explicit FolderLock(ProjectManager& manager);
        ~FolderLock();
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;

    private:
        ProjectManager& mManager;
    };

    // Removes the staging folder when the operation ends, whichever way it ends.
    struct StagingScope
    {
        explicit StagingScope(ProjectManager& manager) : mManager(manager) {}
        ~StagingScope() { mManager.CleanTempFolder(); }
        ProjectManager& mManager;
    };

    void RemoveLeftovers();
    // The lock for an update of project_info.xml; null (logged) when it cannot be had.
    std::unique_ptr<FolderLock> LockForInfo();
    bool ShouldAskConfirmation(bool skipConfirmation);
    bool StartNewProject(const std::string& name);
    bool RunLoad(const std::string& name);
    bool UnpackForLoad(const std::string& name, const std::filesystem::path& archive);
    // Unpacks the archive into the staging folder and returns its single top folder; the two errors of an
    // archive that holds none are file-system errors.
    std::filesystem::path StageProject(const std::filesystem::path& archive);
    void ShowCurrent();
    std::string Now() const;
    std::filesystem::path ReservedPath(const std::string& suffix) const;

    IProjectPanelView* mProjectComponent = nullptr;
    IProjectListView* mProjectList = nullptr;
    std::string mProjectWord;
    bool mModified = false;
    bool mBusy = false;
    std::vector<IProjectContent*> mContents;
    std::string mName;
    std::string mNameBeforeDemo;
    std::filesystem::path mRootFolder;
    ArchiveLimits mArchiveLimits;
    std::function<std::time_t()> mClock;
    // Long enough for another process's save of a large project, short of hanging the caller for good.
    std::chrono::milliseconds mLockWait = std::chrono::seconds(30);
    int mLockFd = -1;
    int mLockDepth = 0;
};

} // namespace Velquin::JuceVelquinLib
