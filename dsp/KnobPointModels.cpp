/*
 * Prepares the knob-point models and reads their sidechain voltages between points. prepare turns
 * each point's knob settings into thresholds, gains and timing maps, which run then steps sample
 * by sample; until it has been called, the gains and maps are zero. shift interpolates the
 * voltages that run leaves behind, and fastPow is the scalar form of the power that run splits
 * over two phases.
 */
#include "dsp/KnobPointModels.h"

#include "dsp/FastMath.h"
#include "dsp/KnobMapping.h"
#include "dsp/TimingNetwork.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace fetcircuit;

KnobPointModels::KnobPointModels() noexcept
{
    auto& m = fields;
    for (int p = 0; p < modelLanes; ++p)
    {
        m.scGain[p] = m.threshold[p] = m.threshold2[p] = 1.0;
        m.knee[p] = m.knee2[p] = 0.329;
        m.inGain[p] = m.outScale[p] = m.driveGain[p] = 0.0;
        m.chargeC1C1[p] = m.releaseC1C1[p] = m.chargeC1C2[p] = m.releaseC1C2[p] = 0.0;
        m.chargeC2C1[p] = m.releaseC2C1[p] = m.chargeC2C2[p] = m.releaseC2C2[p] = 0.0;
        m.chargeC1Drive[p] = m.chargeC2Drive[p] = 0.0;
        m.vC1[p] = m.vC2[p] = m.peakV[p] = m.outPeak[p] = 0.0;
        m.outPower[p] = m.outPowerSlow[p] = m.correctionDb[p] = 0.0;
    }
}

void KnobPointModels::prepare(double dt, double restingControl, double curvature, double inputGain) noexcept
{
    rho0 = restingControl;
    curve = curvature;
    // The attack is the share of the remaining gap closed per step (time constant 0.25 ms), the
    // release the factor kept per step (0.25 s).
    peakAttack = 1.0 - FastMath::exp(-dt / 0.00025);
    peakRelease = FastMath::exp(-4.0 * dt);

    auto& m = fields;
    const double threshold2Ratio = FastMath::pow(10.0, 0.4);
    const TimingNetwork::Span span = TimingNetwork::spanOf(dt);
    for (int p = 0; p < modelLanes; ++p)
    {
        // The idle twelfth lane copies the last point so that it computes nothing unusual.
        const int point = std::min(p, count - 1);
        // Any part level would do here: the resistances and the drive, all that is used below,
        // depend on the knob alone.
        const KnobSettings s = KnobMapping::settingsFor(10.0 * point, -24.0);
        m.scGain[p] = s.sidechainOhms / 10000.0 + 1.0;
        m.threshold[p] = FastMath::pow(m.scGain[p], 0.416);
        m.threshold2[p] = threshold2Ratio * m.threshold[p];
        m.knee[p] = 0.329 * m.threshold[p];
        m.knee2[p] = 0.329 * m.threshold2[p];
        m.driveGain[p] = FastMath::pow(10.0, s.driveDb / 20.0);
        m.inGain[p] = m.driveGain[p] * inputGain;
        m.outScale[p] = (1.0 + rho0) * m.inGain[p];

        const TimingNetwork::Map charge = TimingNetwork::mapOf(span, 1.0 / s.attackOhms, s.releaseOhms);
        // With zero conductance the drive has no path in, so release needs no drive terms and run
        // adds none.
        const TimingNetwork::Map release = TimingNetwork::mapOf(span, 0.0, s.releaseOhms);
        m.chargeC1C1[p] = charge.c1FromC1;
        m.chargeC1C2[p] = charge.c1FromC2;
        m.chargeC2C1[p] = charge.c2FromC1;
        m.chargeC2C2[p] = charge.c2FromC2;
        m.chargeC1Drive[p] = charge.c1FromDrive;
        m.chargeC2Drive[p] = charge.c2FromDrive;
        m.releaseC1C1[p] = release.c1FromC1;
        m.releaseC1C2[p] = release.c1FromC2;
        m.releaseC2C1[p] = release.c2FromC1;
        m.releaseC2C2[p] = release.c2FromC2;
    }
}

void KnobPointModels::reset() noexcept
{
    auto& m = fields;
    for (int p = 0; p < modelLanes; ++p)
        m.vC1[p] = m.vC2[p] = m.peakV[p] = m.outPeak[p] = 0.0;
}

// Both positions are limited first, so two knobs beyond the same end give a shift of zero.
KnobPointModels::Shift KnobPointModels::shift(double a, double b) const noexcept
{
    a = limit(a, WumpFacts::knobMin, WumpFacts::knobMax);
    b = limit(b, WumpFacts::knobMin, WumpFacts::knobMax);
    int ia, ib;
    double fa, fb;
    knobSegment(a, ia, fa);
    knobSegment(b, ib, fb);
    auto at = [](const double* q, int i, double f) { return q[i] + (q[i + 1] - q[i]) * f; };
    const auto& m = fields;
    return {at(m.vC1, ib, fb) - at(m.vC1, ia, fa), at(m.vC2, ib, fb) - at(m.vC2, ia, fa),
            at(m.peakV, ib, fb) - at(m.peakV, ia, fa)};
}

// The sign bit is masked off, and x = 0 gives 2^-1000 rather than 0, so callers must handle x <= 0
// themselves, as run does by selecting the resting value.
double KnobPointModels::fastPow(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    const uint64_t mantissaBits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // Keeps m within about 0.707 to 1.414, so |s| stays below 0.172 and the short series suffices.
    // For x = 3, m = 1.5 becomes 0.75 and e goes from 1 to 2.
    if (m > 1.4142135623730951)
    {
        m = m * 0.5; // exact, as m / 2
        e = e + 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double log2x =
        e + s * (2.8853900817779268 +
                 z * (0.9617966939259756 +
                      z * (0.5770780163555854 + z * (0.4121985831111324 + z * 0.3205988979753252))));
    // The limits keep n + 1023 between 23 and 2023, a valid exponent field for a normal double.
    const double y = limit(1.062 * log2x, -1000.0, 1000.0);
    // Floor, not truncation, keeps f in [0, 1) for negative y too: y = -1.25 gives n = -2 and f =
    // 0.75.
    const double n = std::floor(y);
    const double f = y - n;
    const double q =
        1.0 +
        f * (0.6931471805599453 +
             f * (0.2402265069591007 +
                  f * (0.0555041086648216 +
                       f * (0.0096181291076285 +
                            f * (0.0013333558146428 +
                                 f * (0.0001540353039338 + f * (1.5252733804e-05 + f * 1.321548679e-06)))))));
    const uint64_t scaleBits = (uint64_t) ((int64_t) n + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return q * scale;
}
