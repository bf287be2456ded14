// Project archives: packing a staging folder, unpacking for a load, import and export. Every archive read
// is checked whole before anything is unpacked, and unpacked only inside the projects folder.
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

void RemoveLogged(const fs::path& folder)
{
    try
    {
        fs::remove_all(folder);
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot remove folder ", folder.u8string(), ": Unknown Error");
    }
}

} // namespace

void ProjectManager::ArchiveFolder(const std::string& archiveName, const std::string& sourceFolder,
                                   const std::string& outputName)
{
    const std::string output = outputName.empty() ? archiveName : outputName;
    const fs::path target = fs::u8path(GetFolderPath(sourceFolder)) / fs::u8path(output);
    // Through a temporary file of a fixed short name (an archive's own name may fill a whole file name):
    // the project's only archive is replaced once the new one is whole.
    PackFolder(target, fs::u8path(sourceFolder), archiveName, false, true, target.parent_path() / kProjectTempArchiveName);
}

bool ProjectManager::UnpackForLoad(const std::string& name, const fs::path& archive)
{
    const fs::path folder = archive.parent_path() / kProjectLoadFolderName;
    try
    {
        if (fs::exists(folder))
            fs::remove_all(folder);
        fs::create_directories(folder);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot remove folder ", folder.u8string(), ": ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot remove folder ", folder.u8string(), ": Unknown Error");
    }
    const fs::path project = folder / fs::u8path(name + kProjectExtension);
    try
    {
        const std::string top = UnpackCheckedArchive(archive, folder, mArchiveLimits);
        // The single top folder, whatever the archive was called when it was made, takes the project's name.
        const fs::path unpacked = folder / fs::u8path(top);
        if (top.empty() || !fs::is_directory(unpacked))
            throw std::runtime_error("the archive holds no project folder");
        if (unpacked != project)
        {
            try
            {
                fs::rename(unpacked, project);
            }
            catch (const fs::filesystem_error& e)
            {
                CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot rename imported project folder: ", e.what());
                RemoveLogged(folder);
                return false;
            }
        }
    }
    catch (const std::exception& e)
    {
        // Foreign or damaged archives: refused whole, the live data untouched.
        CLog::Log(LogChannel::kInternal, CLog::kError, "Impossible to load project ", name, ": ", e.what());
        RemoveLogged(folder);
        return false;
    }
    for (IProjectContent* content : mContents)
    {
        try
        {
            content->SetMoveFromProject(true);
            content->RestoreFromProject(project / content->GetDataPath().filename());
            content->SetMoveFromProject(false);
        }
        catch (const std::out_of_range&)
        {
            CLog::Log(LogChannel::kInternal, CLog::kWarning, "Error in project openning: ", content->GetNameInProject(),
                      " not found in archive.");
        }
    }
    RemoveLogged(folder);
    return true;
}

fs::path ProjectManager::StageProject(const fs::path& archive)
{
    const fs::path staging = fs::u8path(PrepareTempFolder());
    try
    {
        UnpackCheckedArchive(archive, staging, mArchiveLimits);
    }
    catch (const fs::filesystem_error&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw fs::filesystem_error(std::string("Archive refused: ") + e.what(), archive,
                                   std::make_error_code(std::errc::invalid_argument));
    }
    const fs::directory_iterator first(staging);
    if (first == fs::directory_iterator())
        throw fs::filesystem_error("Directory is empty !", staging, std::make_error_code(std::errc::no_such_file_or_directory));
    if (!first->is_directory())
        throw fs::filesystem_error("Path doesn't exsists or is not a directory", first->path(),
                                   std::make_error_code(std::errc::not_a_directory));
    return first->path();
}

bool ProjectManager::ImportProject(const std::string& archivePath)
{
    const fs::path source = fs::u8path(archivePath);
    if (source.extension() != kProjectExtension || !source.has_filename())
        return false;
    const std::string base = source.stem().u8string();
    fs::path target;
    try
    {
        // The free name is chosen and taken under the lock: an import elsewhere cannot take it meanwhile.
        const FolderLock lock(*this);
        std::string candidate = base;
        for (std::int64_t i = 1; IsUsableProjectName(candidate) && !IsProjectNameAvailable(candidate); ++i)
            candidate = base + " (" + FormatNumber(static_cast<double>(i), NumberFormat::kFixed, 0) + ")";
        // A name that no count makes usable (not UTF-8, too long, starting with a blank or a dot) is refused.
        if (!IsUsableProjectName(candidate))
        {
            CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot import project ", archivePath,
                      ": its file name cannot name a project");
            return false;
        }
        target = GetProjectArchivePath(candidate);
        const StagingScope staging(*this);
        const fs::path folder = StageProject(source);
        for (IProjectContent* content : mContents)
            content->PrepareImport(folder);
        PackFolder(target, GetTempFolder(), std::string(), false, true, GetTempArchivePath());
        AddProjectToInfo(candidate);
        return true;
    }
    catch (const std::exception& e)
    {
        // Every failure is the answer false: the caller asked a question, not for an exception.
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot prepare and import project ", archivePath, " to ",
                  target.u8string(), ": ", e.what());
    }
    return false;
}

void ProjectManager::ExportProject(const std::string& name, const std::string& destinationPath)
{
    auto action = [this, name, destinationPath] {
        if (!IsUsableProjectName(name) || !fs::exists(GetProjectArchivePath(name)) ||
            !fs::is_directory(fs::u8path(GetFolderPath(destinationPath))))
            return false;
        try
        {
            const FolderLock lock(*this);
            const StagingScope staging(*this);
            const fs::path folder = StageProject(GetProjectArchivePath(name));
            for (IProjectContent* content : mContents)
                content->PrepareExport(folder);
            PackFolder(fs::u8path(destinationPath), GetTempFolder(), std::string(), false, true);
            return true;
        }
        catch (const std::exception& e)
        {
            // Also run from the panel's answer: nothing is thrown out of it.
            CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot prepare and export project ", name, " to ",
                      destinationPath, ": ", e.what());
        }
        return false;
    };
    if (mProjectComponent && name == ReadCurrentProjectName() && mModified)
        mProjectComponent->AskConfirmation("Do you want to save the current " + mProjectWord + " before exporting ?",
                                           action);
    else
        action();
}

} // namespace Velquin::JuceVelquinLib
