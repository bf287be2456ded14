/*
 * Completes the usage statistics at the end of a run and may write them as a JSON file on the
 * desktop. WriteUsageStatistics drives the rest: it reads the clock once, adds date and duration
 * to the caller's store, and goes on to the file only if the statistics log channel is enabled at
 * notice level. The store is therefore changed even when no file results.
 */
#include "wrapperlib/src/Preset/UsageStatistics.h"

#include "basictools/Log.h"
#include "basictools/SysPaths.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Velquin {
namespace WrapperLib {

namespace pt = boost::property_tree;

// Names both the store's section and the root of the JSON, so the date ends up under Session,
// Session, Date.
const char* const kStatsSessionCategory = "Session";
const char* const kStatsDateKey = "Date";
const char* const kStatsDurationKey = "Duration (s)";
const char* const kStatsFolderName = "stats_data";
const char* const kStatsFileSuffix = "_stats.json";
const char* const kStatsFileTimeFormat = "%Y_%m_%d_%H_%M_%S";

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

pt::ptree::path_type DottedPath(const std::string& name)
{
    // A dot in a name nests: "Load.Count" becomes an object "Load" holding "Count".
    return pt::ptree::path_type(name, '.');
}

} // namespace

std::int64_t GetCurrentTime100ns()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AddRunEndStatistics(UsageStatisticsStore& store, std::int64_t startTime100ns, std::int64_t now100ns)
{
    const std::time_t now = static_cast<std::time_t>(now100ns / kTicksPerSecond);
    // The text takes 26 bytes with its newline and terminator; the newline stays in the stored
    // date.
    char date[64] = {};
    // The C library's ctime text: "Www Mmm dd hh:mm:ss yyyy\n", local time.
    if (!ctime_r(&now, date))
        date[0] = '\0';
    // A clock set back during the run gives 0, not a negative time. Fractions are dropped:
    // 25000000 ticks give 2 seconds.
    const std::int64_t duration = now100ns > startTime100ns ? (now100ns - startTime100ns) / kTicksPerSecond : 0;
    auto& session = store[kStatsSessionCategory];
    session[kStatsDateKey] = date;
    session[kStatsDurationKey] = std::to_string(duration);
}

std::string UsageStatisticsToJson(const UsageStatisticsStore& store)
{
    pt::ptree categories;
    for (const auto& [category, values] : store)
    {
        pt::ptree entries;
        for (const auto& [key, value] : values)
            entries.put(DottedPath(key), value);
        categories.put_child(DottedPath(category), entries);
    }
    pt::ptree root;
    root.put_child(pt::ptree::path_type(kStatsSessionCategory, '\0'), categories);
    std::ostringstream text;
    pt::write_json(text, root, true);
    return text.str();
}

std::string GetUsageStatisticsFilePath(const std::string& folder, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    // The stamp resolves to one second, so two files written within the same second share a name
    // and the later replaces the earlier.
    std::strftime(stamp, sizeof(stamp), kStatsFileTimeFormat, &local);
    return (std::filesystem::path(folder) / (std::string(stamp) + kStatsFileSuffix)).string();
}

std::string WriteUsageStatistics(UsageStatisticsStore& store, std::int64_t startTime100ns)
{
    const std::int64_t now = GetCurrentTime100ns();
    AddRunEndStatistics(store, startTime100ns, now);
    if (!CLog::Instance().IsEnabled(LogChannel::kStats, CLog::kNotice))
        return std::string();
    try
    {
        const std::string json = UsageStatisticsToJson(store);
        std::string desktop;
        if (!GetKnownFolderPath(KnownFolder::Desktop, desktop) || desktop.empty())
            return std::string();
        const std::filesystem::path folder = std::filesystem::path(desktop) / kStatsFolderName;
        // An existing folder is fine; a failure throws and ends in the catch below.
        std::filesystem::create_directories(folder);
        const std::string path = GetUsageStatisticsFilePath(folder.string(), static_cast<std::time_t>(now / kTicksPerSecond));
        std::ofstream out(path, std::ios::trunc);
        out << json;
        // Closed before the test, so that an error while flushing also yields an empty path.
        out.close();
        return out ? path : std::string();
    }
    catch (...)
    {
        // A debug aid: no file, and termination goes on.
    }
    return std::string();
}

} // namespace WrapperLib
} // namespace Velquin
