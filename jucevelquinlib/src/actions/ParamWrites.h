#pragma once
// Host writes of the actions, each as one gesture: begin, set, end on the binding entry of that parameter,
// so that the host sees a complete edit and the undo system records it. An id the binding does not hold, or
// one without a controller, is refused (false) and logged: it would reach another entry's parameter.
// Thread: message.
#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace Velquin::JuceVelquinLib::ParamWrites {

inline DeclarativeUI::IParameterController* BoundController(DeclarativeUI::IViewControlled& view, std::int32_t id)
{
    // Internal ids have bit 31 set: below 0 here, and valid; -1 is no parameter.
    if (id == -1 || view.GetParamIdxFromId(id) < 0)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "Refused write of a parameter the action is not bound to: ", id);
        return nullptr;
    }
    try
    {
        return view.GetParameterController(id);
    }
    catch (const CException& e)
    {
        VLOG_EXCEPTION(e);
        return nullptr;
    }
}

// Begin now, end when the write's scope goes, whether the write returned or threw: the host never keeps
// an edit open.
class Gesture
{
public:
    explicit Gesture(DeclarativeUI::IParameterController& controller) : mController(controller)
    {
        mController.BeginEdit();
    }
    ~Gesture()
    {
        try
        {
            mController.EndEdit();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kParameters, CLog::kError, "Closing an edit failed: ", e.what());
        }
    }
    Gesture(const Gesture&) = delete;
    Gesture& operator=(const Gesture&) = delete;

private:
    DeclarativeUI::IParameterController& mController;
};

inline bool WriteValue(DeclarativeUI::IViewControlled& view, std::int32_t id, float value, bool notify)
{
    DeclarativeUI::IParameterController* controller = BoundController(view, id);
    if (controller == nullptr)
        return false;
    const Gesture gesture(*controller);
    controller->SetValue(value, notify);
    return true;
}

inline bool WriteData(DeclarativeUI::IViewControlled& view, std::int32_t id, const void* data, std::size_t size,
                      bool notify)
{
    DeclarativeUI::IParameterController* controller = BoundController(view, id);
    if (controller == nullptr)
        return false;
    const Gesture gesture(*controller);
    controller->SetData(data, size, notify);
    return true;
}

} // namespace Velquin::JuceVelquinLib::ParamWrites
