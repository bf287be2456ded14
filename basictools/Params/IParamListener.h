#pragma once
// Told when a parameter's value changed. id is the global parameter id; origin is the code of the
// change's origin, passed through unchanged from whoever set the value.
// Thread: called on the thread that set the value.
#include "basictools/Params/ParamValue.h"

#include <cstdint>

namespace Velquin {

class IParamListener
{
public:
    virtual ~IParamListener() = default;
    virtual void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) = 0;
};

} // namespace Velquin
