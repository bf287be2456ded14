// Where projects live: the projects folder, the name rules, project_info.xml, the staging folder, and the
// copies of each content's data into a project and back.
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <locale>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// The value is copied by its stored length, so the result stays valid after the XML document is
// gone. A missing attribute and an empty one both come back as an empty string, so callers cannot
// tell them apart. The node must not be null.
std::string Attribute(const XmlNode* node, const std::string& name)
{
    const XmlAttribute* attribute = node->first_attribute(name.c_str());
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// Folds one byte at a time with the global locale: "Tour" and "TOUR" both give "tour", but a UTF-8
// letter of several bytes is never folded as one letter.
std::string Lower(std::string text)
{
    const std::locale locale;
    for (char& c : text)
        c = std::tolower(c, locale);
    return text;
}

// The "current" element of project_info.xml: its name, and its "set-as-changed" in mDate; empty when the
// file has none or cannot be read.
ProjectInfoEntry ReadCurrentEntry(const fs::path& info)
{
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(info.u8string(), document, text, false);
        // With no root or no current element, control falls through to the empty entry at the end,
        // the same result as for a file that fails to parse.
        if (const XmlNode* current = root ? root->first_node(kProjectInfoCurrentNode.c_str()) : nullptr)
            return {Attribute(current, kProjectInfoName), Attribute(current, kProjectInfoChanged)};
    }
    catch (...)
    {
    }
    return {};
}

// A path beside `path` named after it with the suffix.
fs::path Beside(const fs::path& path, const char* suffix)
{
    // For "/data/set.xml" and ".replaced" this gives "/data/set.xml.replaced". Staying in the same
    // parent folder is what lets RestoreFromProject swap the data by renaming.
    return path.parent_path() / fs::u8path(path.filename().u8string() + suffix);
}

} // namespace

// The length is counted in bytes, not letters: with ".pelconcert" (11 bytes) and a NAME_MAX of
// 255, a name may take 244 bytes, which is 122 letters of two bytes each.
bool IsUsableProjectName(const std::string& name)
{
    // project_info.xml holds UTF-8 only, and the archive's name must fit one file name.
    return IsReservedFileName(name) && IsSafePathPart(name) && utf8::is_valid(name.begin(), name.end()) &&
           name.size() + kProjectExtension.size() <= NAME_MAX;
}

// ------------------------------------------------------------------------------------- the lock

namespace {

// Pause between two tries for the lock. With the default wait of 30 seconds that makes at most
// about 6000 tries before the operation gives up.
constexpr auto kLockPoll = std::chrono::milliseconds(5);

} // namespace

