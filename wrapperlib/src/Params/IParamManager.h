#pragma once
// The controller's parameter manager as the parameter classes, the preset code and the undo records
// use it: value changes with their origin, edit gestures, the current values and the live parameters.
// Thread: message (SetParamValue called elsewhere posts itself to the message thread).
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamValue.h"

#include <cstdint>
#include <string>

namespace Velquin {
namespace WrapperLib {

class BaseParameter;

class IParamManager
{
public:
    virtual ~IParamManager() = default;
    // Removes the listener from the live parameter of the id (an unknown id is reported and ignored).
    virtual void RemoveListener(std::uint32_t globalId, IParamListener* listener) = 0;
    // Every change of a parameter's value goes through here, with its origin (ParamChangeOrigin).
    // False when the value is refused (wrong kind, data too long) or no parameter has the id.
    virtual bool SetParamValue(std::int32_t origin, std::uint32_t globalId, const ParamValue& value) = 0;
    // The host edit gesture around changes of one parameter.
    virtual void BeginEdit(std::int32_t origin, std::uint32_t globalId) = 0;
    virtual void EndEdit(std::int32_t origin, std::uint32_t globalId) = 0;
    // The parameter's bytes (a float gives its four bytes); false, leaving data alone, for an unknown id.
    virtual bool GetParamDataString(std::uint32_t globalId, std::string& data) = 0;
    // The live parameter of the id, or null.
    virtual BaseParameter* GetParameter(std::uint32_t globalId) = 0;
};

} // namespace WrapperLib
} // namespace Velquin
