/*
 * Turns the engine's data blocks into paths and a colour gradient, which Draw strokes without
 * reading a parameter. The constructor maps roles to ids, UpdateAfterChildrenLoading reads the
 * block sizes and sets mLoaded, and from then on UpdateViewFromModel rebuilds everything on a
 * parameter update or a new size. It takes the quantisation steps first, because the curve and the
 * trails both look up their heights through them, and the tracking gradient last. ReadCurve
 * returns no values when the block no longer has the size read at load, and the rebuild stops
 * there.
 */
#include "jucevelquinlib/src/widgets/CurveSmallView.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Each of red, green and blue a step towards white; alpha kept.
juce::Colour Lighter(juce::Colour c)
{
    // The distance to 255 shrinks by the factor 1.4: 0 becomes 72 and 255 stays 255, so the result
    // cannot overflow the byte.
    auto lift = [](juce::uint8 v) { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - v) / 1.4f); };
    return juce::Colour(lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()), c.getAlpha());
}

} // namespace

CurveSmallView::CurveSmallView(const std::string& name, const std::vector<std::int32_t>& ids,
                               const std::vector<std::string>& roles, juce::Colour colour,
                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mColour(colour), mLightColour(Lighter(colour))
{
    // The shorter list ends the loop, so an id without a role name is left out. A role that is not
    // named keeps kUnbound, which the rest of the class takes as "not used".
    for (std::size_t k = 0; k < ids.size() && k < roles.size(); ++k)
    {
        const auto id = static_cast<std::uint32_t>(ids[k]);
        const std::string& role = roles[k];
        if (role == "Curve")
            mCurveParamId = id;
        else if (role == "Remanence")
            mRemanenceParamId = id;
        else if (role == "Tracking")
            mTrackingParamId = id;
        else if (role == "Active")
            mActiveParamId = id;
        else if (role == "Quantization")
            mQuantizationParamId = id;
        else
            VLOG(LogChannel::kParameters, CLog::kError, "Invalid param name for curve view");
    }
}

void CurveSmallView::GetCurveSmallViewAttributes(CurveSmallViewAttributes& attributes, const XmlNode* node,
                                                 XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(
        UIBuilderUtils::GetAttribute(kPredefinedStyleAttribute, node, nullptr),
        context.mPredefinedStyles, context.mStringConstants);
    // Reset first, so a struct used before does not carry its old colour over to a node that has
    // none.
    attributes = CurveSmallViewAttributes();
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("color", node, style))
    {
        attributes.colourText.assign(colour->value(), colour->value_size());
        attributes.colour = AColour::GetColourFromAttribute(colour, context);
    }
}

CurveSmallView::~CurveSmallView() = default;

IParameterController* CurveSmallView::Controller(std::uint32_t id)
{
    // An unbound role gives nullptr without a search; callers test the result before using it.
    return Bound(id) ? FindBoundController(*this, static_cast<std::int32_t>(id)) : nullptr;
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    IParameterController* curve = Controller(mCurveParamId);
    if (curve == nullptr)
        throw CException("Not curve param id for curve-small-view " + getName().toStdString(),
                         "jucevelquinlib/src/widgets/CurveSmallView", 80);
    // The size at load sets the number of values for the life of the view; IsCurveParamDataValid
    // compares later blocks with it. The cap of 2^24 keeps every index exact when it is converted
    // to float.
    mValueCount = static_cast<std::int32_t>(std::min<std::size_t>(curve->GetData().size / sizeof(float), 1u << 24));
    // Maps -1..1 onto the indices: 128 values give 63.5, so position 1 falls on (1 + 1) x 63.5 =
    // 127.
    mHalfRange = static_cast<float>(mValueCount - 1) * 0.5f;
    // One step of depth takes 128 bytes, a 4-byte float for each of the 32 histories. A block of
    // 1280 bytes therefore has a depth of 10.
    if (IParameterController* remanence = Controller(mRemanenceParamId))
        mRemanenceDepth = static_cast<std::int32_t>(std::min<std::size_t>(remanence->GetData().size / 128, 1u << 24));
    if (Bound(mTrackingParamId))
    {
        mTracking.ages.assign(static_cast<std::size_t>(std::max(0, mValueCount)), 0);
        mTracking.position = 0;
    }
    // The height at load is the reference for Scale, so it must be taken before the first update
    // below.
    mInitialHeight = getHeight();
    // Must be set before the call below, which otherwise returns at once and leaves the view
    // without a curve.
    mLoaded = true;
    UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
}

