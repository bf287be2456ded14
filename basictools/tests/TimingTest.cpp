/*
 * Runs CTiming objects in small scopes and reads back the line each one logs as it is destroyed,
 * through a LogCapture set up beforehand. The level decides whether there is a line, and the flag
 * picks milliseconds or microseconds. Elapsed can be read at any time without the log.
 */
#include "basictools/Timing.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

using Velquin::CTiming;
using Velquin::Testing::LogCapture;

namespace {

void Pause(int milliseconds)
{
    // sleep_for waits at least this long but may take longer, which is why the measured times are
    // checked with >=.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TEST(TimingTest, LogsOnlyAtLevelsOneToThree)
{
    const struct
    {
        int level;
        bool logs;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {6, false}};
    for (const auto& c : cases)
    {
        LogCapture log("timing debug\n");
        {
            CTiming timing("Create View", c.level, true);
        }
        const auto lines = log.Matching("Create View : ");
        ASSERT_EQ(lines.size(), c.logs ? 1u : 0u) << c.level;
        if (!c.logs)
            continue;
        EXPECT_NE(lines[0].find(LogCapture::LevelField(c.level)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("| timing          |"), std::string::npos) << lines[0];
        EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"(\| Create View : \d+ ms\n$)"))) << lines[0];
    }
}

TEST(TimingTest, ReportsWholeUnitsOfTheChosenUnit)
{
    LogCapture log("timing debug\n");
    {
        CTiming timing("PresetManager::Load", CLog::kWarning, false);
        EXPECT_STREQ(timing.UnitName(), "micros");
        Pause(15);
    }
    const auto lines = log.Matching("PresetManager::Load : ");
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, std::regex(R"(PresetManager::Load : (\d+) micros\n$)"))) << lines[0];
    // 15 ms are 15000 micros; a value in milliseconds would fail here.
    EXPECT_GE(std::stoll(match[1]), 15000);

    // Level 0 writes no line, so this timing cannot add to the log and is read through Elapsed
    // alone.
    CTiming milliseconds("Read Parameter XML", 0, true);
    EXPECT_STREQ(milliseconds.UnitName(), "ms");
    Pause(12);
    const std::int64_t first = milliseconds.Elapsed();
    EXPECT_GE(first, 12);
    EXPECT_LT(first, 12000); // milliseconds, not microseconds
    Pause(5);
    EXPECT_GE(milliseconds.Elapsed(), first + 5); // each call measures up to now
}

} // namespace
