/*
 * Reads the OpenGL viewport back into a JUCE image and paints that image later. The raw pixels of
 * the last capture are kept beside the image, so an unchanged frame is recognised before any image
 * is built. For transparent displays, ClearTransparent and CaptureTransparent form a pair around
 * the drawing.
 */
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cstring>

namespace Velquin::JuceVelquinLib {

using namespace juce::gl;

void GLFrameCapture::Clear(juce::Colour background)
{
    const juce::Colour opaque = juce::Colours::black.overlaidWith(background);
    glClearColor(opaque.getFloatRed(), opaque.getFloatGreen(), opaque.getFloatBlue(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLFrameCapture::ClearTransparent()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5
    // = 0.75. The colour factors applied to alpha would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool GLFrameCapture::CaptureTransparent()
{
    const bool changed = Capture(false);
    // Relies on the clear colour still being the transparent black set by ClearTransparent.
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return changed;
}

bool GLFrameCapture::Capture(bool opaque)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> pixels(size);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // Returning early leaves mImage as it is and spares the caller a repaint.
    if (pixels == mPixels && mImage.isValid())
        return false;
    mPixels.swap(pixels);
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // OpenGL's rows go upwards.
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* line = bitmap.getLinePointer(y);
        std::memcpy(line, mPixels.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
        // Blending lowered the frame's own alpha; an opaque area was cleared opaque.
        if (opaque)
            for (std::size_t x = 3; x < row; x += 4)
                line[x] = 255;
    }
    mImage = image;
    return true;
}

void GLFrameCapture::Paint(juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (mImage.isValid())
        g.drawImage(mImage, area.toFloat());
}

} // namespace Velquin::JuceVelquinLib
