/*
 * Shows parameter values as a closed, smooth curve around a centre, one point per band, with a
 * fill and line that grow more opaque as the mean value rises. UpdateViewFromModel collects the
 * values and hands them over under mHandOver; PrepareOpenGL takes them, rebuilds the outline only
 * when flagged, draws it and captures the frame. Draw then paints that capture, so new values
 * become visible only after a GL pass.
 */
#include "jucevelquinlib/src/widgets/CircularBandsViewer.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using namespace juce::gl;

namespace {

constexpr juce::uint32 kDefaultCurveColour = 0xFFFF0000u;

} // namespace

CircularBandsViewer* CircularBandsViewer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ParametersAttributes parameters(node, name, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const float bands = UIBuilderUtils::GetOptionalFloatAttribute("nb-bands", node, style, 0.0f, context,
                                                                  std::numeric_limits<float>::max());
    // Written as a negation so that a NaN is rejected too.
    if (!(bands >= 4.0f))
        VTHROW(name + ": You must have at least 4 bands");
    // Every band reads a listed parameter, or the first one; with none there is nothing to read.
    if (parameters.ids.empty())
        VTHROW(name + ": circular-bands-view lists no band parameter");
    const XmlAttribute* colourAttribute = node->first_attribute("curve-color");
    const juce::Colour colour = colourAttribute != nullptr ? AColour::GetColourFromAttribute(colourAttribute, context)
                                                           : juce::Colour(kDefaultCurveColour);
    std::vector<std::string> names;
    // BandValue looks roles up by band index, so the names have to be made in band order.
    for (std::uint64_t i = 0; static_cast<float>(i) < bands; ++i)
        names.push_back("Band" + FormatNumber(static_cast<double>(i), NumberFormat::kFixed, 0));
    ParamListSpec spec(std::move(parameters));
    return new CircularBandsViewer(name, context.mBuilder, std::move(spec), names, colour,
                                   static_cast<std::uint64_t>(bands));
}

CircularBandsViewer::CircularBandsViewer(const std::string& name, IParameterControllerGenerator* generator,
                                         ParamListSpec&& spec, const std::vector<std::string>& bandNames,
                                         juce::Colour curveColour, std::uint64_t bandCount)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, ParamListSpec::CopyAppendingNames(spec, bandNames)),
      mCurveColour(curveColour), mBandCount(bandCount), mBandAngles(BandAngles(bandCount))
{
    SetOpenGLRendered(true);
    // Fetches the first values, so the first GL pass has a curve to build. The argument is
    // ignored: every call reads all bands.
    UpdateViewFromModel(-1);
}

// Each angle is the middle of its band's sector: 4 bands give 45, 135, 225 and 315 degrees, in
// radians.
std::vector<float> CircularBandsViewer::BandAngles(std::uint64_t count)
{
    std::vector<float> angles;
    angles.reserve(count);
    const double n = static_cast<double>(count);
    const double pi = juce::MathConstants<double>::pi;
    for (std::uint64_t i = 0; i < count; ++i)
        angles.push_back(static_cast<float>(static_cast<double>(i) * 2.0 * pi / n + pi / n));
    return angles;
}

// A cubic ease in and out: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375. Both branches
// meet at 0.5, so the opacity does not jump.
float CircularBandsViewer::Eased(float level)
{
    if (level < 0.5f)
        return 4.0f * level * level * level;
    const float a = 2.0f * level - 2.0f;
    return (level - 1.0f) * a * a + 1.0f;
}

CircularBandsViewer::Curve CircularBandsViewer::BuildCurve(const std::vector<float>& values,
                                                           const std::vector<float>& angles, float width,
                                                           float height, float lineWidth)
{
    Curve curve;
    // Only bands with both a value and an angle are used. With none, the early return avoids
    // dividing by n further down.
    const std::size_t n = std::min(values.size(), angles.size());
    if (n == 0)
        return curve;
    const float m = std::min(width, height);
    // A value of 0 lies on a small inner circle and 1 at 0.46 of the smaller side: in a 200 pixel
    // square the radius runs from 7 to 92, and 0.5 gives 49.5.
    const float b = 0.035f * m;
    const float s = 0.46f * m - b;
    const juce::Point<float> centre(width * 0.5f, height * 0.5f);
    // The usual handle length for a Bezier arc of 1/n of a circle, as a factor of the radius
    // (about 0.552 for n = 4). Equal values therefore give a nearly perfect circle.
    const float k = 1.3333334f * static_cast<float>(std::tan(juce::MathConstants<double>::pi / (2.0 * static_cast<double>(n))));
    std::vector<float> handles(n);
    std::vector<juce::Point<float>> tangents(n);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float v = values[i];
        const float r = v * s + b;
        handles[i] = r * k;
        const float a = angles[i];
        curve.bandPoints.emplace_back(centre.x + r * std::sin(a), centre.y - r * std::cos(a));
        // The direction in which a circle runs through this point. Both segments meeting here use
        // it, so the curve has no corner.
        tangents[i] = {std::cos(a), std::sin(a)};
        sum += v;
    }
    std::vector<GLDraw::CubicSegment> segments;
    segments.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The wrap joins the last band to the first and closes the curve.
        const std::size_t j = (i + 1) % n;
        segments.push_back({curve.bandPoints[i], curve.bandPoints[i] + tangents[i] * handles[i],
                            curve.bandPoints[j] - tangents[j] * handles[j], curve.bandPoints[j]});
    }
    const float mean = sum / static_cast<float>(n);
    // Rises fast for low means: 0 gives 0, 0.5 gives 0.875 and 1 gives 1.
    curve.level = (mean - 1.0f) * (mean - 1.0f) * (mean - 1.0f) + 1.0f;
    GLDraw::FlattenBezierSegments(segments, curve.polyline);
    GLDraw::ComputeOffsetPolyline(curve.polyline, lineWidth, curve.outline);
    return curve;
}

