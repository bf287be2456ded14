#pragma once
// The GUI XML action "advancedpanelnotifier": an LED button that is on while any watched parameter of an
// advanced panel differs from its default, and hidden while the panel's open button is on.
// The two buttons are reached through the button widget's own vocabulary: its slot "ChangeToggleState"
// sets the LED, its signal "ToggleStateChanged" tells the open button's state; a component that answers
// neither is not a button here.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace Velquin::JuceVelquinLib::DeclarativeUI

namespace Velquin::FxShared {

class AdvancedPanelNotifier : public JuceVelquinLib::DeclarativeUI::ISmartComponentListener,
                              public JuceVelquinLib::DeclarativeUI::IViewControlled
{
public:
    using SmartComponent = JuceVelquinLib::DeclarativeUI::SmartComponent;

    // Reads "param" (and its "multiple_params"), "open-led" and "open-button" of the element and finds both
    // buttons among the built components. Every failure is a CException; the caller owns the result.
    static AdvancedPanelNotifier* Create(XmlNode* element, const std::string& name,
                                         JuceVelquinLib::DeclarativeUI::XmlBuildContext& context);
    // Whether the component speaks the button's vocabulary.
    static bool IsButton(SmartComponent* component);

    // Watches both buttons; the LED starts from the parameters' values as they are.
    AdvancedPanelNotifier(const std::string& name, JuceVelquinLib::DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<std::int32_t>& ids, SmartComponent* led, SmartComponent* openButton);
    // Stops watching the buttons that are still there.
    ~AdvancedPanelNotifier() override;

    // A watched parameter changed: the LED is on while any of them differs from its default.
    void UpdateViewFromModel(std::int32_t paramId) override;

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    // The open button changed: the LED hides while the panel is open.
    void onSmartComponentStateChanged(SmartComponent* component) override;
    // One of the buttons goes: both are forgotten, and the other one is no longer watched.
    void onSmartComponentDestroyed(SmartComponent* component) override;

    bool AnyChanged() const;
    SmartComponent* GetLed() const { return mLed; }
    SmartComponent* GetOpenButton() const { return mOpenButton; }

private:
    // Whether the watched parameter's value differs from its default.
    bool Differs(std::int32_t paramId) const;
    void SetLed(bool on);

    std::map<std::int32_t, bool> mChanged;
    SmartComponent* mLed;        // not owned
    SmartComponent* mOpenButton; // not owned
    bool mOpenButtonOn = false;
    // Receives the open button's state; its connection ends with the notifier.
    JuceVelquinLib::DeclarativeUI::Slots mStateSlots;
};

} // namespace Velquin::FxShared
