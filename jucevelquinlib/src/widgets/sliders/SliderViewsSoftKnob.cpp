// SoftKnob: the vector knob, its attributes, mouse zones and drawing, and the drawing hooks of the features
// in the knob's geometry.
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
// The share of the range left free on each side of a span's start; with an mAngle of 2.4 it comes
// to 0.06 radians.
constexpr float kGap = 0.0125f;

juce::Rectangle<int> Enclosing(juce::Rectangle<float> area, float grow)
{
    // Growing comes before the outward rounding, so pixels that are only partly covered still
    // belong to the area.
    area = area.expanded(grow);
    area.setSize(std::max(0.0f, area.getWidth()), std::max(0.0f, area.getHeight()));
    return area.getSmallestIntegerContainer();
}

} // namespace

// An unknown id gets the first entry, so the list must hold at least one. The reference points
// into the slider's own vector and must not be kept across a change of that list.
ParamControllerEntry& EntryOf(ISlider& slider, std::int32_t paramId)
{
    std::vector<ParamControllerEntry>& entries = slider.GetEntries();
    for (ParamControllerEntry& entry : entries)
        if (entry.paramId == paramId)
            return entry;
    return entries.front();
}

SoftKnob::SoftKnob(const std::string& nodeName, const ISliderAttribute& attributes,
                   IParameterControllerGenerator* generator, const std::vector<std::int32_t>& params)
    : ISlider(nodeName, attributes, generator, params)
{
}

SoftKnob::~SoftKnob() = default;

// ---- Attributes ----

AttributeRegistry SoftKnob::BuildTable()
{
    AttributeRegistry r(kViewName, ISlider::GetAttributeTable());
    using K = SoftKnob;
    // Setting a centre colour decides again whether the knob has a centre.
    const auto centreColour = [](juce::Colour K::*member) {
        // Takes a member pointer so that the three colours tested by UpdateHasCenter can share it.
        // A plain colour member would set the field but leave mHasCenter out of date.
        return MakeAccessor(
            AttributeKind::Colour, kNoColour,
            [member](const AttributesHolder& h) { return AttributeValue(AttributeRegistry::Cast<K>(h).*member); },
            [member](AttributesHolder& h, const AttributeValue& v) {
                K& knob = AttributeRegistry::Cast<K>(h);
                knob.*member = v.ToColour();
                knob.UpdateHasCenter();
            });
    };
    r.AddFloatMember("angle", &K::mAngle, kDefaultAngle);
    r.AddFloatMember("radius", &K::mRadius, 1.0f);
    r.AddFloatMember("ring-thickness", &K::mRingThickness, 0.4f);
    r.AddFloatMember("inner-ring-thickness", &K::mInnerRingThickness, 0.133f);
    r.AddBoolMember("show-span-outline", &K::mShowSpanOutline, false);
    r.AddFloatMember("span-glow", &K::mSpanGlow, 0.0f);
    r.AddFloatMember("span-hover-glow", &K::mSpanHoverGlow, 0.0f);
    r.AddBoolMember("bipolar", &K::mBipolar, false);
    r.AddFloatMember("center-size", &K::mCenterSize, 0.0f);
    r.Set("center-color", centreColour(&K::mCenterColour));
    r.Set("center-hover-color", centreColour(&K::mCenterHoverColour));
    r.Set("center-value-color", centreColour(&K::mCenterValueColour));
    r.AddColourMember("center-value-min-color", &K::mCenterValueMinColour);
    r.AddColourMember("center-value-max-color", &K::mCenterValueMaxColour);
    r.AddFloatMember("center-value-thickness", &K::mCenterValueThickness, 0.2f);
    r.AddFloatMember("center-value-width", &K::mCenterValueWidth, 0.6f);
    r.AddBoolMember("center-shadow", &K::mCenterShadow, false);
    r.AddBoolMember("center-hover-shadow", &K::mCenterHoverShadow, false);
    r.AddColourMember("border-hover-color", &K::mBorderHoverColour);
    r.AddBoolMember("hover-color-on-ring", &K::mHoverColorOnRing, true);
    r.AddColourMember("max-angle-color", &K::mMaxAngleColour);
    r.AddColourMemberWithDefault("shadow-color", &K::mShadowColour, juce::Colour(kDefaultShadow));
    r.AddColourMemberWithDefault("shadow-hover-color", &K::mShadowHoverColour, juce::Colour(kDefaultShadow));
    return r;
}

const AttributeRegistry& SoftKnob::GetAttributeTable()
{
    static const AttributeRegistry table = BuildTable();
    return table;
}

