#pragma once
// A text bound to one parameter ("paramtext"): it always shows the parameter's current value text and
// draws as any SmartComponent draws its text. A continuous value reads as its mapped value, as a knob
// shows it, not as the normalised one. No tooltip of its own.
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

class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "paramtext": bound to the element's "param"; the caller owns the result.
    static ParamTextDisplay* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Shows the parameter's value text at once.
    ParamTextDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::int32_t paramId);

    // Any notification shows the current value text again.
    void UpdateViewFromModel(std::int32_t paramId) override;
    std::string GetParamValueAsString(std::int32_t paramId) override;

private:
    void ShowValueText();
};

} // namespace Velquin::JuceVelquinLib
