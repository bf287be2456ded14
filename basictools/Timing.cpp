#include "basictools/Timing.h"

#include "basictools/Log.h"

#include <chrono>

namespace Velquin {
namespace {

const char* const kMilliseconds = "ms";
const char* const kMicroseconds = "micros";

// A monotonic clock: a step must not come out negative when the wall clock is set back.
std::int64_t NowTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

} // namespace

CTiming::CTiming(const std::string& name, int level, bool inMilliseconds)
    : mName(name)
    , mLevel(level)
    , mInMilliseconds(inMilliseconds)
    , mStartTicks(NowTicks())
{
}

CTiming::~CTiming()
{
    const std::int64_t elapsed = CTiming::Elapsed();
    if (mLevel < CLog::kInfo || mLevel > CLog::kWarning)
        return;
    try
    {
        CLog::Log(LogChannel::kTiming, mLevel, mName, " : ", elapsed, " ", CTiming::UnitName());
    }
    catch (...)
    {
        // A timer must never throw out of the scope it measures.
    }
}

std::int64_t CTiming::Elapsed()
{
    mStopTicks = NowTicks();
    const std::int64_t ticks = mStopTicks - mStartTicks;
    return mInMilliseconds ? ticks / 10000 : ticks / 10;
}

const char* CTiming::UnitName() const
{
    return mInMilliseconds ? kMilliseconds : kMicroseconds;
}

} // namespace Velquin
