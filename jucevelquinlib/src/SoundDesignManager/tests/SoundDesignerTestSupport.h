#pragma once
// A sound designer over a presets root and database of the test's own: presets of the pack "Deep Bass"
// written as files, the browser's controller synchronised with them, a preset manager with preferences, and
// an observer that records calls.
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/tests/PlaylistTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

#include <hunspell.hxx>

#include <chrono>
#include <optional>
#include <thread>

namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing {

using JuceVelquinLib::Testing::Column;
using JuceVelquinLib::Testing::Names;
using JuceVelquinLib::Testing::PresetRootFixture;

class RecordingObserver final : public ObserverSoundDesigner
{
public:
    void OnPackLoaded() override { mCalls.push_back("loaded"); }
    void OnSoundDesignerChanged(const int& tab) override { mCalls.push_back("changed " + std::string(1, static_cast<char>('0' + tab))); }
    std::vector<std::string> mCalls;
};

// Records the presets the tool asks to load.
class LoadRecordingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool LoadPresetFile(std::int32_t slot, const std::string& path, bool check) override
    {
        mLoads.push_back(std::to_string(slot) + " " + path + (check ? " checked" : ""));
        return true;
    }
    std::vector<std::string> mLoads;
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

    // A browser over the presets written so far that records loads instead of loading.
    LoadRecordingBrowser& AttachLoadRecordingBrowser()
    {
        auto browser = std::make_unique<LoadRecordingBrowser>(
            DbPath(), nullptr, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        LoadRecordingBrowser& loads = *browser;
        loads.SetUserDataFolder(UserDataFolder());
        mManager.SetPresetBrowserController(std::move(browser));
        loads.WaitForUpdateJob();
        mBrowser = &loads;
        return loads;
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

    static PresetData Read(const std::string& path)
    {
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(path, preset, false, false)) << path;
        return preset;
    }
    // Reading back what the designer wrote: a preset file, the database's rows and a playlist's entries.
    Names Rows()
    {
        Database db(DbPath(), kSQLiteLibraryName, false);
        return Column(db, "SELECT name FROM Preset_Id ORDER BY name", {});
    }
    std::string Key(const std::string& name)
    {
        Database db(DbPath(), kSQLiteLibraryName, false);
        const Names keys = Column(db, "SELECT key_id FROM Preset_Id WHERE name = ?", {name});
        return keys.empty() ? std::string() : keys.front();
    }
    // A playlist entry pointing at the preset's row.
    void PutInPlaylist(const std::string& name)
    {
        Database db(DbPath(), kSQLiteLibraryName, false);
        db.execute("INSERT INTO Playlists (key_id, name, instrument_id) VALUES (77, 'Live', ?)",
                   {std::int64_t{GetCurrentProductIndex()}});
        db.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 77, 0)",
                   {std::int64_t{std::stoll(Key(name))}});
    }
    Names PlaylistEntries()
    {
        Database db(DbPath(), kSQLiteLibraryName, false);
        return Column(db,
                      "SELECT i.name FROM Preset_Playlists pp, Preset_Id i WHERE pp.preset_key = i.key_id "
                      "AND pp.playlist_key = 77",
                      {});
    }

    // A preset manager with a preference store.
    JuceVelquinLib::Testing::PlaylistManager mManager;
    PresetBrowserController* mBrowser = nullptr;
    std::vector<std::string> mPaths;
};

// A pack validated by a designer of its own, the task's end acknowledged as the info bar does.
class ValidatedPackFixture : public SoundDesignerFixture
{
protected:
    // Writes the presets (user presets in "User"), lets the browser read them and validates the pack.
    void Validate(const std::vector<PresetDataId>& ids, const std::string& pack = kPack)
    {
        for (const PresetDataId& id : ids)
            mPaths.push_back(WritePreset(id, id.mIsFactory ? "Factory" : "User"));
        Attach({});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        ASSERT_TRUE(mDesigner->LoadPack(pack)) << pack;
        mDesigner->StartValidation();
        ASSERT_TRUE(WaitForEnd(*mDesigner));
        mDesigner->PollTask();
    }

    // The first issue of the code for the preset (-1: any), from either list.
    std::optional<GuidelineIssue> FindIssue(int code, int presetIndex = -1) const
    {
        for (const auto& lists : {mDesigner->GetErrors(), mDesigner->GetWarnings()})
            if (const auto found = lists.find(code); found != lists.end())
                for (const GuidelineIssue& issue : found->second)
                    if (presetIndex < 0 || issue.mPresetIndex == presetIndex)
                        return issue;
        return std::nullopt;
    }
    GuidelineIssue Issue(int code, int presetIndex = -1) const
    {
        const std::optional<GuidelineIssue> issue = FindIssue(code, presetIndex);
        EXPECT_TRUE(issue) << "no issue " << code << " for preset " << presetIndex;
        return issue.value_or(GuidelineIssue());
    }

    std::unique_ptr<SoundDesigner> mDesigner;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing
