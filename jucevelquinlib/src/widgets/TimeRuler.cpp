/*
 * Draws a time scale in a band along the top of a component and lets the mouse or slots zoom and
 * scroll it. Zooming really widens the component: its width is mFullWidth, the width of the
 * visible window, times mZoom, and scrolling is a negative x position. Zoom changes go through
 * ZoomBy, which places the ruler by an anchor, a fraction of its length paired with the window x
 * where that point should stay. UpdateAfterChildrenLoading has to run before any zoom, since it
 * records the window width; later size changes reach UpdateChildrenBounds, which separates the
 * ruler's own zooming from a resized GUI.
 */
#include "jucevelquinlib/src/widgets/TimeRuler.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/TimeRuler";

} // namespace

TimeRuler* TimeRuler::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* maxTime = UIBuilderUtils::GetAttribute("max_time", node, style);
    if (maxTime == nullptr)
        throw CException("Time Ruler - undefined max time value", kSource, 394);
    if (UIBuilderUtils::GetAttribute("ruler_height", node, style) == nullptr)
        throw CException("Time Ruler - undefined ruler height", kSource, 397);
    float time = 0.0f;
    try
    {
        // A parse failure is rethrown as a CException that says which setting was wrong.
        time = ParseNumber<float>(std::string_view(maxTime->value(), maxTime->value_size()));
    }
    catch (const std::exception& e)
    {
        throw CException("Time Ruler - max time value is not a number: " + std::string(e.what()), kSource, __LINE__);
    }
    const std::int32_t rulerHeight =
        UIBuilderUtils::GetRequiredIntAttribute("ruler_height", node, style, context, name);
    const auto defaultZoom =
        static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("default_zoom", node, style, 1.0, context));
    // Held by a unique_ptr because the checks below can still throw; ownership passes to the
    // caller only at the end.
    auto ruler = std::make_unique<TimeRuler>(name, time, rulerHeight, defaultZoom);
    ReadZoomReset(*ruler, node, style);
    const bool hasMaxZoom = UIBuilderUtils::GetAttribute("max-zoom-factor", node, style) != nullptr;
    const bool hasInterval = UIBuilderUtils::GetAttribute("min-time-interval", node, style) != nullptr;
    // Both settings determine mMaxZoom, one directly and the other through the max time.
    if (hasMaxZoom && hasInterval)
        throw CException("TimeRuler '" + name + "': " + "max-zoom-factor" + " and " + "min-time-interval" +
                             " are mutually exclusive.",
                         kSource, 425);
    if (hasMaxZoom)
    {
        const std::int32_t maxZoom = UIBuilderUtils::GetOptionalIntAttribute("max-zoom-factor", node, style,
                                                                             kDefaultMaxZoom, context);
        // Below 1 the ruler would shrink under its window.
        if (maxZoom < 1)
            VTHROW("TimeRuler '" + name + "': max-zoom-factor must be at least 1");
        // With the interval set to -1, a later SetMaxValue leaves this fixed limit alone.
        ruler->SetMaxZoom(maxZoom);
        ruler->mMinTimeInterval = -1.0f;
    }
    if (hasInterval)
        ruler->SetMinTimeInterval(static_cast<float>(
            UIBuilderUtils::GetOptionalDoubleAttribute("min-time-interval", node, style, -1.0, context)));
    if (const XmlAttribute* display = UIBuilderUtils::GetAttribute("display-mouse", node, style))
      ruler->SetDisplayMouse(GetBoolAttribute(display, node->name()));
    return ruler.release();
}

void TimeRuler::ReadZoomReset(TimeRuler& ruler, const XmlNode* node, const XmlNode* style)
{
    // Without "zoom_reset" the ruler keeps its defaults, and "auto_zoom_reset" is not even read.
    const XmlAttribute* reset = UIBuilderUtils::GetAttribute("zoom_reset", node, style);
    if (reset == nullptr)
        return;
    bool autoReset = false;
    if (const XmlAttribute* automatic = UIBuilderUtils::GetAttribute("auto_zoom_reset", node, style))
      autoReset = GetBoolAttribute(automatic, node->name());
    ruler.SetZoomReset(GetBoolAttribute(reset, node->name()), autoReset);
}

