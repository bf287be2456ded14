/*
 * Splits, replaces and cuts text by bytes, and converts between numbers and text. The number side
 * rests on from_chars and to_chars, which take no notice of the process's locale.
 * ParseNumberPrefix does the reading: ParseLeadingDouble keeps just its value, while ParseNumber
 * turns a missing or out-of-range number into an exception. FormatNumber does the writing for
 * floating-point values, and FormatFloat picks the decimals and rounds before calling it. Nothing
 * is kept between calls.
 */
#include "basictools/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace Velquin {

// Appends to pieces without clearing it, so what the caller left there stays in front. With the
// separator "/", the text "/a//b" gives "a", "", "b" as a whole separator and "a", "b" as a set.
void SplitString(const std::string& text, std::vector<std::string>& pieces, const std::string& separator,
                 bool wholeSeparator)
{
    if (wholeSeparator)
    {
        if (separator.empty())
        {
            // Nothing to split on: the text is one piece (an empty separator would never advance).
            pieces.push_back(text);
            return;
        }
        std::size_t pos = text.compare(0, separator.size(), separator) == 0 ? separator.size() : 0;
        for (;;)
        {
            const std::size_t found = text.find(separator, pos);
            if (found == std::string::npos)
            {
                // The rest is pushed even when empty: "a/" ends with an empty piece, and an empty
                // text gives one empty piece.
                pieces.push_back(text.substr(pos));
                return;
            }
            pieces.push_back(text.substr(pos, found - pos));
            pos = found + separator.size();
        }
    }

    // A text that is empty or made of separators alone has no start of a piece, so it adds
    // nothing.
    std::size_t pos = text.find_first_not_of(separator);
    while (pos != std::string::npos)
    {
        const std::size_t end = text.find_first_of(separator, pos);
        pieces.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = text.find_first_not_of(separator, end);
    }
}

std::string ReplaceAll(std::string text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return text;
    std::size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos)
    {
        text.replace(pos, find.size(), replacement);
        // Steps over the inserted text, which must not be searched again: replacing "a" by "aa"
        // would never end.
        pos += replacement.size();
    }
    return text;
}

// Example: "é" is the two bytes C3 A9. Cut to 1, the byte at index 1 is a continuation byte, so
// the length goes back to 0.
std::size_t Utf8CutLength(const std::string& text, std::size_t size)
{
    std::size_t length = std::min(text.size(), size);
    // A continuation byte just past the cut belongs to the character the cut would split.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u)
            --length;
    return length;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether a number from_chars found out of range is too large rather than too small: the place of its
// first significant digit plus its exponent, in the number's base (bits for hexadecimal).
bool TooLarge(const char* p, const char* last, bool hex)
{
    // Examples of the final place: 3 for 123, 0 for 0.5, -2 for 0.001. With the exponent added,
    // 1e400 gives 401, too large, and 0.001e-400 gives -402, too small.
    long long place = 0;
    bool significant = false;
    bool point = false;
    for (; p != last && (*p == '.' || IsDigit(*p, hex)); ++p)
    {
        if (*p == '.')
            point = true;
        else if (*p != '0')
            significant = true;
        if (*p != '.' && significant && !point)
            ++place;
        else if (*p != '.' && !significant && point)
            --place;
    }
    long long exponent = 0;
    if (p != last)
    {
        ++p; // 'e' or 'p'
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // The cap keeps an exponent with very many digits from overflowing the multiplication by
        // 10.
        for (; p != last && IsDigit(*p, false); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000000LL);
        if (negative)
            exponent = -exponent;
    }
    // A hexadecimal digit is worth four bits and its "p" exponent counts bits, hence the factor on
    // place alone.
    return (hex ? place * 4 : place) + exponent > 0;
}

} // namespace

