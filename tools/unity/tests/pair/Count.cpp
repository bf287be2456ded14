/*
 * Formats a fixed int through a file-local helper, giving "int:7".
 */
#include <string>

namespace pair {
namespace {

std::string TellValue(int value)
{
    return "int:" + std::to_string(value);
}

} // namespace

std::string IntOverloadText()
{
    return TellValue(7);
}

} // namespace pair
