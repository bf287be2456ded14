#pragma once
// The arithmetic of the point editors' parameters, free of JUCE so that it can be fuzzed: the point count a
// multi-point editor takes from its count parameter, and the velocity editor's count, pairs and pixels.
// Counts and values come from presets and hosts: a count is held to what the per-point lists hold, a value
// to 0..1 (a non-finite one reads 0), so that nothing is read or written past a list.
// Thread: any (no state).
#include <cstdint>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

inline constexpr std::int32_t kVelocitySteps = 127;

// A point count held to minPoints..maxPoints (never below 0; maxPoints wins over a larger minPoints).
std::int32_t LimitPointCount(std::int64_t count, std::int32_t minPoints, std::int32_t maxPoints);
// The count of a multi-point editor whose parameter holds its last active index (index + 1), held as above.
std::int32_t PointCountFromLastIndex(std::int64_t lastIndex, std::int32_t minPoints, std::int32_t maxPoints);

struct PixelPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PixelPoint& other) const { return x == other.x && y == other.y; }
};

// The basic curve editor's frame: its size and whether the end points are held to the edges.
struct CurveFrame
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool firstXFixed = false;
    bool lastXFixed = false;
};

// Where point `index` of `count` goes when asked to `wanted`: between the x of its neighbours (previousX,
// nextX; the first and the last against the edge, or on it when fixed) and inside the frame.
PixelPoint HoldPointCentre(const CurveFrame& frame, std::int32_t index, std::int32_t count, PixelPoint wanted,
                           std::int32_t previousX, std::int32_t nextX);

// A parameter value as the velocity editor reads it: 0..1, 0 when not finite.
float VelocityParamValue(float value);
// The nearest multiple of 1/127 (half away from zero) of a value held to 0..1.
float QuantizeVelocity(float value);
// The points a count parameter's discrete index asks for, limited to the pairs; 0 when below 2 (ignored).
std::int32_t VelocityPointCount(std::int32_t discreteIndex, std::int32_t pairs);
// The count parameter's value: count / maxPoints, 0 without pairs.
float VelocityCountValue(std::int32_t count, std::int32_t maxPoints);
// The centre of a point read from (x, y) in a frame of width x height; y grows upwards.
PixelPoint VelocityCentre(float x, float y, std::int32_t width, std::int32_t height);
// The quantised (x, y) a centre writes; (0, 0) in an empty frame.
std::pair<float, float> VelocityValuesAt(PixelPoint centre, std::int32_t width, std::int32_t height);
// The centres of `count` points from their pairs (x0, y0, x1, y1, ...): a count above the whole pairs is
// limited to them; sorted by x as the editor inserts them, then each held between its neighbours.
std::vector<PixelPoint> VelocityPointCentres(const std::vector<float>& pairValues, std::int32_t count,
                                             const CurveFrame& frame);

} // namespace Velquin::JuceVelquinLib
