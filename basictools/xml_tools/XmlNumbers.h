#pragma once
// Numbers in the texts of XML attributes, read the way the C library reads them, with the messages the
// files' authors know. Every XML reader of the system converts through these.
// Thread: any.
#include "basictools/StringUtils.h" // ParseLeadingDouble

#include <cstdint>
#include <string>

namespace Velquin {

// std::stoi: leading white space and a sign, then decimal digits; trailing text is ignored. Throws
// std::invalid_argument "invalid stoi argument" without digits, std::out_of_range "stoi argument out of
// range" beyond int.
std::int32_t ParseDecimalInt(const std::string& text);

// std::stoul, with "invalid stoul argument" and "stoul argument out of range".
unsigned long ParseDecimalULong(const std::string& text);

// atoi without its undefined behaviour: the leading decimal integer, 0 without one; beyond the 64-bit
// range it holds at the nearest bound. Callers check the range they need.
std::int64_t ParseLeadingInteger(const std::string& text);

// True when the double converts to int32 (after truncation) without overflow.
bool FitsInt32(double value);

// True when the double converts to float without overflow: finite values up to the float range, and the
// infinities and NaN, which stay what they are.
bool FitsFloat(double value);

} // namespace Velquin