void SoftKnob::UpdateHasCenter()
{
    // This flag gates the mouse zones: without a centre, mouseMove returns before it works one
    // out. The min and max value colours don't count.
    mHasCenter = mCenterColour != kNoColour || mCenterHoverColour != kNoColour || mCenterValueColour != kNoColour;
}

// The order matters: a hover attribute falls back on the normal one just read, so the normal one
// comes first, and the fitting of ring and centre needs all four of their sizes.
void SoftKnob::ReadViewAttributes(XmlNode* node, XmlBuildContext& context)
{
    RegisterSlot<void(const std::string&)>("SetBorderHoverColor", [this](const std::string& text) {
        mBorderHoverColour = ParseHexColour(text);
        repaint();
    });
    RegisterSlot<void(int)>("ShowSpanOutline", [this](int value) {
        mShowSpanOutline = value != 0;
        repaint();
    });

    const XmlNode* style = ViewStyleNode(node, context);
    const auto number = [&](const char* name, float fallback) {
        return UIBuilderUtils::GetOptionalFloatAttribute(name, node, style, fallback, context, kMaxFloatAttribute);
    };
    const auto flag = [&](const char* name, bool fallback) {
        return UIBuilderUtils::GetBoolAttributeWithMax(name, node, style, fallback, context);
    };
    const auto colour = [&](const char* name, juce::Colour fallback) {
        return ViewColourAttribute(name, node, style, fallback, context);
    };

    mAngle = number("angle", mAngle);
    mRadius = number("radius", mRadius);
    mHoverRadius = number("hover-radius", mRadius);
    mRingThickness = number("ring-thickness", mRingThickness);
    mHoverRingThickness = number("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = number("inner-ring-thickness", mInnerRingThickness);
    mBipolar = flag("bipolar", false);
    mShowSpanOutline = flag("show-span-outline", false);
    mSpanGlow = number("span-glow", 0.0f);
    mSpanHoverGlow = number("span-hover-glow", mSpanGlow);

    mCenterColour = colour("center-color", mCenterColour);
    mCenterHoverColour = colour("center-hover-color", mCenterHoverColour);
    // Without this, a knob that names just a center-color would lose its disc while hovered.
    if (mCenterHoverColour == kNoColour)
        mCenterHoverColour = mCenterColour;
    mCenterValueColour = colour("center-value-color", mCenterValueColour);
    // Missing end colours take the middle one, which makes the blend in DrawCenterValue a constant
    // colour.
    mCenterValueMinColour = colour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = colour("center-value-max-color", mCenterValueColour);
    mCenterValueThickness = number("center-value-thickness", mCenterValueThickness);
    mCenterValueWidth = number("center-value-width", mCenterValueWidth);
    mCenterSize = number("center-size", 0.0f);
    mHoverCenterSize = number("hover-center-size", mCenterSize);
    UpdateHasCenter();

    // Ring and centre share 0.94 of the radius when only one of them is given.
    const auto fit = [](float& centre, float& ring) {
        // Zero means not given. A ring of 0.4 alone gives a centre of 0.54, a centre of 0.6 alone
        // gives a ring of 0.34, and with both missing they become 0.4 and 0.54. Two given values
        // are kept as they are.
        if (centre == 0.0f)
        {
            if (ring == 0.0f)
                ring = 0.4f;
            centre = 0.94f - ring;
        }
        else if (ring == 0.0f)
            ring = 0.94f - centre;
    };
    fit(mCenterSize, mRingThickness);
    // The hover pair is fitted by itself, from values read before the first fit: with ring 0.4,
    // hover ring 0.5 and no centre sizes, the hover centre becomes 0.44 while the normal one is
    // 0.54.
    fit(mHoverCenterSize, mHoverRingThickness);

    mCenterShadow = flag("center-shadow", false);
    mCenterHoverShadow = flag("center-hover-shadow", mCenterShadow);
    mShadowColour = colour("shadow-color", mShadowColour);
    mShadowHoverColour = colour("shadow-hover-color", mShadowColour);
    mBorderHoverColour = colour("border-hover-color", mBorderHoverColour);
    mHoverColorOnRing = flag("hover-color-on-ring", mHoverColorOnRing);
    mMaxAngleColour = colour("max-angle-color", mMaxAngleColour);
    mFeaturesInterceptCenter = flag("features-intercept-center", false);
}

// ---- Geometry ----

namespace {

float Blend(float normal, float hover, bool animated, float fade, bool hovered)
{
    // With animation the fade alone decides: 0.8 and 1.0 at fade 0.5 give 0.9. The hovered flag
    // counts only without it.
    if (animated)
        return normal * (1.0f - fade) + hover * fade;
    return hovered ? hover : normal;
}

} // namespace

float SoftKnob::GetCurrentRadius() const
{
    // Asks SmartComponent directly because this class's own IsHovered is true only over the ring,
    // while the size follows hovering anywhere on the knob. Dragging counts too, so the knob keeps
    // its hover size when the pointer leaves during a drag.
    return Blend(mRadius, mHoverRadius, mHoverAnimation, mHoverAlpha, SmartComponent::IsHovered() || mIsDragging);
}

float SoftKnob::GetCurrentRingThickness() const
{
    return Blend(mRingThickness, mHoverRingThickness, mHoverAnimation, mHoverAlpha,
                 SmartComponent::IsHovered() || mIsDragging);
}

float SoftKnob::GetCurrentCenterSize() const
{
    return Blend(mCenterSize, mHoverCenterSize, mHoverAnimation, mHoverAlpha,
                 SmartComponent::IsHovered() || mIsDragging);
}

float SoftKnob::GetRadiusPixels() const
{
    // The halves are integers: a knob of 61 by 41 has a base radius of 20, not 20.5. GetCentre
    // does keep the half pixel.
    return GetCurrentRadius() * static_cast<float>(std::min(getHeight() / 2, getWidth() / 2));
}

juce::Point<float> SoftKnob::GetCentre() const
{
    return {static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f};
}

juce::Point<float> SoftKnob::PointAt(float value, float radius) const
{
    // Angles run clockwise from the top, as in JUCE's arcs, so x takes the sine and y the negated
    // cosine; value 0.5 is at the top. The radius is in pixels.
    const float theta = AngleOf(value);
    const juce::Point<float> c = GetCentre();
    return {c.x + radius * std::sin(theta), c.y - radius * std::cos(theta)};
}

bool SoftKnob::IsFullCircle() const
{
    // mAngle is the sweep to one side of the top, so at pi both ends of the range meet at the
    // bottom.
    return std::abs(mAngle - kPi) < 0.001f;
}

float SoftKnob::GlowPixels(float glow) const
{
    return glow * GetDesignScale();
}

juce::Colour SoftKnob::EffectiveColour(juce::Colour a, juce::Colour b) const
{
    juce::Colour c = a.overlaidWith(b);
    if (!isEnabled())
        c = c.overlaidWith(GetDisableColour());
    return c;
}

// Draws a ring segment. Start and length are values, while outer and thickness are parts of the
// current radius. Callers turn clamp off for marks that may stick out past the ends of the range.
void SoftKnob::DrawArc(juce::Graphics& g, float start, float length, juce::Colour colour, float outer, float thickness,
                       bool filled, float strokeWidth, float glow, bool clamp)
{
    // Besides skipping invisible arcs, this keeps the division by outer below from meeting zero.
    if (outer <= 0.0f || colour.getAlpha() == 0)
        return;
    if (length < 0.0f)
    {
        start += length;
        length = -length;
    }
    float t1 = AngleOf(start);
    float t2 = AngleOf(start + length);
    // On a full circle an angle past the end simply continues round the ring, so a wrapping value
    // needs neither the clamp nor the second arc further down.
    const bool wrapAround = mValueWrap && IsFullCircle();
    if (clamp && !wrapAround)
    {
        t1 = juce::jlimit(-mAngle, mAngle, t1);
        t2 = juce::jlimit(-mAngle, mAngle, t2);
    }
    if (t1 == t2)
        return;

    const float r = GetRadiusPixels() * outer;
    const juce::Point<float> c = GetCentre();
    juce::Path path;
    // The last argument is the hole as a part of the outer radius: outer 1 with thickness 0.4
    // leaves a hole of 0.6.
    path.addPieSegment(c.x - r, c.y - r, 2.0f * r, 2.0f * r, t1, t2, 1.0f - thickness / outer);
    g.setColour(colour);
    ALookAndFeel& look = ALookAndFeel::Instance();
    if (filled)
    {
        if (glow > 0.0f)
            look.FillPathWithGlow(g, path, GlowPixels(glow), colour);
        else
            g.fillPath(path);
    }
    else if (glow > 0.0f)
        look.StrokePathWithGlow(g, path, strokeWidth, GlowPixels(glow), colour);
    else
        g.strokePath(path, juce::PathStrokeType(strokeWidth));

    // What passes an end of the range comes back in at the other end.
    if (mValueWrap && !IsFullCircle())
    {
        // The clamped arc above drew the part inside the range, and the recursion adds the rest.
        // Start -0.1 with length 0.3 adds 0.9 to 1; start 0.9 with length 0.3 adds 0 to 0.2. The
        // added piece is filled and has no glow, whatever the first call asked for.
        if (start < 0.0f)
            DrawArc(g, start + 1.0f, -start, colour, outer, thickness, true, 1.0f, 0.0f, true);
        else if (start + length > 1.0f)
            DrawArc(g, 0.0f, start + length - 1.0f, colour, outer, thickness, true, 1.0f, 0.0f, true);
    }
}

// ---- Painting ----

juce::Colour SoftKnob::PaintedLearnOverlayColour()
{
    return EntryOf(*this, GetPaintedParamId()).midi.GetLearnOverlayColour();
}

void SoftKnob::DrawBackgroundImage(juce::Graphics& g)
{
    if (!HasImage(kBgImageKey))
        return;
    const juce::Image image = GetImage(kBgImageKey);
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

// Layers from back to front: background image, end marks, centre, ring, border, value span, and
// last a single overlay that mixes the hover, learn and disabled colours. DrawBackgroundImage and
// DrawCenter are hooks, so a derived knob can swap its layer without touching this order.
void SoftKnob::Draw(juce::Graphics& g)
{
    DrawBackgroundImage(g);
    const float rt = GetCurrentRingThickness();
    if (mMaxAngleColour.getAlpha() != 0)
    {
        // The end marks lie outside the ring: with rt 0.4 they reach from 1.15 to 1.75 of the
        // radius.
        DrawArc(g, 0.0f, 0.016f, mMaxAngleColour, 1.5f * rt + 1.15f, 1.5f * rt, true, 1.0f, 0.0f, false);
        DrawArc(g, 0.984f, 0.016f, mMaxAngleColour, 1.5f * rt + 1.15f, 1.5f * rt, true, 1.0f, 0.0f, false);
    }
    const bool hovered = SmartComponent::IsHovered() || mIsDragging;
    const bool enabled = isEnabled();
    // The centre gets its hover look in zones 0 and 2 alike; in zone 1 the hover belongs to the
    // ring.
    DrawCenter(g, enabled && hovered && mMouseZone != 1, enabled);

    const float v = mPaintedValue;
    DrawArc(g, 0.0f, 1.0f, mBackgroundColour, 1.0f, rt, true, 1.0f, 0.0f, true);
    if (mBorderOn)
    {
        const float t = GetBorderThicknessPixels();
        if (enabled && hovered && mMouseZone != 0 && mBorderHoverColour != kNoColour)
            DrawArc(g, 0.0f, 1.0f, mBorderHoverColour, 1.0f, rt, false, t, 0.0f, true);
        else if (mBorderColour.getAlpha() != 0)
            DrawArc(g, 0.0f, 1.0f, mBorderColour, 1.0f, rt, false, t, 0.0f, true);
    }
    // Display state 2 leaves out the value span but keeps the ring and its border.
    if (mDisplayState != 2)
    {
        // The bipolar length is signed: value 0.3 gives -0.2, which DrawArc turns into an arc from
        // 0.3 to 0.5.
        if (mBipolar)
            DrawArc(g, 0.5f, v - 0.5f, GetForegroundFill(), 1.0f, rt, true, 1.0f, 0.0f, true);
        else
            DrawArc(g, 0.0f, v, GetForegroundFill(), 1.0f, rt, true, 1.0f, 0.0f, true);
    }

    juce::Colour overlay = PaintedLearnOverlayColour();
    // The hover colour goes under the learn colour, and the disabled colour goes over the result.
    // In zone 1 it appears only if hover-color-on-ring allows it.
    if (enabled && hovered && (mMouseZone == 2 || (mMouseZone == 1 && mHoverColorOnRing)))
        overlay = GetBackgroundColour().overlaidWith(overlay);
    if (!enabled && GetDisableColour().getAlpha() != 0)
        overlay = overlay.overlaidWith(GetDisableColour());
    // If span and track are both fully transparent the overlay is dropped, so an invisible ring
    // doesn't show up on hover.
    if (overlay.getAlpha() != 0 && (GetForegroundFill().getAlpha() != 0 || mBackgroundColour.getAlpha() != 0))
        DrawArc(g, 0.0f, 1.0f, overlay, 1.0f, rt, true, 1.0f, 0.0f, true);
}

void SoftKnob::DrawCenter(juce::Graphics& g, bool hoverLook, bool /*enabled*/)
{
    const juce::Colour learn = PaintedLearnOverlayColour();
    const juce::Colour face = hoverLook ? mCenterHoverColour : mCenterColour;
    const float rc = GetCurrentCenterSize() * GetRadiusPixels();
    const bool disabled = !isEnabled();
    if (face.getAlpha() != 0)
    {
        juce::Colour fill = face.overlaidWith(learn);
        if (disabled && GetDisableColour().getAlpha() != 0)
            fill = fill.overlaidWith(GetDisableColour());
        const juce::Point<float> c = GetCentre();
        juce::Path disc;
        disc.addEllipse(c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);
        if (mCenterShadow || (hoverLook && mCenterHoverShadow))
        {
            const int s = juce::roundToInt(GetScale() * 4.0f);
            // Restores the clip region at the end of the block; without it the disc filled below
            // could be clipped away.
            juce::Graphics::ScopedSaveState saved(g);
            // A see-through disc must not show its own shadow.
            if (!fill.isOpaque())
            {
                juce::Path outside;
                outside.addRectangle(getLocalBounds().toFloat());
                outside.addPath(disc);
                // Even-odd filling turns the rectangle plus the disc into a rectangle with a hole,
                // which keeps the shadow out of the disc.
                outside.setUsingNonZeroWinding(false);
                g.reduceClipRegion(outside);
            }
            juce::DropShadow(hoverLook ? mShadowHoverColour : mShadowColour, s, {s, s}).drawForPath(g, disc);
        }
        g.setColour(fill);
        g.fillPath(disc);
    }
    DrawCenterValue(g, rc, learn, !disabled);
}

void SoftKnob::DrawCenterValue(juce::Graphics& g, float centerRadius, juce::Colour learnOverlay, bool enabled)
{
    if (mCenterValueColour == kNoColour)
        return;
    // Reads the controller and not mPaintedValue, and applies the reversal itself.
    float u = GetParameterController(-1)->GetValue();
    if (mReverse)
        u = 1.0f - u;
    // Five percent more than the disc, so the outer end of the line crosses its edge.
    const float m = 1.05f * centerRadius;
    // The middle colour sits at 0.5 and blends towards one end colour on each side: 0.75 is
    // halfway to the max colour, 0.25 halfway to the min colour.
    juce::Colour line = u >= 0.5f ? mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * u - 1.0f)
                                  : mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * u);
    line = line.overlaidWith(learnOverlay);
    if (!enabled)
        line = line.overlaidWith(GetDisableColour());
    g.setColour(line);
    const juce::Point<float> outer = PointAt(u, m);
    // The width attribute is the part of m that the line covers: 0.6 draws it from 0.4 to 1.0 of
    // m.
    const juce::Point<float> inner = PointAt(u, (1.0f - mCenterValueWidth) * m);
    g.drawLine({outer, inner}, m * mCenterValueThickness);
}