bool CurveSmallView::IsCurveParamDataValid()
{
    IParameterController* curve = Controller(mCurveParamId);
    if (curve == nullptr)
        return false;
    const ParamDataBlock block = curve->GetData();
    if (block.data == nullptr)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "Data not found for parameter");
        return false;
    }
    // The first test also refuses an empty block when mValueCount is 0, where the comparison of
    // counts alone would pass.
    if (block.size < sizeof(float) || block.size / sizeof(float) != static_cast<std::size_t>(mValueCount))
    {
        VLOG(LogChannel::kParameters, CLog::kError, "Data number incorrect ", curve->GetName());
        return false;
    }
    return true;
}

std::vector<float> CurveSmallView::ReadCurve()
{
    std::vector<float> values;
    if (!IsCurveParamDataValid())
        return values;
    const ParamDataBlock block = Controller(mCurveParamId)->GetData();
    values.resize(static_cast<std::size_t>(mValueCount));
    // The check above has matched the block's whole floats to mValueCount, so the copy stays
    // inside it. memcpy asks for no alignment of the source.
    std::memcpy(values.data(), block.data, values.size() * sizeof(float));
    return values;
}

float CurveSmallView::QuantizedY(const std::vector<float>& curve, std::int32_t k) const
{
    if (curve.empty())
        return 0.0f;
    // With 16 steps the runs are 3 indices long, so k = 7 shows the value at index 6. The clamp
    // keeps the lookup inside the curve for any k.
    const std::int32_t q = std::clamp(CurveQuantizedIndex(k, mQuantizationSteps), 0, static_cast<std::int32_t>(curve.size()) - 1);
    return static_cast<float>(CurveValueToY(curve[static_cast<std::size_t>(q)], static_cast<float>(getHeight())));
}

float CurveSmallView::Scale() const
{
    // A view loaded at 100 pixels and now 150 high gives 1.5. Without a height at load the factor
    // stays 1 and the division by zero is avoided.
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight) : 1.0f;
}

void CurveSmallView::UpdateQuantization()
{
    if (IParameterController* quantization = Controller(mQuantizationParamId))
        mQuantizationSteps = CurveQuantizationSteps(quantization->GetDiscreteIndex());
}

// The id is ignored: an update of any bound parameter rebuilds all parts. Exceptions end here in
// the log, so a failing read does not reach the caller.
void CurveSmallView::UpdateViewFromModel(std::int32_t)
{
    try
    {
        if (!mLoaded)
            return;
        UpdateQuantization();
        // Cleared before the data is checked, so a curve that fails the check leaves an empty path
        // and not an outdated one.
        mCurvePath.clear();
        const std::vector<float> curve = ReadCurve();
        if (curve.empty())
            return;
        const float H = static_cast<float>(getHeight());
        // The path starts at mid-height on the left edge, so a first value other than 0 shows as a
        // vertical line there.
        mCurvePath.startNewSubPath(0.0f, static_cast<float>(CurveValueToY(0.0f, H)));
        for (std::int32_t i = 0; i < mValueCount; ++i)
            mCurvePath.lineTo(static_cast<float>(i), QuantizedY(curve, i));
        // The path is built with one unit per index and stretched afterwards. At 256 pixels and
        // 128 values the factor is 2, and the last index, 127, lies at x = 254.
        mCurvePath.applyTransform(
            juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mValueCount), 1.0f));
        UpdateRemanence();
        UpdateTrackingGradient();
        repaint();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": parameter update ignored: ", e.what());
    }
}