// The depth count makes nested scopes possible: SaveProject holds the lock while UpdateProjectInfo
// asks for it again. flock belongs to the open file description, so a second open and flock in
// this process would wait for the first one until the time ran out.
ProjectManager::FolderLock::FolderLock(ProjectManager& manager) : mManager(manager)
{
    if (mManager.mLockDepth++ > 0)
        return;
    // The root, not the projects folder: the root always exists, and locking it creates no file.
    const int fd = open(mManager.mRootFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Non-blocking, because a blocking flock could not be given a time limit; the loop below does
    // the waiting.
    bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Waits only while another holder is the reason. A failed open or a different flock error ends
    // the loop at once, and a free lock skips it.
    for (auto end = std::chrono::steady_clock::now() + mManager.mLockWait;
         fd >= 0 && !locked && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < end;)
    {
        std::this_thread::sleep_for(kLockPoll);
        locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    if (!locked)
    {
        // errno tells why the open failed and must be read before close can change it. When the
        // folder did open, the error is reported as busy, whatever flock said.
        const std::error_code error(fd < 0 ? errno : EBUSY, std::generic_category());
        if (fd >= 0)
            close(fd);
        // The destructor does not run for a constructor that throws, so the depth is given back
        // here. Otherwise the next scope would take itself for a nested one and work without the
        // lock.
        --mManager.mLockDepth;
        throw fs::filesystem_error("Cannot lock the projects folder", mManager.mRootFolder, error);
    }
    mManager.mLockFd = fd;
    // Done for the outermost scope only, since nested scopes returned above. Cleaning from a
    // nested one would delete the staging folder that the running save has just filled.
    mManager.RemoveLeftovers();
}

ProjectManager::FolderLock::~FolderLock()
{
    if (--mManager.mLockDepth > 0)
        return;
    // Closing the descriptor releases the flock; nothing has to be unlocked by hand.
    close(mManager.mLockFd);
    mManager.mLockFd = -1;
}

// Turns a lock failure into a null result, so the updates of project_info.xml can be skipped
// instead of throwing into callers such as SetModified. Callers must test the pointer before they
// write.
std::unique_ptr<ProjectManager::FolderLock> ProjectManager::LockForInfo()
{
    try
    {
        return std::make_unique<FolderLock>(*this);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot write project_info.xml file: ", e.what());
    }
    return nullptr;
}

void ProjectManager::RemoveLeftovers()
{
    // Only a process that died in the middle of an operation leaves these: every live one holds the lock.
    std::vector<fs::path> left{GetTempFolder(), GetProjectsFolder() / kProjectLoadFolderName, GetTempArchivePath()};
    const std::string partSuffix = kProjectExtension + ".part";
    std::error_code error;
    // Paths are gathered first and removed afterwards, so the folder does not change under the
    // iterator. A projects folder that does not exist yet sets the error and skips the loop.
    for (fs::directory_iterator it(GetProjectsFolder(), error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().u8string();
        // Matches names such as "Tour.pelconcert.part". The size test comes first, so the
        // subtraction cannot wrap around for a shorter name.
        if (name.size() > partSuffix.size() &&
            name.compare(name.size() - partSuffix.size(), partSuffix.size(), partSuffix) == 0)
            left.push_back(it->path());
    }
    // For a path that does not exist remove_all returns 0, so nothing is logged. On failure it
    // returns the largest unsigned value, which is above 0 too, hence the second test.
    for (const fs::path& path : left)
        if (fs::remove_all(path, error) > 0 && !error)
            CLog::Log(LogChannel::kInternal, CLog::kNotice, "Removed what an interrupted project operation left: ",
                      path.u8string());
}

// ------------------------------------------------------------------------------------- paths

fs::path ProjectManager::GetProjectsFolder() const
{
    return mRootFolder / kProjectsFolderName;
}

fs::path ProjectManager::GetTempFolder() const
{
    return GetProjectsFolder() / kProjectTempFolderName;
}

fs::path ProjectManager::GetProjectInfoPath() const
{
    return GetProjectsFolder() / kProjectInfoFileName;
}

// The name is joined as it is; RunLoad and DeleteProject check it before they call this. The
// extension is appended rather than replaced, so "Tour.2" becomes "Tour.2.pelconcert" and its stem
// gives "Tour.2" back.
fs::path ProjectManager::GetProjectArchivePath(const std::string& name) const
{
    return GetProjectsFolder() / fs::u8path(name + kProjectExtension);
}

fs::path ProjectManager::GetTempArchivePath() const
{
    return GetProjectsFolder() / kProjectTempArchiveName;
}

// Zero decimals give plain whole seconds: a clock value of 86400 is stored as "86400".
std::string ProjectManager::Now() const
{
    return FormatNumber(static_cast<double>(mClock()), NumberFormat::kFixed, 0);
}

// ------------------------------------------------------------------------------------- the list

std::vector<std::string> ProjectManager::ListProjects()
{
    // Declared outside the try block, so after a file system error the caller gets the names
    // gathered so far.
    std::vector<std::string> names;
    try
    {
        // Listing needs the lock as well, because it may create the projects folder and rewrite
        // project_info.xml.
        const FolderLock lock(*this);
        const fs::path folder = GetProjectsFolder();
        if (!fs::exists(folder))
        {
            CLog::Log(LogChannel::kInternal, CLog::kWarning,
                      "Project folder does not exist, a new one will be created : ", folder.u8string());
            // Makes one level only, which is enough because the root folder must exist. A new
            // folder holds no project and no list, so there is nothing more to read.
            fs::create_directory(folder);
            return names;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        {
            const fs::path path = entry.path();
            std::error_code kind;
            // Only names that can be loaded again are projects; an entry that cannot be looked at is none.
            if (path.extension() == kProjectExtension && entry.is_regular_file(kind) &&
                IsUsableProjectName(path.stem().u8string()))
                names.push_back(path.stem().u8string());
        }
        std::vector<ProjectInfoEntry> entries = ReadProjectList();
        // The file's order first, the others after them.
        std::size_t placed = 0;
        // Swaps each listed name to the next free place. With names [c, a, b] and entries [a, b],
        // the first swap gives [a, c, b] and the second [a, b, c]. The search starts at the next
        // free place, so a repeated entry cannot move a name already placed, and an entry without
        // an archive is passed over.
        for (const ProjectInfoEntry& entry : entries)
        {
            if (placed >= names.size())
                break;
            const auto found = std::find(names.begin() + static_cast<std::ptrdiff_t>(placed), names.end(), entry.mName);
            if (found != names.end())
                std::iter_swap(found, names.begin() + static_cast<std::ptrdiff_t>(placed++));
        }
        bool appended = false;
        const std::vector<ProjectInfoEntry> listed = entries;
        // Archives that the list does not know, such as files copied in by hand, are added to it.
        // The reverse is not done: an entry whose archive is gone is left out of the result but
        // stays in the file.
        for (const std::string& name : names)
            if (std::none_of(listed.begin(), listed.end(), [&](const ProjectInfoEntry& e) { return e.mName == name; }))
            {
                entries.push_back({name, std::string()});
                appended = true;
            }
        // Without this test every listing would rewrite the file, even when nothing had changed.
        if (appended)
            WriteProjectList(entries);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Failed to find/create project directory: ", e.what());
    }
    return names;
}

// Ignores case, so "tour" is taken when "Tour" exists. It goes through ListProjects, and so takes
// the lock and may create the projects folder or extend project_info.xml.
bool ProjectManager::IsProjectNameAvailable(const std::string& name)
{
    if (!IsUsableProjectName(name))
        return false;
    const std::string lower = Lower(name);
    const std::vector<std::string> names = ListProjects();
    return std::none_of(names.begin(), names.end(), [&](const std::string& other) { return Lower(other) == lower; });
}

// Takes no lock itself. A caller that writes the entries back must hold one from before this read
// until after the write, as AddProjectToInfo does.
std::vector<ProjectInfoEntry> ProjectManager::ReadProjectList()
{
    std::vector<ProjectInfoEntry> entries;
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(GetProjectInfoPath().u8string(), document, text, false);
        if (!root)
            return entries;
        for (const XmlNode* node = root->first_node(kProjectInfoProjectNode.c_str()); node;
             node = node->next_sibling(kProjectInfoProjectNode.c_str()))
        {
            ProjectInfoEntry entry{Attribute(node, kProjectInfoName), Attribute(node, kProjectInfoDate)};
            // An entry lacking its name or its date counts as absent.
            if (!entry.mName.empty() && !entry.mDate.empty())
                entries.push_back(std::move(entry));
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot read ", GetProjectInfoPath().u8string(), ": ", e.what());
        // Drops what was read before the error, so callers get a full list or an empty one, never
        // a part.
        entries.clear();
    }
    return entries;
}

// Builds the whole file anew from the entries and the current project; whatever else the old file
// held is not carried over. The callers here hold the lock.
void ProjectManager::WriteProjectList(const std::vector<ProjectInfoEntry>& entries)
{
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    for (const ProjectInfoEntry& entry : entries)
        XmlAppendNodeWithAttributes(document, kProjectInfoProjectNode, root, kProjectInfoName, entry.mName,
                                    kProjectInfoDate, entry.mDate);
    // For a current project "Tour" with unsaved changes this writes the name "Tour" and the
    // changed flag "1".
    ProjectInfoEntry current{mName, mModified ? "1" : "0"};
    // A run that has no project of its own keeps the one recorded, unless that one left the list.
    if (mName.empty())
    {
        // Has to be read before the file is replaced below. When its project is no longer among
        // the entries, the current element is written with an empty name.
        ProjectInfoEntry recorded = ReadCurrentEntry(GetProjectInfoPath());
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const ProjectInfoEntry& entry) { return entry.mName == recorded.mName; }))
            current = std::move(recorded);
    }
    XmlAppendNodeWithAttributes(document, kProjectInfoCurrentNode, root, kProjectInfoName, current.mName,
                                kProjectInfoChanged, current.mDate);
    try
    {
        // Through a temporary file renamed over the old one: a failed write keeps the list.
        WriteXmlFile(GetProjectInfoPath().u8string(), &document);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot write ", GetProjectInfoPath().u8string(), ": ", e.what());
    }
}

// Rewrites the list with the current project in it. SaveProject passes true to renew the date;
// RunLoad and StartNewProject pass false, which keeps a date already recorded. With no current
// project, nothing is added.
void ProjectManager::UpdateProjectInfo(bool touchDate)
{
    const auto lock = LockForInfo();
    if (!lock)
        return;
    std::vector<ProjectInfoEntry> kept;
    bool listed = false;
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(GetProjectInfoPath().u8string(), document, text, false);
        for (const XmlNode* node = root ? root->first_node(kProjectInfoProjectNode.c_str()) : nullptr; node;
             node = node->next_sibling(kProjectInfoProjectNode.c_str()))
        {
            ProjectInfoEntry entry{Attribute(node, kProjectInfoName), Attribute(node, kProjectInfoDate)};
            if (entry.mName == mName)
            {
                listed = true;
                // Comes before the test for an empty date below, so an entry that ListProjects
                // added without a date gets one at the first save and is kept.
                if (touchDate)
                    entry.mDate = Now();
            }
            if (!entry.mName.empty() && !entry.mDate.empty())
                kept.push_back(std::move(entry));
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot read ", GetProjectInfoPath().u8string(), ": ", e.what());
        // The list then restarts with the current project alone; ListProjects appends the other
        // archives the next time it runs.
        kept.clear();
        listed = false;
    }
    if (!listed && !mName.empty())
        kept.push_back({mName, Now()});
    WriteProjectList(kept);
}

void ProjectManager::AddProjectToInfo(const std::string& name)
{
    // Held over both the read and the write. Otherwise an update by another process in between
    // would be overwritten with the older list.
    const auto lock = LockForInfo();
    if (!lock)
        return;
    std::vector<ProjectInfoEntry> entries = ReadProjectList();
    // Does not look for an entry of the same name, so adding a name twice lists it twice.
    entries.push_back({name, Now()});
    WriteProjectList(entries);
}

// False means that nothing was written: either the lock could not be had or the name was not
// listed.
bool ProjectManager::RemoveProjectFromInfo(const std::string& name)
{
    const auto lock = LockForInfo();
    if (!lock)
        return false;
    std::vector<ProjectInfoEntry> entries = ReadProjectList();
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const ProjectInfoEntry& entry) { return entry.mName == name; });
    if (found == entries.end())
        return false;
    entries.erase(found);
    WriteProjectList(entries);
    return true;
}