// ---- Mouse zones ----

void SoftKnob::UpdateCursor()
{
    setMouseCursor(isEnabled() && mMouseZone == 1 ? juce::MouseCursor::UpDownResizeCursor
                                                  : juce::MouseCursor::NormalCursor);
}

// Sorts the pointer into zones. Zone 2 means the id stayed the knob's own; if another id came
// back, zone 1 is the ring, which takes that id, and zone 0 is the area further in or beyond the
// ends, which keeps the knob's own. A knob without a centre keeps the zone it has.
void SoftKnob::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    if (!mHasCenter)
        return;
    const std::int32_t p0 = GetCurrentParamId();
    std::int32_t id = p0;
    const std::int32_t previous = mMouseZone;
    // Asks as if in zone 2, because in zone 0 InterceptMouseEvent resets the id and
    // FeaturesInterceptMouse can refuse, which would hide another parameter's claim. The old zone
    // is put back so that the comparison at the end still notices a real change.
    mMouseZone = 2;
    InterceptMouseEvent(kInterceptMouseMove, event, id);
    mMouseZone = previous;

    std::int32_t zone = 2;
    if (id == p0)
        mLastMouseParamId = p0;
    else
    {
        const juce::Point<float> c = GetCentre();
        const juce::Point<int> at = event.getPosition();
        const float x = static_cast<float>(at.x) - c.x;
        // Turned so that y grows upwards; atan2 with x first then gives the same clockwise angle
        // from the top that PointAt uses.
        const float y = c.y - static_cast<float>(at.y);
        const float d = std::hypot(x, y);
        const float phi = std::atan2(x, y);
        const float r = GetRadiusPixels();
        const float rt = GetCurrentRingThickness();
        // The boundary lies midway between the centre's edge and the ring's inner edge: centre
        // 0.54 and ring 0.4 at 50 pixels give (27 + 30) / 2 = 28.5. The angle has 0.1 radians to
        // spare at each end, and the distance has no outer limit.
        if (d >= (GetCurrentCenterSize() * r + (1.0f - rt) * r) / 2.0f && std::abs(phi) <= mAngle + 0.1f)
        {
            zone = 1;
            mLastMouseParamId = id;
        }
        else
        {
            zone = 0;
            mLastMouseParamId = p0;
        }
    }
    if (zone != mMouseZone)
    {
        mMouseZone = zone;
        UpdateCursor();
        repaint();
    }
}

