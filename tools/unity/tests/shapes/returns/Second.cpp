#include <cstddef>
#include <functional>
#include <type_traits>

// A return type with parentheses in its template arguments.
static std::function<int()> TellReturned(std::size_t value)
{
    return [value] { return static_cast<int>(value); };
}

// Alone TellReturned(3) is this one; batched after First.cpp, the int overload there.
static_assert(std::is_same_v<decltype(TellReturned(3)), std::function<int()>>);

int SecondReturned()
{
    return TellReturned(3)();
}
