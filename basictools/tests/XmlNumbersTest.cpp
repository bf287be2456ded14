// Numbers of XML attribute texts: what each conversion reads, and where it refuses.
#include "basictools/xml_tools/XmlNumbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Velquin;

namespace {

// Exception has to be named by the caller, F is deduced. The text must match in full, and an
// exception of another type is not caught here, so it fails the test.
template <typename Exception, typename F>
void ExpectThrowWithText(F&& call, const std::string& text)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception, expected: " << text;
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

} // namespace

TEST(XmlNumbersTest, LeadingIntegersReadAsAtoiWithoutOverflow)
{
    struct Case
    {
        const char* text;
        std::int64_t value;
    };
    // Blanks and a sign may lead, reading stops at the first other character, and no digits give
    // 0. 2147483648 is one past the 32-bit range and must come back whole; the longest texts stop
    // at the 64-bit limits.
    const Case cases[] = {
        {"12", 12},
        {"  -7x", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"2147483648", 2147483648LL},
        {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << c.text;
}

TEST(XmlNumbersTest, DecimalIntegersKeepTheLibraryTexts)
{
    EXPECT_EQ(ParseDecimalInt(" 42abc"), 42);
    EXPECT_EQ(ParseDecimalULong("7"), 7ul);
    ExpectThrowWithText<std::invalid_argument>([] { ParseDecimalInt("x1"); }, "invalid stoi argument");
    ExpectThrowWithText<std::out_of_range>([] { ParseDecimalInt("2147483648"); }, "stoi argument out of range");
    ExpectThrowWithText<std::invalid_argument>([] { ParseDecimalULong(""); }, "invalid stoul argument");
    ExpectThrowWithText<std::out_of_range>([] { ParseDecimalULong("99999999999999999999999"); },
                                           "stoul argument out of range");
}

TEST(XmlNumbersTest, RangesOfTheNarrowingConversions)
{
    EXPECT_DOUBLE_EQ(ParseLeadingDouble(" 1.5e3x"), 1500.0);
    EXPECT_EQ(ParseLeadingDouble("none"), 0.0);

    // The fraction is cut off before the range counts: 2147483647.9 becomes 2147483647 and fits,
    // while 2147483648.0 is the first value that does not.
    EXPECT_TRUE(FitsInt32(2147483647.9));
    EXPECT_TRUE(FitsInt32(-2147483648.9));
    EXPECT_FALSE(FitsInt32(2147483648.0));
    EXPECT_FALSE(FitsInt32(std::nan("")));

    EXPECT_TRUE(FitsFloat(static_cast<double>(FLT_MAX)));
    // Infinity and NaN exist as float and pass; finite values beyond FLT_MAX, about 3.4e38, do
    // not.
    EXPECT_TRUE(FitsFloat(-std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(FitsFloat(std::nan("")));
    EXPECT_FALSE(FitsFloat(1e39));
    EXPECT_FALSE(FitsFloat(-DBL_MAX));
}
