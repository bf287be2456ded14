/*
 * Sends key colours, key states and a one-byte property to the host as vendor-specific VST2 calls.
 * The setters build their payload on the stack and pass it to Notify, which queries the host's
 * capability again before each send. Until Attach has supplied both an effect and a callback, the
 * calls return 0 or false.
 */
#include "wrapperlib/src/VST3/NKSHostNotifier.h"

#include "platform/vst2/Vst2Interface.h"

#include <type_traits>

namespace Velquin {

const char* const kNksHostCapability = "NIMKPIVendorSpecificCallbacks";

static_assert(std::is_same_v<NKSHostNotifier::HostCallback, audioMasterCallback>,
              "the notifier's callback type is fst's host callback");

long NKSHostNotifier::QueryNksCapability() const
{
    static_assert(Vst2::kVst2Known(audioMasterCanDo));
    if (!mHost || !mEffect)
        return 0;
    return mHost(mEffect, audioMasterCanDo, 0, 0, const_cast<char*>(kNksHostCapability), 0.f);
}

bool NKSHostNotifier::IsNksHost() const
{
    // A negative answer, VST2's explicit no, fails this test just as 0 does.
    return mEffect && mHost && QueryNksCapability() > 0;
}

bool NKSHostNotifier::SetKeyColour(std::uint8_t key, std::uint8_t colour)
{
    std::uint8_t payload[2] = {key, colour};
    return Notify(20, payload, 2);
}

bool NKSHostNotifier::SetKeyState(std::uint8_t key, bool pressed)
{
    std::uint8_t payload[2] = {key, static_cast<std::uint8_t>(pressed ? 1 : 0)};
    return Notify(19, payload, 2);
}

bool NKSHostNotifier::SetProperty22(std::uint8_t value)
{
    return Notify(22, &value, 1);
}

bool NKSHostNotifier::Notify(std::int32_t property, void* payload, std::int32_t size)
{
    if (!mHost || !mEffect || !IsNksHost())
        return false;
    // The request travels as the index and the size as the value: property 20 with tag 0x4B49
    // gives 0x4B490014.
    return mHost(mEffect, Vst2::kHostVendorSpecific, NksRequest(kNksTagNotify, property), size, payload, 0.f) == 1;
}

} // namespace Velquin
