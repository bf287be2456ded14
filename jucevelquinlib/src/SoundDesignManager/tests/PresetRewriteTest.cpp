#include "SoundDesignerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::Column;
using JuceVelquinLib::Testing::FilesBelow;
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

// A pack preset whose file carries the playlist flag, fixed while a playlist entry is current, in place or
// under a new name (its old file then goes as moved): the fix writes only the pack's own file and leaves the
// entry's copy alone.
TEST_F(PresetRewriteTest, AFlaggedPackPresetIsWrittenToItsOwnFileNotToTheCurrentPlaylistEntry)
{
    auto& playlists = static_cast<PlaylistController&>(mBrowser->GetPlaylistController());
    playlists.InitFromFile();
    ASSERT_TRUE(playlists.CreatePlaylist("Live", -1, false));
    playlists.DropInConcert({mPaths[1]}, 0, -1);
    ASSERT_TRUE(playlists.SelectEntry(1, true, true));
    const std::string entry = playlists.GetCurrentEntry().mFilePath;
    ASSERT_FALSE(entry.empty());
    // Every file of the presets root and of the user's data but the catalogue's, by path.
    const auto files = [this] {
        std::map<std::string, std::string> contents;
        for (const std::string& folder : {Root(), UserDataFolder()})
            for (const std::string& file : FilesBelow(folder))
                if (file.find(".db3") == std::string::npos)
                    contents[folder + "/" + file] = ReadText(folder + "/" + file);
        return contents;
    };
    const std::string pack = fs::path(mPaths[0]).parent_path().string();
    struct Case
    {
        const char* what;
        std::string from;
        std::string to;
        Names rows; // the entry's copy is "Beta Pad" too
    };
    const Case cases[] = {
        {"in place", "Alpha Pad", "Alpha Pad", {"Alpha Pad", "Beta Pad", "Beta Pad"}},
        {"renamed", "Alpha Pad", "Soft Alpha Pad", {"Beta Pad", "Beta Pad", "Soft Alpha Pad"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = pack + "/" + c.from;
        const std::string target = pack + "/" + c.to;
        PresetData flagged = Read(source);
        flagged.mId.mPlaylistPreset = 1;
        ASSERT_TRUE(PresetData::WritePresetFile(source, flagged));
        auto before = files();
        ASSERT_EQ(before.count(entry), 1u);

        PresetData preset = Read(source);
        preset.mId.mName = c.to;
        preset.mId.mComment = std::string("Changed ") + c.what + ".";
        ASSERT_TRUE(mDesigner->RewritePreset(preset, source, mError)) << mError;
        EXPECT_EQ(Read(target).mId.mComment, preset.mId.mComment);
        EXPECT_EQ(fs::exists(source), source == target);
        auto after = files();
        EXPECT_EQ(after[entry], before[entry]);
        before.erase(source);
        after.erase(target);
        EXPECT_EQ(after, before);
        EXPECT_EQ(Rows(), c.rows);
    }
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
