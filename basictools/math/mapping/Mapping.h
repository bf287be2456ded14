#pragma once
// A range plus a shared curve: converts between a normalised host value and a displayed or engine value.
// Thread: any. A Mapping is a small value, copied rather than shared; the curve is shared and immutable.
#include "basictools/math/mapping/IPotardMapping.h"

#include <cstdint>

namespace Velquin {
namespace MappingTools {

class Mapping
{
public:
    // Linear from 0 to 1.
    Mapping();
    // The shared linear curve.
    Mapping(float min, float max);
    // curve must outlive the mapping (the factory's curves live until the module unloads).
    Mapping(float min, float max, const IPotardMapping* curve);
    virtual ~Mapping() = default;
    Mapping(const Mapping&) = default;
    Mapping& operator=(const Mapping&) = default;

    // Total: any input, NaN included, gives a value in [0, 1].
    virtual float ValueToNormalized(float value) const;
    // Total: the input is clamped to [0, 1] (NaN reads as 0).
    virtual float NormalizedToValue(float normalized) const;
    // The same in double, for a conversion whose result is rounded to float once, at its end.
    virtual double ValueToNormalizedPrecise(double value) const;
    virtual double NormalizedToValuePrecise(double normalized) const;
    // Whether other converts every value as this one does (same range, curve and direction).
    bool ConvertsAs(const Mapping& other) const;

    // index / (count - 1), 0 when count - 1 is 0.
    static float IndexToNormalized(std::int32_t index, std::int32_t count);

    float mMin;
    float mMax;
    std::int32_t mPrecision = -1;         // decimals the editor rounds to, -1 none
    std::int32_t mPrecisionFineTune = -1; // the same during fine adjustment
    const IPotardMapping* mCurve;         // not owned
    bool mFlipped = false;                // the normalised value runs from 1 to 0
};

// Logarithmic axis from min to max (both above 0). Uses neither the curve nor the flip flag.
class Log10Mapping : public Mapping
{
public:
    Log10Mapping(float min, float max);
    float ValueToNormalized(float value) const override;
    float NormalizedToValue(float normalized) const override;
    double ValueToNormalizedPrecise(double value) const override;
    double NormalizedToValuePrecise(double normalized) const override;

private:
    float mLog10Min;
    float mLog10Span;
};

// Clamps to [0, 1]; NaN becomes 0.
float ClampNormalized(float value);

} // namespace MappingTools
} // namespace Velquin
