/*
 * Maps the lane operations to SSE2 registers of two doubles and forms the four-lane type as a Pair
 * of them. Sse2D2 also serves the AVX2 set, both as its two-lane type and as the half that its
 * wide register splits into. SSE2 lacks rounding and blend instructions, so floor, floorSmall and
 * select are put together from additions, comparisons and bit masks. These sequences lean on the
 * default round-to-nearest mode and on lanes of a mask being all ones or all zeros.
 */
#pragma once

#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Pair.h"

#include <cstdint>
#include <emmintrin.h>

namespace lanes
{
// Two doubles in one SSE2 register, the baseline of every x86-64 processor.
struct Sse2D2
{
    static constexpr int width = 2;

    // Comparisons fill a lane with ones or zeros. any and all look only at the top bit, but select
    // and zeroWhere use every bit, so masks must come from comparisons or from combining them.
    struct Mask
    {
        __m128d m;
        friend WUMP_ALWAYS_INLINE Mask operator&(Mask x, Mask y) noexcept { return {_mm_and_pd(x.m, y.m)}; }
        friend WUMP_ALWAYS_INLINE Mask operator|(Mask x, Mask y) noexcept { return {_mm_or_pd(x.m, y.m)}; }
        // The instruction complements its first operand, so this is y without x.
        friend WUMP_ALWAYS_INLINE Mask andNot(Mask x, Mask y) noexcept { return {_mm_andnot_pd(x.m, y.m)}; }
        friend WUMP_ALWAYS_INLINE bool any(Mask x) noexcept { return _mm_movemask_pd(x.m) != 0; }
        // 3 is binary 11, both lanes set.
        friend WUMP_ALWAYS_INLINE bool all(Mask x) noexcept { return _mm_movemask_pd(x.m) == 3; }
    };

    __m128d v;

    static WUMP_ALWAYS_INLINE Sse2D2 broadcast(double x) noexcept { return {_mm_set1_pd(x)}; }
    static WUMP_ALWAYS_INLINE Sse2D2 zero() noexcept { return {_mm_setzero_pd()}; }
    static WUMP_ALWAYS_INLINE Sse2D2 set(double lane0, double lane1) noexcept
    {
        // The intrinsic takes the high lane first, hence the reversed arguments.
        return {_mm_set_pd(lane1, lane0)};
    }
    // p must be 16-byte aligned, here and in store; the aligned forms may fault otherwise.
    static WUMP_ALWAYS_INLINE Sse2D2 load(const double* p) noexcept { return {_mm_load_pd(p)}; }
    WUMP_ALWAYS_INLINE void store(double* p) const noexcept { _mm_store_pd(p, v); }
    WUMP_ALWAYS_INLINE double lane0() const noexcept { return _mm_cvtsd_f64(v); }
    // Only lane 0 can be read out directly, so lane 1 is first copied down into it.
    WUMP_ALWAYS_INLINE double lane1() const noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

