#pragma once
// A curve between a normalised position in [0, 1] and a curve value. Curves are immutable and shared
// by every Mapping that names them.
// Thread: any, the audio thread included (no allocation, no lock).
#include <cstdint>

namespace Velquin {
namespace MappingTools {

class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;
    virtual float Apply(float position) const = 0;
    virtual float Invert(float curveValue) const = 0;
    // Applies the curve in place to count positions in [0, 1]; agrees with Apply within float rounding.
    virtual void ApplyToBlock(float* values, std::uint32_t count) const = 0;
    // True when Apply yields the plain value itself, which a Mapping then does not scale by its range.
    virtual bool GivesPlainValues() const { return false; }
    // Apply and Invert for values that are rounded only once, after a whole conversion. A curve without
    // a double form of its own answers its float one.
    virtual double ApplyPrecise(double position) const { return Apply(static_cast<float>(position)); }
    virtual double InvertPrecise(double curveValue) const { return Invert(static_cast<float>(curveValue)); }
};

} // namespace MappingTools
} // namespace Velquin
