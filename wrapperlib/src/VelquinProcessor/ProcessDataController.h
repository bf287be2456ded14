#pragma once
// The controller as the process-data manager reads it: parameter values, the parameter descriptors,
// the per-slot tables of the parameter ids the wrapper looks up by name, and the mapping manager's
// "mapping in progress" flags. The plug-in's controller implements it.
// Thread: read on the audio thread without a lock; the controller fills its tables during its
// initialisation, before any block is processed.
#include "wrapperlib/src/Params/IParametersModifier.h"

#include <cstdint>

namespace Velquin {
namespace WrapperLib {

class InstrumentParamDescProxy;

class IProcessDataController
{
public:
    // The rows it answers are indexed by ControllerParamIndex and ReservedInternalParamIndex.
    virtual ~IProcessDataController() = default;

    virtual const InstrumentParamDescProxy& GetParamDescProxy() const = 0;
    // The normalised value of a parameter.
    virtual float GetParamFloat(uint32_t globalId) = 0;
    // GetParamFloat of the slot's host parameters 0 to count - 1, in order: a slot's set-up reads thousands.
    virtual void GetHostParamFloats(uint32_t slot, float* values, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            values[i] = GetParamFloat(MakeGlobalParamId(slot, i));
    }
    // The bytes of a parameter (4 for a float); size 0 and no data when no parameter has the id.
    virtual void GetParamValueRaw(uint32_t globalId, uint32_t& size, const void*& data) = 0;
    // A global id from the tables, -1 when the slot's description lacks the parameter.
    virtual int32_t GetControllerParamId(uint32_t slot, uint32_t index) const = 0;
    virtual int32_t GetReservedInternalParamId(uint32_t slot, uint32_t index) const = 0;
    // True while the mapping manager's assignment mode of the slot is on (false without a manager).
    virtual bool IsMappingInProgress(uint32_t slot) const = 0;
};

} // namespace WrapperLib
} // namespace Velquin
