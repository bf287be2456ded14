// libFuzzer target: the note curve block reader on arbitrary bytes, with the point limit and the maximum
// tension taken from the input's first bytes. An accepted or repaired block holds 2 to limit points, every
// value finite, x and y within 0..1 and curvatures within the tension; nothing is read past the input.
#include "jucevelquinlib/src/widgets/NoteCurveBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Velquin::JuceVelquinLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int maxPoints = 1 + data[0] % 40;
    const float maxTension = static_cast<float>(data[1]) / 8.0f;
    // A copy of exactly the rest, so that a read past it is caught.
    const std::vector<std::uint8_t> block(data + 2, data + size);
    NoteCurveBlock out;
    const NoteCurveBlockResult result =
        ReadNoteCurveBlock(block.empty() ? nullptr : block.data(), block.size(), maxPoints, maxTension, out);
    if (result == NoteCurveBlockResult::kRefused)
        return 0;
    const std::uint32_t limit = static_cast<std::uint32_t>(maxPoints < 2 ? 2 : (maxPoints > 32 ? 32 : maxPoints));
    if (out.count < 2 || out.count > limit)
        std::abort();
    for (int i = 0; i < kNoteCurveMaxPoints; ++i)
    {
        if (!(out.x[i] >= 0.0f && out.x[i] <= 1.0f) || !(out.y[i] >= 0.0f && out.y[i] <= 1.0f))
            std::abort();
        if (i + 1 < kNoteCurveMaxPoints && !(std::fabs(out.curvature[i]) <= maxTension))
            std::abort();
    }
    return 0;
}