// Takes no lock, because the file is replaced by a rename and a reader sees the old or the new one
// whole. The name is returned unchecked; its archive may be missing.
std::string ProjectManager::ReadCurrentProjectName()
{
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(GetProjectInfoPath().u8string(), document, text, false);
        const XmlNode* current = root ? root->first_node(kProjectInfoCurrentNode.c_str()) : nullptr;
        return current ? Attribute(current, kProjectInfoName) : std::string();
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corupted.");
    }
    return std::string();
}

// Changes just the flag in the file and leaves the entries and their dates alone. The early return
// keeps repeated edits from rewriting the file. The flag in memory changes even when the lock or
// the file cannot be had.
void ProjectManager::SetModified(bool modified)
{
    if (modified == mModified)
        return;
    mModified = modified;
    const auto lock = LockForInfo();
    try
    {
        XmlDocument document;
        std::string text;
        XmlNode* root = lock ? ReadXmlRootNode(GetProjectInfoPath().u8string(), document, text, false) : nullptr;
        if (root)
        {
            XmlNode* current = root->first_node(kProjectInfoCurrentNode.c_str());
            if (current)
            {
                // The old attribute is removed because the new one is appended below; without this
                // the element would carry the flag twice.
                if (XmlAttribute* changed = current->first_attribute(kProjectInfoChanged.c_str()))
                    current->remove_attribute(changed);
            }
            else
            {
                current = XmlAppendNode(document, kProjectInfoCurrentNode, root);
                XmlAppendAttribute(document, current, kProjectInfoName, mName);
            }
            XmlAppendAttribute(document, current, kProjectInfoChanged, mModified ? "1" : "0");
            if (!WriteXmlFile(GetProjectInfoPath().u8string(), &document))
                CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot write project_info.xml file.");
        }
    }
    catch (...)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corupted.");
    }
    ShowCurrent();
}

