#pragma once
// The plug-in controller as the engine hosting sees it: its parameter manager, its parameters modifier,
// its processing state, and the controller operations that the process-data manager calls.
// Thread: as each base and operation says.
#include "wrapperlib/src/Params/ControllerState.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParamMappingMgr.h"
#include "wrapperlib/src/Params/IParametersModifier.h"

namespace Velquin {
namespace WrapperLib {

class IProcessController : public IParamManager, public IParametersModifier
{
public:
    ~IProcessController() override = default;

    // The macro mapping manager, or null. Thread: any.
    virtual IParamMappingMgr* GetParamMappingMgr() = 0;
    // Takes over the engine values that the slot mixer read back and forwards them to the parameters.
    // Called by the process-data timer at the end of each tick. Thread: message.
    virtual void ProcessEngineOutputs() = 0;

    ControllerState& GetControllerState() { return mControllerState; }

protected:
    ControllerState mControllerState;
};

} // namespace WrapperLib
} // namespace Velquin
