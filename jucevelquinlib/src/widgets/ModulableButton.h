#pragma once
// An on/off parameter button that is also a destination of the modulation routing ("modbutton").
// Entry 0 is the on/off value, entry 1 the modulation amount (2 items; the routing rebinds it to the
// selected source's amount), entry 2 an optional feedback parameter of 4 items (off, not assigned off,
// not assigned on, on). While a source is selected a click toggles the amount between 0 and 1 as one
// gesture of its own and leaves the on/off value alone; "HasModulation" follows the amount. With the
// feedback at 1 or 2 and no source selected the button is disabled, shows "img-assigned-off" or
// "img-assigned-on" and says in its tooltip that a source controls it.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    static constexpr std::uint32_t kDefaultModColour = 0xFFE88723u;

    // The factory of "modbutton"; a parameter list that does not fit throws CException.
    static ModulableButton* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ModulableButton(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids);

    // ---- ModulationManagerDest ----
    std::int32_t GetAmountParamIndex() override { return 1; }
    std::int32_t GetActivatedParamIndex() override { return -1; }
    std::int32_t GetAssignedParamIndex() override { return -1; }
    void SetDestinationIndex(std::uint64_t) override {}
    float GetNeutralAmount() override { return 0.0f; }
    void SetAssigned(bool assigned) override;

    // Switches the amount between 0 and 1 in one gesture, with notification.
    void ToggleModulation();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries) override;

    void SetModulationColour(juce::Colour colour) { mModulationColour = colour; }
    bool IsAssigned() const { return mAssigned; }
    bool HasFeedback() const { return mHasFeedback; }
    std::int32_t GetFeedbackIndex() const { return mFeedbackIndex; }

private:
    DeclarativeUI::IParameterController* Entry(std::size_t index);
    float AmountValue();
    bool AmountOn() { return AmountValue() > 0.0f; }
    void FollowFeedback();
    void PressWhileAssigned(const juce::MouseEvent& event, bool onDown);

    bool mAssigned = false;
    bool mHasFeedback = false;
    juce::Colour mModulationColour{kDefaultModColour};
    boost::signals2::signal<void(int)> mHasModulation;
    std::int32_t mFeedbackIndex = 0;
};

} // namespace Velquin::JuceVelquinLib
