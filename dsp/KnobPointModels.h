#pragma once

#include "base/Compiler.h"
#include "dsp/FetCircuit.h"
#include "dsp/KnobMapping.h"
#include "dsp/WumpFacts.h"
#include "dsp/lanes/LaneMath.h"
#include "dsp/lanes/Pair.h"

#include <limits>

// Eleven simplified models of the compressor, one at each knob point 0, 10, ... 100, run beside it
// on the same input at the base rate: each predicts, from the input's peak and its K-weighted power,
// how loud the output would be at its knob point, and so corrects what the level table predicts.
// Their sidechain voltages are also where the compressor's own move to when the knob does.
// One lane per model (and an idle twelfth), field by field.
class KnobPointModels
{
public:
    static constexpr int count = 11;

    // What a sample gives all models: the input's peak a (without the pre-gain), the K-weighted
    // power sum, whether it is above the gate, and the slow meters' weights alpha and beta.
    struct Inputs
    {
        double a, sum;
        bool active;
        double alpha, beta;
    };
    // How far the three sidechain voltages differ between two knob positions.
    struct Shift
    {
        double c1, c2, peak;
    };

    // x^1.062 for x > 0, from the bits of x and two short polynomials: the models' power, which
    // the lanes below compute in two halves.
    static double fastPow(double x);

    KnobPointModels() noexcept;

    // dt: the base rate's step; rho0, curve: the FET stage's; inputGain: the input trim in force.
    void prepare(double dt, double rho0, double curve, double inputGain) noexcept;
    // Clears the sidechain voltages and peaks; the slow powers and the corrections stay.
    void reset() noexcept;

    // The interpolated voltages at knob b less those at knob a.
    Shift shift(double a, double b) const noexcept;

    // The input trim's gain, into every model's input and output scale.
    template <class LaneSet> void setInputGain(double inputGain) noexcept;
    // Phase 0 to 3 of a sample: each a short piece of work that the processor can run beside one
    // sidechain sub-step.
    template <class LaneSet> void run(const Inputs& in, int phase) noexcept;
    // Each point's correction: how much quieter (positive) the model's output is than its input,
    // less what the table and the input trim predict for the same point.
    template <class LaneSet>
    void updateCorrections(double inPowerSlow, double followedLevelDb, double inputGainDb) noexcept;

    // The correction at the knob, between its two points and limited to +-12 dB; kept while the
    // knob stands still and the corrections do.
    WUMP_ALWAYS_INLINE double correctionAt(double knob) noexcept
    {
        if (WUMP_UNLIKELY(!(knob == correctionKnob)))
        {
            const double k = fetcircuit::limit(knob, WumpFacts::knobMin, WumpFacts::knobMax);
            int i;
            double f;
            fetcircuit::knobSegment(k, i, f);
            const double lo = fields.correctionDb[i];
            const double hi = fields.correctionDb[i + 1];
            correction = fetcircuit::limit(lo + (hi - lo) * f, -12.0, 12.0);
            correctionKnob = knob;
        }
        return correction;
    }

    struct TestAccess;

private:
    static constexpr int modelLanes = 12;

    template <class LaneSet>
    static void fastPowLog(typename LaneSet::D4 x, typename LaneSet::D4& n, typename LaneSet::D4& f) noexcept;
    template <class LaneSet>
    static typename LaneSet::D4 fastPowExp(typename LaneSet::D4 n, typename LaneSet::D4 f) noexcept;

