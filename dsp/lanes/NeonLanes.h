/*
 * Maps the lane operations to ARM64 NEON registers of two doubles, and gets four lanes by putting
 * two such registers in a Pair. Comparisons yield integer masks, while the values are floating
 * point, so bit operations reinterpret a register, work on it as integers and reinterpret it back
 * without changing a bit. Where a NEON instruction would differ from ScalarD2 on NaN or signed
 * zeros, a comparison and a select take its place, so that both sets give the same bits. The whole
 * content exists only when WUMP_SIMD_ARM64 is defined.
 */
#pragma once

#include "base/SimdDispatch.h"

#if defined(WUMP_SIMD_ARM64)
#include "dsp/lanes/Pair.h"

#include <arm_neon.h>
#include <cstdint>

namespace lanes
{
// Two doubles in one NEON register. NEON's own min, max and maximum-number instructions treat NaN
// and signed zeros differently from the other paths, so min and max are a comparison and a select.
struct NeonD2
{
    // Pair moves its second load and store on by this many doubles, so it must match the register.
    static constexpr int width = 2;

    // Each lane must be all ones or all zeros: the select works bit by bit, and a partly set lane
    // would mix the bits of two doubles.
    struct Mask
    {
        uint64x2_t m;
        friend WUMP_ALWAYS_INLINE Mask operator&(Mask x, Mask y) noexcept { return {vandq_u64(x.m, y.m)}; }
        friend WUMP_ALWAYS_INLINE Mask operator|(Mask x, Mask y) noexcept { return {vorrq_u64(x.m, y.m)}; }
        // vbicq clears in its first operand the bits set in its second, so y goes first, the
        // reverse of the x86 instruction.
        friend WUMP_ALWAYS_INLINE Mask andNot(Mask x, Mask y) noexcept { return {vbicq_u64(y.m, x.m)}; }
        friend WUMP_ALWAYS_INLINE bool any(Mask x) noexcept
        {
            return (vgetq_lane_u64(x.m, 0) | vgetq_lane_u64(x.m, 1)) != 0;
        }
        friend WUMP_ALWAYS_INLINE bool all(Mask x) noexcept
        {
            // One AND is enough because set lanes are all ones: two set lanes leave a nonzero
            // value, and one clear lane makes it 0.
            return (vgetq_lane_u64(x.m, 0) & vgetq_lane_u64(x.m, 1)) != 0;
        }
    };

    float64x2_t v;

    static WUMP_ALWAYS_INLINE NeonD2 broadcast(double x) noexcept { return {vdupq_n_f64(x)}; }
    static WUMP_ALWAYS_INLINE NeonD2 zero() noexcept { return {vdupq_n_f64(0.0)}; }
    static WUMP_ALWAYS_INLINE NeonD2 set(double lane0, double lane1) noexcept
    {
        return {vcombine_f64(vdup_n_f64(lane0), vdup_n_f64(lane1))};
    }
    static WUMP_ALWAYS_INLINE NeonD2 load(const double* p) noexcept { return {vld1q_f64(p)}; }
    WUMP_ALWAYS_INLINE void store(double* p) const noexcept { vst1q_f64(p, v); }
    WUMP_ALWAYS_INLINE double lane0() const noexcept { return vgetq_lane_f64(v, 0); }
    WUMP_ALWAYS_INLINE double lane1() const noexcept { return vgetq_lane_f64(v, 1); }

