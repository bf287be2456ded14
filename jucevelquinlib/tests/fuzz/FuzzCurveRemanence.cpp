// libFuzzer target: the curve view's trail building and tracking on arbitrary engine output. The curve size
// and the depth read at load come from the input's first bytes, the rest is the remanence block (its size
// need not match the depth); the same bytes then feed the tracking position as floats. Every dot and
// stretch stays on the curve, and nothing is read past the block.
#include "jucevelquinlib/src/widgets/CurveViewModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Velquin::JuceVelquinLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::int32_t n = data[0] | ((data[1] & 0x0F) << 8);
    const std::int32_t depth = data[2] % 65;
    // A copy of exactly the rest, so that a read past it is caught.
    const std::vector<std::uint8_t> block(data + 3, data + size);
    const RemanenceTrails trails = BuildRemanenceTrails(block.empty() ? nullptr : block.data(), block.size(), depth, n);
    if (trails.dots.size() > static_cast<std::size_t>(kRemanenceHistories))
        std::abort();
    for (const std::int32_t dot : trails.dots)
        if (dot < 1 || dot >= n)
            std::abort();
    for (const RemanenceStroke& s : trails.strokes)
        if (s.path < 1 || s.path >= depth || s.to < 0 || s.from < s.to || s.from >= n)
            std::abort();

    TrackingState state;
    state.ages.assign(static_cast<std::size_t>(n), 0);
    state.position = static_cast<std::int32_t>(data[2]) - 100;
    for (std::size_t offset = 0; offset + sizeof(float) <= block.size(); offset += sizeof(float))
    {
        float value = 0.0f;
        std::memcpy(&value, block.data() + offset, sizeof(float));
        UpdateTrackingAges(state, value, static_cast<float>(n - 1) * 0.5f);
        if (n > 0 && std::isfinite(value) && (state.position < 0 || state.position >= n))
            std::abort();
        for (const std::int32_t age : state.ages)
            if (age < 0 || age > kTrackingMaxAge)
                std::abort();
    }
    for (std::int32_t i = 0; i < n; ++i)
        if (const std::int32_t q = CurveQuantizedIndex(i, CurveQuantizationSteps(data[2] % 9)); q < 0 || q > i)
            std::abort();
    return 0;
}
