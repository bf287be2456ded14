/*
 * Runs the selection and the validation of a preset pack on one worker thread and hands state,
 * text and results back to the message thread. A start call lists the pack, StartTask moves the
 * state from idle to running, RunTask stores ended, and PollTask joins the worker and returns to
 * idle; until then no new task starts. Cancelling only changes the state, which the task bodies
 * test before each preset. Two locks split the shared data: mInfoMutex guards the info text and
 * status, mMutex the issue lists and the selection. Where both are held, mMutex is taken first.
 */
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SpellChecker.h"

#include <hunspell.hxx>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

const char* const kNoBrowserController = "The preset Browser Controller hasn't been created yet";
constexpr std::int32_t kAnyMode = 2;
constexpr std::int32_t kFactoryAndUser = 2;
// Share of the progress that the walk over the presets fills: with 4 presets each one adds 0.75 /
// 4 = 0.1875, which makes 0.75 after the last.
constexpr double kListingShare = 0.75;

bool IsSpellChecked(std::int32_t product)
{
    return product != 16 && product != 18;
}

// "<product>/<Factory|User>/<pack>/<name>" of a listed preset, the product as read from its file.
std::string DisplayPath(const PresetDataId& entry, std::int32_t product)
{
    const std::string path = GetProductDisplayName(product) + "/" + (entry.mIsFactory ? kPresetFactory : kPresetUser) +
                             "/" + entry.mPack + "/" + entry.mName;
    // Works on the joined path, so a backslash inside a pack or preset name turns into a slash
    // too: pack "Bass\Deep" shows as Bass/Deep.
    return ReplaceAll(path, "\\", "/");
}

// Where the issue paths start: the database's folder, else the shared presets root; empty (logged) when
// neither is known, so that the tool still opens.
std::string GetPresetsRoot(IPresetManager& presetManager)
{
    try
    {
        return presetManager.GetPresetsRoot();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: no presets root: ", e.what());
        return std::string();
    }
}

} // namespace

SoundDesigner::SoundDesigner(IPresetManager& presetManager, const int& productIndex)
    : SoundDesigner(presetManager, productIndex, CreateSpellCheckerFromResources())
{
}

// mWarnings takes its root from mErrors, which must therefore stay declared before it; the manager
// is asked, and a failure logged, only once. The product index is copied, but presetManager is
// kept by reference and must outlive the designer.
SoundDesigner::SoundDesigner(IPresetManager& presetManager, const int& productIndex, std::unique_ptr<Hunspell> speller)
    : mPresetManager(presetManager)
    , mProductIndex(productIndex)
    , mErrors(GetPresetsRoot(presetManager))
    , mWarnings(mErrors.GetPresetsRoot())
    , mSpellChecker(std::move(speller))
{
}

SoundDesigner::~SoundDesigner()
{
    // The worker uses the speller, the checkers and the info: it stops before any of them goes.
    StopTask();
    mSpellChecker.reset();
}

void SoundDesigner::StopTask()
{
    if (!mWorker.joinable())
        return;
    int running = kTaskRunning;
    // Only a running task becomes cancelled; if the worker has just ended, its kTaskEnded must
    // survive for PollTask.
    mTaskState.compare_exchange_strong(running, kTaskCancelled);
    // A worker may be waiting for the message thread to run its job. This is that thread, so
    // joining without waking the worker first would block both for good.
    WakeJobWaiters();
    mWorker.join();
}

// Walks a copy, since a callback may change mObservers and invalidate its iterators. An observer
// added during the walk is not in the copy and hears from the next call on.
void SoundDesigner::ForEachObserver(const std::function<void(ObserverSoundDesigner&)>& call)
{
    // An observer may remove (and delete) another one while it is told: only those still listed hear.
    const std::vector<ObserverSoundDesigner*> observers = mObservers;
    for (ObserverSoundDesigner* observer : observers)
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
            call(*observer);
}

void SoundDesigner::NotifyPackLoaded()
{
    ForEachObserver([](ObserverSoundDesigner& observer) { observer.OnPackLoaded(); });
}

void SoundDesigner::NotifyObservers()
{
    // Read once, so that every observer of this round is given the same tab even if a callback
    // changes it.
    const int tab = mCurrentTab.load();
    ForEachObserver([tab](ObserverSoundDesigner& observer) { observer.OnSoundDesignerChanged(tab); });
}

bool SoundDesigner::PollTask()
{
    // Comes before the state test, because a task waiting for its job can't end until the job has
    // run here.
    RunMessageJobs();
    if (mTaskState.load() != kTaskEnded)
        return false;
    // The worker has nothing left to do but return.
    if (mWorker.joinable())
        mWorker.join();
    // Idle comes before the notification, so an observer may start the next task from its
    // callback; StartTask would turn it away while the state is still kTaskEnded.
    mTaskState.store(kTaskIdle);
    NotifyObservers();
    return true;
}

