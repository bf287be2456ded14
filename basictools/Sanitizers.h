#pragma once
// Thread: any (compile-time only).
// VELQUIN_ASAN and VELQUIN_TSAN_BUILD say which sanitizer this code is built with, for gcc and clang alike
// (clang 14 has no __SANITIZE_ADDRESS__, gcc no __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define VELQUIN_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VELQUIN_TSAN_BUILD 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VELQUIN_ASAN)
#define VELQUIN_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VELQUIN_TSAN_BUILD)
#define VELQUIN_TSAN_BUILD 1
#endif
#endif
