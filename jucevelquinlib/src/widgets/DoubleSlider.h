#pragma once
// A simple slider bound to two parameters that share one control ("double_knob", "double_fader"): a plain
// drag edits the first parameter, a drag begun with Shift or the right button the second one, which the
// slider shows until the release. Without Ctrl a drag moves 250 pixels for the whole range.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class DoubleSlider : public Slider
{
public:
    // The factory of "double_knob" and "double_fader". Every failure is a CException, the discrete-offset
    // check of both parameters included; the caller owns the result.
    static DoubleSlider* Create(XmlNode* element, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    using Slider::Slider;

    // Makes entry n the only active one and re-reads its discrete count. An index without entry keeps
    // the first one: a slider declared with one parameter edits it whatever the modifiers.
    void SelectParam(std::int32_t n);

    float GetDragSensitivity(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
};

} // namespace Velquin::JuceVelquinLib
