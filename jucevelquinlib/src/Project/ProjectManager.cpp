// The project operations: new, save, load, revert, delete and the demo project, with the confirmation
// rule and the notifications of the panel and the list.
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

// Touches no file. The contents are later saved, reset and reloaded in the order given here.
ProjectManager::ProjectManager(fs::path rootFolder, std::string projectWord, std::vector<IProjectContent*> contents)
    : mProjectWord(std::move(projectWord))
    , mContents(std::move(contents))
    , mRootFolder(std::move(rootFolder))
    , mClock([] { return std::time(nullptr); })
{
}

void ProjectManager::ShowCurrent()
{
    if (mProjectComponent)
        mProjectComponent->SetProjectName(mName);
    if (mProjectList)
        mProjectList->SetCurrentProject(mName);
}

// Asks only when there is a panel to ask with, a current project with unsaved changes, and another
// project beside it. With "Tour" modified and "Club" listed too, the answer is true; with "Tour"
// alone it is false. The last test requires the current project still to be listed.
bool ProjectManager::ShouldAskConfirmation(bool skipConfirmation)
{
    if (skipConfirmation || !mProjectComponent || mName.empty())
        return false;
    // With fewer than two projects there is nothing else to lose the changes to.
    return ListProjects().size() >= 2 && mModified && !IsProjectNameAvailable(mName);
}

bool ProjectManager::NewProject(const std::string& name, std::function<void()> started)
{
    if (!IsUsableProjectName(name) || !IsProjectNameAvailable(name))
        return false;
    // Captures by value, because the question returns at once and the action may run long after
    // this call has ended. The manager must still exist by then.
    auto start = [this, name, started = std::move(started)] {
        StartNewProject(name);
        if (started)
            started();
        return true;
    };
    if (ShouldAskConfirmation(false))
        mProjectComponent->AskConfirmation("Do you want to save changes on " + mProjectWord + " " + mName +
                                               " before creating a new one ?",
                                           std::move(start));
    else
        start();
    if (mProjectList)
        mProjectList->Refresh();
    // True means that the request was accepted; while the question is open, the project has not
    // started yet.
    return true;
}

// The order matters: the name is set first because UpdateProjectInfo lists it and SaveProject
// names the archive after it. The contents are reset before the save, so the new archive holds
// fresh data and not that of the previous project.
bool ProjectManager::StartNewProject(const std::string& name)
{
    mName = name;
    UpdateProjectInfo(false);
    for (IProjectContent* content : mContents)
        content->ResetForNewProject(false);
    ShowCurrent();
    SaveProject();
    if (mProjectList)
        mProjectList->ShouldOpenPlaylistView();
    return true;
}

// Refuses names already listed, the current project's own included; SaveProject is the way to
// overwrite that one.
bool ProjectManager::SaveProjectAs(const std::string& name)
{
    if (!IsProjectNameAvailable(name))
        return false;
    mName = name;
    ShowCurrent();
    return SaveProject();
}

bool ProjectManager::SaveProject()
{
    if (mName.empty())
        return false;
    try
    {
        // Covers staging, packing and the list update, so another process sees them as one step.
        const FolderLock lock(*this);
        {
            // Made before the staging folder, so a preparation or copy that fails halfway is
            // cleaned up as well. The inner block ends the scope while the lock is still held.
            const StagingScope cleaning(*this);
            const fs::path staging = fs::u8path(PrepareTempFolder());
            for (IProjectContent* content : mContents)
                content->CopyIntoProject(staging);
            // With an empty output name the archive takes the first argument as its name and lands
            // beside the staging folder: "Tour" gives "Tour.pelconcert" in the projects folder.
            ArchiveFolder(mName + kProjectExtension, staging.u8string(), std::string());
        }
        // Runs after the archive is written, so a failed save does not renew the date.
        UpdateProjectInfo(true);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Project ", mName, " could not be saved: ", e.what());
        return false;
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Project ", mName, " could not be saved");
        return false;
    }
    CLog::Log(LogChannel::kInternal, CLog::kNotice, "Project ", mName, " successfully saved");
    if (mProjectList)
        mProjectList->Refresh();
    // UpdateProjectInfo has just recorded the flag as it was before the save; this turns a "1"
    // into "0".
    SetModified(false);
    return true;
}

// The current project is loaded again only with reload set. When a question is shown, true means
// just that it was asked; the load follows with the answer.
bool ProjectManager::LoadProject(const std::string& name, bool reload, bool skipConfirmation)
{
    if (name.empty() || mBusy)
        return false;
    if (name == mName && !reload)
        return false;
    if (ShouldAskConfirmation(skipConfirmation))
    {
        mProjectComponent->AskConfirmation("Do you want to save changes on " + mProjectWord + " " + mName +
                                               " before closing it ?",
                                           [this, name] { return RunLoad(name); });
        return true;
    }
    return RunLoad(name);
}

