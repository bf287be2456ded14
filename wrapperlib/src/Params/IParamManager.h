#pragma once
// The part of the controller's parameter manager that the parameter classes use.
// Thread: message.
#include "basictools/Params/IParamListener.h"

#include <cstdint>

namespace Velquin {
namespace WrapperLib {

class IParamManager
{
public:
    virtual ~IParamManager() = default;
    // Removes the listener from the live parameter of the id (an unknown id is reported and ignored).
    virtual void RemoveListener(std::uint32_t globalId, IParamListener* listener) = 0;
};

} // namespace WrapperLib
} // namespace Velquin