void SoftKnob::mouseEnter(const juce::MouseEvent& event)
{
    ISlider::mouseEnter(event);
    // Skips the repaint when hovering wouldn't change the look of the centre's disc.
    if (mHasCenter && (mCenterHoverColour != mCenterColour || mCenterHoverShadow != mCenterShadow ||
                       mShadowHoverColour != mShadowColour))
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& event)
{
    ISlider::mouseExit(event);
    if (!mHasCenter)
        return;
    // Zone 2 is the state without a ring hover, so the next paint drops that look; the cursor is
    // handed back to the parent.
    mMouseZone = 2;
    setMouseCursor(juce::MouseCursor::ParentCursor);
    repaint();
}

bool SoftKnob::InterceptMouseEvent(std::int32_t /*kind*/, const juce::MouseEvent& /*event*/, std::int32_t& paramId)
{
    // In zone 0 the id is forced back to the knob's current parameter, so a press on the centre
    // doesn't act on a feature's. The result is false either way.
    if (mHasCenter && mMouseZone == 0)
        paramId = GetCurrentParamId();
    return false;
}

bool SoftKnob::FeaturesInterceptMouse(const juce::MouseEvent& /*event*/)
{
    // Features are kept from the mouse only in zone 0 of a knob with a centre, and
    // features-intercept-center lifts even that.
    return mFeaturesInterceptCenter || !mHasCenter || mMouseZone != 0;
}