// Tells no observer, because the worker calls it too. Callers on the message thread follow it with
// NotifyObservers where the change should show at once.
void SoundDesigner::SetInfo(const int& status, const std::string& text)
{
    const std::lock_guard<std::mutex> lock(mInfoMutex);
    mInfoText = text;
    mInfoStatus = status;
}

std::string SoundDesigner::GetInfoText() const
{
    const std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfoText;
}

int SoundDesigner::GetInfoStatus() const
{
    const std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfoStatus;
}

// A cancelled task counts as running: its worker goes on using the checkers and the speller until
// it reaches its next cancel test.
bool SoundDesigner::IsTaskRunning() const
{
    const int state = mTaskState.load();
    return state == kTaskRunning || state == kTaskCancelled;
}

void SoundDesigner::CancelTask()
{
    int running = kTaskRunning;
    if (mTaskState.compare_exchange_strong(running, kTaskCancelled))
        WakeJobWaiters();
}

bool SoundDesigner::RefuseWhileTaskRuns()
{
    if (!IsTaskRunning())
        return false;
    SetInfo(kInfoBusy, kTaskRunningText);
    NotifyObservers();
    return true;
}

PresetGuidelineChecker::IssueLists SoundDesigner::GetErrors() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mErrors.GetIssues();
}

PresetGuidelineChecker::IssueLists SoundDesigner::GetWarnings() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mWarnings.GetIssues();
}

std::vector<PresetDataId> SoundDesigner::GetSelectedPresets() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mSelectedPresets;
}

// f runs with mMutex held, and the mutex is not recursive: f must use the two checkers it is given
// and not call GetErrors, GetWarnings or GetSelectedPresets, which would lock it again.
bool SoundDesigner::WithIssueLists(
    const std::function<void(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings)>& f)
{
    if (RefuseWhileTaskRuns())
        return false;
    const std::lock_guard<std::mutex> lock(mMutex);
    f(mErrors, mWarnings);
    return true;
}

PresetBrowserController& SoundDesigner::GetBrowserController()
{
    // The cast goes through a pointer, so a controller of another type gives null and the error
    // below instead of std::bad_cast.
    auto* controller = dynamic_cast<PresetBrowserController*>(&mPresetManager.GetPresetBrowserController());
    if (!controller)
        throw std::runtime_error(kNoBrowserController);
    return *controller;
}

// With several packs selected the first one counts; an empty name makes ListPack take the
// browser's result list.
std::string SoundDesigner::GetSelectedPackName()
{
    const std::vector<std::string> selected = GetBrowserController().GetPacksController().GetSelectedItems();
    return selected.empty() ? std::string() : selected.front();
}

bool SoundDesigner::LoadPack(const std::string& packName)
{
    SetInfo(kInfoSuccess, "Loading Pack " + packName);
    PresetBrowserController& controller = GetBrowserController();
    // No pack: the tool works on the browser's result list.
    controller.GetPacksController().SetSelectedItems(packName.empty() ? std::vector<std::string>{}
                                                                      : std::vector<std::string>{packName},
                                                     false);
    // Reads the selection set just above, so the pack has to be selected before this call.
    const bool found = !GetPackPresets().empty();
    if (found)
    {
        controller.UpdatePresetList(true, true);
        SetInfo(kInfoSuccess, "Selected Pack " + packName);
    }
    else
        SetInfo(kInfoFailure, "No Preset in bank " + packName);
    NotifyPackLoaded();
    NotifyObservers();
    return found;
}

std::vector<PresetDataId> SoundDesigner::GetPackPresets()
{
    return ListPack().mPresets;
}

// mPresets and mPaths grow in step, one path for each preset even when it is empty, because the
// tasks use one index for both.
PackListing SoundDesigner::ListPack()
{
    PresetBrowserController& controller = GetBrowserController();
    PackListing listing;
    listing.mPackName = GetSelectedPackName();
    std::string shownName = listing.mPackName;
    if (!listing.mPackName.empty())
    {
        // The host instrument's tool lists the pack's presets of any instrument; the tool of
        // another product lists its own only.
        const std::int32_t product =
            mProductIndex == kHostInstrumentProduct ? PresetBrowserController::kAnyInstrument : mProductIndex;
        listing.mPresets =
            controller.GetPresetsByPackAndType(kAnyMode, listing.mPackName, kFactoryAndUser, std::string(), product);
        for (const PresetDataId& id : listing.mPresets)
            listing.mPaths.push_back(controller.FindPresetPath(id, true));
    }
    else
    {
        shownName = kResultList;
        controller.CompleteListRows();
        for (const PresetRow& row : controller.GetModel().mRows)
        {
            // The rows give file paths only, so each preset's id is read from its file; a file
            // that can't be read is left out of both lists.
            PresetDataId id;
            if (!PresetData::ReadPresetIdFromFile(row.mFilePath, id))
                continue;
            listing.mPresets.push_back(std::move(id));
            listing.mPaths.push_back(row.mFilePath);
        }
    }
    if (listing.mPresets.empty())
    {
        SetInfo(kInfoFailure, "No Preset in bank " + shownName);
        NotifyObservers();
    }
    return listing;
}

