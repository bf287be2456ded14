/*
 * Computes the result while it reads the text, by recursive descent with no syntax tree.
 * expression handles sums and calls term for products, term calls factor, and factor reads a
 * number, a constant, or a sign or parenthesis that leads back down the same chain. The methods
 * share the cursor mPosition, and each leaves it on the first character it did not use. evaluate
 * makes one object per call and requires the cursor to end up behind the last character.
 */
#include "basictools/math/ArithmeticExpression.h"

#include "basictools/CException.h"

#include <cmath>

namespace Velquin {

namespace {

const char kUnknownCharacter[] = "Unknown character in expression ";
const char kUnexpectedEnd[] = "Unexpected end of expression ";
const char kMismatchingParenthesis[] = "Mismatching parenthesis in expression";
const char kTooDeep[] = "Expression nested too deeply ";

// The exception names the evaluation step that refused the text.
[[noreturn]] void Throw(const std::string& message, const char* step, int line)
{
    throw CException(message, step, line);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double ArithmeticExpression::evaluate(const std::string& text, const Constants& constants)
{
    ArithmeticExpression state(text);
    const double value = state.expression(constants);
    // A leftover means that the grammar stopped early, as at the closing parenthesis of "2)".
    if (state.mPosition != text.size())
        Throw(kUnknownCharacter + text, "Velquin::ArithmeticExpression::evaluate", __LINE__);
    return value;
}

// A '$' in the text looks the same as the end, so callers compare mPosition with the size as well.
char ArithmeticExpression::peek() const
{
    return mPosition < mText.size() ? mText[mPosition] : mEnd;
}

// Takes digits, then at most one point with more digits: "12.5" gives 12 + 5 * 0.1. A lone "."
// reads as 0, and in "1.2.3" reading stops at the second point.
double ArithmeticExpression::number(const Constants&)
{
    double value = 0.0;
    while (mPosition < mText.size() && IsDigit(mText[mPosition]))
        value = value * 10.0 + (mText[mPosition++] - '0');
    if (peek() == '.' && mPosition < mText.size())
    {
        ++mPosition;
        // Summed digit by digit, as the files were always read (0.3 gives 3 * 0.1).
        double weight = 0.1;
        while (mPosition < mText.size() && IsDigit(mText[mPosition]))
        {
            value += (mText[mPosition++] - '0') * weight;
            weight *= 0.1;
        }
    }
    return value;
}

double ArithmeticExpression::constant(const Constants& constants)
{
    const std::size_t rest = mText.size() - mPosition;
    // First match in key order, not the longest: files rely on that order.
    for (const auto& [name, value] : constants)
    {
        // An empty name would match everywhere without moving the cursor. With the names "a" and
        // "ab", the text "ab" matches "a" and leaves "b" unread.
        if (!name.empty() && name.size() <= rest && mText.compare(mPosition, name.size(), name) == 0)
        {
            mPosition += name.size();
            return value;
        }
    }
    Throw(kUnknownCharacter + mText, "Velquin::ArithmeticExpression::constant", __LINE__);
}

double ArithmeticExpression::factor(const Constants& constants)
{
    // Leading blanks and unary plus signs have no effect on the value, so a run of them is skipped
    // without recursion.
    while (mPosition < mText.size() && (mText[mPosition] == ' ' || mText[mPosition] == '+'))
        ++mPosition;
    if (mPosition >= mText.size())
        Throw(kUnexpectedEnd + mText, "Velquin::ArithmeticExpression::factor", __LINE__);

    const char c = mText[mPosition];
    if (c == '.' || IsDigit(c))
        return number(constants);
    if (c != '-' && c != '(')
        return constant(constants);

    // A throw skips the decrement below, which does no harm because the object lives for one
    // evaluate call.
    if (++mDepth > kMaxDepth)
        Throw(kTooDeep + mText, "Velquin::ArithmeticExpression::factor", __LINE__);
    ++mPosition;
    double value;
    if (c == '-')
    {
        // The minus binds to the next factor alone: "-2*3" is (-2)*3.
        value = -factor(constants);
    }
    else
    {
        value = expression(constants);
        if (peek() != ')' || mPosition >= mText.size())
            Throw(kMismatchingParenthesis + mText, "Velquin::ArithmeticExpression::factor", __LINE__);
        ++mPosition;
    }
    --mDepth;
    return value;
}

// Works from left to right, so "8/4*2" is 4. A blank is consumed without an operation, which lets
// "2 * 3" reach its operator, while "2 3" stops at the 3.
double ArithmeticExpression::term(const Constants& constants)
{
    double value = factor(constants);
    for (;;)
    {
        const char op = peek();
        if (mPosition >= mText.size() || (op != '*' && op != '/' && op != '%' && op != '\\' && op != ' '))
            return value;
        ++mPosition;
        if (op == '*')
            value *= factor(constants);
        else if (op == '/')
            value /= factor(constants);
        else if (op == '%')
            value = std::fmod(value, factor(constants));
        else if (op == '\\')
        {
            // "7\2" goes from 3.5 to 3 and "-7\2" from -3.5 to -4, since floor rounds downwards
            // and not towards 0.
            value /= factor(constants);
            // Whole-number division; out of the 64-bit range the quotient is kept as it is.
            if (std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
                value = std::floor(value);
        }
    }
}

// Each operand is a whole term, so products bind tighter; equal ranks run from the left: "10-4-3"
// is 3.
double ArithmeticExpression::expression(const Constants& constants)
{
    double value = term(constants);
    for (;;)
    {
        const char op = peek();
        if (mPosition >= mText.size() || (op != '+' && op != '-' && op != ' '))
            return value;
        ++mPosition;
        if (op == '+')
            value += term(constants);
        else if (op == '-')
            value -= term(constants);
    }
}

} // namespace Velquin
