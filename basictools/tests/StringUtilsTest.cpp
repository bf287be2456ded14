#include "basictools/StringUtils.h"

#include <gtest/gtest.h>

#include <limits>

using Velquin::FormatFloat;
using Velquin::ReplaceAll;
using Velquin::SplitString;
using Pieces = std::vector<std::string>;

TEST(StringUtils, SplitString)
{
    struct Case
    {
        std::string text, separator;
        bool whole;
        Pieces expected;
    };
    const Case cases[] = {
        {"a,b,,c", ",", true, {"a", "b", "", "c"}},
        {",a", ",", true, {"a"}},
        {"a,", ",", true, {"a", ""}},
        {"", ",", true, {""}},
        {",,a", ",", true, {"", "a"}}, // only one leading separator is skipped
        {"a::b", "::", true, {"a", "b"}},
        {"a,b", "", true, {"a,b"}}, // empty separator: no endless loop
        {"  gui\tdebug", " \t", false, {"gui", "debug"}},
        {" \t ", " \t", false, {}},
        {"a  b ", " ", false, {"a", "b"}},
        {"abc", "", false, {"abc"}},
    };
    for (const Case& c : cases)
    {
        Pieces pieces{"kept"};
        SplitString(c.text, pieces, c.separator, c.whole);
        Pieces expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pieces, expected) << "'" << c.text << "' at '" << c.separator << "'";
    }
}

TEST(StringUtils, Join)
{
    const Pieces abc{"a", "b", "c"}, one{"solo"}, none;
    EXPECT_EQ(stlutils::join(abc.begin(), abc.end(), ", "), "a, b, c");
    EXPECT_EQ(stlutils::join(abc.begin(), abc.end()), "a b c");
    EXPECT_EQ(stlutils::join(one.begin(), one.end(), ","), "solo");
    EXPECT_EQ(stlutils::join(none.begin(), none.end(), ","), "");
    try
    {
        stlutils::join(abc.end(), abc.begin(), ",");
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "stlutils::join : end must be reachable from begin");
    }
}

TEST(StringUtils, ReplaceAll)
{
    EXPECT_EQ(ReplaceAll("a/b/c", "/", "\\"), "a\\b\\c");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(StringUtils, FormatFloat)
{
    struct Case
    {
        float value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0.5f, -1, "0.500"},  {12.345f, -1, "12.3"}, {150.7f, -1, "151"},  {0.0f, -1, "0.00"},
        {-0.0001f, 2, "0.00"}, {-0.0f, -1, "0.00"},  {5.125f, -1, "5.13"}, {-2.5f, 0, "-3"},
        {std::numeric_limits<float>::quiet_NaN(), -1, "0.00"}, {1000.0f, 1, "1000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.value, c.decimals), c.expected) << c.value << " / " << c.decimals;
}
