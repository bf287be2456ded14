#pragma once
// The controller as the mapping manager's host: the current preset's identity and stored values, undo,
// host names, usage counts, the browser's tab switch, the hardware display and the reserved tables.
// Thread: message.
#include "wrapperlib/src/Params/IParamMappingHost.h"

namespace Velquin {
namespace WrapperLib {

class BaseController;

class MappingHostPort : public IParamMappingHost
{
public:
    explicit MappingHostPort(BaseController& owner) : mOwner(owner) {}

    bool HasPresetManager() override;
    PresetFlags GetCurrentPresetFlags() override;
    bool GetCurrentPresetValue(const std::string& name, std::string& bytes) override;
    bool CanRecordUndo() override;
    void AddUndoStep(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override;
    void AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value, bool grouped) override;
    void MarkPresetModified() override;
    void CountUsageEvent(const std::string& category, const std::string& event) override;
    void SetParamName(std::uint32_t id, const std::string& name) override;
    bool SwitchControllerTab(std::int32_t fromTab, std::int32_t slot, std::string& message) override;
    void ShowOnHardwareDisplay(const std::string& text) override;
    std::int32_t GetControllerParamId(std::uint32_t slot, std::uint32_t index) const override;
    std::int32_t GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const override;

private:
    BaseController& mOwner;
};

} // namespace WrapperLib
} // namespace Velquin
