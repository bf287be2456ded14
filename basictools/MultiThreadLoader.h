#pragma once
// Base of loaders whose work is done once per process for a given file name: several plug-in
// instances, on any threads, ask for the same description file and only the first one reads it; the
// others get the cached result code. The load runs on the calling thread.
// Thread: any. Every load of the process is serialised by one process-wide mutex.
#include <string>

namespace Velquin {

class MultiThreadLoader
{
public:
    enum Result : int
    {
        kNothingDone = 0, // not cached: a later call tries again
        kLoaded = 1,
        kFailed = 2,
    };

    virtual ~MultiThreadLoader() = default;

    // Answers the cached result of an earlier load of the same file name (exact text) when it is not
    // kNothingDone; otherwise stores the name and runs ReadContent(argument), turning an exception into
    // kFailed, and caches the result. Failures are cached like successes.
    int Load(const std::string& fileName, const std::string& argument);

protected:
    // Runs with the process-wide loader mutex held: it must not call Load again.
    virtual int ReadContent(const std::string& argument) = 0;

    std::string mFileName; // the file of the current load, set before ReadContent runs
};

} // namespace Velquin
