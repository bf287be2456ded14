/*
 * Implements the curves behind Mapping as stateless calculations on parameters fixed at
 * construction. The shared formulas are templates, so the float methods and their precise double
 * forms run the same body, and the constructors refuse parameters that would break those formulas.
 * ApplyToBlock runs a vector form on groups of four where one exists, then finishes the remaining
 * values with the scalar Apply. A vector form repeats its scalar formula by hand, so a change to
 * one has to be made in the other too, or results would depend on a value's place in the block.
 */
#include "basictools/math/mapping/PotardMapping.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/SimdMath.h"

#include <cmath>
#include <string>

namespace Velquin {
namespace MappingTools {

namespace {

// Positive finite orders only: x^p with p <= 0 divides by zero at x = 0 (and 1/p at p = 0).
void RequirePositiveOrder(const char* curve, float order)
{
    if (!(order > 0.0f) || !std::isfinite(order))
        VTHROW(std::string(curve) + ": the order must be a finite number above 0 (got " + FormatNumber(order) + ")");
}

// Checks the two numbers separately and not that they belong together: the curve ends at 1 only if
// the caller passes s = 1 / (e^k - 1). A k of 0 would also make the inverse divide by 0.
void RequireExpParameters(const char* curve, float k, float s)
{
    if (k == 0.0f || !std::isfinite(k) || !std::isfinite(s))
        VTHROW(std::string(curve) + ": the order must be finite and not 0, as s = 1 / (e^order - 1) (got order " +
               FormatNumber(k) + ", s " + FormatNumber(s) + ")");
}

// Runs the scalar curve over values [from, count): the whole block of the scalar-only curves, and the
// tail after the last group of four of the others.
template <typename Curve>
void ApplyEach(const Curve& curve, float* values, std::uint32_t from, std::uint32_t count)
{
    // The qualified name calls the Apply of this very class directly, with no virtual dispatch per
    // value.
    for (std::uint32_t i = from; i < count; ++i)
        values[i] = curve.Curve::Apply(values[i]);
}

#if VELQUIN_MAPPING_SIMD
// Runs op on every whole group of four and answers the index of the first value left over.
template <typename Op>
std::uint32_t ForEachGroupOfFour(float* values, std::uint32_t count, Op op)
{
    // For 10 values the groups start at 0 and 4 and the answer is 8, so ApplyEach takes the values
    // 8 and 9. The loads and stores are the unaligned kind, so the block may start at any float.
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, op(_mm_loadu_ps(values + i)));
    return i;
}
#else
// Without vector support no group is done and op is never called; the answer 0 makes ApplyEach run
// over the whole block.
template <typename Op>
std::uint32_t ForEachGroupOfFour(float*, std::uint32_t, Op)
{
    return 0;
}
#endif

// The scalar formulas, one body for the float curve and its double form (`ApplyPrecise`, `InvertPrecise`).
template <typename T>
T PolynomialCurve(T x, T p)
{
    // Raising to 1/p undoes raising to p, so the same function serves as its own inverse: 0.5 with
    // p = 2 gives 0.25, and 0.25 with 1/2 gives 0.5.
    return std::pow(x, p);
}

// The power curve turned by half a turn: 0.5 with p = 2 gives 1 - 0.25 = 0.75. It too is undone by
// passing 1/p, as 1 - sqrt(0.25) is 0.5 again.
template <typename T>
T InvPolynomialCurve(T x, T p)
{
    return T(1) - std::pow(T(1) - x, p);
}

template <typename T>
T ExponentialCurve(T x, T k, T s)
{
    // Subtracting 1 puts the start at 0, and s scales the end: at x = 1 the bracket is e^k - 1,
    // which the matching s turns into 1.
    return (std::exp(k * x) - T(1)) * s;
}

// Solves y = (e^(kx) - 1) * s for x by undoing the steps in reverse order.
template <typename T>
T ExponentialCurveInverse(T y, T k, T s)
{
    return std::log(y / s + T(1)) / k;
}

// Two exponential halves mirrored around the point (0.5, 0.5). The exponent uses the distance from
// the middle, 2x - 1 above and 1 - 2x below, so f(1 - x) = 1 - f(x). At x = 0.5 the distance is 0
// and the lower branch gives exactly 0.5.
template <typename T>
T BipolarExpCurve(T x, T k, T s)
{
    if (x > T(0.5))
        return ((std::exp((T(2) * x - T(1)) * k) - T(1)) * s + T(1)) / T(2);
    return (T(1) - (std::exp((T(1) - T(2) * x) * k) - T(1)) * s) / T(2);
}

// The curve passes through 0.5 at the middle, so with a matching s comparing y with 0.5 finds the
// half that produced it.
template <typename T>
T BipolarExpCurveInverse(T y, T k, T s)
{
    if (y > T(0.5))
        return (std::log((T(2) * y - T(1)) / s + T(1)) / k + T(1)) / T(2);
    return (T(1) - std::log((T(1) - T(2) * y) / s + T(1)) / k) / T(2);
}

// Raises the distance from the middle to p and puts its sign back afterwards, because pow of a
// negative base with a fractional exponent is NaN. With p = 2, x = 0.75 gives d = 0.5 and 0.5 +
// 0.5 * 0.25 = 0.625.
template <typename T>
T BipolarPolynomialCurve(T x, T p)
{
    const T d = T(2) * x - T(1);
    const T sign = d > T(0) ? T(1) : (d < T(0) ? T(-1) : T(0));
    return T(0.5) + T(0.5) * sign * std::pow(std::fabs(d), p);
}

// Each branch keeps the base of the root at 0 or above for y in [0, 1]. With p = 2, 0.625 gives
// (sqrt(0.25) + 1) / 2 = 0.75.
template <typename T>
T BipolarPolynomialCurveInverse(T y, T p)
{
    if (y > T(0.5))
        return (std::pow(T(2) * y - T(1), T(1) / p) + T(1)) / T(2);
    return T(0.5) - std::pow(T(1) - T(2) * y, T(1) / p) / T(2);
}

// A power curve from 0 up to c, and its half-turn from c up to 1. Each part maps onto itself, so
// passing 1/p gives the inverse. With c = 0.25 and p = 2, x = 0.125 gives 0.25 * 0.25 = 0.0625,
// and x = 0.625 gives 0.75 * 0.75 + 0.25 = 0.8125. The divisions need c strictly between 0 and 1.
template <typename T>
T VariableCenterPow(T x, T p, T c)
{
    if (x > c)
        return (T(1) - std::pow(T(1) - (x - c) / (T(1) - c), p)) * (T(1) - c) + c;
    return std::pow(x / c, p) * c;
}

// Runs from 1/p at 0 through 1 in the middle to p at 1, so its results are not confined to 0..1.
// Positions at equal distance from the middle give reciprocal values: with p = 4, 0.25 gives 1 /
// 2.5 = 0.4 and 0.75 gives 2.5.
template <typename T>
T HarmonicCurve(T x, T p)
{
    if (x < T(0.5))
        return T(1) / (T(2) * x * (T(1) - p) + p);
    if (x == T(0.5))
        return T(1);
    return (T(2) * x - T(1)) * (p - T(1)) + T(1);
}

template <typename T>
T HarmonicCurveInverse(T y, T p)
{
    // Order 1 is the constant curve 1: every value stands for the middle.
    if (y == T(1) || p == T(1))
        return T(0.5);
    // The lower half covers the values between 1/p and 1: below 1 for p > 1, above 1 for p < 1.
    if ((y < T(1)) == (p > T(1)))
        return (T(1) / y - p) * T(0.5) / (T(1) - p);
    // With p = 4, the value 2.5 gives 1.5 * 0.5 / 3 + 0.5 = 0.75, and 0.4 takes the branch above
    // to -1.5 * 0.5 / -3 = 0.25.
    return (y - T(1)) * T(0.5) / (p - T(1)) + T(0.5);
}

template <typename T>
T PiecewiseLinearCurve(T x, T p)
{
    if (x >= T(0.75))
        return (x - T(0.75)) * T(4) * (T(1) - p) + p;
    return x * (T(4) / T(3)) * p;
}

// Picks the line by comparing y with the height p of the corner, where both lines give 0.75. For p
// above 1 the curve peaks at the corner and falls back to 1, and a value below p is then answered
// from the rising line.
template <typename T>
T PiecewiseLinearCurveInverse(T y, T p)
{
    T position = T(0);
    if (y >= p)
        position = (y - p) / (T(1) - p) * T(0.25) + T(0.75);
    else
        position = y / p * T(0.75);
    // Values beyond the curve's ends extend the lines past 0 or 1; with p = 0.5, y = 2 would give
    // 1.5.
    return position < T(0) ? T(0) : (position > T(1) ? T(1) : position);
}

} // namespace

// --- Linear

void LinearPotardMapping::ApplyToBlock(float*, std::uint32_t) const {}

// --- Reverse

float ReversePotardMapping::Apply(float position) const
{
    return 1.0f - position;
}

// Reversing twice restores the input, so the inverse is the same subtraction.
float ReversePotardMapping::Invert(float curveValue) const
{
    return 1.0f - curveValue;
}

void ReversePotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    // The auto parameter lets the lambda compile without the vector type; in that build its body
    // is never run.
    std::uint32_t done = ForEachGroupOfFour(values, count, [](auto x) {
#if VELQUIN_MAPPING_SIMD
        return _mm_sub_ps(_mm_set1_ps(1.0f), x);
#else
        return x;
#endif
    });
    ApplyEach(*this, values, done, count);
}

// --- Polynomial

PolynomialPotardMapping::PolynomialPotardMapping(float order)
    : mOrder(order)
{
    RequirePositiveOrder("PolynomialPotardMapping", order);
}

float PolynomialPotardMapping::Apply(float position) const
{
    return PolynomialCurve(position, mOrder);
}

float PolynomialPotardMapping::Invert(float curveValue) const
{
    // The reciprocal exponent is finite and above 0 for ordinary orders because the constructor
    // refused 0 and negative ones.
    return PolynomialCurve(curveValue, 1.0f / mOrder);
}

double PolynomialPotardMapping::ApplyPrecise(double position) const
{
    return PolynomialCurve(position, static_cast<double>(mOrder));
}

// The reciprocal is taken in double: for order 3, a float 1/3 would carry its rounding into the
// exponent.
double PolynomialPotardMapping::InvertPrecise(double curveValue) const
{
    return PolynomialCurve(curveValue, 1.0 / mOrder);
}

void PolynomialPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 p = _mm_set1_ps(mOrder);
    done = ForEachGroupOfFour(values, count, [p](__m128 x) { return Simd::Pow(x, p); });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Inverse polynomial

InvPolynomialPotardMapping::InvPolynomialPotardMapping(float order)
    : mOrder(order)
{
    RequirePositiveOrder("InvPolynomialPotardMapping", order);
}

