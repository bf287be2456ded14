#pragma once
// The views of the composed sliders: each draws the control from the slider's painted value, answers the
// drawing requests of the features (thumb, span, range, marker, highlighted region, partial repaints) in its
// own geometry and reads its own attributes after the slider's (ReadViewAttributes).
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

// ---- SoftKnob and SoftBar: the vector-drawn knob and bar ----

// The flags of DrawRange.
enum DrawRangeFlags : std::int32_t
{
    kRangeEndTicks = 1, // ticks outside the ring at both ends (knobs below full radius)
    kRangeGlow = 2,     // a glow band around the range
};

// The binding entry of a parameter, the first entry when none has it.
DeclarativeUI::ParamControllerEntry& EntryOf(ISlider& slider, std::int32_t paramId);

// A knob drawn with paths: a ring in the background colour, the value span over it in the foreground
// colour, an optional centre disc with a radial value line and a drop shadow, end ticks, border, hover and
// learn overlays. A knob with a centre splits the mouse area into the centre (zone 0, the main parameter)
// and the ring (zone 1, where a feature may take the gesture); zone 2 is the whole knob.
// Angles run clockwise from 12 o'clock: value v sits at A * (2v - 1), A being "angle".
class SoftKnob : public ISlider
{
public:
    static constexpr char kViewName[] = "softknob";
    static constexpr float kDefaultAngle = 2.6703539f; // 0.85 pi
    static constexpr std::uint32_t kDefaultShadow = 0x90000000u;

    SoftKnob(const std::string& nodeName, const ISliderAttribute& attributes,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& params);
    ~SoftKnob() override;

    // The "softknob" table: the slider's entries and the knob's own.
    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override { return GetAttributeTable(); }

    // ---- JUCE ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // ---- Slider view ----
    void Draw(juce::Graphics& g) override;
    juce::Rectangle<float> GetThumbBounds(float value, int size) const override;
    void DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b,
                  bool twoSided) override;
    void DrawRange(juce::Graphics& g, float from, float to, juce::Colour a, juce::Colour b,
                   std::int32_t flags) override;
    void DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId) override;
    void RepaintBetween(float a, float b) override;
    void RepaintArea(juce::Range<float> first, juce::Range<float> second) override;
    void DrawHighlightedRegion(juce::Graphics& g, const FeedbackStats& region, juce::Colour a, juce::Colour b,
                               std::int32_t paramId) override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId) override;
    bool FeaturesInterceptMouse(const juce::MouseEvent& event) override;
    bool IsHovered() const override;

    virtual void DrawBackgroundImage(juce::Graphics& g);
    virtual void DrawCenter(juce::Graphics& g, bool hoverLook, bool enabled);

    // ---- Geometry (also for the knobs derived from this one) ----
    // Normal and hover values blended by the hover fade, or picked by hover / drag.
    float GetCurrentRadius() const;
    float GetCurrentRingThickness() const;
    float GetCurrentCenterSize() const;
    // R: the knob radius in pixels.
    float GetRadiusPixels() const;
    juce::Point<float> GetCentre() const;
    float AngleOf(float value) const { return mAngle * (2.0f * value - 1.0f); }
    juce::Point<float> PointAt(float value, float radius) const;
    bool IsFullCircle() const;
    // An arc of the ring: start and length are values, outer and thickness fractions of R, the stroke in
    // pixels, the glow in pixels at the reference height.
    void DrawArc(juce::Graphics& g, float start, float length, juce::Colour colour, float outer, float thickness,
                 bool filled, float strokeWidth, float glow, bool clamp);
    // The effective colour of a pair handed to a drawing hook.
    juce::Colour EffectiveColour(juce::Colour a, juce::Colour b) const;
    // The glow width in pixels now: design pixels scaled by the height over the reference height.
    float GlowPixels(float glow) const;
    // What RepaintBetween repaints for one value, and what RepaintArea repaints for two ranges.
    juce::Rectangle<int> GetMarkerRepaintBounds(float value) const;
    juce::Rectangle<int> GetRepaintAreaBounds(juce::Range<float> first, juce::Range<float> second) const;

    // Read access for tests and derived views.
    float GetAngle() const { return mAngle; }
    float GetRadius() const { return mRadius; }
    float GetHoverRadius() const { return mHoverRadius; }
    float GetRingThickness() const { return mRingThickness; }
    float GetHoverRingThickness() const { return mHoverRingThickness; }
    float GetInnerRingThickness() const { return mInnerRingThickness; }
    float GetCenterSize() const { return mCenterSize; }
    float GetHoverCenterSize() const { return mHoverCenterSize; }
    bool HasCenter() const { return mHasCenter; }
    bool GetBipolar() const { return mBipolar; }
    bool GetShowSpanOutline() const { return mShowSpanOutline; }
    float GetSpanGlow() const { return mSpanGlow; }
    float GetSpanHoverGlow() const { return mSpanHoverGlow; }
    bool GetCenterShadow() const { return mCenterShadow; }
    bool GetCenterHoverShadow() const { return mCenterHoverShadow; }
    bool GetFeaturesInterceptCenter() const { return mFeaturesInterceptCenter; }
    bool GetHoverColorOnRing() const { return mHoverColorOnRing; }
    std::int32_t GetMouseZone() const { return mMouseZone; }
    juce::Colour GetCenterColour() const { return mCenterColour; }
    juce::Colour GetCenterHoverColour() const { return mCenterHoverColour; }
    juce::Colour GetCenterValueColour() const { return mCenterValueColour; }
    juce::Colour GetCenterValueMinColour() const { return mCenterValueMinColour; }
    juce::Colour GetCenterValueMaxColour() const { return mCenterValueMaxColour; }
    juce::Colour GetMaxAngleColour() const { return mMaxAngleColour; }
    juce::Colour GetShadowColour() const { return mShadowColour; }
    juce::Colour GetShadowHoverColour() const { return mShadowHoverColour; }
    juce::Colour GetBorderHoverColour() const { return mBorderHoverColour; }
    float GetCenterValueThickness() const { return mCenterValueThickness; }
    float GetCenterValueWidth() const { return mCenterValueWidth; }

