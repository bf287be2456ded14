/*
 * Turns the bound parameter into a moving level and an optional peak, then draws both. Each Step
 * moves the level, picks its frame, updates the peak, counts both countdowns down and only then
 * calls ReadLevel and DecayPeak, which rely on that order. mStep, the fall per step, is shared by
 * the level and the peak. Draw changes none of this state; it shows what the last step left. Strip
 * frames are numbered from 1, while mPeakFrameIndex starts at 0, with -1 for no frame.
 */
#include "jucevelquinlib/src/widgets/VuMeter.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/VuMeterViews.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

VuMeter* VuMeter::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto find = [&](const char* attribute) { return UIBuilderUtils::GetAttribute(attribute, node, style); };
    const std::string label(node->name(), node->name_size());
    const auto readBool = [&](const char* attribute, bool fallback) {
        const XmlAttribute* a = find(attribute);
        return a != nullptr ? GetBoolAttribute(a, label) : fallback;
    };
    const auto readInt = [&](const char* attribute, std::int32_t fallback) {
        return UIBuilderUtils::GetOptionalIntAttribute(attribute, node, style, fallback, context);
    };
    const auto readImage = [&](const char* attribute) {
        const XmlAttribute* a = find(attribute);
        return a != nullptr ? ApplyStringAliases(AttributeText(a),
                                                 context.mStringConstants)
                            : std::string();
    };

    Settings settings;
    settings.vertical = !readBool("horizontal", false);
    settings.invert = readBool("invert", false);
    settings.goBackToZero = readBool("go-back-to-zero", true);
    settings.timeToZeroMs = readInt("time-to-zero", 400);
    settings.showPeak = readBool("show-peak", false);
    // The cursor's size and hold are read whenever "show-peak" is given, even as "0".
    if (find("show-peak") != nullptr)
    {
        settings.peakCursorSize = readInt("peak-cursor-size", 3);
        settings.timeShowPeakMs = readInt("time-show-peak", 400);
    }
    settings.useParamMapping = readBool("use-param-mapping", false);
    const std::string foreground = readImage("fg-image");
    const ParametersAttributes parameters(node, name, context);
    // Without "image-nb" the count is 1 if a foreground image is given and 0 if not.
    const std::int32_t imageCount = readInt("image-nb", foreground.empty() ? 0 : 1);
    const std::string peak = readImage("peak-image");
    const std::int32_t overlap = readInt("peak-image-overlap", 0);

    // The unique_ptr frees the meter if SetupImages throws.
    auto meter = std::make_unique<VuMeter>(name, context.mBuilder, parameters.id, settings);
    meter->SetupImages(foreground, imageCount, peak, overlap);
    return meter.release();
}

// Times become whole ticks by integer division: 400 ms gives 10, 100 ms gives 2 and anything under
// 40 ms gives 0, which the later divisions by mTicksToZero have to allow for.
VuMeter::VuMeter(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId,
                 const Settings& settings)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      mVertical(settings.vertical),
      mInvert(settings.invert),
      mGoBackToZero(settings.goBackToZero),
      mTicksToZero(settings.timeToZeroMs / kTickMs),
      mShowPeak(settings.showPeak),
      mPeakCursorSize(settings.peakCursorSize),
      mPeakHoldTicks(settings.timeShowPeakMs / kTickMs),
      mUseParamMapping(settings.useParamMapping)
{
    // Without a fall or a peak the level changes only when the model reports, so no timer is
    // needed.
    if (mGoBackToZero || mShowPeak)
        startTimer(kTickMs);
}

VuMeter::~VuMeter()
{
    stopTimer();
}

void VuMeter::SetupImages(const std::string& foreground, std::int32_t imageCount, std::string peak,
                          std::int32_t overlap)
{
    // The count selects the way of drawing: above 1 the level picks a whole frame, otherwise the
    // bar is cut at the level.
    mImageCount = imageCount;
    mPeakFrames = LoadVuMeterImages(*this, foreground, imageCount, std::move(peak), overlap, mVertical);
}

void VuMeter::UpdateAfterChildrenLoading()
{
    const int length = mVertical ? getHeight() : getWidth();
    // A meter without length has no cursor rather than an endless one.
    mPeakCursorFraction = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
}

void VuMeter::UpdateChildrenBounds()
{
    // Only the images are fetched again; start and size are fractions of the bar and stay valid at
    // a new size.
    for (std::size_t i = 0; i < mPeakFrames.size(); ++i)
        mPeakFrames[i].image = GetImageFromStrip(kVuMeterPeakKey, static_cast<std::uint32_t>(i + 1));
}

// The target is what Step moves the level towards when a peak is shown. Countdowns count steps,
// not time, so each update here shortens them just as a timer tick does.
void VuMeter::UpdateViewFromModel(std::int32_t)
{
    if (mShowPeak)
        mTargetLevel = ReadMappedValue();
    Step();
}

void VuMeter::timerCallback()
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

