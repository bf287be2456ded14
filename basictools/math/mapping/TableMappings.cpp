/*
 * Converts control positions between 0 and 1 to curve values and back. The two time mappings share
 * ApplyTable and InvertTable, each passing its own table and N, the number of segments, one less
 * than the number of points. The VU meter has no table: its inverse is a chain of straight pieces
 * over a logarithm.
 */
#include "basictools/math/mapping/TableMappings.h"

#include <cmath>
#include <cstddef>

namespace Velquin {
namespace MappingTools {

namespace {

constexpr float kEnveloppeTimePoints[21] = {
    0.0f,        0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f, 0.008077221f,
    0.01192828f, 0.017554827f,   0.025682062f,  0.037835404f,  0.049538624f,  0.07797144f,  0.09225037f,
    0.1501913f,  0.19727924f,    0.29808196f,   0.37982947f,   0.5333717f,    0.6857886f,   1.0f};

constexpr float kMixerTimePoints[10] = {0.0f,        0.0014065391f, 0.0041949414f, 0.008587291f, 0.019222703f,
                                        0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,  1.0f};

// Linear interpolation between N + 1 points spread evenly over [0, 1].
template <std::size_t N>
float ApplyTable(const float (&points)[N + 1], float x)
{
    // Must come before the lookup: at x = 1 the index would be N and points[i + 1] would lie past
    // the table.
    if (x >= 1.0f)
        return 1.0f;
    // Written as a negation so that NaN also ends here, before the cast to an unsigned index.
    if (!(x >= 0.0f))
        return 0.0f;
    const float scaled = static_cast<float>(N) * x;
    const std::size_t i = static_cast<std::size_t>(std::floor(scaled));
    const float t = scaled - static_cast<float>(i);
    // With N = 20 and x = 0.125, scaled is 2.5, so i = 2, t = 0.5 and the result is about
    // 0.0016129, halfway between points 2 and 3.
    return (1.0f - t) * points[i] + t * points[i + 1];
}

// Needs a strictly rising table, for the scan and the division, and a step of 1/N.
template <std::size_t N>
float InvertTable(const float (&points)[N + 1], float step, float y)
{
    if (y >= 1.0f)
        return 1.0f;
    if (!(y >= 0.0f))
        return 0.0f;
    std::size_t i = 0;
    // Stops at segment N - 1 at the latest. A value equal to a point stays in the segment below
    // it: 0.5333717 gives i = 17 and fraction 1, so 18 * 0.05 = 0.9.
    while (i + 1 < N && y > points[i + 1])
        ++i;
    return ((y - points[i]) / (points[i + 1] - points[i]) + static_cast<float>(i)) * step;
}

} // namespace

float EnveloppeTimeMapping::Apply(float position) const
{
    return ApplyTable<20>(kEnveloppeTimePoints, position);
}

float EnveloppeTimeMapping::Invert(float curveValue) const
{
    return InvertTable<20>(kEnveloppeTimePoints, 0.05f, curveValue);
}

void EnveloppeTimeMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = ApplyTable<20>(kEnveloppeTimePoints, values[i]);
}

float MixerTimeMapping::Apply(float position) const
{
    return ApplyTable<9>(kMixerTimePoints, position);
}

float MixerTimeMapping::Invert(float curveValue) const
{
    return InvertTable<9>(kMixerTimePoints, 0.11111111f, curveValue);
}

void MixerTimeMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = ApplyTable<9>(kMixerTimePoints, values[i]);
}

float VuMeterMapping::Apply(float position) const
{
    return position == 1.0f ? 1.0f : 0.0f;
}

float VuMeterMapping::Invert(float curveValue) const
{
    // l comes back as about -3 * curveValue, and neighbouring pieces meet at their thresholds. For
    // 0.2, l is -0.6, r is 0.7 and the result 0.3.
    const float b = std::pow(10.0f, -3.0f * curveValue);
    const float l = std::log10(b);
    float r = 0.0f;
    if (b > 0.1f)
        r = 0.5f * l + 1.0f;
    else if (b > 0.031622775f)
        r = 0.4f * l + 0.9f;
    else if (b > 0.01f)
        r = 0.3f * l + 0.75f;
    else if (b > 0.0031622776f)
        r = 0.15f * l + 0.45f;
    else if (b > 0.001f)
        r = 0.05f * l + 0.2f;
    else if (b > 0.00031622776f)
        r = 0.1f * l + 0.35f;
    return 1.0f - r;
}

void VuMeterMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = Apply(values[i]);
}

} // namespace MappingTools
} // namespace Velquin
