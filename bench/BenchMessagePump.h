#pragma once
// The message thread run one dispatch at a time, each one's hold of it timed. On Linux one dispatch runs
// every message queued by its end, those posted meanwhile included: what a host's event loop waits for.
// Thread: message.
#include "bench/BenchStepTimes.h"

#include <chrono>
#include <functional>
#include <thread>

// JUCE's own dispatch of one message, as the plug-in's message thread uses it (modal loops are off).
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Velquin::Bench {

// Runs the message thread one dispatch at a time until `done`; the longest dispatch, in ms, and the
// processor time the thread spent in it (the rest: the thread waited for a core).
struct Held
{
    double ms = 0.0;
    double cpu = 0.0;
    void Take(double wall, double thread)
    {
        if (wall > ms)
            *this = {wall, thread};
    }
};

inline Held PumpUntil(const std::function<bool()>& done)
{
    Held longest;
    const double deadline = NowMs() + 60'000.0;
    while (!done() && NowMs() < deadline)
    {
        const double start = NowMs();
        const double startCpu = ThreadCpuMs();
        const bool handled = juce::dispatchNextMessageOnSystemQueue(true);
        longest.Take(NowMs() - start, ThreadCpuMs() - startCpu);
        if (!handled)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

} // namespace Velquin::Bench
