/*
 * Reads the time from a replaceable function kept in a function-local static, falling back to the
 * high-resolution counter while that function is empty.
 */
#include "jucevelquinlib/src/actions/ActionClock.h"

#include <juce_core/juce_core.h>

#include <utility>

namespace Velquin::JuceVelquinLib::ActionClock {

namespace {

std::function<std::int64_t()>& Source()
{
    static std::function<std::int64_t()> source;
    return source;
}

} // namespace

std::int64_t NowNanoseconds()
{
    if (Source())
        return Source()();
    const std::int64_t ticks = juce::Time::getHighResolutionTicks();
    // At 10,000,000 ticks per second, 25,000,000 ticks give 2 × 10^9 plus 5,000,000 × 10^9 /
    // 10,000,000, which is 2,500,000,000 ns.
    const std::int64_t frequency = juce::Time::getHighResolutionTicksPerSecond();
    // Split first: ticks × 10^9 overflows after a few hours of uptime.
    return (ticks / frequency) * 1000000000LL + (ticks % frequency) * 1000000000LL / frequency;
}

void SetSourceForTests(std::function<std::int64_t()> source)
{
    Source() = std::move(source);
}

} // namespace Velquin::JuceVelquinLib::ActionClock
