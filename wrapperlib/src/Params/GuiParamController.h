#pragma once
// Base of the editor-side listener that follows one parameter. It removes itself from the parameter
// manager when destroyed.
// Thread: message.
#include "basictools/Params/IParamListener.h"
#include "wrapperlib/src/Params/IParamManager.h"

#include <cstdint>

namespace Velquin {
namespace WrapperLib {

class GuiParamController : public IParamListener
{
public:
    // The caller registers the controller with the manager; ignoredOrigin is an origin whose changes
    // it does not want to hear of (typically its own).
    GuiParamController(IParamManager* manager, std::int32_t paramId, std::int32_t ignoredOrigin);
    ~GuiParamController() override;
    GuiParamController(const GuiParamController&) = delete;
    GuiParamController& operator=(const GuiParamController&) = delete;

    // Passes changes of its own parameter on, those the host made through OnParamValueChangedByHost.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;
    virtual void OnParamValueChanged(const ParamValue& value, std::int32_t origin) = 0;
    virtual void OnParamValueChangedByHost(const ParamValue& value, std::int32_t origin) {}

    std::int32_t GetParamId() const { return mParamId; }

protected:
    IParamManager* mManager;
    std::int32_t mParamId;
    std::int32_t mIgnoredOrigin;
};

} // namespace WrapperLib
} // namespace Velquin
