// libFuzzer target: the arithmetic expression evaluator on arbitrary text, with constants whose names
// overlap. It may refuse with CException, but never crash, recurse without bound or read past the text.
#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"

#include <cstdint>
#include <string>

using Velquin::ArithmeticExpression;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ArithmeticExpression::Constants kConstants = {
        {"A", 2.0}, {"AB", 5.0}, {"W", 3.0}, {"WIDTH", 400.0}, {"x1", 0.5}, {"ZERO", 0.0}, {"BIG", 1e308},
    };
    // Exactly the input's bytes in their own buffer, so a read past them is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        ArithmeticExpression::evaluate(text, kConstants);
    }
    catch (const Velquin::CException&)
    {
    }
    return 0;
}
