// SoftBar: the vector bar with its optional feature bar, its attributes, mouse zones, drawing and the
// drawing hooks of the features in the bar's geometry.
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

SoftBar::SoftBar(const std::string& nodeName, const ISliderAttribute& attributes,
                 IParameterControllerGenerator* generator, const std::vector<std::int32_t>& params)
    : ISlider(nodeName, attributes, generator, params)
{
}

SoftBar::~SoftBar() = default;

// ---- Attributes ----

AttributeRegistry SoftBar::BuildTable()
{
    AttributeRegistry r(kViewName, ISlider::GetAttributeTable());
    using B = SoftBar;
    // A value of 1 stands for the full size of the component. The table has no margin entries,
    // because a margin is kept in the same field as the size it replaces.
    r.AddFloatMember("inner-width", &B::mInnerWidth, 1.0f);
    r.AddFloatMember("inner-height", &B::mInnerHeight, 1.0f);
    r.AddBoolMember("bipolar", &B::mBipolar, false);
    r.AddColourMember("center-color", &B::mCenterColour);
    r.AddBoolMember("inner-center", &B::mInnerCenter, false);
    r.AddBoolMember("full-position", &B::mFullPosition, true);
    r.AddFloatMember("span-thickness", &B::mSpanThickness, 1.0f);
    r.AddColourMember("border-hover-color", &B::mBorderHoverColour);
    r.AddFloatMember("feature-bar-thickness", &B::mFeatureBarThickness, 0.0f);
    r.AddFloatMember("feature-bar-margin", &B::mFeatureBarMargin, 0.0f);
    r.AddBoolMember("is-feature-bar-first", &B::mIsFeatureBarFirst, false);
    return r;
}

const AttributeRegistry& SoftBar::GetAttributeTable()
{
    static const AttributeRegistry table = BuildTable();
    return table;
}

void SoftBar::ReadViewAttributes(XmlNode* node, XmlBuildContext& context)
{
    RegisterSlot<void(const std::string&)>("SetBorderHoverColor", [this](const std::string& text) {
        mBorderHoverColour = ParseHexColour(text);
        repaint();
    });

    const XmlNode* style = ViewStyleNode(node, context);
    const std::string name = getName().toStdString();
    // A size is given as the bar's own or as the margin around it, in whole pixels; a margin is kept negated
    // until the component's size turns both into fractions.
    const auto size = [&](const char* innerName, const char* marginName, float& field) {
        // Zero counts as not given for both, so an explicit 0 leaves the field at its current
        // value, and a 0 beside the other attribute is no conflict.
        const std::int32_t inner = UIBuilderUtils::GetOptionalIntAttribute(innerName, node, style, 0, context);
        const std::int32_t margin = UIBuilderUtils::GetOptionalIntAttribute(marginName, node, style, 0, context);
        if (inner != 0 && margin != 0)
            throw CException(std::string("Can't have both ") + innerName + " and " + marginName + " for slider " +
                                 name,
                             kSliderViewsSource, __LINE__);
        if (inner != 0)
            field = static_cast<float>(inner);
        else if (margin != 0)
            field = -static_cast<float>(margin);
    };
    size("inner-width", "margin-width", mInnerWidth);
    size("inner-height", "margin-height", mInnerHeight);

    const auto number = [&](const char* attribute, float fallback) {
        return UIBuilderUtils::GetOptionalFloatAttribute(attribute, node, style, fallback, context,
                                                         kMaxFloatAttribute);
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        return UIBuilderUtils::GetBoolAttributeWithMax(attribute, node, style, fallback, context);
    };
    mSpanThickness = number("span-thickness", mSpanThickness);
    // Unlike the thickness above, these three ignore the current field and go back to a fixed
    // default when the attribute is missing.
    mBipolar = flag("bipolar", false);
    mFullPosition = flag("full-position", true);
    mInnerCenter = flag("inner-center", false);
    mCenterColour = ViewColourAttribute("center-color", node, style, mCenterColour, context);
    mBorderHoverColour = ViewColourAttribute("border-hover-color", node, style, mBorderHoverColour, context);
    mFeatureBarThickness = number("feature-bar-thickness", mFeatureBarThickness);
    mFeatureBarMargin = number("feature-bar-margin", mFeatureBarMargin);
    // A margin alone would have no effect, since GetBarBounds applies it only together with a
    // thickness, so the build stops here instead of dropping it silently.
    if (mFeatureBarMargin != 0.0f && mFeatureBarThickness == 0.0f)
        throw CException("Can't have feature-bar-margin if feature-bar-thickness is zero (no feature bar) for slider " +
                             name,
                         kSliderViewsSource, __LINE__);
    mIsFeatureBarFirst = flag("is-feature-bar-first", mIsFeatureBarFirst);
    if (mIsFeatureBarFirst && mFeatureBarThickness == 0.0f)
        throw CException(
            "Can't have is-feature-bar-first if feature-bar-thickness is zero (no feature bar) for slider " + name,
            kSliderViewsSource, __LINE__);
}

