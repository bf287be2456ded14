#include "basictools/xml_tools/StringAliases.h"

#include <gtest/gtest.h>

using Velquin::ApplyStringAliases;
using Velquin::StringAliasMap;

namespace {

TEST(XmlAliasesTest, SubstitutesKeysInKeyOrder)
{
    const StringAliasMap aliases{
        {"$big", "$small"}, {"$small", "12"}, {"$w", "100"}, {"$wh", "WH"}, {"done", "finished"}, {"", "never"}};
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$small", "12"},         // a whole key
        {"$big", "$small"},       // a whole key is not substituted further
        {"$w*2", "100*2"},        // every occurrence ...
        {"$w+$w", "100+100"},     //
        {"x$big", "x12"},         // ... key by key in key order, so "$big" then "$small" apply in turn
        {"$wh", "WH"},            // whole key first
        {"$whx", "100hx"},        // "$w" comes before "$wh" in key order
        {"do", "do"},             // nothing to replace
        {"", "never"},            // a whole key, even the empty one, which is never substituted
        {"$smal", "$smal"},       //
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyStringAliases(c.text, aliases), c.expected) << c.text;
}

TEST(XmlAliasesTest, ReplacedTextThatIsAKeyResolvesOnce)
{
    const StringAliasMap aliases{{"$a", "pre"}, {"A", "B"}, {"B", "C"}, {"pre_x", "resolved"}};
    // "A" is itself a key: its value, nothing more.
    EXPECT_EQ(ApplyStringAliases("A", aliases), "B");
    // "AA" becomes "BB" then "CC"; not a key.
    EXPECT_EQ(ApplyStringAliases("AA", aliases), "CC");
    // "$a_x" becomes "pre_x", which is a key.
    EXPECT_EQ(ApplyStringAliases("$a_x", aliases), "resolved");
    EXPECT_EQ(ApplyStringAliases("pre", {}), "pre");
}

} // namespace