TimeRuler::TimeRuler(const std::string& name, float maxTime, std::int32_t rulerHeight, float defaultZoom)
    : SmartComponent(name), mMaxTime(maxTime), mRulerHeight(rulerHeight), mDefaultZoom(std::max(1.0f, defaultZoom))
{
    // JUCE's dragging hand is decoded from an embedded GIF whose loader reads out of bounds: the system's
    // hand instead.
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    RegisterSignal("ZoomChanged", &mZoomChanged);
    RegisterSignal("AutoZoomReset", &mAutoZoomResetSignal);
    // The argument is the share of the full time to show, with 5 % to spare: 0.5 gives a zoom of 1
    // / 0.525, about 1.9. Zero, negative and NaN fractions fall back to the default zoom. mZoom is
    // set to 1 first because ZoomBy multiplies the current zoom.
    RegisterSlot<void(double)>("AutoZoom", [this](double fraction) {
        const float target = 1.0f / (static_cast<float>(fraction) * 1.05f);
        mZoom = 1.0f;
        ZoomBy(fraction == 0.0 || !(target > 0.0f) ? mDefaultZoom : target);
        setTopLeftPosition(0, getY());
        ResetAnchors();
    });
    // Takes the same two numbers that ZoomChanged sends, the visible share and the scrolled share.
    // With a window of 400, the pair 0.25 and 0.5 gives a width of 1600 and an x of -800, provided
    // the maximum zoom allows 4. A visible share of zero becomes infinity, which ZoomBy caps.
    RegisterSlot<void(double, double)>("NewZoom", [this](double visible, double offset) {
        mZoom = 1.0f;
        ZoomBy(static_cast<float>(1.0 / visible));
        setTopLeftPosition(0, getY());
        ResetAnchors();
        const double shifted = -(getWidth() * offset);
        // NaN or far out of range: the start of the ruler.
        const int g = std::isfinite(shifted) && std::abs(shifted) < 1e9 ? static_cast<int>(shifted) : 0;
        setTopLeftPosition(std::max(mFullWidth - getWidth(), std::min(g, 0)), getY());
        // The anchor fraction is 0 after the reset, so mAnchorX is where ZoomBy puts the left
        // edge. Storing the offset keeps the scroll position when the GUI is resized.
        mAnchorX += g;
        repaint();
    });
    RegisterSlot<void(double)>("SetMaxValue", [this](double value) { SetMaxValue(static_cast<float>(value)); });
    RegisterSlot<void(int)>("SetMaxValueInt", [this](int value) { SetMaxValue(static_cast<float>(value)); });
}

TimeRuler::~TimeRuler() = default;

void TimeRuler::SetZoomReset(bool reset, bool autoReset)
{
    mZoomReset = reset;
    mAutoZoomReset = autoReset;
}

void TimeRuler::SetMinTimeInterval(float interval)
{
    mMinTimeInterval = interval;
    // A max time of 10 and an interval of 0.5 allow a zoom of 20. An interval of zero or less
    // leaves the limit as it was.
    if (interval > 0.0f)
        mMaxZoom = std::max(1, static_cast<int>(mMaxTime / interval));
}

std::int32_t TimeRuler::BandHeight() const
{
    // The band is a share of the height, not a fixed number of pixels: built at 100 with a ruler
    // height of 20, it becomes 40 when the component grows to 200.
    return static_cast<std::int32_t>(static_cast<float>(getHeight()) * mRulerRatio);
}

void TimeRuler::ResetAnchors()
{
    // A zero pair pins the left end of the ruler to the left end of the window.
    mAnchorFraction = 0.0f;
    mAnchorX = 0;
}

