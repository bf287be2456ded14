#include <string>

namespace pair {
namespace {

std::string Describe(int value)
{
    return "int:" + std::to_string(value);
}

} // namespace

std::string CountText()
{
    return Describe(7);
}

} // namespace pair
