#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/lanes/LaneMath.h"

// The sidechain's timing network: the drive charges C1 (2.2 uF) through the attack resistance only
// while it stands above C1's voltage (a diode); C1 discharges through the release resistance and is
// tied to C2 (47 uF) through 6.8 kOhm. A step integrates the voltages by the trapezoidal rule and the
// charging current over the whole step, and solves the 2x2 system by Cramer's rule. The same step
// runs the compressor's own sidechain at the oversampled rate and, as linear maps, the knob-point
// models at the base rate.
class TimingNetwork
{
public:
    // What the length dt of a step alone sets.
    struct Span
    {
        double dt, h, m, hm, hG2, onePlusO, oneMinusO, a12, a21;
    };
    // What a step takes from the attack conductance ga (0 while the drive does not charge C1) and
    // the release resistance.
    struct Step
    {
        double ga = 0.0, onePlusF = 1.0, oneMinusF = 1.0, det = 1.0;
    };
    // A whole step as a linear map from the voltages before it, and the drive, to those after it.
    struct Map
    {
        double c1FromC1, c1FromC2, c2FromC1, c2FromC2, c1FromDrive, c2FromDrive;
    };

    static Span spanOf(double dt) noexcept;
    static Step stepOf(const Span& span, double ga, double releaseOhms) noexcept
    {
        const double g = 1.0 / fetcircuit::couplingOhms;
        const double f = -(1.0 / releaseOhms + ga + g) / fetcircuit::c1Farads * span.h;
        Step s;
        s.ga = ga;
        s.onePlusF = 1.0 + f;
        s.oneMinusF = 1.0 - f;
        s.det = (1.0 - f) * span.oneMinusO - span.a12 * span.a21;
        return s;
    }
    static Map mapOf(const Span& span, double ga, double releaseOhms) noexcept;

    TimingNetwork() noexcept;

    void prepare(double dt) noexcept;
    void setResistances(double attack, double release) noexcept
    {
        attackSiemens = attack;
        releaseOhms = release;
        refresh();
    }
    void reset() noexcept { vC1 = vC2 = 0.0; }

    double c1() const noexcept { return vC1; }
    double c2() const noexcept { return vC2; }
    void setVoltages(double c1, double c2) noexcept
    {
        vC1 = c1;
        vC2 = c2;
    }

    // One step driven by u, on voltages held by the caller.
    // pairedRelease: C1's and C2's release steps on two lanes of one register.
    template <class LaneSet, bool pairedRelease> void step(double u, double& c1, double& c2) const noexcept;
    // One step without drive.
    template <class LaneSet, bool pairedRelease> void release(double& c1, double& c2) const noexcept;

private:
    void refresh() noexcept
    {
        releaseStep = stepOf(span, 0.0, releaseOhms);
        chargeStep = stepOf(span, attackSiemens, releaseOhms);
        releaseLanes.fromC1 = {{releaseStep.onePlusF, span.hG2}};
        releaseLanes.fromC2 = {{span.hm, span.onePlusO}};
        releaseLanes.own = {{span.oneMinusO, releaseStep.oneMinusF}};
        releaseLanes.other = {{span.a12, span.a21}};
        releaseLanes.det = {{releaseStep.det, releaseStep.det}};
    }
    // The 2x2 system solved from its right-hand sides r1, r2; both voltages flushed.
    WUMP_ALWAYS_INLINE void solve(const Step& s, double r1, double r2, double& c1, double& c2) const noexcept
    {
        c1 = fetcircuit::flushed((r1 * span.oneMinusO - span.a12 * r2) / s.det);
        c2 = fetcircuit::flushed((r2 * s.oneMinusF - span.a21 * r1) / s.det);
    }

    double attackSiemens = 0.001;
    double releaseOhms = 27000.0;
    Span span{};
    Step releaseStep, chargeStep;
    // The release step's weights as lane pairs for C1 (lane 0) and C2 (lane 1).
    struct alignas(16) LanePair
    {
        double v[2] = {0.0, 0.0};
    };
    struct
    {
        LanePair fromC1, fromC2, own, other, det;
    } releaseLanes;
    double vC1 = 0.0, vC2 = 0.0;
};

WUMP_KERNEL_BEGIN

// No attack conductance, so no charging term: with the drive never negative it would be +0 and
// change nothing.
template <class LaneSet, bool pairedRelease>
WUMP_ALWAYS_INLINE void TimingNetwork::release(double& c1, double& c2) const noexcept
{
    const double v1 = c1, v2 = c2;
    if constexpr (pairedRelease)
    {
        using D2 = typename LaneSet::D2;
        // r1, r2 in lanes 0 and 1.
        const auto& w = releaseLanes;
        const D2 r = D2::load(w.fromC1.v) * D2::broadcast(v1) + D2::load(w.fromC2.v) * D2::broadcast(v2);
        const D2 n = LaneMath<LaneSet>::flushed((r * D2::load(w.own.v) - D2::load(w.other.v) * swapPairs(r)) /
                                                D2::load(w.det.v));
        c1 = n.lane0();
        c2 = n.lane1();
    }
    else
    {
        solve(releaseStep, releaseStep.onePlusF * v1 + span.hm * v2, span.hG2 * v1 + span.onePlusO * v2, c1,
              c2);
    }
}

template <class LaneSet, bool pairedRelease>
WUMP_ALWAYS_INLINE void TimingNetwork::step(double u, double& c1, double& c2) const noexcept
{
    // A branch, not a select: while the drive stays below C1 (the usual case) the discharge step,
    // which needs nothing of the drive, is taken at once without waiting for the drive.
    if (WUMP_UNLIKELY(u > c1))
    {
        const double v1 = c1, v2 = c2;
        const Step& s = chargeStep;
        solve(s, s.onePlusF * v1 + span.hm * v2 + s.ga * u * span.dt / fetcircuit::c1Farads,
              span.hG2 * v1 + span.onePlusO * v2, c1, c2);
    }
    else
    {
        release<LaneSet, pairedRelease>(c1, c2);
    }
}

WUMP_KERNEL_END
