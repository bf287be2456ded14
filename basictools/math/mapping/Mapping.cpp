/*
 * Converts in two stages: the range turns a value into a 0..1 fraction, and the curve turns that
 * fraction into a position; the way back runs them in reverse. Curves that give plain values skip
 * the range stage. The flip is applied on the position side, and positions are clamped there.
 * Mappings built without a curve share one linear curve from a process-wide table, while
 * Log10Mapping replaces both stages with its own logarithms.
 */
#include "basictools/math/mapping/Mapping.h"

#include "basictools/math/mapping/PotardMapping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace Velquin {
namespace MappingTools {

namespace {

constexpr int kLinearCurveKind = 1;

struct CurveTable
{
    std::mutex mutex;
    // The curves are held by pointer, so the addresses handed out stay valid when entries are
    // added.
    std::map<std::tuple<int, float, float>, std::unique_ptr<IPotardMapping>> curves;
};

// A local static is built at the first call, so a Mapping constructed during static initialisation
// finds the table ready.
CurveTable& GetCurveTable()
{
    static CurveTable table;
    return table;
}

// The process-wide table of the curves that Mapping's constructor shares, keyed by (kind, order, centre);
// only the linear curve (kind 1, order 1, centre 0.5) lives there. Guarded: instances may load at once.
const IPotardMapping* GetSharedLinearCurve()
{
    // Looked up once; later calls only read the pointer.
    static const IPotardMapping* const sLinear = [] {
        CurveTable& table = GetCurveTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        std::unique_ptr<IPotardMapping>& slot = table.curves[std::make_tuple(kLinearCurveKind, 1.0f, 0.5f)];
        // A key looked up for the first time gets an empty slot, which is filled here under the
        // lock.
        if (!slot)
            slot = std::make_unique<LinearPotardMapping>();
        return static_cast<const IPotardMapping*>(slot.get());
    }();
    return sLinear;
}

// Accepts the bounds in either order, as a range may run downwards. NaN fails both comparisons and
// comes back unchanged.
template <typename T>
T ClampToRange(T value, T a, T b)
{
    const T lo = std::min(a, b);
    const T hi = std::max(a, b);
    return value < lo ? lo : (value > hi ? hi : value);
}

// ClampNormalized in double.
double ClampUnitDouble(double value)
{
    if (!(value >= 0.0)) // NaN too
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

float ClampNormalized(float value)
{
    if (!(value >= 0.0f)) // NaN too
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

Mapping::Mapping()
    : Mapping(0.0f, 1.0f)
{
}

Mapping::Mapping(float min, float max)
    : Mapping(min, max, GetSharedLinearCurve())
{
}

Mapping::Mapping(float min, float max, const IPotardMapping* curve)
    : mMin(min)
    , mMax(max)
    , mCurve(curve)
{
}

// For the range 20 to 40 and the linear curve, 25 gives 5 / 20 = 0.25, or 0.75 when flipped. A
// downward range works the same way: 2.5 in 10 to 0 gives -7.5 / -10 = 0.75.
float Mapping::ValueToNormalized(float value) const
{
    float u = value;
    if (!mCurve->GivesPlainValues())
    {
        const float width = mMax - mMin;
        // An empty range would divide 0 by 0; its single value reads as the start of the curve.
        if (width == 0.0f)
        {
            u = 0.0f;
        }
        else
        {
            u = (ClampToRange(value, mMin, mMax) - mMin) / width;
        }
    }
    float n = mCurve->Invert(u);
    if (mFlipped)
        n = 1.0f - n;
    // This last clamp also turns a NaN from the input or from the curve into 0.
    return ClampNormalized(n);
}

float Mapping::NormalizedToValue(float normalized) const
{
    float n = mFlipped ? 1.0f - normalized : normalized;
    // Clamping after the flip sends NaN to curve position 0 in both directions and keeps the
    // curve's input in [0, 1].
    n = ClampNormalized(n);
    const float a = mCurve->Apply(n);
    if (mCurve->GivesPlainValues())
        return a;
    return a * (mMax - mMin) + mMin;
}

double Mapping::ValueToNormalizedPrecise(double value) const
{
    double u = value;
    if (!mCurve->GivesPlainValues())
    {
        const double low = mMin;
        // One bound is widened before the subtraction, so the width is not rounded to float first.
        const double width = static_cast<double>(mMax) - low;
        u = width == 0.0 ? 0.0 : (ClampToRange(value, low, static_cast<double>(mMax)) - low) / width;
    }
    double n = mCurve->InvertPrecise(u);
    if (mFlipped)
        n = 1.0 - n;
    return ClampUnitDouble(n);
}

double Mapping::NormalizedToValuePrecise(double normalized) const
{
    const double n = ClampUnitDouble(mFlipped ? 1.0 - normalized : normalized);
    const double a = mCurve->ApplyPrecise(n);
    if (mCurve->GivesPlainValues())
        return a;
    return a * (static_cast<double>(mMax) - mMin) + mMin;
}

// Curves are compared by address, so two separate objects with equal parameters count as
// different. The precision fields play no part, since they do not affect the conversion.
bool Mapping::ConvertsAs(const Mapping& other) const
{
    return mMin == other.mMin && mMax == other.mMax && mCurve == other.mCurve && mFlipped == other.mFlipped;
}

// Entry 3 of 5 gives 3 / 4 = 0.75; a single entry would divide by 0 and gives 0 instead.
float Mapping::IndexToNormalized(std::int32_t index, std::int32_t count)
{
    const std::int32_t last = count - 1;
    if (last == 0)
        return 0.0f;
    return static_cast<float>(index) / static_cast<float>(last);
}

Log10Mapping::Log10Mapping(float min, float max)
    : Mapping(min, max)
    , mLog10Min(std::log10(min))
    , mLog10Span(std::log10(max) - std::log10(min))
{
}

// From 1 to 100, the value 10 lies at (1 - 0) / 2 = 0.5. Clamping first keeps the logarithm's
// argument inside the range.
float Log10Mapping::ValueToNormalized(float value) const
{
    const float v = ClampToRange(value, mMin, mMax);
    return ClampNormalized((std::log10(v) - mLog10Min) / mLog10Span);
}

float Log10Mapping::NormalizedToValue(float normalized) const
{
    const float n = ClampNormalized(normalized);
    const float v = std::pow(10.0f, n * mLog10Span + mLog10Min);
    // The power can land slightly outside the range through rounding, even for positions 0 and 1.
    return ClampToRange(v, mMin, mMax);
}

// Takes the logarithms of the bounds again in double, as the stored ones are rounded to float.
double Log10Mapping::ValueToNormalizedPrecise(double value) const
{
    const double v = ClampToRange(value, static_cast<double>(mMin), static_cast<double>(mMax));
    const double low = std::log10(static_cast<double>(mMin));
    return ClampUnitDouble((std::log10(v) - low) / (std::log10(static_cast<double>(mMax)) - low));
}

double Log10Mapping::NormalizedToValuePrecise(double normalized) const
{
    const double low = std::log10(static_cast<double>(mMin));
    const double span = std::log10(static_cast<double>(mMax)) - low;
    const double v = std::pow(10.0, ClampUnitDouble(normalized) * span + low);
    return ClampToRange(v, static_cast<double>(mMin), static_cast<double>(mMax));
}

} // namespace MappingTools
} // namespace Velquin
