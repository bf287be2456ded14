#pragma once
// Curves given by tables of measured points (envelope and mixer times) and the VU meter's scale.
// Thread: any.
#include "basictools/math/mapping/IPotardMapping.h"

namespace Velquin {
namespace MappingTools {

// 21 points for the positions 0, 0.05, ..., 1.
class EnveloppeTimeMapping final : public IPotardMapping
{
public:
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
};

// 10 points for the positions 0, 1/9, ..., 1.
class MixerTimeMapping final : public IPotardMapping
{
public:
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
};

// Only the value-to-position direction (Invert) is a real scale; Apply answers 1 at position 1, else 0.
class VuMeterMapping final : public IPotardMapping
{
public:
    float Apply(float position) const override;
    float Invert(float curveValue) const override;
    void ApplyToBlock(float* values, std::uint32_t count) const override;
};

} // namespace MappingTools
} // namespace Velquin
