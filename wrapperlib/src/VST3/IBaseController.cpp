/*
 * Answers the preset code's requests for a parameter's display text and for a hold on a slot,
 * using the controller's own parameters and slot mixer.
 */
#include "wrapperlib/src/VST3/IBaseController.h"

#include "wrapperlib/src/VST3/VstParam.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

namespace Velquin {
namespace WrapperLib {

namespace {
// String128 has 128 units; stopping at 127 keeps the copy in bounds even without a terminator.
constexpr std::size_t kMaxHostTextLength = 127;
} // namespace

std::string IBaseController::GetHostValueText(std::uint32_t id, float normalized)
{
    const auto* parameter = dynamic_cast<const VstParam*>(GetParameter(id));
    if (!parameter)
        return std::string();
    Steinberg::Vst::String128 hostText{};
    parameter->toString(normalized, hostText);
    std::string text;
    for (std::size_t i = 0; i < kMaxHostTextLength && hostText[i] != 0; ++i)
        text += static_cast<char>(hostText[i] & 0xFF);
    if (!parameter->GetUnit().empty())
        text += " " + parameter->GetUnit();
    return text;
}

bool IBaseController::HoldSlotForLoad(std::uint32_t slot)
{
    // Without a mixer nothing is held; after true, the caller owes ReleaseSlotAfterLoad for the
    // same slot.
    PlugInsManager* mixer = GetPlugInsManager();
    if (!mixer)
        return false;
    mixer->AcquireSlot(slot);
    return true;
}

void IBaseController::ReleaseSlotAfterLoad(std::uint32_t slot)
{
    if (PlugInsManager* mixer = GetPlugInsManager())
        mixer->ReleaseSlot(slot);
}

} // namespace WrapperLib
} // namespace Velquin
