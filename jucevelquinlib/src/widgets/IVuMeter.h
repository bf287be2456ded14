#pragma once
// The base of the richer level meters ("softvumeter", "imagevumeter"): a smart component bound to one
// parameter, with a timer of its own, whose attributes and images each meter reads itself once the
// component factory has built it on this constructor.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId)
        : SmartComponent(name), IViewControlled(generator, paramId, this)
    {
    }
    ~IVuMeter() override { stopTimer(); }

    // Reads the meter's attributes and images from its element; throws CException.
    virtual void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) = 0;
};

} // namespace Velquin::JuceVelquinLib
