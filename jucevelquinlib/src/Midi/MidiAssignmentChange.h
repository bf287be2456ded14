#pragma once
// The announcement that one parameter's MIDI assignment changed: the 24-byte value of the controller's
// internal data parameter "ParamIdMidiAssignmentChanged". The parameter's data is the record's memory
// image (little-endian); the last two bytes are padding and carry nothing.
// Thread: any (a plain value).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Velquin::JuceVelquinLib {

struct MidiAssignmentChange
{
    std::int32_t mParamId = -1;  // -1: every parameter
    std::int32_t mCC = -1;       // 0..127, 128 aftertouch, 129 pitch bend; -1 none
    std::int32_t mChannel = -1;  // 0..15; -1 none
    float mMin = 0.0f;
    float mMax = 1.0f;
    std::uint8_t mRelative = 0;
    std::uint8_t mControllerConfig = 0; // 1 when made in the hardware-controller configurations
    std::uint8_t mUnused[2] = {0, 0};

    static constexpr std::size_t kSize = 24;

    // The record held by a data value; false, `out` unchanged, for a value of another size.
    static bool FromData(const void* data, std::size_t size, MidiAssignmentChange& out)
    {
        if (data == nullptr || size != kSize)
            return false;
        std::memcpy(&out, data, kSize);
        return true;
    }
};

static_assert(sizeof(MidiAssignmentChange) == MidiAssignmentChange::kSize, "the record is 24 bytes");
static_assert(std::is_trivially_copyable_v<MidiAssignmentChange>, "the record travels as raw bytes");
static_assert(offsetof(MidiAssignmentChange, mMin) == 12 && offsetof(MidiAssignmentChange, mRelative) == 20 &&
                  offsetof(MidiAssignmentChange, mControllerConfig) == 21,
              "field offsets are those of the parameter's data");

} // namespace Velquin::JuceVelquinLib
