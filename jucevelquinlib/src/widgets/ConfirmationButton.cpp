/*
 * Holds back a mouse press until the user confirms it in a message popup, then carries it out on
 * the button. InitAfterAllGUILoaded has to find the popup first; without it mouseDown only logs an
 * error. mouseDown keeps a copy of the event and returns at once, and the popup's "Ok" callback
 * later hands that copy to ConfirmPress. Since time passes in between, the callback checks that
 * the button still exists, and ConfirmPress checks its state anew.
 */
#include "jucevelquinlib/src/widgets/ConfirmationButton.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/ButtonLearn.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ConfirmationButton* ConfirmationButton::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    std::unique_ptr<ConfirmationButton> button(
        new ConfirmationButton(name, toggle.toggle, context.mBuilder, parameters.id));
    // Without a builder the button is set up with no MIDI assignment manager.
    ButtonControlled::Create(button.get(), node, name,
                             context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                             context, toggle, parameters);
    // The press is taken on mouse down, so the real release never toggles the button by itself.
    button->SetClickOnMouseDown(true);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    button->mInfoText = UIBuilderUtils::GetStringAttribute("info-text", node, style, "", context.mStringConstants);
    return button.release();
}

ConfirmationButton::ConfirmationButton(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                       std::int32_t paramId)
    : ButtonControlled(name, toggleMode, generator, paramId)
{
}

ConfirmationButton::~ConfirmationButton() = default;

// The popup is kept as a plain SmartComponent and cast at each use, so the result is null before
// InitAfterAllGUILoaded and once the popup is gone.
MessagePopup* ConfirmationButton::GetMessagePopup() const
{
    return dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
}

// The popup lies elsewhere in the GUI, so it can be searched for only when everything is loaded. A
// root that is no SmartComponent, or a component of that name that is no MessagePopup, also ends
// in the exception.
void ConfirmationButton::InitAfterAllGUILoaded(juce::Component* root)
{
    ButtonControlled::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    SmartComponent* found = smartRoot != nullptr ? smartRoot->GetChildByName(kMessagePopupName, true) : nullptr;
    if (dynamic_cast<MessagePopup*>(found) == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    mMessagePopup = found;
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled()))
        return;
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString() + ": no message popup to confirm the click");
        return;
    }
    // Copied because the event is only valid during this call. A new press replaces one still
    // waiting.
    mPendingPress = std::make_unique<juce::MouseEvent>(event);
    popup->Reset();
    popup->SetTitle("Warning");
    popup->SetMessage(mInfoText);
    // A rebuild may delete this button while the popup waits.
    const juce::Component::SafePointer<ConfirmationButton> self(this);
    // Each way out returns true, so the popup closes even when the button is gone or the press
    // fails.
    popup->SetButton(
        0, "Ok",
        [self] {
            try
            {
                return self != nullptr ? self->ConfirmPress() : true;
            }
            catch (const std::exception& e)
            {
                VLOG(LogChannel::kGui, CLog::kError, std::string("The confirmed click failed: ") + e.what());
                return true;
            }
        },
        true);
    popup->SetButton(1, "Cancel", [] { return true; }, true);
    popup->Show("");
}

bool ConfirmationButton::ConfirmPress()
{
    if (mPendingPress == nullptr)
        return true;
    // Moved into a local so that a second "Ok" finds nothing to replay, and so that the event
    // outlives the button if a step below deletes it.
    const std::unique_ptr<juce::MouseEvent> press = std::move(mPendingPress);
    // Asked after each step that can run outside code; once the button is deleted, nothing more of
    // it may be used.
    const juce::Component::BailOutChecker alive(this);
    if (isEnabled())
    {
        if (IParameterController* controller = GetParameterController(-1))
            controller->SelectForAssignment(press->mods.isRightButtonDown(), false);
        if (alive.shouldBailOut())
            return true;
        // In assignment mode the click only selects the parameter and must not change its value.
        if (!InAssignmentMode(*this))
        {
            Button::mouseDown(*press);
            if (alive.shouldBailOut())
                return true;
            UpdateModelFromView();
            if (alive.shouldBailOut())
                return true;
        }
    }
    // Tested again because the press may have disabled the button or changed the mode.
    if (isEnabled() && !InAssignmentMode(*this))
    {
        Button::mouseUp(*press);
        if (alive.shouldBailOut())
            return true;
        // In toggle mode the parameter is written once, on the press. Otherwise it is written
        // again here, so that it follows the release too.
        if (!IsToggleMode())
            UpdateModelFromView();
        if (alive.shouldBailOut())
            return true;
    }
    // Reached even when the button is disabled or in assignment mode. The base method is named
    // directly, so the release logic above does not run a second time.
    SmartComponent::mouseUp(*press);
    return true;
}

} // namespace Velquin::JuceVelquinLib