// Multiplies the current zoom and keeps the anchored point in place. With a window of 400, a zoom
// of 2, a fraction of 0.25 and an anchor x of 100, the width is 800, the point lies at 200 within
// it, and the ruler moves to x = -100, so the point shows at 100.
void TimeRuler::ZoomBy(float factor)
{
    float z = factor * mZoom;
    // Written as a negation so that NaN also ends at 1. The ruler is never narrower than its
    // window.
    if (!(z > 1.0f))
        z = 1.0f;
    mZoom = std::min(static_cast<float>(std::max(1, mMaxZoom)), z);
    const int newWidth = static_cast<int>(static_cast<float>(mFullWidth) * mZoom);
    int candidate = -static_cast<int>(static_cast<float>(newWidth) * mAnchorFraction - static_cast<float>(mAnchorX));
    // Together with the next line this holds x between mFullWidth - newWidth and 0, so no gap
    // opens at either end of the window.
    candidate = std::min(candidate, 0);
    const int x = std::max(mFullWidth - newWidth, candidate);
    // Tells UpdateChildrenBounds that the new width comes from zooming. Without the flag it would
    // take the zoomed width for a new window width and zoom again on top of it.
    mInZoomUpdate = true;
    SetWidth(newWidth);
    setBounds(x, getY(), newWidth, getHeight());
    mInZoomUpdate = false;
}

void TimeRuler::SetMaxValue(float value)
{
    mMaxTime = value;
    if (mMinTimeInterval > 0.0f)
    {
        // The limit follows the max time: an interval of 0.5 and a new max time of 4 allow 8, and
        // a ruler standing at 12 is brought down to it by the neutral factor below.
        mMaxZoom = std::max(1, static_cast<int>(value / mMinTimeInterval));
        if (mZoom > static_cast<float>(mMaxZoom))
            ZoomBy(1.0f);
    }
    repaint();
}

void TimeRuler::EmitZoomChanged()
{
    // A zoom of 4, a width of 1600 and an x of -800 are sent as 0.25 and 0.5.
    const double offset = getWidth() > 0 ? -static_cast<double>(getX()) / getWidth() : 0.0;
    mZoomChanged(1.0 / mZoom, offset);
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    // The size the component was built with is the unzoomed window, so it has to be stored before
    // ZoomBy computes a width from it.
    mFullWidth = mLastWidth = getWidth();
    mLastHeight = getHeight();
    mZoom = 1.0f;
    mRulerRatio = getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 0.0f;
    ZoomBy(mDefaultZoom);
    setBounds(0, getY(), getWidth(), getHeight());
    ResetAnchors();
}

void TimeRuler::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // An unchanged height with either a zoom in progress or an unchanged width means that the
    // window is the same, so only the width is remembered. Everything else counts as a resized
    // GUI.
    if (getHeight() == mLastHeight && (mInZoomUpdate || getWidth() == mLastWidth))
    {
        if (mInZoomUpdate)
            mLastWidth = getWidth();
        return;
    }
    // A new GUI size: the window is now this wide.
    mAnchorX = mFullWidth > 0 ? getWidth() * mAnchorX / mFullWidth : 0;
    // The zoom survives a resize: it is set aside, the new window is recorded at zoom 1, and
    // ZoomBy widens the ruler again. mLastHeight must be updated before that call, or the bounds
    // change it makes would look like another resize.
    const float zoom = mZoom;
    mFullWidth = mLastWidth = getWidth();
    mLastHeight = getHeight();
    mZoom = 1.0f;
    ZoomBy(zoom);
}

TimeRuler::TickSteps TimeRuler::ComputeTickSteps(float labelWidth, float pixelsPerUnit)
{
    // Takes the first table step for which a label is narrower than two steps. For a label of 60
    // pixels, 100 pixels per unit and a step of 0.5, 60 is below 100 and the step fits. But 60 is
    // more than the 50 pixels of one step, so minor is set and only multiples of labelStep get a
    // label.
    TickSteps steps;
    for (std::size_t k = 0; k < kTickSteps.size(); ++k)
        if (labelWidth < 2.0f * pixelsPerUnit * kTickSteps[k])
        {
            steps.step = kTickSteps[k];
            steps.labelStep = k + 1 < kTickSteps.size() ? kTickSteps[k + 1] : kTickSteps[k];
            steps.minor = labelWidth > steps.step * pixelsPerUnit;
            return steps;
        }
    // No table step is wide enough, so the default steps stay and the label is compared with a
    // single unit.
    steps.minor = labelWidth > pixelsPerUnit;
    return steps;
}

