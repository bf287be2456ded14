#pragma once
// The usage-statistics file written at the end of a run: the preset manager's statistics store (category
// -> key -> value) with the run's date and duration, as pretty-printed JSON in "<desktop>/stats_data/
// <local time>_stats.json". Written only while the log channel "stats" admits notice lines, so a default
// installation writes nothing. Any failure to build or write the file is ignored: termination goes on.
// Thread: the caller's (terminate's); the store is the caller's.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

namespace Velquin {
namespace WrapperLib {

using UsageStatisticsStore = std::map<std::string, std::map<std::string, std::string>>;

extern const char* const kStatsSessionCategory;  // "Session"
extern const char* const kStatsDateKey;          // "Date"
extern const char* const kStatsDurationKey;      // "Duration (s)"
extern const char* const kStatsFolderName;       // "stats_data"
extern const char* const kStatsFileSuffix;       // "_stats.json"
extern const char* const kStatsFileTimeFormat;   // "%Y_%m_%d_%H_%M_%S"

// Now, in 100-ns units since 1970-01-01 UTC (the unit of a run's start time).
std::int64_t GetCurrentTime100ns();

// Adds "Date" (ctime text of now, with its final line break) and "Duration (s)" (whole seconds since
// the start, truncated; 0 for a start in the future) under "Session".
void AddRunEndStatistics(UsageStatisticsStore& store, std::int64_t startTime100ns, std::int64_t now100ns);

// The JSON text: {"Session": {<category>: {<key>: "<value>", ...}, ...}}, categories and keys in name
// order; dots in names nest objects. Throws the JSON writer's error for a tree it cannot represent.
std::string UsageStatisticsToJson(const UsageStatisticsStore& store);

// "<folder>/<local time>_stats.json".
std::string GetUsageStatisticsFilePath(const std::string& folder, std::time_t now);

// The end-of-run step: adds the date and duration, then, when the channel "stats" admits notice lines,
// writes the file into the desktop's "stats_data" folder (created when missing). Answers the path
// written, or an empty text when nothing was written.
std::string WriteUsageStatistics(UsageStatisticsStore& store, std::int64_t startTime100ns);

} // namespace WrapperLib
} // namespace Velquin