template <typename T>
NumberPrefix<T> ParseNumberPrefix(std::string_view text)
{
    NumberPrefix<T> result;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && IsBlank(*p))
        ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    if (p == end || *p == '-' || *p == '+') // from_chars would take a second minus
        return result;

    T magnitude = 0;
    std::from_chars_result read{};
    // The prefix counts only with a hexadecimal digit behind it, at once or after a point.
    // Otherwise "0xg" is read as the decimal 0, with length 1.
    const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                     (IsDigit(p[2], true) || (p[2] == '.' && end - p > 3 && IsDigit(p[3], true)));
    // from_chars does not accept the "0x" itself, even in hexadecimal format.
    const char* const digits = hex ? p + 2 : p;
    if (hex)
        read = std::from_chars(digits, end, magnitude, std::chars_format::hex);
    else
        read = std::from_chars(digits, end, magnitude, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument)
        return result;
    // Here from_chars leaves magnitude unset but still moves ptr past the number, so TooLarge can
    // walk the same characters and the length stays right.
    if (read.ec == std::errc::result_out_of_range)
    {
        result.outOfRange = true;
        magnitude = TooLarge(digits, read.ptr, hex) ? static_cast<T>(HUGE_VAL) : T(0);
    }
    result.value = negative ? -magnitude : magnitude;
    // Counted from the start of the text, so "  -12.5ab" gives 7: two blanks, the sign and four
    // characters.
    result.length = static_cast<std::size_t>(read.ptr - begin);
    return result;
}

// The template's body is visible in this source file only, so a further type needs its own line
// here to link.
template NumberPrefix<double> ParseNumberPrefix<double>(std::string_view);
template NumberPrefix<float> ParseNumberPrefix<float>(std::string_view);

double ParseLeadingDouble(std::string_view text)
{
    return ParseNumberPrefix<double>(text).value;
}

template <typename T>
T ParseNumber(std::string_view text)
{
    const NumberPrefix<T> number = ParseNumberPrefix<T>(text);
    const std::string name = std::is_same_v<T, float> ? "stof" : "stod";
    // Length is what tells a missing number from a 0 that was read; the value is 0 in both cases.
    if (number.length == 0)
        throw std::invalid_argument("invalid " + name + " argument");
    if (number.outOfRange)
        throw std::out_of_range(name + " argument out of range");
    return number.value;
}

template float ParseNumber<float>(std::string_view);
template double ParseNumber<double>(std::string_view);

std::string FormatNumber(double value, NumberFormat format, int precision)
{
    if (precision < 0)
        precision = 6;
    const std::chars_format style = format == NumberFormat::kFixed ? std::chars_format::fixed
                                                                   : std::chars_format::general;
    char buffer[128];
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value, style, precision);
    if (written.ec == std::errc())
        return std::string(buffer, written.ptr);
    // Large values in fixed notation, or many decimals: 309 digits at most before the point.
    std::string text(static_cast<std::size_t>(precision) + 320, '\0');
    // Fixed notation needs at most a sign, 309 digits, a point and the decimals, precision + 311
    // in all, so the second try fits.
    written = std::to_chars(text.data(), text.data() + text.size(), value, style, precision);
    text.resize(static_cast<std::size_t>(written.ptr - text.data()));
    return text;
}

namespace {

// The longest results, the lowest int64 and the highest uint64, take 20 characters and fit the
// buffer, so the error code is not tested.
template <typename T> std::string DecimalDigits(T value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

} // namespace

std::string Decimal(std::int64_t value) { return DecimalDigits(value); }

std::string Decimal(std::uint64_t value) { return DecimalDigits(value); }

std::string FormatFloat(float value, int decimals)
{
    if (decimals == -1)
    {
        // The count follows the magnitude before rounding: 0.25 gives "0.250", 12.34 gives "12.3",
        // and 9.996 keeps two decimals and gives "10.00".
        const float magnitude = std::fabs(value);
        if (value == 0.0f || std::isnan(value))
            decimals = 2;
        else if (magnitude < 1.0f)
            decimals = 3;
        else if (magnitude < 10.0f)
            decimals = 2;
        else if (magnitude < 100.0f)
            decimals = 1;
        else
            decimals = 0;
    }
    if (decimals < 0)
        decimals = 0;
    const double scale = std::pow(10.0, decimals);
    // Rounding comes before formatting because to_chars resolves exact ties to even: 0.125 with
    // two decimals becomes 0.13 here, where to_chars alone would write "0.12".
    double rounded = std::round(static_cast<double>(value) * scale) / scale; // half away from zero
    // NaN is shown as zero. A small negative value such as -0.0004 with three decimals rounds to
    // -0, which would print its sign without this.
    if (std::isnan(rounded) || std::fabs(rounded) < 2.220446049250313e-16)
        rounded = 0.0;
    return FormatNumber(rounded, NumberFormat::kFixed, decimals);
}

} // namespace Velquin
