#pragma once
// An allocator whose elements added without a value (vector::resize) are default-initialised, not
// value-initialised: a table of plain numbers or pointers that is written whole right after it grows
// pays no zeroing pass first. Elements added with a value are built from it as usual.
// Thread: as the container that uses it.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Velquin {

template <typename T, typename Base = std::allocator<T>>
class DefaultInitAllocator : public Base
{
    using Traits = std::allocator_traits<Base>;

public:
    template <typename U>
    struct rebind
    {
        using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
    };

    using Base::Base;
    DefaultInitAllocator() = default;
    template <typename U, typename B>
    DefaultInitAllocator(const DefaultInitAllocator<U, B>& other) noexcept
        : Base(other)
    {
    }

    template <typename U>
    void construct(U* where) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(where)) U;
    }
    template <typename U, typename... Args>
    void construct(U* where, Args&&... args)
    {
        Traits::construct(static_cast<Base&>(*this), where, std::forward<Args>(args)...);
    }
};

} // namespace Velquin
