#pragma once
// A button bound to one parameter: its state shows the parameter, a click writes it. Two normalised values
// stand for on and off (1 and 0, or any value or discrete step; "invert" swaps them); a "midi-only" button
// only reports through its signal; with "automatic-reset-ms" an off reading fades the button out over
// that time before it shows off (the fade never writes the parameter).
// Thread: message (parameter notifications and the fade timer run there).
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IMidiAssignmentManager;

// The fade of an automatic reset: the owner's alpha steps down every 10 ms, and the owner shows off once
// it is below half.
class ButtonTimerReset : public juce::Timer
{
public:
    explicit ButtonTimerReset(Button* owner) : mOwner(owner) {}
    void timerCallback() override;

    std::int32_t mResetTime = 0; // ms; 0 or less: no automatic reset
    std::int32_t mStepsLeft = 0;
    float mStartAlpha = 0.0f;

private:
    Button* mOwner;
};

struct ButtonControlledAttributes
{
    bool mInvert = false;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    bool mMidiOnly = false;
    bool mMidiCcDisplay = false;
};

class ButtonControlled : public Button, public DeclarativeUI::IViewControlled, public ButtonControlledAttributes
{
public:
    ButtonControlled(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::int32_t paramId);
    ~ButtonControlled() override;

    // "buttoncontrolled" and "icon-buttoncontrolled": the state record, the icon, the attributes of this
    // class and the parameter binding. Throws CException on a bad value.
    static ButtonControlled* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // The completion step, also for subclasses on an object they built: state record, icon, attributes,
    // binding, MIDI learn and the parameter tooltip.
    static void Create(ButtonControlled* button, XmlNode* node, const std::string& name,
                       IMidiAssignmentManager* manager, DeclarativeUI::XmlBuildContext& context,
                       const ToggleAttribute& toggle, const DeclarativeUI::ParametersAttributes& parameters);
    // "invert", "automatic-reset-ms", the on and off values, "midi-only", "midi-cc-display".
    void SetButtonControlledAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Writes the state's value to the parameter inside one gesture (only the signal with "midi-only");
    // nothing when the parameter holds it already.
    void UpdateModelFromView();
    void UpdateViewFromModel(std::int32_t paramId) override;
    // Button's state, then the parameter.
    void SetToggleState(bool state, bool notify = true) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    // The state image, then the learn look: the CC outline with "midi-cc-display", else the learn overlay.
    void Draw(juce::Graphics& g) override;

    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    ButtonTimerReset& GetResetTimer() { return mTimer; }

private:
    ButtonTimerReset mTimer;
};

} // namespace Velquin::JuceVelquinLib
