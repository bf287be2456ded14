#include "basictools/PerfLogger.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace Velquin {

// Builds groups that are not registered for the reports, so that a test flips the buffers itself and
// no worker thread runs; sets a timer's start to measure an exact stretch.
struct PerfTimerGroupTestAccess
{
    static std::unique_ptr<PerfTimerGroup> Make(const std::vector<std::string>& names,
                                                std::atomic<std::int32_t>& bufferIndex, bool enabled)
    {
        return std::unique_ptr<PerfTimerGroup>(new PerfTimerGroup(names, bufferIndex, enabled));
    }
    // Timer 0 started `nanoseconds` ago.
    static void StartedAgo(PerfTimerGroup& group, std::int64_t nanoseconds)
    {
        group.mTimers[0].start = PerfTimerGroup::Now() - nanoseconds;
    }
    static std::uint32_t Count(PerfTimerGroup& group, int buffer, std::size_t timer)
    {
        return group.mStats[buffer][timer].count.load();
    }
    // What the worker does at the end of a period.
    static void Flip(PerfTimerGroup& group, std::atomic<std::int32_t>& bufferIndex)
    {
        const std::int32_t idle = 1 - bufferIndex.load();
        group.ResetBuffer(idle);
        bufferIndex = idle;
    }
};

} // namespace Velquin

using Velquin::PerfLogger;
using Velquin::PerfTimerGroup;
using Velquin::PerfTimerGroupTestAccess;
using Velquin::Testing::TestEnv;
using LoggerRef = CRefCountedSingleton<PerfLogger>::Ref;

namespace {

constexpr std::int64_t kSecond = 1000000000;
const std::vector<std::string> kInstanceTimers = {"process", "slot0", "slot1", "slot2"};

std::string Report(PerfTimerGroup& group, std::size_t width, bool colour)
{
    std::ostringstream out;
    group.PrintReport(out, width, colour);
    return out.str();
}

// A group measuring for a period that the test ends itself.
class PerfTimerGroupTest : public ::testing::Test
{
protected:
    // Timer 0 measures exactly `nanoseconds` (to within the few microseconds of the call).
    std::int64_t Measure(std::int64_t nanoseconds)
    {
        PerfTimerGroupTestAccess::StartedAgo(*mGroup, nanoseconds);
        return mGroup->Stop();
    }
    void EndPeriod() { PerfTimerGroupTestAccess::Flip(*mGroup, mIndex); }

