/*
 * Draws a parameter's knob from coloured ring sectors in OpenGL, while the inherited slider
 * handles value and interaction. Record copies the value, the learn tint and the outline state
 * into atomics; PrepareOpenGL reads these instead of the controller and turns them into sectors
 * through Rings. The finished frame is captured, and a repaint then lets Draw show it in the
 * software layer. Code that changes the slider's state has to call Record afterwards, or the next
 * frame draws the old state.
 */
#include "jucevelquinlib/src/widgets/OpenGLSlider.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/GLDraw.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using namespace juce::gl;

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kPointerHalfSpan = 0.12566371f; // pi / 25

} // namespace

SOpenGLSliderAttribute OpenGLSlider::GetOpenGLSliderAttributes(const XmlNode* element, XmlBuildContext& context)
{
    SOpenGLSliderAttribute attributes;
    const XmlNode* style = UIBuilderUtils::GetStyleNode(element->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* disc = UIBuilderUtils::GetAttribute("disc_color", element, style))
        attributes.discColour = AColour::GetColourFromAttribute(disc, context);
    // Any number other than zero selects the bipolar drawing; a missing attribute counts as 0.
    attributes.bipolar = UIBuilderUtils::GetOptionalDoubleAttribute("bipolar", element, style, 0.0, context) != 0.0;
    return attributes;
}

OpenGLSlider* OpenGLSlider::Create(XmlNode* element, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(element, name, context);
    const SSliderAttribute record = GetSliderAttribute(element, context);
    const SOpenGLSliderAttribute glRecord = GetOpenGLSliderAttributes(element, context);
    // Held by a unique_ptr until the end, so an exception from one of the steps below frees the
    // half-built slider.
    auto slider = std::make_unique<OpenGLSlider>(name, record, glRecord, context.mBuilder, parameters.id);
    ParametersAttributes::ApplyTo(element, name, context, parameters, *slider, true);
    MidiAssignable::Init(*slider, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         slider.get());
    RegisterParamTooltip(slider.get(), *slider, context.mParamTooltipManager, parameters);
    // Comes after the parameter and MIDI setup, so that the first OpenGL frame already has the
    // current value and learn state.
    slider->Record();
    return slider.release();
}

OpenGLSlider::OpenGLSlider(const std::string& name, const SSliderAttribute& attributes,
                           const SOpenGLSliderAttribute& glAttributes, IParameterControllerGenerator* generator,
                           std::int32_t paramId)
    : Slider(name, attributes, generator, paramId), mGLAttributes(glAttributes)
{
    SetOpenGLRendered(true);
}

float OpenGLSlider::ValueAngle(float value)
{
    // The track starts at 120 degrees and spans 300. Value 0 gives 120, value 0.5 gives 270
    // (straight up, as y grows downwards) and value 1 gives 420, which is 60 degrees. The 60
    // degrees around the bottom stay free.
    return value * 5.2359877f + 2.0943952f;
}

juce::Colour OpenGLSlider::Tinted(juce::Colour colour, juce::Colour overlay)
{
    // Alpha 0 means no tint, which is also the state mOverlay starts in. Otherwise the overlay's
    // own alpha is ignored and the two colours are mixed half and half.
    if (overlay.getAlpha() == 0)
        return colour;
    return colour.interpolatedWith(overlay.withAlpha(static_cast<juce::uint8>(255)), 0.5f);
}

