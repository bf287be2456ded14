/*
 * Fixes the behaviour of ArithmeticExpression::evaluate through two tables and a few single tests.
 * The value table is compared exactly; the error table checks the message and which step of the
 * parser raised it. Rows of both point to the constant sets defined first, so these must outlive
 * the tests. The single tests cover digit reading, division by zero and the nesting limit.
 */
#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Velquin::ArithmeticExpression;

namespace {

const ArithmeticExpression::Constants kNoConstants;
// One name begins the other. The error table expects "AB" to fail with this set: A is taken as the
// constant and B is left over.
const ArithmeticExpression::Constants kAandAB{{"A", 2.0}, {"AB", 5.0}};
// The same clash with a longer name: "WIDTH" fails because W already matches, while "W*2+H" gives
// 10 * 2 + 3 = 23.
const ArithmeticExpression::Constants kWidths{{"W", 10.0}, {"WIDTH", 400.0}, {"H", 3.0}};

// One expression and its result. The backslash divides and rounds down, so -7\2 is -4, not -3. It
// shares its rank with * and runs left to right: 10\4*2 is 2 * 2 = 4, and 2*3\4 is 6\4 = 1. The
// remainder keeps the sign of the left operand, so -7%3 is -1.
struct ValueCase
{
    const char* text;
    const ArithmeticExpression::Constants* constants;
    double expected;
};

// Exact equality throughout: the digit-by-digit number reading is part of the contract.
const ValueCase kValueCases[] = {
    {"  7 ", &kNoConstants, 7.0},
    {"8/2/2", &kNoConstants, 2.0},
    {"2-1-1", &kNoConstants, 0.0},
    {"2+3*4", &kNoConstants, 14.0},
    {"(2+3)*4", &kNoConstants, 20.0},
    {"-2*3", &kNoConstants, -6.0},
    {"- (1)", &kNoConstants, -1.0},
    {"+-+3", &kNoConstants, -3.0},
    {"--2", &kNoConstants, 2.0},
    {"2*-3", &kNoConstants, -6.0},
    {"7\\2", &kNoConstants, 3.0},
    {"-7\\2", &kNoConstants, -4.0},
    {"10\\4*2", &kNoConstants, 4.0},
    {"2*3\\4", &kNoConstants, 1.0},
    {"7%3", &kNoConstants, 1.0},
    {"-7%3", &kNoConstants, -1.0},
    {"7.5%2", &kNoConstants, 1.5},
    {".5", &kNoConstants, 0.5},
    {"5.", &kNoConstants, 5.0},
    {".", &kNoConstants, 0.0},
    {"0.3", &kNoConstants, 3 * 0.1},
    {"0.25", &kNoConstants, 0.25},
    {"2 * ( 3 + 4 ) - 1", &kNoConstants, 13.0},
    {"A*3", &kAandAB, 6.0},
    {"W*2+H", &kWidths, 23.0},
    {"H\\2", &kWidths, 1.0},
};

class ExpressionValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ExpressionValueTest, Evaluates)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(ArithmeticExpression::evaluate(c.text, *c.constants), c.expected) << "'" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionValueTest, ::testing::ValuesIn(kValueCases));

// The digit 3 is multiplied by 0.1, which lands just above the double nearest to 0.3. The second
// check fails if number reading is handed to a correctly rounding library function.
TEST(ExpressionTest, ZeroPointThreeIsThreeTimesOneTenthNotTheNearestDouble)
{
    const double value = ArithmeticExpression::evaluate("0.3", kNoConstants);
    EXPECT_EQ(value, 0.30000000000000004);
    EXPECT_NE(value, 0.3);
}

TEST(ExpressionTest, DivisionByZeroIsNotAnError)
{
    EXPECT_EQ(ArithmeticExpression::evaluate("1/0", kNoConstants), std::numeric_limits<double>::infinity());
    // NaN compares unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(ArithmeticExpression::evaluate("0/0", kNoConstants)));
    // An infinite quotient is kept as it is rather than floored.
    EXPECT_EQ(ArithmeticExpression::evaluate("1\\0", kNoConstants), std::numeric_limits<double>::infinity());
}

