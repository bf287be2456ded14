#pragma once
// The editor's push button and toggle switch: a two-valued state, flipped by a click in toggle mode, on
// only while held in monostable mode. Every change of state is announced through the toggle signals and
// to the component's listeners; clicks reach the listeners as on any smart component.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button : public DeclarativeUI::SmartComponent
{
public:
    Button(const std::string& name, bool toggleMode);
    ~Button() override;

    // "button": reads "monostable" (strict 0/1); a monostable button triggers on mouse down unless
    // "istrigonmousedown" says otherwise. Throws CException on a bad value.
    static Button* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Sets the state; without `notify` no signal is emitted and no listener is told.
    virtual void SetToggleState(bool state, bool notify = true);
    bool GetToggleState() const { return mState; }
    bool IsToggleMode() const { return mToggleMode; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;

protected:
    bool mToggleMode;
    bool mState = false;

private:
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInverted;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatus;
};

} // namespace Velquin::JuceVelquinLib
