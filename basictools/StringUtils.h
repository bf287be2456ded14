#pragma once
// Text helpers shared by every module. Byte-wise, case-sensitive.
// Thread: any.
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin {

// wholeSeparator: the separator is one text (consecutive separators give empty pieces, one leading
// separator is skipped); otherwise it is a set of characters (runs count as one, no empty piece).
void SplitString(const std::string& text, std::vector<std::string>& pieces, const std::string& separator,
                 bool wholeSeparator);

std::string ReplaceAll(std::string text, const std::string& find, const std::string& replacement);

// The length of text cut to at most `size` bytes without splitting a UTF-8 character.
std::size_t Utf8CutLength(const std::string& text, std::size_t size);

// decimals -1 picks the count from the magnitude; never prints a negative zero.
std::string FormatFloat(float value, int decimals);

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
