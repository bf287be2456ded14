/*
 * Draws level bars with a peak marker in two ways, as filled rectangles and as parts of images.
 * Both classes read their attributes after IVuMeter's, turn the displayed and peak positions into
 * pixels or strip frames, and tell through NeedsRepaint whether a change is worth drawing.
 * SoftVuMeter splits the bar at its thresholds and sends the pieces through DrawSegment, Span and
 * FillLit. ImageVuMeter keeps its frame numbers up to date in OnLevelChanged and OnPeakChanged,
 * and its Draw relies on them. The free functions do the image loading and the area arithmetic.
 */
#include "jucevelquinlib/src/widgets/VuMeterViews.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// "bar.png" and 10 give "bar10.png".
std::string NumberedName(const std::string& name, std::int32_t number)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    const std::string text = FormatNumber(number, NumberFormat::kFixed, 0);
    // A dot before the last slash belongs to a folder, so "img.v2/bar" and 10 give "img.v2/bar10".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + text;
    return name.substr(0, dot) + text + name.substr(dot);
}

// The decibel threshold of a colour child as a level.
float ThresholdLevel(const XmlNode* child, const XmlBuildContext& context)
{
    // Without a threshold the child counts from 0 dB, which is level 1; -20 dB gives 0.1.
    const double db = UIBuilderUtils::GetOptionalDoubleAttribute("threshold", child, nullptr, 0.0, context);
    return static_cast<float>(std::pow(10.0, db * 0.05));
}

juce::Colour ChildColour(const XmlNode* child, const XmlBuildContext& context)
{
    const XmlAttribute* colour = child->first_attribute("color");
    CheckRequiredAttribute(colour, __FILE__, __LINE__, "color");
    return AColour::GetColourFromAttribute(colour, context);
}

// The element's children of that name, else its style's.
const XmlNode* FirstChild(const XmlNode* node, const XmlNode* style, const char* name)
{
    // One child of its own hides all of the style's: the two lists are not merged, and
    // next_sibling later walks within the same parent.
    if (const XmlNode* child = node->first_node(name))
        return child;
    return style != nullptr ? style->first_node(name) : nullptr;
}

juce::Colour Lightened(juce::Colour colour, float backlight)
{
    const auto light = [backlight](juce::uint8 c) {
        // The distance to 255 is divided by backlight + 1: with a backlight of 1, a channel of 55
        // becomes 255 - 200 / 2 = 155. A backlight of 0 changes nothing, and large values approach
        // white.
        return static_cast<juce::uint8>(std::trunc(255.0f - (255.0f - static_cast<float>(c)) / (backlight + 1.0f)));
    };
    return juce::Colour(light(colour.getRed()), light(colour.getGreen()), light(colour.getBlue()),
                        colour.getAlpha());
}

} // namespace

std::vector<VuMeter::PeakFrame> LoadVuMeterImages(SmartComponent& meter, const std::string& foreground,
                                                  std::int32_t frameCount, std::string peak, std::int32_t overlap,
                                                  bool vertical)
{
    const std::string name = meter.getName().toStdString();
    if (!foreground.empty())
    {
        if (frameCount > 1)
        {
            if (!meter.SetImage(kVuMeterForegroundKey, foreground))
                VTHROW("Can't find image strip " + foreground + " for vumeter " + name);
        }
        else if (!meter.AddImage(kVuMeterForegroundKey, foreground, true))
            VTHROW("Can't find image " + foreground + " for vumeter " + name);
    }
    if (peak.empty())
        peak = frameCount > 1 ? NumberedName(foreground, frameCount) : foreground;
    std::vector<VuMeter::PeakFrame> segments;
    // The peak is tried as a single image first, which needs no segments; if that fails, it is
    // tried as a strip.
    if (peak.empty() || meter.AddImage(kVuMeterPeakKey, peak, true))
        return segments;
    if (frameCount <= 1 || !meter.SetImage(kVuMeterPeakKey, peak))
        VTHROW("Can't find image " + peak + " for vumeter " + name);
    // A strip of n frames has n - 1 segments, because a peak in the lowest frame gets no marker
    // (see OnPeakChanged).
    segments.assign(static_cast<std::size_t>(frameCount - 1), VuMeter::PeakFrame());
    float sum = 0.0f;
    // Positions are summed from the last segment, which starts at 0, back to the first. Three
    // segments of 20 pixels with an overlap of 5 start at 0, 15 and 30 and end at 50; divided by
    // that sum, the starts become 0, 0.3 and 0.6 and the sizes 0.4.
    for (std::int32_t j = frameCount - 2; j >= 0; --j)
    {
        VuMeter::PeakFrame& segment = segments[static_cast<std::size_t>(j)];
        segment.image = meter.GetImageFromStrip(kVuMeterPeakKey, static_cast<std::uint32_t>(j + 1));
        segment.start = sum;
        if (segment.image.isValid())
            segment.size = static_cast<float>(vertical ? segment.image.getHeight() : segment.image.getWidth());
        sum += segment.size;
        if (j > 0)
            sum -= static_cast<float>(overlap);
    }
    if (sum != 0.0f)
        for (VuMeter::PeakFrame& segment : segments)
        {
            segment.start /= sum;
            segment.size /= sum;
        }
    return segments;
}