// The logarithm is in units of 20 dB. Neighbouring segments meet at their bounds, so a changed
// constant must be matched next door: 0.1 gives 0.5 by the first formula (0.5 * -1 + 1) and by the
// second (0.4 * -1 + 0.9). The negated test also sends NaN to 0.
float VuMeter::LevelScale(float value)
{
    if (!(value > 0.00031622776f))
        return 0.0f;
    const float db = std::log10(value);
    if (value > 0.1f)
        return 0.5f * db + 1.0f;
    if (value > 0.031622775f)
        return 0.4f * db + 0.9f;
    if (value > 0.01f)
        return 0.3f * db + 0.75f;
    if (value > 0.0031622776f)
        return 0.15f * db + 0.45f;
    if (value > 0.001f)
        return 0.05f * db + 0.2f;
    return 0.1f * db + 0.35f;
}

float VuMeter::ReadMappedValue()
{
    IParameterController* controller = GetParameterController(-1);
    const float value = controller->GetValue();
    if (!mUseParamMapping)
        return LevelScale(value);
    // The mapped value is divided by the width of the mapping, so 5 in a mapping from 0 to 10 is
    // level 0.5; LevelScale is not applied.
    const MappingTools::Mapping mapping = controller->GetMapping();
    const float range = mapping.mMax - mapping.mMin;
    // A mapping without range has no level to show.
    return range != 0.0f ? mapping.NormalizedToValue(value) / range : 0.0f;
}

// Gives a frame counted from 0: with 10 images, 0.55 gives 5, and 1.0 gives 10, which is held at
// 9. The upper bound is tested before the cast, so a huge level or NaN ends on the last frame.
std::int32_t VuMeter::Frame(float level) const
{
    if (mImageCount <= 0)
        return 0;
    const float scaled = std::trunc(static_cast<float>(mImageCount) * level);
    if (!(scaled < static_cast<float>(mImageCount - 1)))
        return mImageCount - 1;
    return std::max(0, static_cast<std::int32_t>(scaled));
}

void VuMeter::Refresh()
{
    // Counted even while the meter is hidden and no repaint follows.
    ++mRepaintRequests;
    if (IsShowingInWindow(*this))
        repaint();
}

void VuMeter::Step()
{
    const float old = mLevel;
    // A rise is taken at once, a fall closes a fifth of the gap: from 1.0 towards 0.5 the level
    // goes to 0.9. Doing this before the peak test lets the peak catch a new reading before
    // ReadLevel starts to lower it.
    if (mShowPeak)
    {
        if (mLevel > mTargetLevel)
            mLevel += (mTargetLevel - mLevel) * 0.2f;
        else
            mLevel = mTargetLevel;
    }
    const std::int32_t frame = Frame(mLevel) + 1;
    if (mImageCount > 1)
    {
        if (frame != mCurrentFrame)
        {
            mCurrentFrame = frame;
            Refresh();
        }
    }
    else if (std::fabs(old - mLevel) > kVuMeterVisibleChange)
        Refresh();
    if (mShowPeak)
    {
        if (mLevel > mPeakLevel)
        {
            mPeakLevel = VuMeterClamp01(mLevel);
            mPeakFrameIndex = mImageCount > 0 ? Frame(mPeakLevel) - 1 : -1;
            // The hold and the fall share one countdown: with 10 ticks each it starts at 20, and
            // DecayPeak does nothing until it is down to 10.
            mPeakCountdown = mPeakHoldTicks + mTicksToZero;
        }
        // Recomputed at each step, so the peak heads for where the level is now; capping the ticks
        // keeps the hold time out of the division.
        const std::int32_t ticks = std::min(mPeakCountdown, mTicksToZero);
        // Before the first maximum the countdown is 0: no ticks to spread over, and nothing to fall.
        mStep = mTicksToZero < 1 || ticks == 0 ? mPeakLevel - mLevel
                                               : (mPeakLevel - mLevel) / static_cast<float>(ticks);
    }
    --mLevelCountdown;
    --mPeakCountdown;
    ReadLevel();
    if (mShowPeak)
        DecayPeak();
}

void VuMeter::ReadLevel()
{
    const float old = mLevel;
    const float value = ReadMappedValue();
    if (!mGoBackToZero)
        mLevel = value;
    else
    {
        // A higher reading restarts the fall, and its first step is taken in this same call: 0.8
        // over 10 ticks sets a step of 0.08 and leaves the level at 0.72.
        if (value > mLevel)
        {
            mLevel = value;
            mLevelCountdown = mTicksToZero;
            mStep = value / static_cast<float>(std::max(1, mTicksToZero));
        }
        if (mLevelCountdown < 0)
            return;
        mLevel -= mStep;
        if (!(mLevel >= 0.0f))
        {
            mLevel = 0.0f;
            mLevelCountdown = -1;
        }
    }
    // A series shows the level's frame, which the next step takes.
    if (mImageCount <= 1 && std::fabs(old - mLevel) > kVuMeterVisibleChange)
        Refresh();
}

