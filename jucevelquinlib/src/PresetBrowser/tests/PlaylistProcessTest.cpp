// The playlists shared by instances in separate processes: starts at the same moment, fills killed at a
// random moment, and saves killed in the middle. The other processes are this test program, run for its
// child test.
#include "PlaylistTestSupport.h"

#include "jucevelquinlib/src/Preset/PresetInternal.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace Velquin::JuceVelquinLib::Testing {
namespace {

constexpr char kChildTest[] = "PlaylistProcessChild.DISABLED_Run";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Waits for the file to appear, at most thirty seconds.
bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 30000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fs::exists(path);
}

// One instance in a process of its own, over the presets root and user data folder its parent gives:
// "start" reads the playlist file once a go file appears; "fill" reads it, creates a playlist, says so
// with a file and copies every preset the sources file lists into it; "save" writes half of the file at
// the path it is given as name, says so with a file and waits a minute to be killed.
TEST(PlaylistProcessChild, DISABLED_Run)
{
    const std::string root = Env("VELQUIN_PLAYLIST_ROOT");
    ASSERT_FALSE(root.empty());
    if (Env("VELQUIN_PLAYLIST_ROLE") == "save")
    {
        PresetInternal::AtomicFileWriter writer(Env("VELQUIN_PLAYLIST_NAME"));
        ASSERT_TRUE(writer.Write("half a preset")) << writer.GetError();
        std::ofstream(root + "/saving") << "";
        for (int i = 0; i < 600; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    // The log stays in the process; its errors go to the child's output.
    struct Log : Velquin::Testing::LogCapture
    {
        Log() : LogCapture("database error\npreset error\ninit error\ngui error\ninternal error\n") {}
        ~Log() override
        {
            for (const std::string& line : Lines())
                std::cout << line << "\n";
        }
    } log;
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistManager manager;
    manager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
    auto controller = std::make_unique<PresetBrowserController>(
        root + "/Presets/db.db3", &manager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName);
    controller->SetUserDataFolder(root + "/UserData");
    PresetBrowserController* browser = controller.get();
    manager.SetPresetBrowserController(std::move(controller));
    browser->WaitForUpdateJob();
    auto& playlists = static_cast<PlaylistController&>(browser->GetPlaylistController());
    if (Env("VELQUIN_PLAYLIST_ROLE") == "start")
    {
        ASSERT_TRUE(WaitForFile(root + "/go"));
        playlists.InitFromFile();
        return;
    }
    playlists.InitFromFile();
    ASSERT_TRUE(playlists.CreatePlaylist(Env("VELQUIN_PLAYLIST_NAME"), -1, false));
    std::vector<std::string> sources;
    std::istringstream lines(ReadText(root + "/sources"));
    for (std::string line; std::getline(lines, line);)
        sources.push_back(line);
    std::ofstream(root + "/filling") << "";
    playlists.DropInConcert(sources, playlists.GetPlaylistCount() - 1, -1);
}

class PlaylistProcessTest : public PlaylistFixture
{
protected:
    // Starts this test program's child test with the role; its output goes to a file beside the roots.
    pid_t Spawn(const std::string& role, const std::string& name = "")
    {
        std::vector<std::string> variables = {"VELQUIN_PLAYLIST_ROOT=" + mRoot.Path(), "VELQUIN_PLAYLIST_ROLE=" + role,
                                              "VELQUIN_PLAYLIST_NAME=" + name};
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).rfind("VELQUIN_PLAYLIST_", 0) != 0)
                variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = std::string("--gtest_filter=") + kChildTest;
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = mRoot.Path() + "/child-" + std::to_string(mChildren++) + ".log";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        return error == 0 ? pid : -1;
    }
    // The child's exit code; -1 when a signal ended it.
    static int Wait(pid_t pid)
    {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string File() const { return Folder() + "/plugin.concert.xml"; }
    static ino_t Inode(const std::string& path)
    {
        struct stat info
        {
        };
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    // This instance goes, so that only the children hold the catalogue; Attach brings it back.
    void Detach() { mManager.SetPresetBrowserController(nullptr); }
    void Attach()
    {
        mBrowser = AttachBrowser();
        Playlists().InitFromFile();
    }

    int mChildren = 0;
};

TEST_F(PlaylistProcessTest, InstancesStartingTogetherKeepEveryPlaylistAndLeaveTheFileAlone)
{
    Playlists().InitFromFile();
    Names expected;
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "List " + std::to_string(i);
        MakePlaylist(name, {"p" + std::to_string(i), "q" + std::to_string(i)});
        expected.push_back(name);
    }
    const std::string before = ReadText(File());
    const ino_t inode = Inode(File());
    Detach();
    for (int round = 0; round < 5; ++round)
    {
        std::vector<pid_t> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(Spawn("start"));
        std::ofstream(mRoot.Path() + "/go") << "";
        for (const pid_t child : children)
            EXPECT_EQ(Wait(child), 0) << round;
        fs::remove(mRoot.Path() + "/go");
        ASSERT_EQ(ReadText(File()), before) << round;
        EXPECT_EQ(Inode(File()), inode) << round;
    }
    Attach();
    EXPECT_EQ(PlaylistNames(), expected);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PresetNames(i), (Names{"p" + std::to_string(i), "q" + std::to_string(i)})) << i;
}