std::vector<OpenGLSlider::Ring> OpenGLSlider::Rings(float v, bool bipolar, juce::Colour b, juce::Colour s,
                                                    juce::Colour d)
{
    const float g = ValueAngle(v);
    // The centre's y is a fraction of the width too, as are the radii, so the knob stays round in
    // a component that is not square.
    const float cy = 0.53515625f;
    // Order matters, since later rings cover earlier ones: the full body ring comes first, then
    // the highlight over the bottom gap from 60 to 120 degrees, then a dot at each end of the
    // track.
    std::vector<Ring> rings = {
        {0.5f, cy, 0.1953125f, 0.3671875f, b, b, 0.0f, kTwoPi, 40},
        {0.5f, cy, 0.1953125f, 0.3671875f, s, s, kPi / 3.0f, 2.0f * kPi / 3.0f, 40},
        {0.24609375f, 0.91796875f, 0.03125f, 0.0f, d, d, 0.0f, kTwoPi, 15},
        {0.75390625f, 0.91796875f, 0.03125f, 0.0f, d, d, 0.0f, kTwoPi, 15},
    };
    const juce::Colour t = d.interpolatedWith(b, 0.7f);
    const auto arc = [&](float a0, float a1) {
        rings.push_back({0.5f, cy, 0.29296875f, 0.3203125f, b, t, a0, a1, 40});
        rings.push_back({0.5f, cy, 0.3203125f, 0.3671875f, d, d, a0, a1, 40});
    };
    if (!bipolar)
        arc(2.0f * kPi / 3.0f, g);
    else
    {
        // The arc runs between the top, 1.5 pi, and the value, with the smaller angle first on
        // either side. At exactly 0.5 there is no arc, just the centre dot.
        if (v < 0.5f)
            arc(g, 1.5f * kPi);
        else if (v > 0.5f)
            arc(1.5f * kPi, g);
        rings.push_back({0.5f, 0.0390625f, 0.03125f, 0.0f, d, d, 0.0f, kTwoPi, 15});
    }
    // The pointer slides across its angle as the value grows: at 0 it lies wholly after g, at 0.5
    // it is centred on it and at 1 it lies wholly before it. So it never sticks out past the ends
    // of the track.
    rings.push_back({0.5f, cy, 0.25390625f, 0.3671875f, d, d, g - v * kPointerHalfSpan,
                     g + (1.0f - v) * kPointerHalfSpan, 2});
    return rings;
}

void OpenGLSlider::Record()
{
    IParameterController* controller = GetParameterController(-1);
    mDrawnValue.store(QuantizeNormalizedValue(controller->GetValue()));
    // A negative index is treated as the first entry. If there is no such entry, the value above
    // is still recorded and the overlay and outline keep their last state.
    const std::int32_t index = std::max(0, GetCurrentIndex());
    const auto& entries = GetEntries();
    if (static_cast<std::size_t>(index) >= entries.size())
        return;
    const MidiAssignable& midi = entries[static_cast<std::size_t>(index)].midi;
    mOverlay.store(midi.GetLearnOverlayColour().getARGB());
    mOutline.store(midi.mIsSelected && (midi.mMidiLearnOn || midi.mMapAssignModeOn || midi.mMacroAssignOn) &&
                   isEnabled());
}

void OpenGLSlider::UpdateViewFromModel(std::int32_t paramId)
{
    // The base class goes first, so that Record sees the state after the update.
    Slider::UpdateViewFromModel(paramId);
    Record();
    repaint();
}

void OpenGLSlider::SetNormalizedValue(float value)
{
    Slider::SetNormalizedValue(value);
    Record();
}

void OpenGLSlider::Draw(juce::Graphics& g)
{
    // The knob is the OpenGL pass's; a paint shows its last frame and brings what the next one draws up to
    // date (learn modes repaint).
    SmartComponent::Draw(g);
    mCapture.Paint(g, getLocalBounds());
    Record();
}

void OpenGLSlider::PrepareOpenGL()
{
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The parent left the projection matrix current and reset, blending on. The knob's geometry is laid out
    // with y growing downwards: so the gap and its end dots sit at the bottom and the value turns clockwise
    // (with y upwards the whole knob would be drawn upside down).
    glOrtho(0.0, static_cast<double>(w), static_cast<double>(h), 0.0, -10.0, 10.0);
    // Clears to transparent so that whatever the rings leave uncovered stays see-through in the
    // captured picture.
    GLFrameCapture::ClearTransparent();
    const juce::Colour overlay(mOverlay.load());
    const juce::Colour body = Tinted(juce::Colour(kBodyColour), overlay);
    const juce::Colour highlight = Tinted(juce::Colour(kHighlightColour), overlay);
    const juce::Colour disc = Tinted(mGLAttributes.discColour, overlay);
    // Fractions become pixels here: at width 64 the body ring is centred on 32, 34.25 with radii
    // 12.5 and 23.5.
    for (const Ring& r : Rings(mDrawnValue.load(), mGLAttributes.bipolar, body, highlight, disc))
        GLDraw::DrawArcBand(r.segments, {r.cx * w, r.cy * w}, r.inner * w, r.innerColour, r.outer * w, r.outerColour,
                            r.a0, r.a1);
    if (mOutline.load())
    {
        glLineWidth(4.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, h);
        glVertex2f(w, h);
        glVertex2f(w, 0.0f);
        glEnd();
        // Line width is context state and would carry over to whatever is drawn next.
        glLineWidth(1.0f);
    }
    // The software layer shows the captured picture, so a capture that reports true needs a paint
    // to become visible.
    if (mCapture.CaptureTransparent())
        repaint();
}

} // namespace Velquin::JuceVelquinLib
