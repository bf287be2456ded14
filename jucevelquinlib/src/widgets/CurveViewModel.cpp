/*
 * Does the curve view's arithmetic on plain numbers and vectors. Index and pixel functions limit
 * their input before converting it to an integer, because converting NaN or a float outside the
 * integer's range is undefined. BuildRemanenceTrails reads raw history blocks through Entry and
 * returns dots and strokes as curve indices, while UpdateTrackingAges carries a caller-owned state
 * from one value to the next.
 */
#include "jucevelquinlib/src/widgets/CurveViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

std::int32_t CurveQuantizationSteps(std::int32_t index)
{
    static constexpr std::int32_t kSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
    return index >= 0 && index < 8 ? kSteps[index] : 0;
}

std::int32_t CurveQuantizedIndex(std::int32_t i, std::int32_t steps)
{
    // 16 steps give d = 3, so index 7 falls in run 7 / 3 = 2 and shows index 6. Steps of 0 give d
    // = 1, which leaves the index as it is.
    const float d = steps > 0 ? 48.0f / static_cast<float>(steps) : 1.0f;
    const auto g = std::max(1, static_cast<std::int32_t>(d));
    return static_cast<std::int32_t>(static_cast<float>(i / g) * d);
}

std::int32_t CurveIndexOf(float x, float halfRange)
{
    const float limited = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    return static_cast<std::int32_t>(std::round((limited + 1.0f) * std::max(0.0f, halfRange)));
}

std::int32_t CurveValueToY(float value, float height)
{
    // Limiting to -1..1 gives the same pixels as the plain formula and keeps the conversion defined.
    const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    // At height 100 the value 0.5 gives y = 25, and -1 gives 100, the height itself.
    const auto y = static_cast<std::int32_t>((1.0f - v) * height * 0.5f);
    return std::min(y < 1 ? 0 : y, static_cast<std::int32_t>(height));
}

namespace {

// Entry `index` as a curve index, or -2 when it is none (past the block, not finite, out of 0..n - 1).
// -1 passes: it marks an inactive history.
std::int32_t Entry(const void* data, std::size_t size, std::size_t index, std::int32_t n)
{
    // Compares whole floats, so a cut-off last entry is not read and no multiplication can
    // overflow.
    if (index >= size / sizeof(float))
        return -2;
    float value = 0.0f;
    std::memcpy(&value, static_cast<const unsigned char*>(data) + index * sizeof(float), sizeof(float));
    // Written as a negated range so that NaN fails it too. It must come before the cast, which is
    // then defined; -1.5 passes and becomes -1.
    if (!(value > -2.0f && value < static_cast<float>(n)))
        return -2;
    return static_cast<std::int32_t>(value);
}

} // namespace

RemanenceTrails BuildRemanenceTrails(const void* data, std::size_t size, std::int32_t depth, std::int32_t n)
{
    RemanenceTrails trails;
    if (data == nullptr || depth <= 0 || n <= 0)
        return trails;
    const auto R = static_cast<std::size_t>(depth);
    for (std::size_t j = 0; j < static_cast<std::size_t>(kRemanenceHistories); ++j)
    {
        std::int32_t k = Entry(data, size, j * R, n);
        // A newest entry of 0 counts as inactive just like -1, so such a history gives no dot and
        // no strokes.
        if (k == 0 || k == -1)
            continue;
        if (k < 0)
        {
            ++trails.rejected;
            continue;
        }
        trails.dots.push_back(k);
        // Entries 10, 8, 12, 11 give the dot 10, stroke 1 from 10 to 8, nothing for the step up to
        // 12, and stroke 3 from 12 to 11.
        for (std::size_t l = 1; l < R; ++l)
        {
            const std::int32_t t = Entry(data, size, j * R + l, n);
            // Here -1 ends the trail too and counts as rejected; strokes found before it are kept.
            if (t < 0)
            {
                ++trails.rejected;
                break;
            }
            // A step forwards starts the trail afresh: nothing is drawn for it.
            if (k >= t)
                trails.strokes.push_back({static_cast<std::int32_t>(l), k, t});
            k = t;
        }
    }
    return trails;
}

void UpdateTrackingAges(TrackingState& state, float value, float halfRange)
{
    std::vector<std::int32_t>& ages = state.ages;
    for (std::int32_t& age : ages)
        age = std::min(age + 1, kTrackingMaxAge);
    if (ages.empty() || !std::isfinite(value))
        return;
    const auto n = static_cast<std::int32_t>(ages.size());
    std::int32_t direction = 0;
    float p = value;
    // 100.25 means forwards at 0.25, and -99.5 means backwards at 0.5.
    if (value > 50.0f)
    {
        direction = 1;
        p = value - 100.0f;
    }
    else if (value < -50.0f)
    {
        direction = -1;
        p = value + 100.0f;
    }
    const std::int32_t m = std::clamp(CurveIndexOf(p, halfRange), 0, n - 1);
    const std::int32_t o = std::clamp(state.position, 0, n - 1);
    state.direction = direction;
    // A range with from > to does nothing, which the wraps below need when a move ends or starts
    // at index 0.
    auto zero = [&ages](std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i <= to; ++i)
            ages[static_cast<std::size_t>(i)] = 0;
    };
    if (direction == 0)
        zero(0, n - 1);
    else if (m == o)
        zero(o, o);
    else if (direction == 1 && o < m)
        zero(o, m);
    else if (direction == 1)
    {
        // With 10 ages a forward move from 8 to 2 zeroes 8..9 and 0..1.
        zero(o, n - 1);
        zero(0, m - 1);
    }
    else if (o > m)
        zero(m, o);
    else
    {
        zero(0, o - 1);
        zero(m, n - 1);
    }
    state.position = m;
}

} // namespace Velquin::JuceVelquinLib
