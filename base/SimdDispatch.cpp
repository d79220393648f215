/*
 * Finds the best vector level of the machine and keeps the level to run in one shared atomic int.
 * Detection goes through detected(), which runs it once; settle(), limitTo() and removeLimit()
 * then store that result, or a lower level, for active() to read. No set-up call is needed, as the
 * first read of an unset level settles it.
 */
#include "base/SimdDispatch.h"

#include <initializer_list>
#include <cstring>

#if defined(WUMP_SIMD_X86_64)
#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace base
{
namespace
{
// Orders levels by capability, because the enum's own order puts neon above avx2. The two
// baselines share rank 1, so either one can stand for the other in a limit.
int rank(SimdLevel level) noexcept
{
    switch (level)
    {
    case SimdLevel::scalar:
        return 0;
    case SimdLevel::sse2:
    case SimdLevel::neon:
        return 1;
    case SimdLevel::avx2:
        return 2;
    }
    return 0;
}

#if defined(WUMP_SIMD_X86_64)
SimdLevel readX86() noexcept
{
    // Words that cannot be read stay zero, so their feature tests fail and the level falls back to
    // sse2.
    uint32_t leaf1Ecx = 0, leaf7Ebx = 0;
    uint64_t xcr0 = 0;
#if defined(_MSC_VER) && !defined(__clang__)
    int r[4];
    __cpuid(r, 0);
    const int maxLeaf = r[0];
    __cpuid(r, 1);
    leaf1Ecx = (uint32_t) r[2];
    if (maxLeaf >= 7)
    {
        __cpuidex(r, 7, 0);
        leaf7Ebx = (uint32_t) r[1];
    }
    // XGETBV faults unless the system has enabled it, which bit 27 (OSXSAVE) reports; without it
    // xcr0 stays 0.
    if (leaf1Ecx & (1u << 27))
        xcr0 = _xgetbv(0);
#else
    unsigned a, b, c, d;
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (__get_cpuid(1, &a, &b, &c, &d))
        leaf1Ecx = c;
    if (maxLeaf >= 7)
    {
        __cpuid_count(7, 0, a, b, c, d);
        leaf7Ebx = b;
    }
    if (leaf1Ecx & (1u << 27))
    {
        uint32_t lo, hi;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = ((uint64_t) hi << 32) | lo;
    }
#endif
    return SimdDispatch::levelFromX86Features(leaf1Ecx, leaf7Ebx, xcr0);
}
#endif

SimdLevel detect() noexcept
{
#if defined(WUMP_SIMD_X86_64)
    return readX86();
#elif defined(WUMP_SIMD_ARM64)
    return SimdLevel::neon;
#else
    return SimdLevel::scalar;
#endif
}
} // namespace

std::atomic<int> SimdDispatch::current{-1};

SimdLevel SimdDispatch::settle() noexcept
{
    // A limit set meanwhile wins over the detected level.
    int expected = -1;
    // The exchange succeeds only while the value is still -1. The reload then returns whatever
    // won, be it this level or a limit from another thread.
    current.compare_exchange_strong(expected, (int) detected(), std::memory_order_relaxed);
    return (SimdLevel) current.load(std::memory_order_relaxed);
}

SimdLevel SimdDispatch::levelFromX86Features(uint32_t leaf1Ecx, uint32_t leaf7Ebx, uint64_t xcr0) noexcept
{
    const bool fma = (leaf1Ecx >> 12) & 1, osxsave = (leaf1Ecx >> 27) & 1, avx = (leaf1Ecx >> 28) & 1;
    const bool avx2 = (leaf7Ebx >> 5) & 1;
    // The processor may have the instructions while the operating system does not save the upper
    // halves of the registers: then they must not be used.
    const bool osSavesYmm = (xcr0 & 6) == 6;
    // Mask 6 picks the SSE and AVX state bits, and both must be set: xcr0 = 7 gives 6 and passes,
    // 3 gives 2 and yields sse2.
    if (fma && osxsave && avx && avx2 && osSavesYmm)
        return SimdLevel::avx2;
    return SimdLevel::sse2;
}

SimdLevel SimdDispatch::detected() noexcept
{
    // A local static is initialised once even when threads race here, so later calls skip the
    // CPUID reads.
    static const SimdLevel level = detect();
    return level;
}

SimdLevel SimdDispatch::limitTo(SimdLevel level) noexcept
{
    const SimdLevel best = detected();
    SimdLevel chosen = SimdLevel::scalar;
    // A limit at or above the machine's rank changes nothing: avx2 on an arm64 machine gives neon.
    // Below it, rank 1 means the machine's own baseline, so neon on an AVX2 machine gives sse2.
    if (rank(level) >= rank(best))
        chosen = best;
    else if (rank(level) == 1)
        chosen = best == SimdLevel::avx2 ? SimdLevel::sse2 : best;
    current.store((int) chosen, std::memory_order_relaxed);
    return chosen;
}

SimdLevel SimdDispatch::removeLimit() noexcept
{
    current.store((int) detected(), std::memory_order_relaxed);
    return detected();
}

const char* SimdDispatch::name(SimdLevel level) noexcept
{
    switch (level)
    {
    case SimdLevel::scalar:
        return "scalar";
    case SimdLevel::sse2:
        return "sse2";
    case SimdLevel::avx2:
        return "avx2";
    case SimdLevel::neon:
        return "neon";
    }
    return "scalar";
}

bool SimdDispatch::parse(const char* text, SimdLevel& level) noexcept
{
    if (text == nullptr)
        return false;
    // Matches the whole, case-sensitive name through name(), so the two functions cannot disagree
    // on spelling. On failure the caller's level is left as it was.
    for (SimdLevel l : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::neon})
        if (std::strcmp(text, name(l)) == 0)
        {
            level = l;
            return true;
        }
    return false;
}
} // namespace base
