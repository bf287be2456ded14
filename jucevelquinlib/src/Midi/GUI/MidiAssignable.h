#pragma once
// The MIDI-learn state of one bound parameter on one widget, and the learn overlay it draws: while MIDI
// learn is on, a learnable control is tinted and a small label along its lower edge shows the controller
// assigned to it ("74[1]"); while a macro-mapping mode is on, the same tint marks mappable controls and the
// current target. Held by value in each parameter entry of an IViewControlled; the parameter binding writes
// the mode flags and repaints the owner, and the widget calls PaintLearnOverlay from its own drawing.
// Part of the UI (it draws and owns a component); it reads assignments through the learn manager.
// Thread: message.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Velquin::JuceVelquinLib {

class IMidiAssignmentManager;

namespace DeclarativeUI {
class IParameterController;
class IViewControlled;
} // namespace DeclarativeUI

class MidiAssignable
{
public:
    // Overlay colours (ARGB).
    static constexpr std::uint32_t kNoOverlay = 0x00FFFFFFu;
    static constexpr std::uint32_t kLearnUnassigned = 0x7F8A2BE2u; // blue violet
    static constexpr std::uint32_t kLearnAssigned = 0x7FFF0000u;   // red
    static constexpr std::uint32_t kMapSelected = 0x7FFF0000u;
    static constexpr std::uint32_t kMapMappable = 0xD9008B8Bu;     // dark cyan
    static constexpr std::uint32_t kMacroTarget = 0x7FFF0000u;
    static constexpr std::uint32_t kMacroAutomatable = 0x7F008B8Bu;
    static constexpr std::uint32_t kSelectionOutline = 0xFF000000u;
    static constexpr int kLabelHeight = 15;
    static constexpr float kLabelFontHeight = 10.0f;

    MidiAssignable();
    // Deletes the CC label (which leaves its owner).
    virtual ~MidiAssignable();
    MidiAssignable(MidiAssignable&& other) noexcept;
    MidiAssignable& operator=(MidiAssignable&& other) noexcept;
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    // Gives every entry of the view its manager and owner and attaches it to the entry's controller.
    // Throws CException "Cannot have a parent null" without an owner.
    static void Init(DeclarativeUI::IViewControlled& view, IMidiAssignmentManager* manager, juce::Component* owner);

    // Attaches to the controller (or detaches, given none), creates the label of a learnable parameter on
    // first use, reads the parameter's assignment and takes the controller's mapping flags. Also called
    // when the entry is pointed at another parameter.
    void InitMidiCCLabel(DeclarativeUI::IParameterController* controller);
    // Nothing unless learnable: the label reads "<cc>[<channel + 1>]" or nothing for -1, and an owner that
    // shows the controller itself reads "CC<cc>" or "---".
    void SetAssignedCC(std::int32_t cc, std::int32_t channel);
    // False, drawing nothing, without manager or owner, for an owner showing the controller itself, with
    // every mode off, or for a disabled owner; else draws the selection outline when selected, sets the
    // overlay colour on g and answers true.
    bool PaintLearnOverlay(juce::Graphics& g) const;
    juce::Colour GetLearnOverlayColour() const;

    juce::Label* GetCCLabel() const { return mCCLabel.get(); }
    juce::Component* GetOwner() const { return mOwner; }
    IMidiAssignmentManager* GetManager() const { return mManager; }

    bool mShowCCOnOwner = false;
    bool mIsMidiAssignable = false;
    bool mIsMappable = false;
    bool mIsAutomatable = false;
    bool mMapTargetActive = false;
    bool mIsMapTarget = false;
    IMidiAssignmentManager* mManager = nullptr; // not owned
    juce::Component* mOwner = nullptr;          // not owned
    bool mIsSelected = false;
    bool mMidiLearnOn = false;
    bool mMapAssignModeOn = false;
    bool mMacroAssignOn = false;
    std::unique_ptr<juce::Label> mCCLabel;
    std::int32_t mCC = -1;
    std::int32_t mChannel = -1;

private:
    bool AnyModeOn() const { return mMidiLearnOn || mMapAssignModeOn || mMacroAssignOn; }
    void ReadAssignment(const DeclarativeUI::IParameterController& controller);
};

} // namespace Velquin::JuceVelquinLib
