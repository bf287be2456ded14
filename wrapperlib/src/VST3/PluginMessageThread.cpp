#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "basictools/Log.h"
#include "wrapperlib/src/GUI/HostRunLoop.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace juce {
// JUCE's Linux message loop step (juce_linux_Messaging.cpp): dispatches what is pending, or waits for
// it when the flag is false.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velquin {
namespace WrapperLib {
namespace {

const char* const kThreadName = "Velquin Message Thread";
constexpr int kStartTimeoutMs = 10000;
// Yields granted to JUCE's few steps after run() ends before its own stop takes over.
constexpr int kExitYields = 100000;

std::mutex gMutex; // the counts and the thread object
int gRefCount = 0;
int gHostLoopCount = 0; // host run loops dispatching instead of the thread

} // namespace

class PluginMessageThread::Thread : public juce::Thread
{
public:
    Thread() : juce::Thread(kThreadName) {}

    ~Thread() override { Stop(); }

    bool Start()
    {
        if (!startThread(juce::Thread::Priority::high))
            return false;
        // The thread takes the message-thread role before anyone posts to it.
        return mStarted.wait(kStartTimeoutMs);
    }

    void Stop()
    {
        if (!isThreadRunning())
            return;
        signalThreadShouldExit();
        // The process may end on this very thread (an X error's default handler calls exit): it can't wait
        // for itself.
        if (juce::Thread::getCurrentThread() == this)
            return;
        // Wakes the wait for the next message.
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
            manager->callAsync([] {});
        // JUCE's stop looks every 2 ms whether the thread has ended, which the last controller's release
        // would pay in full: the end of run() is awaited on an event instead, then JUCE's own few steps
        // after it by yielding.
        if (mEntered.load() && mFinished.wait(-1))
            for (int i = 0; i < kExitYields && isThreadRunning(); ++i)
                std::this_thread::yield();
        stopThread(-1);
    }

    void run() override
    {
        mEntered.store(true);
        struct Finished
        {
            juce::WaitableEvent& event;
            ~Finished() { event.signal(); }
        } finished{mFinished};
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mStarted.signal();
        while (!threadShouldExit())
        {
            // A message handler that lets an exception escape must not end the thread, nor the host.
            try
            {
                HostRunLoop::DispatchQueuedXEvents();
                juce::dispatchNextMessageOnSystemQueue(false);
            }
            catch (const std::exception& e)
            {
                CLog::Log(LogChannel::kInternal, CLog::kError, "Exception on the message thread: ", e.what());
            }
            catch (...)
            {
                CLog::Log(LogChannel::kInternal, CLog::kError, "Unknown exception on the message thread");
            }
        }
    }

private:
    juce::WaitableEvent mStarted;
    std::atomic<bool> mEntered{false};
    juce::WaitableEvent mFinished;
};

std::unique_ptr<PluginMessageThread::Thread>& PluginMessageThread::SharedThread()
{
    static std::unique_ptr<Thread> thread;
    return thread;
}

PluginMessageThread::Ref::Ref()
{
    Acquire();
}

PluginMessageThread::Ref::~Ref()
{
    Release();
}

void PluginMessageThread::Acquire()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gRefCount++ > 0 || gHostLoopCount > 0)
        return;
    StartLocked();
}

void PluginMessageThread::StartLocked()
{
    auto thread = std::make_unique<Thread>();
    if (!thread->Start())
    {
        // Without a loop the calling thread stays the message thread; posted work then waits for it.
        CLog::Log(LogChannel::kGui, CLog::kError, "The JUCE message thread could not be started");
        thread->Stop();
        return;
    }
    SharedThread() = std::move(thread);
}

void PluginMessageThread::Release()
{
    std::unique_ptr<Thread> doomed;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gRefCount == 0 || --gRefCount > 0)
            return;
        doomed = std::move(SharedThread());
    }
    if (doomed)
    {
        doomed->Stop();
        doomed.reset();
        // JUCE's shutdown and any later controller start from the thread that is left.
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
            manager->setCurrentThreadAsMessageThread();
    }
}

void PluginMessageThread::PauseForHostLoop()
{
    std::unique_ptr<Thread> paused;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        ++gHostLoopCount;
        paused = std::move(SharedThread());
    }
    // Outside the mutex: the message being handled may ask whether the thread runs.
    if (paused)
        paused->Stop();
    paused.reset();
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
        if (!manager->isThisTheMessageThread())
            manager->setCurrentThreadAsMessageThread();
}

void PluginMessageThread::ResumeAfterHostLoop()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gHostLoopCount == 0 || --gHostLoopCount > 0 || gRefCount == 0)
        return;
    StartLocked();
}

bool PluginMessageThread::IsHostDriven()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gHostLoopCount > 0;
}

bool PluginMessageThread::IsRunning()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return SharedThread() && SharedThread()->isThreadRunning();
}

int PluginMessageThread::GetRefCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gRefCount;
}

bool PluginMessageThread::IsCallerOnMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->currentThreadHasLockedMessageManager();
}

ScopedMessageThreadAccess::ScopedMessageThreadAccess()
{
    if (PluginMessageThread::IsCallerOnMessageThread() ||
        (!PluginMessageThread::IsRunning() && !PluginMessageThread::IsHostDriven()))
        return;
    auto lock = std::make_unique<juce::MessageManager::Lock>();
    lock->enter();
    mLock = std::move(lock);
}

ScopedMessageThreadAccess::~ScopedMessageThreadAccess()
{
    if (!mLock)
        return;
    mLock->exit();
    // The message that granted the lock returns before the next one runs: that one deletes the lock.
    std::shared_ptr<juce::MessageManager::Lock> released(std::move(mLock));
    if (juce::MessageManager::callAsync([released] {}))
        return;
    // No message loop to hand it to: kept until the process ends.
    static std::mutex keptMutex;
    static std::vector<std::shared_ptr<juce::MessageManager::Lock>> kept;
    const std::lock_guard<std::mutex> guard(keptMutex);
    kept.push_back(std::move(released));
}

} // namespace WrapperLib
} // namespace Velquin
