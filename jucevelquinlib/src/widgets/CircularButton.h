#pragma once
// A push button that steps a discrete parameter: each click moves the parameter's step by "step" (1 by
// default, negative goes back), wrapping past either end unless "wrap" is 0. It shows only its pressed
// look; other widgets show the value. Every step is one edit gesture, written even when the value stays.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IMidiAssignmentManager;

class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t paramId, std::int32_t step, bool wrap);
    ~CircularButton() override;

    // "circularbutton": the state record, "step" and "wrap", the binding and MIDI learn. Throws CException.
    static CircularButton* Create(XmlNode* node, const std::string& name, IMidiAssignmentManager* manager,
                                  DeclarativeUI::XmlBuildContext& context);

    // Moves the parameter by one step (with wrap or clamp) inside one gesture; a parameter without items
    // is logged and left alone.
    void StepParameter();
    // Parameter changes do not change the button.
    void UpdateViewFromModel(std::int32_t) override {}

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Draw(juce::Graphics& g) override;

    std::int32_t GetStep() const { return mStep; }
    bool GetWrap() const { return mWrap; }

private:
    std::int32_t mStep;
    bool mWrap;
};

} // namespace Velquin::JuceVelquinLib
