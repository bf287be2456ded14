/*
 * Wraps the C library's number conversions: the throwing ones get fixed messages, and two checks
 * tell whether a double survives narrowing before a caller casts it.
 */
#include "basictools/xml_tools/XmlNumbers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Velquin {

std::int32_t ParseDecimalInt(const std::string& text)
{
    // The messages are part of what callers report, whatever the standard library writes.
    try
    {
        return std::stoi(text);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument("invalid stoi argument");
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range("stoi argument out of range");
    }
}

unsigned long ParseDecimalULong(const std::string& text)
{
    try
    {
        return std::stoul(text);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument("invalid stoul argument");
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range("stoul argument out of range");
    }
}

std::int64_t ParseLeadingInteger(const std::string& text)
{
    // strtoll holds at its bounds where atoi's conversion is undefined.
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool FitsInt32(double value)
{
    // Casting drops the fraction, so the open bounds lie one past the int range: 2147483647.5 and
    // -2147483648.5 fit, 2147483648.0 does not. A double holds both bounds exactly.
    return std::isfinite(value) && value > static_cast<double>(INT32_MIN) - 1.0 &&
           value < static_cast<double>(INT32_MAX) + 1.0;
}

bool FitsFloat(double value)
{
    // FLT_MAX itself passes; a finite value above it does not.
    return !std::isfinite(value) || std::fabs(value) <= static_cast<double>(FLT_MAX);
}

} // namespace Velquin
