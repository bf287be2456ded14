/*
 * Lets other threads have work done on the message thread, through an eventfd that JUCE's Linux
 * event loop watches. Wake writes to the descriptor, and the registered callback reads it and runs
 * mOnWake; the timer runs mOnTick independently of that. Each drainer also enters a process-wide
 * list under a mutex, which WakeAllNow uses to run the wake work directly.
 */
#include "wrapperlib/src/VST3/MessageThreadDrainer.h"

#include "basictools/Log.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {
namespace {
std::mutex gDrainersMutex;
std::vector<MessageThreadDrainer*> gDrainers;
} // namespace

struct MessageThreadDrainer::Wakeup
{
    // Non-blocking, so a read with nothing pending returns at once instead of stalling the message
    // thread.
    Wakeup() : mFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Wakeup()
    {
        if (mFd >= 0)
            close(mFd);
    }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    const int mFd;
    // Cleared when the drainer goes; read and cleared on the message thread only.
    MessageThreadDrainer* mOwner = nullptr;
};

MessageThreadDrainer::MessageThreadDrainer(std::function<void()> onWake, std::function<void()> onTick)
    : mOnWake(std::move(onWake))
    , mOnTick(std::move(onTick))
    , mWakeup(std::make_shared<Wakeup>())
{
    {
        std::lock_guard<std::mutex> lock(gDrainersMutex);
        gDrainers.push_back(this);
    }
    if (mWakeup->mFd < 0)
    {
        // The tick still drains, only later.
        CLog::Log(LogChannel::kInternal, CLog::kError, "The message thread's wake-up could not be created");
        return;
    }
    // Set before the registration, so that the first callback already finds its drainer.
    mWakeup->mOwner = this;
    juce::LinuxEventLoop::registerFdCallback(mWakeup->mFd, [wakeup = mWakeup](int fd) {
        std::uint64_t count = 0;
        // Reading resets the counter to zero; otherwise the descriptor would stay readable and the
        // loop would keep calling. Three Wake calls before this read give a count of 3 but one run
        // of mOnWake.
        [[maybe_unused]] const auto bytes = read(fd, &count, sizeof count);
        if (wakeup->mOwner && wakeup->mOwner->mOnWake)
            wakeup->mOwner->mOnWake();
    });
}

MessageThreadDrainer::~MessageThreadDrainer()
{
    {
        std::lock_guard<std::mutex> lock(gDrainersMutex);
        gDrainers.erase(std::remove(gDrainers.begin(), gDrainers.end(), this), gDrainers.end());
    }
    stopTimer();
    if (mWakeup->mFd >= 0)
    {
        // Cleared before the callback is removed: a call the loop has already collected then finds
        // null and does nothing. The descriptor closes when the last shared pointer to the Wakeup
        // goes.
        mWakeup->mOwner = nullptr;
        juce::LinuxEventLoop::unregisterFdCallback(mWakeup->mFd);
    }
}

void MessageThreadDrainer::Wake()
{
    if (mWakeup->mFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(mWakeup->mFd, &one, sizeof one);
}

void MessageThreadDrainer::WakeAllNow()
{
    std::vector<MessageThreadDrainer*> drainers;
    {
        std::lock_guard<std::mutex> lock(gDrainersMutex);
        // The callbacks run on a copy, without the mutex, because one that constructs a drainer
        // would lock it a second time and hang. A drainer added meanwhile is not visited in this
        // round.
        drainers = gDrainers;
    }
    // Drainers go only on the message thread, which is this one: none goes while this runs.
    for (MessageThreadDrainer* drainer : drainers)
        if (drainer->mOnWake)
            drainer->mOnWake();
}

void MessageThreadDrainer::timerCallback()
{
    if (mOnTick)
        mOnTick();
}

} // namespace WrapperLib
} // namespace Velquin
