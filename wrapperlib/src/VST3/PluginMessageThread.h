#pragma once
// The JUCE message thread of the plug-in module.
//
// Inside a Linux host the module's own copy of JUCE has no message loop: the host's run loop is only
// offered through the editor's plug frame. The first controller of the module therefore starts one
// shared thread that makes itself JUCE's message thread and dispatches JUCE's queue (posted messages,
// timers, asynchronous calls); the last controller stops it and hands the message-thread role back to
// the thread that stopped it.
//
// While a host's run loop drives the module (an editor attached to a frame that offers one), the dispatch
// thread is paused: the host's UI thread is the message thread, and the thread resumes when the last
// host loop lets go.
//
// Host calls whose work belongs on the message thread (initialise, terminate) run on the host's thread
// while holding the JUCE message-manager lock (ScopedMessageThreadAccess): the dispatch thread waits,
// and the calling thread counts as the message thread for JUCE and for the controller's posting rule.
//
// Thread: Acquire and Release on the host's main thread; the rest from any thread.
#include <juce_events/juce_events.h>

#include <memory>

namespace Velquin {
namespace WrapperLib {

class PluginMessageThread
{
public:
    // One reference for the life of its holder: the first starts the thread, the last stops it.
    class Ref
    {
    public:
        Ref();
        ~Ref();
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
    };

    // True while the shared dispatch thread runs.
    static bool IsRunning();
    // True while a host's run loop dispatches the module's messages instead of the thread.
    static bool IsHostDriven();

    // A host's run loop takes over: the first pause stops the dispatch thread (after the message it is
    // handling) and makes the calling thread the message thread. The last resume starts the thread again
    // while a reference is held. Thread: the host's UI thread, never while it holds the message-manager lock.
    static void PauseForHostLoop();
    static void ResumeAfterHostLoop();
    // How many references are held.
    static int GetRefCount();

    // True when the calling thread may act as the message thread: it is the message thread, or it holds
    // the message-manager lock. Also true when no message manager exists (nothing to post to).
    static bool IsCallerOnMessageThread();

private:
    class Thread;
    static std::unique_ptr<Thread>& SharedThread();
    static void Acquire();
    static void Release();
    // Starts the dispatch thread; gMutex held.
    static void StartLocked();
};

// Makes the calling thread act as the message thread for its scope: nothing when it already does,
// the JUCE message-manager lock while the shared dispatch thread or a host's run loop dispatches,
// nothing otherwise (no loop to wait for). JUCE's lock may be granted before the message thread has left
// the grant (MessageManager::Lock::messageCallback still signals the lock's event): the lock object is
// therefore deleted by the message thread, in a message after the one that granted it.
// Thread: any thread but the audio thread.
class ScopedMessageThreadAccess
{
public:
    ScopedMessageThreadAccess();
    ~ScopedMessageThreadAccess();
    ScopedMessageThreadAccess(const ScopedMessageThreadAccess&) = delete;
    ScopedMessageThreadAccess& operator=(const ScopedMessageThreadAccess&) = delete;

private:
    std::unique_ptr<juce::MessageManager::Lock> mLock;
};

} // namespace WrapperLib
} // namespace Velquin
