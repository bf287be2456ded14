/*
 * Turns a curve name into an index and evaluates the curve with that index at a progress value,
 * normally 0 to 1. The name table and the switch in ComputeEasing are tied only by position: entry
 * i of the table names case i, so both must change together. The bounce cases share one helper
 * that holds the four parabolas, and the other curves are closed formulas. There is no mutable
 * state, so calls may come in any order.
 */
#include "jucevelquinlib/src/actions/Easing.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

namespace {

// The index is the EasingType value, so "OutQuad" at position 2 selects case 2. Inserting or
// reordering names shifts the curves behind them. A list shorter than kEasingCount still compiles
// and leaves empty names at its end.
constexpr std::array<std::string_view, kEasingCount> kNames = {
    "Linear",          "InQuad",           "OutQuad",           "InOutQuad",           "InCubic",
    "OutCubic",        "InOutCubic",       "InQuart",           "OutQuart",            "InOutQuart",
    "InQuint",         "OutQuint",         "InOutQuint",        "SineEaseIn",          "SineEaseOut",
    "SineEaseInOut",   "CircularEaseIn",   "CircularEaseOut",   "CircularEaseInOut",   "ExponentialEaseIn",
    "ExponentialEaseOut", "ExponentialEaseInOut", "ElasticEaseIn", "ElasticEaseOut",   "ElasticEaseInOut",
    "BackEaseIn",      "BackEaseOut",      "BackEaseInOut",     "BounceEaseIn",        "BounceEaseOut",
    "BounceEaseInOut",
};

// Single precision throughout, with these constants as the curves were tuned with.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// 13 quarter turns, whose sine is 1. That makes the elastic curves end exactly on their target, up
// to rounding.
constexpr float kThirteenHalfPi = 20.420353f;
constexpr float kSixth = 0.16666667f;

float Pow2(float exponent)
{
    return std::pow(2.0f, exponent);
}

} // namespace

const std::array<std::string_view, kEasingCount>& GetEasingNames()
{
    return kNames;
}

EasingType GetEasingTypeFromName(const std::string& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<EasingType>(i);
    return kEasingLinear;
}

// Each parabola meets the next at height 1, so the curve has no jumps. At 4/11 the first gives
// 121/16 * 16/121 = 1 and the second gives 1.2 - 3.6 + 3.4 = 1. The last one also ends at 1 for x
// = 1.
float ComputeBounceEaseOut(float x)
{
    // The thresholds are compared in double precision; the coefficients are the exact fractions rounded
    // to float once.
    constexpr float a1 = 121.0f / 16.0f;
    constexpr float a2 = 363.0f / 40.0f, b2 = 99.0f / 10.0f, c2 = 17.0f / 5.0f;
    constexpr float a3 = 4356.0f / 361.0f, b3 = 35442.0f / 1805.0f, c3 = 16061.0f / 1805.0f;
    constexpr float a4 = 54.0f / 5.0f, b4 = 513.0f / 25.0f, c4 = 268.0f / 25.0f;
    const double p = x;
    if (p < 4.0 / 11.0)
        return a1 * x * x;
    if (p < 8.0 / 11.0)
        return a2 * x * x - b2 * x + c2;
    if (p < 0.9)
        return a3 * x * x - b3 * x + c3;
    return a4 * x * x - b4 * x + c4;
}

