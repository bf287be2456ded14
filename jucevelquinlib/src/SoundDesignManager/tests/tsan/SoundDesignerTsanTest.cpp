// The sound designer's worker against the message thread: a validation runs while the message thread
// reads the info, the progress and the issue lists and cancels; a designer goes while its task runs.
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;

class TsanSoundDesigner : public SoundDesignerFixture
{
protected:
    TsanSoundDesigner()
    {
        std::vector<PresetDataId> ids;
        for (char letter = 'A'; letter <= 'T'; ++letter)
        {
            PresetDataId id = GoodId(std::string("Pad ") + letter);
            // Every other preset breaks a rule, so that the lists fill while they are read.
            if ((letter - 'A') % 2 == 1)
                id.mName += "_x";
            ids.push_back(id);
        }
        Attach(ids);
    }

    // Reads what the info bar and the tabs read until the task ends; cancels after `cancelAfter` reads
    // (never when negative).
    static std::size_t ReadWhileRunning(SoundDesigner& designer, int cancelAfter)
    {
        std::size_t seen = 0;
        for (int reads = 0; designer.GetTaskState() != kTaskEnded && reads < 100000; ++reads)
        {
            seen += designer.GetInfoText().size();
            seen += static_cast<std::size_t>(designer.GetProgress() * 10.0);
            seen += designer.GetErrors().size() + designer.GetWarnings().size();
            // A user's click: the refusal shows while the task runs, then the cancel.
            if (reads == cancelAfter)
            {
                designer.RefuseWhileTaskRuns();
                designer.CancelTask();
            }
        }
        return seen;
    }
};

TEST_F(TsanSoundDesigner, ValidationWhileTheMessageThreadReadsAndCancels)
{
    SoundDesigner designer(mManager, GetCurrentProductIndex(), MiniSpeller());
    ASSERT_TRUE(designer.LoadPack(kPack));

    designer.StartValidation();
    ReadWhileRunning(designer, -1);
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoText(), "Deep Bass is not valid");
    EXPECT_EQ(designer.GetErrors().at(kNameUnderscore).size(), 10u);
    designer.PollTask();

    designer.StartValidation();
    ReadWhileRunning(designer, 3);
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_TRUE(designer.PollTask());
    EXPECT_EQ(designer.GetTaskState(), kTaskIdle);
}

TEST_F(TsanSoundDesigner, DestroyedWhileItsTaskRuns)
{
    for (int round = 0; round < 3; ++round)
    {
        auto designer = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), MiniSpeller());
        ASSERT_TRUE(designer->LoadPack(kPack));
        designer->StartValidation();
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
        designer.reset();
    }
}

// A task hands jobs to the polling thread while that thread polls, and the designer goes mid-task.
TEST_F(TsanSoundDesigner, JobsHandedToThePollingThread)
{
    for (const bool destroy : {false, true})
    {
        auto designer = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), MiniSpeller());
        int ran = 0; // touched by the polling thread only
        std::atomic<int> answered{0};
        SoundDesigner* const tool = designer.get(); // the pointer goes before the tool at reset
        designer->StartTask([&, tool] {
            for (int i = 0; i < 200 && tool->RunOnMessageThread([&] { ++ran; }); ++i)
                ++answered;
        });
        for (int polls = 0; polls < 50; ++polls)
            designer->PollTask();
        if (destroy)
        {
            designer.reset();
            EXPECT_EQ(ran, answered.load());
            continue;
        }
        for (int polls = 0; polls < 100000 && !designer->PollTask(); ++polls)
            std::this_thread::yield();
        EXPECT_EQ(ran, 200);
        EXPECT_EQ(answered.load(), 200);
    }
}

// The filter hands its rows to the polling thread; the tool goes while the filter reads presets or waits
// to show its rows, or after a few polls. Nothing waits for the other, nothing races.
TEST_F(TsanSoundDesigner, FilterDestroyedMidRun)
{
    mManager.preferences[SoundDesigner::kExportFolderPreference] = mRoot.Path();
    for (int round = 0; round < 4; ++round)
    {
        auto designer = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), MiniSpeller());
        ASSERT_TRUE(designer->LoadPack(kPack));
        designer->StartFilterPresetsByParameter("Gain", 2, 0.0f);
        for (int polls = 0; polls < round * 3; ++polls)
        {
            designer->PollTask();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        designer.reset();
    }
    // Polled to its end, the rows are the browser's.
    SoundDesigner designer(mManager, GetCurrentProductIndex(), MiniSpeller());
    ASSERT_TRUE(designer.LoadPack(kPack));
    designer.StartFilterPresetsByParameter("Gain", 2, 0.0f);
    std::size_t seen = 0;
    for (int polls = 0; polls < 20000 && !designer.PollTask(); ++polls)
    {
        seen += designer.GetInfoText().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(designer.GetInfoText(), "20 presets match. See the result list");
    EXPECT_EQ(mBrowser->GetModel().mRows.size(), 20u);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
