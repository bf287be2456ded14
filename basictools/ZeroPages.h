#pragma once
// Objects placed in fresh zero pages taken straight from the system. A page becomes resident only when
// it is first touched, whatever the heap held before, so a large table that is mostly never reached
// costs only the pages in use, and a table whose all-zero bytes are its starting state needs no
// initialising pass. The heap can't promise either: it hands back blocks that earlier owners wrote.
// Thread: any but the audio thread (making and releasing are system calls); the object is then used as
// its own header says.
#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Velquin {

template <typename T>
struct ZeroPagesDelete
{
    void operator()(T* object) const
    {
        if (!object)
            return;
        object->~T();
        munmap(static_cast<void*>(object), sizeof(T));
    }
};

template <typename T>
using ZeroPagesPtr = std::unique_ptr<T, ZeroPagesDelete<T>>;

// Without arguments the object is default-initialised, never value-initialised: zeroing would touch
// every page. Throws std::bad_alloc when the system gives no pages.
template <typename T, typename... Args>
ZeroPagesPtr<T> MakeInZeroPages(Args&&... args)
{
    static_assert(alignof(T) <= 4096, "pages are aligned to 4 KiB");
    void* pages = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    try
    {
        if constexpr (sizeof...(Args) == 0)
            return ZeroPagesPtr<T>(new (pages) T);
        else
            return ZeroPagesPtr<T>(new (pages) T(std::forward<Args>(args)...));
    }
    catch (...)
    {
        munmap(pages, sizeof(T));
        throw;
    }
}

} // namespace Velquin
