#include "SoundDesignerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::Column;
using JuceVelquinLib::Testing::Names;
using JuceVelquinLib::Testing::ReadText;
namespace fs = std::filesystem;

class PresetRewriteTest : public SoundDesignerFixture
{
protected:
    PresetRewriteTest()
    {
        Attach({GoodId("Alpha Pad"), GoodId("Beta Pad")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
    }

    std::unique_ptr<SoundDesigner> mDesigner;
    std::string mError;
};

TEST_F(PresetRewriteTest, AtItsOwnPlaceThePresetKeepsItsRowAndPlaylistEntries)
{
    PutInPlaylist("Alpha Pad");
    const std::string key = Key("Alpha Pad");
    PresetData preset = Read(mPaths[0]);
    preset.mId.mComment = "Changed comment.";

    ASSERT_TRUE(mDesigner->RewritePreset(preset, mPaths[0], mError)) << mError;
    EXPECT_EQ(Read(mPaths[0]).mId.mComment, "Changed comment.");
    EXPECT_EQ(Key("Alpha Pad"), key);
    EXPECT_EQ(PlaylistEntries(), Names{"Alpha Pad"});
}

// A pack preset whose file carries the playlist flag, fixed while a playlist entry is current: the fix
// writes the file it read and leaves the entry's copy alone.
TEST_F(PresetRewriteTest, AFlaggedPackPresetIsWrittenToItsOwnFileNotToTheCurrentPlaylistEntry)
{
    auto& playlists = static_cast<PlaylistController&>(mBrowser->GetPlaylistController());
    playlists.InitFromFile();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, false));
    playlists.DropInConcert({mPaths[1]}, 0, -1);
    ASSERT_TRUE(playlists.SelectEntry(1, true, true));
    const std::string entry = playlists.GetCurrentEntry().mFilePath;
    ASSERT_FALSE(entry.empty());
    const std::string copy = ReadText(entry);
    PresetData flagged = Read(mPaths[0]);
    flagged.mId.mPlaylistPreset = 1;
    ASSERT_TRUE(PresetData::WritePresetFile(mPaths[0], flagged));

    PresetData preset = Read(mPaths[0]);
    preset.mId.mComment = "Changed comment.";
    ASSERT_TRUE(mDesigner->RewritePreset(preset, mPaths[0], mError)) << mError;
    EXPECT_EQ(Read(mPaths[0]).mId.mComment, "Changed comment.");
    EXPECT_EQ(ReadText(entry), copy);
}

TEST_F(PresetRewriteTest, ARenamedPresetMovesToItsNewFile)
{
    PresetData preset = Read(mPaths[0]);
    preset.mId.mName = "Alpha Pad Soft";

    ASSERT_TRUE(mDesigner->RewritePreset(preset, mPaths[0], mError)) << mError;
    const std::string moved = fs::path(mPaths[0]).parent_path().string() + "/Alpha Pad Soft";
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(mPaths[0]));
    EXPECT_EQ(Rows(), (Names{"Alpha Pad Soft", "Beta Pad"}));
}

// What may not be written leaves every file and row as it was.
TEST_F(PresetRewriteTest, RefusalsAndFailedWritesChangeNothing)
{
    struct Case
    {
        const char* what;
        std::string name;
        std::string pack;
        const char* error;
    };
    // A regular file where the new pack's folder would go: the write fails.
    fs::create_directories(ProductFolder() + "/Factory");
    std::ofstream(ProductFolder() + "/Factory/Blocked") << "x";
    const Case cases[] = {
        {"onto another preset", "Beta Pad", kPack, "A preset already exists at "},
        {"a name that climbs out", "../Escaped", kPack, "Invalid preset name or pack for file "},
        {"a pack that climbs out", "Alpha Pad", "../..", "Invalid preset name or pack for file "},
        {"a write that fails", "Alpha Pad", "Blocked", "Could not save the preset Alpha Pad to "},
    };
    const std::string before = ReadText(mPaths[0]);
    const std::string beta = ReadText(mPaths[1]);
    for (const Case& c : cases)
    {
        PresetData preset = Read(mPaths[0]);
        preset.mId.mName = c.name;
        preset.mId.mPack = c.pack;
        EXPECT_FALSE(mDesigner->RewritePreset(preset, mPaths[0], mError)) << c.what;
        EXPECT_EQ(mError.rfind(c.error, 0), 0u) << c.what << ": " << mError;
        EXPECT_EQ(ReadText(mPaths[0]), before) << c.what;
        EXPECT_EQ(ReadText(mPaths[1]), beta) << c.what;
        EXPECT_EQ(Rows(), (Names{"Alpha Pad", "Beta Pad"})) << c.what;
    }
    EXPECT_FALSE(fs::exists(Root() + "/Escaped"));
    EXPECT_FALSE(fs::exists(ProductFolder() + "/Factory/Escaped"));
}

// --- A task's way to the message thread.

class MessageJobTest : public SoundDesignerFixture
{
protected:
    MessageJobTest()
    {
        Attach({GoodId("Alpha Pad")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
    }

    std::unique_ptr<SoundDesigner> mDesigner;
};

TEST_F(MessageJobTest, AJobRunsOnThePollingThreadAndItsErrorEndsTheTask)
{
    std::thread::id ranOn;
    std::vector<bool> results;
    mDesigner->StartTask([&] {
        results.push_back(mDesigner->RunOnMessageThread([&] { ranOn = std::this_thread::get_id(); }));
        mDesigner->RunOnMessageThread([] { throw std::runtime_error("The database is locked"); });
        results.push_back(true); // not reached
    });
    ASSERT_TRUE(PollUntilEnded(*mDesigner));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(mDesigner->GetInfoText(), "The database is locked");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
}

// A job waiting when the task is cancelled or the tool goes never runs, and nothing waits for it.
TEST_F(MessageJobTest, ACancelledOrDestroyedTaskDropsItsWaitingJob)
{
    for (const bool destroy : {false, true})
    {
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        std::atomic<bool> waiting{false};
        auto ran = std::make_shared<std::atomic<bool>>(false);
        std::atomic<int> answer{-1};
        SoundDesigner* const tool = mDesigner.get(); // the pointer goes before the tool at reset
        mDesigner->StartTask([&, ran, tool] {
            waiting = true;
            answer = tool->RunOnMessageThread([ran] { *ran = true; }) ? 1 : 0;
        });
        while (!waiting)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (destroy)
        {
            mDesigner.reset();
        }
        else
        {
            mDesigner->CancelTask();
            // No job runs meanwhile: the cancelled task takes its own back.
            for (int i = 0; i < 10000 && mDesigner->GetTaskState() != kTaskEnded; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(mDesigner->PollTask());
        }
        EXPECT_EQ(answer.load(), 0) << destroy;
        EXPECT_FALSE(*ran) << destroy;
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
