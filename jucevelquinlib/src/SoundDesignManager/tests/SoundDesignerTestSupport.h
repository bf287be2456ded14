#pragma once
// A sound designer over a presets root and database of the test's own: presets of the pack "Deep Bass"
// written as files, the browser's controller synchronised with them, a preset manager with preferences, and
// an observer that records calls.
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/tests/PlaylistTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <hunspell.hxx>

#include <chrono>
#include <thread>

namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing {

using JuceVelquinLib::Testing::PresetRootFixture;

class RecordingObserver : public ObserverSoundDesigner
{
public:
    void OnPackLoaded() override { mCalls.push_back("loaded"); }
    void OnSoundDesignerChanged(const int& tab) override { mCalls.push_back("changed " + std::string(1, static_cast<char>('0' + tab))); }
    std::vector<std::string> mCalls;
};

// Cancels from the worker once a number of presets are done, as a user would between two of them.
class CancellingDesigner : public SoundDesigner
{
public:
    using SoundDesigner::SoundDesigner;
    std::size_t mCancelAfter = 0;

protected:
    void OnPresetDone(std::size_t done) override
    {
        if (done == mCancelAfter)
            CancelTask();
    }
};

class SoundDesignerFixture : public PresetRootFixture
{
protected:
    static constexpr const char* kPack = "Deep Bass";

    // A preset that passes every rule in the pack "Deep Bass" of the running product.
    static PresetDataId GoodId(const std::string& name)
    {
        PresetDataId id(kPack, name, "Pad", "Designer");
        id.mInstrument = GetCurrentProductIndex();
        id.mIsFactory = true;
        id.mComment = "Warm soft pad with a slow attack.";
        return id;
    }

    // Writes the presets, then lets the browser read them; the browser goes to manager, else to mManager.
    void Attach(const std::vector<PresetDataId>& ids, IPresetManager* manager = nullptr)
    {
        for (const PresetDataId& id : ids)
            mPaths.push_back(WritePreset(id));
        mManager.SetPresetsFolder(Root());
        auto controller = MakeController();
        mBrowser = controller.get();
        (manager ? *manager : mManager).SetPresetBrowserController(std::move(controller));
        mBrowser->WaitForUpdateJob();
    }

    std::unique_ptr<Hunspell> MiniSpeller() const
    {
        const std::string data = std::string(VELQUIN_SOURCE_DIR) + "/jucevelquinlib/src/SoundDesignManager/tests/data/";
        return std::make_unique<Hunspell>((data + "mini.aff").c_str(), (data + "mini.dic").c_str());
    }

    // Polls as the info bar's timer does until the task has ended and been acknowledged, at most ten seconds.
    static bool PollUntilEnded(SoundDesigner& designer)
    {
        for (int i = 0; i < 10000; ++i)
        {
            if (designer.PollTask())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Waits for the worker to end its task (state 3), at most ten seconds, running the jobs it hands to the
    // message thread meanwhile as the info bar's poll does.
    static bool WaitForEnd(SoundDesigner& designer)
    {
        for (int i = 0; i < 10000 && designer.GetTaskState() != kTaskEnded; ++i)
        {
            designer.RunMessageJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return designer.GetTaskState() == kTaskEnded;
    }

    // A preset manager with a preference store.
    JuceVelquinLib::Testing::PlaylistManager mManager;
    PresetBrowserController* mBrowser = nullptr;
    std::vector<std::string> mPaths;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing
