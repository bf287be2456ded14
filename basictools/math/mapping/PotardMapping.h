#pragma once
// The analytic curves. Their parameters are checked when a curve is built: a parameter that would
// make a curve divide by zero (or that is not finite) is refused with a CException.
// Thread: any (immutable after construction).
#include "basictools/math/mapping/IPotardMapping.h"

namespace Velquin {
namespace MappingTools {

// x
class LinearPotardMapping final : public IPotardMapping
{
public:
    float Apply(float position) const override { return position; }
    float Invert(float curveValue) const override { return curveValue; }
    double ApplyPrecise(double position) const override { return position; }
    double InvertPrecise(double curveValue) const override { return curveValue; }
    void ApplyToBlock(float* values, std::uint32_t count) const override;
};

// 1 - x
class ReversePotardMapping final : public IPotardMapping
{
public:
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override { return 1.0 - position; }
    double InvertPrecise(double curveValue) const override { return 1.0 - curveValue; }
    void ApplyToBlock(float* values, std::uint32_t count) const override;
};

// x^p, p > 0
class PolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float order);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
    float GetOrder() const { return mOrder; }

private:
    float mOrder;
};

// 1 - (1 - x)^p, p > 0
class InvPolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float order);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;

private:
    float mOrder;
};

// (e^(k x) - 1) s with s = 1 / (e^k - 1); k = 0 is refused.
class ExponentialPotardMapping final : public IPotardMapping
{
public:
    ExponentialPotardMapping(float k, float s);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
    float GetK() const { return mK; }
    float GetS() const { return mS; }

private:
    float mK;
    float mS;
};

// The exponential curve mirrored about the centre (0.5, 0.5).
class BipolarExpPotardMapping final : public IPotardMapping
{
public:
    BipolarExpPotardMapping(float k, float s);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;

private:
    float mK;
    float mS;
};

// 0.5 + 0.5 sign(2x - 1) |2x - 1|^p, p > 0
class BipolarPolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float order);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;

private:
    float mOrder;
};

// A power curve below the centre c and an inverse power curve above it; p > 0, 0 < c < 1.
class BipolarVariableCenterInvPowPotardMapping final : public IPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float order, float centre);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
    float GetCentre() const { return mCentre; }

private:
    float mOrder;
    float mCentre;
};

// Plain values from 1/p at position 0 through 1 at the middle to p at position 1; p > 0.
class HarmonicMapping final : public IPotardMapping
{
public:
    explicit HarmonicMapping(float order);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
    bool GivesPlainValues() const override { return true; }

private:
    float mOrder;
};

// Two straight pieces meeting at (0.75, p); 0 < p < 1 (p = 0 and p = 1 are refused).
class PiecewiseLinearPotardMapping final : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float order);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;

private:
    float mOrder;
};

// Plain frequencies f0 * 2^(x (n - 1) / 12): n semitones from f0; f0 = 0 and n = 1 are refused.
class SemiToneToFreqMapping final : public IPotardMapping
{
public:
    SemiToneToFreqMapping(float baseFrequency, float nbSemitones);
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    double ApplyPrecise(double position) const override;
    double InvertPrecise(double curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
    bool GivesPlainValues() const override { return true; }

private:
    float mF0;
    float mSpan;        // n - 1
    float mInvTwelve;   // 1 / 12
    float mInvF0;       // 1 / f0
    float mInvSpan;     // 1 / (n - 1)
};

} // namespace MappingTools
} // namespace Velquin