juce::Rectangle<int> VuMeterBarArea(int width, int height, float level, bool vertical, bool invert)
{
    // The level has to be within 0..1, or the bar leaves the component. For a height of 200 and a
    // level of 0.25 the length is 50, from y 150, or from y 0 when inverted.
    if (vertical)
    {
        const int length = static_cast<int>(static_cast<float>(height) * level);
        return {0, invert ? 0 : height - length, width, length};
    }
    const int length = static_cast<int>(static_cast<float>(width) * level);
    return {invert ? width - length : 0, 0, length, height};
}

juce::Rectangle<int> VuMeterSegmentArea(int width, int height, float start, float size, bool vertical)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Truncating the start and rounding the size up can make neighbours overlap slightly but
    // leaves no gap between them.
    return vertical ? juce::Rectangle<int>(0, static_cast<int>(h * start), width, static_cast<int>(std::ceil(h * size)))
                    : juce::Rectangle<int>(static_cast<int>(w * start), 0, static_cast<int>(std::ceil(w * size)), height);
}

void DrawVuMeterImagePart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int width,
                          int height, bool atLeastOnePixel)
{
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    // Multiplying before dividing keeps the integer precision. For a 40 x 400 image on a 20 x 200
    // component, an area from y 150 that is 50 high takes 100 rows from row 300. The width and
    // height must not be 0; the Draw methods return early for an empty component.
    int sw = iw * area.getWidth() / width;
    int sh = ih * area.getHeight() / height;
    // A thin area can scale to nothing: 3 of 200 pixels on an image 50 high is 0 rows, raised to 1
    // here.
    if (atLeastOnePixel)
    {
        sw = std::max(1, sw);
        sh = std::max(1, sh);
    }
    g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), iw * area.getX() / width,
                ih * area.getY() / height, sw, sh);
}

// ---- SoftVuMeter ----

void SoftVuMeter::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    IVuMeter::ReadAttributes(node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    mBacklight = UIBuilderUtils::GetOptionalFloatAttribute("backlight", node, style, 0.0f, context);
    mGlow = UIBuilderUtils::GetOptionalFloatAttribute("glow", node, style, 0.0f, context);
    mSeparationThickness = UIBuilderUtils::GetOptionalFloatAttribute("separation-thickness", node, style, 1.0f, context);

    // A repeated read starts from an empty list. Draw stops at the first threshold the level has
    // not passed, so the children have to come in rising order.
    mThresholds.clear();
    for (const XmlNode* child = FirstChild(node, style, "optionnalcolor"); child != nullptr;
         child = child->next_sibling("optionnalcolor"))
    {
        const juce::Colour colour = ChildColour(child, context);
        mThresholds.push_back({MapLevelToPosition(ThresholdLevel(child, context)), colour});
    }
    if (const XmlNode* clipping = FirstChild(node, style, "optionnalclippingcolor"))
    {
        mClippingColour = ChildColour(clipping, context);
        mClippingPosition = MapLevelToPosition(ThresholdLevel(clipping, context));
    }
}

