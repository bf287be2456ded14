#pragma once
// An image-strip knob with a second, larger strip shown while the mouse is over it ("hoverable_knob").
// Unhovered, the normal frame is drawn centred at its size relative to the hover frame. Clicks count only
// inside a circle (radius = width / 2 x sqrt("hit-radius")) and, with "alpha-hit-test", only on opaque
// pixels. Value handling is the slider's. A hover strip that cannot be found is refused at build.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <string>

namespace Velquin::JuceVelquinLib {

inline constexpr char kHoverImageKey[] = "hover-image";

class HoverableSlider : public Slider
{
public:
    // The factory of "hoverable_knob"; a missing strip or "hover-image" throws CException.
    static HoverableSlider* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void Draw(juce::Graphics& g) override;

    void SetHitRadius(float radius) { mHitRadius = radius; }
    float GetHitRadius() const { return mHitRadius; }
    const std::string& GetCurrentImageKey() const { return mCurrentImageKey; }

private:
    std::string mCurrentImageKey = DeclarativeUI::kImageKey;
    float mHitRadius = 1.0f;
};

} // namespace Velquin::JuceVelquinLib
