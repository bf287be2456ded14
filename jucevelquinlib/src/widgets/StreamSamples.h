#pragma once
// What the scopes and the stream tracer share of a feedback stream: the stream a parameter names (the
// address in the first 8 bytes of its data block) and the curve they draw between its samples.
// Thread: any (they only read what they are given).
#include "basictools/IFeedbackStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Velquin::JuceVelquinLib::StreamSamples {

// Null for a block shorter than an address or holding a null one.
inline IFeedbackStream* ReadAddress(const void* data, std::size_t size)
{
    std::uint64_t bits = 0;
    if (data == nullptr || size < sizeof(bits))
        return nullptr;
    std::memcpy(&bits, data, sizeof(bits));
    return reinterpret_cast<IFeedbackStream*>(static_cast<std::uintptr_t>(bits));
}

// The value at t (0 .. 1) between y1 and y2, from them and their neighbours y0 and y3: a smooth curve
// through the samples (a polynomial of degree 5), for drawing more columns than there are samples.
inline float Interpolate(float y0, float y1, float y2, float y3, float t)
{
    const float a = y2 - y1;
    const float e = y3 - y0;
    return y1 + t * ((y2 - y0) * 0.5f +
                     t * ((y0 + y2) * 0.5f - y1 +
                          t * (a * 4.5f - e * 1.5f + t * (e * 2.5f - a * 7.5f + t * (a * 3.0f + y0 - y3)))));
}

} // namespace Velquin::JuceVelquinLib::StreamSamples
