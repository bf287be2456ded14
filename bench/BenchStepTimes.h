#pragma once
// The times of a benchmark's steps, in milliseconds from JUCE's high-resolution counter: their mean, the
// slowest, and how many exceed a limit.
// Thread: message.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <time.h>

namespace Velquin::Bench {

inline double NowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The calling thread's processor time in milliseconds: on a loaded machine, what a step itself cost.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct StepTimes
{
    std::vector<double> ms;
    double Mean() const
    {
        double total = 0.0;
        for (double m : ms)
            total += m;
        return ms.empty() ? 0.0 : total / static_cast<double>(ms.size());
    }
    // Call 0 of every `calls` steps (`first`), or the others.
    StepTimes Calls(int calls, bool first) const
    {
        StepTimes picked;
        for (std::size_t i = 0; i < ms.size(); ++i)
            if ((i % static_cast<std::size_t>(calls) == 0) == first)
                picked.ms.push_back(ms[i]);
        return picked;
    }
    double Max() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
    int Over(double limit) const
    {
        return static_cast<int>(std::count_if(ms.begin(), ms.end(), [limit](double m) { return m > limit; }));
    }
};

} // namespace Velquin::Bench
