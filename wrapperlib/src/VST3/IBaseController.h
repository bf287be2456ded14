#pragma once
// The plug-in controller: the controller of the audio path (IProcessController) and of the preset code
// (IPresetController), which this glue answers from the one object, plus its slot mixer.
// Thread: message, except where a line says otherwise.
#include "wrapperlib/src/Preset/IPresetController.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"

#include <cstdint>
#include <string>

namespace Velquin {
namespace WrapperLib {

class PlugInsManager;

class IBaseController : public IProcessController, public IPresetController
{
public:
    ~IBaseController() override = default;

    // The slot mixer; null when not created (yet).
    virtual PlugInsManager* GetPlugInsManager() = 0;

    // --- The preset code's view of the same controller.
    IParamManager& GetParamManager() final { return *this; }
    IParametersModifier& GetParamTables() final { return *this; }
    ControllerState& GetProcessingState() final { return GetControllerState(); }
    IParamMappingMgr* GetMappingManager() final { return GetParamMappingMgr(); }
    std::string GetHostValueText(std::uint32_t id, float normalized) final;
    bool HoldSlotForLoad(std::uint32_t slot) final;
    void ReleaseSlotAfterLoad(std::uint32_t slot) final;
};

} // namespace WrapperLib
} // namespace Velquin
