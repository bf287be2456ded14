#pragma once
// The arithmetic of the curve view and editor, free of JUCE so that it can be fuzzed: the quantisation
// steps, the index of a position, the remanence trails read from the engine's position histories, and the
// ages the tracking position leaves behind. Engine output is checked here: a history entry that is no
// index of the curve (or a block shorter than its depth says) ends that history.
// Thread: any (no state).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin::JuceVelquinLib {

inline constexpr std::int32_t kRemanenceHistories = 32;
inline constexpr std::int32_t kTrackingMaxAge = 100;

// Steps of a "Quantization" index: 0 -> 0, 1 -> 16, 2 -> 12, 3 -> 8, 4 -> 6, 5 -> 4, 6 -> 3, 7 -> 2, else 0.
std::int32_t CurveQuantizationSteps(std::int32_t index);
// The index whose value index i shows with s steps: the curve is held flat over runs of 48 / s indices.
std::int32_t CurveQuantizedIndex(std::int32_t i, std::int32_t steps);
// The index of a position x in -1..1 (limited to it) on a curve of half range (n - 1) / 2.
std::int32_t CurveIndexOf(float x, float halfRange);
// The y pixel of a value on a curve of height H: 1 at the top edge, -1 at the lower one; NaN at mid-height.
std::int32_t CurveValueToY(float value, float height);

// A trail stretch of remanence path `path`: a line over the indices from `from` down to `to`.
struct RemanenceStroke
{
    std::int32_t path = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
};

struct RemanenceTrails
{
    std::vector<std::int32_t> dots;        // the newest index of each active history
    std::vector<RemanenceStroke> strokes;  // in history order
    std::int32_t rejected = 0;             // histories ended early by an entry that is no index
};

// The trails of 32 histories of `depth` float entries each (history j from entry j x depth, newest first)
// over a curve of n values. `data` holds `size` bytes, read unaligned; nothing beyond it is read.
RemanenceTrails BuildRemanenceTrails(const void* data, std::size_t size, std::int32_t depth, std::int32_t n);

struct TrackingState
{
    std::vector<std::int32_t> ages; // one per index, 0..100
    std::int32_t direction = 0;
    std::int32_t position = 0;
};

// One tracking value: above 50 moving forward at v - 100, below -50 backwards at v + 100, else stopped at
// v. Every age grows by one, then the ages the position passed since the last value become 0 (a move past
// the end wraps). A non-finite value changes nothing but the ages.
void UpdateTrackingAges(TrackingState& state, float value, float halfRange);

} // namespace Velquin::JuceVelquinLib