bool SoftVuMeter::NeedsRepaint(float oldPosition, float newPosition, bool) const
{
    const float h = static_cast<float>(getHeight());
    return std::trunc(h * oldPosition) != std::trunc(h * newPosition) &&
           std::fabs(oldPosition - newPosition) > kVuMeterVisibleChange;
}

std::pair<int, int> SoftVuMeter::Track() const
{
    const int across = mVertical ? getWidth() : getHeight();
    // mGlow is the fraction left free on either side: 40 pixels across with a glow of 0.25 leave a
    // track of 20 at offset 10.
    const int thickness = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(across));
    return {(across - thickness) / 2, thickness};
}

juce::Rectangle<int> SoftVuMeter::Span(int start, int end) const
{
    const auto [offset, thickness] = Track();
    return mVertical ? juce::Rectangle<int>(offset, start, thickness, end - start)
                     : juce::Rectangle<int>(start, offset, end - start, thickness);
}

void SoftVuMeter::FillLit(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const
{
    if (mBacklight <= 0.0f)
    {
        g.setColour(colour);
        g.fillRect(area);
        return;
    }
    const juce::Rectangle<float> r = area.toFloat();
    // Across the bar: left to right when vertical, bottom to top when horizontal.
    juce::ColourGradient gradient = mVertical ? juce::ColourGradient(colour, r.getX(), r.getY(), colour,
                                                                     r.getRight(), r.getY(), false)
                                              : juce::ColourGradient(colour, r.getX(), r.getBottom(), colour,
                                                                     r.getX(), r.getY(), false);
    gradient.addColour(0.5, Lightened(colour, mBacklight));
    g.setGradientFill(gradient);
    g.fillRect(area);
}

void SoftVuMeter::DrawSegment(juce::Graphics& g, float from, float to, juce::Colour colour, bool first) const
{
    const float length = BarLength();
    // The background covers the full track, so the first segment must be drawn before the others
    // or it would wipe them out.
    if (first)
    {
        g.setColour(mBackgroundColour);
        g.fillRect(Span(0, static_cast<int>(length)));
    }
    const float a = Along(from, length);
    const float b = Along(to, length);
    // The sign of the direction in which the bar grows. With a = 150, b = 100 and a separation of
    // 2 it is -1, and a later segment runs from 149 to 101, half a gap taken off at both ends.
    const float inwards = b >= a ? 1.0f : -1.0f;
    const float half = mSeparationThickness / 2.0f;
    // A vertical bar starts flush with its edge; a horizontal one keeps the gap there too.
    const int start = static_cast<int>(mVertical && first ? a : a + inwards * half);
    const int end = static_cast<int>(b - inwards * half);
    // A segment no longer than its gaps has nothing left to fill. An empty bar ends here too, with
    // its background already drawn.
    if ((end - start) * static_cast<int>(inwards) <= 0)
        return;
    const juce::Rectangle<int> area = Span(std::min(start, end), std::max(start, end));
    FillLit(g, area, colour);
    if (mGlow <= 0.0f)
        return;
    // The glow spans the whole component across the bar, not just the track. It rises from
    // transparent at the edges to a fifth of the colour's alpha at the sides of the track.
    const juce::Rectangle<int> glowArea = mVertical ? juce::Rectangle<int>(0, area.getY(), getWidth(), area.getHeight())
                                                    : juce::Rectangle<int>(area.getX(), 0, area.getWidth(), getHeight());
    const juce::Rectangle<float> r = glowArea.toFloat();
    juce::ColourGradient gradient =
        mVertical ? juce::ColourGradient(juce::Colours::transparentBlack, r.getX(), r.getY(),
                                         juce::Colours::transparentBlack, r.getRight(), r.getY(), false)
                  : juce::ColourGradient(juce::Colours::transparentBlack, r.getX(), r.getBottom(),
                                         juce::Colours::transparentBlack, r.getX(), r.getY(), false);
    // The cast selects the 0..255 overload of withAlpha; a float would be read as 0..1. An alpha
    // of 255 becomes 51.
    const juce::Colour faint =
        colour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(colour.getAlpha() * 0.2f))));
    gradient.addColour(mGlow, faint);
    gradient.addColour(1.0 - mGlow, faint);
    g.setGradientFill(gradient);
    g.fillRect(glowArea);
}

