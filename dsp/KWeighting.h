#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/lanes/LaneMath.h"

// The K-weighting of ITU-R BS.1770 (a high shelf, then the RLB high-pass) on both channels side by
// side, in transposed direct form II. A block of one channel leaves the other's state untouched.
class KWeighting
{
public:
    void prepare(double sampleRate) noexcept;
    void reset() noexcept
    {
        for (auto& s : state)
            s = LanePair();
    }

    // The sum over the channels of the weighted sample's square.
    template <class LaneSet> double process(typename LaneSet::D2 x, int channels) noexcept;

private:
    struct alignas(16) LanePair
    {
        double v[2] = {0.0, 0.0};
    };
    // b0, b1, b2, a1, a2 of each stage, and the same twice each, one per channel's lane.
    double stage1[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    double stage2[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    LanePair stage1Lanes[5] = {{{1.0, 1.0}}, {}, {}, {}, {}};
    LanePair stage2Lanes[5] = {{{1.0, 1.0}}, {}, {}, {}, {}};
    // The two stages' states, both channels of each side by side.
    LanePair state[4];
};

WUMP_KERNEL_BEGIN

template <class LaneSet>
WUMP_ALWAYS_INLINE double KWeighting::process(typename LaneSet::D2 x, int channels) noexcept
{
    using D2 = typename LaneSet::D2;
    using M = LaneMath<LaneSet>;
    const auto& k1 = stage1;
    const auto& k2 = stage2;
    auto& st = state;
    double sum = 0.0;
    if (channels >= 2)
    {
        const auto& k1Lanes = stage1Lanes;
        const auto& k2Lanes = stage2Lanes;
        const D2 y1 = D2::load(k1Lanes[0].v) * x + D2::load(st[0].v);
        const D2 s1 = D2::load(k1Lanes[1].v) * x - D2::load(k1Lanes[3].v) * y1 + D2::load(st[1].v);
        const D2 s2 = D2::load(k1Lanes[2].v) * x - D2::load(k1Lanes[4].v) * y1;
        const D2 y2 = D2::load(k2Lanes[0].v) * y1 + D2::load(st[2].v);
        const D2 t1 = D2::load(k2Lanes[1].v) * y1 - D2::load(k2Lanes[3].v) * y2 + D2::load(st[3].v);
        const D2 t2 = D2::load(k2Lanes[2].v) * y1 - D2::load(k2Lanes[4].v) * y2;
        M::flushed(s1).store(st[0].v);
        M::flushed(s2).store(st[1].v);
        M::flushed(t1).store(st[2].v);
        M::flushed(t2).store(st[3].v);
        const D2 squares = y2 * y2;
        sum += squares.lane0();
        sum += squares.lane1();
    }
    else
    {
        const double x0 = x.lane0();
        const double y1 = k1[0] * x0 + st[0].v[0];
        const double s1 = k1[1] * x0 - k1[3] * y1 + st[1].v[0];
        const double s2 = k1[2] * x0 - k1[4] * y1;
        const double y2 = k2[0] * y1 + st[2].v[0];
        const double t1 = k2[1] * y1 - k2[3] * y2 + st[3].v[0];
        const double t2 = k2[2] * y1 - k2[4] * y2;
        st[0].v[0] = fetcircuit::flushed(s1);
        st[1].v[0] = fetcircuit::flushed(s2);
        st[2].v[0] = fetcircuit::flushed(t1);
        st[3].v[0] = fetcircuit::flushed(t2);
        sum += y2 * y2;
    }
    return sum;
}

WUMP_KERNEL_END
