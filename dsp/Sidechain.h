#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/TimingNetwork.h"
#include "dsp/lanes/LaneMath.h"

// The FET stage's control path, shared by both channels (stereo link): the detector takes the larger
// channel of the stage's output, a sidechain amplifier with a soft-knee threshold drives the timing
// network, and a fast peak path with a threshold 8 dB higher catches what the network is too slow
// for. It runs once per oversampled step.
class Sidechain
{
public:
    // What a sample's four sub-steps keep in registers: C1's and C2's voltages and the peak path's.
    struct Voltages
    {
        double c1, c2, peak;
    };

    Sidechain() noexcept;

    void prepare(double dtOs) noexcept;
    void reset() noexcept;
    // gain: the amplifier's gain, R/10000 + 1; threshold: gain^0.416.
    void setSettings(double g, double t, double attackSiemens, double releaseOhms) noexcept
    {
        gain = g;
        threshold = t;
        timing.setResistances(attackSiemens, releaseOhms);
        peakGain = 10001.0;
        threshold2 = threshold2Ratio * threshold;
        thresholdKnee = 0.329 * threshold;
        threshold2Knee = 0.329 * threshold2;
    }

    Voltages voltages() const noexcept { return {timing.c1(), timing.c2(), peakV}; }
    void setVoltages(const Voltages& v) noexcept
    {
        timing.setVoltages(v.c1, v.c2);
        peakV = v.peak;
    }
    // Moves each voltage by its amount, none below 0.
    void shift(const Voltages& by) noexcept;

    // Per channel, the magnitude of the FET stage's output at the last sub-step.
    template <class LaneSet> typename LaneSet::D2 detector() const noexcept;
    template <class LaneSet> void setDetector(typename LaneSet::D2 levels, int channels) noexcept;

    // One sub-step at detector level d.
    template <class LaneSet, bool pairedRelease> void step(double d, Voltages& v) const noexcept;
    // A sub-step as if neither the timing network nor the peak path were driven.
    template <class LaneSet, bool pairedRelease> void release(Voltages& v) const noexcept;
    // Four sub-steps' checks side by side: bit j set where detector level level[j] would charge C1
    // from c1[j] or the peak path from peak[j].
    template <class LaneSet>
    int charging(typename LaneSet::D4 level, typename LaneSet::D4 c1,
                 typename LaneSet::D4 peak) const noexcept;

private:
    TimingNetwork timing;
    double gain = 1.0;
    double threshold = 1.0;
    double peakGain = 1.0;
    double threshold2 = 1.0;
    // The soft knees' half widths, 0.329 times the thresholds.
    double thresholdKnee = 0.329, threshold2Knee = 0.329;
    // threshold2 / threshold, 10^0.4.
    double threshold2Ratio;
    double peakAttack = 0.0;
    double peakRelease = 0.0;
    double peakV = 0.0;
    alignas(16) double detectorLevels[2] = {0.0, 0.0};
};

WUMP_KERNEL_BEGIN

template <class LaneSet> WUMP_ALWAYS_INLINE typename LaneSet::D2 Sidechain::detector() const noexcept
{
    return LaneSet::D2::set(detectorLevels[0], detectorLevels[1]);
}

template <class LaneSet>
WUMP_ALWAYS_INLINE void Sidechain::setDetector(typename LaneSet::D2 levels, int channels) noexcept
{
    detectorLevels[0] = levels.lane0();
    if (channels >= 2)
        detectorLevels[1] = levels.lane1();
}

template <class LaneSet, bool pairedRelease>
WUMP_ALWAYS_INLINE void Sidechain::step(double d, Voltages& v) const noexcept
{
    using M = LaneMath<LaneSet>;
    // The drives of the timing network (u) and of the peak path (u2) at the level in sidechain units.
    const double L = 10.0 * d;
    const double e = fetcircuit::softKnee(L - threshold, thresholdKnee);
    const double u = M::smaller(fetcircuit::rail, e * gain);
    timing.step<LaneSet, pairedRelease>(u, v.c1, v.c2);
    const double e2 = fetcircuit::softKnee(L - threshold2, threshold2Knee);
    const double u2 = M::smaller(fetcircuit::rail, e2 * peakGain);
    if (u2 > v.peak)
        v.peak += (u2 - v.peak) * peakAttack;
    else
        v.peak = fetcircuit::flushed(v.peak * peakRelease);
}

template <class LaneSet, bool pairedRelease>
WUMP_ALWAYS_INLINE void Sidechain::release(Voltages& v) const noexcept
{
    timing.release<LaneSet, pairedRelease>(v.c1, v.c2);
    v.peak = fetcircuit::flushed(v.peak * peakRelease);
}

template <class LaneSet>
WUMP_ALWAYS_INLINE int Sidechain::charging(typename LaneSet::D4 level, typename LaneSet::D4 c1,
                                           typename LaneSet::D4 peak) const noexcept
{
    using D4 = typename LaneSet::D4;
    using M = LaneMath<LaneSet>;
    const D4 rail = D4::broadcast(fetcircuit::rail);
    const D4 L = D4::broadcast(10.0) * level;
    const D4 e = M::softKnee(L - D4::broadcast(threshold), D4::broadcast(thresholdKnee));
    const D4 u = min(e * D4::broadcast(gain), rail);
    const D4 e2 = M::softKnee(L - D4::broadcast(threshold2), D4::broadcast(threshold2Knee));
    const D4 u2 = min(e2 * D4::broadcast(peakGain), rail);
    return laneBits(gt(u, c1) | gt(u2, peak));
}

WUMP_KERNEL_END