std::string TimeRuler::FormatTickLabel(float value)
{
    // Whole values print as "3", quarters with two decimals as in "2.25", and anything else with
    // three as in "0.125".
    const int decimals = std::fmod(value, 1.0f) == 0.0f ? 0 : std::fmod(value, 0.25f) == 0.0f ? 2 : 3;
    return FormatNumber(value, NumberFormat::kFixed, decimals).substr(0, 15);
}

void TimeRuler::Draw(juce::Graphics& g)
{
    DrawTime(g);
}

int TimeRuler::FillBand(juce::Graphics& g)
{
    const int band = BandHeight();
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, getWidth(), band);
    return band;
}

void TimeRuler::DrawTime(juce::Graphics& g)
{
    const int band = FillBand(g);
    // Nothing to divide by: the band alone.
    if (!(mMaxTime > 0.0f) || getWidth() <= 0)
        return;
    g.setColour(GetForegroundFill());
    const juce::Font font = GetEffectiveFont();
    g.setFont(font);
    // A full tick takes a quarter of the band and its label starts right below. A band of 20 gives
    // ticks of 5 pixels and small ones of 3.
    const int q = band / 4;
    const float d = static_cast<float>(getWidth()) / mMaxTime;
    const int labelBoxHeight = static_cast<int>(font.getHeight() * 1.5f);
    // Six decimals are more than a tick label prints, so this width leaves room for the labels; it
    // also serves as a margin around the clip area.
    const int o = static_cast<int>(
        std::ceil(font.getStringWidthFloat(FormatNumber(mMaxTime + 0.25f, NumberFormat::kFixed, 6))));
    const TickSteps steps = ComputeTickSteps(static_cast<float>(o), d);
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Only the times in the clip area are drawn, as a zoomed ruler can be far wider than its
    // window. The range is extended by a label width on both sides, so that a label centred just
    // outside still shows its visible part.
    const float b = static_cast<float>(clip.getX() - o) / d;
    const float e = static_cast<float>(clip.getX() - o + std::max(0, clip.getWidth() + 2 * o)) / d;
    // Starting on a multiple of labelStep makes the labelled ticks fall on the same values
    // wherever the clip begins: 2.3 with a label step of 0.5 starts at 2.0.
    const float first = std::max(b - std::fmod(b, steps.labelStep), 0.0f);
    const float last = std::min(e + steps.labelStep - std::fmod(e, steps.labelStep), mMaxTime);
    const int smallTick = static_cast<int>(static_cast<float>(q) * 0.6f);
    // No more ticks than pixel columns around the clip: a huge max time has ticks closer than a pixel, and
    // past 2^24 a float step no longer moves the value.
    int remaining = clip.getWidth() + 2 * o + 2;
    for (float v = first; v <= last && remaining > 0; v += steps.step, --remaining)
    {
        const int x = static_cast<int>(v * d);
        int tick = q;
        if (steps.minor && std::fmod(v, steps.labelStep) != 0.0f)
            tick = smallTick;
        else
            g.drawFittedText(FormatTickLabel(v), x - o / 2, q, o, std::min(band - q, labelBoxHeight),
                             juce::Justification::centred, 1, 0.0f);
        if (tick > 0)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), 0.0f, 1.0f, static_cast<float>(tick)));
    }
}

juce::Point<int> TimeRuler::DragPosition(juce::Point<int> screen, float y) const
{
    // Scrolling moves the component under the pointer, so a local x would change by itself; the
    // screen x does not. With a hidden pointer, x is measured from the left edge of the pressed
    // display and clamped to its width.
    if (mDisplayMouse)
        return {screen.x, juce::roundToInt(y)};
    return {std::clamp(screen.x - mPressDisplay.getX(), 0, mPressDisplay.getWidth()), screen.y};
}

void TimeRuler::SetPointerHidden(bool hidden)
{
    mPointerHidden = hidden;
    setMouseCursor(hidden ? juce::MouseCursor::NoCursor : juce::MouseCursor::PointingHandCursor);
    // Applies the new cursor at once instead of at the next mouse movement.
    updateMouseCursor();
}

