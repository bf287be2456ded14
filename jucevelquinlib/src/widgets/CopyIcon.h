#pragma once
// A disc that follows the status of one partial ("copyicon"): the slot "UpdateStatus"(item, status),
// connected to a selector's item status signal, takes only item index - 1 and colours the disc and the
// text by the status (0 normal, 1 on, 2 hovered, 3 selected). With "show-on-copy" the icon shows itself on
// status 3 and hides when it leaves it, unless the copy action is choosing targets (copy mode 1). The copy
// action makes it pulse: three fades of 26 steps on a 20 ms timer towards the active colours, then the
// status colours come back. "hover" gives the disc the "hover-color" under the mouse.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct CopyIconColours
{
    juce::Colour defaultColour{0x00000000u};
    juce::Colour selectedColour{0x00000000u};
    juce::Colour activeColour{0x00000000u};
    juce::Colour defaultCircleColour{0x00000000u};
    juce::Colour activeCircleColour{0x00000000u};
};

class CopyIcon : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr std::int32_t kShownStatus = 3;
    static constexpr int kAnimationTickMs = 20;
    static constexpr int kAnimationCycles = 3;

    // The factory of "copyicon"; a bad colour or "index" throws CException.
    static CopyIcon* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    CopyIcon(const std::string& name, std::int32_t index, bool hover, bool showOnCopy);
    ~CopyIcon() override;

    // The on and active disc colours come from the active one, darkened by 1.3.
    void SetColours(const CopyIconColours& colours);
    std::int32_t GetIndex() const { return mIndex; }
    std::int32_t GetStatus() const { return mStatus; }
    void UpdateStatus(std::int32_t item, std::int32_t status);
    std::int32_t GetMode() const { return mCopyMode; }
    void SetMode(std::int32_t mode) { mCopyMode = mode; }
    bool GetShowOnCopy() const { return mShowOnCopy; }
    // The copy action's pulse: three fades from the start.
    void StartHighlight();
    bool IsHighlightRunning() const { return isTimerRunning(); }
    bool IsAnimating() const { return mAnimating; }

    juce::Colour GetOnCircleColour() const { return mOnCircleColour; }
    juce::Colour GetActiveCircleColour() const { return mActiveCircleColour; }
    juce::Colour GetDiscColour() const { return mBackgroundColour; }
    juce::Colour GetTextColour() const { return mTextColour; }

    void ApplyStatusColours();
    void Draw(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void timerCallback() override;

private:
    void SetDisc(juce::Colour colour);

    std::int32_t mIndex = 1;
    bool mAnimating = false;
    int mAnimationCycles = 0;
    int mAnimationStep = 0;
    std::int32_t mStatus = 0;
    std::int32_t mCopyMode = 0;
    bool mHover = false;
    bool mShowOnCopy = false;
    juce::Colour mDefaultColour{0x00000000u};
    juce::Colour mSelectedColour{0x00000000u};
    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mDefaultCircleColour{0x00000000u};
    juce::Colour mOnCircleColour{0x00000000u};
    juce::Colour mActiveCircleColour{0x00000000u};
    juce::Colour mCurrentDiscColour{0x00000000u};
    juce::Colour mCurrentTextColour{0x00000000u};
};

} // namespace Velquin::JuceVelquinLib
