/*
 * Supplies the steps that the parameter actions share, from reading an element's attributes to
 * writing a value back. It holds no state: each call that touches a parameter finds it by id
 * through the controller it is given. Register and Unregister are a pair for the constructor and
 * destructor of one listener.
 */
#include "wrapperlib/src/actions/IParamAction.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <cmath>
#include <stdexcept>

namespace Velquin::WrapperLib::ParamActions {

void Register(IActionController& controller, std::uint32_t id, IParamListener* listener)
{
    BaseParameter* param = controller.GetActionParamManager().GetParameter(id);
    if (!param)
        throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
    param->AddListener(listener);
}

void Unregister(IActionController& controller, std::uint32_t id, IParamListener* listener) noexcept
{
    try
    {
        if (BaseParameter* param = controller.GetActionParamManager().GetParameter(id))
            param->RemoveListener(listener);
    }
    catch (...)
    {
        // A destructor goes on: the parameter keeps a listener it can no longer reach.
    }
}

float FloatOf(const ParamValue& value)
{
    return value.GetFloat();
}

bool WriteChangedFloat(IActionController& controller, std::int32_t origin, std::uint32_t id, float value)
{
    IParamManager& params = controller.GetActionParamManager();
    const ParamValue written(value);
    // An id with no live parameter is not stopped here: it goes on to SetParamValue, whose answer
    // is returned.
    if (BaseParameter* param = params.GetParameter(id); param && param->GetParamValue() == written)
        return false;
    // The gesture is marked kOriginEdit whatever the caller passes; only the set itself carries
    // the caller's origin.
    params.BeginEdit(kOriginEdit, id);
    const bool set = params.SetParamValue(origin, id, written);
    params.EndEdit(kOriginEdit, id);
    return set;
}

std::string RequiredName(const XmlNode* node, const char* name, const ActionBuildContext& context, const char* file,
                         int line)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    CheckRequiredAttribute(attribute, file, line, name);
    return ApplyStringAliases(attribute->value(), context.GetAliases());
}

std::int32_t ItemIndexOf(float value, std::size_t count)
{
    if (count == 0)
        return -1;
    // With 5 items, 0.5 gives 2 and 0.74 gives 2.96, which truncates to 2; the last item, 4, needs
    // the full 1.0.
    const float scaled = static_cast<float>(count - 1) * value;
    // The negated test also catches NaN, which fails every comparison, so the cast below gets only
    // a number that fits.
    if (!(scaled >= 0.f) || scaled >= static_cast<float>(count))
        return -1;
    return static_cast<std::int32_t>(scaled);
}

} // namespace Velquin::WrapperLib::ParamActions