    friend WUMP_ALWAYS_INLINE Sse2D2 operator+(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_add_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 operator-(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_sub_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 operator*(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_mul_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 operator/(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_div_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 sqrt(Sse2D2 x) noexcept { return {_mm_sqrt_pd(x.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 abs(Sse2D2 x) noexcept
    {
        return {_mm_andnot_pd(_mm_set1_pd(-0.0), x.v)};
    }
    // SSE2 has no rounding instruction: round to an integer by adding and taking away 2^52 with x's
    // sign, step down where that went up, and keep the sign of x (so floor(-0) = -0). Values of 2^52
    // and more (and NaN) are integers already.
    friend WUMP_ALWAYS_INLINE Sse2D2 floor(Sse2D2 x) noexcept
    {
        const __m128d sign = _mm_and_pd(x.v, _mm_set1_pd(-0.0));
        // The magic number takes x's sign so that the sum's magnitude reaches 2^52, where doubles
        // are 1 apart and the fraction is rounded off. Adding +2^52 to -2.5 would land just below,
        // where they are 0.5 apart, and the half would survive.
        const __m128d magic = _mm_or_pd(_mm_set1_pd(4503599627370496.0), sign);
        // For 2.7 this gives 3, and for -2.5 it gives -2, the tie going to the even neighbour. The
        // addition and subtraction must stay two rounded steps; cancelled against each other they
        // would return x.
        const __m128d rounded = _mm_sub_pd(_mm_add_pd(x.v, magic), magic);
        // The mask ANDed with 1.0 is 1.0 where rounding went up and 0.0 elsewhere: 3 > 2.7 becomes
        // 2, and -2 > -2.5 becomes -3.
        const __m128d down = _mm_sub_pd(rounded, _mm_and_pd(_mm_cmpgt_pd(rounded, x.v), _mm_set1_pd(1.0)));
        // False for NaN too, so the last step passes such lanes through unchanged.
        const __m128d small =
            _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), x.v), _mm_set1_pd(4503599627370496.0));
        // For x = -0.0 the subtraction left +0.0; ORing the sign back in restores -0.0.
        return {_mm_or_pd(_mm_and_pd(small, _mm_or_pd(down, sign)), _mm_andnot_pd(small, x.v))};
    }
    // floor(x) where |x| < 2^51, as ScalarD2's: round with 1.5 * 2^52, step down, keep the sign.
    friend WUMP_ALWAYS_INLINE Sse2D2 floorSmall(Sse2D2 x) noexcept
    {
        // With |x| < 2^51 the sum stays between 2^52 and 2^53 for either sign, where doubles are 1
        // apart, so a single constant does and no range test is needed.
        const __m128d magic = _mm_set1_pd(0x1.8p52);
        const __m128d t = _mm_sub_pd(_mm_add_pd(x.v, magic), magic);
        const __m128d f = _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, x.v), _mm_set1_pd(1.0)));
        // The OR matters for -0.0 alone: a negative x below zero has already come out as -1 or
        // less.
        return {_mm_or_pd(f, _mm_and_pd(x.v, _mm_set1_pd(-0.0)))};
    }
    friend WUMP_ALWAYS_INLINE Sse2D2 swapPairs(Sse2D2 x) noexcept { return {_mm_shuffle_pd(x.v, x.v, 1)}; }
    // minpd returns its second operand for a NaN or two zeros, exactly ScalarD2's x < y ? x : y;
    // max follows the same pattern.
    friend WUMP_ALWAYS_INLINE Sse2D2 min(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_min_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 max(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_max_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask lt(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_cmplt_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask le(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_cmple_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask gt(Sse2D2 x, Sse2D2 y) noexcept { return {_mm_cmpgt_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Sse2D2 select(Mask m, Sse2D2 x, Sse2D2 y) noexcept
    {
        // Keeps x's bits under the mask and y's outside it, then merges the two.
        return {_mm_or_pd(_mm_and_pd(m.m, x.v), _mm_andnot_pd(m.m, y.v))};
    }
    friend WUMP_ALWAYS_INLINE Sse2D2 zeroWhere(Mask m, Sse2D2 x) noexcept
    {
        // Masked lanes become +0.0, even from NaN. LaneMath's flushed uses this to drop tiny
        // filter states.
        return {_mm_andnot_pd(m.m, x.v)};
    }
    friend WUMP_ALWAYS_INLINE Sse2D2 bitAnd(Sse2D2 x, uint64_t bits) noexcept
    {
        // Works on the bit pattern: 0x8000000000000000 would keep just the sign.
        return {_mm_and_pd(x.v, _mm_castsi128_pd(_mm_set1_epi64x((long long) bits)))};
    }
    friend WUMP_ALWAYS_INLINE Sse2D2 bitOr(Sse2D2 x, uint64_t bits) noexcept
    {
        return {_mm_or_pd(x.v, _mm_castsi128_pd(_mm_set1_epi64x((long long) bits)))};
    }
};

// A logical shift of each lane on its own: zeros enter at the top, and nothing passes from one
// lane to the other.
template <int n> WUMP_ALWAYS_INLINE Sse2D2 shiftRightBits(Sse2D2 x) noexcept
{
    return {_mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(x.v), n))};
}

template <int n> WUMP_ALWAYS_INLINE Sse2D2 shiftLeftBits(Sse2D2 x) noexcept
{
    return {_mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(x.v), n))};
}

// The SSE2 lane set (its traits: dsp/lanes/LaneMath.h).
struct Sse2
{
    static constexpr bool pairRegisters = true;
    static constexpr bool threeOperands = false;
    // Baseline SSE2 has no fused multiply-add, so LaneMath calls the Unfused variants.
    static constexpr bool fusedProducts = false;
    static constexpr bool speculativeRelease = false;
    // Clamps use comparisons and selects here; this affects speed and not results.
    static constexpr bool minMaxClamp = false;
    using D2 = Sse2D2;
    using D4 = Pair<Sse2D2>;
};
} // namespace lanes
#endif
