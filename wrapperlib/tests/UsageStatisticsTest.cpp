// The usage-statistics file written at the end of a run.
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Preset/UsageStatistics.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Velquin::WrapperLib;
using Velquin::Testing::LogCapture;
using Velquin::Testing::TestEnv;

namespace {

// One second counted in steps of 100 ns: 10,000,000 * 100 ns = 1 s.
constexpr std::int64_t kSecond = 10000000;

// Builds a fresh store for each use, because the functions under test add to the store they are
// given. It holds no date and no duration, so finding those later proves they were added.
UsageStatisticsStore SessionStore()
{
    UsageStatisticsStore store;
    store["Session"] = {{"AppName", "velquin-host"}, {"HostName", "Generic"}, {"HostDescription", "generic host"},
                        {"Controller", "None"}, {"Version", "1.0.0.2146"}};
    store["HW"] = {{"Browse Preset", "3"}};
    return store;
}

// Lists what lies in the statistics folder. A missing folder gives an empty list; without the
// check the iterator would throw. The order of the entries is unspecified.
std::vector<std::filesystem::path> StatsFiles(const TestEnv& env)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = env.Desktop() + "/stats_data";
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
    return files;
}

} // namespace

TEST(UsageStatistics, DateAndDurationAreAddedToTheSession)
{
    UsageStatisticsStore store = SessionStore();
    const std::int64_t start = 1700000000LL * kSecond;
    // The run lasts 95.5 seconds and is reported as "95": the fraction is cut off, not rounded up.
    AddRunEndStatistics(store, start, start + 95 * kSecond + kSecond / 2);
    EXPECT_EQ(store["Session"]["Duration (s)"], "95");
    const std::string& date = store["Session"]["Date"];
    ASSERT_EQ(date.size(), 25u); // "Www Mmm dd hh:mm:ss yyyy\n"
    EXPECT_EQ(date.back(), '\n');
    // The year starts at index 20 of the fixed layout. The start time lies in mid-November 2023,
    // so the year is the same in every time zone.
    EXPECT_EQ(date.substr(20, 4), "2023");

    // The end lies 10 seconds before the start, which has to give "0" and not a negative number.
    // The second call also replaces the duration written by the first.
    AddRunEndStatistics(store, start + 10 * kSecond, start); // a clock that went back
    EXPECT_EQ(store["Session"]["Duration (s)"], "0");
}

TEST(UsageStatistics, JsonNestsCategoriesUnderSessionInNameOrder)
{
    UsageStatisticsStore store = SessionStore();
    store["Session"]["Date"] = "Tue Nov 14 22:13:20 2023\n";
    store["GUI"]["View.Main"] = "open";
    const std::string json = UsageStatisticsToJson(store);

    // Categories and keys in name order, each value a string.
    EXPECT_LT(json.find("\"GUI\""), json.find("\"HW\""));
    // "Session" occurs twice, as the outer object and as a category within it. Including the first
    // key in the search text finds the inner one.
    EXPECT_LT(json.find("\"HW\""), json.find("\"Session\": {\n        \"AppName\""));
    EXPECT_LT(json.find("\"AppName\""), json.find("\"Controller\""));
    EXPECT_LT(json.find("\"Controller\""), json.find("\"Date\""));
    // The date's line break shows escaped.
    EXPECT_NE(json.find("\"Date\": \"Tue Nov 14 22:13:20 2023\\n\""), std::string::npos);

    // Reads the text back, so the nesting is checked by a parser and not only by the position of
    // strings.
    boost::property_tree::ptree tree;
    std::istringstream in(json);
    boost::property_tree::read_json(in, tree);
    // The path runs outer object, category, key, with dots as separators.
    EXPECT_EQ(tree.get<std::string>("Session.HW.Browse Preset"), "3");
    // A dotted key becomes nested objects.
    EXPECT_EQ(tree.get<std::string>("Session.GUI.View.Main"), "open");
    EXPECT_EQ(tree.get<std::string>("Session.Session.Version"), "1.0.0.2146");
}

TEST(UsageStatistics, FileIsWrittenOnlyWhenTheStatsChannelIsOn)
{
    TestEnv env;
    {
        LogCapture log("state debug\n"); // "stats" not named: warning threshold
        UsageStatisticsStore store = SessionStore();
        EXPECT_EQ(WriteUsageStatistics(store, GetCurrentTime100ns()), "");
        EXPECT_EQ(store["Session"].count("Date"), 1u); // still added to the store
        EXPECT_EQ(store["Session"].count("Duration (s)"), 1u);
        EXPECT_TRUE(StatsFiles(env).empty());
    }
    {
        LogCapture log("stats notice\n");
        UsageStatisticsStore store = SessionStore();
        // The start is set three seconds back, so the duration is at least 3; a slow run may make
        // it longer, hence the comparison with "at least".
        const std::string path = WriteUsageStatistics(store, GetCurrentTime100ns() - 3 * kSecond);
        ASSERT_FALSE(path.empty());
        const auto files = StatsFiles(env);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].string(), path);
        const std::string name = files[0].filename().string();
        // The digits depend on the clock, so only the length, taken from a sample name, and the 11
        // characters of the ending are fixed.
        ASSERT_EQ(name.size(), std::string("2023_11_14_22_13_20_stats.json").size());
        EXPECT_EQ(name.substr(name.size() - 11), "_stats.json");

        boost::property_tree::ptree tree;
        boost::property_tree::read_json(path, tree);
        EXPECT_EQ(tree.get<std::string>("Session.Session.AppName"), "velquin-host");
        EXPECT_GE(std::stoi(tree.get<std::string>("Session.Session.Duration (s)")), 3);
    }
}

TEST(UsageStatistics, FileIsNamedAfterTheSecondAndFailuresAreQuiet)
{
    TestEnv env;
    // Only the front is compared, which shows that a separator is put between folder and name.
    EXPECT_EQ(GetUsageStatisticsFilePath("/d", 0).substr(0, 3), "/d/");
    const std::time_t now = std::time(nullptr);
    // The name depends on nothing but folder and second, so two calls within one second give the
    // same path.
    EXPECT_EQ(GetUsageStatisticsFilePath(env.Desktop(), now), GetUsageStatisticsFilePath(env.Desktop(), now));

    LogCapture log("stats notice\n");
    // A desktop where the folder cannot be made: no file, no exception, no message.
    env.WriteFile("home/Desktop/stats_data", "a file in the folder's place");
    UsageStatisticsStore store = SessionStore();
    EXPECT_EQ(WriteUsageStatistics(store, GetCurrentTime100ns()), "");
    // A tree the writer cannot represent (a value and children under one name) is dropped the same way.
    std::filesystem::remove(env.Desktop() + "/stats_data");
    // "x" carries the value 1, while "x.y" makes x the parent of y. JSON has no form for a node
    // with both.
    store["A"] = {{"x", "1"}, {"x.y", "2"}};
    EXPECT_EQ(WriteUsageStatistics(store, GetCurrentTime100ns()), "");
    // Can be listed again because the plain file in the folder's place was removed above;
    // iterating over a file would throw.
    EXPECT_TRUE(StatsFiles(env).empty());
    EXPECT_TRUE(log.Lines().empty());
}