float InvPolynomialPotardMapping::Apply(float position) const
{
    return InvPolynomialCurve(position, mOrder);
}

float InvPolynomialPotardMapping::Invert(float curveValue) const
{
    return InvPolynomialCurve(curveValue, 1.0f / mOrder);
}

double InvPolynomialPotardMapping::ApplyPrecise(double position) const
{
    return InvPolynomialCurve(position, static_cast<double>(mOrder));
}

double InvPolynomialPotardMapping::InvertPrecise(double curveValue) const
{
    return InvPolynomialCurve(curveValue, 1.0 / mOrder);
}

void InvPolynomialPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 p = _mm_set1_ps(mOrder);
    const __m128 one = _mm_set1_ps(1.0f);
    // Forms 1 - x before the power and subtracts the power from 1 after it, the same order of
    // steps as InvPolynomialCurve.
    done = ForEachGroupOfFour(values, count,
                              [p, one](__m128 x) { return _mm_sub_ps(one, Simd::Pow(_mm_sub_ps(one, x), p)); });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Exponential

ExponentialPotardMapping::ExponentialPotardMapping(float k, float s)
    : mK(k)
    , mS(s)
{
    RequireExpParameters("ExponentialPotardMapping", k, s);
}

float ExponentialPotardMapping::Apply(float position) const
{
    return ExponentialCurve(position, mK, mS);
}

