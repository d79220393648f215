#pragma once

// Every lane operation of one instruction set's lanes over a table of inputs, so that the paths
// can be compared with each other bit for bit. Each LaneProbes*.cpp compiles the template below
// for its own instruction set (after its lanes header, and inside its target region where it
// needs one), like the engine's kernel.

#include <cstdint>

namespace laneprobe
{
constexpr int numOps = 34; // 17 with the 4-lane type, 17 with the 2-lane one

// out[op * n + i] for the inputs x[i], y[i]; n is a multiple of 4.
using Probe = void (*)(const double* x, const double* y, int n, double* out);
Probe scalarProbe();
Probe sse2Probe();
Probe avx2Probe();
Probe neonProbe();
} // namespace laneprobe

#ifdef WUMP_LANE_PROBE_LANES
#ifndef WUMP_LANE_PROBE_BEGIN
#define WUMP_LANE_PROBE_BEGIN
#define WUMP_LANE_PROBE_END
#endif

WUMP_LANE_PROBE_BEGIN
namespace laneprobe
{
template <class V> struct Ops
{
    static constexpr int count = 17;

    // The operations of one vector type, into out[(first + k) * n + i ...].
    static void run(V x, V y, int first, int n, int i, double* out) noexcept
    {
        const V one = V::broadcast(1.0), zero = V::zero();
        const double anyAll = (any(lt(x, y)) ? 1.0 : 0.0) + (all(le(x, y)) ? 2.0 : 0.0);
        const V r[count] = {
            x + y, x - y, x * y, x / y, sqrt(x), floor(x), abs(x), min(x, y), max(x, y),
            select(lt(x, y), one, zero) + select(le(x, y), V::broadcast(2.0), zero) +
                select(gt(x, y), V::broadcast(4.0), zero),
            zeroWhere(gt(x, y), x), bitOr(bitAnd(x, 0x800fffffffffffffULL), 0x3ff0000000000000ULL),
            lanes::shiftLeftBits<52>(lanes::shiftRightBits<52>(x)) + lanes::shiftRightBits<12>(y),
            select(andNot(lt(x, y), le(x, y)) | (lt(x, y) & gt(y, zero)), x, y), V::broadcast(anyAll),
            // Only where it is defined.
            select(lt(abs(x), V::broadcast(0x1p51)), floorSmall(x), zero), swapPairs(x) - y};
        double lanesOut[V::width];
        for (int k = 0; k < count; ++k)
        {
            r[k].store(lanesOut);
            for (int l = 0; l < V::width; ++l)
                out[(first + k) * n + i + l] = lanesOut[l];
        }
    }
};

template <class L> void probe(const double* x, const double* y, int n, double* out)
{
    using D2 = typename L::D2;
    using D4 = typename L::D4;
    alignas(32) double a[4], b[4];
    for (int i = 0; i < n; i += 4)
    {
        for (int l = 0; l < 4; ++l)
        {
            a[l] = x[i + l];
            b[l] = y[i + l];
        }
        const D4 x4 = D4::load(a), y4 = D4::load(b);
        Ops<D4>::run(x4, y4, 0, n, i, out);
        // The 2-lane type, its halves taken from and put back into the 4-lane one.
        const D4 joined = D4::join(D2::set(a[0], a[1]), y4.high());
        Ops<D2>::run(joined.low(), D2::set(b[0], b[1]), Ops<D4>::count, n, i, out);
        Ops<D2>::run(D2::set(x4.high().lane0(), x4.high().lane1()), joined.high(), Ops<D4>::count, n, i + 2,
                     out);
    }
}
} // namespace laneprobe
WUMP_LANE_PROBE_END
#endif
