/*
 * Builds a four-lane type from any two-lane type by holding two of them and forwarding each
 * operation to both halves. The scalar, SSE2 and NEON sets use it as their D4, so code written for
 * four lanes compiles there as it does on AVX2's single register. Calls such as sqrt(x.a) are
 * unqualified and reach V's friend functions through the argument's type, so V must define each
 * operation that is used on the pair. laneBits, evenLanes and oddLanes are not offered.
 */
#pragma once

#include "base/Compiler.h"

#include <cstdint>

namespace lanes
{
// Twice the lanes of V as two V side by side: the wide type of the paths whose registers hold two
// doubles. Every operation is V's, lane by lane, so a Pair computes exactly what one wide register
// would.
template <class V> struct Pair
{
    // Two lanes in V make 4 here.
    static constexpr int width = 2 * V::width;
    using Half = V;

    // Half a belongs to value half a and b to b; select and zeroWhere rely on that order.
    struct Mask
    {
        typename V::Mask a, b;
        friend WUMP_ALWAYS_INLINE Mask operator&(Mask x, Mask y) noexcept { return {x.a & y.a, x.b & y.b}; }
        friend WUMP_ALWAYS_INLINE Mask operator|(Mask x, Mask y) noexcept { return {x.a | y.a, x.b | y.b}; }
        friend WUMP_ALWAYS_INLINE Mask andNot(Mask x, Mask y) noexcept
        {
            return {andNot(x.a, y.a), andNot(x.b, y.b)};
        }
        // Merges the halves first, so that V's test runs once and not twice: clear a with b set in
        // lane 1 merges to a mask with lane 1 set, hence true.
        friend WUMP_ALWAYS_INLINE bool any(Mask x) noexcept { return any(x.a | x.b); }
        // A lane survives the AND only if set in both halves, so one clear lane among the four
        // gives false.
        friend WUMP_ALWAYS_INLINE bool all(Mask x) noexcept { return all(x.a & x.b); }
    };

    V a, b; // lanes 0 .. width/2 - 1, then the rest

    static WUMP_ALWAYS_INLINE Pair broadcast(double x) noexcept { return {V::broadcast(x), V::broadcast(x)}; }
    static WUMP_ALWAYS_INLINE Pair zero() noexcept { return {V::zero(), V::zero()}; }
    // Reads p[0] to p[3] for a two-lane V. V's alignment rule holds for both addresses: if p is a
    // multiple of 16 bytes, so is p + 2.
    static WUMP_ALWAYS_INLINE Pair load(const double* p) noexcept
    {
        return {V::load(p), V::load(p + V::width)};
    }
    static WUMP_ALWAYS_INLINE Pair join(V low, V high) noexcept { return {low, high}; }
    WUMP_ALWAYS_INLINE void store(double* p) const noexcept
    {
        a.store(p);
        b.store(p + V::width);
    }
    WUMP_ALWAYS_INLINE V low() const noexcept { return a; }
    WUMP_ALWAYS_INLINE V high() const noexcept { return b; }

    friend WUMP_ALWAYS_INLINE Pair operator+(Pair x, Pair y) noexcept { return {x.a + y.a, x.b + y.b}; }
    friend WUMP_ALWAYS_INLINE Pair operator-(Pair x, Pair y) noexcept { return {x.a - y.a, x.b - y.b}; }
    friend WUMP_ALWAYS_INLINE Pair operator*(Pair x, Pair y) noexcept { return {x.a * y.a, x.b * y.b}; }
    friend WUMP_ALWAYS_INLINE Pair operator/(Pair x, Pair y) noexcept { return {x.a / y.a, x.b / y.b}; }
    friend WUMP_ALWAYS_INLINE Pair sqrt(Pair x) noexcept { return {sqrt(x.a), sqrt(x.b)}; }
    friend WUMP_ALWAYS_INLINE Pair abs(Pair x) noexcept { return {abs(x.a), abs(x.b)}; }
    friend WUMP_ALWAYS_INLINE Pair floor(Pair x) noexcept { return {floor(x.a), floor(x.b)}; }
    friend WUMP_ALWAYS_INLINE Pair floorSmall(Pair x) noexcept { return {floorSmall(x.a), floorSmall(x.b)}; }
    // Exchanges within each half and never across: lanes 0 1 2 3 become 1 0 3 2, the order Avx2D4
    // gives.
    friend WUMP_ALWAYS_INLINE Pair swapPairs(Pair x) noexcept { return {swapPairs(x.a), swapPairs(x.b)}; }
    // V's rule for NaN and equal zeros carries over: the second operand is returned, so x and y
    // must keep their places.
    friend WUMP_ALWAYS_INLINE Pair min(Pair x, Pair y) noexcept { return {min(x.a, y.a), min(x.b, y.b)}; }
    friend WUMP_ALWAYS_INLINE Pair max(Pair x, Pair y) noexcept { return {max(x.a, y.a), max(x.b, y.b)}; }
    friend WUMP_ALWAYS_INLINE Mask lt(Pair x, Pair y) noexcept { return {lt(x.a, y.a), lt(x.b, y.b)}; }
    friend WUMP_ALWAYS_INLINE Mask le(Pair x, Pair y) noexcept { return {le(x.a, y.a), le(x.b, y.b)}; }
    friend WUMP_ALWAYS_INLINE Mask gt(Pair x, Pair y) noexcept { return {gt(x.a, y.a), gt(x.b, y.b)}; }
    friend WUMP_ALWAYS_INLINE Pair select(Mask m, Pair x, Pair y) noexcept
    {
        return {select(m.a, x.a, y.a), select(m.b, x.b, y.b)};
    }
    friend WUMP_ALWAYS_INLINE Pair zeroWhere(Mask m, Pair x) noexcept
    {
        return {zeroWhere(m.a, x.a), zeroWhere(m.b, x.b)};
    }
    // The same 64-bit pattern is applied to each of the lanes.
    friend WUMP_ALWAYS_INLINE Pair bitAnd(Pair x, uint64_t bits) noexcept
    {
        return {bitAnd(x.a, bits), bitAnd(x.b, bits)};
    }
    friend WUMP_ALWAYS_INLINE Pair bitOr(Pair x, uint64_t bits) noexcept
    {
        return {bitOr(x.a, bits), bitOr(x.b, bits)};
    }
};

// Shifts of each lane's 64 bits (namespace functions: a template with explicit arguments is not
// found as a friend).
template <int n, class V> WUMP_ALWAYS_INLINE Pair<V> shiftRightBits(Pair<V> x) noexcept
{
    // The explicit <n> parses because this template's own name is already in scope; V's overload
    // is then found through the argument's type when the template is instantiated. That is why it
    // may be declared after this header, as the lane headers do.
    return {shiftRightBits<n>(x.a), shiftRightBits<n>(x.b)};
}

// Zeros come in from the right, and bits pushed past the top of a lane are lost, never carried
// into its neighbour.
template <int n, class V> WUMP_ALWAYS_INLINE Pair<V> shiftLeftBits(Pair<V> x) noexcept
{
    return {shiftLeftBits<n>(x.a), shiftLeftBits<n>(x.b)};
}
} // namespace lanes
