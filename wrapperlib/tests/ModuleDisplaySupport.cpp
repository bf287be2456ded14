// JUCE's windowing header (for its display) comes with the X headers; no other header here needs them away.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ModuleDisplaySupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velquin::Testing {

int ReadModuleXEventsIntoXlibsQueue()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    Display* display = windowing ? windowing->getDisplay() : nullptr;
    if (!display)
        return 0;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync(display, False);
    return XEventsQueued(display, QueuedAlready);
}

} // namespace Velquin::Testing