// Needs the component to have its size already: pixel fields are divided by it here and the
// geometry methods multiply them by the current size again, so the bar follows a later resize.
void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    RegisterSlot<void(const std::string&)>("SetCenterColor", [this](const std::string& text) {
        mCenterColour = ParseHexColour(text);
        repaint();
    });
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // Pixels become fractions; what is left at 1 pixel or less is already taken as a fraction.
    const auto fraction = [](float& field, float length) {
        // With a length of 100, a size of 40 becomes 0.4, and a margin of 10, stored as -10,
        // becomes 90 and then 0.9. Since the box is centred, that margin is the total of both
        // sides, 5 pixels each. A length of zero skips the division.
        if (field < 0.0f)
            field += length;
        if (field > 1.0f && length > 0.0f)
            field /= length;
    };
    fraction(mInnerWidth, width);
    fraction(mInnerHeight, height);
    // The feature bar runs along the bar, so its thickness and margin are measured across it: on a
    // horizontal slider 40 high, a thickness of 8 becomes 0.2 and a margin of 4 becomes 0.1.
    const float cross = IsHorizontal() ? height : width;
    if (cross > 0.0f)
    {
        if (mFeatureBarThickness > 1.0f)
            mFeatureBarThickness /= cross;
        if (mFeatureBarMargin > 1.0f)
            mFeatureBarMargin /= cross;
    }
}

// ---- Geometry ----

namespace {

// The centred box of the inner sizes, before a feature bar takes its share.
juce::Rectangle<float> CentredBox(float width, float height, float innerWidth, float innerHeight)
{
    const float w = width * innerWidth;
    const float h = height * innerHeight;
    return {(width - w) / 2.0f, (height - h) / 2.0f, w, h};
}

} // namespace

// The inner box minus the strip taken by the feature bar and its margin. GetFeatureBarBounds
// starts from the same box, so a change to one must be matched in the other, or the two bars
// overlap or drift apart.
juce::Rectangle<float> SoftBar::GetBarBounds() const
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    juce::Rectangle<float> box = CentredBox(width, height, mInnerWidth, mInnerHeight);
    if (mFeatureBarThickness > 0.0f)
    {
        const bool horizontal = IsHorizontal();
        // The strip is a share of the whole component, not of the inner box. For a 200 by 40
        // horizontal slider at full inner size, 0.2 and 0.1 give 12 pixels: the bar is 28 high and
        // starts at 0, or at 12 when the feature bar comes first.
        const float s = (mFeatureBarThickness + mFeatureBarMargin) * (horizontal ? height : width);
        // Limits the strip to the box, so the bar shrinks to nothing at worst instead of getting a
        // negative size.
        const float cut = std::min(s, horizontal ? box.getHeight() : box.getWidth());
        if (horizontal)
        {
            box.setHeight(box.getHeight() - cut);
            if (mIsFeatureBarFirst)
                box.translate(0.0f, cut);
        }
        else
        {
            box.setWidth(box.getWidth() - cut);
            if (mIsFeatureBarFirst)
                box.translate(cut, 0.0f);
        }
    }
    return box;
}

