/*
 * Keeps one widget's MIDI-learn state in step with its bound parameter and turns it into a label
 * text and an overlay colour. Init hands each entry its manager and owner, then InitMidiCCLabel
 * registers with the controller and reads the assignment, which ends in SetAssignedCC. Painting
 * just reads the flags, so code that changes a mode flag must also repaint the owner.
 */
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"

#include <string>
#include <utility>

namespace Velquin::JuceVelquinLib {

MidiAssignable::MidiAssignable() = default;

MidiAssignable::~MidiAssignable() = default;

MidiAssignable::MidiAssignable(MidiAssignable&& other) noexcept
{
    *this = std::move(other);
}

// Copies flags and raw pointers, which stay set in the source; the label alone changes hands, and
// the target's former label is deleted. A field added to the class must be added here too, as the
// move constructor relies on this list.
MidiAssignable& MidiAssignable::operator=(MidiAssignable&& other) noexcept
{
    mShowCCOnOwner = other.mShowCCOnOwner;
    mIsMidiAssignable = other.mIsMidiAssignable;
    mIsMappable = other.mIsMappable;
    mIsAutomatable = other.mIsAutomatable;
    mMapTargetActive = other.mMapTargetActive;
    mIsMapTarget = other.mIsMapTarget;
    mManager = other.mManager;
    mOwner = other.mOwner;
    mIsSelected = other.mIsSelected;
    mMidiLearnOn = other.mMidiLearnOn;
    mMapAssignModeOn = other.mMapAssignModeOn;
    mMacroAssignOn = other.mMacroAssignOn;
    mCCLabel = std::move(other.mCCLabel);
    mCC = other.mCC;
    mChannel = other.mChannel;
    return *this;
}

void MidiAssignable::Init(DeclarativeUI::IViewControlled& view, IMidiAssignmentManager* manager,
                          juce::Component* owner)
{
    for (DeclarativeUI::ParamControllerEntry& entry : view.GetEntries())
    {
        // Checked per entry, so a view without entries accepts a null owner.
        if (owner == nullptr)
            VTHROW("Cannot have a parent null");
        // Manager and owner come before InitMidiCCLabel, which sizes the label from the owner and
        // reads through the manager.
        entry.midi.mManager = manager;
        entry.midi.mOwner = owner;
        if (entry.controller)
            entry.midi.InitMidiCCLabel(entry.controller.get());
    }
}

void MidiAssignable::ReadAssignment(const DeclarativeUI::IParameterController& controller)
{
    std::int32_t cc = -1;
    std::int32_t channel = -1;
    if (mManager != nullptr)
        mManager->GetAssignedCC(controller.GetParamId(), false, cc, channel);
    SetAssignedCC(cc, channel);
}

void MidiAssignable::InitMidiCCLabel(DeclarativeUI::IParameterController* controller)
{
    // Must be set before ReadAssignment, because SetAssignedCC ignores the values while it is
    // false.
    mIsMidiAssignable = mOwner != nullptr && controller != nullptr && controller->IsMidiAssignable();
    if (controller != nullptr)
        controller->SetMidiAssignable(this);
    if (mIsMidiAssignable && !mCCLabel)
    {
        mCCLabel = std::make_unique<juce::Label>("MidiCCLabel");
        mCCLabel->setFont(juce::Font(kLabelFontHeight));
        mCCLabel->setColour(juce::Label::textColourId, juce::Colours::black);
        // Taken from the owner's size at this moment: an owner 40 wide and 60 high gives a 40 x 15
        // label at y = 45.
        mCCLabel->setBounds(0, mOwner->getHeight() - kLabelHeight, mOwner->getWidth(), kLabelHeight);
        mCCLabel->setInterceptsMouseClicks(false, false);
        // Added hidden; nothing in this class makes it visible.
        mOwner->addChildComponent(*mCCLabel);
        ReadAssignment(*controller);
    }
    else if (mCCLabel)
    {
        mCCLabel->setVisible(false);
        if (controller != nullptr)
            ReadAssignment(*controller);
    }
    mIsMappable = controller != nullptr && controller->IsMappable();
    mIsAutomatable = controller != nullptr && controller->CanAutomate();
    // Target and selection belonged to the previous parameter.
    mIsMapTarget = false;
    mIsSelected = false;
}

void MidiAssignable::SetAssignedCC(std::int32_t cc, std::int32_t channel)
{
    if (!mIsMidiAssignable)
        return;
    mCC = cc;
    mChannel = channel;
    if (mCCLabel)
    {
        // Channels count from 0 internally and from 1 on screen: cc 74 on channel 0 reads "74[1]".
        const std::string text = cc == -1 ? std::string()
                                          : std::to_string(cc) + "[" + std::to_string(channel + 1) + "]";
        mCCLabel->setText(text, juce::dontSendNotification);
        mCCLabel->repaint();
    }
    if (mShowCCOnOwner)
        if (auto* drawable = dynamic_cast<ADrawable*>(mOwner))
            drawable->SetText(cc == -1 ? std::string("---") : "CC" + std::to_string(cc));
    if (mOwner != nullptr)
        mOwner->repaint();
}

juce::Colour MidiAssignable::GetLearnOverlayColour() const
{
    juce::Colour colour(kNoOverlay);
    if (!AnyModeOn() || mOwner == nullptr || !mOwner->isEnabled())
        return colour;
    // Later tests win: a selected mappable control with map mode and learn both on and CC 74
    // assigned ends with kLearnAssigned, not kMapSelected.
    if (mIsMappable && mMapAssignModeOn)
        colour = juce::Colour(mIsSelected ? kMapSelected : kMapMappable);
    else if (mIsAutomatable && mMapTargetActive && (mMapAssignModeOn || mMacroAssignOn))
        colour = juce::Colour(mIsMapTarget ? kMacroTarget : kMacroAutomatable);
    if (mIsMidiAssignable && mMidiLearnOn)
        colour = juce::Colour(mCC != -1 ? kLearnAssigned : kLearnUnassigned);
    return colour;
}

bool MidiAssignable::PaintLearnOverlay(juce::Graphics& g) const
{
    if (mManager == nullptr || mOwner == nullptr || mShowCCOnOwner || !AnyModeOn() || !mOwner->isEnabled())
        return false;
    if (mIsSelected)
    {
        g.setColour(juce::Colour(kSelectionOutline));
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mOwner->getWidth() - 2),
                               static_cast<float>(mOwner->getHeight() - 2), 1.0f, 2.0f);
    }
    // Left on g for the caller to fill with; it is fully transparent when a mode is on that does
    // not concern this control.
    g.setColour(GetLearnOverlayColour());
    return true;
}

} // namespace Velquin::JuceVelquinLib