float ExponentialPotardMapping::Invert(float curveValue) const
{
    return ExponentialCurveInverse(curveValue, mK, mS);
}

double ExponentialPotardMapping::ApplyPrecise(double position) const
{
    return ExponentialCurve(position, static_cast<double>(mK), static_cast<double>(mS));
}

double ExponentialPotardMapping::InvertPrecise(double curveValue) const
{
    return ExponentialCurveInverse(curveValue, static_cast<double>(mK), static_cast<double>(mS));
}

void ExponentialPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 k = _mm_set1_ps(mK);
    const __m128 s = _mm_set1_ps(mS);
    const __m128 one = _mm_set1_ps(1.0f);
    done = ForEachGroupOfFour(values, count, [k, s, one](__m128 x) {
        // Multiplies by k before Exp and by s after the subtraction, matching ExponentialCurve;
        // exchanging the two would change both the shape and the end value.
        return _mm_mul_ps(_mm_sub_ps(Simd::Exp(_mm_mul_ps(k, x)), one), s);
    });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Bipolar exponential

BipolarExpPotardMapping::BipolarExpPotardMapping(float k, float s)
    : mK(k)
    , mS(s)
{
    RequireExpParameters("BipolarExpPotardMapping", k, s);
}

float BipolarExpPotardMapping::Apply(float position) const
{
    return BipolarExpCurve(position, mK, mS);
}

float BipolarExpPotardMapping::Invert(float curveValue) const
{
    return BipolarExpCurveInverse(curveValue, mK, mS);
}

double BipolarExpPotardMapping::ApplyPrecise(double position) const
{
    return BipolarExpCurve(position, static_cast<double>(mK), static_cast<double>(mS));
}

double BipolarExpPotardMapping::InvertPrecise(double curveValue) const
{
    return BipolarExpCurveInverse(curveValue, static_cast<double>(mK), static_cast<double>(mS));
}

void BipolarExpPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 k = _mm_set1_ps(mK);
    const __m128 s = _mm_set1_ps(mS);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    done = ForEachGroupOfFour(values, count, [=](__m128 x) {
        // All four values go through both halves' arithmetic, and this mask picks the result for
        // each. It uses the same strict comparison as BipolarExpCurve, so 0.5 counts as lower here
        // too.
        const __m128 upper = _mm_cmpgt_ps(x, half);
        const __m128 d = _mm_sub_ps(_mm_mul_ps(two, x), one); // 2x - 1
        // Negating d below the middle gives 1 - 2x, so a single Exp call serves both halves with
        // an exponent based on a distance of 0 or more.
        const __m128 distance = Simd::Select(upper, d, _mm_sub_ps(_mm_setzero_ps(), d));
        const __m128 t = _mm_mul_ps(_mm_sub_ps(Simd::Exp(_mm_mul_ps(distance, k)), one), s);
        return _mm_div_ps(Simd::Select(upper, _mm_add_ps(t, one), _mm_sub_ps(one, t)), two);
    });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Bipolar polynomial

BipolarPolynomialPotardMapping::BipolarPolynomialPotardMapping(float order)
    : mOrder(order)
{
    RequirePositiveOrder("BipolarPolynomialPotardMapping", order);
}

float BipolarPolynomialPotardMapping::Apply(float position) const
{
    return BipolarPolynomialCurve(position, mOrder);
}

float BipolarPolynomialPotardMapping::Invert(float curveValue) const
{
    return BipolarPolynomialCurveInverse(curveValue, mOrder);
}

double BipolarPolynomialPotardMapping::ApplyPrecise(double position) const
{
    return BipolarPolynomialCurve(position, static_cast<double>(mOrder));
}

