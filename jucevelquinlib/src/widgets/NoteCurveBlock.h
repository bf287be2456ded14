#pragma once
// The note curve editor's data block (384 bytes, little-endian, no header): the point count, 32 x values
// (0..1, note 0 to note 127), 32 y values (0..1 from the top edge) and 31 segment curvatures. Blocks come
// from presets and hosts: ReadNoteCurveBlock checks one before the editor takes it.
// Thread: any (no state).
#include <cstddef>
#include <cstdint>

namespace Velquin::JuceVelquinLib {

inline constexpr int kNoteCurveMaxPoints = 32;
inline constexpr std::size_t kNoteCurveBlockSize = 384;

struct NoteCurveBlock
{
    std::uint32_t count = 0;
    float x[kNoteCurveMaxPoints] = {};
    float y[kNoteCurveMaxPoints] = {};
    float curvature[kNoteCurveMaxPoints - 1] = {};
};
static_assert(sizeof(NoteCurveBlock) == kNoteCurveBlockSize, "the note curve block is 384 bytes");

enum class NoteCurveBlockResult
{
    kAccepted,
    kRepaired, // a count below 2, raised to 2
    kRefused,  // short, a count above the limit, or a non-finite value of a point in use
};

// Copies `data` into `out`, clamping x and y to 0..1 and curvatures to +-maxTension. `maxPoints` (at most 32)
// limits the count. `out` is meaningful unless the result is kRefused.
NoteCurveBlockResult ReadNoteCurveBlock(const void* data, std::size_t size, int maxPoints, float maxTension,
                                        NoteCurveBlock& out);

} // namespace Velquin::JuceVelquinLib
