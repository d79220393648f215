/*
 * Wraps one 256-bit AVX register as four double lanes, so that templates written on a lane set,
 * such as those of LaneMath, can run on it unchanged. Values enter through broadcast, load or
 * join, pass through lane-by-lane arithmetic, and leave through store or as two SSE2 halves.
 * Comparisons give masks, which select and zeroWhere use in place of branches. The set at the end
 * pairs this wide type with Sse2D2 for two-lane work and carries the flags by which shared code
 * picks its variant. Results must match ScalarD2's bit for bit, so operand order matters even
 * where the mathematics is symmetric.
 */
#pragma once

#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_X86_64)
#include "dsp/lanes/Sse2Lanes.h"

#include <cstdint>
#include <immintrin.h>

namespace lanes
{
// Sse2Lanes.h is included above this point, so Sse2D2's own functions are defined outside the
// region.
WUMP_AVX2_BEGIN

// Four doubles in one AVX register; the same operations as two Sse2D2, lane for lane.
struct Avx2D4
{
    static constexpr int width = 4;
    using Half = Sse2D2;

    // Each lane is all ones or all zeros, as the comparisons below leave it. any, all, laneBits
    // and select read only a lane's top bit, but zeroWhere uses all 64, so a half-set lane would
    // make them disagree.
    struct Mask
    {
        __m256d m;
        friend WUMP_ALWAYS_INLINE Mask operator&(Mask x, Mask y) noexcept
        {
            return {_mm256_and_pd(x.m, y.m)};
        }
        friend WUMP_ALWAYS_INLINE Mask operator|(Mask x, Mask y) noexcept { return {_mm256_or_pd(x.m, y.m)}; }
        // Bit i set where lane i is.
        friend WUMP_ALWAYS_INLINE int laneBits(Mask x) noexcept { return _mm256_movemask_pd(x.m); }
        // Lanes set in y and not in x: the instruction complements its first operand. With x set
        // in lanes 0 and 1 and y in lanes 1 and 2, only lane 2 remains.
        friend WUMP_ALWAYS_INLINE Mask andNot(Mask x, Mask y) noexcept
        {
            return {_mm256_andnot_pd(x.m, y.m)};
        }
        friend WUMP_ALWAYS_INLINE bool any(Mask x) noexcept { return _mm256_movemask_pd(x.m) != 0; }
        // 15 is binary 1111, one bit for each of the four lanes.
        friend WUMP_ALWAYS_INLINE bool all(Mask x) noexcept { return _mm256_movemask_pd(x.m) == 15; }
    };

    __m256d v;

    static WUMP_ALWAYS_INLINE Avx2D4 broadcast(double x) noexcept { return {_mm256_set1_pd(x)}; }
    static WUMP_ALWAYS_INLINE Avx2D4 zero() noexcept { return {_mm256_setzero_pd()}; }
    // The aligned load: p must be a multiple of 32 bytes or the instruction may fault. ScalarD2
    // has no such need, so a buffer that works there can still fail here. store has the same rule.
    static WUMP_ALWAYS_INLINE Avx2D4 load(const double* p) noexcept { return {_mm256_load_pd(p)}; }
    static WUMP_ALWAYS_INLINE Avx2D4 join(Sse2D2 low, Sse2D2 high) noexcept
    {
        // The cast leaves the upper two lanes undefined; the insert at position 1 then overwrites
        // exactly those, so no undefined lane gets out.
        return {_mm256_insertf128_pd(_mm256_castpd128_pd256(low.v), high.v, 1)};
    }
    WUMP_ALWAYS_INLINE void store(double* p) const noexcept { _mm256_store_pd(p, v); }
    WUMP_ALWAYS_INLINE Sse2D2 low() const noexcept { return {_mm256_castpd256_pd128(v)}; }
    WUMP_ALWAYS_INLINE Sse2D2 high() const noexcept { return {_mm256_extractf128_pd(v, 1)}; }