double BipolarPolynomialPotardMapping::InvertPrecise(double curveValue) const
{
    return BipolarPolynomialCurveInverse(curveValue, static_cast<double>(mOrder));
}

void BipolarPolynomialPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    ApplyEach(*this, values, 0, count);
}

// --- Bipolar power curve with a variable centre

BipolarVariableCenterInvPowPotardMapping::BipolarVariableCenterInvPowPotardMapping(float order, float centre)
    : mOrder(order)
    , mCentre(centre)
{
    RequirePositiveOrder("BipolarVariableCenterInvPowPotardMapping", order);
    // The negated test also refuses NaN. At a centre of 0 or 1 one part of the curve would have no
    // width.
    if (!(centre > 0.0f && centre < 1.0f))
        VTHROW("BipolarVariableCenterInvPowPotardMapping: the centre must lie strictly between 0 and 1, as the "
               "curve divides by c and by 1 - c (got " +
               FormatNumber(centre) + ")");
}

float BipolarVariableCenterInvPowPotardMapping::Apply(float position) const
{
    return VariableCenterPow(position, mOrder, mCentre);
}

float BipolarVariableCenterInvPowPotardMapping::Invert(float curveValue) const
{
    // The centre stays as it is and only the exponent is inverted, since the curve maps c to c.
    return VariableCenterPow(curveValue, 1.0f / mOrder, mCentre);
}

double BipolarVariableCenterInvPowPotardMapping::ApplyPrecise(double position) const
{
    return VariableCenterPow(position, static_cast<double>(mOrder), static_cast<double>(mCentre));
}

double BipolarVariableCenterInvPowPotardMapping::InvertPrecise(double curveValue) const
{
    return VariableCenterPow(curveValue, 1.0 / mOrder, static_cast<double>(mCentre));
}

void BipolarVariableCenterInvPowPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 p = _mm_set1_ps(mOrder);
    const __m128 c = _mm_set1_ps(mCentre);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 oneMinusC = _mm_sub_ps(one, c);
    done = ForEachGroupOfFour(values, count, [=](__m128 x) {
        const __m128 upper = _mm_cmpgt_ps(x, c);
        const __m128 upperBase = _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(x, c), oneMinusC));
        const __m128 lowerBase = _mm_div_ps(x, c);
        // Choosing the base before the power means one Pow call for both parts; the part is chosen
        // again below to shift and scale the result.
        const __m128 pw = Simd::Pow(Simd::Select(upper, upperBase, lowerBase), p);
        const __m128 upperValue = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, pw), oneMinusC), c);
        return Simd::Select(upper, upperValue, _mm_mul_ps(pw, c));
    });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Harmonic

HarmonicMapping::HarmonicMapping(float order)
    : mOrder(order)
{
    // 2x(1 - p) + p crosses 0 below the middle when p <= 0.
    RequirePositiveOrder("HarmonicMapping", order);
}

float HarmonicMapping::Apply(float position) const
{
    return HarmonicCurve(position, mOrder);
}

float HarmonicMapping::Invert(float curveValue) const
{
    return HarmonicCurveInverse(curveValue, mOrder);
}

double HarmonicMapping::ApplyPrecise(double position) const
{
    return HarmonicCurve(position, static_cast<double>(mOrder));
}

double HarmonicMapping::InvertPrecise(double curveValue) const
{
    return HarmonicCurveInverse(curveValue, static_cast<double>(mOrder));
}

void HarmonicMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    std::uint32_t done = 0;
#if VELQUIN_MAPPING_SIMD
    const __m128 p = _mm_set1_ps(mOrder);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    done = ForEachGroupOfFour(values, count, [=](__m128 x) {
        // The lower piece only sees positions up to the middle, where its divisor stays above 0.
        const __m128 lowX = _mm_min_ps(x, half);
        const __m128 lower =
            _mm_div_ps(one, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(two, lowX), _mm_sub_ps(one, p)), p));
        // Computed for every lane, the lower ones included, and dropped by the selection where x
        // is below the middle.
        const __m128 upper = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(two, x), one), _mm_sub_ps(p, one)), one);
        const __m128 result = Simd::Select(_mm_cmplt_ps(x, half), lower, upper);
        return Simd::Select(_mm_cmpeq_ps(x, half), one, result);
    });