bool SoftKnob::IsHovered() const
{
    return isEnabled() && mMouseZone == 1;
}

// ---- Drawing hooks ----

juce::Rectangle<float> SoftKnob::GetThumbBounds(float value, int size) const
{
    const float v = juce::jlimit(0.0f, 1.0f, value);
    const juce::Point<float> p = PointAt(v, 0.8f * GetRadiusPixels());
    const float half = static_cast<float>(size / 2);
    return {p.x - half, p.y - half, static_cast<float>(size), static_cast<float>(size)};
}

void SoftKnob::DrawSpanOutline(juce::Graphics& g, float start, float end, juce::Colour colour, float glow)
{
    const float rt = GetCurrentRingThickness();
    // The line runs along the middle of the ring: rt 0.4 puts it at 0.8 of the radius.
    const float r = (1.0f - rt / 2.0f) * GetRadiusPixels();
    const juce::Point<float> c = GetCentre();
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, r, r, 0.0f, juce::jlimit(-mAngle, mAngle, AngleOf(start)),
                      juce::jlimit(-mAngle, mAngle, AngleOf(end)), true);
    g.setColour(colour);
    if (glow > 0.0f)
        ALookAndFeel::Instance().StrokePathWithGlow(g, arc, 1.0f, GlowPixels(glow), colour);
    else
        g.strokePath(arc, juce::PathStrokeType(1.0f));
}