juce::Rectangle<float> SoftBar::GetFeatureBarBounds() const
{
    // An empty rectangle stands for no feature bar: Draw tests for it, and in mouseMove it
    // contains no point.
    if (mFeatureBarThickness <= 0.0f)
        return {};
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<float> box = CentredBox(width, height, mInnerWidth, mInnerHeight);
    const float bx = box.getX();
    const float by = box.getY();
    const float bw = box.getWidth();
    const float bh = box.getHeight();
    if (IsHorizontal())
    {
        // The margin isn't counted here; it is the gap that appears because GetBarBounds cuts more
        // than this bar fills. On the 200 by 40 slider above, the bar ends at 28, the gap runs to
        // 32 and the feature bar fills 32 to 40.
        const float a = std::min(mFeatureBarThickness * height, bh);
        return mIsFeatureBarFirst ? juce::Rectangle<float>(bx, by, bw, a)
                                  : juce::Rectangle<float>(bx, by + bh - a, bw, a);
    }
    const float a = std::min(mFeatureBarThickness * width, bw);
    return mIsFeatureBarFirst ? juce::Rectangle<float>(bx, by, a, bh) : juce::Rectangle<float>(bx + bw - a, by, a, bh);
}

// The marker is a line one pixel thick, and its travel is one pixel shorter than the box so that
// it is still inside at value 1: in a box 100 wide it moves from 0 to 99. Vertical sliders count
// from the bottom, hence 1 - v.
juce::Rectangle<float> SoftBar::GetMarkerBounds(float value) const
{
    const float v = juce::jlimit(0.0f, 1.0f, value);
    const juce::Rectangle<float> box = mFeatureBarThickness != 0.0f ? GetFeatureBarBounds() : GetBarBounds();
    if (IsHorizontal())
        return {box.getX() + (box.getWidth() - 1.0f) * v, box.getY(), 1.0f, box.getHeight()};
    return {box.getX(), box.getY() + (1.0f - v) * (box.getHeight() - 1.0f), box.getWidth(), 1.0f};
}

juce::Rectangle<float> SoftBar::GetSpanBounds(float from, float length, float factor) const
{
    // A negative length extends towards lower values: 0.5 with -0.2 becomes start 0.3 and length
    // 0.2.
    const float start = length < 0.0f ? from + length : from;
    const float len = std::abs(length);
    const juce::Rectangle<float> box = GetBarBounds();
    const float x = box.getX();
    const float y = box.getY();
    const float w = box.getWidth();
    const float h = box.getHeight();
    if (IsHorizontal())
    {
        const float band = h * factor;
        // Each edge is clamped by itself, so a span that passes an end is cut there: 0.9 with a
        // length of 0.3 in a box 100 wide covers 90 to 100.
        const float left = x + juce::jlimit(0.0f, w, w * start);
        const float right = x + juce::jlimit(0.0f, w, w * (start + len));
        return {left, y + (h - band) / 2.0f, right - left, band};
    }
    const float band = w * factor;
    // Here y grows downwards, so the upper end of the span, start + len, gives the top edge.
    const float top = y + juce::jlimit(0.0f, h, h * (1.0f - start - len));
    const float bottom = y + juce::jlimit(0.0f, h, h * (1.0f - start));
    return {x + (w - band) / 2.0f, top, band, bottom - top};
}

juce::Rectangle<float> SoftBar::GetThumbBounds(float value, int size) const
{
    const float s = static_cast<float>(size);
    // In full position the thumb travels over the whole component and fills it crosswise;
    // otherwise it keeps to the bar's box. Either way the travel is reduced by the thumb's size:
    // 100 pixels and a size of 10 put it at 90 for value 1. The value isn't clamped here.
    if (mFullPosition)
    {
        const float width = static_cast<float>(getWidth());
        const float height = static_cast<float>(getHeight());
        if (IsHorizontal())
            return {(width - s) * value, 0.0f, s, height};
        return {0.0f, (height - s) * (1.0f - value), width, s};
    }
    const juce::Rectangle<float> box = GetBarBounds();
    if (IsHorizontal())
        return {box.getX() + (box.getWidth() - s) * value, box.getY(), s, box.getHeight()};
    return {box.getX(), box.getY() + (box.getHeight() - s) * (1.0f - value), box.getWidth(), s};
}

// ---- Painting ----

juce::Colour SoftBar::BarFill(std::int32_t zone) const
{
    // GetBackgroundColour supplies the hover colour; it replaces the normal fill only in the zone
    // under the mouse, and only when it is set.
    const juce::Colour hover = GetBackgroundColour();
    return mMouseZone == zone && hover != kNoColour ? hover : mBackgroundColour;
}

