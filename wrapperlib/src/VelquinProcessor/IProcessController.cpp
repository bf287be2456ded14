/*
 * Takes one value read back from a slot's engine to its parameter, as a change of engine origin.
 * The overload with a handler wraps the handler's scaling in a callback; the other checks the id,
 * scales the value, reads the current one and sets the parameter when the two differ.
 */
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include <cstring>

namespace Velquin {
namespace WrapperLib {

void IProcessController::ApplyEngineValue(PlugInHandler& handler, std::int32_t slot, std::uint32_t id,
                                          const ParamValue& value)
{
    ApplyEngineValue(slot, id, value, [&handler](const ParamDescriptor& desc, float engineValue, float& converted) {
        converted = handler.ScaleIProcessorValueToParam(desc, engineValue);
        return true;
    });
}

void IProcessController::ApplyEngineValue(std::int32_t slot, std::uint32_t id, const ParamValue& value,
                                          const EngineScale& scale)
{
    const bool internal = IsInternalParamId(id);
    // Without bit 31 the id is an index: 0x80000005 is internal parameter 5, checked against the
    // internal count.
    const std::uint32_t index = id & ~kInternalParamBit;
    const std::uint32_t s = static_cast<std::uint32_t>(slot);
    if (index >= (internal ? mParamDescProxy.GetNbInternalParams(s) : mParamDescProxy.GetNbVstParams(s)))
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "Can't send engine value to controller: param ", id,
                  " doesn't exist in slot ", slot);
        return;
    }
    const std::uint32_t globalId = MakeGlobalParamId(s, id);
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorInSlot(slot, id);
    if (!desc.mDefaultValue.IsFloat())
    {
        // Data values skip both the scaling and the comparison below, so they are set each time
        // they arrive.
        SetParamValue(kOriginEngine, globalId, value);
        return;
    }
    // A data value logs and counts as 0.
    float converted = 0.f;
    if (!scale(desc, value.GetFloat(), converted))
        return;

    // Both bases read values: the audio path's reader answers.
    IProcessDataController& values = *this;
    float current = 0.f;
    if (internal)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        values.GetParamValueRaw(globalId, size, data);
        // Fewer than four bytes cannot hold a float, so there is nothing to compare with and the
        // value is dropped.
        if (!data || size < sizeof(float))
            return;
        // Copied bytewise, because a raw pointer promises no alignment for a float.
        std::memcpy(&current, data, sizeof(float));
    }
    else
    {
        current = values.GetParamFloat(globalId);
    }
    // NaN on either side counts as no change.
    if (converted < current || converted > current)
        SetParamValue(kOriginEngine, globalId, ParamValue(converted));
}

} // namespace WrapperLib
} // namespace Velquin
