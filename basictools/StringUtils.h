#pragma once
// Text helpers shared by every module. Byte-wise, case-sensitive.
// Thread: any.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Velquin {

// wholeSeparator: the separator is one text (consecutive separators give empty pieces, one leading
// separator is skipped); otherwise it is a set of characters (runs count as one, no empty piece).
void SplitString(const std::string& text, std::vector<std::string>& pieces, const std::string& separator,
                 bool wholeSeparator);

std::string ReplaceAll(std::string text, const std::string& find, const std::string& replacement);

// The length of text cut to at most `size` bytes without splitting a UTF-8 character.
std::size_t Utf8CutLength(const std::string& text, std::size_t size);

// Numbers in text whatever the process's locale: a host may set its desktop's (GTK hosts do), where
// the C library reads and writes a decimal comma. Every number of a file, an attribute or a shown text
// is read with ParseNumberPrefix and written with FormatNumber.

// What the leading number of a text gave.
template <typename T>
struct NumberPrefix
{
    T value = 0;             // 0 without a number; beyond the range, ±HUGE_VAL or a signed 0 as strtod
    std::size_t length = 0;  // characters read, blanks and sign included; 0 without a number
    bool outOfRange = false; // too large or too small for T
};

// strtod (double) or strtof (float) in the "C" locale: blanks, a sign, then a decimal or hexadecimal
// ("0x") number, "inf", "infinity" or "nan"; what follows is the caller's.
template <typename T>
NumberPrefix<T> ParseNumberPrefix(std::string_view text);

// atof in the "C" locale: the leading number, 0 without one.
double ParseLeadingDouble(std::string_view text);

// std::stof (float) or std::stod (double) in the "C" locale: the leading number; throws
// std::invalid_argument "invalid stof argument" without one, std::out_of_range "stof argument out of
// range" beyond the range ("stod" for double).
template <typename T>
T ParseNumber(std::string_view text);

enum class NumberFormat
{
    kFixed,   // printf's "%.<precision>f"
    kGeneral, // printf's "%.<precision>g", also what a stream writes by default
};

// printf's text of the value in the "C" locale; a negative precision is printf's default 6.
std::string FormatNumber(double value, NumberFormat format = NumberFormat::kFixed, int precision = 6);

// decimals -1 picks the count from the magnitude; never prints a negative zero.
std::string FormatFloat(float value, int decimals);

// The integer's decimal digits (a sign first when negative), exact over the
// whole range.
std::string Decimal(std::int64_t value);
std::string Decimal(std::uint64_t value);
template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
std::string Decimal(T value) {
  if constexpr (std::is_signed_v<T>)
    return Decimal(static_cast<std::int64_t>(value));
  else
    return Decimal(static_cast<std::uint64_t>(value));
}

} // namespace Velquin

namespace stlutils {

template <typename It>
std::string join(It first, It last, const std::string& separator)
{
    if (first == last)
        return std::string();
    const auto count = std::distance(first, last);
    if (count < 0)
        throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    std::size_t size = separator.size() * static_cast<std::size_t>(count - 1);
    for (It it = first; it != last; ++it)
        size += it->size();
    std::string result;
    result.reserve(size);
    result += *first;
    for (It it = std::next(first); it != last; ++it)
    {
        result += separator;
        result += *it;
    }
    return result;
}

template <typename It>
std::string join(It first, It last)
{
    return join(first, last, " ");
}

} // namespace stlutils
