#pragma once
// Parameter ids: a global id is slot x 60000 + position, bit 31 marks an internal parameter
// (one the host never sees). An in-slot id is the position with bit 31 copied from the global id.
// Thread: any.
#include <cstdint>
#include <string>

namespace Velquin {

constexpr std::uint32_t kNbSlots = 3;
constexpr std::uint32_t kParamIdsPerSlot = 60000;
constexpr std::uint32_t kInternalParamBit = 0x80000000u;
// 16 MIDI channels x 130 controllers (0-127, 128 aftertouch, 129 pitch bend).
constexpr std::uint32_t kNbMidiCCHelpers = 16 * 130;

constexpr bool IsInternalParamId(std::uint32_t id)
{
    return (id & kInternalParamBit) != 0;
}

constexpr std::uint32_t GetSlotFromParamId(std::uint32_t globalId)
{
    return (globalId & ~kInternalParamBit) / kParamIdsPerSlot;
}

constexpr std::uint32_t GetPositionFromParamId(std::uint32_t globalId)
{
    return (globalId & ~kInternalParamBit) % kParamIdsPerSlot;
}

constexpr std::uint32_t GetInSlotIdFromParamId(std::uint32_t globalId)
{
    return GetPositionFromParamId(globalId) | (globalId & kInternalParamBit);
}

constexpr std::uint32_t MakeGlobalParamId(std::uint32_t slot, std::uint32_t inSlotId)
{
    return ((inSlotId & ~kInternalParamBit) + slot * kParamIdsPerSlot) | (inSlotId & kInternalParamBit);
}

// Written without "first + count" so that an unset first index (all bits set) cannot wrap around.
constexpr bool IsMidiCCHelperIndex(std::uint32_t first, std::uint32_t position)
{
    return position >= first && position - first < kNbMidiCCHelpers;
}

// "Cutoff" in slot 0, "_Slot2_Cutoff" in slot 2.
std::string GetSlotParamName(int slot, const std::string& name);

} // namespace Velquin
