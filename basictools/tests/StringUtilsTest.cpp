/*
 * Checks splitting, joining, replacing and number formatting, mostly with tables of inputs and
 * expected results. The tests built on NumberTextTest run in a German locale, where the decimal
 * separator is a comma, and take their reference from the C library through InCLocale(). A parser
 * or formatter that followed the process's locale would differ from that reference.
 */
#include "basictools/StringUtils.h"
#include "basictools/tests/GermanLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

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
    // With whole set, the separator is one string and empty pieces are kept, except that a
    // separator at the very start is skipped: ",,a" loses its first comma and splits into "" and
    // "a". Without it, each character of the separator splits and empty pieces are dropped, so
    // blank text gives nothing.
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
        // The piece already present has to survive: SplitString appends to the vector and does not
        // clear it.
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
        // The reversed range must be refused up front, as stepping forward from end() would never
        // reach begin().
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
    // Inserted text is not searched again: three "a" become six, whereas a rescan would find new
    // matches without end.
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
    // With -1 the decimals shrink as the number grows: 0.5 gets three, 12.345 one and 150.7 none.
    // Halves go away from zero, so 5.125, which is exact in binary, gives "5.13" and -2.5 gives
    // "-3". A result of zero carries no minus sign, and NaN is written as zero.
    const Case cases[] = {
        {0.5f, -1, "0.500"},  {12.345f, -1, "12.3"}, {150.7f, -1, "151"},  {0.0f, -1, "0.00"},
        {-0.0001f, 2, "0.00"}, {-0.0f, -1, "0.00"},  {5.125f, -1, "5.13"}, {-2.5f, 0, "-3"},
        {std::numeric_limits<float>::quiet_NaN(), -1, "0.00"}, {1000.0f, 1, "1000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.value, c.decimals), c.expected) << c.value << " / " << c.decimals;
}

// The number pair gives in a German locale what the C library gives in the "C" one.
class NumberTextTest : public Velquin::Testing::InGermanLocale
{
};

TEST_F(NumberTextTest, ReadsWhatStrtodReadsInTheCLocale)
{
    // Many of these stop early, and the length tells where: "1e" is 1 with length 1, "0,5" is 0
    // with length 1 because the comma ends it, and "0.1e+2,5" is 10 with length 6. "--1" holds no
    // number, so its length is 0.
    const char* const texts[] = {
        "0.71",      "  -2.5e3xyz", "+.5",     "5.",        "1e",         "1.5e+",     "\t\n 7",  "--1",
        "+-1",       "- 1",         "",        "abc",       "0,5",        "0x1p3",     "0X.8",    "0x",
        "0xg",       "-0x10",       "inf",     "-Infinity", "nan",        "-nan(12)",  "1e400",   "-1e400",
        "1e-400",    "-1e-400",     "1e-310",  "0.000000000000000000000000000000000000000000001", "3.5e38",
        "1e39",      "1e-46",       "123456789012345678901234567890", "0x1p2000", "-0",   "0.1e+2,5",
    };
    for (const char* text : texts)
    {
        const auto reference = InCLocale([text] {
            char* end = nullptr;
            const double d = std::strtod(text, &end);
            const std::size_t dLength = static_cast<std::size_t>(end - text);
            // Read separately and not narrowed from the double, since the ranges differ: "1e39" is
            // finite as a double but too large for a float.
            const float f = std::strtof(text, &end);
            return std::make_tuple(d, dLength, f, static_cast<std::size_t>(end - text));
        });
        const auto d = Velquin::ParseNumberPrefix<double>(text);
        const auto f = Velquin::ParseNumberPrefix<float>(text);
        // Comparing the bytes also tells -0 from 0, which == would not. NaN has many bit patterns,
        // so there any NaN will do.
        EXPECT_EQ(std::memcmp(&d.value, &std::get<0>(reference), sizeof(double)) == 0 ||
                      (std::isnan(d.value) && std::isnan(std::get<0>(reference))),
                  true)
            << text << ": " << d.value << " vs " << std::get<0>(reference);
        EXPECT_EQ(d.length, std::get<1>(reference)) << text;
        EXPECT_TRUE(f.value == std::get<2>(reference) || (std::isnan(f.value) && std::isnan(std::get<2>(reference))))
            << text << ": " << f.value << " vs " << std::get<2>(reference);
        EXPECT_EQ(f.length, std::get<3>(reference)) << text;
    }
    // Out of range covers both ends: 1e400 is too large for a double, and 1e-50 lies below the
    // smallest positive float.
    EXPECT_TRUE(Velquin::ParseNumberPrefix<double>("1e400").outOfRange);
    EXPECT_TRUE(Velquin::ParseNumberPrefix<float>("1e-50").outOfRange);
    EXPECT_FALSE(Velquin::ParseNumberPrefix<float>("0.5").outOfRange);
    EXPECT_EQ(Velquin::ParseLeadingDouble(" 0.71 Hz"), 0.71);
}

TEST_F(NumberTextTest, WritesWhatPrintfWritesInTheCLocale)
{
    using Velquin::NumberFormat;
    struct Case
    {
        double value;
        NumberFormat format;
        int precision;
    };
    const double big = 1.7976931348623157e308;
    constexpr NumberFormat f = NumberFormat::kFixed;
    constexpr NumberFormat g = NumberFormat::kGeneral;
    // The table includes printf's special precisions: a negative one counts as not given, so 6
    // applies, and 0 with %g counts as 1, so 100 prints as "1e+02".
    const Case cases[] = {
        {0.5, f, 6},      {-0.0, f, 6},       {0.71, f, 3},        {2.5, f, 0},         {1e-7, f, 6},
        {big, f, 6},      {-big, f, 40},      {0.1, f, 60},        {1.0 / 3.0, f, -1},  {HUGE_VAL, f, 6},
        {std::nan(""), f, 6}, {0.5, g, 6},    {1234567.0, g, 6},   {1e-5, g, 6},        {0.123456789, g, 8},
        {100.0, g, 0},    {-HUGE_VAL, g, 6},  {-std::nan(""), g, 3},
    };
    for (const Case& c : cases)
    {
        const std::string printed = InCLocale([&c] {
            // The longest text is -big with 40 decimals: a sign, 309 digits, the point and 40
            // digits make 351 characters, so 512 are enough.
            std::vector<char> buffer(512);
            std::snprintf(buffer.data(), buffer.size(), c.format == NumberFormat::kFixed ? "%.*f" : "%.*g", c.precision,
                          c.value);
            return std::string(buffer.data());
        });
        EXPECT_EQ(Velquin::FormatNumber(c.value, c.format, c.precision), printed) << c.value << " / " << c.precision;
    }
    EXPECT_EQ(Velquin::FormatNumber(0.5), "0.500000");
    EXPECT_EQ(FormatFloat(0.71f, -1), "0.710");
}

TEST_F(NumberTextTest, DecimalsAreExactOverTheWholeRange)
{
    using Velquin::Decimal;
    EXPECT_EQ(Decimal(0), "0");
    EXPECT_EQ(Decimal(-7), "-7");
    EXPECT_EQ(Decimal(std::size_t{42}), "42");
    // Through a double, 2^53 + 1 came out as 2^53.
    EXPECT_EQ(Decimal(std::int64_t{9007199254740993}), "9007199254740993");
    // The magnitude of this value, 2^63, does not fit into the signed type, so negating it first
    // and then writing the digits would overflow.
    EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Decimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(Decimal(1234567), "1234567"); // no grouping, whatever the locale
}
