#pragma once
// Objects placed in pages taken straight from the system. In fresh zero pages a page becomes resident
// only when it is first touched, so a large table that is mostly never reached costs only the pages in
// use, and a table whose all-zero bytes are its starting state needs no initialising pass. The heap
// can't promise either: it hands back blocks that earlier owners wrote all over.
// Thread: any but the audio thread (making and releasing are system calls); the object is then used as
// its own header says.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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

// Pages kept for reuse: a released region waits, with whatever its last object touched, for the next
// object of the same type, up to kKept regions per type. A reused region is resident where the last
// object wrote, as a heap block would be, but saves the page faults of fresh pages, which cost tens of
// microseconds each on some systems. Only for types whose construction sets every byte they read later
// (not for tables that count on zero bytes).
template <typename T>
class PageStash
{
public:
    static constexpr std::size_t kKept = 4;

    static void* Take()
    {
        PageStash& stash = Get();
        {
            std::lock_guard<std::mutex> lock(stash.mMutex);
            if (!stash.mRegions.empty())
            {
                void* region = stash.mRegions.back();
                stash.mRegions.pop_back();
                return region;
            }
        }
        void* pages = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        return pages;
    }

    static void Give(void* region)
    {
        if (!sGone)
        {
            PageStash& stash = Get();
            std::lock_guard<std::mutex> lock(stash.mMutex);
            if (stash.mRegions.size() < kKept)
            {
                stash.mRegions.push_back(region);
                return;
            }
        }
        munmap(region, sizeof(T));
    }

private:
    PageStash() { mRegions.reserve(kKept); }
    ~PageStash()
    {
        sGone = true; // objects released later (at unload) give their pages straight back
        for (void* region : mRegions)
            munmap(region, sizeof(T));
    }
    static PageStash& Get()
    {
        static PageStash stash;
        return stash;
    }

    static inline bool sGone = false;
    std::mutex mMutex;
    std::vector<void*> mRegions;
};

template <typename T>
struct ReusedPagesDelete
{
    void operator()(T* object) const
    {
        if (!object)
            return;
        object->~T();
        PageStash<T>::Give(static_cast<void*>(object));
    }
};

template <typename T>
using ReusedPagesPtr = std::unique_ptr<T, ReusedPagesDelete<T>>;

// A default-initialised object in a kept region, or in fresh pages when none waits.
template <typename T>
ReusedPagesPtr<T> MakeInReusedPages()
{
    static_assert(alignof(T) <= 4096, "pages are aligned to 4 KiB");
    void* pages = PageStash<T>::Take();
    try
    {
        return ReusedPagesPtr<T>(new (pages) T);
    }
    catch (...)
    {
        PageStash<T>::Give(pages);
        throw;
    }
}

// Records whose all-zero bytes are a valid starting value: plain records, and lock-free atomics of plain
// values (their default construction writes nothing, and their zero bytes hold the value zero).
template <typename T>
struct StartsAsZeroBytes
    : std::bool_constant<std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value>
{
};
template <typename U>
struct StartsAsZeroBytes<std::atomic<U>>
    : std::bool_constant<StartsAsZeroBytes<U>::value && std::atomic<U>::is_always_lock_free &&
                         sizeof(std::atomic<U>) == sizeof(U)>
{
};

// An array of records in fresh zero pages: nothing is written up front, every record starts as zero
// bytes, and a page becomes resident only when the records on it are first touched.
template <typename T>
class ZeroPagesArray
{
    static_assert(StartsAsZeroBytes<T>::value, "records that start as zero bytes only");

public:
    ZeroPagesArray() = default;
    // Throws std::bad_alloc when the system gives no pages.
    explicit ZeroPagesArray(std::size_t count) : mSize(count)
    {
        if (count == 0)
            return;
        void* pages = mmap(nullptr, Bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        mData = static_cast<T*>(pages);
    }
    ~ZeroPagesArray() { reset(); }
    ZeroPagesArray(ZeroPagesArray&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0))
    {
    }
    ZeroPagesArray& operator=(ZeroPagesArray&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            mData = std::exchange(other.mData, nullptr);
            mSize = std::exchange(other.mSize, 0);
        }
        return *this;
    }
    ZeroPagesArray(const ZeroPagesArray&) = delete;
    ZeroPagesArray& operator=(const ZeroPagesArray&) = delete;

    T* data() const { return mData; }
    T* get() const { return mData; }
    std::size_t size() const { return mSize; }
    T& operator[](std::size_t i) const { return mData[i]; }

    void reset()
    {
        if (mData)
            munmap(static_cast<void*>(mData), Bytes());
        mData = nullptr;
        mSize = 0;
    }

private:
    std::size_t Bytes() const { return mSize * sizeof(T); }

    T* mData = nullptr;
    std::size_t mSize = 0;
};

} // namespace Velquin
