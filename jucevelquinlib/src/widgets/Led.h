#pragma once
// A lamp bound to one parameter ("led"): its image drawn with the parameter's normalised value as opacity,
// or without an image a disc in "bg-color" whose inner disc takes "fg-color" with that value as alpha.
// Nothing is drawn before the binding's first update.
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

class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "led". A missing image throws CException; the caller owns the result.
    static Led* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;

    bool HasReceivedValue() const { return mValueReceived; }

private:
    bool mValueReceived = false;
};

} // namespace Velquin::JuceVelquinLib
