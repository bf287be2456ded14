#pragma once
// A parameter-bound button whose click first asks in the editor's shared message popup ("Warning" and the
// "info-text"); only "Ok" carries the press out, as a plain click would, and "Cancel" drops it
// ("confirmationbutton"). The popup answers by callback; a button gone meanwhile makes "Ok" do nothing.
// Thread: message.
#include "jucevelquinlib/src/widgets/ButtonControlled.h"

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class MessagePopup;

class ConfirmationButton : public ButtonControlled
{
public:
    static constexpr char kMessagePopupName[] = "MessagePopup";

    // Throws CException on a bad value (as "buttoncontrolled").
    static ConfirmationButton* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ConfirmationButton(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::int32_t paramId);
    ~ConfirmationButton() override;

    // Throws std::runtime_error when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    // Keeps the press and asks; nothing changes yet.
    void mouseDown(const juce::MouseEvent& event) override;
    // "Ok": replays the kept press; true closes the popup.
    bool ConfirmPress();

    const std::string& GetInfoText() const { return mInfoText; }
    bool HasPendingPress() const { return mPendingPress != nullptr; }
    MessagePopup* GetMessagePopup() const;

private:
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessagePopup;
    std::string mInfoText;
    std::unique_ptr<juce::MouseEvent> mPendingPress;
};

} // namespace Velquin::JuceVelquinLib
