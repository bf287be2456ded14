#pragma once
// The photographed keyboard ("eight-positions-keyboard"): every key shows one of up to eight images, chosen
// by whether it is pressed, whether the black key to its left is pressed and whether the white key to its
// left is pressed. Each key drives a parameter of its own (the first parameter id + its index in note
// order): velocity / 127 while held, 0 once released; a drag across the keys plays a glissando.
// The images come from a folder holding "info.txt" and one folder per key, "key_<note>", whose files are
// named "<part>_pos_<1..8>_x_<x>" (part "lower" for a white key's front part) or "pos_<1..8>_x_<x>".
// A press to its release is one undo step. A gesture cut short (rebuild, hidden, disabled, destroyed) sets
// its keys back to 0 and closes its undo step, so no note stays held.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"
#include "jucevelquinlib/src/widgets/IKeyboard.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class IParameterControllerGenerator;
class XmlBuildContext;
} // namespace DeclarativeUI

// One part of a key (the key itself, or a white key's front part). Its pressed state follows its
// parameter: a click never toggles it, the keyboard writes the velocity.
class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    // Throws CException for a discrete parameter (its top half would read as released).
    EightPositionsKeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                              std::int32_t paramId, std::uint32_t note);

    std::uint32_t GetNote() const { return mNote; }
    // pressed + 2 x left black key pressed + 4 x left white key pressed.
    std::int32_t ComputePositionIndex() const;
    std::int32_t GetPositionIndex() const { return mPositionIndex; }
    // Recomputes the position; reloads its image when it changed or none is loaded yet. True when it did.
    bool RefreshPosition();
    void SetLeftWhiteKeyDown(bool down);
    void SetLeftBlackKeyDown(bool down);

    // Empty (logged) for a position without a path.
    std::string GetKeyPositionImagePath(std::int32_t index) const;
    void ReloadPositionImage();
    // velocity / 127 to the key's parameter, in one edit gesture.
    void SendVelocity(std::int32_t velocity);

    const juce::Image& GetPositionImage() const { return mImage; }
    std::vector<std::string> mPositionPaths;

    bool hitTest(int x, int y) override;
    void Draw(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    std::uint32_t mNote;
    std::int32_t mPositionIndex = 0;
    bool mLeftWhiteKeyDown = false;
    bool mLeftBlackKeyDown = false;
    juce::Image mImage;
};

class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IKeyboard
{
public:
    static constexpr std::size_t kPositions = 8;

    struct KeyImagesInfo
    {
        std::array<std::string, kPositions> lowerPaths;
        std::array<std::string, kPositions> upperPaths;
        std::array<std::int32_t, kPositions> x{};
        std::array<std::int32_t, kPositions> width{};
        std::array<std::int32_t, kPositions> lowerHeight{};
        std::array<std::int32_t, kPositions> upperHeight{};
        EightPositionsKeyboardKey* lower = nullptr; // owned by the transformed child
        EightPositionsKeyboardKey* upper = nullptr;
    };

    // The factory of "eight-positions-keyboard". Throws CException on a missing attribute, a key folder that
    // does not match "midi-first" and "nb-keys", or a badly named image; the caller owns the result.
    static EightPositionsKeyboard* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::XmlBuildContext& context);

    // Reads and checks the folder (throws as Create does).
    EightPositionsKeyboard(const std::string& name, const std::string& imageFolder, std::int32_t firstParamId,
                           std::int32_t firstNote, std::int32_t nbKeys,
                           DeclarativeUI::IParameterControllerGenerator* generator, float keyScale, bool transparency);
    ~EightPositionsKeyboard() override;

    // The key table from the folder's key folders; notes outside first ... first + count - 1 are skipped.
    void FillMapKeysInfos(const std::string& folder, std::int32_t count, std::int32_t first);
    // Makes the key parts from the table and reads their images' sizes.
    void LoadKeysImages();
    void SetBlackKeyHeight(std::int32_t height);

    // Sets the note's key to `velocity` and remembers it as the note sounding for the gesture begun on
    // `parentKey`; a note without a key is logged and not played.
    void NoteOnMouse(std::uint32_t keyNumber, std::int32_t velocity, std::uint32_t parentKey);
    // Releases the note sounding for the gesture begun on `parentKey`.
    void NoteOffMouse(std::uint32_t parentKey);
    // Every note still sounding back to 0 and the gesture's undo step closed (the gestures were cut).
    void ReleaseAllNotes();

    std::int32_t GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height) override;

    void UpdateAfterChildrenLoading() override;
    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildrenBounds() override;
    void OnShowingChanged(bool showing) override;
    void enablementChanged() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    const std::map<std::uint32_t, KeyImagesInfo>& GetKeys() const { return mKeys; }
    const std::map<std::uint32_t, std::uint32_t>& GetActiveNotes() const { return mActiveNotes; }
    DeclarativeUI::SmartComponent& GetTransformed() { return mTransformed; }
    std::int32_t GetTotalImageWidth() const { return mTotalImageWidth; }
    float GetBlackKeyRatio() const { return mBlackKeyRatio; }
    bool IsUndoStepOpen() const { return mUndoStep.IsOpen(); }

private:
    void UpdateKeyPosition(std::uint32_t note);
    void LayoutKeys();
    void BringToFront(std::uint32_t note, bool lower);
    // The fraction of the black key's image that is opaque from the top.
    void ComputeBlackKeyRatio(const EightPositionsKeyboardKey& key);
    std::int32_t VelocityAt(const EightPositionsKeyboardKey& key, float y) const;
    void DetachKeys();

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<std::uint32_t, KeyImagesInfo> mKeys;
    std::map<std::uint32_t, std::uint32_t> mActiveNotes;
    std::int32_t mFirstParamId;
    std::int32_t mFirstNote;
    bool mTransparency;
    float mFitScale = 1.0f;
    float mKeyScale;
    std::int32_t mTotalImageWidth = 0;
    DeclarativeUI::SmartComponent mTransformed;
    std::int32_t mLastDragX = 0;
    std::int32_t mLastDragY = 0;
    float mBlackKeyRatio = 1.0f;
    bool mBlackKeyRatioKnown = false;
    std::int32_t mBlackKeyHeight = 0;
    bool mBlackKeyHeightGiven = false;
    std::string mImageFolder; // "img-path", under the resource folders
    GestureUndoStep mUndoStep;
};

} // namespace Velquin::JuceVelquinLib