void CurveSmallView::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The paths are in pixels: a new size redraws them.
    if (mLoaded)
        UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
}

void CurveSmallView::UpdateRemanence()
{
    if (!Bound(mRemanenceParamId))
        return;
    // Emptied ahead of the checks below, so trails of an earlier update do not outlive a missing
    // block or an invalid curve.
    mRemanencePaths.clear();
    mRemanenceDotsPath.clear();
    if (mRemanenceDepth == 0)
        return;
    IParameterController* remanence = Controller(mRemanenceParamId);
    const ParamDataBlock block = remanence != nullptr ? remanence->GetData() : ParamDataBlock{};
    if (block.data == nullptr)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "Data not found for parameter UpdateRemanence ", __LINE__);
        return;
    }
    const std::vector<float> curve = ReadCurve();
    if (curve.empty())
        return;
    const float c = Scale();
    const float e = static_cast<float>(getWidth()) / static_cast<float>(mValueCount);
    // One path per depth step, shared by all histories. BuildRemanenceTrails gets the same depth
    // and numbers its strokes 1..depth - 1, so the lookup below stays in range and path 0 stays
    // empty.
    mRemanencePaths.resize(static_cast<std::size_t>(mRemanenceDepth));
    const RemanenceTrails trails = BuildRemanenceTrails(block.data, block.size, mRemanenceDepth, mValueCount);
    // The dots get their x in pixels here and are left out of the transform below, which would
    // stretch the circles into ellipses. Their diameter of 16 grows with the view's height.
    for (const std::int32_t k : trails.dots)
        mRemanenceDotsPath.addEllipse(static_cast<float>(k) * e - 8.0f * c, QuantizedY(curve, k) - 8.0f * c, 16.0f * c,
                                      16.0f * c);
    for (const RemanenceStroke& stroke : trails.strokes)
    {
        juce::Path& path = mRemanencePaths[static_cast<std::size_t>(stroke.path)];
        path.startNewSubPath(static_cast<float>(stroke.from), QuantizedY(curve, stroke.from));
        // Visits each index on the way so that the trail follows the curve: a stroke from 12 to 9
        // passes 12, 11, 10 and 9 and does not cut straight across.
        for (std::int32_t m = stroke.from; m >= stroke.to; --m)
            path.lineTo(static_cast<float>(m), QuantizedY(curve, m));
    }
    for (juce::Path& path : mRemanencePaths)
        path.applyTransform(juce::AffineTransform::scale(e, 1.0f));
}

void CurveSmallView::UpdateTracking()
{
    IParameterController* tracking = Controller(mTrackingParamId);
    if (tracking == nullptr)
        return;
    // Each call ages the highlight by one step, even when the value has not moved, so the fade
    // runs at the pace of the updates, including those for a new size.
    UpdateTrackingAges(mTracking, tracking->GetValue(), mHalfRange);
}

