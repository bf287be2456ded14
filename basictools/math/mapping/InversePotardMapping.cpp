/*
 * Moves linearly between the reciprocals of the two bounds, takes the reciprocal of that point and
 * scales it to 0..1. Invert is the same formula with the bounds and their reciprocals exchanged.
 * With lo = 1 and hi = 4, position 0.5 gives 1 / 0.625 = 1.6 and so 0.2, which Invert turns back
 * into 0.5.
 */
#include "basictools/math/mapping/InversePotardMapping.h"

#include "basictools/CException.h"

namespace Velquin {
namespace MappingTools {

InversePotardMapping::InversePotardMapping(float lo, float hi)
    : mLo(lo)
    , mInvHi(0.0f)
    , mHi(hi)
    , mInvLo(0.0f)
{
    // Written as a negated condition so that NaN is refused too; the reciprocals below rely on
    // neither bound being 0.
    if (!((lo > 0.0f && hi > 0.0f) || (lo < 0.0f && hi < 0.0f)))
        VTHROW("Inverse Mapping range should not cross 0 value");
    if (!(lo < hi))
        VTHROW("Max value must be bigger than min value");
    mInvHi = 1.0f / hi;
    mInvLo = 1.0f / lo;
}

float InversePotardMapping::Apply(float position) const
{
    return (1.0f / ((mInvLo - mInvHi) * position + mInvHi) - mLo) / (mHi - mLo);
}

float InversePotardMapping::Invert(float curveValue) const
{
    return (1.0f / ((mHi - mLo) * curveValue + mLo) - mInvHi) / (mInvLo - mInvHi);
}

// Derives the reciprocals again in double, because the stored ones are already rounded to float.
double InversePotardMapping::ApplyPrecise(double position) const
{
    const double lo = mLo;
    const double hi = mHi;
    return (1.0 / ((1.0 / lo - 1.0 / hi) * position + 1.0 / hi) - lo) / (hi - lo);
}

double InversePotardMapping::InvertPrecise(double curveValue) const
{
    const double lo = mLo;
    const double hi = mHi;
    return (1.0 / ((hi - lo) * curveValue + lo) - 1.0 / hi) / (1.0 / lo - 1.0 / hi);
}

void InversePotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = Apply(values[i]);
}

} // namespace MappingTools
} // namespace Velquin
