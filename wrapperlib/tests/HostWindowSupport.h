#pragma once
// An editor's host window for tests: a top-level X window on the test's own connection, and the leak
// checking of the module's message thread, which is switched off while JUCE makes its X11 windows there
// (JUCE keeps their visual information for the process).
// Thread: the test's thread. Include it after other headers: Xlib defines macros such as None and Bool.
#include <juce_events/juce_events.h>
#include "basictools/Sanitizers.h"

#include <X11/Xlib.h>
#undef KeyPress
#undef KeyRelease
#undef None

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace Velquin::Testing {

class HostWindow
{
public:
    explicit HostWindow(unsigned width = 800, unsigned height = 600)
    {
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay)
            return;
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, width, height, 0, 0, 0);
        Map(true);
    }
    ~HostWindow()
    {
        if (!mDisplay)
            return;
        XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void Map(bool mapped)
    {
        mapped ? XMapWindow(mDisplay, mWindow) : XUnmapWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
    }
    void* Handle() const { return reinterpret_cast<void*>(mWindow); }
    // The X window that holds a window.
    Window ParentOf(Window window) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(mDisplay, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        return parent;
    }

    // Gives a window a size, as a host sizes its own window and the editor's window in it.
    void Resize(Window window, unsigned width, unsigned height)
    {
        XResizeWindow(mDisplay, window, width, height);
        XSync(mDisplay, False);
    }
    // XEMBED_EMBEDDED_NOTIFY to the embedded window, as an XEmbed host sends it once it holds the window.
    void NotifyEmbedded(Window client)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = XInternAtom(mDisplay, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
        event.xclient.data.l[3] = static_cast<long>(mWindow);
        XSendEvent(mDisplay, client, False, NoEventMask, &event);
        XSync(mDisplay, False);
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

inline void SetMessageThreadLeakChecking(bool on)
{
#if defined(VELQUIN_ASAN)
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* enable) -> void* {
            enable ? __lsan_enable() : __lsan_disable();
            return nullptr;
        },
        on ? reinterpret_cast<void*>(1) : nullptr);
#else
    (void)on;
#endif
}

} // namespace Velquin::Testing