bool ProjectManager::RunLoad(const std::string& name)
{
    // Tested again because a confirmed load arrives here directly, perhaps while another one is
    // running.
    if (mBusy)
        return false;
    // Clears the flag on every way out, exceptions included; a flag left set would refuse all
    // later loads.
    struct BusyScope
    {
        bool& mFlag;
        explicit BusyScope(bool& flag) : mFlag(flag) { mFlag = true; }
        ~BusyScope() { mFlag = false; }
    } busy(mBusy);
    // Declared outside the try block so that the lock lasts to the end of the load, over the
    // reloads and the list update.
    std::unique_ptr<FolderLock> lock;
    try
    {
        lock = std::make_unique<FolderLock>(*this);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Impossible to load project ", name, ": ", e.what());
        return false;
    }

    // An archive name may come from anywhere (project_info.xml's "current" too).
    const fs::path archive = IsUsableProjectName(name) ? GetProjectArchivePath(name) : fs::path();
    std::error_code missing;
    // An unusable name gave an empty path above and ends here, like an archive that does not
    // exist.
    if (archive.empty() || !fs::exists(archive, missing))
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Impossible to load project ", name,
                  ". File not found: ", archive.u8string());
        return false;
    }
    // Nothing about the current project has changed yet, so a failed unpacking leaves its name and
    // its list entry as they were.
    if (!UnpackForLoad(name, archive))
        return false;
    mName = name;
    ShowCurrent();
    UpdateProjectInfo(false);
    for (IProjectContent* content : mContents)
        content->Reload();
    CLog::Log(LogChannel::kInternal, CLog::kNotice, "Project ", name, " successfully loaded");
    if (mProjectList)
    {
        mProjectList->Refresh();
        mProjectList->ShouldOpenPlaylistView();
    }
    // Comes after the reloads, so a flag raised while the contents re-read their data is cleared
    // as well.
    SetModified(false);
    return true;
}

// Needs reload because the name is the current one, and skips the question because dropping the
// changes is the purpose. Without a current project it returns false.
bool ProjectManager::RevertProject()
{
    return LoadProject(mName, true, true);
}

bool ProjectManager::DeleteProject(const std::string& name)
{
    if (!IsUsableProjectName(name))
        return false;
    const fs::path archive = GetProjectArchivePath(name);
    std::error_code missing;
    if (!fs::exists(archive, missing))
        return false;
    try
    {
        const FolderLock lock(*this);
        fs::remove(archive);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot delete project ", name, ": ", e.what());
        return false;
    }
    // Must come before the list update: WriteProjectList records a set name as the current one,
    // which would keep the deleted project there.
    if (name == mName)
        mName.clear();
    RemoveProjectFromInfo(name);
    if (mProjectList)
        mProjectList->Refresh();
    return true;
}

// An empty suffix gives the pristine demo, the stash suffix the place for the user's own project
// of that name. ListProjects does not look into subfolders, so neither is listed.
fs::path ProjectManager::ReservedPath(const std::string& suffix) const
{
    return GetProjectsFolder() / kProjectReservedFolderName / fs::u8path(kDemoProjectName + suffix + kProjectExtension);
}

// For a user in "Tour" who has an own project with the demo's name, that archive is moved to the
// stash, the pristine demo is copied to its place, and "Tour" is remembered for
// RestoreUserDemoProject.
bool ProjectManager::LoadDemoProject()
{
    const fs::path pristine = ReservedPath("");
    if (!fs::exists(pristine))
        return false;
    const fs::path stash = ReservedPath(kDemoProjectStashSuffix);
    const fs::path demo = GetProjectArchivePath(kDemoProjectName);
    // A stash means the demo is out already: the archive of that name is its copy, and the user's own
    // project and the one before the demo are those already kept.
    if (fs::exists(stash))
        fs::remove(demo);
    else
    {
        mNameBeforeDemo = mName;
        if (fs::exists(demo))
            fs::rename(demo, stash);
    }
    // Refuses to overwrite: the place has been freed above, so a file found here is an error.
    fs::copy_file(pristine, demo, fs::copy_options::none);
    const bool result = LoadProject(kDemoProjectName, true, true);
    if (mProjectComponent)
    {
        // Called from the panel's slot: a missing controller is logged, not thrown out of it.
        if (PresetBrowserController* browser = mProjectComponent->GetPresetBrowserController())
        {
            try
            {
                browser->GetPlaylistController().SelectEntry(1, false, false);
            }
            catch (const std::exception& e)
            {
                CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot select the demo's first preset: ", e.what());
            }
        }
        else
            CLog::Log(LogChannel::kInternal, CLog::kError, "The preset Browser Controller hasn't been created yet");
    }
    ListProjects();
    return result;
}

// Deletes the demo's copy before the stash is renamed back to that name. The listing that follows
// records the returned project again, because the deletion took its entry out.
void ProjectManager::RestoreUserDemoProject()
{
    if (mProjectList)
        mProjectList->ShouldClosePlaylistView();
    DeleteProject(kDemoProjectName);
    const fs::path stash = ReservedPath(kDemoProjectStashSuffix);
    if (fs::exists(stash))
        fs::rename(stash, GetProjectArchivePath(kDemoProjectName));
    const std::vector<std::string> projects = ListProjects();
    // The earlier project may have been deleted meanwhile, or there was none and the name is
    // empty; then nothing is loaded.
    if (std::find(projects.begin(), projects.end(), mNameBeforeDemo) != projects.end())
        LoadProject(mNameBeforeDemo, true, true);
}

} // namespace Velquin::JuceVelquinLib
