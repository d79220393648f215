/*
 * Precomputes the trapezoidal step's coefficients, split by what they depend on: a Span on the
 * step length alone, a Step also on the resistances. A Map built from both matches solve() apart
 * from its flushing.
 */
#include "dsp/TimingNetwork.h"

using namespace fetcircuit;

TimingNetwork::Span TimingNetwork::spanOf(double dt) noexcept
{
    Span s;
    s.dt = dt;
    s.h = dt / 2.0;
    const double g = 1.0 / couplingOhms;
    s.m = g / c1Farads;
    const double o = -(g / c2Farads) * s.h;
    s.hm = s.h * s.m;
    s.hG2 = s.h * (g / c2Farads);
    s.onePlusO = 1.0 + o;
    s.oneMinusO = 1.0 - o;
    s.a12 = -s.h * s.m;
    s.a21 = -s.h * (g / c2Farads);
    return s;
}

TimingNetwork::Map TimingNetwork::mapOf(const Span& span, double ga, double releaseOhms) noexcept
{
    const Step s = stepOf(span, ga, releaseOhms);
    Map m;
    m.c1FromC1 = (s.onePlusF * span.oneMinusO - span.hG2 * span.a12) / s.det;
    // The weights are solve()'s formulas expanded per input; this one collapses because a12 is -hm
    // and onePlusO + oneMinusO is 2.
    m.c1FromC2 = 2.0 * span.h * span.m / s.det;
    m.c2FromC1 = (span.hG2 * s.oneMinusF - s.onePlusF * span.a21) / s.det;
    m.c2FromC2 = (span.onePlusO * s.oneMinusF - span.hm * span.a21) / s.det;
    const double F = ga * span.dt / c1Farads;
    m.c1FromDrive = span.oneMinusO * F / s.det;
    m.c2FromDrive = -span.a21 * F / s.det;
    return m;
}

TimingNetwork::TimingNetwork() noexcept
{
    prepare(1.0 / (4.0 * 44100.0));
}

void TimingNetwork::prepare(double dt) noexcept
{
    span = spanOf(dt);
    // The cached steps keep the old span's values until rebuilt.
    refresh();
}
