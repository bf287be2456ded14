#pragma once
// The simple slider drawn as a vector knob through the editor's OpenGL view ("opengl_knob"): a dark body
// ring, a value track and arc in the "disc" colour, two end dots, a pointer, and for a bipolar knob a
// centre dot. Interaction and binding are the slider's own. The OpenGL pass reads its frame back and the
// software paint shows that picture, so the knob is seen over an opaque panel too (see GLFrameCapture).
// The value and the learn state it draws are recorded on the message thread (model updates, drags and
// paints) and read by the OpenGL pass.
// Thread: message, except PrepareOpenGL (the OpenGL rendering thread).
#include "jucevelquinlib/src/widgets/GLFrameCapture.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

struct SOpenGLSliderAttribute
{
    juce::Colour discColour{0x00000000u};
    bool bipolar = false;
};

class OpenGLSlider : public Slider
{
public:
    static constexpr juce::uint32 kBodyColour = 0xFF252525u;
    static constexpr juce::uint32 kHighlightColour = 0xFF373737u;

    // The factory of "opengl_knob". Throws CException (slider attributes, colour, "bipolar"); the caller
    // owns it.
    static OpenGLSlider* Create(XmlNode* element, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static SOpenGLSliderAttribute GetOpenGLSliderAttributes(const XmlNode* element,
                                                            DeclarativeUI::XmlBuildContext& context);

    OpenGLSlider(const std::string& name, const SSliderAttribute& attributes,
                 const SOpenGLSliderAttribute& glAttributes, DeclarativeUI::IParameterControllerGenerator* generator,
                 std::int32_t paramId);

    // The value angle (radians from +x towards +y, y growing downwards) of a normalised value.
    static float ValueAngle(float value);
    // One ring sector of the drawing: centre and radii as fractions of the width.
    struct Ring
    {
        float cx, cy, inner, outer;
        juce::Colour innerColour, outerColour;
        float a0, a1;
        int segments;
    };
    // What a frame draws, in order, for a value (`width` wide); the outline is separate.
    static std::vector<Ring> Rings(float value, bool bipolar, juce::Colour body, juce::Colour highlight,
                                   juce::Colour disc);
    // The colours tinted halfway towards an overlay colour with alpha (taken at full alpha).
    static juce::Colour Tinted(juce::Colour colour, juce::Colour overlay);

    void PrepareOpenGL() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void SetNormalizedValue(float value) override;

    const SOpenGLSliderAttribute& GetOpenGLAttributes() const { return mGLAttributes; }
    float GetDrawnValue() const { return mDrawnValue.load(); }
    bool HasLearnOutline() const { return mOutline.load(); }

private:
    // Records what the next frame draws (message thread).
    void Record();

    SOpenGLSliderAttribute mGLAttributes;
    std::atomic<float> mDrawnValue{0.0f};
    std::atomic<juce::uint32> mOverlay{0x00FFFFFFu};
    std::atomic<bool> mOutline{false};
    GLFrameCapture mCapture;
};

} // namespace Velquin::JuceVelquinLib