TEST_F(PlaylistProcessTest, AKilledFillLeavesThePlaylistsAndTheirFoldersInAgreement)
{
    std::string sources;
    for (int i = 0; i < 60; ++i)
        sources += Source("s" + std::to_string(i)) + "\n";
    std::ofstream(mRoot.Path() + "/sources") << sources;
    Playlists().InitFromFile();
    std::mt19937 random(78);
    std::uniform_int_distribution<int> moment(0, 1500);
    for (int round = 0; round < 20; ++round)
    {
        fs::remove(mRoot.Path() + "/filling");
        const pid_t child = Spawn("fill", "Fill " + std::to_string(round));
        ASSERT_TRUE(WaitForFile(mRoot.Path() + "/filling")) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        kill(child, SIGKILL);
        Wait(child);

        // What this instance does at its next start.
        Playlists().InitFromFile();
        for (const Playlist& playlist : Playlists().GetPlaylists())
        {
            Names listed;
            for (const PlaylistItem& item : playlist.mItems)
            {
                EXPECT_TRUE(fs::is_regular_file(item.mFilePath)) << round << " " << item.mFilePath;
                listed.push_back(fs::path(item.mFilePath).lexically_relative(Folder() + "/" + playlist.mName).begin()->string());
            }
            Names onDisk;
            for (const auto& entry : fs::directory_iterator(Folder() + "/" + playlist.mName))
                onDisk.push_back(entry.path().filename().string());
            std::sort(listed.begin(), listed.end());
            std::sort(onDisk.begin(), onDisk.end());
            EXPECT_EQ(onDisk, listed) << round << " " << playlist.mName;
        }
        for (const std::string& file : FilesBelow(Folder()))
            EXPECT_EQ(file.find(".tmp"), std::string::npos) << round << " " << file;
    }
}

// A save killed in the middle leaves its hidden temporary, a moment old; whatever next looks through that
// folder removes it, while the temporary of a save still going in another process stays.
TEST_F(PlaylistProcessTest, AKilledSavesTemporaryGoesAtTheFoldersNextLookAndALiveSavesStays)
{
    Playlists().InitFromFile();
    MakePlaylist("Kept", {"copied"});
    const std::string entry = Playlists().GetPlaylist(0).mItems.at(0).mFilePath;
    const std::string user = ProductFolder() + "/User/";
    int saves = 0;
    const struct
    {
        const char* mName;
        std::string mTarget;
        std::function<void()> mLook;
    } roads[] = {
        {"the next save into the folder", user + "Saved/Killed",
         [&] { WritePreset(MakeId("Saved", "Saved " + std::to_string(saves++), false), "User"); }},
        {"the next scan", user + "Scanned/Killed", [&] { mBrowser->StartDatabaseUpdate(false); }},
        {"the playlists' next start", entry, [&] { Playlists().InitFromFile(); }},
    };
    WritePreset(MakeId("Saved", "First", false), "User");
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.mName);
        const std::string folder = fs::path(road.mTarget).parent_path().string();
        fs::create_directories(folder);
        const auto temporaries = [&] {
            Names names;
            for (const auto& file : fs::directory_iterator(folder))
                if (file.path().filename().string().find(".tmp-") != std::string::npos)
                    names.push_back(file.path().filename().string());
            return names;
        };
        fs::remove(mRoot.Path() + "/saving");
        const pid_t child = Spawn("save", road.mTarget);
        ASSERT_TRUE(WaitForFile(mRoot.Path() + "/saving"));
        const Names live = temporaries();
        ASSERT_EQ(live.size(), 1u);
        road.mLook();
        EXPECT_EQ(temporaries(), live);
        kill(child, SIGKILL);
        EXPECT_EQ(Wait(child), -1);
        road.mLook();
        EXPECT_EQ(temporaries(), Names{});
    }
    EXPECT_TRUE(fs::is_regular_file(entry));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
