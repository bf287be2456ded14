#pragma once
// The sound design tool's engine, one per tool window: the pack selected in the preset browser, one task
// at a time on a worker thread with progress and cancellation, the info text and its status, the
// validation of a pack against the preset guidelines, and the observers (the window's tabs and bars).
//
// The pack's list and the presets' file paths come from the browser's database, which belongs to the
// message thread: a task gets them as a PackListing taken there before it starts, and the worker only
// reads preset files. What the worker and the message thread share (the info text and status, the issue
// lists, the selection) lies behind a lock; the task state and the progress are atomics. Observers are
// called on the message thread only: the worker never notifies, and PollTask (the info bar's timer)
// tells them once a task has ended.
// Thread: message, except the tasks, which run on the worker; the getters below may be called from any
// thread. A task reaches the database and the browser through RunOnMessageThread.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"
#include "jucevelquinlib/src/SoundDesignManager/PresetGuidelineChecker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Hunspell;

namespace Velquin::JuceVelquinLib {
class IPresetManager;
class PresetBrowserController;
} // namespace Velquin::JuceVelquinLib

namespace Velquin::JuceVelquinLib::SoundDesignManager {

// The presets a task works on, as the database listed them on the message thread.
struct PackListing
{
    std::string mPackName; // "Result List" when the browser's result list was taken
    std::vector<PresetDataId> mPresets;
    std::vector<std::string> mPaths; // the file of each preset; empty when the database knows none
};

enum TaskState : int
{
    kTaskIdle = 0,
    kTaskCancelled = 1,
    kTaskRunning = 2,
    kTaskEnded = 3,
};

enum InfoStatus : int
{
    kInfoFailure = 0,
    kInfoSuccess = 1,
    kInfoBusy = 2,
};

class SoundDesigner
{
public:
    static constexpr const char* kResultList = "Result List";
    static constexpr const char* kTaskRunningText = "A task is running. Wait or cancel it";
    static constexpr const char* kExportFolderPreference = "SoundDesign_export_folder_path";

    // speller: the spelling of comments; null: none. The default finds the dictionaries in the resources.
    SoundDesigner(IPresetManager& presetManager, const int& productIndex);
    SoundDesigner(IPresetManager& presetManager, const int& productIndex, std::unique_ptr<Hunspell> speller);
    // Cancels a running task and waits for it before anything goes.
    virtual ~SoundDesigner();
    SoundDesigner(const SoundDesigner&) = delete;
    SoundDesigner& operator=(const SoundDesigner&) = delete;

    // --- Observers (message thread).
    void AddObserver(ObserverSoundDesigner* observer) { mObservers.push_back(observer); }
    void NotifyPackLoaded();
    void NotifyObservers();
    // The info bar's timer: acknowledges an ended task (joins it, notifies, then idle). True when it did.
    bool PollTask();

    // --- Info (any thread).
    void SetInfo(const int& status, const std::string& text);
    std::string GetInfoText() const;
    int GetInfoStatus() const;
    double GetProgress() const { return mProgress.load(); }
    int GetTaskState() const { return mTaskState.load(); }
    bool IsTaskRunning() const;
    // The info bar's cancel button: a running task stops at its next test.
    void CancelTask();
    // Cancels a running task and waits for its end (message thread): the tool's window calls it before its
    // components go.
    void StopTask();
    // Shows the running-task refusal and answers true while a task runs or awaits acknowledgement; fixes
    // and other direct changes of presets or issue lists ask it first.
    bool RefuseWhileTaskRuns();
    // --- Fixes of guideline issues (message thread; refused while a task runs).
    // A component that goes stops hearing the designer.
    void RemoveObserver(ObserverSoundDesigner* observer);
    // Corrects the issue's preset by its code and saves it; false, nothing saved, when the issue has no name
    // or pack, the correction fails its check, or a task runs. The issue's first path becomes the new file.
    bool FixIssue(GuidelineIssue& issue, bool notify);
    // Rewrites the issue's preset in place of the file the validation read, then brings the issue lists and
    // the browser up to date. A failed save changes neither the old preset nor the lists. notify: shows
    // "Fixed <name>" or "Error when trying to fix <name>" and tells the observers.
    bool SaveFixedPreset(const GuidelineIssue& issue, bool notify);
    // Fixes each issue, then shows "Fixed <count> Presets" and tells the observers once; false when refused.
    bool FixAll(std::vector<GuidelineIssue> issues);

    // --- Results (any thread; copies taken under the lock).
    PresetGuidelineChecker::IssueLists GetErrors() const;
    PresetGuidelineChecker::IssueLists GetWarnings() const;
    std::vector<PresetDataId> GetSelectedPresets() const;
    // Runs f on both checkers under the lock (the fixes update the lists this way); refused while a task runs.
    bool WithIssueLists(const std::function<void(PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings)>& f);
    bool HasSpellChecker() const { return mSpellChecker != nullptr; }

