// The SDK's reference count on Linux adds atomically and then reads the count back plainly, so two threads
// releasing one object at once can both see zero (or neither). Its C11 <stdatomic.h> road returns the result
// of the atomic add instead; with GCC that header is C only, so this one gives that road the C++ atomics.
// Only the SDK's funknown.cpp sees this folder.
#pragma once
#include <atomic>
#include <cstdint>

using atomic_int_least32_t = std::atomic<std::int_least32_t>;
using std::atomic_fetch_add;
