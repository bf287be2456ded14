// The search texts' folding: ASCII texts, folded without ICU, fold as ICU folds them.
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <gtest/gtest.h>

#include <string>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// A text with one character beyond ASCII is folded by ICU: its ASCII part must fold alike.
TEST(SearchFoldingTest, AsciiFoldsAsIcuFoldsIt)
{
    const std::string beyond = "\xC3\x89"; // "É", which ICU folds to "é"
    for (int c = 1; c < 0x80; ++c)
    {
        const std::string text = std::string("A") + static_cast<char>(c) + " z";
        EXPECT_EQ(FoldForSearch(text + beyond), FoldForSearch(text) + "\xC3\xA9") << c;
    }
    EXPECT_EQ(FoldForSearch("Warm  Pad 2"), "warmpad2");
    EXPECT_EQ(FoldForSearch(""), "");
    std::string appended = "kept";
    AppendFoldedForSearch(appended, "Ab C");
    AppendFoldedForSearch(appended, "\xC3\x9C" "B");
    EXPECT_EQ(appended, "keptabc\xC3\xBC" "b");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
