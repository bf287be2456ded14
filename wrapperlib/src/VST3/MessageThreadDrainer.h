#pragma once
// Runs the controller's message-thread work that other threads leave behind: on request (values that
// hopped over from host threads) and on a steady tick (the engines' outputs, every 20 ms; it also picks
// up any value whose request came while the message loop belonged to someone else).
// A request allocates nothing and takes no lock: it writes to an event descriptor that the message
// thread's run loop watches (a posted JUCE message would allocate the queue's storage whenever the
// queue had emptied).
// Thread: Wake from any thread but the audio thread; construction, Start, Stop and destruction on the
// message thread (or the thread holding the message-manager lock); the callbacks run on the message
// thread.
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Velquin {
namespace WrapperLib {

class MessageThreadDrainer : private juce::Timer
{
public:
    static constexpr int kTickPeriodMs = 20;

    MessageThreadDrainer(std::function<void()> onWake, std::function<void()> onTick);
    ~MessageThreadDrainer() override;
    MessageThreadDrainer(const MessageThreadDrainer&) = delete;
    MessageThreadDrainer& operator=(const MessageThreadDrainer&) = delete;

    void Start() { startTimer(kTickPeriodMs); }
    void Stop() { stopTimer(); }
    void Wake();

    // Runs every live drainer's wake work now, whether woken or not: whoever must see every value set
    // so far (the hand-over of the message loop, a caller that waits for the loop to catch up).
    // Thread: message.
    static void WakeAllNow();

private:
    // The descriptor and its owner, shared with the run loop's callback: the loop may still call it once
    // after the drainer went (it collects the callbacks of a round before running them).
    struct Wakeup;

    void timerCallback() override;

    std::function<void()> mOnWake;
    std::function<void()> mOnTick;
    std::shared_ptr<Wakeup> mWakeup;
};

} // namespace WrapperLib
} // namespace Velquin
