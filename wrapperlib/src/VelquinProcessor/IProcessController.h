#pragma once
// The plug-in controller as the engine hosting sees it: its parameter manager, its parameters modifier,
// its processing state, and the controller operations that the process-data manager calls.
// Thread: as each base and operation says.
#include "wrapperlib/src/Params/ControllerState.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParamMappingMgr.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataController.h"

#include <functional>

namespace Velquin {
namespace WrapperLib {

class ParamDescriptor;
class PlugInHandler;

class IProcessController : public IParamManager, public IParametersModifier, public IProcessDataController
{
public:
    ~IProcessController() override = default;

    // The process-data manager's reads, answered by the parameters modifier and the mapping manager.
    const InstrumentParamDescProxy& GetParamDescProxy() const final { return mParamDescProxy; }
    InstrumentParamDescProxy& GetParamDescProxy() { return mParamDescProxy; }
    std::int32_t GetControllerParamId(std::uint32_t slot, std::uint32_t index) const final
    {
        return IParametersModifier::GetControllerParamId(slot, index);
    }
    std::int32_t GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const final
    {
        return IParametersModifier::GetReservedInternalParamId(slot, index);
    }
    bool IsMappingInProgress(std::uint32_t slot) const final
    {
        const IParamMappingMgr* mapper = const_cast<IProcessController*>(this)->GetParamMappingMgr();
        return mapper && mapper->IsMappingInProgress(slot);
    }

    // The macro mapping manager, or null. Thread: any.
    virtual IParamMappingMgr* GetParamMappingMgr() = 0;
    // One value read back from a slot's engine (in the engine's units), to the parameter it belongs to
    // (in-slot id, bit 31 for internal): scaled by the handler, and set only when it differs from the
    // parameter's. The output drain calls it. Thread: message.
    void ApplyEngineValue(PlugInHandler& handler, std::int32_t slot, std::uint32_t id, const ParamValue& value);
    // The same with the handler's scaling asked through `scale`, which answers false (and the value is
    // dropped) when it can't reach the handler.
    using EngineScale = std::function<bool(const ParamDescriptor&, float engineValue, float& converted)>;
    void ApplyEngineValue(std::int32_t slot, std::uint32_t id, const ParamValue& value, const EngineScale& scale);

    ControllerState& GetControllerState() { return mControllerState; }

protected:
    ControllerState mControllerState;
};

} // namespace WrapperLib
} // namespace Velquin
