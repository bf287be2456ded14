/*
 * Keeps a list of missing samples in step with what the registered managers report, and gives a
 * sample a new file when the user picks one. Reports enter through OnSampleStatusChanged, which
 * edits mMissing first and then calls the view's virtual hooks, so a hook sees the list as it now
 * is. Locating runs from Locate through the chooser to ApplyChosenFile, which may copy the file
 * with ReimportSampleFile before handing the path to the manager. Managers are held as plain
 * pointers that are not owned, so one must be unregistered before it is destroyed.
 */
#include "jucevelquinlib/src/dialogs/MissingSamples.h"

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Velquin::JuceVelquinLib {

using WrapperLib::ISamplesManager;
using WrapperLib::SampleStatus;

namespace fs = std::filesystem;

// A path without '/' is its own name; one ending in '/' gives an empty name, which
// ReimportSampleFile does not copy.
std::string SampleFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary sits in the target's own folder, so the rename stays within one directory:
// "/kit/kick.wav" gives "/kit/.kick.wav.reimport".
std::string ReimportTemporaryPath(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + "." + SampleFileName(target) + ".reimport";
}

std::string ReimportSampleFile(const std::string& chosen, const std::string& oldPath)
{
    const std::string name = SampleFileName(chosen);
    const std::size_t slash = oldPath.rfind('/');
    // Without a '/' in the old path there is no folder to copy into. An old path such as
    // "/kick.wav" does pass, with an empty folder and a target directly under the root.
    if (chosen.empty() || name.empty() || slash == std::string::npos)
        return chosen;
    const std::string folder = oldPath.substr(0, slash);
    const std::string target = folder + "/" + name;
    if (target == chosen)
        return target;
    std::error_code error;
    // A directory, a file that is gone or a failed query all end here, before anything is created
    // on disk.
    if (!fs::is_regular_file(chosen, error))
        return chosen;
    if (!folder.empty())
        fs::create_directories(folder, error);
    // The file there stays until the copy is whole: a failed copy must not lose it.
    const std::string temporary = ReimportTemporaryPath(target);
    // A failed create_directories is not judged by itself: the copy into the absent folder then
    // fails and supplies the reason for the log.
    error.clear();
    fs::copy_file(chosen, temporary, fs::copy_options::overwrite_existing, error);
    std::string reason = error ? error.message() : std::string();
    // A link in the sample's place keeps pointing at the file it names, which gets the copy.
    if (!error && !ReplaceWithTemporary(temporary, target, reason))
        error = std::make_error_code(std::errc::io_error);
    if (error)
    {
        CLog::Log(LogChannel::kGui, CLog::kWarning, "Could not copy the sample ", chosen, " to ", target, ": ",
                  reason, "; it stays where it is");
        std::error_code ignored;
        // A partial temporary must not stay beside the samples. A failed removal is ignored, since
        // the answer is `chosen` either way.
        fs::remove(temporary, ignored);
        return chosen;
    }
    return target;
}

MissingSamples::MissingSamples() = default;

MissingSamples::~MissingSamples()
{
    LeaveManagers();
}

// Emptying the list makes a second call do nothing, so a derived destructor can leave early and
// the base destructor can call this again.
void MissingSamples::LeaveManagers()
{
    for (const RegisteredSamplesManager& registered : mManagers)
        registered.manager->RemoveListener(this);
    mManagers.clear();
}

void MissingSamples::RegisterSamplesManager(ISamplesManager* manager)
{
    if (manager == nullptr)
        return;
    for (const RegisteredSamplesManager& registered : mManagers)
        if (registered.manager == manager)
            return;
    // The ids are copied once, here: FindManager and UnregisterSamplesManager go by the set the
    // manager had when it was registered.
    mManagers.push_back({manager, manager->GetSampleParamIds()});
    manager->AddListener(this);
}

void MissingSamples::UnregisterSamplesManager(ISamplesManager* manager)
{
    const auto found = std::find_if(mManagers.begin(), mManagers.end(),
                                    [manager](const RegisteredSamplesManager& r) { return r.manager == manager; });
    if (found == mManagers.end())
        return;
    manager->RemoveListener(this);
    // The erase destroys the entry that `found` points to, so its ids are copied out first.
    const std::vector<std::uint32_t> ids = found->sampleIds;
    mManagers.erase(found);
    // NoSampleLeft is due only if this call emptied the list, not when it was empty before.
    const bool hadRows = !mMissing.empty();
    for (const std::uint32_t id : ids)
        RemoveRow(static_cast<std::int32_t>(id));
    if (hadRows && mMissing.empty())
        NoSampleLeft();
}

// If two managers hold the same id, the one registered first answers.
ISamplesManager* MissingSamples::FindManager(std::int32_t id) const
{
    for (const RegisteredSamplesManager& registered : mManagers)
        if (std::find(registered.sampleIds.begin(), registered.sampleIds.end(), static_cast<std::uint32_t>(id)) !=
            registered.sampleIds.end())
            return registered.manager;
    return nullptr;
}

void MissingSamples::RemoveRow(std::int32_t id)
{
    const auto found =
        std::find_if(mMissing.begin(), mMissing.end(), [id](const MissingSample& row) { return row.id == id; });
    if (found == mMissing.end())
        return;
    // The index is taken while the row still exists, and the hook runs after the erase: the view
    // still has its own entry at that index, mMissing no longer does.
    const auto index = static_cast<std::size_t>(found - mMissing.begin());
    mMissing.erase(found);
    RowRemoved(index);
}

void MissingSamples::OnSampleStatusChanged(std::uint32_t sampleParamId, SampleStatus status, const std::string& path)
{
    // Tells ApplyChosenFile that a report arrived while it was setting the sample.
    mHandled = true;
    const auto id = static_cast<std::int32_t>(sampleParamId);
    if (status == WrapperLib::kSampleOk || status == WrapperLib::kSampleEmpty)
    {
        RemoveRow(id);
        // This is also reached when the id had no row, so NoSampleLeft must bear being called
        // again on an empty list.
        if (mMissing.empty())
            NoSampleLeft();
        return;
    }
    const auto found =
        std::find_if(mMissing.begin(), mMissing.end(), [id](const MissingSample& row) { return row.id == id; });
    if (found != mMissing.end())
    {
        found->path = path;
        RowPathChanged(static_cast<std::size_t>(found - mMissing.begin()));
    }
    else
    {
        mMissing.push_back({id, path});
        RowAdded(mMissing.size() - 1);
    }
    SampleReportedMissing();
}

std::optional<MissingSamples::ChooserRequest> MissingSamples::MakeChooserRequest(std::int32_t id,
                                                                                 const std::string& path) const
{
    const ISamplesManager* manager = FindManager(id);
    if (manager == nullptr)
        return std::nullopt;
    ChooserRequest request;
    request.title = "Locate Sample " + SampleFileName(path);
    // Builds one wildcard list: ".wav" and ".aif" become "*.wav;*.aif".
    for (const std::string& extension : manager->GetExtensions())
        request.patterns += (request.patterns.empty() ? "*" : ";*") + extension;
    if (request.patterns.empty())
        request.patterns = "*";
    return request;
}

void MissingSamples::SetFileChooser(FileChooser chooser)
{
    mChooser = std::move(chooser);
}

void MissingSamples::Locate(juce::Component& owner, std::int32_t id, const std::string& path)
{
    const std::optional<ChooserRequest> request = MakeChooserRequest(id, path);
    if (!request)
        return;
    // JUCE's files are absolute: a relative or empty path starts wherever the chooser likes.
    const juce::File start = !path.empty() && path.front() == '/' ? juce::File(juce::String::fromUTF8(path.c_str()))
                                                                    : juce::File();
    // The pointer turns null when the owner is deleted. The answer tests it before touching
    // `this`, so the owner must not outlive this object.
    juce::Component::SafePointer<juce::Component> alive(&owner);
    DeclarativeUI::AsyncPopups::FileAnswer answer = [this, alive, id, path](const juce::File& file) {
        if (alive == nullptr || file == juce::File())
            return;
        ApplyChosenFile(id, path, file.getFullPathName().toStdString());
    };
    if (mChooser)
        mChooser(owner, request->title, start, request->patterns, std::move(answer));
    else
        DeclarativeUI::AsyncPopups::ChooseFile(owner, request->title, start, request->patterns, false,
                                               std::move(answer));
}

void MissingSamples::ApplyChosenFile(std::int32_t id, const std::string& oldPath, const std::string& chosen)
{
    ISamplesManager* manager = FindManager(id);
    if (manager == nullptr || chosen.empty())
        return;
    const std::string path = mCopyNoRelocate ? ReimportSampleFile(chosen, oldPath) : chosen;
    // Cleared just before the call, so that a true value afterwards can only come from a report
    // made during it.
    mHandled = false;
    const SampleStatus status = manager->SetSampleFromFile(path, static_cast<std::uint32_t>(id), true);
    // A manager that reported the change itself has updated the rows already.
    if (!mHandled)
        OnSampleStatusChanged(static_cast<std::uint32_t>(id), status, path);
}

} // namespace Velquin::JuceVelquinLib
