/*
 * Folds text into the form that searches compare, and orders texts by their ASCII-lowered bytes.
 * FoldForSearch wraps AppendFoldedForSearch, which lowers pure ASCII itself and sends other text
 * through one ICU case map shared by all threads. Both routes drop spaces, and AsciiLowered stands
 * in when ICU has no map or refuses the text.
 */
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

namespace Velquin::JuceVelquinLib {

namespace {

struct CaseMapCloser
{
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Opened once, on the first call, even when threads race. A failed open is kept too: later calls
// answer null without a retry, so check the result.
const UCaseMap* CaseMap()
{
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", U_FOLD_CASE_DEFAULT, &error));
        return U_SUCCESS(error) ? std::move(opened) : nullptr;
    }();
    return map.get();
}

} // namespace

std::string AsciiLowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

int CompareAsciiLowered(std::string_view a, std::string_view b)
{
    auto lowered = [](char c) {
        // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed: 0xC3 counts
        // as 195, not -61.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : static_cast<int>(byte);
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (const int difference = lowered(a[i]) - lowered(b[i]))
            return difference;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string FoldForSearch(std::string_view text)
{
    std::string folded;
    AppendFoldedForSearch(folded, text);
    return folded;
}

void AppendFoldedForSearch(std::string& out, std::string_view text)
{
    // Full folding maps no ASCII character but A to Z, and to ASCII: most names and comments need no ICU.
    if (std::none_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
    {
        out.reserve(out.size() + text.size());
        for (char c : text)
            if (c != ' ')
                out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        return;
    }
    std::string folded;
    const UCaseMap* map = CaseMap();
    // Keeps the buffer size within ICU's int32_t: at most 715827881 bytes give 2147483644.
    if (map && text.size() < static_cast<std::size_t>(INT32_MAX / 3))
    {
        // Full folding grows a text at most threefold.
        folded.resize(text.size() * 3 + 1);
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length =
            ucasemap_utf8FoldCase(map, folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                                  static_cast<int32_t>(text.size()), &error);
        if (U_SUCCESS(error) && length >= 0 && static_cast<std::size_t>(length) < folded.size())
            folded.resize(static_cast<std::size_t>(length));
        else
            folded = AsciiLowered(text);
    }
    else
    {
        folded = AsciiLowered(text);
    }
    // Bytewise is enough, as no multibyte UTF-8 sequence contains 0x20: "Straße 2" becomes
    // "strasse2". Tabs stay.
    for (char c : folded)
        if (c != ' ')
            out.push_back(c);
}

} // namespace Velquin::JuceVelquinLib
