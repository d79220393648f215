#pragma once

// The few compiler-specific spellings that hot code needs, so that the code itself stays portable.

#if defined(_MSC_VER) && !defined(__clang__)
#define WUMP_ALWAYS_INLINE __forceinline
#define WUMP_UNLIKELY(condition) (condition)
#else
#define WUMP_ALWAYS_INLINE inline __attribute__((always_inline))
#define WUMP_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#endif

// Functions defined between WUMP_AVX2_BEGIN and WUMP_AVX2_END are compiled for AVX2 whatever the rest
// of the build targets; they must run only where SimdDispatch found AVX2. Include every header before
// the region, so that what the headers define stays compiled for the baseline in every file (an inline
// function compiled for AVX2 in one file could otherwise be the copy the linker keeps for all). FMA is
// deliberately not part of the region: lane arithmetic never fuses.
// WUMP_FMA_FUNCTION marks one function that may use std::fma as an instruction.
// MSVC needs neither: it accepts any instruction set's intrinsics anywhere.
#if defined(__x86_64__) && defined(__clang__)
#define WUMP_AVX2_BEGIN                                                                                      \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define WUMP_AVX2_END _Pragma("clang attribute pop")
#define WUMP_FMA_FUNCTION __attribute__((target("fma")))
#elif defined(__x86_64__) && defined(__GNUC__)
#define WUMP_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define WUMP_AVX2_END _Pragma("GCC pop_options")
#define WUMP_FMA_FUNCTION __attribute__((target("fma")))
#else
#define WUMP_AVX2_BEGIN
#define WUMP_AVX2_END
#define WUMP_FMA_FUNCTION
#endif