    struct alignas(32) Fields
    {
        double scGain[modelLanes], threshold[modelLanes], threshold2[modelLanes];
        double inGain[modelLanes], outScale[modelLanes], driveGain[modelLanes];
        // The soft knees' half widths, 0.329 times the thresholds.
        double knee[modelLanes], knee2[modelLanes];
        // The timing network's step while charging and while not, as linear maps, interleaved.
        double chargeC1C1[modelLanes], releaseC1C1[modelLanes], chargeC1C2[modelLanes],
            releaseC1C2[modelLanes];
        double chargeC2C1[modelLanes], releaseC2C1[modelLanes], chargeC2C2[modelLanes],
            releaseC2C2[modelLanes];
        double chargeC1Drive[modelLanes], chargeC2Drive[modelLanes];
        double vC1[modelLanes], vC2[modelLanes], peakV[modelLanes];
        // The predicted output peak of the last sample.
        double outPeak[modelLanes];
        // The predicted K-weighted output power, first and second smoothing stage.
        double outPower[modelLanes], outPowerSlow[modelLanes];
        double correctionDb[modelLanes];
    } fields;
    // Values handed from one phase to the next within a sample.
    struct alignas(32) Scratch
    {
        double v[modelLanes], n[modelLanes], f[modelLanes], rho[modelLanes];
    } scratch{};
    double peakAttack = 0.0;
    double peakRelease = 0.0;
    double rho0 = 0.0;
    double curve = 1.0;
    double correctionKnob = std::numeric_limits<double>::quiet_NaN();
    double correction = 0.0;
};

WUMP_KERNEL_BEGIN

template <class LaneSet> WUMP_ALWAYS_INLINE void KnobPointModels::setInputGain(double inputGain) noexcept
{
    auto& m = fields;
    using D4 = typename LaneSet::D4;
    const D4 g = D4::broadcast(inputGain);
    const D4 outScale = D4::broadcast(1.0 + rho0);
    for (int p = 0; p < modelLanes; p += 4)
    {
        const D4 in = D4::load(m.driveGain + p) * g;
        in.store(m.inGain + p);
        (outScale * in).store(m.outScale + p);
    }
}

// At a knob point the level table is one of its columns (0, 2, ... 20) exactly, and the level's
// place in it is the same for all points.
template <class LaneSet>
void KnobPointModels::updateCorrections(double inPowerSlow, double followedLevelDb,
                                        double inputGainDb) noexcept
{
    auto& m = fields;
    int r;
    double fy;
    KnobMapping::levelPosition(followedLevelDb, r, fy);
    const bool present = inPowerSlow > 1e-30;
    for (int p = 0; p < count; ++p)
    {
        if (present && m.outPowerSlow[p] > 1e-30)
        {
            const double level =
                fetcircuit::levelRows[r][2 * p] * (1.0 - fy) + fetcircuit::levelRows[r + 1][2 * p] * fy;
            m.correctionDb[p] =
                10.0 * LaneMath<LaneSet>::log10(inPowerSlow / m.outPowerSlow[p]) - (level - inputGainDb);
        }
        else
        {
            m.correctionDb[p] = 0.0;
        }
    }
    correctionKnob = std::numeric_limits<double>::quiet_NaN();
}

