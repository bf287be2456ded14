#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Velquin {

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
                pieces.push_back(text.substr(pos));
                return;
            }
            pieces.push_back(text.substr(pos, found - pos));
            pos = found + separator.size();
        }
    }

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
        pos += replacement.size();
    }
    return text;
}

std::size_t Utf8CutLength(const std::string& text, std::size_t size)
{
    std::size_t length = std::min(text.size(), size);
    // A continuation byte just past the cut belongs to the character the cut would split.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u)
            --length;
    return length;
}

std::string FormatFloat(float value, int decimals)
{
    if (decimals == -1)
    {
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
    double rounded = std::round(static_cast<double>(value) * scale) / scale; // half away from zero
    if (std::isnan(rounded) || std::fabs(rounded) < 2.220446049250313e-16)
        rounded = 0.0;
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, rounded);
    return buffer;
}

} // namespace Velquin
