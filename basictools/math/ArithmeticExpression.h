#pragma once
// Evaluates the arithmetic of numeric XML attributes: + - * / % (fmod) \ (divide then floor), unary
// signs, parentheses, decimal numbers and named constants. Blanks are single spaces.
// Thread: any (re-entrant; the text and the constants are only read).
#include <cstddef>
#include <map>
#include <string>

namespace Velquin {

class ArithmeticExpression
{
public:
    using Constants = std::map<std::string, double>;

    // Throws CException "Unknown character in expression <text>", "Unexpected end of expression <text>",
    // "Mismatching parenthesis in expression<text>" or "Expression nested too deeply <text>".
    static double evaluate(const std::string& text, const Constants& constants);

    // Parentheses and unary minus signs nested deeper than this are refused: each level recurses.
    static constexpr int kMaxDepth = 256;

private:
    explicit ArithmeticExpression(const std::string& text) : mText(text) {}

    char peek() const;
    double number(const Constants& constants);
    double factor(const Constants& constants);
    double constant(const Constants& constants);
    double term(const Constants& constants);
    double expression(const Constants& constants);

    const char mEnd = '$';
    const std::string& mText;
    std::size_t mPosition = 0;
    int mDepth = 0;
};

} // namespace Velquin
