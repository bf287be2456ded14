#pragma once
// The clip light beside a level meter ("vumeterclip"): a toggle button that comes on when its "Peak"
// entry reaches 0.999, and goes out a reset time after the level has dropped, or at a click. The reset
// time comes from "reset-time" or from the entry titled "Reset Mode". Its images can be drawn squeezed
// towards the middle ("glow-margin-vertical", "glow-margin-horizontal") so that their glow fits.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    // The factory of "vumeterclip". Throws CException (parameters, images); the caller owns it.
    static VuMeterClip* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<std::int32_t>& ids, std::int32_t peakId, std::int32_t resetModeId);
    ~VuMeterClip() override;

    // Above 0 turns automatic reset on and (re)starts the timer with it; otherwise off.
    void SetResetTime(std::int32_t milliseconds);

    void Draw(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // The press is the reset: the release toggles nothing back on.
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void timerCallback() override;

    bool IsLit() const { return mLit; }
    std::int32_t GetResetTime() const { return mResetTime; }
    bool IsAutomaticReset() const { return mAutomaticReset; }

private:
    void GoOut();

    std::int32_t mPeakId = -1;
    std::int32_t mResetModeId = -1;
    std::int32_t mResetModeIndex = 0;
    std::int32_t mResetTime = 0;
    bool mLit = false;
    bool mAutomaticReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

} // namespace Velquin::JuceVelquinLib