void CurveSmallView::UpdateTrackingGradient()
{
    if (!Bound(mTrackingParamId))
        return;
    // Without an "Active" parameter mActive keeps its initial true. While inactive, the ages and
    // the gradient stay as they were.
    if (IParameterController* active = Controller(mActiveParamId))
    {
        mActive = active->GetValue() > 0.0f;
        if (!mActive)
            return;
    }
    UpdateTracking();
    const std::vector<std::int32_t>& ages = mTracking.ages;
    const float W = static_cast<float>(getWidth());
    // A stopped position has no trail, so the whole curve gets the full colour. The cast to uint8
    // picks the 0..255 overload of withAlpha; the float one expects 0..1.
    if (ages.empty() || mTracking.direction == 0)
    {
        mTrackingGradient = juce::ColourGradient(mColour.withAlpha(static_cast<juce::uint8>(255)), 0.0f, 0.0f,
                                                 mColour.withAlpha(static_cast<juce::uint8>(255)), W, 0.0f, false);
        return;
    }
    // The alpha fraction falls in a line with age: 0 gives 1, 25 gives 0.75 and 100 gives 0.
    auto A = [this](std::int32_t age) { return mColour.withAlpha(AlphaByte(1.0f - static_cast<float>(age) / 100.0f)); };
    auto age = [&ages](std::int32_t i) { return ages[static_cast<std::size_t>(i)]; };
    const auto n = static_cast<std::int32_t>(ages.size());
    const float fn = static_cast<float>(n);
    mTrackingGradient = juce::ColourGradient(A(ages.front()), 0.0f, 0.0f, A(ages.back()), W, 0.0f, false);
    // f says that a falling run of ages has its first stop; z counts the indices since the last
    // stop. Together they keep the number of stops small while the curve is long.
    bool f = false;
    int z = 0;
    if (mTracking.direction == 1)
    {
        // Moving forwards, ages fall towards the position and jump up after it. Ages 20, 10, 0,
        // 100 give a stop of age 20 at 0/4, then 0 at 2/4 and 100 at 3/4; that last pair makes the
        // sharp front edge. Within a long fall a further stop comes after more than 10 indices.
        for (std::int32_t i = 0; i + 1 < n; ++i)
        {
            const std::int32_t j = i + 1;
            if (!f && age(j) < age(i))
            {
                mTrackingGradient.addColour(static_cast<float>(i) / fn, A(age(i)));
                f = true;
                z = 0;
            }
            else if (z > 10 && age(j) < age(i))
            {
                mTrackingGradient.addColour(static_cast<float>(i) / fn, A(age(j)));
                z = 0;
            }
            if (age(i) < age(j))
            {
                mTrackingGradient.addColour(static_cast<float>(i) / fn, A(age(i)));
                mTrackingGradient.addColour(static_cast<float>(i + 1) / fn, A(age(j)));
                z = 0;
                f = false;
            }
            ++z;
        }
        return;
    }
    // The mirror of the loop above: moving backwards, the trail lies at the higher indices, so the
    // walk runs from the right end down and the sharp edge falls on the lower side.
    for (std::int32_t u = n - 1; u >= 1; --u)
    {
        const std::int32_t i = u - 1;
        if (!f && age(i) < age(i + 1))
        {
            mTrackingGradient.addColour(static_cast<float>(u) / fn, A(age(i + 1)));
            f = true;
            z = 0;
        }
        else if (z > 10 && age(i) < age(i + 1))
        {
            mTrackingGradient.addColour(static_cast<float>(u) / fn, A(age(i)));
            z = 0;
        }
        if (age(i + 1) < age(i))
        {
            mTrackingGradient.addColour(static_cast<float>(u) / fn, A(age(i + 1)));
            mTrackingGradient.addColour(static_cast<float>(u - 1) / fn, A(age(i)));
            z = 0;
            f = false;
        }
        ++z;
    }
}

void CurveSmallView::StrokeRemanence(juce::Graphics& g, float thickness) const
{
    // Path 0 holds no stroke, so the newest visible stretch, path 1, gets 204, the next 163, and
    // so on by the factor 0.8.
    int alpha = 255;
    for (const juce::Path& path : mRemanencePaths)
    {
        g.setColour(mLightColour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.strokePath(path, juce::PathStrokeType(thickness));
        alpha = std::min(255, juce::roundToInt(static_cast<float>(alpha) * 0.8f));
    }
}

void CurveSmallView::Draw(juce::Graphics& g)
{
    if (getWidth() <= 0)
        return;
    // The trails go first so that the curve is painted over them.
    if (Bound(mRemanenceParamId))
        StrokeRemanence(g, 1.5f);
    // A tracking view that is not active draws its trails but no curve.
    if (!Bound(mTrackingParamId))
        g.setColour(mColour);
    else if (mActive)
        g.setGradientFill(mTrackingGradient);
    else
        return;
    g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
}

} // namespace Velquin::JuceVelquinLib