protected:
    // The learn overlay colour of the entry bound to the painted parameter (the first entry otherwise).
    juce::Colour PaintedLearnOverlayColour();
    void DrawCenterValue(juce::Graphics& g, float centerRadius, juce::Colour learnOverlay, bool enabled);
    void DrawSpanOutline(juce::Graphics& g, float start, float end, juce::Colour colour, float glow);
    juce::Path BuildMarkerPath(float value) const;
    void UpdateHasCenter();
    void UpdateCursor();

    float mAngle = kDefaultAngle;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    bool mBipolar = false;
    bool mHoverColorOnRing = true;
    bool mHasCenter = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    bool mFeaturesInterceptCenter = false;
    std::int32_t mMouseZone = 2;
    float mCenterSize = 0.0f;
    float mHoverCenterSize = 0.0f;
    juce::Colour mCenterColour{0x00FFFFFFu};
    juce::Colour mCenterHoverColour{0x00FFFFFFu};
    juce::Colour mCenterValueColour{0x00FFFFFFu};
    juce::Colour mCenterValueMinColour{0x00FFFFFFu};
    juce::Colour mCenterValueMaxColour{0x00FFFFFFu};
    juce::Colour mMaxAngleColour{0x00FFFFFFu};
    juce::Colour mShadowColour{kDefaultShadow};
    juce::Colour mShadowHoverColour{kDefaultShadow};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    juce::Colour mBorderHoverColour{0x00FFFFFFu};

private:
    static DeclarativeUI::AttributeRegistry BuildTable();
};

// A filled bar, horizontal or vertical after "horizontal", optionally filled from the middle (bipolar),
// with a centre line, a border, hover and disabled looks and the learn overlay. Beside it an optional
// thinner feature bar on which features draw and which the mouse hovers on its own.
// Sizes given in pixels (inner and margin sizes, feature bar sizes above 1) become fractions of the
// component once it has its size (UpdateAfterChildrenLoading).
class SoftBar : public ISlider
{
public:
    static constexpr char kViewName[] = "softbar";

    SoftBar(const std::string& nodeName, const ISliderAttribute& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& params);
    ~SoftBar() override;

    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override { return GetAttributeTable(); }

    // ---- JUCE ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // ---- Slider view ----
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    juce::Rectangle<float> GetThumbBounds(float value, int size) const override;
    void DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b,
                  bool twoSided) override;
    void DrawRange(juce::Graphics& g, float from, float to, juce::Colour a, juce::Colour b,
                   std::int32_t flags) override;
    void DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId) override;
    void RepaintBetween(float a, float b) override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    bool IsHovered() const override;

    // ---- Geometry ----
    bool IsHorizontal() const { return mOrientation == 1; }
    juce::Rectangle<float> GetBarBounds() const;
    // Empty without a feature bar.
    juce::Rectangle<float> GetFeatureBarBounds() const;
    // The one-pixel line at a value on the feature bar, or on the bar without one.
    juce::Rectangle<float> GetMarkerBounds(float value) const;
    // The part of the bar between start and start + length, `factor` of its cross size, centred.
    juce::Rectangle<float> GetSpanBounds(float from, float length, float factor) const;

    // Read access for tests.
    std::int32_t GetMouseZone() const { return mMouseZone; }
    float GetInnerWidth() const { return mInnerWidth; }
    float GetInnerHeight() const { return mInnerHeight; }
    float GetSpanThickness() const { return mSpanThickness; }
    bool GetBipolar() const { return mBipolar; }
    bool GetFullPosition() const { return mFullPosition; }
    juce::Colour GetCenterColour() const { return mCenterColour; }
    bool GetInnerCenter() const { return mInnerCenter; }
    juce::Colour GetBorderHoverColour() const { return mBorderHoverColour; }
    float GetFeatureBarThickness() const { return mFeatureBarThickness; }
    float GetFeatureBarMargin() const { return mFeatureBarMargin; }
    bool GetIsFeatureBarFirst() const { return mIsFeatureBarFirst; }

protected:
    void SetZone(std::int32_t zone);
    juce::Colour BarFill(std::int32_t zone) const;

    std::int32_t mMouseZone = 0;
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    bool mBipolar = false;
    bool mFullPosition = true;
    juce::Colour mCenterColour{0x00FFFFFFu};
    bool mInnerCenter = false;
    juce::Colour mBorderHoverColour{0x00FFFFFFu};
    float mFeatureBarThickness = 0.0f;
    float mFeatureBarMargin = 0.0f;
    bool mIsFeatureBarFirst = false;

private:
    static DeclarativeUI::AttributeRegistry BuildTable();
};

} // namespace Velquin::JuceVelquinLib

// ---- The image knobs, the text view and the image strip views, each in a header of its own ----
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"