// Works only while the countdown is within the fall, from mTicksToZero down to 0. At zero level
// the countdown is set to -1, which ends the fall until a new maximum starts it again.
void VuMeter::DecayPeak()
{
    const std::int32_t countdown = mPeakCountdown;
    if (countdown > mTicksToZero || countdown < 0)
        return;
    const float old = mPeakLevel;
    mPeakLevel -= mStep;
    if (!(mPeakLevel > 0.0f))
    {
        mPeakLevel = 0.0f;
        mPeakCountdown = -1;
    }
    else if (countdown == 0)
    {
        // The fall has run out above zero. A countdown of 1 makes the next step spread the gap
        // over a single tick, so the peak goes on following the level down.
        mPeakCountdown = 1;
        mStep = (mPeakLevel - mLevel) / static_cast<float>(std::max(1, mTicksToZero));
    }
    const std::int32_t index = mImageCount > 0 ? Frame(mPeakLevel) - 1 : -1;
    if (mImageCount > 1)
    {
        if (index == mPeakFrameIndex)
            return;
        mPeakFrameIndex = index;
        Refresh();
    }
    else if (std::fabs(old - mPeakLevel) > kVuMeterVisibleChange)
        Refresh();
}

void VuMeter::DrawPart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                       bool atLeastOnePixel) const
{
    DrawVuMeterImagePart(g, image, area, getWidth(), getHeight(), atLeastOnePixel);
}

void VuMeter::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const std::int32_t n = mImageCount;
    const float level = VuMeterClamp01(mLevel);
    // A strip's frame shows the level itself; a single image is cut at it.
    const juce::Rectangle<int> bar =
        n <= 1 ? VuMeterBarArea(w, h, level, mVertical, mInvert) : juce::Rectangle<int>(0, 0, w, h);
    const juce::Image foreground =
        n > 1 ? GetImageFromStrip(kVuMeterForegroundKey, static_cast<std::uint32_t>(mCurrentFrame)) : GetImage(kVuMeterForegroundKey);
    if (foreground.isValid())
    {
        SmartComponent::Draw(g);
        DrawPart(g, foreground, bar, false);
    }
    else
    {
        g.setColour(mBackgroundColour);
        g.fillRect(bar);
    }

    const float peak = VuMeterClamp01(mPeakLevel);
    if (!mShowPeak || !(peak > mLevel))
        return;
    if (!mPeakFrames.empty())
    {
        // Index + 2 is the peak's own frame in the foreground's numbering, so the peak is hidden
        // once the level's frame reaches it. With 10 images a peak of 0.55 has index 4, and is
        // hidden from current frame 6 on.
        if (mPeakFrameIndex < 0 || mPeakFrameIndex + 2 <= mCurrentFrame ||
            mPeakFrameIndex >= static_cast<std::int32_t>(mPeakFrames.size()))
            return;
        const PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(mPeakFrameIndex)];
        if (!frame.image.isValid())
            return;
        g.drawImage(frame.image, VuMeterSegmentArea(w, h, frame.start, frame.size, mVertical).toFloat());
        return;
    }
    juce::Rectangle<int> cursor;
    if (n > 1)
    {
        if (mPeakFrameIndex + 2 <= mCurrentFrame)
            return;
        // The cursor is one of n - 1 equal segments. With 5 images, a height of 100 and index 1, m
        // is 0.25 and k is 2, so a vertical cursor starts at 50 and is 25 high.
        const float m = 1.0f / static_cast<float>(n - 1);
        const float k = static_cast<float>(mPeakFrameIndex + 1);
        if (mPeakFrameIndex < 0)
            cursor = mVertical ? juce::Rectangle<int>(0, h, w, 0) : juce::Rectangle<int>(w, 0, 0, h);
        else if (mVertical)
            cursor = {0, static_cast<int>(std::ceil((1.0f - k * m) * static_cast<float>(h))), w,
                      static_cast<int>(std::ceil(static_cast<float>(h) * m))};
        else
            cursor = {static_cast<int>(std::ceil(k * m * static_cast<float>(w))), 0,
                      static_cast<int>(std::ceil(static_cast<float>(w) * m)), h};
    }
    else if (mVertical)
        cursor = {0, static_cast<int>((1.0f - peak) * static_cast<float>(h)), w,
                  static_cast<int>(static_cast<float>(h) * mPeakCursorFraction)};
    else
    {
        // The cursor ends at the peak: at width 64, peak 0.75 and fraction 0.0625 it covers 44 to
        // 48. The vertical one above starts at the peak and extends downwards.
        const float fw = static_cast<float>(w);
        cursor = {static_cast<int>(fw * peak - fw * mPeakCursorFraction), 0,
                  static_cast<int>(fw * mPeakCursorFraction), h};
    }
    const juce::Image peakImage = GetImage(kVuMeterPeakKey);
    if (peakImage.isValid())
        DrawPart(g, peakImage, cursor, true);
    else
    {
        g.setColour(mBackgroundColour);
        g.fillRect(cursor);
    }
}

} // namespace Velquin::JuceVelquinLib