float ComputeEasing(float p, EasingType type)
{
    // The in-out curves scale the in curve into the first half and the out curve into the second,
    // meeting at 0.5. InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75.
    switch (type)
    {
    case 1: return p * p;
    case 2: return (2.0f - p) * p;
    case 3: return p < 0.5f ? 2.0f * p * p : (4.0f - 2.0f * p) * p - 1.0f;
    case 4: return p * p * p;
    case 5: { const float f = p - 1.0f; return f * f * f + 1.0f; }
    case 6:
    {
        if (p < 0.5f)
            return 4.0f * p * p * p;
        const float f = 2.0f * p - 2.0f;
        return 0.5f * f * f * f + 1.0f;
    }
    case 7: return p * p * p * p;
    // The last factor is 1 - p, not f, which supplies the minus sign an even power needs: at p =
    // 0.5 it is -0.125 * 0.5 + 1 = 0.9375.
    case 8: { const float f = p - 1.0f; return f * f * f * (1.0f - p) + 1.0f; }
    case 9:
    {
        if (p < 0.5f)
            return 8.0f * p * p * p * p;
        const float f = p - 1.0f;
        return 1.0f - 8.0f * f * f * f * f;
    }
    case 10: return p * p * p * p * p;
    case 11: { const float f = p - 1.0f; return f * f * f * f * f + 1.0f; }
    case 12:
    {
        if (p < 0.5f)
            return 16.0f * p * p * p * p * p;
        const float f = 2.0f * p - 2.0f;
        return 0.5f * f * f * f * f * f + 1.0f;
    }
    case 13: return std::sin((p - 1.0f) * kHalfPi) + 1.0f;
    case 14: return std::sin(p * kHalfPi);
    case 15: return 0.5f * (1.0f - std::cos(p * kPi));
    // The circular curves take square roots, so p well outside 0 to 1 gives NaN where the
    // polynomial curves would just extrapolate.
    case 16: return 1.0f - std::sqrt(1.0f - p * p);
    case 17: return std::sqrt((2.0f - p) * p);
    case 18:
        if (p < 0.5f)
            return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * p * p));
        return 0.5f * (std::sqrt((2.0f * p - 3.0f) * (1.0f - 2.0f * p)) + 1.0f);
    // The power never reaches 0: at p = 0 it would be 2^-10, about 0.001. The exact end points are
    // therefore returned directly here and in the next two cases.
    case 19: return p == 0.0f ? p : Pow2(10.0f * (p - 1.0f));
    case 20: return p == 1.0f ? p : 1.0f - Pow2(-10.0f * p);
    case 21:
        if (p == 0.0f || p == 1.0f)
            return p;
        if (p < 0.5f)
            return 0.5f * Pow2(20.0f * p - 10.0f);
        return 1.0f - 0.5f * Pow2(10.0f - 20.0f * p);
    case 22: return std::sin(kThirteenHalfPi * p) * Pow2(10.0f * (p - 1.0f));
    case 23: return std::sin(-kThirteenHalfPi * (p + 1.0f)) * Pow2(-10.0f * p) + 1.0f;
    case 24:
        if (p < 0.5f)
            return 0.5f * std::sin(kThirteenHalfPi * (2.0f * p)) * Pow2(10.0f * (2.0f * p - 1.0f));
        return 0.5f * std::sin(-kThirteenHalfPi * (2.0f * p)) * Pow2(-10.0f * (2.0f * p - 1.0f)) + 1.0f;
    // Dips below 0 before rising, about -0.014 at p = 0.25, so callers must accept values outside
    // 0 to 1. Case 26 is its mirror and overshoots 1.
    case 25: return p * p * p - p * std::sin(p * kPi) * kSixth;
    case 26: { const float f = 1.0f - p; return 1.0f - (f * f * f - f * std::sin(f * kPi) * kSixth); }
    case 27:
    {
        // The in-out curve has no 1/6 on its sine term.
        if (p < 0.5f)
        {
            const float f = 2.0f * p;
            return 0.5f * (f * f * f - f * std::sin(f * kPi));
        }
        const float f = 2.0f - 2.0f * p;
        return 0.5f * (1.0f - (f * f * f - f * std::sin(f * kPi))) + 0.5f;
    }
    // Running the out curve backwards from the far end gives the in curve.
    case 28: return 1.0f - ComputeBounceEaseOut(1.0f - p);
    case 29: return ComputeBounceEaseOut(p);
    case 30:
        if (p < 0.5f)
            return 0.5f * (1.0f - ComputeBounceEaseOut(1.0f - 2.0f * p));
        return 0.5f * ComputeBounceEaseOut(2.0f * p - 1.0f) + 0.5f;
    default: return p;
    }
}

} // namespace Velquin::JuceVelquinLib
