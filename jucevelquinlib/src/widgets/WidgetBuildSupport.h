#pragma once
// What the factory rows of the point and EQ editors share: the ids a node binds, and the editors' own
// refusals turned into the CException the builder reports; and the row of a widget built by its Create.
// Thread: message.
#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include <cstdint>
#include <exception>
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

// The factory row of a widget that `Create` (node, name, build context) builds; the number readers'
// standard errors ("invalid stoi argument") reach the builder as CExceptions.
template <typename Widget>
DeclarativeUI::WidgetRegistry::ComponentCreator ReportedCreate()
{
    return [](XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        if (node == nullptr)
            return nullptr;
        return WithBuilderErrors([&] { return Widget::Create(node, name, builder.GetContext()); });
    };
}

} // namespace Velquin::JuceVelquinLib
