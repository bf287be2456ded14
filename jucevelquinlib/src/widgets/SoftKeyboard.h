#pragma once
// The soft keyboard ("soft-keyboard"): one component that lays its white and black keys out from four
// images and the number of keys; key i drives the parameter first id + i. A click plays velocity / 127 by
// its height on the key, a drag moves the note to the key under the mouse, the release sets 0; each of
// these changes is one edit gesture of that key's parameter. Keys below the first active note are veiled
// and do not play. A gesture cut by the keyboard going (disabled or destroyed) releases its note.
// Keys show pressed from their parameters only.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IKeyboard.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class SoftKeyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public IKeyboard
{
public:
    struct Span
    {
        std::int32_t x = 0;
        std::int32_t right = 0;
    };

    // The factory of "soft-keyboard". Throws CException on a missing attribute, "nb-keys" below 1 or an
    // image that cannot be loaded; the caller owns the result.
    static SoftKeyboard* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& keyParamIds, const std::string& whitePressed,
                 const std::string& whiteReleased, const std::string& blackPressed, const std::string& blackReleased,
                 std::int32_t firstNote, std::int32_t firstActiveNote, std::int32_t nbKeys, std::int32_t whiteMargin);
    ~SoftKeyboard() override;

    // The key under the point, black keys first; -1 for none.
    std::int32_t GetKeyIndexAt(std::int32_t x, std::int32_t y) const;
    juce::Image GetKeyImage(std::int32_t index) const;
    std::int32_t GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height) override;
    // Every note a gesture still holds goes to 0.
    void ReleaseAllNotes();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    const std::vector<Span>& GetSpans() const { return mSpans; }
    std::int32_t GetBlackKeyHeight() const { return mBlackKeyHeight; }
    bool IsPressed(std::int32_t index) const { return mPressed[static_cast<std::size_t>(index)]; }
    bool IsBlack(std::int32_t index) const;
    bool IsInactive(std::int32_t index) const;
    const std::map<std::int32_t, std::int32_t>& GetSoundingKeys() const { return mMouseNotes; }

private:
    std::int32_t PitchClass(std::int32_t index) const;
    void Layout();
    bool Playable(std::int32_t index) const;
    DeclarativeUI::IParameterController* KeyController(std::int32_t index);
    // One edit gesture of the key's parameter.
    void SetKey(std::int32_t index, float value);

    float mWidthFactor = 1.0f;
    std::vector<std::int32_t> mKeyParamIds;
    std::int32_t mFirstNote;
    std::int32_t mFirstActiveNote;
    std::int32_t mWhiteMargin;
    std::int32_t mWhiteCount = 0;
    std::int32_t mBlackCount = 0;
    std::vector<bool> mPressed;
    std::vector<Span> mSpans;
    std::int32_t mBlackKeyHeight = 0;
    std::map<std::int32_t, std::int32_t> mMouseNotes;
};

} // namespace Velquin::JuceVelquinLib
