/*
 * Turns one level parameter into a moving bar and an optional held peak. A model change only sets
 * a target position; Step then moves the shown position towards it, up at once and down through
 * Fall. Step runs on the timer when there is a release or a peak to animate, and directly from the
 * model change otherwise. ReadAttributes must run before UpdateAfterChildrenLoading, which uses
 * its step counts and cursor size.
 */
#include "jucevelquinlib/src/widgets/IVuMeter.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/VuMeter.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Milliseconds to timer steps.
std::int32_t Steps(double milliseconds, const char* attribute)
{
    // The factor is 1 / kStepMs and must change with it. Fractions are dropped: 400 ms gives 10
    // steps, 99 ms gives 2, and anything under 40 ms gives 0, which turns the release or the peak
    // off.
    return UIBuilderUtils::CheckedInt32(std::trunc(milliseconds * 0.025), attribute);
}

} // namespace

IVuMeter::Binding IVuMeter::BoundParameter(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    return Binding{context.mBuilder, parameters.id};
}

void IVuMeter::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* horizontal = UIBuilderUtils::GetAttribute("horizontal", node, style))
        mVertical = !GetBoolAttributeWithConstants(horizontal, "horizontal", context.mNumberConstants);
    mReleaseSteps = Steps(UIBuilderUtils::GetOptionalDoubleAttribute("release-time", node, style, 400.0, context),
                          "release-time");
    mPeakHoldSteps = Steps(UIBuilderUtils::GetOptionalDoubleAttribute("peak-hold-time", node, style, 400.0, context),
                           "peak-hold-time");
    mPeakCursorSize = UIBuilderUtils::CheckedInt32(
        UIBuilderUtils::GetOptionalDoubleAttribute("peak-cursor-size", node, style, 0.0, context), "peak-cursor-size");
    // Both are needed, so the default cursor size of 0 leaves the peak off.
    mPeakEnabled = mPeakHoldSteps > 0 && mPeakCursorSize > 0;
    if (const XmlAttribute* invert = UIBuilderUtils::GetAttribute("invert", node, style))
        mInvert = GetBoolAttribute(invert, "invert");
    const std::string mapping =
        UIBuilderUtils::GetStringAttribute("vu-mapping", node, style, "ppm", context.mStringConstants);
    if (mapping == "ppm")
        mMappingKind = kPpm;
    else if (mapping == "param")
        mMappingKind = kParam;
    else
        VTHROW(std::string("vu-mapping") + "argument for component " + getName().toStdString() +
               "is not a valid vu-meter mapping.");
}

float IVuMeter::MapLevelToPosition(float level)
{
    if (mMappingKind == kPpm)
        return VuMeter::LevelScale(level);
    if (mMappingKind != kParam)
        return 0.0f;
    const MappingTools::Mapping mapping = GetParameterController(-1)->GetMapping();
    const float range = mapping.mMax - mapping.mMin;
    // A mapping without range has no level to show.
    return range != 0.0f ? mapping.NormalizedToValue(level) / range : 0.0f;
}

float IVuMeter::Along(float position, float length) const
{
    // Screen y grows downward, so an upright bar is measured from the far end and "invert" swaps
    // the end. Position 0.25 on a length of 100 gives 75 when vertical, 25 when horizontal.
    const bool fromEnd = mVertical != mInvert;
    return fromEnd ? length * (1.0f - position) : length * position;
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    const float length = BarLength();
    // A meter without length has no cursor rather than an endless one.
    mCursorFraction = length > 0.0f ? static_cast<float>(mPeakCursorSize) / length : 0.0f;
    if (mReleaseSteps > 0 || mPeakEnabled)
        startTimer(kStepMs);
}

void IVuMeter::UpdateViewFromModel(std::int32_t)
{
    mTargetPosition = MapLevelToPosition(GetParameterController(-1)->GetValue());
    // While the timer runs the next tick picks up the target; stepping here as well would make the
    // release faster with each model change.
    if (!isTimerRunning())
        Step();
}

void IVuMeter::timerCallback()
{
    try
    {
        Step();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "VU meter ", getName().toStdString(), ": ", e.what());
    }
}

float IVuMeter::Fall(float position) const
{
    if (mReleaseSteps <= 0)
        return mTargetPosition;
    // A linear fall: with 10 release steps each tick takes off 0.1, so full scale empties in 400
    // ms. The cap brings a level above full scale straight back to 1: from 1.5 with a target of
    // 0.2, the next position is 1.
    const float candidate = position - 1.0f / static_cast<float>(mReleaseSteps);
    return candidate >= mTargetPosition ? std::min(candidate, 1.0f) : mTargetPosition;
}

void IVuMeter::Step()
{
    const float oldLevel = mDisplayedPosition;
    mDisplayedPosition = mDisplayedPosition > mTargetPosition ? Fall(mDisplayedPosition) : mTargetPosition;
    OnLevelChanged();
    // Only the repaint depends on visibility; the positions keep moving while the meter is hidden.
    if (IsShowingInWindow(*this) && NeedsRepaint(oldLevel, mDisplayedPosition, false))
        repaint();
    if (!mPeakEnabled)
        return;
    const float oldPeak = mPeakPosition;
    if (mPeakPosition > mTargetPosition)
    {
        if (mHoldCounter > 0)
            --mHoldCounter;
        else
            mPeakPosition = Fall(mPeakPosition);
    }
    else
    {
        mPeakPosition = mTargetPosition;
        // An equal level restarts the hold too. With 10 hold steps the peak stays for 10 lower
        // ticks and falls from the eleventh.
        mHoldCounter = mPeakHoldSteps;
    }
    OnPeakChanged();
    if (IsShowingInWindow(*this) && NeedsRepaint(oldPeak, mPeakPosition, true))
        repaint();
}

} // namespace Velquin::JuceVelquinLib