void SoftKnob::DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b, bool twoSided)
{
    const juce::Colour c = EffectiveColour(a, b);
    const float glow = isEnabled() && mMouseZone == 1 ? mSpanHoverGlow : mSpanGlow;
    if (length != 0.0f)
    {
        const float rt = GetCurrentRingThickness();
        // Centres the inner band in the ring: rt 0.4 with an inner thickness of 0.133 spans about
        // 0.733 to 0.867, around 0.8.
        const float outer = 1.0f - (rt - mInnerRingThickness) / 2.0f;
        const auto arc = [&](float start, float len) {
            DrawArc(g, start, len, c, outer, mInnerRingThickness, true, 1.0f, glow, true);
        };
        if (!twoSided)
            arc(from, length);
        else if (length > 0.0f)
        {
            // A gap on each side of the start separates the halves: 0.5 with length 0.1 draws
            // 0.5125 to 0.6 and 0.4875 down to 0.4. The minimum of 0.01 keeps a very short span
            // visible and stops the length from changing sign.
            const float l = std::max(length - kGap, 0.01f);
            arc(from + kGap, l);
            arc(from - kGap, -l);
        }
        else
        {
            // For a negative length the signs are flipped, so the halves again grow away from the
            // start.
            const float l = std::min(length + kGap, -0.01f);
            arc(from - kGap, l);
            arc(from + kGap, -l);
        }
    }
    if (mShowSpanOutline)
    {
        // Without these tests, a start close to an end of the range would give an outline that
        // runs backwards.
        if (from > kGap)
            DrawSpanOutline(g, 0.0f, from - kGap, c, glow);
        if (from < 1.0f - kGap)
            DrawSpanOutline(g, from + kGap, 1.0f, c, glow);
    }
}