    friend WUMP_ALWAYS_INLINE Avx2D4 operator+(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_add_pd(x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 operator-(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_sub_pd(x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 operator*(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_mul_pd(x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 operator/(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_div_pd(x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 sqrt(Avx2D4 x) noexcept { return {_mm256_sqrt_pd(x.v)}; }
    friend WUMP_ALWAYS_INLINE Avx2D4 abs(Avx2D4 x) noexcept
    {
        // -0.0 has only the sign bit set, so this clears the sign and keeps the other 63 bits, a
        // NaN's included.
        return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 floor(Avx2D4 x) noexcept { return {_mm256_floor_pd(x.v)}; }
    // Where |x| < 2^51 the rounding instruction gives what the additions of the other paths give.
    friend WUMP_ALWAYS_INLINE Avx2D4 floorSmall(Avx2D4 x) noexcept { return {_mm256_floor_pd(x.v)}; }
    // Lanes 0 and 1 exchanged, and 2 and 3.
    friend WUMP_ALWAYS_INLINE Avx2D4 swapPairs(Avx2D4 x) noexcept { return {_mm256_permute_pd(x.v, 5)}; }
    // Lanes 0 of each pair of x and y interleaved (x0 y0 x2 y2), and lanes 1 (x1 y1 x3 y3).
    friend WUMP_ALWAYS_INLINE Avx2D4 evenLanes(Avx2D4 x, Avx2D4 y) noexcept
    {
        // AVX unpacks within each 128-bit half, which is why lane 2 follows lane 0 here and not
        // lane 1.
        return {_mm256_unpacklo_pd(x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 oddLanes(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_unpackhi_pd(x.v, y.v)};
    }
    // Where a lane holds a NaN or two zeros the second operand comes back: min(NaN, 1) is 1 but
    // min(1, NaN) is NaN. Swapping the arguments therefore changes results; max behaves alike.
    friend WUMP_ALWAYS_INLINE Avx2D4 min(Avx2D4 x, Avx2D4 y) noexcept { return {_mm256_min_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Avx2D4 max(Avx2D4 x, Avx2D4 y) noexcept { return {_mm256_max_pd(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask lt(Avx2D4 x, Avx2D4 y) noexcept
    {
        // An ordered comparison, false where either lane is NaN, so a false lt does not imply that
        // x >= y.
        return {_mm256_cmp_pd(x.v, y.v, _CMP_LT_OQ)};
    }
    friend WUMP_ALWAYS_INLINE Mask le(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_cmp_pd(x.v, y.v, _CMP_LE_OQ)};
    }
    friend WUMP_ALWAYS_INLINE Mask gt(Avx2D4 x, Avx2D4 y) noexcept
    {
        return {_mm256_cmp_pd(x.v, y.v, _CMP_GT_OQ)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 select(Mask m, Avx2D4 x, Avx2D4 y) noexcept
    {
        // The blend takes its second operand where the mask is set, hence y before x.
        return {_mm256_blendv_pd(y.v, x.v, m.m)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 zeroWhere(Mask m, Avx2D4 x) noexcept
    {
        // Clears all 64 bits of a masked lane, so even a NaN, an infinity or -0.0 becomes +0.0.
        return {_mm256_andnot_pd(m.m, x.v)};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 bitAnd(Avx2D4 x, uint64_t bits) noexcept
    {
        // The casts change only the type, so bits is applied to each double's bit pattern and not
        // to its value.
        return {_mm256_and_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x((long long) bits)))};
    }
    friend WUMP_ALWAYS_INLINE Avx2D4 bitOr(Avx2D4 x, uint64_t bits) noexcept
    {
        return {_mm256_or_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x((long long) bits)))};
    }
};

// Moves the raw bits right and fills with zeros, the sign bit included. For 1.0, n = 52 leaves the
// integer 1023 in the lane, the biased exponent; read as a double that is a tiny denormal. Keep n
// within 0 to 63, since the plain set shifts a uint64_t.
template <int n> WUMP_ALWAYS_INLINE Avx2D4 shiftRightBits(Avx2D4 x) noexcept
{
    return {_mm256_castsi256_pd(_mm256_srli_epi64(_mm256_castpd_si256(x.v), n))};
}

// The reverse direction: the integer 1023 shifted left by 52 is the bit pattern of 1.0.
template <int n> WUMP_ALWAYS_INLINE Avx2D4 shiftLeftBits(Avx2D4 x) noexcept
{
    return {_mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(x.v), n))};
}

WUMP_AVX2_END

// The AVX2 lane set (its traits: dsp/lanes/LaneMath.h). Two-lane work stays in SSE2 registers
// (encoded for AVX inside AVX2 code).
struct Avx2
{
    static constexpr bool pairRegisters = true;
    static constexpr bool threeOperands = true;
    // Makes LaneMath call the Fused variants of pow1062, exp10 and log10.
    static constexpr bool fusedProducts = true;
    // Possible because Avx2D4 supplies laneBits, evenLanes and oddLanes, which Pair does not.
    static constexpr bool speculativeRelease = true;
    static constexpr bool minMaxClamp = true;
    using D2 = Sse2D2;
    using D4 = Avx2D4;
};
} // namespace lanes
#endif
