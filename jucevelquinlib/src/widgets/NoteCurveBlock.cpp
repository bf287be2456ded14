/*
 * Turns raw bytes into a bounded curve block in a fixed order: size, count, finiteness of the
 * points in use, and only then clamping; `out` is written last, so a refusal leaves it untouched.
 */
#include "jucevelquinlib/src/widgets/NoteCurveBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

NoteCurveBlockResult ReadNoteCurveBlock(const void* data, std::size_t size, int maxPoints, float maxTension,
                                        NoteCurveBlock& out)
{
    if (data == nullptr || size < kNoteCurveBlockSize)
        return NoteCurveBlockResult::kRefused;
    NoteCurveBlock read;
    // Copied first, since `data` need not be aligned for floats.
    std::memcpy(&read, data, kNoteCurveBlockSize);
    const auto limit = static_cast<std::uint32_t>(std::clamp(maxPoints, 2, kNoteCurveMaxPoints));
    if (read.count > limit)
        return NoteCurveBlockResult::kRefused;
    // A count of 0 or 1 is raised to 2 further down, so two points must be finite even then.
    const std::uint32_t used = std::max<std::uint32_t>(read.count, 2);
    for (std::uint32_t i = 0; i < used; ++i)
        if (!std::isfinite(read.x[i]) || !std::isfinite(read.y[i]) ||
            (i + 1 < used && !std::isfinite(read.curvature[i])))
            return NoteCurveBlockResult::kRefused;
    const float tension = std::isfinite(maxTension) ? std::fabs(maxTension) : 0.0f;
    for (int i = 0; i < kNoteCurveMaxPoints; ++i)
    {
        // Non-finite values still present here sit in unused slots; std::clamp would let a NaN
        // through, so they become 0.
        read.x[i] = std::isfinite(read.x[i]) ? std::clamp(read.x[i], 0.0f, 1.0f) : 0.0f;
        read.y[i] = std::isfinite(read.y[i]) ? std::clamp(read.y[i], 0.0f, 1.0f) : 0.0f;
        if (i + 1 < kNoteCurveMaxPoints)
            read.curvature[i] = std::isfinite(read.curvature[i]) ? std::clamp(read.curvature[i], -tension, tension)
                                                                 : 0.0f;
    }
    const bool repaired = read.count < 2;
    if (repaired)
        read.count = 2;
    out = read;
    return repaired ? NoteCurveBlockResult::kRepaired : NoteCurveBlockResult::kAccepted;
}

} // namespace Velquin::JuceVelquinLib
