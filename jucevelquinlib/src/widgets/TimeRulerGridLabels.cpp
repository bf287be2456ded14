#include "jucevelquinlib/src/widgets/TimeRulerGridLabels.h"

#include "basictools/StringUtils.h"

namespace Velquin::JuceVelquinLib {

namespace {

// Negative steps are never asked for; they read as step 0 rather than as a bar 0 or a negative beat.
std::int32_t NonNegative(std::int32_t step)
{
    return step < 0 ? 0 : step;
}

std::string Number(std::int32_t value)
{
    return FormatNumber(value, NumberFormat::kFixed, 0);
}

std::string Joined(std::string label, std::int32_t part)
{
    return label + "." + Number(part);
}

// The bar, and ".beat" unless the step starts the bar; `within` gets the step within the beat (0 at a bar
// start).
std::string BarAndBeat(std::int32_t step, std::int32_t perBar, std::int32_t perBeat, std::int32_t& within)
{
    const std::int32_t i = NonNegative(step);
    const std::int32_t r = i % perBar;
    within = r % perBeat;
    const std::string bar = Number(i / perBar + 1);
    return r == 0 ? bar : Joined(bar, r / perBeat + 1);
}

} // namespace

std::string MakeEighthGridLabel(std::int32_t step, bool triplet)
{
    const std::int32_t i = NonNegative(step);
    const std::int32_t perBar = triplet ? 6 : 8;
    const std::int32_t r = i % perBar;
    const std::string bar = Number(i / perBar + 1);
    if (r == 0)
        return bar;
    if (r % 2 != 0 || triplet)
        return {};
    return Joined(bar, r / 2 + 1);
}

std::string MakeSixteenthGridLabel(std::int32_t step, bool triplet)
{
    std::int32_t s = 0;
    const std::string label = BarAndBeat(step, triplet ? 12 : 16, triplet ? 3 : 4, s);
    return s != 0 ? Joined(label, s + 1) : label;
}

std::string MakeThirtySecondGridLabel(std::int32_t step, bool triplet)
{
    std::int32_t s = 0;
    const std::string label = BarAndBeat(step, triplet ? 24 : 32, triplet ? 6 : 8, s);
    if (s == 0)
        return label;
    // The odd steps carry no label, not even their bar and beat.
    if (s % 2 != 0)
        return {};
    return Joined(label, s / 2 + 1);
}

} // namespace Velquin::JuceVelquinLib
