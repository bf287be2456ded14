// The allocation counter of EngineAllocationCounter.h: global operator new and delete replaced for the whole
// test program, and under AddressSanitizer its malloc hooks. Linked into every test program that counts.
#include "EngineAllocationCounter.h"
#include "basictools/Sanitizers.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if !defined(VELQUIN_TSAN_BUILD)
#include <dlfcn.h>
#include <pthread.h>
#define VELQUIN_COUNT_LOCKS 1
#endif

// clang's ThreadSanitizer runtime is linked statically and defines operator new itself: there the runtime's
// malloc hooks count, as under AddressSanitizer.
#if defined(VELQUIN_TSAN_BUILD) && defined(__clang__)
#define VELQUIN_COUNT_BY_HOOKS_ONLY 1
#endif

#if defined(VELQUIN_ASAN) || defined(VELQUIN_COUNT_BY_HOOKS_ONLY)
// From the sanitizer runtime (its header does not ship with this compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {
// Per thread, so work on other threads adds nothing while a scope is alive here. It is a flag and
// not a depth: the end of an inner scope would stop the count of an outer one on the same thread.
thread_local bool tCounting = false;
// The totals only grow and are never reset; a scope takes its figure as the difference to the
// total at its start.
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gLocks{0};

#if defined(VELQUIN_COUNT_LOCKS)
using LockFunction = int (*)(pthread_mutex_t*);
std::atomic<LockFunction> gRealLock{nullptr};
std::atomic<LockFunction> gRealTryLock{nullptr};

// The C library's function behind our stand-in, looked up once.
LockFunction Real(std::atomic<LockFunction>& cached, const char* name)
{
    LockFunction found = cached.load(std::memory_order_acquire);
    if (!found)
    {
        found = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, name));
        cached.store(found, std::memory_order_release);
    }
    return found;
}
#endif

#if !defined(VELQUIN_COUNT_BY_HOOKS_ONLY)
void* CountedAlloc(std::size_t size)
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may answer null, which operator new would take for exhausted memory and throw, so
    // an empty request asks for one byte.
    return std::malloc(size ? size : 1);
}
#endif

#if defined(VELQUIN_ASAN) || defined(VELQUIN_COUNT_BY_HOOKS_ONLY)
void MallocHook(const volatile void*, std::size_t)
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}
// The installer takes its hooks as a pair; frees are not counted.
void FreeHook(const volatile void*) {}
// Initialised for its side effect before main runs; the value itself is not read.
const int gHooksInstalled = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook);
#endif
} // namespace

#if !defined(VELQUIN_COUNT_BY_HOOKS_ONLY)
void* operator new(std::size_t size)
{
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size);
}
// Memory from the operators above comes from malloc, so each form of delete has to end in free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#endif

#if defined(VELQUIN_COUNT_LOCKS)
// Counted before the real call, so the number is of attempts: a lock that has to wait or fails
// counts like any other.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (tCounting)
        gLocks.fetch_add(1, std::memory_order_relaxed);
    return Real(gRealLock, "pthread_mutex_lock")(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    if (tCounting)
        gLocks.fetch_add(1, std::memory_order_relaxed);
    return Real(gRealTryLock, "pthread_mutex_trylock")(mutex);
}
#endif

namespace EngineTest {

uint64_t LocksCounted()
{
    return gLocks.load(std::memory_order_relaxed);
}

bool LocksAreCounted()
{
#if defined(VELQUIN_COUNT_LOCKS)
    return true;
#else
    return false;
#endif
}

uint64_t AllocationsCounted()
{
    return gAllocations.load(std::memory_order_relaxed);
}

// The start values are read before the flag goes up, so Count and Locks begin at zero.
CountAllocations::CountAllocations()
    : mStart(AllocationsCounted())
    , mLockStart(LocksCounted())
{
    tCounting = true;
}

CountAllocations::~CountAllocations()
{
    tCounting = false;
}

} // namespace EngineTest
