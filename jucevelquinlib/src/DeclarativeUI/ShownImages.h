#pragma once
// What the next painting of a component tree is about to draw.
// Thread: message.
#include <juce_gui_basics/juce_gui_basics.h>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// Starts decoding, off the message thread, the background images that the next painting of `root` draws:
// those of the components shown through every parent, with a size. An editor's window is made while they
// decode, so its first frame waits less.
void PrefetchShownBackgrounds(juce::Component& root);

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
