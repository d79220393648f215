#pragma once

#include <atomic>
#include <cstdint>

// Which vector instructions this build can use at all: x86-64 always has SSE2 and may have AVX2;
// arm64 always has NEON with double-precision lanes. Anything else runs the scalar path only.
#if defined(__x86_64__) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define WUMP_SIMD_X86_64 1
#elif defined(__aarch64__) || defined(_M_ARM64)
#define WUMP_SIMD_ARM64 1
#endif

namespace base
{
enum class SimdLevel
{
    scalar,
    sse2,
    avx2, // with FMA beside it, which every processor with AVX2 has
    neon
};

// The run-time choice of vector code. Every path computes the same bits, so the choice is only a
// matter of speed; a limit lets a test or a user compare the paths. Thread-safe: code reads the
// active level when it starts a piece of work (a block), and a new limit applies from the next one.
class SimdDispatch
{
public:
    // The best level this processor and its operating system support.
    static SimdLevel detected() noexcept;
    // The level to run now: the detected one, or the best one at or below the limit. Inline, as the
    // maths functions ask it at every call: one relaxed load once the level is settled.
    static SimdLevel active() noexcept
    {
        const int level = current.load(std::memory_order_relaxed);
        return level >= 0 ? (SimdLevel) level : settle();
    }

    // Runs at most `level` from now on: scalar, then the baseline vectors (SSE2 or NEON), then AVX2.
    // A level this machine lacks stands for the best one below it. Returns the level now active.
    static SimdLevel limitTo(SimdLevel level) noexcept;
    static SimdLevel removeLimit() noexcept;

    // Whether code at this level may use fused multiply-adds (for exact products, never to round).
    static bool hasFusedMultiplyAdd(SimdLevel level) noexcept
    {
        return level == SimdLevel::avx2 || level == SimdLevel::neon;
    }

    static const char* name(SimdLevel level) noexcept;
    // "scalar", "sse2", "avx2" or "neon"; false for anything else.
    static bool parse(const char* text, SimdLevel& level) noexcept;

    // The x86 level from the processor's feature words (CPUID leaf 1 ECX, leaf 7 EBX, and XCR0, the
    // register state the operating system saves); separate from reading them so that it can be tested.
    static SimdLevel levelFromX86Features(uint32_t leaf1Ecx, uint32_t leaf7Ebx, uint64_t xcr0) noexcept;

private:
    // The active level, or -1 until the first call settles it on the detected one. Constant-
    // initialised, so that code running before main (another file's statics) finds it ready.
    static std::atomic<int> current;
    static SimdLevel settle() noexcept;
};
} // namespace base
