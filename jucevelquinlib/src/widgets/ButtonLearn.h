#pragma once
// What the parameter-bound buttons share of MIDI learn: the learn hook of the current entry, whether an
// assignment mode takes the clicks, and the learn overlay drawn in the shape of the state image.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <juce_graphics/juce_graphics.h>

namespace Velquin::JuceVelquinLib {

// The current entry's hook (the first entry's before one is current); null without entries.
const MidiAssignable* CurrentLearnHook(const DeclarativeUI::IViewControlled& view);
MidiAssignable* CurrentLearnHook(DeclarativeUI::IViewControlled& view);
// MIDI learn, the map assignment or the macro assignment is on for the current entry.
bool InAssignmentMode(const DeclarativeUI::IViewControlled& view);
// The hook's overlay over the button: the whole area when the image is missing or fully transparent, else
// the image's shape. False when no overlay applies.
bool PaintButtonLearnOverlay(juce::Graphics& g, const MidiAssignable& hook, const juce::Image& image, int width,
                             int height);

} // namespace Velquin::JuceVelquinLib
