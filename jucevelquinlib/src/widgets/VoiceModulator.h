#pragma once
// A container of indicators ("voicemodulator"), one per XML child: the child that a parameter change
// selects is lit (its "fg-color" becomes "active-color") and falls back 300 ms after its last refresh.
// Single mode: one parameter picks one child out of n. List mode ("multiple_params"): one parameter per
// child, and a parameter at exactly 1.0 lights its child. One saved colour serves every child.
// A node without children is refused at build. It draws nothing itself.
// Thread: message (the 300 ms timer runs there too).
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

class VoiceModulator : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       private juce::Timer
{
public:
    static constexpr int kReleaseMs = 300;

    // The factory of "voicemodulator"; a bad colour throws CException.
    static VoiceModulator* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Single mode on one parameter.
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t paramId);
    // List mode on one parameter per child.
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::int32_t>& ids);
    ~VoiceModulator() override;

    void SetActiveColour(juce::Colour colour) { mActiveColour = colour; }

    // Sizes the lit set to the children; throws CException without a child.
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    bool IsListMode() const { return mListMode; }
    std::int32_t GetCurrentIndex() const { return mCurrentIndex; }
    bool IsLit(std::size_t child) const { return child < mLitChildren.size() && mLitChildren[child]; }
    bool IsReleaseRunning() const { return isTimerRunning(); }
    // The release: every lit child goes back to the saved colour.
    void timerCallback() override;

private:
    void Light(std::size_t child);
    void ReleaseAll();
    void Release(std::size_t child);
    DeclarativeUI::SmartComponent* Child(std::size_t index) const;

    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedColour{0x00000000u};
    std::uint32_t mFirstParamId = 0;
    bool mListMode = false;
    std::int32_t mCurrentIndex = -1;
    std::vector<bool> mLitChildren;
};

} // namespace Velquin::JuceVelquinLib
