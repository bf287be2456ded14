#pragma once
// A 1/x curve between lo and hi, normalised: 1 at position 0, 0 at position 1.
// Thread: any.
#include "basictools/math/mapping/IPotardMapping.h"

namespace Velquin {
namespace MappingTools {

class InversePotardMapping final : public IPotardMapping
{
public:
    // lo and hi must have the same sign (neither 0) and lo < hi; otherwise CException.
    InversePotardMapping(float lo, float hi);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;

private:
    float mLo;
    float mInvHi;
    float mHi;
    float mInvLo;
};

} // namespace MappingTools
} // namespace Velquin
