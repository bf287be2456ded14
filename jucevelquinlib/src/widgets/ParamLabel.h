#pragma once
// A text that shows its parameter as a whole number in a range, then a blank and a unit ("param-label"):
// truncate((max - min) x value + min), e.g. "50 %".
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

struct ParamLabelAttributes
{
    std::string mUnit;
    std::int32_t mMinVal = 0;
    std::int32_t mMaxVal = 0;
};

class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "param-label"; "min-val" and "max-val" are required (CException).
    static ParamLabel* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ParamLabel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId,
               const ParamLabelAttributes& attributes);

    void UpdateViewFromModel(std::int32_t paramId) override;

    // The text for a normalised value.
    std::string TextFor(float value) const;

private:
    std::int32_t mParamId;
    std::string mUnit;
    std::int32_t mMinVal;
    std::int32_t mMaxVal;
};

} // namespace Velquin::JuceVelquinLib
