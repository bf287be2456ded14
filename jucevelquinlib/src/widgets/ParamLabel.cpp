/*
 * Builds a text label from its node and keeps it in step with one parameter. The factory reads the
 * unit and the range from the node or its predefined style, and the constructor stores them and
 * sets the first text. From then on, a parameter notification leads to the same path: read the
 * controller's normalised value, turn it into text, store it and repaint. The range and unit stay
 * fixed for the label's life.
 */
#include "jucevelquinlib/src/widgets/ParamLabel.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/SelectorAttributes.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ParamLabel* ParamLabel::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ParametersAttributes parameters(node, name, context);
    ParamLabelAttributes attributes;
    if (const XmlAttribute* unit = UIBuilderUtils::GetAttribute("unit", node, style))
        attributes.mUnit = ApplyStringAliases(std::string(unit->value(), unit->value_size()), context.mStringConstants);
    const XmlAttribute* minVal = UIBuilderUtils::GetAttribute("min-val", node, style);
    // The check throws on a missing attribute, so it has to stand before the dereference below.
    CheckRequiredAttribute(minVal, __FILE__, __LINE__, "min-val");
    const XmlAttribute* maxVal = UIBuilderUtils::GetAttribute("max-val", node, style);
    CheckRequiredAttribute(maxVal, __FILE__, __LINE__, "max-val");
    attributes.mMinVal = SelectorAttributes::LeadingInt(*minVal);
    attributes.mMaxVal = SelectorAttributes::LeadingInt(*maxVal);
    auto label = std::make_unique<ParamLabel>(name, context.mBuilder, parameters.id, attributes);
    RegisterParamTooltip(label.get(), *label, context.mParamTooltipManager, parameters);
    // The unique_ptr frees the label if the tooltip registration throws; from here the caller owns
    // it.
    return label.release();
}

ParamLabel::ParamLabel(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId,
                       const ParamLabelAttributes& attributes)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mParamId(paramId), mUnit(attributes.mUnit),
      mMinVal(attributes.mMinVal), mMaxVal(attributes.mMaxVal)
{
    // Sets the text at once, so the label is not blank until the parameter first changes.
    UpdateViewFromModel(mParamId);
}

std::string ParamLabel::TextFor(float value) const
{
    // Truncation goes towards zero: with -10 to 10, a value of 0.25 gives -5, and 0.27 gives -4.6,
    // shown as -4.
    const double shown = std::trunc(static_cast<double>(mMaxVal - mMinVal) * static_cast<double>(value) + mMinVal);
    return FormatNumber(shown, NumberFormat::kFixed, 0) + " " + mUnit;
}

void ParamLabel::UpdateViewFromModel(std::int32_t)
{
    // The id passed in is ignored, since the label follows one parameter.
    SetText(TextFor(GetParameterController(mParamId)->GetValue()));
    repaint();
}

} // namespace Velquin::JuceVelquinLib