// ------------------------------------------------------------------------------------- staging

std::string ProjectManager::PrepareTempFolder()
{
    const fs::path folder = GetTempFolder();
    // Cleaned once: a folder that cannot be removed fails the preparation instead of a retry without end.
    if (fs::exists(folder))
        CleanTempFolder();
    try
    {
        // Succeeds silently when the folder is still there, and CleanTempFolder only logs its
        // failures. The test for emptiness is what stops old files from ending up in the new
        // archive. The projects folder must exist already; ListProjects makes it.
        fs::create_directory(folder);
        if (!fs::is_empty(folder))
            throw fs::filesystem_error("the staging folder cannot be emptied", folder,
                                       std::make_error_code(std::errc::directory_not_empty));
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot create temporary directory to save project files: ",
                  e.what());
        // Passed on so that SaveProject stops before it packs anything.
        throw;
    }
    return folder.u8string();
}

void ProjectManager::CleanTempFolder()
{
    // StagingScope calls this from its destructor, perhaps while another exception is under way,
    // so a file system error must end here.
    try
    {
        if (fs::exists(GetTempFolder()))
            fs::remove_all(GetTempFolder());
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Cannot clean temporary project folder: ", e.what());
    }
}

// ------------------------------------------------------------------------------------- contents

void IProjectContent::CopyIntoProject(const fs::path& folder)
{
    // Must come first: it brings the data on disk up to date, and may be what creates it.
    Flush();
    const fs::path path = GetDataPath();
    if (!fs::exists(path) || !fs::exists(folder))
    {
        // Missing data is no error for the save: the project is written without this content.
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Cannot save project: Cannot copy ", path.u8string());
        return;
    }
    // A folder keeps its own last part, so "/data/Presets" lands in "Presets" below the staging
    // folder. A file takes the name the content gives it.
    if (fs::is_directory(path))
        CopyDirectory(path.u8string(), (folder / path.filename()).u8string());
    else
        fs::copy_file(path, folder / fs::u8path(GetNameInProject()), fs::copy_options::overwrite_existing);
}

