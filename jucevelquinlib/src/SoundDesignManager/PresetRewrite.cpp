// The preset rewrite, and the worker's way to the message thread that the database and the browser need.
#include "basictools/Log.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const fs::path left = fs::weakly_canonical(a, error);
    if (error)
        return NormalizePath(a) == NormalizePath(b);
    const fs::path right = fs::weakly_canonical(b, error);
    return !error && left == right;
}

bool Refuse(std::string& error, const std::string& text)
{
    error = text;
    CLog::Log(LogChannel::kPreset, CLog::kError, "sound design: ", text);
    return false;
}

} // namespace

bool SoundDesigner::RewritePreset(const PresetData& preset, const std::string& sourcePath, std::string& error)
{
    PresetBrowserController& browser = GetBrowserController();
    const std::string target = mPresetManager.GetPresetFilePath(preset.mId);
    if (target.empty())
        return Refuse(error, "Invalid preset name or pack for file " + preset.mId.mPack + "/" + preset.mId.mName);
    const bool moved = !SameFile(target, sourcePath);
    std::error_code existsError;
    // Writing over another preset would lose it.
    if (moved && fs::exists(target, existsError))
        return Refuse(error, "A preset already exists at " + target);
    // A pack preset is no playlist copy, whatever its file says: with the flag, the save would go to the
    // current playlist entry's file instead of the one this fix read.
    PresetData fixed = preset;
    fixed.mId.mPlaylistPreset = 0;
    if (!mPresetManager.SaveSlotAsSinglePreset(fixed, 0, false, true))
        return Refuse(error, "Could not save the preset " + preset.mId.mName + " to " + target);
    if (moved)
        browser.DeletePresetByPath(NormalizePath(sourcePath));
    error.clear();
    return true;
}

struct SoundDesigner::MessageJob
{
    std::function<void()> mRun;
    bool mTaken = false;
    bool mDone = false;
    std::exception_ptr mThrown;
};

bool SoundDesigner::RunOnMessageThread(const std::function<void()>& job)
{
    auto queued = std::make_shared<MessageJob>();
    queued->mRun = job;
    std::unique_lock<std::mutex> lock(mJobsMutex);
    if (mTaskState.load() == kTaskCancelled)
        return false;
    mJobs.push_back(queued);
    mJobsChanged.wait(lock, [&] { return queued->mDone || (!queued->mTaken && mTaskState.load() == kTaskCancelled); });
    if (!queued->mDone)
    {
        // Cancelled before the message thread took it: it must not run once this task has gone.
        mJobs.erase(std::remove(mJobs.begin(), mJobs.end(), queued), mJobs.end());
        return false;
    }
    if (queued->mThrown)
        std::rethrow_exception(queued->mThrown);
    return true;
}

void SoundDesigner::RunMessageJobs()
{
    std::vector<std::shared_ptr<MessageJob>> jobs;
    {
        const std::lock_guard<std::mutex> lock(mJobsMutex);
        jobs.swap(mJobs);
        for (const auto& job : jobs)
            job->mTaken = true;
    }
    for (const auto& job : jobs)
    {
        try
        {
            job->mRun();
        }
        catch (...)
        {
            job->mThrown = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mJobsMutex);
        job->mDone = true;
    }
    if (!jobs.empty())
        mJobsChanged.notify_all();
}

void SoundDesigner::WakeJobWaiters()
{
    // The lock orders the wake after a waiter's check of the task state.
    const std::lock_guard<std::mutex> lock(mJobsMutex);
    mJobsChanged.notify_all();
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
