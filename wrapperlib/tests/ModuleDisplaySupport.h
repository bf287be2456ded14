#pragma once
// The module's own X connection (JUCE's windowing display), for tests that look at what Xlib holds for it.
// Thread: the module's message thread.

namespace Velquin::Testing {

// Asks the X server for an answer on the module's connection and waits for it, as a frame of the OpenGL
// thread does: every event that came for the module before the answer is read into Xlib's queue, where no
// descriptor announces it. Gives how many events wait there (0 without a connection).
int ReadModuleXEventsIntoXlibsQueue();

} // namespace Velquin::Testing
