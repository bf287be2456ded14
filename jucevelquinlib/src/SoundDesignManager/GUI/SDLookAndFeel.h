#pragma once
// The sound design tool's look and feel: white scroll bars with a black slot, square buttons (rounded only
// away from a connected edge) and a white triangle as the fold arrow of a toggle button. Everything else is
// the plug-in's. Every component that uses it owns its own instance; the shared colours and fonts stay
// when one goes.
// Thread: message.
#include "jucevelquinlib/src/ALookAndFeel.h"

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SDLookAndFeel : public ALookAndFeel
{
public:
    SDLookAndFeel();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool over, bool down) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

// The plug-in's own look and feel, an instance of one component's own.
class ToolLookAndFeel : public ALookAndFeel
{
public:
    ToolLookAndFeel() : ALookAndFeel(OwnInstance{}) {}
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
