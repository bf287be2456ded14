/*
 * Paints scroll bars, button backgrounds and fold arrows with plain JUCE shapes in place of the
 * base class's drawing. The methods share no state: each works out its geometry and colours from
 * its arguments on every call. The scroll bar is built up in layers, so the order of its fills
 * decides what ends up on top.
 */
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

constexpr float kButtonCorner = 6.0f;
// The fold arrow's height for its width: an equilateral triangle.
constexpr float kTriangleHeight = 0.8660254f;
// The arrow of an unfolded group is turned by half a radian, not a quarter turn.
constexpr float kUnfoldedTurn = 0.5f;

} // namespace

SDLookAndFeel::SDLookAndFeel()
    : ALookAndFeel(OwnInstance{})
{
}

// The bar itself and its hover and press flags are ignored, so the thumb looks the same in every
// mouse state.
void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.setColour(juce::Colours::white);
    g.fillRect(x, y, width, height);

    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // A bar 16 pixels thick gets a slot indent of 1 and a thumb indent of 2; at 15 or less they
    // are 0 and 1, which saves room for the thumb.
    const float slotIndent = std::min(width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;
    // Used as a coordinate as it stands: unlike the slot, the thumb is not offset by x or y along
    // the bar.
    const float start = static_cast<float>(thumbStart);
    const float size = static_cast<float>(thumbSize);

    juce::Path slot;
    juce::Path thumb;
    juce::Point<float> from;
    juce::Point<float> to;
    if (vertical)
    {
        // The corner radius is half the inset width, which makes the ends semicircles: 16 wide
        // gives a 14 wide slot of radius 7.
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, w - 2.0f * slotIndent, h - 2.0f * slotIndent,
                                 (w - 2.0f * slotIndent) * 0.5f);
        // With no thumb the path stays empty, and the later fills and the outline draw nothing.
        if (thumbSize > 0)
            thumb.addRoundedRectangle(fx + thumbIndent, start + thumbIndent, w - 2.0f * thumbIndent,
                                      size - 2.0f * thumbIndent, (w - 2.0f * thumbIndent) * 0.5f);
        from = {fx, 0.0f};
        to = {fx + 0.7f * w, 0.0f};
    }
    else
    {
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, w - 2.0f * slotIndent, h - 2.0f * slotIndent,
                                 (h - 2.0f * slotIndent) * 0.5f);
        if (thumbSize > 0)
            thumb.addRoundedRectangle(start + thumbIndent, fy + thumbIndent, size - 2.0f * thumbIndent,
                                      h - 2.0f * thumbIndent, (h - 2.0f * thumbIndent) * 0.5f);
        from = {0.0f, fy};
        to = {0.0f, fy + 0.7f * h};
    }

    const juce::Colour thumbColour = juce::Colours::white;
    // Opaque black over white is black, and both gradient ends use it, so the slot comes out flat.
    const juce::Colour slotColour = thumbColour.overlaidWith(juce::Colours::black);
    g.setGradientFill(juce::ColourGradient(slotColour, from, slotColour, to, false));
    g.fillPath(slot);

    if (vertical)
    {
        from = {fx + 0.6f * w, 0.0f};
        to = {fx + w, 0.0f};
    }
    else
    {
        from = {0.0f, fy + 0.6f * h};
        to = {0.0f, fy + h};
    }
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, from, juce::Colour(0x19000000u), to, false));
    g.fillPath(slot);

    g.setColour(thumbColour);
    g.fillPath(thumb);

    // Before its first point a gradient keeps its first colour. On a bar 16 wide the clip below
    // starts at 8, so the tint is full from 8 to 9.6 and fades out at 16; without the clip it
    // would cover the other half too.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x10000000u), from, juce::Colours::transparentBlack, to, false));
    {
        // Restores the clip at the end of the block, so that the outline goes round the whole
        // thumb.
        const juce::Graphics::ScopedSaveState state(g);
        if (vertical)
            g.reduceClipRegion(x + width / 2, y, width, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height);
        g.fillPath(thumb);
    }

    g.setColour(juce::Colour(0x4C000000u));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool highlighted, bool down)
{
    // Half a pixel in, the one pixel stroke of the rounded path stays inside the button.
    const juce::Rectangle<float> bounds = button.getLocalBounds().toFloat().reduced(0.5f);
    juce::Colour base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    // A press wins over hovering; the two contrasts never add up.
    if (down)
        base = base.contrasting(0.2f);
    else if (highlighted)
        base = base.contrasting(0.05f);
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);

    const bool flatLeft = button.isConnectedOnLeft();
    const bool flatRight = button.isConnectedOnRight();
    if (flatLeft || flatRight)
    {
        juce::Path path;
        // The flags run top left, top right, bottom left, bottom right: a button connected only on
        // its left keeps square left corners and gets round right ones.
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), kButtonCorner,
                                 kButtonCorner, !flatLeft, !flatRight, !flatLeft, !flatRight);
        g.setColour(base);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.setColour(base);
    g.fillRect(bounds);
    g.setColour(outline);
    g.drawRect(bounds, 1.0f);
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float w = static_cast<float>(button.getWidth());
    juce::Path arrow;
    // Points down and depends on the width alone: 20 wide gives a tip at (10, 17.32). The rotation
    // below turns it about the top left corner, not its centre.
    arrow.addTriangle(0.0f, 0.0f, w, 0.0f, w * 0.5f, kTriangleHeight * w);
    if (button.getToggleState())
        arrow.applyTransform(juce::AffineTransform::rotation(kUnfoldedTurn));
    g.setColour(juce::Colours::white);
    g.fillPath(arrow);
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
