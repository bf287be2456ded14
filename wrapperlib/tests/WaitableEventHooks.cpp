// A unit of its own, without tests, so that every tree that links wrapperlib_tests has the hooks its link
// options name, whichever test files it compiles.
#include "wrapperlib/tests/WaitableEventHooks.h"

#include <chrono>

namespace Velquin::Testing {

GrantWindow gGrantWindow;

namespace {

// Only against a hang, should JUCE take another road: ten seconds.
bool AwaitFlag(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 10000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

} // namespace
} // namespace Velquin::Testing

using Velquin::Testing::gGrantWindow;

extern "C" bool __real__ZNK4juce13WaitableEvent4waitEi(const juce::WaitableEvent* event, int milliseconds);
extern "C" void __real__ZNK4juce13WaitableEvent6signalEv(const juce::WaitableEvent* event);

extern "C" bool __wrap__ZNK4juce13WaitableEvent4waitEi(const juce::WaitableEvent* event, int milliseconds)
{
    const juce::WaitableEvent* none = nullptr;
    if (gGrantWindow.mWaiter.load() == std::this_thread::get_id() &&
        gGrantWindow.mEvent.compare_exchange_strong(none, event))
        return Velquin::Testing::AwaitFlag(gGrantWindow.mSignalling);
    return __real__ZNK4juce13WaitableEvent4waitEi(event, milliseconds);
}

extern "C" void __wrap__ZNK4juce13WaitableEvent6signalEv(const juce::WaitableEvent* event)
{
    if (event != nullptr && event == gGrantWindow.mEvent.load() && !gGrantWindow.mSignalling.exchange(true))
        Velquin::Testing::AwaitFlag(gGrantWindow.mLetGo);
    __real__ZNK4juce13WaitableEvent6signalEv(event);
}
