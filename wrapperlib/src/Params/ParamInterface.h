#pragma once
// The view of a live parameter that the rest of the system uses.
// Thread: message (a parameter object has no lock; the controller moves other threads' calls there).
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamValue.h"

#include <cstdint>
#include <string>

namespace Velquin {
namespace WrapperLib {

class ParamInterface
{
public:
    virtual ~ParamInterface() = default;
    virtual void AddListener(IParamListener* listener) = 0;
    virtual bool RemoveListener(IParamListener* listener) = 0;
    virtual const ParamValue& GetParamValue() = 0;
    virtual const std::string& GetName() const = 0;
    virtual std::uint32_t GetId() const = 0;
    virtual float GetDefaultNormalized() const = 0;
    // 1 for a discrete parameter, 0 otherwise.
    virtual std::int32_t GetKind() const = 0;
    virtual std::size_t GetNbItemNames() const = 0;
};

} // namespace WrapperLib
} // namespace Velquin
