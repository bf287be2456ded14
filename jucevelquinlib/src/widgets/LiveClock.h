#pragma once
// A clock face that shows one parameter ("liveclock"): its normalised value is the angle of the hand,
// clockwise from twelve o'clock, and the last 16 positions leave a fading trail. The factory builds it
// itself from the parameter attributes.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Velquin::JuceVelquinLib {

class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kHistorySize = 16;

    LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);

    // Every parameter change adds the new angle at the front; a wrap keeps the trail continuous.
    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    // Radians, newest first.
    const std::deque<float>& GetHistory() const { return mHistory; }

private:
    std::deque<float> mHistory;
};

} // namespace Velquin::JuceVelquinLib
