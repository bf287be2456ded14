#pragma once
// The zone keyboard ("keyboardselector"): a keyboard drawn in flat colours that edits a zone of notes. A drag
// moves the zone's first note, its last note, the whole zone or the root-note marker, written to the roles
// "FirstNote", "LastNote" and "RootNote" as note / 127. In real-keyboard mode it plays instead: the key under
// the mouse sets its own parameter ("NotePressed" + its index from the first key) to 1 while held. Keys whose
// parameter is above 0 show pressed in both modes.
// A press to its release is one undo step holding one edit gesture per parameter it writes; writes outside
// a drag (slots, a first note pulled past the last) are a gesture each. A drag cut short (hidden, disabled,
// destroyed) releases its key and closes its gestures and its undo step.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
struct ParamListSpec;
} // namespace DeclarativeUI

struct KeyboardSelectorAttributes
{
    std::uint8_t mNbKeys = 0;
    std::uint8_t mFirstKey = 0;
    float mBlackHeight = 0.5f;
    float mBlackWidth = 0.7f;
    std::int32_t mBlackInset = 1;
    bool mFillBlackNotes = true;
    bool mBlackActiveContour = true;
    juce::Colour mWhiteInactive;
    juce::Colour mWhiteActive;
    juce::Colour mBlackInactive;
    juce::Colour mBlackActive;
    juce::Colour mWhitePressedActive;
    juce::Colour mWhitePressedInactive;
    juce::Colour mBlackPressedActive;
    juce::Colour mBlackPressedInactive;
    juce::Colour mRootInactive;
    juce::Colour mRootActive;
    juce::Colour mCBorder; // 0: none
    bool mRealKeyboard = false;
    bool mHideWhenAllAvailable = false;
    bool mMouseInteraction = true;
};

class KeyboardSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : std::size_t
    {
        kFirstNote = 0,
        kLastNote = 1,
        kRootNote = 2,
        kNotePressed = 3,
    };
    enum ZoneDragMode : std::int32_t
    {
        kStart = 0,
        kEnd = 1,
        kRoot = 2,
        kMove = 5,
    };
    static constexpr std::uint8_t kNoNote = 255;

    // Throws CException for a missing "nb-keys" or key colour, keys that do not begin and end on white keys
    // or go past 127, a real keyboard without "NotePressed", "NotePressed" not last, or only one of
    // "FirstNote" and "LastNote".
    static KeyboardSelector* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static KeyboardSelectorAttributes GetKeyboardSelectorAttributes(XmlNode* node, const std::string& name,
                                                                    DeclarativeUI::XmlBuildContext& context);

    KeyboardSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     DeclarativeUI::ParamListSpec&& spec, const KeyboardSelectorAttributes& attributes);
    ~KeyboardSelector() override;

    // The white notes among first ... first + count - 1.
    static std::int32_t CountWhiteKeys(std::int32_t first, std::int32_t count);

    // Bit 7 of a means 127, of b means 0; the zone's roles follow.
    void SetActiveZone(std::int32_t a, std::int32_t b);
    // The note under x (see the file comment of the source).
    std::uint8_t NoteAtX(std::int32_t x) const;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;
    void OnShowingChanged(bool showing) override;
    void enablementChanged() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    const KeyboardSelectorAttributes& GetAttributes() const { return mAttributes; }
    std::uint8_t GetZoneStart() const { return mZoneStart; }
    std::uint8_t GetZoneEnd() const { return mZoneEnd; }
    std::uint8_t GetRootNote() const { return mRootNote; }
    std::uint8_t GetPressedKey() const { return mPressedKey; }
    std::int32_t GetDragMode() const { return mDragMode; }
    bool IsPressed(std::uint8_t note) const { return note < 128 && mPressedNotes.test(note); }
    const juce::Rectangle<int>& GetKeyRect(std::uint8_t note) const { return mKeyRects[note & 0x7F]; }
    const juce::Rectangle<int>& GetRootMarker() const { return mRootMarker; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    bool IsUndoStepOpen() const { return mUndoStep.IsOpen(); }
    std::int32_t RoleId(Role role) const { return GetRoleIds()[role]; }

    boost::signals2::signal<void(int, int)> mActiveZoneDragged;
    boost::signals2::signal<void(int)> mRootNoteDragged;

private:
    std::uint8_t LastKey() const { return static_cast<std::uint8_t>(mAttributes.mFirstKey + mAttributes.mNbKeys - 1); }
    bool IsKey(std::int32_t note) const { return note >= mAttributes.mFirstKey && note <= LastKey(); }
    bool IsInZone(std::int32_t note) const { return mZoneStart <= note && note <= mZoneEnd; }
    void ComputeKeyRects();
    void ComputeRootMarker();
    void HandleZoneMouse(const juce::MouseEvent& event, bool buttonDown);
    void SetRoleFromNote(Role role, std::int32_t note, bool fromDrag);
    void PressRealKey(std::uint8_t note);
    void ReleaseRealKey();
    // The press's key, gestures and undo step let go of.
    void EndGesture();
    void Write(std::int32_t id, float value);

    void DrawRootMarker(juce::Graphics& g);
    void DrawBlackKeys(juce::Graphics& g);
    void DrawBlackKey(juce::Graphics& g, std::uint8_t note, bool active);
    void DrawBlackKeyContour(juce::Graphics& g, std::uint8_t note, bool active, bool openTowardsNext);
    void DrawWhiteKeysAndFrame(juce::Graphics& g);

    KeyboardSelectorAttributes mAttributes;
    std::uint8_t mZoneStart = 0;
    std::uint8_t mZoneEnd = 127;
    std::uint8_t mRootNote = kNoNote;
    std::int32_t mWhiteKeyCount = 0;
    std::int32_t mDragMode = kStart;
    bool mDragging = false;
    bool mPressed = false;  // a press of this selector's own is running
    bool mOwnWrite = false; // a write of the selector's own is being notified back
    std::uint8_t mLastNote = 0;
    std::bitset<128> mPressedNotes;
    std::uint8_t mPressedKey = kNoNote;
    std::array<juce::Rectangle<int>, 128> mKeyRects;
    juce::Rectangle<int> mRootMarker;
    EditGestures mGestures;
    GestureUndoStep mUndoStep;
};

} // namespace Velquin::JuceVelquinLib