#endif
    ApplyEach(*this, values, done, count);
}

// --- Piecewise linear

PiecewiseLinearPotardMapping::PiecewiseLinearPotardMapping(float order)
    : mOrder(order)
{
    if (order == 0.0f || order == 1.0f || !std::isfinite(order))
        VTHROW("PiecewiseLinearPotardMapping: the order must be finite and neither 0 nor 1, as the inverse divides "
               "by p and by 1 - p (got " +
               FormatNumber(order) + ")");
}

float PiecewiseLinearPotardMapping::Apply(float position) const
{
    return PiecewiseLinearCurve(position, mOrder);
}

float PiecewiseLinearPotardMapping::Invert(float curveValue) const
{
    return PiecewiseLinearCurveInverse(curveValue, mOrder);
}

double PiecewiseLinearPotardMapping::ApplyPrecise(double position) const
{
    return PiecewiseLinearCurve(position, static_cast<double>(mOrder));
}

double PiecewiseLinearPotardMapping::InvertPrecise(double curveValue) const
{
    return PiecewiseLinearCurveInverse(curveValue, static_cast<double>(mOrder));
}

void PiecewiseLinearPotardMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    ApplyEach(*this, values, 0, count);
}

// --- Semitones to frequency

SemiToneToFreqMapping::SemiToneToFreqMapping(float baseFrequency, float nbSemitones)
    : mF0(baseFrequency)
    , mSpan(nbSemitones - 1.0f)
    , mInvTwelve(1.0f / 12.0f)
    , mInvF0(0.0f)
    , mInvSpan(0.0f)
{
    if (baseFrequency == 0.0f || !std::isfinite(baseFrequency))
        VTHROW("SemiToneToFreqMapping: the base frequency must be finite and not 0 (got " +
               FormatNumber(baseFrequency) + ")");
    if (mSpan == 0.0f || !std::isfinite(mSpan))
        VTHROW("SemiToneToFreqMapping: the number of semitones must be finite and not 1 (got " +
               FormatNumber(nbSemitones) + ")");
    // Taken after the checks above, which rule out a division by 0.
    mInvF0 = 1.0f / mF0;
    mInvSpan = 1.0f / mSpan;
}

// position * mSpan is the distance from mF0 in semitones, and 12 of them double the frequency.
// With a base of 440 and 25 semitones the span is 24, so 0 gives 440, 0.5 gives 880 and 1 gives
// 1760. The result is a frequency, not a 0..1 fraction.
float SemiToneToFreqMapping::Apply(float position) const
{
    return mF0 * std::exp2(position * mSpan * mInvTwelve);
}

// Turns the ratio to the base into octaves, then into a share of the span: 880 over 440 is 1
// octave, and 12 / 24 * 1 = 0.5. The value must have the same sign as the base, or the logarithm
// has no finite result.
float SemiToneToFreqMapping::Invert(float curveValue) const
{
    return 12.0f * mInvSpan * std::log2(curveValue * mInvF0);
}

// Divides by 12 in double instead of using mInvTwelve, whose float rounding would grow with the
// exponent. InvertPrecise avoids the stored reciprocals for the same reason.
double SemiToneToFreqMapping::ApplyPrecise(double position) const
{
    return mF0 * std::exp2(position * mSpan / 12.0);
}

double SemiToneToFreqMapping::InvertPrecise(double curveValue) const
{
    return 12.0 / mSpan * std::log2(curveValue / mF0);
}

void SemiToneToFreqMapping::ApplyToBlock(float* values, std::uint32_t count) const
{
    ApplyEach(*this, values, 0, count);
}

} // namespace MappingTools
} // namespace Velquin