void SoundDesigner::CheckPackProduct()
{
    const PackListing listing = ListPack();
    std::int32_t product = 0;
    for (const std::string& path : listing.mPaths)
    {
        PresetDataId id;
        const std::int32_t own = PresetData::ReadPresetIdFromFile(path, id) ? id.mInstrument : 0;
        // The first product found is the reference for the rest: files of products 3, 3 and 5 end
        // the walk at the third, and the pack is not a single-product one.
        if (product == 0)
            product = own;
        if (own != product)
        {
            mIsSingleProductPack = false;
            return;
        }
    }
    mIsSingleProductPack = true;
    if (product == kHostInstrumentProduct)
        mIsPelmiraPack = true;
}

std::string SoundDesigner::GetExportFolder()
{
    // On success the call fills mExportFolder itself. The Desktop fallback below is not written to
    // the preferences, so the next call asks them again.
    if (mPresetManager.GetPreferenceText(kExportFolderPreference, mExportFolder))
        return mExportFolder;
    SetInfo(kInfoFailure, "Can't set export path ! Desktop by default");
    mExportFolder.clear();
    GetKnownFolderPath(KnownFolder::Desktop, mExportFolder);
    return mExportFolder;
}

void SoundDesigner::SetExportFolder(const std::string& folder)
{
    mPresetManager.SetPreferenceData(kExportFolderPreference, folder, false);
}

void SoundDesigner::StartTask(std::function<void()> task)
{
    const int state = mTaskState.load();
    if (state == kTaskRunning)
    {
        SetInfo(kInfoBusy, kTaskRunningText);
        NotifyObservers();
        return;
    }
    // A cancelled task still runs, and an ended one waits for the info bar's acknowledgement.
    if (state != kTaskIdle)
        return;
    // Assigning to a std::thread that is still joinable ends the program, so any earlier worker is
    // joined before mWorker is replaced.
    if (mWorker.joinable())
        mWorker.join();
    mProgress.store(0.0);
    // Set before the thread exists: a short task could otherwise store kTaskEnded first and have
    // it overwritten by kTaskRunning, and PollTask would never see the end.
    mTaskState.store(kTaskRunning);
    NotifyObservers();
    mWorker = std::thread([this, task = std::move(task)] { RunTask(task); });
}

void SoundDesigner::RunTask(const std::function<void()>& task)
{
    // Nothing leaves the worker: what a task throws (no browser controller, a failed copy) ends it with
    // its text.
    try
    {
        task();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design task failed: ", e.what());
        mProgress.store(1.0);
        SetInfo(kInfoFailure, e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kPreset, CLog::kError, "sound design task failed");
        mProgress.store(1.0);
        SetInfo(kInfoFailure, "Unknown error");
    }
    // The worker's last step, after the final text and progress are set, so that whoever sees
    // kTaskEnded also finds them. It replaces kTaskCancelled as well, so a cancelled task is
    // acknowledged in the same way.
    mTaskState.store(kTaskEnded);
}

// The null task is never run: only PollTask sets the state back to idle, on this same thread, so
// StartTask returns early even if the worker ends between the two calls.
void SoundDesigner::StartSelection()
{
    // A running task refuses the new one before the database is asked anything.
    if (IsTaskRunning())
        return StartTask(nullptr);
    PackListing listing = ListPack();
    StartTask([this, listing = std::move(listing)] { SelectPackPresets(listing); });
}

void SoundDesigner::StartValidation()
{
    // A running task refuses the new one before the database is asked anything.
    if (IsTaskRunning())
        return StartTask(nullptr);
    // Runs outside RunTask, so a missing browser controller throws to the caller here instead of
    // becoming an info text. The task then owns its listing, and later changes of the browser's
    // selection don't reach it.
    PackListing listing = ListPack();
    StartTask([this, listing = std::move(listing)] { ValidatePack(listing); });
}

void SoundDesigner::AddProgress(double step)
{
    double progress = mProgress.load();
    // A failed exchange reloads progress with the current value, so the step is added to what is
    // really stored and no other thread's update is lost.
    while (!mProgress.compare_exchange_weak(progress, progress + step))
    {
    }
}

