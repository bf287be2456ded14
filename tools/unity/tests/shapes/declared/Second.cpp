#include <cstddef>

// Declared static, defined without: internal linkage all the same.
static constexpr int TellDeclared(std::size_t value);

constexpr int TellDeclared(std::size_t value)
{
    return static_cast<int>(value) + 1;
}

// Alone TellDeclared(3) is this one; batched after First.cpp, the int overload there.
static_assert(TellDeclared(3) == 4);
