#pragma once
// The discrete position of a normalised value among `count` values: int(count * x) clamped to
// [0, count - 1]; 0 for no count or a value that is not a number. Thread: any.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

inline int32_t DiscreteIndex(size_t count, float x)
{
    if (count == 0 || !std::isfinite(x))
        return 0;
    const double scaled = static_cast<double>(count) * x;
    if (scaled <= 0.0)
        return 0;
    return static_cast<int32_t>(std::min(static_cast<double>(count - 1), std::floor(scaled)));
}

} // namespace WrapperLib
} // namespace Velquin
