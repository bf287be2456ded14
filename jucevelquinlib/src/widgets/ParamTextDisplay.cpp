/*
 * Shows the value text of one bound parameter, set in the constructor and again on each
 * notification, whichever id that names. Formatting splits on the kind of parameter: discrete ones
 * keep the binding's own text, continuous ones go through the slider's mapping.
 */
#include "jucevelquinlib/src/widgets/ParamTextDisplay.h"

#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Slider.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ParamTextDisplay* ParamTextDisplay::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    return new ParamTextDisplay(name, context.mBuilder, parameters.id);
}

ParamTextDisplay::ParamTextDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                   std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    ShowValueText();
}

void ParamTextDisplay::UpdateViewFromModel(std::int32_t)
{
    ShowValueText();
}

std::string ParamTextDisplay::GetParamValueAsString(std::int32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    // A count of 0 marks a continuous parameter; it has no list of value texts to choose from, so
    // its value is mapped and formatted as a number.
    if (controller->GetNbDiscreteValues() > 0)
        return IViewControlled::GetParamValueAsString(paramId);
    return Slider::MappedValueText(controller->GetMapping(), controller->GetValue());
}

void ParamTextDisplay::ShowValueText()
{
    // No id is stored here; -1 names no particular parameter and leaves the binding to answer with
    // its own.
    SetText(GetParameterController(-1)->GetValueText());
    repaint();
}

} // namespace Velquin::JuceVelquinLib