// The first half of fastPow: the power's exponent y = 1.062 log2 x split into its integer part n
// and fraction f.
template <class LaneSet>
WUMP_ALWAYS_INLINE void KnobPointModels::fastPowLog(typename LaneSet::D4 x, typename LaneSet::D4& n,
                                                    typename LaneSet::D4& f) noexcept
{
    using D4 = typename LaneSet::D4;
    constexpr double twoTo52 = 4503599627370496.0; // its bits are 0x4330000000000000
    const D4 biased = bitAnd(lanes::shiftRightBits<52>(x), 0x7ff);
    D4 e = (bitOr(biased, 0x4330000000000000ULL) - D4::broadcast(twoTo52)) - D4::broadcast(1023.0);
    D4 mantissa = bitOr(bitAnd(x, 0x000fffffffffffffULL), 0x3ff0000000000000ULL);
    const auto big = gt(mantissa, D4::broadcast(1.4142135623730951));
    mantissa = select(big, mantissa * D4::broadcast(0.5), mantissa); // exact, as m / 2
    e = select(big, e + D4::broadcast(1.0), e);
    const D4 one = D4::broadcast(1.0);
    const D4 s = (mantissa - one) / (mantissa + one);
    const D4 z = s * s;
    D4 poly = z * D4::broadcast(0.3205988979753252);
    poly = z * (D4::broadcast(0.4121985831111324) + poly);
    poly = z * (D4::broadcast(0.5770780163555854) + poly);
    poly = z * (D4::broadcast(0.9617966939259756) + poly);
    poly = D4::broadcast(2.8853900817779268) + poly;
    D4 y = D4::broadcast(1.062) * (e + s * poly);
    // y is never NaN (e and the mantissa come from the bits and are finite whatever x is), so min
    // and max clamp it exactly as the comparisons do.
    if constexpr (!LaneSet::minMaxClamp)
    {
        y = select(gt(y, D4::broadcast(1000.0)), D4::broadcast(1000.0), y);
        y = select(lt(y, D4::broadcast(-1000.0)), D4::broadcast(-1000.0), y);
    }
    else
    {
        y = max(min(y, D4::broadcast(1000.0)), D4::broadcast(-1000.0));
    }
    n = floorSmall(y); // |y| <= 1000
    f = y - n;
}

// The second half: 2^f by its polynomial, times 2^n formed from the bits.
template <class LaneSet>
WUMP_ALWAYS_INLINE typename LaneSet::D4 KnobPointModels::fastPowExp(typename LaneSet::D4 n,
                                                                    typename LaneSet::D4 f) noexcept
{
    using D4 = typename LaneSet::D4;
    D4 q = f * D4::broadcast(1.321548679e-06);
    q = f * (D4::broadcast(1.5252733804e-05) + q);
    q = f * (D4::broadcast(0.0001540353039338) + q);
    q = f * (D4::broadcast(0.0013333558146428) + q);
    q = f * (D4::broadcast(0.0096181291076285) + q);
    q = f * (D4::broadcast(0.0555041086648216) + q);
    q = f * (D4::broadcast(0.2402265069591007) + q);
    q = f * (D4::broadcast(0.6931471805599453) + q);
    q = D4::broadcast(1.0) + q;
    const D4 scale = lanes::shiftLeftBits<52>(n + D4::broadcast(1023.0 + 4503599627370496.0));
    return q * scale;
}

