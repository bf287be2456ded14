#pragma once
// A scope timer: logs on the channel "timing", at its destruction, how long the scope took, as
// "<name> : <elapsed> ms" or "<name> : <elapsed> micros".
//
//   { CTiming timing("Read Parameter XML", CLog::kNotice, true); ReadIt(); }
//
// Thread: any; an object belongs to the thread that made it.
#include <cstdint>
#include <string>

namespace Velquin {

class CTiming
{
public:
    // Levels 1, 2 and 3 log at that level; any other level measures without logging.
    CTiming(const std::string& name, int level, bool inMilliseconds);
    virtual ~CTiming();

    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    // Stops the measurement now and answers the time since construction in the unit, rounded down.
    virtual std::int64_t Elapsed();
    virtual const char* UnitName() const; // "ms" or "micros"

private:
    std::string mName;
    int mLevel;
    bool mInMilliseconds;
    std::int64_t mStartTicks; // 100-ns ticks of a monotonic clock
    std::int64_t mStopTicks = 0;
};

} // namespace Velquin
