/*
 * Load looks the file name up in a process-wide map and runs ReadContent only on a miss. One mutex
 * is held from lookup to store, so a second thread asking for the same file waits for the first
 * result.
 */
#include "basictools/MultiThreadLoader.h"

#include "basictools/Log.h"

#include <exception>
#include <map>
#include <mutex>

namespace Velquin {
namespace {

// Lives until the module unloads: a file read once is never read again by later instances.
struct LoadCache
{
    std::mutex mutex;
    std::map<std::string, int> results;
};

LoadCache& Cache()
{
    static LoadCache cache;
    return cache;
}

} // namespace

int MultiThreadLoader::Load(const std::string& fileName, const std::string& argument)
{
    LoadCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto cached = cache.results.find(fileName);
    // The argument is not part of the key: a later call with another argument gets the earlier
    // result, and mFileName stays untouched.
    if (cached != cache.results.end() && cached->second != kNothingDone)
        return cached->second;

    mFileName = fileName;
    int result = kFailed;
    try
    {
        result = ReadContent(argument);
    }
    catch (const std::exception& e)
    {
        CLog::LogXmlParseError(fileName, e.what());
    }
    catch (...)
    {
        CLog::LogXmlParseError(fileName);
    }
    cache.results[fileName] = result;
    return result;
}

} // namespace Velquin