void SoftVuMeter::Draw(juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float peak = VuMeterClamp01(mPeakPosition);
    // The peak decides, not the level, so the bar keeps the clipping colour until the peak
    // position falls.
    const bool clipping = peak >= mClippingPosition && mClippingColour != kNoColour;
    const float level = VuMeterClamp01(mDisplayedPosition);
    const juce::Colour base = clipping ? mClippingColour : GetForegroundFill();

    // With thresholds at 0.6 and 0.8 and a level of 0.7, the first segment is 0 to 0.6 in the base
    // colour; the loop then adds 0.6 to 0.7 in the first threshold's colour and stops at 0.8.
    const bool stopsFirst = mThresholds.empty() || level <= mThresholds.front().position;
    DrawSegment(g, 0.0f, stopsFirst ? level : mThresholds.front().position, base, true);
    for (std::size_t i = 0; i < mThresholds.size() && level > mThresholds[i].position; ++i)
    {
        const bool last = i + 1 == mThresholds.size() || level <= mThresholds[i + 1].position;
        DrawSegment(g, mThresholds[i].position, last ? level : mThresholds[i + 1].position,
                    clipping ? mClippingColour : mThresholds[i].colour, false);
    }

    if (!mPeakEnabled || !(peak > mDisplayedPosition))
        return;
    juce::Colour colour = base;
    for (const Threshold& threshold : mThresholds)
    {
        if (!(peak > threshold.position))
            break;
        colour = threshold.colour;
    }
    const float length = BarLength();
    const int thickness = static_cast<int>(length * mCursorFraction);
    const int start = static_cast<int>(Along(peak, length)) - thickness / 2;
    FillLit(g, Span(start, start + thickness), colour);
}

// ---- ImageVuMeter ----

void ImageVuMeter::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    IVuMeter::ReadAttributes(node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::int32_t frameCount = UIBuilderUtils::GetOptionalIntAttribute("image-nb", node, style, 0, context);
    const std::string foreground =
        UIBuilderUtils::GetStringAttribute("fg-image", node, style, std::string(), context.mStringConstants);
    const std::int32_t overlap = UIBuilderUtils::GetOptionalIntAttribute("peak-image-overlap", node, style, 0, context);
    const std::string peak =
        UIBuilderUtils::GetStringAttribute("peak-image", node, style, std::string(), context.mStringConstants);
    LoadImages(foreground, frameCount, peak, overlap);
    mPeakEnabled = mPeakHoldSteps > 0;
}

void ImageVuMeter::LoadImages(const std::string& foreground, std::int32_t frameCount, const std::string& peak,
                              std::int32_t overlap)
{
    mFrameCount = frameCount;
    mPeakSegments = LoadVuMeterImages(*this, foreground, frameCount, peak, overlap, mVertical);
}

void ImageVuMeter::UpdateChildrenBounds()
{
    // The images are fetched again while start and size stay, being fractions that hold at any
    // meter size.
    for (std::size_t i = 0; i < mPeakSegments.size(); ++i)
        mPeakSegments[i].image = GetImageFromStrip(kVuMeterPeakKey, static_cast<std::uint32_t>(i + 1));
}

std::int32_t ImageVuMeter::FrameOf(float position) const
{
    const float scaled = std::trunc(static_cast<float>(mFrameCount) * position);
    // Negated so that NaN gives frame 0 as well. With 10 frames, 0.35 gives 3, and 1.0 gives 10,
    // which is cut to 9.
    if (!(scaled > 0.0f))
        return 0;
    return scaled < static_cast<float>(mFrameCount - 1) ? static_cast<std::int32_t>(scaled) : mFrameCount - 1;
}

