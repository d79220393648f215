#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/lanes/LaneMath.h"

#include <cstddef>

// A polyphase half-band pair for both channels: two allpass branches of N first-order sections
// each (N = 4 between 1x and 2x, N = 2 between 2x and 4x). Four lanes run both branches of both
// channels as one: branch 0's two channels in lanes 0 and 1, branch 1's in lanes 2 and 3.
template <std::size_t N> class HalfBandStage
{
public:
    void reset() noexcept { *this = HalfBandStage(); }

    // As an interpolator: the two outputs of one input, in time order (branch 0, then branch 1).
    template <class LaneSet> typename LaneSet::D4 interpolate(typename LaneSet::D2 u) noexcept;
    // As a decimator: one output from an input pair, half the sum of branch 0 of the even input
    // and branch 1 of the odd input held from the previous pair.
    template <class LaneSet>
    typename LaneSet::D2 decimate(typename LaneSet::D2 even, typename LaneSet::D2 odd) noexcept;

private:
    template <class LaneSet> typename LaneSet::D4 branches(typename LaneSet::D4 s) noexcept;

    // The coefficients of section k of both branches, lane by lane as the sections' state.
    struct alignas(32) Coefficients
    {
        double c[N][4];
    };
    static constexpr Coefficients laneCoefficients() noexcept
    {
        // Branch 0 takes the coefficients at even places, branch 1 those at odd places.
        const double* h = N == 4 ? fetcircuit::halfBand8 : fetcircuit::halfBand4;
        Coefficients r{};
        for (std::size_t k = 0; k < N; ++k)
        {
            r.c[k][0] = r.c[k][1] = h[2 * k];
            r.c[k][2] = r.c[k][3] = h[2 * k + 1];
        }
        return r;
    }
    static constexpr Coefficients coefficients = laneCoefficients();

    struct alignas(32) Section
    {
        double x[4] = {0.0, 0.0, 0.0, 0.0}, y[4] = {0.0, 0.0, 0.0, 0.0};
    };
    Section sections[N];
    alignas(16) double held[2] = {0.0, 0.0};
};

WUMP_KERNEL_BEGIN

// N allpass sections in series, the state flushed, the unflushed output passed on.
template <std::size_t N>
template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D4 HalfBandStage<N>::branches(typename LaneSet::D4 s) noexcept
{
    using D4 = typename LaneSet::D4;
    for (std::size_t k = 0; k < N; ++k)
    {
        Section& sec = sections[k];
        const D4 y = D4::load(coefficients.c[k]) * (s - D4::load(sec.y)) + D4::load(sec.x);
        s.store(sec.x);
        LaneMath<LaneSet>::flushed(y).store(sec.y);
        s = y;
    }
    return s;
}

template <std::size_t N>
template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D4 HalfBandStage<N>::interpolate(typename LaneSet::D2 u) noexcept
{
    return branches<LaneSet>(LaneSet::D4::join(u, u));
}

template <std::size_t N>
template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D2 HalfBandStage<N>::decimate(typename LaneSet::D2 even,
                                                                   typename LaneSet::D2 odd) noexcept
{
    using D2 = typename LaneSet::D2;
    const auto ab = branches<LaneSet>(LaneSet::D4::join(even, D2::load(held)));
    odd.store(held);
    return D2::broadcast(0.5) * (ab.low() + ab.high());
}

WUMP_KERNEL_END