void SoundDesigner::SetSourcePaths(const std::string& path)
{
    mErrors.SetSourcePath(path);
    mWarnings.SetSourcePath(path);
}

// The task body must return as soon as this answers true; RunTask then marks the end.
bool SoundDesigner::StopIfCancelled(const char* text)
{
    if (mTaskState.load() != kTaskCancelled)
        return false;
    mProgress.store(1.0);
    SetInfo(kInfoBusy, text);
    return true;
}

void SoundDesigner::SelectPackPresets(const PackListing& listing)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // The old selection goes before the first cancel test, so a cancelled run leaves just the
        // presets added up to then.
        mSelectedPresets.clear();
    }
    const std::size_t count = listing.mPresets.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (StopIfCancelled("Selection cancelled"))
            return;
        {
            // Held for one preset at a time and released before OnPresetDone, so an override may
            // call GetSelectedPresets.
            const std::lock_guard<std::mutex> lock(mMutex);
            mSelectedPresets.push_back(listing.mPresets[i]);
        }
        AddProgress(kListingShare / static_cast<double>(count));
        OnPresetDone(i + 1);
    }
    SetInfo(kInfoSuccess, "Selected presets from " + listing.mPackName);
}

// Checks the presets in listing order and stops at a cancel or at the first unreadable file; the
// issues found up to then stay in the lists.
void SoundDesigner::ValidatePack(const PackListing& listing)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mErrors.Clear();
        mWarnings.Clear();
    }
    const std::string& pack = listing.mPackName;
    SetInfo(kInfoBusy, "Validating Pack " + pack);
    const std::vector<std::string> packNames = {pack};
    const std::size_t count = listing.mPresets.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (StopIfCancelled("Validation cancelled"))
            return;
        const PresetDataId& entry = listing.mPresets[i];
        const std::string& path = listing.mPaths[i];
        const int index = static_cast<int>(i);
        {
            // Held for the whole check of one preset: GetErrors and GetWarnings wait that long,
            // and never see a preset with only part of its issues.
            const std::lock_guard<std::mutex> lock(mMutex);
            PresetData preset;
            // An empty path, for a preset whose file the database doesn't know, is treated like an
            // unreadable file.
            const bool read = !path.empty() && PresetData::ReadPresetFile(path, preset, false, true);
            const std::string where = DisplayPath(entry, read ? preset.mId.mInstrument : 0);
            // Has to come before the checks below, since the issues they add take their file from
            // it.
            SetSourcePaths(path);
            if (!read)
            {
                // The issue names the listed preset, so that its file can be found and removed.
                preset.mId = entry;
                mErrors.AddIssueForPreset(kUnreadablePreset, where, preset, index);
                SetSourcePaths(std::string());
                // Takes mInfoMutex while mMutex is held; code that holds mInfoMutex must therefore
                // not take mMutex, or the two threads could block each other.
                SetInfo(kInfoFailure, "Can't read " + where);
                return;
            }
            if (mErrors.CheckArchiveHeader(path, index) >= 8)
                mErrors.AddIssueForPreset(kPresetDataVersion,
                                          where + ". This file will not be readbale into released ZN7 PM3 version. You "
                                                  "should convert the bank by calling Export To ZN7 Format from the "
                                                  "menu and then revalidate your pack",
                                          preset, index);
            CheckPresetMetadata(mErrors, mWarnings, preset, GetAllowedPresetTypes(), GetAllowedStyles(entry.mInstrument),
                                packNames, index);
            if (mSpellChecker && IsSpellChecked(preset.mId.mInstrument))
            {
                std::istringstream comment(preset.mId.mComment);
                std::string report = preset.mId.mName + ": ";
                if (CheckSpelling(comment, *mSpellChecker, report))
                    mWarnings.AddIssueForPreset(kCommentSpelling, report, preset, index);
            }
            bool modified = false;
            mErrors.RunProductRules(mWarnings, preset, index, modified);
            // Issues recorded later (by the fixes) name their own files.
            SetSourcePaths(std::string());
        }
        AddProgress(kListingShare / static_cast<double>(count));
        OnPresetDone(i + 1);
    }
    mProgress.store(1.0);
    bool valid = false;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        valid = mErrors.IsEmpty() && mWarnings.IsEmpty();
    }
    // One issue in either list, error or warning, makes the pack not valid. That result is shown
    // as kInfoBusy, like a cancel, so whether a task still runs has to be asked of the task state,
    // not of the info status.
    if (valid)
        SetInfo(kInfoSuccess, pack + " is valid !");
    else
        SetInfo(kInfoBusy, pack + " is not valid");
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