struct ErrorCase
{
    std::string text;
    const ArithmeticExpression::Constants* constants;
    const char* message; // followed directly by the whole text
    const char* step;    // the step that raised it, in place of a source file
};

// The step tells where reading stopped. factor reports a missing operand or closing parenthesis,
// constant an operand that starts with no digit, point or known name, and evaluate text left over
// after a complete expression, such as the (3) of "2(3)". A tab is not skipped as a blank is.
const ErrorCase kErrorCases[] = {
    {"", &kNoConstants, "Unexpected end of expression ", "factor"},
    {"1 +", &kNoConstants, "Unexpected end of expression ", "factor"},
    {"(1+2", &kNoConstants, "Mismatching parenthesis in expression", "factor"},
    {"((1)", &kNoConstants, "Mismatching parenthesis in expression", "factor"},
    {"2(3)", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"1\t+2", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"AB", &kAandAB, "Unknown character in expression ", "evaluate"},
    {"WIDTH", &kWidths, "Unknown character in expression ", "evaluate"},
    {".5.3", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"1.2.3", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"1e3", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"1)", &kNoConstants, "Unknown character in expression ", "evaluate"},
    {"B", &kAandAB, "Unknown character in expression ", "constant"},
    {"x+1", &kNoConstants, "Unknown character in expression ", "constant"},
    {"2*\t3", &kNoConstants, "Unknown character in expression ", "constant"},
};

class ExpressionErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ExpressionErrorTest, ThrowsWithTheWholeText)
{
    const ErrorCase& c = GetParam();
    try
    {
        ArithmeticExpression::evaluate(c.text, *c.constants);
        // Reached only when evaluate returned normally.
        FAIL() << "no exception for '" << c.text << "'";
    }
    catch (const Velquin::CException& e)
    {
        // For "B" this is "Unknown character in expression
        // B(Velquin::ArithmeticExpression::constant:". The parenthesis message has no blank at its
        // end, so there the text follows directly.
        const std::string expected =
            std::string(c.message) + c.text + "(Velquin::ArithmeticExpression::" + c.step + ":";
        // Only the beginning is compared; what follows the colon is left open.
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionErrorTest, ::testing::ValuesIn(kErrorCases));

TEST(ExpressionTest, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    const int levels = ArithmeticExpression::kMaxDepth;
    // Exactly at the limit, which must still be accepted; the last entry of the hostile list is
    // one level deeper.
    const std::string deepestAccepted = std::string(levels, '(') + "1" + std::string(levels, ')');
    EXPECT_EQ(ArithmeticExpression::evaluate(deepestAccepted, kNoConstants), 1.0);
    // Signs use up depth as parentheses do. The expected 1.0 also relies on kMaxDepth being even,
    // since an odd number of minus signs would give -1.
    EXPECT_EQ(ArithmeticExpression::evaluate(std::string(levels, '-') + "1", kNoConstants), 1.0);

    const std::string hostile[] = {
        std::string(200000, '(') + "1" + std::string(200000, ')'),
        std::string(200001, '-') + "1",
        std::string(levels + 1, '(') + "1" + std::string(levels + 1, ')'),
    };
    for (const std::string& text : hostile)
    {
        try
        {
            ArithmeticExpression::evaluate(text, kNoConstants);
            FAIL() << "accepted " << text.size() << " characters of nesting";
        }
        catch (const Velquin::CException& e)
        {
            // The message repeats the text uncut, even the first one with its 400001 characters.
            const std::string expected = "Expression nested too deeply " + text + "(Velquin::ArithmeticExpression::factor:";
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
    }
}

TEST(ExpressionTest, SequentialNestingDoesNotAccumulate)
{
    // Depth is the nesting at one point, not the number of parentheses in the text.
    std::string text = "0";
    // A round adds 1 - (-1) = 2, so 3 * kMaxDepth rounds give 6 * kMaxDepth, with far more
    // parentheses than the limit but never one inside another.
    for (int i = 0; i < 3 * ArithmeticExpression::kMaxDepth; ++i)
        text += "+(1)-(-1)";
    EXPECT_EQ(ArithmeticExpression::evaluate(text, kNoConstants), 6.0 * ArithmeticExpression::kMaxDepth);
}

} // namespace