// Layers from back to front: bar and feature bar, value fill, centre line, borders, learn overlay,
// and the disabled colour over the rest.
void SoftBar::Draw(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<float> bar = GetBarBounds();
    const juce::Rectangle<float> featureBar = GetFeatureBarBounds();
    const float x = bar.getX();
    const float y = bar.getY();
    const float w = bar.getWidth();
    const float h = bar.getHeight();
    const float v = mPaintedValue;
    const bool horizontal = IsHorizontal();

    g.setColour(BarFill(1));
    g.fillRect(bar);
    if (!featureBar.isEmpty())
    {
        g.setColour(BarFill(2));
        g.fillRect(featureBar);
    }

    const juce::Colour fg = GetForegroundFill();
    // The smart component keeps the flag to itself: its attribute table reads it.
    if (GetAttribute("fg-gradient").ToBool())
    {
        // The gradient starts at the current value in the full colour and runs back to the low end
        // of the bar, so it stretches as the value moves.
        const juce::Point<float> end =
            horizontal ? juce::Point<float>(x + w * v, y) : juce::Point<float>(x, y + h - h * v);
        const juce::Point<float> start = horizontal ? juce::Point<float>(x, y) : juce::Point<float>(x, y + h);
        juce::ColourGradient gradient(fg, end, kNoColour, start, false);
        if (mGradientSize > 0.0f && mGradientSize < 1.0f)
        {
            // Extra stops bend the fade into a curve: a size of 0.5 gives power 2, so halfway
            // along the alpha is 0.5 squared, 0.25. Smaller sizes fade faster, until the power
            // reaches its limit of 8 at 0.125. A size of 0, or of 1 and more, keeps the plain
            // two-colour gradient.
            const float power = std::min(1.0f / mGradientSize, 8.0f);
            for (int i = 1; i <= 9; ++i)
            {
                const float at = 0.1f * static_cast<float>(i);
                gradient.addColour(1.0 - at, fg.withAlpha(std::pow(at, power)));
            }
        }
        g.setGradientFill(gradient);
    }
    else
        g.setColour(fg);

    if (horizontal)
    {
        // The bipolar fill grows from the middle of the component, which is also the middle of the
        // bar, because the feature bar takes space only crosswise. With w 100, value 0.8 fills 30
        // pixels to the right and 0.3 fills 20 to the left.
        const float d = std::abs(v - 0.5f) * w;
        if (!mBipolar)
            g.fillRect(juce::Rectangle<float>(x, y, w * v, h));
        else if (v > 0.5f)
            g.fillRect(juce::Rectangle<float>(width / 2.0f, y, d, h));
        else
            g.fillRect(juce::Rectangle<float>(width / 2.0f - d, y, d, h));
    }
    else
    {
        // The direction turns round for a vertical bar: values above the middle fill upwards, so
        // their rectangle starts at height / 2 - d.
        const float d = std::abs(v - 0.5f) * h;
        if (!mBipolar)
            g.fillRect(juce::Rectangle<float>(x, y + h - h * v, w, h * v));
        else if (v > 0.5f)
            g.fillRect(juce::Rectangle<float>(x, height / 2.0f - d, w, d));
        else
            g.fillRect(juce::Rectangle<float>(x, height / 2.0f, w, d));
    }

    // Painted after the value fill so that the line stays visible on top of it. An inner centre
    // line is confined to the bar; otherwise it crosses the whole component, feature bar included.
    g.setColour(mCenterColour);
    if (horizontal)
        g.fillRect(mInnerCenter ? juce::Rectangle<float>(width / 2.0f - 0.5f, y, 1.0f, h)
                                : juce::Rectangle<float>(width / 2.0f - 0.5f, 0.0f, 1.0f, height));
    else
        g.fillRect(mInnerCenter ? juce::Rectangle<float>(x, height / 2.0f - 0.5f, w, 1.0f)
                                : juce::Rectangle<float>(0.0f, height / 2.0f - 0.5f, width, 1.0f));

    const float t = mBorderOn ? GetBorderThicknessPixels() : 0.0f;
    const auto border = [&](std::int32_t zone, juce::Rectangle<float> area) {
        // A zero thickness strokes nothing.
        if (t <= 0.0f)
            return;
        const bool hover = mMouseZone == zone && mBorderHoverColour != kNoColour;
        DrawBorderPath(g, hover ? mBorderHoverColour : mBorderColour, t, area);
    };
    border(1, bar);
    if (mFeatureBarThickness > 0.0f && !featureBar.isEmpty())
        border(2, featureBar);

    // When the call returns true, the bar is filled with the brush that g holds at that moment, so
    // no colour change may come between the two.
    if (EntryOf(*this, GetPaintedParamId()).midi.PaintLearnOverlay(g))
        g.fillRect(bar);

    if (!isEnabled() && GetDisableColour() != kNoColour)
    {
        g.setColour(GetDisableColour());
        g.fillRect(bar);
        if (!featureBar.isEmpty())
            g.fillRect(featureBar);
    }
}

