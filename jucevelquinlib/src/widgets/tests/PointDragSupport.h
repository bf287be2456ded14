#pragma once
// Mouse gestures on the point-based editors: drag events with their press position, a whole
// press-drag-release on one component.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Velquin::Testing {

// A drag event on `component`: pressed at `down`, now at `at` (component coordinates).
inline juce::MouseEvent DragEvent(juce::Component& component, juce::Point<float> down, juce::Point<float> at,
                                  juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, now, down, now, 1, at != down);
}

// Presses `component` at `from`, drags it to `to` and releases it there.
inline void Drag(juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                 juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    component.mouseDown(DragEvent(component, from, from, mods));
    component.mouseDrag(DragEvent(component, from, (from + to) / 2.0f, mods));
    component.mouseDrag(DragEvent(component, from, to, mods));
    component.mouseUp(DragEvent(component, from, to, mods));
}

} // namespace Velquin::Testing
