#pragma once

// The compressor's per-sample code is written once on a lane set and compiled once per instruction
// set, each in a source file of its own (FetCompressorScalar.cpp, ...Sse2, ...Avx2, ...Neon). A file
// whose instruction set needs it defines WUMP_KERNEL_BEGIN and WUMP_KERNEL_END as a target region,
// after its lanes header and before any other header of dsp/; each header puts only its lane-set
// code between the two, so that everything else it defines stays compiled for the baseline in every
// file.
//
// Everything inside a region is a template on the lane set itself, never on a vector type alone
// (the AVX2 set's two-lane type is SSE2's), so that no inline function compiled for one instruction
// set can stand in for the same function compiled for another. For the same reason that code calls
// no function template of the standard library. Qualified names such as lanes::shiftLeftBits see
// only what was declared before the header that uses them: hence the lanes header first.
//
// A lane set (lanes::Scalar, Sse2, Avx2, Neon) names D2 and D4, two and four doubles with the
// operations of ScalarLanes.h, each giving exactly the plain set's bits, and says
// - pairRegisters: whether two lanes are one register (else two-lane work costs what two scalars
//   do, and more);
// - threeOperands: whether a result may go to a third register (else it overwrites an operand, and
//   keeping both takes a copy);
// - fusedProducts: whether its scalar maths may form exact products with fused multiply-adds;
// - speculativeRelease: whether the sidechain's four sub-steps are first worked out as if all
//   released, then checked (its D4 then needs laneBits, evenLanes and oddLanes);
// - minMaxClamp: whether a clamp takes min and max rather than comparisons and selects.
// The last two, and the release step on a lane pair, only change the speed; bench/README.md says
// which set takes which and why.

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/lanes/Pair.h"

#include <cmath>

#ifndef WUMP_KERNEL_BEGIN
#define WUMP_KERNEL_BEGIN
#define WUMP_KERNEL_END
#endif

WUMP_KERNEL_BEGIN

// What the per-sample code of every part shares on one lane set.
template <class LaneSet> struct LaneMath
{
    using D2 = typename LaneSet::D2;
    using D4 = typename LaneSet::D4;

    static WUMP_ALWAYS_INLINE double larger(double a, double b) noexcept { return a < b ? b : a; }
    static WUMP_ALWAYS_INLINE double smaller(double a, double b) noexcept { return b < a ? b : a; }

    // The engine's maths without the choice FastMath makes at every call: this path knows it.
    static WUMP_ALWAYS_INLINE double pow1062(double x) noexcept
    {
        // FastMath::pow1062Covers(x), compared as a double.
        if (WUMP_UNLIKELY(!(x >= 0x1p-128 && x < 0x1p128)))
            return FastMath::pow1062(x);
        return LaneSet::fusedProducts ? FastMath::pow1062Fused(x) : FastMath::pow1062Unfused(x);
    }

    static WUMP_ALWAYS_INLINE double exp10(double x) noexcept
    {
        if (WUMP_UNLIKELY(!(std::abs(x) < 300.0)))
            return FastMath::exp10(x);
        return LaneSet::fusedProducts ? FastMath::exp10Fused(x) : FastMath::exp10Unfused(x);
    }

    static WUMP_ALWAYS_INLINE double log10(double x) noexcept
    {
        if (WUMP_UNLIKELY(!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp1023)))
            return FastMath::log10(x);
        return LaneSet::fusedProducts ? FastMath::log10Fused(x) : FastMath::log10Unfused(x);
    }

    // Filter states below 1e-30 stored as 0, so that decaying tails never reach denormals.
    static WUMP_ALWAYS_INLINE D2 flushed(D2 v) noexcept
    {
        return zeroWhere(lt(abs(v), D2::broadcast(1e-30)), v);
    }
    static WUMP_ALWAYS_INLINE D4 flushed(D4 v) noexcept
    {
        return zeroWhere(lt(abs(v), D4::broadcast(1e-30)), v);
    }

    // e <= -w ? 0 : (e < w ? (e + w)^2 / (4w) : e). The division only when a lane is inside the
    // knee, which is rare: the divider is the scarcest unit of the whole sample step.
    static WUMP_ALWAYS_INLINE D4 softKnee(D4 e, D4 w) noexcept
    {
        const auto below = lt(e, w);
        const auto off = le(e, D4::zero() - w);
        D4 r = e;
        if (WUMP_UNLIKELY(any(andNot(off, below))))
        {
            const D4 ew = e + w;
            r = select(below, ew * ew / (D4::broadcast(4.0) * w), e);
        }
        return zeroWhere(off, r);
    }
};

WUMP_KERNEL_END
