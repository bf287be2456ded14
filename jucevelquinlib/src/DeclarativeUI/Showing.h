#pragma once
// Whether a component is visible through all its parents up to a window on the desktop.
// Thread: message.
#include <juce_gui_basics/juce_gui_basics.h>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// juce::Component::isShowing() without its last step, which asks the X server whether the window is
// minimised: a round trip on every call, that holds a meter's tick behind a busy server (the editor's first
// frame among others), for an answer that doesn't change for an editor inside a host's window.
inline bool IsShowingInWindow(const juce::Component& component)
{
    const juce::Component* top = &component;
    for (; top->getParentComponent() != nullptr; top = top->getParentComponent())
        if (!top->isVisible())
            return false;
    return top->isVisible() && top->isOnDesktop();
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