// ---- Mouse zones ----

void SoftBar::SetZone(std::int32_t zone)
{
    mMouseZone = zone;
    setMouseCursor(isEnabled() && zone == 2 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftBar::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    const juce::Point<int> at = event.getPosition();
    // Zone 0 is whatever lies outside both bars, such as the margin. The bar is tested first, so
    // it wins where the two outward-rounded rectangles share a row of pixels.
    std::int32_t zone = 0;
    if (GetBarBounds().getSmallestIntegerContainer().contains(at))
        zone = 1;
    else if (GetFeatureBarBounds().getSmallestIntegerContainer().contains(at))
        zone = 2;
    if (zone != mMouseZone)
        SetZone(zone);
}

void SoftBar::mouseExit(const juce::MouseEvent& event)
{
    ISlider::mouseExit(event);
    SetZone(0);
}

bool SoftBar::IsHovered() const
{
    // Zone 1, the bar itself, doesn't count as hovered.
    return mMouseZone == 2;
}

// ---- Drawing hooks ----

void SoftBar::DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b, bool twoSided)
{
    // A span without length would be invisible, so it is shown as a marker at its start;
    // DrawMarker ignores the id -1.
    if (length == 0.0f)
    {
        DrawMarker(g, from, a, b, -1);
        return;
    }
    g.setColour(a.overlaidWith(b));
    g.fillRect(GetSpanBounds(from, length, mSpanThickness));
    // The mirrored half is drawn half as thick, which tells the two directions apart: 0.5 with a
    // length of 0.2 fills 0.5 to 0.7 in full and 0.3 to 0.5 thin.
    if (twoSided)
        g.fillRect(GetSpanBounds(from, -length, mSpanThickness * 0.5f));
}

void SoftBar::DrawRange(juce::Graphics& g, float from, float to, juce::Colour a, juce::Colour b,
                        std::int32_t /*flags*/)
{
    // A reversed range draws nothing. The test comes before the clamp, which could turn a reversed
    // pair such as 1.5 and 1.2 into two equal ends.
    if (from > to)
        return;
    from = juce::jlimit(0.0f, 1.0f, from);
    to = juce::jlimit(0.0f, 1.0f, to);
    const juce::Rectangle<float> box = mFeatureBarThickness != 0.0f ? GetFeatureBarBounds() : GetBarBounds();
    if (box.isEmpty())
        return;
    juce::Colour colour = a.overlaidWith(b);
    if (!isEnabled())
        colour = colour.overlaidWith(GetDisableColour());
    g.setColour(colour);
    const float thickness = GetBorderThicknessPixels();
    juce::Rectangle<float> range;
    if (IsHorizontal())
        range = {box.getX() + box.getWidth() * from, box.getY(), box.getWidth() * (to - from), box.getHeight()};
    else
        range = {box.getX(), box.getY() + (1.0f - to) * box.getHeight(), box.getWidth(),
                 (to - from) * box.getHeight()};
    // Just the outline is drawn, so the bar stays visible inside it; without a border thickness
    // the line is still 1 pixel wide.
    g.drawRect(range, thickness != 0.0f ? thickness : 1.0f);
}

void SoftBar::DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t /*paramId*/)
{
    g.setColour(a.overlaidWith(b));
    g.fillRect(GetMarkerBounds(value));
}

void SoftBar::RepaintBetween(float a, float b)
{
    // The old and new marker places are redrawn, not the stretch between them. Rounding outwards
    // takes in pixels the line covers only partly, which could otherwise keep traces of the old
    // marker.
    repaint(GetMarkerBounds(a).getSmallestIntegerContainer());
    repaint(GetMarkerBounds(b).getSmallestIntegerContainer());
}

} // namespace Velquin::JuceVelquinLib