bool ImageVuMeter::NeedsRepaint(float oldPosition, float newPosition, bool) const
{
    if (mFrameCount > 1)
        return FrameOf(oldPosition) != FrameOf(newPosition);
    return std::fabs(oldPosition - newPosition) > kVuMeterVisibleChange;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mFrameCount > 1)
        mLevelFrame = FrameOf(mDisplayedPosition) + 1;
}

void ImageVuMeter::OnPeakChanged()
{
    // An index into mPeakSegments: frame 1 belongs to segment 0, and a peak in frame 0 gives -1,
    // which means no marker.
    if (mFrameCount > 1)
        mPeakFrame = FrameOf(mPeakPosition) - 1;
}

juce::Rectangle<int> ImageVuMeter::PeakCursor(float peak) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const std::int32_t n = mFrameCount;
    if (n <= 1)
        return mVertical ? juce::Rectangle<int>(0, static_cast<int>((1.0f - peak) * h), getWidth(),
                                                static_cast<int>(h * mCursorFraction))
                         : juce::Rectangle<int>(static_cast<int>(w * peak - w * mCursorFraction), 0,
                                                static_cast<int>(w * mCursorFraction), getHeight());
    // Undoes the offset of OnPeakChanged, so p is the peak's frame. With 5 frames, p = 3 and a
    // height of 200, a cell is 0.25 and the cursor runs from y 50 for 50 pixels.
    const float p = static_cast<float>(mPeakFrame + 1);
    if (p <= 0.0f)
        return {};
    const float cell = 1.0f / static_cast<float>(n - 1);
    // The peak's own cell: the one whose upper end is the peak's frame, counted as the bar grows.
    if (mVertical)
        return {0, static_cast<int>(std::ceil((1.0f - p * cell) * h)), getWidth(),
                static_cast<int>(std::ceil(h * cell))};
    return {static_cast<int>(std::ceil((p - 1.0f) * cell * w)), 0, static_cast<int>(std::ceil(w * cell)),
            getHeight()};
}

void ImageVuMeter::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const std::int32_t n = mFrameCount;
    const float level = VuMeterClamp01(mDisplayedPosition);
    // A strip's frame shows the level itself; a single image is cut at it.
    const juce::Rectangle<int> bar =
        n <= 1 ? VuMeterBarArea(w, h, level, mVertical, mInvert) : juce::Rectangle<int>(0, 0, w, h);
    const juce::Image foreground = n > 1 ? GetImageFromStrip(kVuMeterForegroundKey, static_cast<std::uint32_t>(mLevelFrame))
                                         : GetImage(kVuMeterForegroundKey);
    if (foreground.isValid())
    {
        SmartComponent::Draw(g);
        DrawVuMeterImagePart(g, foreground, bar, w, h, false);
    }

    const float peak = VuMeterClamp01(mPeakPosition);
    if (!mPeakEnabled || !(peak > mDisplayedPosition))
        return;
    if (!mPeakSegments.empty())
    {
        // Adding 2 makes both sides count frames from 1, so the peak has to be in a higher frame
        // than the level. With 10 frames, a level of 0.35 gives mLevelFrame 4; a peak of 0.38
        // gives mPeakFrame 2 and draws nothing, while 0.62 gives 5 and draws segment 5.
        if (mPeakFrame < 0 || mPeakFrame >= static_cast<std::int32_t>(mPeakSegments.size()) ||
            !(mPeakFrame + 2 > mLevelFrame))
            return;
        const VuMeter::PeakFrame& segment = mPeakSegments[static_cast<std::size_t>(mPeakFrame)];
        if (!segment.image.isValid())
            return;
        g.drawImage(segment.image, VuMeterSegmentArea(w, h, segment.start, segment.size, mVertical).toFloat());
        return;
    }
    if (n > 1 && !(mPeakFrame + 2 > mLevelFrame))
        return;
    // Just the part under the cursor is taken from the peak image, so a picture of a full bar can
    // serve as the marker.
    const juce::Image peakImage = GetImage(kVuMeterPeakKey);
    const juce::Rectangle<int> cursor = PeakCursor(peak);
    if (peakImage.isValid() && !cursor.isEmpty())
        DrawVuMeterImagePart(g, peakImage, cursor, w, h, true);
}

} // namespace Velquin::JuceVelquinLib