void TimeRuler::mouseDown(const juce::MouseEvent& e)
{
    const juce::Point<int> down = e.getMouseDownPosition();
    if (down.y >= BandHeight())
        return;
    mPressed = true;
    // Anchors the pressed point for ZoomBy: a press at 200 on a ruler 800 wide standing at x =
    // -100 gives a fraction of 0.25 and a window x of 100.
    mAnchorFraction = getWidth() > 0 ? static_cast<float>(down.x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorX = down.x + getX();
    mPressScreen = e.getMouseDownScreenPosition();
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mPressScreen))
        mPressDisplay = display->totalArea;
    // Comes after mPressDisplay is set, because DragPosition reads it when the pointer is to be
    // hidden.
    const juce::Point<int> position = DragPosition(e.getScreenPosition(), e.position.y);
    mLastDragX = position.x;
    mLastDragY = position.y;
    if (!mDisplayMouse)
        SetPointerHidden(true);
}

void TimeRuler::mouseDrag(const juce::MouseEvent& e)
{
    if (!mPressed)
        return;
    GuardedCall(*this, "drag", [&] {
        const juce::Point<int> position = DragPosition(e.getScreenPosition(), e.position.y);
        const int dx = position.x - mLastDragX;
        const int dy = position.y - mLastDragY;
        // The echo of putting the hidden pointer back: no movement.
        if (mPointerHidden && dx == 0 && dy == 0)
            return;
        mLastDragX = position.x;
        // The larger movement decides between scrolling and zooming, and a tie counts as vertical.
        // The first zoom step uses a factor of 1, so the distance gathered in the dead zone causes
        // no jump; after that each pixel down adds 1 %, and 10 pixels give 1.1.
        if (std::abs(dx) > std::abs(dy))
        {
            setTopLeftPosition(std::max(mFullWidth - getWidth(), std::min(getX() + dx, 0)), getY());
            // The anchor moves by the same distance, so that a zoom later in this drag does not
            // pull the ruler back to where it was pressed.
            mAnchorX += dx;
        }
        else if (!mZoomGestureStarted && std::abs(dy) < BandHeight() / 2)
        {
            // The dead zone: a slight vertical wobble after the press is no zoom yet.
            EmitZoomChanged();
            // mLastDragY is left alone here, so small movements add up until they reach half the
            // band, 10 pixels for a band of 20.
            return;
        }
        else
            ZoomBy(mZoomGestureStarted ? 1.0f + static_cast<float>(dy) * 0.01f : 1.0f);
        mLastDragY = position.y;
        // Set by scrolling too, so after a first scroll step the dead zone no longer applies to
        // this drag.
        mZoomGestureStarted = true;
        // The hidden pointer goes back to the press after each step, so that it never meets the screen's
        // edge: a long drag keeps zooming or scrolling.
        if (mPointerHidden && e.getScreenPosition() != mPressScreen)
        {
            juce::Desktop::setMousePosition(mPressScreen);
            // The last position becomes that of the press, so the event caused by moving the
            // pointer has no distance and is dropped at the top. The y passed here is unused while
            // the pointer is hidden.
            const juce::Point<int> back = DragPosition(mPressScreen, 0.0f);
            mLastDragX = back.x;
            mLastDragY = back.y;
        }
        EmitZoomChanged();
    });
}

void TimeRuler::mouseUp(const juce::MouseEvent&)
{
    // The anchors are kept after the release; a later resize still zooms around the pressed point.
    mPressed = false;
    mZoomGestureStarted = false;
    if (mPointerHidden)
    {
        // The pointer reappears where it was pressed, however far the drag went.
        SetPointerHidden(false);
        juce::Desktop::setMousePosition(mPressScreen);
    }
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!mZoomReset)
        return;
    GuardedCall(*this, "double-click", [&] {
        // In automatic mode the ruler does not choose a zoom itself: listeners of the signal can
        // set one, for instance through the "AutoZoom" slot, and the ZoomChanged sent below then
        // reports the result.
        if (mAutoZoomReset)
            mAutoZoomResetSignal();
        else
        {
            // Starting from 1 makes the default zoom absolute; ZoomBy may have kept the old anchor
            // in view, so the ruler is moved to its start and the anchor forgotten.
            mZoom = 1.0f;
            ZoomBy(mDefaultZoom);
            setTopLeftPosition(0, getY());
            ResetAnchors();
        }
        EmitZoomChanged();
    });
}

} // namespace Velquin::JuceVelquinLib