// A band beyond the role list counts as having id -1, which is never matched against an entry. The
// result is 0 when the first entry has no controller either.
float CircularBandsViewer::BandValue(std::size_t band)
{
    const std::vector<std::int32_t>& roles = GetRoleIds();
    const std::int32_t id = band < roles.size() ? roles[band] : -1;
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (const ParamControllerEntry& entry : entries)
        if (entry.paramId == id && id != -1 && entry.controller)
            return entry.controller->GetValue();
    // A band without a parameter shows the first listed one.
    return !entries.empty() && entries.front().controller ? entries.front().controller->GetValue() : 0.0f;
}

void CircularBandsViewer::UpdateViewFromModel(std::int32_t)
{
    std::vector<float> values(mBandCount);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = BandValue(i);
    const float lineWidth = 2.0f * GetScale();
    {
        // The values are read before the lock is taken, so it is held only for the exchange.
        const std::lock_guard<std::mutex> lock(mHandOver);
        mValues = std::move(values);
        mLineWidth = lineWidth;
        mNeedsRebuild = true;
    }
    repaint();
}

void CircularBandsViewer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The curve is built for the component's size and the line width follows the scale, so new
    // bounds need a rebuild even when no value changed.
    UpdateViewFromModel(-1);
}

std::vector<float> CircularBandsViewer::GetBandValues() const
{
    // The copy is made under the lock because UpdateViewFromModel replaces the vector.
    const std::lock_guard<std::mutex> lock(mHandOver);
    return mValues;
}

bool CircularBandsViewer::NeedsRebuild() const
{
    const std::lock_guard<std::mutex> lock(mHandOver);
    return mNeedsRebuild;
}

void CircularBandsViewer::PrepareOpenGL()
{
    // Returning here leaves mNeedsRebuild set, so the values are picked up by a later call that
    // has a context.
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    {
        std::unique_lock<std::mutex> lock(mHandOver);
        if (mNeedsRebuild)
        {
            const std::vector<float> values = mValues;
            const float lineWidth = mLineWidth;
            // Cleared before the lock is released: an update that arrives during BuildCurve sets
            // the flag again and is handled in the next pass. The curve is built from the copies,
            // without holding up the updating side.
            mNeedsRebuild = false;
            lock.unlock();
            Curve curve = BuildCurve(values, mBandAngles, w, h, lineWidth);
            mOutline = std::move(curve.outline);
            mLevel = curve.level;
        }
    }
    const float radius = std::min(w, h) * 0.5f;
    glOrtho(0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    GLFrameCapture::ClearTransparent();
    // At level 0.5 the fill has alpha 0.4 at the rim and 0.05 in the middle.
    const float eased = Eased(mLevel);
    const juce::Colour rim = mCurveColour.withAlpha(eased * 0.8f);
    const juce::Colour middle = mCurveColour.withAlpha(eased * 0.1f);
    // The gradient belongs to the whole disc and the curve only cuts it out, so higher bands reach
    // into the stronger rim colour.
    GLDraw::DrawClippedToPolygon(mOutline, [&] {
        GLDraw::DrawArcBand(40, {w * 0.5f, h * 0.5f}, 0.0f, middle, radius, rim, 0.0f,
                            juce::MathConstants<float>::twoPi);
    });
    const juce::Colour line = mCurveColour.withAlpha(mLevel);
    glColor4f(mCurveColour.getFloatRed(), mCurveColour.getFloatGreen(), mCurveColour.getFloatBlue(),
              static_cast<float>(line.getAlpha()) / 255.0f);
    // The outline is a flat list of x and y, hence half as many vertices as numbers. GL reads it
    // straight from mOutline, which must not change before the draw call returns.
    if (mOutline.size() >= 4)
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, mOutline.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(mOutline.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // Draw shows the capture rather than the GL output, so a successful capture has to ask for a
    // repaint.
    if (mCapture.CaptureTransparent())
        repaint();
}

void CircularBandsViewer::Draw(juce::Graphics& g)
{
    // The base class draws first, so the transparent capture lies on top of it.
    SmartComponent::Draw(g);
    mCapture.Paint(g, getLocalBounds());
}

} // namespace Velquin::JuceVelquinLib