void IProjectContent::RestoreFromProject(const fs::path& source)
{
    const fs::path path = GetDataPath();
    const fs::path incoming = Beside(path, ".restoring");
    const fs::path outgoing = Beside(path, ".replaced");
    try
    {
        // One folder on either side makes this a folder restore, and the source must then be a
        // folder: a live folder is never replaced by a plain file.
        const bool folder = fs::is_directory(path) || fs::is_directory(source);
        // The project is checked before the live data is touched: a project without it changes nothing.
        if (folder ? !fs::is_directory(source) : !fs::is_regular_file(source))
        {
            CLog::Log(LogChannel::kInternal, CLog::kWarning, "Error while restoring project file. The project is corupted.");
            return;
        }
        // Remains of an earlier restore would make the copy or the renames below fail, since
        // neither replaces a folder that has files in it.
        fs::remove_all(incoming);
        fs::remove_all(outgoing);
        // Copied beside the live data, then swapped in: a copy failing midway leaves the live data whole.
        // An unpacked project is thrown away after the load: on the same file system it is moved instead.
        std::error_code notMoved = std::make_error_code(std::errc::operation_not_supported);
        // The error starts out set, so a content that may not move goes straight to the copy. A
        // successful rename clears it; a failed one, for example across file systems, leaves it
        // set and the copy takes over.
        if (mMoveFromProject)
            fs::rename(source, incoming, notMoved);
        if (notMoved && folder)
        {
            // The outer handler takes file system errors only. CopyDirectory may throw something
            // else, so the partial copy is removed here before the exception goes on.
            try
            {
                CopyDirectory(source.u8string(), incoming.u8string());
            }
            catch (...)
            {
                std::error_code error;
                fs::remove_all(incoming, error);
                throw;
            }
        }
        else if (notMoved)
            fs::copy_file(source, incoming);
        // Without live data there is nothing to set aside, and the new data is simply renamed into
        // place.
        if (fs::exists(path))
            fs::rename(path, outgoing);
        try
        {
            fs::rename(incoming, path);
        }
        catch (...)
        {
            // Puts the old data back. The overload with an error code is used so that a second
            // failure cannot hide the first one.
            std::error_code error;
            fs::rename(outgoing, path, error);
            throw;
        }
        // The old data goes last, once the new data is in place.
        fs::remove_all(outgoing);
    }
    catch (const fs::filesystem_error& e)
    {
        std::error_code error;
        fs::remove_all(incoming, error);
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "Error while restoring project file: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
