// JUCE's X11 windowing header (for its display) comes with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "wrapperlib/src/GUI/HostRunLoop.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <vector>

namespace juce {
// JUCE's Linux message loop step (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velquin::WrapperLib {

using namespace Steinberg;

namespace {

// A bound on one timer tick's work: a message that posts itself again must not hold the host's loop.
constexpr int kMaxDispatchesPerTick = 64;

//------------------------------------------------------------------------------------------------------
// X errors

XErrorHandler gOutsideHandler = nullptr; // the process's handler before the module's

bool InThisModule(const void* address)
{
    Dl_info of{};
    Dl_info self{};
    static const int anchor = 0;
    return address && dladdr(address, &of) != 0 && dladdr(&anchor, &self) != 0 && of.dli_fbase == self.dli_fbase;
}

bool IsModuleDisplay(Display* display)
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return display && windowing && windowing->getDisplay() == display;
}

int OnXError(Display* display, XErrorEvent* event)
{
    // Another client's connection keeps its own rules; the module's errors (a window the host has just
    // destroyed, most often) are no reason to end the host.
    if (gOutsideHandler && !IsModuleDisplay(display))
        return gOutsideHandler(display, event);
    // A window destroyed while a request about it was in flight (the host closing the editor under load)
    // is routine for an X client; anything else is worth a warning.
    if (event->error_code == BadWindow)
    {
        VLOG(LogChannel::kGui, CLog::kInfo,
             "X window already gone (request " + std::to_string(event->request_code) + ")");
        return 0;
    }
    VLOG(LogChannel::kGui, CLog::kWarning,
         "X error " + std::to_string(event->error_code) + " of request " + std::to_string(event->request_code) +
             " ignored");
    return 0;
}

// Installed when the module loads, before its JUCE installs a handler of its own above it; both are
// code of this module, so at unload the outside handler comes back unless someone else took over since.
struct XErrorOwner
{
    XErrorOwner()
    {
        const XErrorHandler previous = XSetErrorHandler(OnXError);
        gOutsideHandler = InThisModule(reinterpret_cast<const void*>(previous)) ? nullptr : previous;
    }
    ~XErrorOwner()
    {
        const XErrorHandler current = XSetErrorHandler(gOutsideHandler);
        if (!InThisModule(reinterpret_cast<const void*>(current)))
            XSetErrorHandler(current);
    }
};

const XErrorOwner gXErrorOwner;

//------------------------------------------------------------------------------------------------------
// The handlers given to the host's loop

class Driver final : public Linux::IEventHandler,
                     public Linux::ITimerHandler,
                     private juce::LinuxEventLoopInternal::Listener
{
public:
    IPtr<Linux::IRunLoop> Attach(IPlugFrame* frame)
    {
        Linux::IRunLoop* offered = nullptr;
        if (!frame || frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&offered)) != kResultOk ||
            !offered)
            return nullptr;
        // queryInterface gave a reference: the pointer takes it over.
        IPtr<Linux::IRunLoop> loop(offered, false);
        if (mLoops.empty())
        {
            VLOG(LogChannel::kGui, CLog::kNotice, "the host's run loop drives the module's messages");
            PluginMessageThread::PauseForHostLoop();
            juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        }
        mLoops.push_back(loop);
        Refresh();
        return loop;
    }

    void Detach(Linux::IRunLoop* loop)
    {
        const auto found = std::find_if(mLoops.begin(), mLoops.end(), [loop](const auto& each) { return each == loop; });
        if (!loop || found == mLoops.end())
            return;
        const IPtr<Linux::IRunLoop> keep = *found;
        mLoops.erase(found);
        Refresh();
        if (!mLoops.empty())
            return;
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        VLOG(LogChannel::kGui, CLog::kNotice, "the module's own thread drives its messages again");
        PluginMessageThread::ResumeAfterHostLoop();
    }

    int GetAttachedCount() const { return static_cast<int>(mLoops.size()); }

    // FUnknown: one object for the module's life.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        Guarded([fd] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd); });
    }

    void PLUGIN_API onTimer() override
    {
        // The host walks its timers, not its descriptors, now: the descriptors can be given again.
        if (mDepth == 0 && mRefreshPending.exchange(false))
            Refresh();
        Guarded([] {
            HostRunLoop::DispatchQueuedXEvents();
            for (int i = 0; i < kMaxDispatchesPerTick && juce::dispatchNextMessageOnSystemQueue(true); ++i)
            {
            }
        });
    }

private:
    // Runs one host callback as the message thread; nothing thrown reaches the host.
    template <typename Call>
    void Guarded(Call&& call)
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (!manager || mLoops.empty())
            return;
        if (!manager->isThisTheMessageThread())
            manager->setCurrentThreadAsMessageThread();
        ++mDepth;
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kInternal, CLog::kError, "Exception on the message thread: ", e.what());
        }
        catch (...)
        {
            CLog::Log(LogChannel::kInternal, CLog::kError, "Unknown exception on the message thread");
        }
        --mDepth;
    }

    // JUCE's set of descriptors changed. The host's loop cannot take one descriptor back alone, and must
    // not see its handlers change while it walks them: inside a callback, or from another thread, the
    // next timer tick gives them again.
    void fdCallbacksChanged() override
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (mDepth > 0 || !manager || !manager->isThisTheMessageThread())
        {
            mRefreshPending = true;
            return;
        }
        Refresh();
    }

    // Gives every descriptor, and the timer, to the first loop held (none when none is).
    void Refresh()
    {
        Linux::IRunLoop* target = mLoops.empty() ? nullptr : mLoops.front().get();
        if (mAttached)
        {
            mAttached->unregisterEventHandler(this);
            if (mAttached != target)
                mAttached->unregisterTimer(this);
        }
        if (target)
        {
            for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                target->registerEventHandler(this, fd);
            if (mAttached != target)
                target->registerTimer(this, HostRunLoop::kTimerPeriodMs);
        }
        mAttached = target;
    }

    std::vector<IPtr<Linux::IRunLoop>> mLoops; // one entry per attached view, the first one drives
    Linux::IRunLoop* mAttached = nullptr;      // the loop our handlers are registered with
    int mDepth = 0;                            // host callbacks running
    std::atomic<bool> mRefreshPending{false};
};

Driver& TheDriver()
{
    static Driver driver;
    return driver;
}

} // namespace

IPtr<Linux::IRunLoop> HostRunLoop::Attach(IPlugFrame* frame)
{
    return TheDriver().Attach(frame);
}

void HostRunLoop::Detach(Linux::IRunLoop* loop)
{
    TheDriver().Detach(loop);
}

bool HostRunLoop::ConnectDisplayAhead()
{
    const auto* windowing = juce::XWindowSystem::getInstance();
    return windowing != nullptr && windowing->getDisplay() != nullptr;
}

int HostRunLoop::GetAttachedCount()
{
    return TheDriver().GetAttachedCount();
}

void HostRunLoop::DispatchQueuedXEvents()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    Display* display = windowing ? windowing->getDisplay() : nullptr;
    if (!display)
        return;
    int queued = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = XEventsQueued(display, QueuedAlready);
    }
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
}

} // namespace Velquin::WrapperLib
