#pragma once
// Two knobs derived from SoftKnob, with its ring, zones and drawing hooks:
// - SoftImageKnob ("softimageknob"): centre and background drawn from images (a centre image with a hover
//   variant placed in design pixels, a tint of the background image, a span image while the ring is
//   hovered);
// - SlidingKnob ("slidingknob"): no span from the start of the range but a short arc, the thumb, that slides
//   along the ring with the value.
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SoftImageKnob : public SoftKnob
{
public:
    static constexpr char kViewName[] = "softimageknob";

    SoftImageKnob(const std::string& name, const ISliderAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~SoftImageKnob() override;

    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();

    // ---- JUCE ----
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // ---- Slider view ----
    void UpdateAfterChildrenLoading() override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    void DrawBackgroundImage(juce::Graphics& g) override;
    void DrawCenter(juce::Graphics& g, bool hoverLook, bool enabled) override;

    // Read access for tests.
    juce::Colour GetBgImageColour() const { return mBgImageColour; }
    juce::Colour GetSpanHoverImageColour() const { return mSpanHoverImageColour; }
    juce::Rectangle<int> GetCenterImageDesignBounds() const
    {
        return {mCenterImageX, mCenterImageY, mCenterImageW, mCenterImageH};
    }

private:
    juce::Colour mBgImageColour{0x00FFFFFFu};
    juce::Colour mSpanHoverImageColour{0x00FFFFFFu};
    std::int32_t mCenterImageX = 0;
    std::int32_t mCenterImageY = 0;
    std::int32_t mCenterImageW = 0;
    std::int32_t mCenterImageH = 0;
};

class SlidingKnob : public SoftKnob
{
public:
    static constexpr char kViewName[] = "slidingknob";
    static constexpr float kDefaultThumbAngle = 0.15707964f; // 0.05 pi

    // Where the thumb sits against the value.
    enum ThumbPosition : std::int32_t
    {
        kThumbStandard = 0, // inside the range: at its start for 0, at its end for 1
        kThumbCentered = 1,
        kThumbLeft = 2,  // ends at the value
        kThumbRight = 3, // starts at the value
    };

    SlidingKnob(const std::string& name, const ISliderAttribute& attributes,
                DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~SlidingKnob() override;

    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();
    // "standard", "centered", "left", "right" (exact); else CException "<name>: thumb-position unknown: '<text>'.".
    static std::int32_t ParseThumbPosition(const std::string& text, const std::string& name);

    // ---- Slider view ----
    void Draw(juce::Graphics& g) override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;

    // The thumb's start and length (values) at a slider-space value.
    std::pair<float, float> ThumbArc(float value) const;

    float GetThumbAngle() const { return mThumbAngle; }
    std::int32_t GetThumbPosition() const { return mThumbPosition; }

private:
    float mThumbAngle = kDefaultThumbAngle;
    std::int32_t mThumbPosition = kThumbStandard;
};

} // namespace Velquin::JuceVelquinLib
