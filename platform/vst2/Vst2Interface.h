#pragma once
// The VST2 interface as fst-dev declares it, with what our wrapper adds to it and checks about it.
// fst marks the values nobody has documented as deprecated placeholders (100000 + their line); our VST2
// sources are compiled with -Werror=deprecated-declarations, so none of them slips into the code, and
// every opcode we answer or send is checked below 100000 where it is used (kVst2Known).
// Thread: any (declarations only).
#include "pluginterfaces/fst/aeffectx.h"

#include <cstddef>
#include <cstdint>

namespace Velquin {
namespace Vst2 {

constexpr bool kVst2Known(long value)
{
    return value >= 0 && value < 100000;
}

// Host opcode of vendor-specific requests from the plug-in to the host.
constexpr int kHostVendorSpecific = 35;
// What effIdentify answers.
constexpr VstIntPtr kIdentifyAnswer = CCONST('N', 'v', 'E', 'f');
// The VST version both sides speak.
constexpr VstIntPtr kVstVersionAnswer = 2400;
// Requests of a host for the VST3 class id of a VST2 plug-in (vendor-specific index, with value "FUID").
constexpr std::int32_t kClassIdRequest = CCONST('s', 't', 'C', 'A');
constexpr std::int32_t kClassIdRequestAlt = CCONST('s', 't', 'C', 'a');
constexpr VstIntPtr kClassIdRequestValue = CCONST('F', 'U', 'I', 'D');
// The host's mouse-wheel request (vendor-specific index); we answer 0.
constexpr std::int32_t kMouseWheelRequest = CCONST('s', 't', 'C', 'K');

// fst declares the flags member pointer-sized; hosts read its first 32 bits.
inline void SetEffectFlags(AEffect& effect, std::int32_t flags)
{
    auto* word = reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(&effect) + offsetof(AEffect, flags));
    *word = flags;
}
inline std::int32_t GetEffectFlags(const AEffect& effect)
{
    return *reinterpret_cast<const std::int32_t*>(reinterpret_cast<const char*>(&effect) + offsetof(AEffect, flags));
}

// The layout hosts built against other headers read.
static_assert(sizeof(void*) == 8, "the VST2 layout below is the 64-bit one");
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(kEffectMagic == CCONST('V', 's', 't', 'P'));

} // namespace Vst2
} // namespace Velquin