    // --- Pack and presets (message thread).
    std::string GetSelectedPackName();
    bool LoadPack(const std::string& packName);
    std::vector<PresetDataId> GetPackPresets();
    // GetPackPresets with each preset's file, for a task.
    PackListing ListPack();
    void CheckPackProduct();
    // --- Batch operations on the pack's presets. The Start* take the pack's listing and what else the
    // message thread owns, then run the operation as a task; a running task refuses them. The operations
    // rewrite each preset on the message thread (RunOnMessageThread), so a cancel or the tool's end stops
    // them before the next rewrite; what was rewritten stays.
    struct ParameterFilter
    {
        std::string mName;      // as typed
        std::string mKey;       // the name in the presets' values (GetFilterKey)
        int mComparison = 0;    // 0 ==, 1 <=, 2 >=, 3 <, 4 >, 5 !=; any other matches nothing
        float mValue = 0.0f;
        std::string mCsvFolder; // where key + ".csv" goes
    };
    void StartSetAffix(bool prefix, bool add, const std::string& affix);
    void StartCapitalizeNames();
    void StartSetParameterOnAll(const std::string& name, const std::string& valueText);
    void StartSetInstrumentId(const int& productIndex);
    void StartFilterPresetsByParameter(const std::string& name, const int& comparison, float value);
    void StartConvertToMulti();
    void StartDuplicateFx(const std::string& baseName);
    // Task bodies (worker thread).
    void SetAffix(const PackListing& listing, bool prefix, bool add, const std::string& affix);
    void CapitalizeNames(const PackListing& listing);
    void SetParameterOnAll(const PackListing& listing, const std::string& name, const std::string& valueText);
    void SetInstrumentId(const PackListing& listing, const int& productIndex);
    // Makes every preset of another product a multi preset of the host instrument holding it in slot 1; an
    // unreadable preset stops the walk.
    void ConvertToMulti(const PackListing& listing);
    // Copies the "FXBus" values of the pack's preset named baseName into its other presets of the host
    // instrument; an unreadable preset stops the walk.
    void DuplicateFx(const PackListing& listing, const std::string& baseName);
    // Writes the matches to the CSV file and hands them to the browser's result list on the message thread.
    void FilterPresetsByParameter(const PackListing& listing, const ParameterFilter& filter);
    // The name a filter looks up: a pack of the host instrument holds its parameters in slots; slot 1 is
    // searched.
    std::string GetFilterKey(const std::string& name) const;
    // The names of the parameters presets store, of one slot (0: every slot); none without a parameter
    // wrapper (logged). Message thread.
    std::vector<std::string> GetPresetParameterNames(std::int32_t slot);
    // Loads the pack's first preset into slot 0 unless the current preset has its name, so that the
    // parameters named are the pack's product's. Throws std::runtime_error without a browser controller.
    void LoadFirstPackPreset();
    std::string GetExportFolder();
    // Keeps the folder in the preferences, written with them the next time they are saved (message thread).
    void SetExportFolder(const std::string& folder);
    // --- Pack exports. The message thread starts them: the pack's listing, the export folder and the
    // time are taken there and handed to the task. Pack and preset names that are no plain file names
    // are refused, so that nothing is written outside the export folder.
    enum ExportKind : int
    {
        kExportYaml = 0,
        kExportInApp = 1,
        kExportCsv = 2,
        kExportComments = 3,
        kExportSpellIssues = 4,
    };
    struct ExportJob
    {
        PackListing mListing; // the in-app export's is GetPackPresets', the others list every product
        std::string mFolder;
        std::time_t mStartTime = 0; // names the in-app export's dated folder
    };
    void StartExport(ExportKind kind);
    ExportJob PrepareExport(ExportKind kind);
    // Task bodies (worker thread).
    void ExportToYaml(const ExportJob& job);
    void ExportToInApp(const ExportJob& job);
    void ExportToCsv(const ExportJob& job);
    void ExportComments(const ExportJob& job);
    void ExportSpellIssues(const ExportJob& job);

    bool IsSingleProductPack() const { return mIsSingleProductPack; }
    bool IsPelmiraPack() const { return mIsPelmiraPack; }
    void SetCurrentTab(int tab) { mCurrentTab.store(tab); }
    int GetCurrentTab() const { return mCurrentTab.load(); }

