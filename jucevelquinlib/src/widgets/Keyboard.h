#pragma once
// The image keyboard ("keyboard"): one child key per image pair of a key folder, each key a toggle bound
// to a parameter of its own (the first parameter id + its index in note order). The folder holds
// "info.txt" and, per key, "key_up_<note>_bounds_<x>[_<end>]" and "key_down_..." images; x places the key.
// A click sets the key's parameter to velocity / 127 in one edit gesture; the release, a drag onto another
// key, and the keyboard going (disabled, rebuilt or destroyed) set it back to 0 the same way, so no note
// stays held once the gesture that played it is cut. A key shows pressed while its parameter is above 0.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/IKeyboard.h"

#include <cstdint>
#include <map>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class IParameterControllerGenerator;
class XmlBuildContext;
} // namespace DeclarativeUI

// One key: its state follows its parameter only (a click never toggles it).
class KeyboardKey : public ButtonControlled
{
public:
    KeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                std::int32_t paramId, std::int32_t note);

    std::int32_t GetNote() const { return mNote; }
    // velocity / 127 to the key's parameter, inside one edit gesture.
    void SendVelocity(std::int32_t velocity);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    std::int32_t mNote;
};

class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct KeyInfo
    {
        std::string pressedPath;
        std::int32_t pressedX = -1;
        std::string releasedPath;
        std::int32_t releasedX = -1;
        KeyboardKey* key = nullptr; // owned through the owned children
        std::int32_t pressedKeyX = 0;
        std::int32_t releasedKeyX = 0;
        std::int32_t pressedWidth = 0;
        std::int32_t pressedHeight = 0;
        std::int32_t releasedWidth = 0;
        std::int32_t releasedHeight = 0;
    };

    // The factory of "keyboard". Throws CException on a missing attribute, "nb-keys" below 1, a badly named
    // key file or a folder that does not match the attributes; the caller owns the result.
    static Keyboard* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Reads and checks the folder (throws as Create does).
    Keyboard(const std::string& name, const std::string& imageFolder, std::int32_t firstParamId,
             std::int32_t firstNote, std::int32_t nbKeys, float keyXScale,
             DeclarativeUI::IParameterControllerGenerator* generator, bool fit, bool transparency,
             bool adjustSpacing, std::int32_t minimalSpacing);
    ~Keyboard() override;

    // The key table from the folder's file names; notes outside first ... first + nbKeys - 1 are ignored.
    // Image paths are kept as "img-path" + "/" + the file name.
    void ReadKeyImagesFolder(const std::string& folder, std::int32_t nbKeys, std::int32_t firstNote);
    // The keys of the table, made children, sized from their released images, then laid out.
    void LoadKeysImages();
    void LayoutKeys();

    // Sets the note's key to `velocity` and remembers it as the note sounding for the gesture begun on
    // `parentKey`; a note without a key is logged and not played.
    void NoteOnMouse(std::int32_t note, std::int32_t velocity, std::int32_t parentKey);
    // Releases the note sounding for the gesture begun on `parentKey`.
    void NoteOffMouse(std::int32_t parentKey);
    // Releases every note still sounding (the gestures were cut).
    void ReleaseAllNotes();

    std::int32_t GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height) override;

    // The glissando's log lines ("gui_event", notice), shared by the image keyboards.
    static void LogDragReleaseNote(std::int64_t note);
    static void LogDragEvent(std::int64_t fromNote, std::int64_t toNote, std::int32_t velocity);

    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildrenBounds() override;
    void enablementChanged() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    const std::map<std::int32_t, KeyInfo>& GetKeys() const { return mKeys; }
    const std::map<std::int32_t, std::int32_t>& GetSoundingNotes() const { return mMouseNotes; }
    KeyboardKey* GetKey(std::int32_t note) const;
    bool GetFit() const { return mFit; }
    std::int32_t GetLeftOffset() const { return mLeftOffset; }

private:
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<std::int32_t, KeyInfo> mKeys;
    std::map<std::int32_t, std::int32_t> mMouseNotes;
    bool mFit;
    std::int32_t mFirstParamId;
    std::int32_t mFirstNote;
    std::int32_t mLeftOffset = 0;
    bool mTransparency;
    bool mAdjustSpacing;
    std::int32_t mMinimalSpacing;
    float mKeyXScale;
    std::string mImageFolder; // "img-path", under the resource folders
};

} // namespace Velquin::JuceVelquinLib
