#pragma once
// The peak text beside a level meter ("vumeterpeak"): the greatest of its level parameters in decibels
// with one decimal, "CLIP" at full scale, "-inf" at silence. A level at 0.999 or more shows at once; lower
// levels only start the refresh timer when the reset-mode parameter turns automatic reset on, and a
// double-click refreshes at once. The listed parameters ("multiple_params") are the levels; "param" names
// the reset-mode parameter when it is not the first of them.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kDefaultResetMs = 1500;

    // The factory of "vumeterpeak". An element listing no parameter throws CException; the caller owns it.
    static VuMeterPeakDisplay* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // `ids` ends with the reset-mode parameter when `resetModeId` is not -1.
    VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::int32_t>& ids, std::int32_t resetModeId);
    ~VuMeterPeakDisplay() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    // Exceptions end in the log here: these are JUCE's callbacks.
    void timerCallback() override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void UpdateText();
    void RefreshFromMax();

    bool IsAutomaticReset() const { return mAutomaticReset; }
    std::int32_t GetResetTime() const { return mResetTime; }
    const std::vector<std::int32_t>& GetLevelIds() const { return mLevelIds; }
    std::int32_t GetResetModeId() const { return mResetModeId; }

private:
    std::vector<std::int32_t> mLevelIds;
    std::int32_t mResetModeId = -1;
    bool mAutomaticReset = false;
    std::int32_t mResetTime = kDefaultResetMs;
    float mLastValue = 0.0f;
    bool mDisplayDb = true;
};

} // namespace Velquin::JuceVelquinLib
