#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

std::int32_t ReadDragPrecision(const char* attribute, const XmlNode* node, const XmlNode* style,
                               const DeclarativeUI::XmlBuildContext& context, std::int32_t defaultValue,
                               const std::string& componentName)
{
    const std::int32_t precision =
        DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute(attribute, node, style, defaultValue, context);
    if (precision == 0)
        VTHROW(componentName + ": " + attribute + " can't be 0");
    return precision;
}

void RequireParamCount(const std::vector<std::int32_t>& ids, std::size_t count, const std::string& tag,
                       const std::string& componentName)
{
    if (ids.size() < count)
        VTHROW(componentName + ": " + tag + " needs " + FormatNumber(static_cast<double>(count), NumberFormat::kFixed, 0) +
               " parameters, " + FormatNumber(static_cast<double>(ids.size()), NumberFormat::kFixed, 0) + " given");
}

} // namespace Velquin::JuceVelquinLib
