/*
 * Draws one period of an oscillator shape from bound parameters. Create pairs ids with names,
 * builds the widget, reads its colours and then pulls each parameter's current value. After that,
 * UpdateViewFromModel turns a parameter value into the stored shape or phase and repaints. Draw
 * passes that state to the stateless Samples and maps the result to pixel rows. The stroke's
 * thickness and glow follow the height recorded by UpdateAfterChildrenLoading.
 */
#include "jucevelquinlib/src/widgets/WaveformDisplay.h"

#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr float kTwoPi = 6.2831855f;

} // namespace

WaveformDisplay* WaveformDisplay::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Each name with the id it names.
    std::vector<std::int32_t> ids;
    // When nameEntries is filled, it gives each name's position in parameters.ids; otherwise names
    // and ids pair up by index. Either way one id is pushed per name, so the constructor's length
    // check holds.
    for (std::size_t i = 0; i < parameters.names.size(); ++i)
        ids.push_back(parameters.ids[parameters.nameEntries.empty() ? i : parameters.nameEntries[i]]);
    // Held by unique_ptr until the release below, so an exception from a colour or "centered"
    // attribute frees the half-configured widget.
    auto display = std::make_unique<WaveformDisplay>(name, context.mBuilder, ids, parameters.names);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("wave-color", node, nullptr))
        display->mWaveColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("axis-color", node, nullptr))
        display->mAxisColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* centered = UIBuilderUtils::GetAttribute("centered", node, nullptr))
        display->mCentered = GetBoolAttribute(centered, "waveformdisplay " + name);
    for (const std::int32_t id : ids)
        display->UpdateViewFromModel(id);
    return display.release();
}

WaveformDisplay::WaveformDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    if (ids.size() != names.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    // Keys are cast to unsigned here and in UpdateViewFromModel, so even a negative id finds its
    // entry. For a duplicate id the later name wins.
    for (std::size_t i = 0; i < ids.size(); ++i)
        mParamNames[static_cast<std::uint32_t>(ids[i])] = names[i];
}

void WaveformDisplay::UpdateViewFromModel(std::int32_t paramId)
{
    const auto found = mParamNames.find(static_cast<std::uint32_t>(paramId));
    if (found == mParamNames.end())
        return;
    const float value = GetParameterController(paramId)->GetValue();
    // The cast truncates: 0.25 gives 1 (triangle), 0.5 gives 2 (rising saw), 0.99 still gives 3,
    // and 1.0 gives 4 (square).
    if (found->second == "WaveForm")
        mShape = static_cast<std::int32_t>(value * 4.0f);
    else if (found->second == "Phase")
        mPhase = value;
    repaint();
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    // Taken again at each call, which brings GlowScale back to 1 for the current height.
    mReferenceHeight = getHeight();
    SmartComponent::UpdateChildrenBounds();
}

float WaveformDisplay::GlowScale() const
{
    // Before the GUI is built there is no height to scale from.
    if (mReferenceHeight <= 0)
        return 1.0f;
    return static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight);
}

std::vector<float> WaveformDisplay::Samples(std::int32_t shape, float phase, bool centered, int width)
{
    std::vector<float> values;
    if (shape < kSine || shape > kSquare || width <= 0)
        return values;
    values.reserve(static_cast<std::size_t>(width));
    const float o = centered ? 0.0f : 0.5f;
    const float sawOffset = centered ? 0.5f : 0.0f;
    for (int i = 0; i < width; ++i)
    {
        // t starts at phase and stops one step short of a full period: width 4 and phase 0 give 0,
        // 0.25, 0.5 and 0.75.
        const float t = static_cast<float>(i) / static_cast<float>(width) + phase;
        float v = 0.0f;
        switch (shape)
        {
        // Draw puts positive values below the middle row. The negated sine therefore starts
        // upwards from the left edge, while the centred one goes down first and rises through the
        // vertical axis at mid-width.
        case kSine: v = std::sin(t * kTwoPi * (centered ? 1.0f : -1.0f)); break;
        case kTriangle:
        {
            const float u = std::fmod(t + o, 1.0f);
            v = u >= 0.5f ? 3.0f - 4.0f * u : 4.0f * u - 1.0f;
            break;
        }
        case kRisingSaw: v = 2.0f * std::fmod(t + sawOffset, 1.0f) - 1.0f; break;
        case kFallingSaw: v = 1.0f - 2.0f * std::fmod(t + sawOffset, 1.0f); break;
        // The range check above leaves only kSquare for this case.
        default: v = std::fmod(t + o, 1.0f) >= 0.5f ? -1.0f : 1.0f; break;
        }
        values.push_back(v);
    }
    return values;
}

void WaveformDisplay::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mAxisColour);
    if (w > 0)
        g.fillRect(0, h / 2, w, 1);
    if (mCentered && h > 0)
        g.fillRect(w / 2, 0, 1, h);
    const std::vector<float> values = Samples(mShape, mPhase, mCentered, w);
    if (values.empty())
        return;
    float m = 0.0f;
    for (const float v : values)
        m = std::max(m, std::abs(v));
    // At least 1, so smaller curves are not stretched; only samples beyond 1 in magnitude shrink
    // the curve to fit.
    const float f = std::max(m, 1.0f);
    const float gap = static_cast<float>(h - 10) / 2.0f;
    // Keeps a 5 pixel margin at top and bottom. With h = 110 and f = 1, gap is 50, so -1 lands on
    // row 5, 0 on 55 and 1 on 105.
    const auto row = [f, gap](float v) { return static_cast<float>(static_cast<int>(v / f * gap + gap) + 5); };
    juce::Path path;
    // Starts left of the widget so the segment climbing from the bottom is not stroked within
    // view.
    path.startNewSubPath(-100.0f, static_cast<float>(h));
    path.lineTo(-50.0f, row(values[0]));
    for (std::size_t i = 0; i < values.size(); ++i)
        path.lineTo(static_cast<float>(i), row(values[i]));
    const float s = GlowScale();
    ALookAndFeel::Instance().StrokePathWithGlow(g, path, 6.0f * s, 32.0f * s, mWaveColour);
    // Added only after the stroke, so the right-hand edge gets no glow line; the fill then closes
    // the shape along the bottom.
    path.lineTo(static_cast<float>(w), static_cast<float>(h));
    g.setColour(mWaveColour.withAlpha(static_cast<juce::uint8>(0x26)));
    g.fillPath(path);
}

} // namespace Velquin::JuceVelquinLib
