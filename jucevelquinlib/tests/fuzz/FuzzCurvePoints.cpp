// libFuzzer target: the point counts and velocity pairs the point editors read from their parameters. The
// first bytes give a frame, a count parameter's discrete index and a multi-point editor's min and max
// points; the rest are the velocity pairs as floats (any bits, an odd number too). A multi-point count
// stays within its per-point arrays; velocity points stay whole pairs, inside the frame, in x order, and
// write multiples of 1/127 within 0..1.
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Velquin::JuceVelquinLib;

namespace {

constexpr std::size_t kHeader = 12;

bool IsStep(float value)
{
    const float steps = value * kVelocitySteps;
    return value >= 0.0f && value <= 1.0f && std::fabs(steps - std::round(steps)) < 1e-3f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeader)
        return 0;
    const std::int32_t width = data[0] | ((data[1] & 0x0F) << 8);
    const std::int32_t height = data[2] | ((data[3] & 0x0F) << 8);
    const CurveFrame frame{width, height, (data[4] & 1) != 0, (data[4] & 2) != 0};
    std::int32_t index = 0;
    std::memcpy(&index, data + 5, sizeof(index));
    const auto minPoints = static_cast<std::int32_t>(static_cast<std::int8_t>(data[9]));
    const auto maxPoints = static_cast<std::int32_t>(static_cast<std::int8_t>(data[10]));

    // A multi-point editor: the count indexes arrays of max points entries (a heap block, so that ASan
    // sees a write past it).
    const std::int32_t count = PointCountFromLastIndex(index, minPoints, maxPoints);
    if (count < 0 || count > std::max(0, maxPoints) || (minPoints >= 0 && minPoints <= maxPoints && count < minPoints))
        std::abort();
    const auto slots = static_cast<std::size_t>(std::max(1, maxPoints));
    const std::unique_ptr<float[]> xs(new float[slots]);
    for (std::int32_t i = 0; i < count; ++i)
        xs[static_cast<std::size_t>(i)] = 0.0f;

    // The velocity editor: the pairs are what follows the header.
    std::vector<float> values((size - kHeader) / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), data + kHeader, values.size() * sizeof(float));
    const auto pairs = static_cast<std::int32_t>(values.size() / 2);
    const std::int32_t points = VelocityPointCount(index, pairs);
    if (points != 0 && (points < 2 || points > pairs))
        std::abort();
    const float countValue = VelocityCountValue(points, pairs);
    if (!(countValue >= 0.0f && countValue <= 1.0f))
        std::abort();
    // The raw index too: a count past the pairs is held to them.
    for (const std::int32_t asked : {points, index})
    {
        const std::vector<PixelPoint> centres = VelocityPointCentres(values, asked, frame);
        if (centres.size() > static_cast<std::size_t>(pairs) ||
            (asked >= 0 && asked <= pairs && centres.size() != static_cast<std::size_t>(asked)))
            std::abort();
        for (std::size_t i = 0; i < centres.size(); ++i)
        {
            const PixelPoint& c = centres[i];
            if (c.x < 0 || c.x > width || c.y < 0 || c.y > height || (i > 0 && c.x < centres[i - 1].x))
                std::abort();
            const auto [x, y] = VelocityValuesAt(c, width, height);
            if (!IsStep(x) || !IsStep(y))
                std::abort();
        }
        if (centres.size() > 1 && ((frame.firstXFixed && centres.front().x != 0) ||
                                   (frame.lastXFixed && centres.back().x != width)))
            std::abort();
    }
    for (const float value : values)
    {
        const float read = VelocityParamValue(value);
        if (!IsStep(QuantizeVelocity(value)) || !(read >= 0.0f && read <= 1.0f))
            std::abort();
    }
    return 0;
}
