// Hooks on JUCE's WaitableEvent for the message-thread tests: wrapperlib_tests is linked with every
// WaitableEvent wait and signal going through them (wrapperlib/CMakeLists.txt). Any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace Velquin::Testing {

// The moment in JUCE's lock grant (MessageManager::Lock::messageCallback) after the waiting thread can
// see the grant and before the message thread has finished signalling the lock's event, held open on
// demand. While a thread is named, its first wait returns once its event is being signalled, as a waiter
// that looked a moment later would, and that signal waits to be let go.
struct GrantWindow
{
    std::atomic<std::thread::id> mWaiter{};
    std::atomic<const juce::WaitableEvent*> mEvent{nullptr};
    std::atomic<bool> mSignalling{false};
    std::atomic<bool> mLetGo{false};
};
extern GrantWindow gGrantWindow;

} // namespace Velquin::Testing
