#pragma once
// Tests that wait for the JUCE message loop. The plug-in's JUCE has no modal loops, so the calling thread
// dispatches one message at a time, as JUCE's own dispatch loop does, until a condition holds.
// Thread: message (the thread that owns JUCE's message manager, which must exist).
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce {
// JUCE's run loop step on Linux: handles one pending message or event; false when none was pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace VelquinTest {

// Dispatches until the condition holds or the time is up; answers the condition.
inline bool DispatchUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // nothing pending yet
    }
    return true;
}

} // namespace VelquinTest