template <class LaneSet> WUMP_ALWAYS_INLINE void KnobPointModels::run(const Inputs& in, int phase) noexcept
{
    auto& m = fields;
    using D4 = typename LaneSet::D4;
    using M = LaneMath<LaneSet>;
    auto& t = scratch;
    const D4 one = D4::broadcast(1.0);
    if (phase == 0)
    {
        // The sidechain, from the previous sample's output peak.
        for (int p = 0; p < modelLanes; p += 4)
        {
            const D4 L = D4::broadcast(10.0) * D4::load(m.outPeak + p);
            const D4 e = M::softKnee(L - D4::load(m.threshold + p), D4::load(m.knee + p));
            const D4 u = min(e * D4::load(m.scGain + p), D4::broadcast(fetcircuit::rail));
            const D4 c1 = D4::load(m.vC1 + p);
            const D4 c2 = D4::load(m.vC2 + p);
            const auto charging = gt(u, c1);
            D4 n1 = D4::load(m.releaseC1C1 + p) * c1 + D4::load(m.releaseC1C2 + p) * c2;
            D4 n2 = D4::load(m.releaseC2C1 + p) * c1 + D4::load(m.releaseC2C2 + p) * c2;
            // Most of the time every model of the group releases.
            if (WUMP_UNLIKELY(any(charging)))
            {
                const D4 ch1 = (D4::load(m.chargeC1C1 + p) * c1 + D4::load(m.chargeC1C2 + p) * c2) +
                               D4::load(m.chargeC1Drive + p) * u;
                const D4 ch2 = (D4::load(m.chargeC2C1 + p) * c1 + D4::load(m.chargeC2C2 + p) * c2) +
                               D4::load(m.chargeC2Drive + p) * u;
                n1 = select(charging, ch1, n1);
                n2 = select(charging, ch2, n2);
            }
            n1 = M::flushed(n1);
            n2 = M::flushed(n2);
            n1.store(m.vC1 + p);
            n2.store(m.vC2 + p);

            const D4 e2 = M::softKnee(L - D4::load(m.threshold2 + p), D4::load(m.knee2 + p));
            const D4 u2 = min(e2 * D4::broadcast(10001.0), D4::broadcast(fetcircuit::rail));
            const D4 pv = D4::load(m.peakV + p);
            const D4 attack = pv + (u2 - pv) * D4::broadcast(peakAttack);
            const D4 release = M::flushed(pv * D4::broadcast(peakRelease));
            const D4 newPeak = select(gt(u2, pv), attack, release);
            newPeak.store(m.peakV + p);
            (n1 + newPeak).store(t.v + p);
        }
    }
    else if (phase == 1)
    {
        for (int p = 0; p < modelLanes; p += 4)
        {
            D4 n, f;
            fastPowLog<LaneSet>(D4::broadcast(1.0438413361169103) * D4::load(t.v + p), n, f);
            n.store(t.n + p);
            f.store(t.f + p);
        }
    }
    else if (phase == 2)
    {
        const D4 rest = D4::broadcast(rho0);
        for (int p = 0; p < modelLanes; p += 4)
        {
            const D4 powered = fastPowExp<LaneSet>(D4::load(t.n + p), D4::load(t.f + p));
            const D4 rho = select(gt(D4::load(t.v + p), D4::zero()), rest * (one + powered), rest);
            rho.store(t.rho + p);
        }
    }
    else
    {
        // The FET stage's ratio of output to input at the peak, and the predicted output power.
        const double S = curve;
        const D4 a = D4::broadcast(in.a);
        const D4 sum = D4::broadcast(in.sum);
        const D4 twoS = D4::broadcast(2.0 * S);
        const D4 fourS = D4::broadcast(4.0 * S);
        const D4 invTwoS = D4::broadcast(1.0 / (2.0 * S));
        const D4 invFourS = D4::broadcast(1.0 / (4.0 * S));
        for (int p = 0; p < modelLanes; p += 4)
        {
            const D4 rho = D4::load(t.rho + p);
            const D4 B = a * D4::load(m.inGain + p);
            const D4 outScale = D4::load(m.outScale + p);
            const D4 onePlusRho = one + rho;
            const D4 root = sqrt(onePlusRho * onePlusRho - fourS * B);
            D4 D = D4::broadcast(2.0) * outScale / (root + onePlusRho);
            // The knee point W only decides between the two branches, and peaks are nearly always
            // well below it: a bound from reciprocals (within 1e-15 of W) settles that without
            // dividing; close calls and peaks above it take the exact quotients.
            const D4 approxW = rho * invTwoS + (rho * rho) * invFourS;
            if (WUMP_UNLIKELY(!all(lt(B, approxW * D4::broadcast(1.0 - 1e-12)))))
            {
                const D4 rr4 = rho * rho / fourS;
                const D4 W = rho / twoS + rr4;
                const D4 above = (one - rr4 / B) * outScale;
                D = select(gt(B, W), above, D);
            }
            (D * a).store(m.outPeak + p);
            if (in.active)
            {
                const D4 op = D4::load(m.outPower + p);
                const D4 newOp = op + ((D * D) * sum - op) * D4::broadcast(in.alpha);
                newOp.store(m.outPower + p);
                const D4 ops = D4::load(m.outPowerSlow + p);
                (ops + (newOp - ops) * D4::broadcast(in.beta)).store(m.outPowerSlow + p);
            }
        }
    }
}

WUMP_KERNEL_END