void SoftKnob::DrawRange(juce::Graphics& g, float from, float to, juce::Colour a, juce::Colour b,
                         std::int32_t flags)
{
    if (from > to)
        return;
    const juce::Colour c = EffectiveColour(a, b);
    const float rt = GetCurrentRingThickness();
    const float r = GetRadiusPixels();
    if ((flags & kRangeGlow) != 0)
    {
        const juce::Colour halved = c.withAlpha(static_cast<juce::uint8>(std::min(255, (c.getAlpha() + 1) / 2)));
        // The glow band ends at the component's nearer edge or at 1 + 2 * rt, whichever comes
        // first. A radius of 0.8 with rt 0.4 gives min(1.25, 1.8) = 1.25, and the inner side is
        // 0.2.
        const float o = std::min(1.0f / GetCurrentRadius(), 2.0f * rt + 1.0f);
        const float i = 1.0f - 2.0f * rt;
        const float scale = GetDesignScale();
        // DrawArc multiplies the glow by the design scale again, so dividing here yields a width
        // in real pixels. A scale of zero means no glow.
        const float glowWidth = scale > 0.0f ? (o - i) * r / scale : 0.0f;
        DrawArc(g, from, to - from, halved, (i + o) / 2.0f, 0.0f, true, 0.0f, glowWidth, true);
    }
    // With a centre the band takes half the gap between centre and ring: 1 - 0.4 - 0.54 leaves
    // 0.06, so t is 0.03. Without one it takes half the ring's thickness.
    const float t = mHasCenter ? (1.0f - rt - GetCurrentCenterSize()) / 2.0f : rt / 2.0f;
    DrawArc(g, from, to - from, c, 1.0f - rt - 0.02f, t, true, 1.0f, 0.0f, true);
    // The ticks begin at 1.1 times the radius, outside the ring, so they need a radius below 1 to
    // have room. The clamp is off so that a tick at 0 or 1 keeps its full width.
    if ((flags & kRangeEndTicks) != 0 && mRadius < 1.0f)
    {
        DrawArc(g, from - 0.01f, 0.02f, c, 1.5f * t + 1.1f, 1.5f * t, true, 1.0f, 0.0f, false);
        DrawArc(g, to - 0.01f, 0.02f, c, 1.5f * t + 1.1f, 1.5f * t, true, 1.0f, 0.0f, false);
    }
}

juce::Path SoftKnob::BuildMarkerPath(float value) const
{
    const float rt = GetCurrentRingThickness();
    const float r = (1.0f - rt / 2.0f) * GetRadiusPixels();
    const juce::Point<float> c = GetCentre();
    juce::Path arc;
    // A marker covers 0.015 of the range on each side of the value; at 0 and 1 the clamp leaves
    // half of it.
    arc.addCentredArc(c.x, c.y, r, r, 0.0f, juce::jlimit(-mAngle, mAngle, AngleOf(value - 0.015f)),
                      juce::jlimit(-mAngle, mAngle, AngleOf(value + 0.015f)), true);
    return arc;
}

void SoftKnob::DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t /*paramId*/)
{
    g.setColour(EffectiveColour(a, b));
    g.strokePath(BuildMarkerPath(value), juce::PathStrokeType(GetCurrentRingThickness() * GetRadiusPixels()));
}

juce::Rectangle<int> SoftKnob::GetMarkerRepaintBounds(float value) const
{
    // Grows by the whole stroke width although just half of it lies on each side of the path,
    // which leaves room for smoothed edges. RepaintBetween relies on this to wipe the old marker.
    return Enclosing(BuildMarkerPath(value).getBounds(), GetCurrentRingThickness() * GetRadiusPixels());
}

void SoftKnob::RepaintBetween(float a, float b)
{
    repaint(GetMarkerRepaintBounds(a));
    repaint(GetMarkerRepaintBounds(b));
}

