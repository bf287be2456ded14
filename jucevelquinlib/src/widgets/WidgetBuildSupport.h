#pragma once
// What the widgets' factory rows share: the ids a node binds, and the widgets' own refusals turned into the
// CException the builder reports.
// Thread: message.
#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// The "multiple_params" ids, or the one "param" id.
inline std::vector<std::int32_t> BoundIds(const DeclarativeUI::ParametersAttributes& parameters)
{
    if (parameters.ids.empty() && parameters.id != -1)
        return {parameters.id};
    return parameters.ids;
}

// Runs `make`; a standard exception other than CException (a model's logic error) becomes one.
template <typename Make>
auto WithBuilderErrors(Make&& make) -> decltype(make())
{
    try
    {
        return make();
    }
    catch (const CException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        VTHROW(e.what());
    }
}

// The factory row of a widget built by its static Create (element, component name, build context); no element
// builds nothing, and its standard errors reach the builder as CExceptions.
template <typename Widget>
DeclarativeUI::WidgetRegistry::ComponentCreator ReportedCreator()
{
    return [](XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        if (node == nullptr)
            return nullptr;
        return WithBuilderErrors(
            [&]() -> DeclarativeUI::SmartComponent* { return Widget::Create(node, name, builder.GetContext()); });
    };
}

} // namespace Velquin::JuceVelquinLib