    friend WUMP_ALWAYS_INLINE NeonD2 operator+(NeonD2 x, NeonD2 y) noexcept { return {vaddq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 operator-(NeonD2 x, NeonD2 y) noexcept { return {vsubq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 operator*(NeonD2 x, NeonD2 y) noexcept { return {vmulq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 operator/(NeonD2 x, NeonD2 y) noexcept { return {vdivq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 sqrt(NeonD2 x) noexcept { return {vsqrtq_f64(x.v)}; }
    // Clears the sign bit, so -0.0 becomes +0.0.
    friend WUMP_ALWAYS_INLINE NeonD2 abs(NeonD2 x) noexcept { return {vabsq_f64(x.v)}; }
    // Rounds toward minus infinity: -2.5 gives -3, and -0.0 stays -0.0.
    friend WUMP_ALWAYS_INLINE NeonD2 floor(NeonD2 x) noexcept { return {vrndmq_f64(x.v)}; }
    // The same instruction as floor, so it is right beyond 2^51 too, but shared code must not
    // count on that: ScalarD2 leaves larger inputs unspecified.
    friend WUMP_ALWAYS_INLINE NeonD2 floorSmall(NeonD2 x) noexcept { return {vrndmq_f64(x.v)}; }
    // Takes two neighbouring lanes from x followed by x, starting at lane 1: lane 1, then lane 0.
    friend WUMP_ALWAYS_INLINE NeonD2 swapPairs(NeonD2 x) noexcept { return {vextq_f64(x.v, x.v, 1)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 min(NeonD2 x, NeonD2 y) noexcept
    {
        // A comparison with NaN is false and picks y, so min(NaN, 3) is 3 and min(3, NaN) is NaN.
        // Two zeros compare equal and also give y: min(-0.0, +0.0) is +0.0.
        return {vbslq_f64(vcltq_f64(x.v, y.v), x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE NeonD2 max(NeonD2 x, NeonD2 y) noexcept
    {
        // y wins here as well when neither is greater, so max(+0.0, -0.0) is -0.0.
        return {vbslq_f64(vcgtq_f64(x.v, y.v), x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE Mask lt(NeonD2 x, NeonD2 y) noexcept { return {vcltq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask le(NeonD2 x, NeonD2 y) noexcept { return {vcleq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE Mask gt(NeonD2 x, NeonD2 y) noexcept { return {vcgtq_f64(x.v, y.v)}; }
    friend WUMP_ALWAYS_INLINE NeonD2 select(Mask m, NeonD2 x, NeonD2 y) noexcept
    {
        // Takes x's bits where the mask has ones and y's elsewhere.
        return {vbslq_f64(m.m, x.v, y.v)};
    }
    friend WUMP_ALWAYS_INLINE NeonD2 zeroWhere(Mask m, NeonD2 x) noexcept
    {
        // Every bit of a masked lane is cleared, which gives +0.0 whatever x held, NaN included.
        return {vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(x.v), m.m))};
    }
    friend WUMP_ALWAYS_INLINE NeonD2 bitAnd(NeonD2 x, uint64_t bits) noexcept
    {
        return {vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(x.v), vdupq_n_u64(bits)))};
    }
    friend WUMP_ALWAYS_INLINE NeonD2 bitOr(NeonD2 x, uint64_t bits) noexcept
    {
        return {vreinterpretq_f64_u64(vorrq_u64(vreinterpretq_u64_f64(x.v), vdupq_n_u64(bits)))};
    }
};

// n must be a compile-time constant, and this instruction takes 1 to 64, so a shift by 0 does not
// work here although the left shift accepts it. Zeros come in from the left; the sign is not
// copied.
template <int n> WUMP_ALWAYS_INLINE NeonD2 shiftRightBits(NeonD2 x) noexcept
{
    return {vreinterpretq_f64_u64(vshrq_n_u64(vreinterpretq_u64_f64(x.v), n))};
}

template <int n> WUMP_ALWAYS_INLINE NeonD2 shiftLeftBits(NeonD2 x) noexcept
{
    return {vreinterpretq_f64_u64(vshlq_n_u64(vreinterpretq_u64_f64(x.v), n))};
}

// The NEON lane set (its traits: dsp/lanes/LaneMath.h).
struct Neon
{
    static constexpr bool pairRegisters = true;
    static constexpr bool threeOperands = true;
    // Fused multiply-add belongs to the ARM64 base instruction set, so LaneMath takes its Fused
    // variants without a check at run time.
    static constexpr bool fusedProducts = true;
    // Has to stay false while D4 is a Pair, which lacks the laneBits, evenLanes and oddLanes that
    // path calls for.
    static constexpr bool speculativeRelease = false;
    static constexpr bool minMaxClamp = true;
    using D2 = NeonD2;
    using D4 = Pair<NeonD2>;
};
} // namespace lanes
#endif