juce::Rectangle<int> SoftKnob::GetRepaintAreaBounds(juce::Range<float> first, juce::Range<float> second) const
{
    const float rt = GetCurrentRingThickness();
    const float r = (1.0f - rt / 2.0f) * GetRadiusPixels();
    const auto box = [&](juce::Range<float> range) {
        const float from = range.getStart();
        const float to = range.getEnd();
        // Two points give just the box of the chord, and an arc bulges beyond it where it passes
        // the left, top or right of the circle. With mAngle at three quarters of pi these points
        // are at 0.167, 0.5 and 0.833. Each is added as a 1 by 1 rectangle, since JUCE leaves
        // empty rectangles out of a union.
        juce::Rectangle<float> area(PointAt(from, r), PointAt(to, r));
        // The circle's leftmost, topmost and rightmost points inside the range widen the box.
        for (const float extreme :
             {(mAngle - kPi / 2.0f) / (2.0f * mAngle), 0.5f, (mAngle + kPi / 2.0f) / (2.0f * mAngle)})
            if (extreme > from && extreme < to)
                area = area.getUnion(juce::Rectangle<float>(PointAt(extreme, r), PointAt(extreme, r)).withSize(1.0f,
                                                                                                          1.0f));
        // Half of the ring lies outside the middle radius, and one more pixel covers smoothed
        // edges.
        return Enclosing(area, rt * GetRadiusPixels() / 2.0f + 1.0f);
    };
    juce::Rectangle<int> area = box(first);
    const juce::Rectangle<int> other = box(second);
    if (area.isEmpty())
        return other;
    return other.isEmpty() ? area : area.getUnion(other);
}

void SoftKnob::RepaintArea(juce::Range<float> first, juce::Range<float> second)
{
    repaint(GetRepaintAreaBounds(first, second));
}

// Marks the mean, then fills the ring from minimum to maximum with a colour that changes along the
// arc. Because that gradient follows the angle, it is worked out pixel by pixel into an image that
// then serves as the brush for the band.
void SoftKnob::DrawHighlightedRegion(juce::Graphics& g, const FeedbackStats& region, juce::Colour a, juce::Colour b,
                                     std::int32_t paramId)
{
    DrawMarker(g, region.mean, a, b, paramId);
    // A maximum below the minimum means there is no region to fill, so the marker stands alone.
    if (region.maximum < region.minimum)
        return;
    const float ts = juce::jlimit(-mAngle, mAngle, AngleOf(region.minimum));
    const float te = juce::jlimit(-mAngle, mAngle, AngleOf(region.maximum));
    const float tm = juce::jlimit(-mAngle, mAngle, AngleOf(region.mean));
    // The two position fields serve as the alpha at the ends of the band, while the mean has the
    // colour a as given.
    const juce::Colour cs = a.withAlpha(region.minimumPosition);
    const juce::Colour ce = a.withAlpha(region.maximumPosition);

    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const float r = GetRadiusPixels();
    const float rt = GetCurrentRingThickness();
    const juce::Point<float> c = GetCentre();
    // One pixel is added on the inside and on the outside, so the band's smoothed edges still find
    // coloured pixels in the image.
    const float inner = (1.0f - rt) * r - 1.0f;
    const float innerSq = inner * inner;
    const float outerSq = (r + 1.0f) * (r + 1.0f);
    // Starts out cleared, so skipped pixels stay transparent; the software type keeps the pixels
    // in ordinary memory for direct writing.
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        // The enclosing block ends the pixel access before the image is used as a fill.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
            {
                const float dx = static_cast<float>(col) - c.x;
                const float dy = c.y - static_cast<float>(row);
                const float d = dx * dx + dy * dy;
                if (d < innerSq || d > outerSq)
                    continue;
                const float phi = std::atan2(dx, dy);
                juce::Colour colour;
                // The order of these tests keeps the divisions from meeting zero: the first blend
                // is reached only with ts < phi < tm, the second only with tm <= phi < te.
                if (phi <= ts)
                    colour = cs;
                else if (phi >= te)
                    colour = ce;
                else if (phi < tm)
                    colour = cs.interpolatedWith(a, (phi - ts) / (tm - ts));
                else
                    colour = a.interpolatedWith(ce, (phi - tm) / (te - tm));
                pixels.setPixelColour(col, row, colour);
            }
    }
    const float mid = (1.0f - rt / 2.0f) * r;
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, mid, mid, 0.0f, ts, te, true);
    juce::Path band;
    juce::PathStrokeType(rt * r).createStrokedPath(band, arc);
    // The identity transform lays the image pixels straight onto component coordinates, which is
    // why the image has the component's full size.
    g.setFillType(juce::FillType(image, juce::AffineTransform()));
    g.fillPath(band);
}

} // namespace Velquin::JuceVelquinLib
