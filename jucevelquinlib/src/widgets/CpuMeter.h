#pragma once
// The CPU meter ("cpumeter"): the bound parameter's value, the engine host's smoothed load, as a row of up
// to eleven "fg-color" bars on "bg-color", one per tenth. It has no timer: it changes when the controller
// updates the parameter, and repaints only when the shown tenth changes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "cpumeter"; the caller owns the result.
    static CpuMeter* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::int32_t paramId);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;

    std::int32_t GetTenths() const { return mTenths; }
    int GetRepaintRequests() const { return mRepaintRequests; }

private:
    std::int32_t mTenths = 0;
    int mRepaintRequests = 0;
};

} // namespace Velquin::JuceVelquinLib