    // --- Tasks.
    // Runs the task on the worker (message thread). What the task throws ends it with its text, status 0.
    void StartTask(std::function<void()> task);
    // The two tasks of the tool's core, with their listing taken now.
    void StartSelection();
    void StartValidation();
    // Task bodies (worker thread).
    void SelectPackPresets(const PackListing& listing);
    void ValidatePack(const PackListing& listing);

    IPresetManager& GetPresetManager() { return mPresetManager; }
    // The preset browser's controller; throws std::runtime_error while there is none.
    PresetBrowserController& GetBrowserController();

    // --- The preset rewrite, how fixes and batch operations store a changed preset read from sourcePath
    // (message thread). The new file is written first; the old file, its row and playlist entries go only
    // when the preset moved, so a preset rewritten at its own place keeps them. Refused, with nothing
    // changed, when its name or pack can't be a file name or another preset holds its new place; a failed
    // write leaves the old preset as it was. False then, with the reason in error (also logged).
    bool RewritePreset(const PresetData& preset, const std::string& sourcePath, std::string& error);
    // From a task (worker): runs job on the message thread at the next PollTask and waits for it; what it
    // throws is thrown here. False, job not run, when the task is cancelled first.
    bool RunOnMessageThread(const std::function<void()>& job);
    // Runs the jobs tasks have handed over (message thread); PollTask does it first.
    void RunMessageJobs();

protected:
    // After each preset of a selection, a validation or a batch operation, on the worker; done: presets
    // handled so far.
    virtual void OnPresetDone(std::size_t done) {}

private:
    void ForEachObserver(const std::function<void(ObserverSoundDesigner&)>& call);
    void AddProgress(double step);
    // At a cancel: progress full, the text shown; true then.
    bool StopIfCancelled(const char* text);
    // The file the preset being validated was read from, for the issues of both checkers; under mMutex.
    void SetSourcePaths(const std::string& path);
    void RunTask(const std::function<void()>& task);

    IPresetManager& mPresetManager;
    const int mProductIndex;
    std::vector<ObserverSoundDesigner*> mObservers;
    bool mIsSingleProductPack = false;
    bool mIsPelmiraPack = false;
    PresetGuidelineChecker mErrors;
    PresetGuidelineChecker mWarnings;
    std::vector<PresetDataId> mSelectedPresets;
    mutable std::mutex mInfoMutex; // the info text and its status
    std::string mInfoText;
    int mInfoStatus = kInfoSuccess;
    std::thread mWorker;
    mutable std::mutex mMutex; // the checkers and the selection
    std::atomic<int> mTaskState{kTaskIdle};
    std::atomic<double> mProgress{0.0};
    std::string mExportFolder;
    std::atomic<int> mCurrentTab{0};
    std::unique_ptr<Hunspell> mSpellChecker;
    // The message-thread jobs of RunOnMessageThread, run by PollTask.
    struct MessageJob;
    std::mutex mJobsMutex;
    std::condition_variable mJobsChanged;
    std::vector<std::shared_ptr<MessageJob>> mJobs;
    void WakeJobWaiters();

    // --- Pack exports.
    PackListing ListPackOfEveryProduct();
    // Refuses (logged, the text shown) a file name that would leave the export folder.
    bool RefuseExportName(const std::string& fileName, const std::string& errorText);
    // Opens a text export's file in the folder; false when refused or not opened (the error shown then).
    bool OpenTextExport(const std::string& folder, const std::string& fileName, std::ofstream& out);
    // Closes a text export's file and shows how it went: not opened (out is closed), not written, or success.
    void EndTextExport(std::ofstream& out, const char* success);
    // The in-app export's code-29 issue for the entry at index; text goes after the entry's path.
    void RecordExportIssue(const PresetDataId& entry, const std::string& path, const PresetData& preset, int index,
                           const std::string& text);
    // --- Batch operations: what a walk over the pack could not rewrite.
    struct BatchRun
    {
        std::size_t mRefused = 0;
        std::string mLastError;
    };
    // Reads each listed preset and rewrites it when change (given its position) answers true. An unreadable
    // preset shows "Error when loading preset" and is skipped. stepped: a cancel test before each preset
    // and 1 / count progress after it. False when a cancel stopped the walk.
    bool RewriteEach(const PackListing& listing, bool stepped,
                     const std::function<bool(std::size_t index, PresetData& preset)>& change, BatchRun& run);
    // Rewrites the listed preset at index on the message thread; a refusal is counted and shown. False when
    // the tool's end stopped it.
    bool RewriteListed(const PackListing& listing, std::size_t index, const PresetData& preset, BatchRun& run);
    // The final text, with the refused rewrites when there were any (status 0 then).
    void FinishBatch(const std::string& text, const BatchRun& run);
    void StartOnPack(std::function<void(const PackListing&)> body);
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
