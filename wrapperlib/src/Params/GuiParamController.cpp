/*
 * Narrows the manager's notifications to one parameter, drops those carrying the ignored origin,
 * and hands the rest to one of two handlers depending on whether the host set the value.
 */
#include "wrapperlib/src/Params/GuiParamController.h"

#include "wrapperlib/src/Params/ParamOrigins.h"

namespace Velquin {
namespace WrapperLib {

GuiParamController::GuiParamController(IParamManager* manager, std::int32_t paramId, std::int32_t ignoredOrigin)
    : mManager(manager)
    , mParamId(paramId)
    , mIgnoredOrigin(ignoredOrigin)
{
}

GuiParamController::~GuiParamController()
{
    // A null manager is allowed, and then there is nothing to unregister from.
    if (mManager)
        mManager->RemoveListener(static_cast<std::uint32_t>(mParamId), this);
}

void GuiParamController::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (origin == mIgnoredOrigin || id != static_cast<std::uint32_t>(mParamId))
        return;
    if (origin == kOriginHostSetParameter)
        OnParamValueChangedByHost(value, origin);
    else
        OnParamValueChanged(value, origin);
}

} // namespace WrapperLib
} // namespace Velquin
