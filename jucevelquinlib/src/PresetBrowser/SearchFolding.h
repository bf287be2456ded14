#pragma once
// The text that searches compare: Unicode full case folding (locale-free, so "Ü" finds "ü" in any host
// locale) with every blank removed. SQL reaches it as the function velquin_fold on every connection.
// Thread: any.
#include <string>
#include <string_view>

namespace Velquin::JuceVelquinLib {

inline constexpr char kFoldFunctionName[] = "velquin_fold";

// Only the ASCII letters lowered, every other byte as it is: what SQLite's own LOWER gives.
std::string AsciiLowered(std::string_view text);
// AsciiLowered(a) against AsciiLowered(b) byte by byte, shorter first (SQLite's order of LOWER(a), LOWER(b)),
// without lowering copies: negative, zero or positive.
int CompareAsciiLowered(std::string_view a, std::string_view b);
// Ill-formed UTF-8 is folded as far as ICU can; what it refuses comes back with only its ASCII letters
// lowered, so the answer is never empty for a non-empty text.
std::string FoldForSearch(std::string_view text);
// The same, appended to out: what reads many texts into one store folds each without a string of its own.
void AppendFoldedForSearch(std::string& out, std::string_view text);

} // namespace Velquin::JuceVelquinLib
