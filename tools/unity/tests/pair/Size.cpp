#include <cstddef>
#include <string>

namespace pair {

static std::string TellValue(std::size_t value)
{
    return "size:" + std::to_string(value);
}

// Alone this prints "size:7"; batched after Count.cpp, "int:7".
std::string SizeText()
{
    return TellValue(7);
}

} // namespace pair
