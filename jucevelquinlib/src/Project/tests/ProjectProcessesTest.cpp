// One projects folder, several processes: two saving different projects at once, and one killed in the
// middle of a save. Real processes (fork), as two plug-in instances in two hosts are.
#include "ProjectTestSupport.h"

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class ProjectProcessesTest : public ProjectFixture
{
protected:
    // A process of its own with a manager of its own over the same root; its contents hold `text`, `size`
    // bytes of it in the folder content. It waits until the pipe `gate` is closed when one is given, runs
    // `body` and exits 0 when that answered true, 1 when false, 2 when it threw.
    pid_t Spawn(const std::string& name, const std::string& text, std::size_t size, const int* gate,
                const std::function<bool(ProjectManager&)>& body)
    {
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        int code = 2;
        try
        {
            RecordingContent file(mRoot / ("live-" + name) / "a.xml", "a.xml");
            RecordingContent folder(mRoot / ("live-" + name) / "Data", "Data");
            WriteFile(file.mData, text);
            std::string bytes(size, '\0');
            std::mt19937 random(static_cast<unsigned>(text.size()));
            for (char& c : bytes)
                c = static_cast<char>(random());
            WriteFile(folder.mData / "b.bin", bytes);
            ProjectManager manager(mRoot, "Concert", {&file, &folder});
            char go = 0;
            if (gate != nullptr && (close(gate[1]) != 0 || read(gate[0], &go, 1) < 0))
                _exit(3);
            code = body(manager) ? 0 : 1;
        }
        catch (...)
        {
            code = 2;
        }
        _exit(code);
    }

    static int ExitCode(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The names in the projects folder that no finished operation leaves: work folders and partial archives.
    Names Leftovers() const
    {
        Names left;
        for (const auto& entry : fs::directory_iterator(Projects()))
        {
            if (entry.is_directory() || entry.path().extension() == ".part")
                left.push_back(entry.path().filename().string());
        }
        return left;
    }
};

TEST_F(ProjectProcessesTest, TwoProcessesSavingAtOnceBothSaveWhole)
{
    fs::create_directories(Projects());
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    constexpr int kSaves = 12;
    auto saves = [](const std::string& name) {
        return [name](ProjectManager& manager) {
            if (!manager.NewProject(name))
                return false;
            for (int i = 0; i < kSaves; ++i)
                if (!manager.SaveProject())
                    return false;
            return true;
        };
    };
    const pid_t first = Spawn("A", "from A", 1 << 20, gate, saves("A"));
    const pid_t second = Spawn("B", "from B, longer", 1 << 20, gate, saves("B"));
    // Both start together: closing the gate's write end releases their reads.
    close(gate[0]);
    close(gate[1]);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);

    Names projects = mManager->ListProjects();
    std::sort(projects.begin(), projects.end());
    EXPECT_EQ(projects, (Names{"A", "B"}));
    EXPECT_EQ(Leftovers(), Names{});
    // Each archive holds its own project's data, whole.
    for (const std::string& name : {std::string("A"), std::string("B")})
    {
        EXPECT_NE(Info().find("<project name=\"" + name + "\""), std::string::npos) << name;
        mFolder.mData = mRoot / ("live-" + name) / "Data";
        ASSERT_TRUE(mManager->LoadProject(name, true, true)) << name;
        EXPECT_EQ(ReadFile(Live() / "a.xml"), name == "A" ? "from A" : "from B, longer");
        EXPECT_EQ(fs::file_size(mFolder.mData / "b.bin"), std::uintmax_t{1} << 20);
    }
}

TEST_F(ProjectProcessesTest, ASaveKilledMidwayLeavesNothingTheNextOperationKeeps)
{
    fs::create_directories(Projects());
    // Saves without end, of data that deflates slowly, until it is killed.
    const pid_t child = Spawn("Big", "big", 16 << 20, nullptr, [](ProjectManager& manager) {
        if (!manager.NewProject("Big"))
            return false;
        for (;;)
            manager.SaveProject();
    });
    // Killed once a partial archive is being written.
    bool writing = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !writing && std::chrono::steady_clock::now() < end;)
    {
        std::error_code error;
        for (fs::directory_iterator it(Projects(), error), last; !error && it != last; it.increment(error))
            writing = writing || it->path().extension() == ".part";
        if (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    EXPECT_EQ(ExitCode(child), 128 + SIGKILL);
    ASSERT_TRUE(writing) << "the child never wrote an archive";
    ASSERT_NE(Leftovers(), Names{});

    // The next process to touch the folder removes what the killed one left, and keeps its whole archives.
    ProjectManager next(mRoot, "Concert", {&mFile, &mFolder});
    const Names projects = next.ListProjects();
    EXPECT_EQ(Leftovers(), Names{});
    EXPECT_TRUE(mLog.Contains("Removed what an interrupted project operation left: "));
    if (!projects.empty())
    {
        EXPECT_EQ(projects, Names{"Big"});
        mFolder.mData = mRoot / "live-Big" / "Data";
        EXPECT_TRUE(next.LoadProject("Big", true, true));
        EXPECT_EQ(fs::file_size(mFolder.mData / "b.bin"), std::uintmax_t{16} << 20);
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
