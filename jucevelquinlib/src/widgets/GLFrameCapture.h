#pragma once
// What an OpenGL-drawn display drew in its last frame, kept for the component layer: JUCE lays the editor's
// component layer over the OpenGL frame, so a display inside an opaque panel would be hidden. The display
// clears its area to its background, draws, then Capture reads its viewport back; its software Draw paints
// the captured picture. A capture that changed asks for a repaint, so the newest frame shows.
// A display without a background of its own (a knob over a panel) clears to transparent and keeps its
// coverage: its picture is laid over whatever the component layer paints below it, and its area of the
// frame is left empty so that its half-covered pixels are not laid on twice.
// Thread: Clear and Capture on the OpenGL rendering thread with the message thread locked by the view;
// Paint on the message thread.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace Velquin::JuceVelquinLib {

class GLFrameCapture
{
public:
    // Fills the current scissor area with the colour laid over black (opaque).
    static void Clear(juce::Colour background);
    // Clears the current scissor area to transparent and blends so that the frame's alpha is each pixel's
    // coverage (premultiplied colours, as JUCE's images keep them).
    static void ClearTransparent();
    // Reads what was drawn since ClearTransparent, empties the area and goes back to the editor's blending;
    // true when the picture differs from the last one.
    bool CaptureTransparent();
    // Reads the current viewport; true when the picture differs from the last one. An opaque capture sets
    // every alpha to full; a transparent one keeps them.
    bool Capture(bool opaque = true);
    // The last picture over the area; nothing before the first capture.
    void Paint(juce::Graphics& g, juce::Rectangle<int> area) const;
    bool HasPicture() const { return mImage.isValid(); }

private:
    std::vector<std::uint8_t> mPixels;
    juce::Image mImage;
};

} // namespace Velquin::JuceVelquinLib
