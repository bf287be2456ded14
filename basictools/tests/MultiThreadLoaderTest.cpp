#include "basictools/MultiThreadLoader.h"

#include "LogCapture.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

using Velquin::MultiThreadLoader;
using Velquin::Testing::LogCapture;
using Velquin::Testing::TestEnv;

namespace {

// A loader whose reading is scripted by the test; it sees the file name the base stored.
class ScriptedLoader : public MultiThreadLoader
{
public:
    using Body = std::function<int(const std::string& fileName, const std::string& argument)>;
    explicit ScriptedLoader(Body body)
        : mBody(std::move(body))
    {
    }

protected:
    int ReadContent(const std::string& argument) override { return mBody(mFileName, argument); }

private:
    Body mBody;
};

// The cache lives for the whole process: every test uses names of its own.
std::string UniqueName(const std::string& suffix)
{
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/" + suffix;
}

TEST(MultiThreadLoaderTest, ReadsAFileOnceAndPassesNameAndArgument)
{
    const std::string file = UniqueName("desc.xml");
    int calls = 0;
    std::string seenName;
    std::string seenArgument;
    const auto body = [&](const std::string& name, const std::string& argument) {
        ++calls;
        seenName = name;
        seenArgument = argument;
        return MultiThreadLoader::kLoaded;
    };
    ScriptedLoader first(body);
    EXPECT_EQ(first.Load(file, "slot 0"), MultiThreadLoader::kLoaded);
    EXPECT_EQ(seenName, file);
    EXPECT_EQ(seenArgument, "slot 0");

    ScriptedLoader second(body); // another plug-in instance
    EXPECT_EQ(second.Load(file, "other"), MultiThreadLoader::kLoaded);
    EXPECT_EQ(calls, 1);

    // The cache compares names exactly.
    EXPECT_EQ(second.Load("./" + file, "other"), MultiThreadLoader::kLoaded);
    EXPECT_EQ(calls, 2);
}

TEST(MultiThreadLoaderTest, OutcomesAreCachedExceptNothingDone)
{
    struct NotAnException
    {
    };
    const struct
    {
        const char* name;
        std::function<int()> read;
        int result;
        int callsAfterTwoLoads;
        const char* logged; // after "[XML] Error on parse file <file>", or nullptr for no line
    } cases[] = {
        {"loaded", [] { return 1; }, 1, 1, nullptr},
        {"failed", [] { return 2; }, 2, 1, nullptr},
        {"nothing", [] { return 0; }, 0, 2, nullptr},
        {"std", []() -> int { throw std::runtime_error("Node (param) required not defined"); }, 2, 1,
         " : Node (param) required not defined\n"},
        {"other", []() -> int { throw NotAnException(); }, 2, 1, "\n"},
    };
    for (const auto& c : cases)
    {
        LogCapture log("description debug\n");
        const std::string file = UniqueName(c.name);
        int calls = 0;
        ScriptedLoader loader([&](const std::string&, const std::string&) {
            ++calls;
            return c.read();
        });
        EXPECT_EQ(loader.Load(file, ""), c.result) << c.name;
        EXPECT_EQ(loader.Load(file, ""), c.result) << c.name;
        EXPECT_EQ(calls, c.callsAfterTwoLoads) << c.name;

        const auto lines = log.Matching("[XML] Error on parse file ");
        if (!c.logged)
        {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name; // the cached failure is not logged again
        const std::string tail = "[XML] Error on parse file " + file + c.logged;
        EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), tail.size())), tail);
        EXPECT_NE(lines[0].find(LogCapture::LevelField(CLog::kError)), std::string::npos);
        EXPECT_NE(lines[0].find("| description "), std::string::npos);
    }
}

// Several plug-in instances initialised at once read each description file once, one load at a time.
TEST(MultiThreadLoaderTest, ConcurrentLoadsReadEachFileOnce)
{
    TestEnv env;
    const std::string files[] = {env.WriteFile("first.xml", "<rootnode/>"), env.WriteFile("second.xml", "<rootnode/>")};
    std::atomic<int> reads[2] = {0, 0};
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};

    const auto body = [&](const std::string& name, const std::string&) {
        const int now = ++active;
        int seen = mostActive.load();
        while (now > seen && !mostActive.compare_exchange_weak(seen, now))
        {
        }
        ++reads[name == files[0] ? 0 : 1];
        std::ifstream in(name);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --active;
        return content == "<rootnode/>" ? MultiThreadLoader::kLoaded : MultiThreadLoader::kFailed;
    };

    constexpr int kThreads = 8;
    std::atomic<int> results[kThreads];
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        results[t] = -1;
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            ScriptedLoader loader(body);
            results[t] = loader.Load(files[t % 2], "");
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(reads[0], 1);
    EXPECT_EQ(reads[1], 1);
    EXPECT_EQ(mostActive, 1);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(results[t], MultiThreadLoader::kLoaded) << t;
}

} // namespace
