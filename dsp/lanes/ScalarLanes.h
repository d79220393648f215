#pragma once

#include "dsp/lanes/Pair.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lanes
{
// Two doubles in plain C++: the path every build has, and the definition of what each lane
// operation means. The vector paths must give exactly these results, bit for bit.
struct ScalarD2
{
    static constexpr int width = 2;

    struct Mask
    {
        bool m[2];
        friend WUMP_ALWAYS_INLINE Mask operator&(Mask x, Mask y) noexcept
        {
            return {{x.m[0] && y.m[0], x.m[1] && y.m[1]}};
        }
        friend WUMP_ALWAYS_INLINE Mask operator|(Mask x, Mask y) noexcept
        {
            return {{x.m[0] || y.m[0], x.m[1] || y.m[1]}};
        }
        // Lanes set in y and not in x.
        friend WUMP_ALWAYS_INLINE Mask andNot(Mask x, Mask y) noexcept
        {
            return {{!x.m[0] && y.m[0], !x.m[1] && y.m[1]}};
        }
        friend WUMP_ALWAYS_INLINE bool any(Mask x) noexcept { return x.m[0] || x.m[1]; }
        friend WUMP_ALWAYS_INLINE bool all(Mask x) noexcept { return x.m[0] && x.m[1]; }
    };

    double v[2];

    static WUMP_ALWAYS_INLINE ScalarD2 broadcast(double x) noexcept { return {{x, x}}; }
    static WUMP_ALWAYS_INLINE ScalarD2 zero() noexcept { return {{0.0, 0.0}}; }
    static WUMP_ALWAYS_INLINE ScalarD2 set(double lane0, double lane1) noexcept { return {{lane0, lane1}}; }
    static WUMP_ALWAYS_INLINE ScalarD2 load(const double* p) noexcept { return {{p[0], p[1]}}; }
    WUMP_ALWAYS_INLINE void store(double* p) const noexcept
    {
        p[0] = v[0];
        p[1] = v[1];
    }
    WUMP_ALWAYS_INLINE double lane0() const noexcept { return v[0]; }
    WUMP_ALWAYS_INLINE double lane1() const noexcept { return v[1]; }

    friend WUMP_ALWAYS_INLINE ScalarD2 operator+(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] + y.v[0], x.v[1] + y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 operator-(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] - y.v[0], x.v[1] - y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 operator*(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] * y.v[0], x.v[1] * y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 operator/(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] / y.v[0], x.v[1] / y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 sqrt(ScalarD2 x) noexcept
    {
        return {{std::sqrt(x.v[0]), std::sqrt(x.v[1])}};
    }
    // The sign bit cleared (NaN included).
    friend WUMP_ALWAYS_INLINE ScalarD2 abs(ScalarD2 x) noexcept
    {
        return {{std::fabs(x.v[0]), std::fabs(x.v[1])}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 floor(ScalarD2 x) noexcept
    {
        return {{std::floor(x.v[0]), std::floor(x.v[1])}};
    }
    // floor(x) where |x| < 2^51 (elsewhere unspecified): x rounded to an integer by adding and taking
    // away 1.5 * 2^52, one less where that went up, with the sign of x (so floorSmall(-0) = -0).
    // Cheaper than floor where the processor has no rounding instruction.
    friend WUMP_ALWAYS_INLINE ScalarD2 floorSmall(ScalarD2 x) noexcept
    {
        return {{floorSmallOf(x.v[0]), floorSmallOf(x.v[1])}};
    }
    // Lanes 0 and 1 exchanged.
    friend WUMP_ALWAYS_INLINE ScalarD2 swapPairs(ScalarD2 x) noexcept { return {{x.v[1], x.v[0]}}; }
    // x < y ? x : y, so with a NaN or two zeros the second operand: what x86's minpd does.
    friend WUMP_ALWAYS_INLINE ScalarD2 min(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] < y.v[0] ? x.v[0] : y.v[0], x.v[1] < y.v[1] ? x.v[1] : y.v[1]}};
    }
    // x > y ? x : y, likewise.
    friend WUMP_ALWAYS_INLINE ScalarD2 max(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] > y.v[0] ? x.v[0] : y.v[0], x.v[1] > y.v[1] ? x.v[1] : y.v[1]}};
    }
    // Ordered comparisons: false where either lane is NaN.
    friend WUMP_ALWAYS_INLINE Mask lt(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] < y.v[0], x.v[1] < y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE Mask le(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] <= y.v[0], x.v[1] <= y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE Mask gt(ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{x.v[0] > y.v[0], x.v[1] > y.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 select(Mask m, ScalarD2 x, ScalarD2 y) noexcept
    {
        return {{m.m[0] ? x.v[0] : y.v[0], m.m[1] ? x.v[1] : y.v[1]}};
    }
    // +0.0 where m is set, x elsewhere.
    friend WUMP_ALWAYS_INLINE ScalarD2 zeroWhere(Mask m, ScalarD2 x) noexcept
    {
        return {{m.m[0] ? 0.0 : x.v[0], m.m[1] ? 0.0 : x.v[1]}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 bitAnd(ScalarD2 x, uint64_t bits) noexcept
    {
        return {{fromBits(toBits(x.v[0]) & bits), fromBits(toBits(x.v[1]) & bits)}};
    }
    friend WUMP_ALWAYS_INLINE ScalarD2 bitOr(ScalarD2 x, uint64_t bits) noexcept
    {
        return {{fromBits(toBits(x.v[0]) | bits), fromBits(toBits(x.v[1]) | bits)}};
    }

    static WUMP_ALWAYS_INLINE uint64_t toBits(double x) noexcept
    {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    static WUMP_ALWAYS_INLINE double fromBits(uint64_t b) noexcept
    {
        double x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
    static WUMP_ALWAYS_INLINE double floorSmallOf(double x) noexcept
    {
        const double t = (x + 0x1.8p52) - 0x1.8p52;
        const double f = t > x ? t - 1.0 : t - 0.0;
        return fromBits(toBits(f) | (toBits(x) & 0x8000000000000000ULL));
    }
};

template <int n> WUMP_ALWAYS_INLINE ScalarD2 shiftRightBits(ScalarD2 x) noexcept
{
    return {{ScalarD2::fromBits(ScalarD2::toBits(x.v[0]) >> n),
             ScalarD2::fromBits(ScalarD2::toBits(x.v[1]) >> n)}};
}

template <int n> WUMP_ALWAYS_INLINE ScalarD2 shiftLeftBits(ScalarD2 x) noexcept
{
    return {{ScalarD2::fromBits(ScalarD2::toBits(x.v[0]) << n),
             ScalarD2::fromBits(ScalarD2::toBits(x.v[1]) << n)}};
}

// The plain lane set (its traits: dsp/lanes/LaneMath.h).
struct Scalar
{
    static constexpr bool pairRegisters = false;
    static constexpr bool threeOperands = false;
    static constexpr bool fusedProducts = false;
    static constexpr bool speculativeRelease = false;
    static constexpr bool minMaxClamp = true;
    using D2 = ScalarD2;
    using D4 = Pair<ScalarD2>;
};
} // namespace lanes
