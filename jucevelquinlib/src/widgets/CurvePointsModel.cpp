/*
 * Holds the number rules behind the point editors: how many points there are, where each one may
 * stand, and how pixels and 0..1 parameter values turn into each other. VelocityPointCentres ties
 * it together for drawing: it reads pairs through VelocityCentre, sorts the centres by x and
 * passes them one by one through HoldPointCentre. VelocityValuesAt goes the other way and rounds
 * to the 1/127 grid. The functions keep no state between calls.
 */
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

std::int32_t LimitPointCount(std::int64_t count, std::int32_t minPoints, std::int32_t maxPoints)
{
    // std::clamp needs low <= high, so the minimum is itself held to 0..high first. With a minimum
    // of 5 and a maximum of 3, both limits become 3 and the result is 3.
    const std::int64_t high = std::max(0, maxPoints);
    const std::int64_t low = std::clamp<std::int64_t>(minPoints, 0, high);
    return static_cast<std::int32_t>(std::clamp(count, low, high));
}

std::int32_t PointCountFromLastIndex(std::int64_t lastIndex, std::int32_t minPoints, std::int32_t maxPoints)
{
    // 64 bits: the largest index plus one stays a number.
    return LimitPointCount(lastIndex + 1, minPoints, maxPoints);
}

PixelPoint HoldPointCentre(const CurveFrame& frame, std::int32_t index, std::int32_t count, PixelPoint wanted,
                           std::int32_t previousX, std::int32_t nextX)
{
    const std::int32_t W = std::max(0, frame.width);
    std::int32_t low = 0;
    std::int32_t high = W;
    // A single point is both first and last; this branch takes it, so lastXFixed has no effect on
    // it.
    if (index == 0)
        high = frame.firstXFixed ? 0 : (count > 1 ? nextX : W);
    else if (index == count - 1)
        low = frame.lastXFixed ? W : previousX;
    else
    {
        low = previousX;
        high = nextX;
    }
    // x uses max then min because neighbours out of order can make low larger than high, which
    // std::clamp does not allow; high then wins.
    return {std::min(std::max(low, wanted.x), high), std::clamp(wanted.y, 0, std::max(0, frame.height))};
}

float VelocityParamValue(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

float QuantizeVelocity(float value)
{
    // 0.5 x 127 = 63.5 rounds to 64, so 0.5 becomes 64/127, about 0.504.
    return std::round(VelocityParamValue(value) * kVelocitySteps) / kVelocitySteps;
}

std::int32_t VelocityPointCount(std::int32_t discreteIndex, std::int32_t pairs)
{
    const std::int32_t n = std::min(discreteIndex, pairs);
    return n >= 2 ? n : 0;
}

float VelocityCountValue(std::int32_t count, std::int32_t maxPoints)
{
    return maxPoints > 0 ? static_cast<float>(count) / static_cast<float>(maxPoints) : 0.0f;
}

PixelPoint VelocityCentre(float x, float y, std::int32_t width, std::int32_t height)
{
    // The casts drop the fraction. In a 200 x 100 frame (0.5, 0.25) lands on x = 100, y = 75.
    return {static_cast<std::int32_t>(static_cast<float>(width) * VelocityParamValue(x)),
            static_cast<std::int32_t>(static_cast<float>(height) * (1.0f - VelocityParamValue(y)))};
}

std::pair<float, float> VelocityValuesAt(PixelPoint centre, std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return {0.0f, 0.0f};
    const auto W = static_cast<float>(width);
    const auto H = static_cast<float>(height);
    return {QuantizeVelocity(static_cast<float>(centre.x) / W), QuantizeVelocity(1.0f - static_cast<float>(centre.y) / H)};
}

std::vector<PixelPoint> VelocityPointCentres(const std::vector<float>& pairValues, std::int32_t count,
                                             const CurveFrame& frame)
{
    // A trailing x without its y is dropped: 5 floats make 2 pairs.
    const auto pairs = static_cast<std::int32_t>(
        std::min<std::size_t>(pairValues.size() / 2, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    const std::int32_t n = std::clamp(count, 0, pairs);
    std::vector<PixelPoint> centres;
    centres.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        centres.push_back(VelocityCentre(pairValues[static_cast<std::size_t>(2 * i)],
                                         pairValues[static_cast<std::size_t>(2 * i + 1)], frame.width, frame.height));
    // A point goes after those of the same x, as the editor inserts it.
    std::stable_sort(centres.begin(), centres.end(), [](const PixelPoint& a, const PixelPoint& b) { return a.x < b.x; });
    // Left to right matters: the left neighbour has its final place already, while the right one
    // still has its sorted place.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        centres[at] = HoldPointCentre(frame, i, n, centres[at], i > 0 ? centres[at - 1].x : 0,
                                      i + 1 < n ? centres[at + 1].x : frame.width);
    }
    return centres;
}

} // namespace Velquin::JuceVelquinLib
