#pragma once
// Attribute readings shared by the selectors and labels: whole numbers read as atoi reads them, without
// the process locale.
// Thread: message (build).
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Velquin::JuceVelquinLib::SelectorAttributes {

// Truncated and kept within 32 bits; 0 for not a number.
inline std::int32_t TruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double lowest = std::numeric_limits<std::int32_t>::min();
    const double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

// The leading number, truncated; 0 without one.
inline std::int32_t LeadingInt(std::string_view text)
{
    return TruncatedInt(ParseLeadingDouble(text));
}

inline std::int32_t LeadingInt(const XmlAttribute& attribute)
{
    return LeadingInt(std::string_view(attribute.value(), attribute.value_size()));
}

} // namespace Velquin::JuceVelquinLib::SelectorAttributes
