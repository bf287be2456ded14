#pragma once
// The host's run loop as the module's message loop. A Linux host offers its UI thread's loop through
// the editor's plug frame (Linux::IRunLoop). From the first view attached to such a frame until the last
// one is removed, the module's dispatch thread is paused, the host's UI thread is JUCE's message thread,
// every file descriptor of JUCE's event loop (its message queue, the X connection) is registered with
// the host's loop as an event handler, and a timer handler dispatches whatever is pending besides (X
// events Xlib has already read, timers' messages). Views on frames without a run loop leave things
// as they are.
//
// Also the one owner of the process's X error handler on the module's behalf: installed when the module
// loads, it keeps errors of the module's X connections away from Xlib's default handler (which ends the
// process), passes the others to the handler that was there before, and puts that one back when the
// module unloads.
//
// Thread: the host's UI thread (Attach, Detach and the host's callbacks), unless said otherwise.
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Velquin::WrapperLib {

class HostRunLoop
{
public:
    // How often the timer handler dispatches what no descriptor announced.
    static constexpr int kTimerPeriodMs = 10;

    // Lets the frame's run loop drive the module when the frame offers one: the loop (held until
    // Detach), or null when it offers none.
    static Steinberg::IPtr<Steinberg::Linux::IRunLoop> Attach(Steinberg::IPlugFrame* frame);
    // Lets go of a loop Attach gave; the last one hands the message loop back to the module's thread.
    static void Detach(Steinberg::Linux::IRunLoop* loop);
    // Opens the module's X connection (JUCE's windowing, without its desktop), once; false without an X server.
    // Thread: the message thread.
    static bool ConnectDisplayAhead();
    // How many views a host loop drives now.
    static int GetAttachedCount();

    // Hands out the X events Xlib has already read from the module's connection. Whoever waits for a reply
    // there (a frame of the OpenGL thread, a paint check) takes every event that came before it into Xlib's
    // queue, and the descriptor no longer announces them: a mouse release left there would hold a drag's
    // gesture open until some later event. Thread: the message thread (the host's loop or the module's own).
    static void DispatchQueuedXEvents();
};

} // namespace Velquin::WrapperLib