    std::atomic<std::int32_t> mIndex{0};
    std::unique_ptr<PerfTimerGroup> mGroup = PerfTimerGroupTestAccess::Make(kInstanceTimers, mIndex, true);
};

TEST_F(PerfTimerGroupTest, DurationLinesShowAverageMinimumAndMaximumInMicroseconds)
{
    const std::int64_t first = Measure(2000000);
    const std::int64_t second = Measure(4000000);
    EXPECT_GE(first, 2000000);
    EXPECT_LT(first, 3000000);
    EXPECT_GE(second, 4000000);
    EndPeriod();

    const std::string report = Report(*mGroup, 10, true);
    // One line: the slot timers never run. No colour on duration lines.
    EXPECT_TRUE(std::regex_match(report, std::regex(R"(process   \| Avg: 3\d{3}us, Min: 2\d{3}us, Max: 4\d{3}us, N: 2\.\n)")))
        << report;
}

TEST_F(PerfTimerGroupTest, BudgetLinesShowPercentagesColouredByTheMaximum)
{
    const struct
    {
        double ratio;
        const char* colour;
        const char* percent;
        int overBudget;
    } cases[] = {
        {1.5, "\x1b[1;31m", "150.0", 1}, {1.2, "\x1b[1;31m", "120.0", 1}, {0.5, "\x1b[1;33m", "50.0", 0},
        {0.4, "\x1b[1;33m", "40.0", 0},  {0.25, "\x1b[1;32m", "25.0", 0}, {0.05, "", " 5.0", 0},
    };
    const std::int64_t budget = 2 * kSecond; // a long budget keeps the call's own time below 0.05 %
    mGroup->SetBudget(budget);
    for (const auto& c : cases)
    {
        Measure(static_cast<std::int64_t>(c.ratio * budget));
        EndPeriod();
        const std::string p = c.percent;
        const std::string over = std::to_string(c.overBudget);
        EXPECT_EQ(Report(*mGroup, 7, true), std::string(c.colour) + "process\x1b[0m| Avg: " + p + "%, Min: " + p +
                                                "%, Max: " + c.colour + p + "\x1b[0m%. >100%: " + over + ", N: 1.\n")
            << c.ratio;
        EXPECT_EQ(Report(*mGroup, 7, false),
                  "process| Avg: " + p + "%, Min: " + p + "%, Max: " + p + "%. >100%: " + over + ", N: 1.\n")
            << c.ratio;
        EndPeriod(); // an empty period
    }
}

TEST_F(PerfTimerGroupTest, BudgetStatisticsAggregateAPeriod)
{
    mGroup->SetBudget(2 * kSecond);
    Measure(kSecond / 2);
    Measure(3 * kSecond);
    Measure(kSecond);
    EndPeriod();
    EXPECT_EQ(Report(*mGroup, 9, false), "process  | Avg: 75.0%, Min: 25.0%, Max: 150.0%. >100%: 1, N: 3.\n");
}

TEST_F(PerfTimerGroupTest, ChangingBetweenBudgetAndNoneRestartsTheRecord)
{
    mGroup->SetBudget(2 * kSecond);
    Measure(kSecond);
    mGroup->SetBudget(0); // the ratio gathered so far no longer fits
    Measure(3000000);
    EndPeriod();
    EXPECT_TRUE(std::regex_match(Report(*mGroup, 7, false),
                                 std::regex(R"(process\| Avg: 3\d{3}us, Min: 3\d{3}us, Max: 3\d{3}us, N: 1\.\n)")));

    Measure(3000000);
    mGroup->SetBudget(kSecond);
    Measure(kSecond / 10);
    mGroup->SetBudget(kSecond); // unchanged: the record goes on
    Measure(kSecond / 5);
    EndPeriod();
    EXPECT_EQ(Report(*mGroup, 7, false), "process| Avg: 15.0%, Min: 10.0%, Max: 20.0%. >100%: 0, N: 2.\n");
}

TEST_F(PerfTimerGroupTest, StopWithoutStartReturnsZeroAndRecordsNothing)
{
    EXPECT_EQ(mGroup->Stop(), 0);
    mGroup->Start(0);
    EXPECT_GE(mGroup->Stop(), 0);
    EXPECT_EQ(mGroup->Stop(), 0); // a stop ends the measurement
    EXPECT_EQ(PerfTimerGroupTestAccess::Count(*mGroup, mIndex, 0), 1u);
    EndPeriod();
    EXPECT_EQ(PerfTimerGroupTestAccess::Count(*mGroup, mIndex, 0), 0u);
    EXPECT_EQ(PerfTimerGroupTestAccess::Count(*mGroup, 1 - mIndex, 0), 1u);

    mGroup->Start(7); // no such timer: ignored
    mGroup->SetTimerName(7, "nothing");
}

TEST_F(PerfTimerGroupTest, RenamedTimersReportUnderTheirNewName)
{
    mGroup->SetTimerName(0, "process@44100");
    EXPECT_EQ(mGroup->LongestNameLength(), 13u);
    Measure(1000000);
    EndPeriod();
    EXPECT_EQ(Report(*mGroup, 13, false).rfind("process@44100| Avg: ", 0), 0u);
}

TEST(PerfTimerGroupFormatTest, FormatDuration)
{
    const struct
    {
        std::int64_t nanoseconds;
        int unitStep;
        const char* text;
    } cases[] = {
        {1234567, 1, "1234us"}, {1234567, 0, "1234567ns"}, {1234567, 2, "1ms"},
        {999, 1, "0us"},        {0, 1, "0us"},             {-2500, 1, "-2us"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerfTimerGroup::FormatDuration(c.nanoseconds, c.unitStep), c.text) << c.nanoseconds;
}

TEST(PerfLoggerTest, ReadsTheEnvironmentWhenCreated)
{
    const struct
    {
        std::optional<std::string> logger;
        std::optional<std::string> colour;
        bool enabled;
        bool colourOn;
    } cases[] = {
        {std::nullopt, std::nullopt, false, true},
        {"1", std::nullopt, true, true},
        {"1", "1", true, true},
        {"1", "0", true, false},
        {"1", "", true, false},
        {"0", "yes", false, false},
        {"true", std::nullopt, false, true},
        {" 1", std::nullopt, false, true},
        {"", std::nullopt, false, true},
    };
    for (const auto& c : cases)
    {
        TestEnv env;
        c.logger ? env.Set("PERF_LOGGER", *c.logger) : env.Unset("PERF_LOGGER");
        c.colour ? env.Set("PERF_LOGGER_COLOR", *c.colour) : env.Unset("PERF_LOGGER_COLOR");
        {
            LoggerRef logger;
            EXPECT_EQ(logger->IsEnabled(), c.enabled) << c.logger.value_or("<unset>");
            EXPECT_EQ(logger->IsColourOn(), c.colourOn) << c.colour.value_or("<unset>");
        }
        EXPECT_FALSE(PerfLogger::Exists()); // the next reference reads the environment again
    }
}

TEST(PerfLoggerTest, DisabledLoggerMeasuresButGathersAndPrintsNothing)
{
    TestEnv env;
    env.Set("PERF_LOGGER", "0");
    ::testing::internal::CaptureStdout();
    {
        LoggerRef logger;
        auto group = logger->CreateTimerGroup(kInstanceTimers);
        group->SetBudget(kSecond);
        group->Start(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(group->Stop(), 5000000);
        EXPECT_FALSE(logger->IsWorkerRunning());
        EXPECT_EQ(PerfTimerGroupTestAccess::Count(*group, 0, 0) + PerfTimerGroupTestAccess::Count(*group, 1, 0), 0u);
        EXPECT_EQ(Report(*group, 7, true), "");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(PerfLogger::Exists());
}

// Two plug-in instances: one report line each per period on standard output, then the logger and
// its thread go away with the last group. Runs for a little more than one report period.
TEST(PerfLoggerTest, EnabledLoggerPrintsOneLinePerMeasuredTimerEveryPeriod)
{
    TestEnv env;
    env.Set("PERF_LOGGER", "1");
    env.Set("PERF_LOGGER_COLOR", "0");
    ::testing::internal::CaptureStdout();
    std::unique_ptr<PerfTimerGroup> first;
    std::unique_ptr<PerfTimerGroup> second;
    {
        LoggerRef logger; // the controller's own reference while it creates its group
        first = logger->CreateTimerGroup(kInstanceTimers);
        EXPECT_TRUE(logger->IsWorkerRunning());
        second = logger->CreateTimerGroup(kInstanceTimers);
        second->SetTimerName(0, "process@44100");
    }
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::RefCount(), 2);

    // Past the worker's first, empty report: everything below lands in one period.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first->SetBudget(10000000);
    for (int i = 0; i < 3; ++i)
    {
        first->Start(0);
        first->Stop();
        second->Start(0);
        second->Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(PerfLogger::kReportPeriodMs + 300));

    first.reset();
    second.reset();
    EXPECT_FALSE(PerfLogger::Exists());
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::RefCount(), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(std::regex_search(out, std::regex(R"((^|\n)process      \| Avg: *\d+\.\d%, Min: *\d+\.\d%, Max: *\d+\.\d%\. >100%: \d, N: 3\.\n)")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"((^|\n)process@44100\| Avg: \d+us, Min: \d+us, Max: \d+us, N: 3\.\n\n)")))
        << out;
    EXPECT_EQ(out.find("slot"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    std::size_t lines = 0;
    for (std::size_t at = out.find("| Avg: "); at != std::string::npos; at = out.find("| Avg: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << out;
}

} // namespace
