#pragma once

// The per-sample loop of FetCompressor, written once on lanes of doubles and compiled once per
// instruction set, each in a source file of its own (FetCompressorScalar.cpp, ...Sse2, ...Avx2,
// ...Neon). A file whose instruction set needs it defines WUMP_KERNEL_BEGIN and WUMP_KERNEL_END
// as a target region before including this header; everything below is then compiled for it,
// while the headers included here stay compiled for the baseline.
//
// Everything defined here is a member of Kernel<LaneSet>, so that no inline function compiled for
// one instruction set can stand in for the same function compiled for another. For the same
// reason the loop calls no function template of the standard library. Include the lanes header
// of the instruction set first: qualified names such as lanes::shiftLeftBits see only what was
// declared before this header.

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"
#include "dsp/FetCompressor.h"
#include "dsp/lanes/LaneMath.h"
#include "dsp/lanes/Pair.h"

#include <cstddef>
#include <cstdint>
#include <limits>

WUMP_KERNEL_BEGIN

template <class LaneSet> struct FetCompressor::Kernel
{
    using D2 = typename LaneSet::D2;
    using D4 = typename LaneSet::D4;

    using M = LaneMath<LaneSet>;
    using Fet = FetStage::Block<LaneSet>;

    // The compressor as aligned as its type says: seen through a reference, the vectorizer knows it
    // only where an access to a member of the compressor itself comes before, and without it the
    // scalar path's lane pairs take unaligned loads.
    static WUMP_ALWAYS_INLINE FetCompressor& aligned(FetCompressor& c) noexcept
    {
#if defined(__GNUC__)
        return *static_cast<FetCompressor*>(__builtin_assume_aligned(&c, alignof(FetCompressor)));
#else
        return c;
#endif
    }

    // x holds both channels' inputs (lane 1 is +0 in mono, which adds nothing to a sum of squares).
    static WUMP_ALWAYS_INLINE void learnPartLevel(FetCompressor& c, D2 x, int n) noexcept
    {
        if (c.learning)
        {
            const D2 squares = x * x;
            double sum = 0.0;
            sum += squares.lane0();
            sum += squares.lane1();
            c.windowCount += 1;
            c.windowSum += sum / n;
            if (c.windowCount >= c.windowLength)
                c.closeWindow();
        }

        if (c.followedLevelDb != c.partLevelDb)
        {
            if (std::abs(c.partLevelDb - c.followedLevelDb) < 1e-4)
                c.followedLevelDb = c.partLevelDb;
            else
                c.followedLevelDb = c.followedLevelDb + (c.partLevelDb - c.followedLevelDb) * c.followCoef;
            c.settingsChanged = true;
            setInputGainDb(c, fetcircuit::limit(-24.0 - c.followedLevelDb, -12.0, 12.0));
        }
    }

    // FetCompressor::setInputGainDb, the models' gains four at a time.
    static WUMP_ALWAYS_INLINE void setInputGainDb(FetCompressor& c, double d) noexcept
    {
        if (!(d == c.inputGainDb))
        {
            c.inputGainDb = d;
            c.inputGain = M::exp10(d / 20.0);
            auto& m = c.models;
            const D4 inputGain = D4::broadcast(c.inputGain);
            const D4 outScale = D4::broadcast(1.0 + c.fet.restingControl());
            for (int p = 0; p < modelLanes; p += 4)
            {
                const D4 g = D4::load(m.driveGain + p) * inputGain;
                g.store(m.inGain + p);
                (outScale * g).store(m.outScale + p);
            }
        }
        c.preGain = c.inputGain * c.driveGain;
    }

    // FetCompressor's corrections of the knob points' loudness: at a knob point the level table is
    // one of its columns (0, 2, ... 20) exactly, and the level's place in it is the same for all.
    static void updateCorrections(FetCompressor& c) noexcept
    {
        int r;
        double fy;
        KnobMapping::levelPosition(c.followedLevelDb, r, fy);
        auto& m = c.models;
        const bool present = c.inPowerSlow > 1e-30;
        for (int p = 0; p < numKnobPoints; ++p)
        {
            if (present && m.outPowerSlow[p] > 1e-30)
            {
                const double level =
                    fetcircuit::levelRows[r][2 * p] * (1.0 - fy) + fetcircuit::levelRows[r + 1][2 * p] * fy;
                m.correctionDb[p] =
                    10.0 * M::log10(c.inPowerSlow / m.outPowerSlow[p]) - (level - c.inputGainDb);
            }
            else
            {
                m.correctionDb[p] = 0.0;
            }
        }
        c.knobTerms.correctionKnob = std::numeric_limits<double>::quiet_NaN();
    }

    // FetCompressor::updateOutputGain with what depends on the knob alone (the level table's columns
    // and the interpolated correction) kept from the previous sample while the knob stands still.
    static WUMP_ALWAYS_INLINE void updateOutputGain(FetCompressor& c) noexcept
    {
        auto& t = c.knobTerms;
        const double knob = c.ramp.value();
        const double level = c.mapping.outputTable(knob, c.followedLevelDb, c.ramp.ramping());
        if (WUMP_UNLIKELY(!(knob == t.correctionKnob)))
        {
            const double k = fetcircuit::limit(knob, 0.0, 100.0);
            int i;
            double f;
            fetcircuit::knobSegment(k, i, f);
            const double lo = c.models.correctionDb[i];
            const double hi = c.models.correctionDb[i + 1];
            t.correction = fetcircuit::limit(lo + (hi - lo) * f, -12.0, 12.0);
            t.correctionKnob = knob;
        }
        const double g = level - c.inputGainDb + t.correction;
        if (g != c.outputGainDb)
        {
            c.outputGainDb = g;
            c.outputGain = M::exp10(g / 20.0);
            c.outputGainPending = false;
        }
    }

    // The K-weighting's two biquads, both channels side by side (the state of one channel stays
    // untouched when a block brings only one).
    static WUMP_ALWAYS_INLINE ModelInputs modelKnobPoints(FetCompressor& c, D2 x, int n, double a) noexcept
    {
        const auto& k1 = c.kStage1;
        const auto& k2 = c.kStage2;
        auto& st = c.kState;
        double sum = 0.0;
        if (n >= 2)
        {
            const auto& k1Lanes = c.kStage1Lanes;
            const auto& k2Lanes = c.kStage2Lanes;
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
        if (!std::isfinite(a))
            a = 0.0;

        c.kPower += (sum / n - c.kPower) * c.kPowerCoef;
        const bool active = c.kPower > c.gate;

        double alpha, beta;
        if (c.warmUpSeconds < 8.0)
        {
            alpha = c.dt / c.warmUpSeconds;
            beta = c.dt / (0.3125 * c.warmUpSeconds);
        }
        else
        {
            alpha = c.slowAlpha;
            beta = c.slowerAlpha;
        }

        // The models run after the meters' own update: neither reads what the other writes.
        const ModelInputs in{a, sum, active, alpha, beta};
        if (active)
        {
            c.inPower += (sum - c.inPower) * alpha;
            c.inPowerSlow += (c.inPower - c.inPowerSlow) * beta;
            if (c.warmUpSeconds < 8.0)
                c.warmUpSeconds = M::smaller(8.0, c.warmUpSeconds + 0.5 * c.dt);
        }
        return in;
    }

    // The first half of FetCompressor::fastPow: the power's exponent y = 1.062 log2 x split into
    // its integer part n and fraction f.
    static WUMP_ALWAYS_INLINE void fastPowLog(D4 x, D4& n, D4& f) noexcept
    {
        constexpr double twoTo52 = 4503599627370496.0; // its bits are 0x4330000000000000
        const D4 biased = bitAnd(lanes::shiftRightBits<52>(x), 0x7ff);
        D4 e = (bitOr(biased, 0x4330000000000000ULL) - D4::broadcast(twoTo52)) - D4::broadcast(1023.0);
        D4 m = bitOr(bitAnd(x, 0x000fffffffffffffULL), 0x3ff0000000000000ULL);
        const auto big = gt(m, D4::broadcast(1.4142135623730951));
        m = select(big, m * D4::broadcast(0.5), m); // exact, as m / 2
        e = select(big, e + D4::broadcast(1.0), e);
        const D4 one = D4::broadcast(1.0);
        const D4 s = (m - one) / (m + one);
        const D4 z = s * s;
        D4 poly = z * D4::broadcast(0.3205988979753252);
        poly = z * (D4::broadcast(0.4121985831111324) + poly);
        poly = z * (D4::broadcast(0.5770780163555854) + poly);
        poly = z * (D4::broadcast(0.9617966939259756) + poly);
        poly = D4::broadcast(2.8853900817779268) + poly;
        D4 y = D4::broadcast(1.062) * (e + s * poly);
        // y is never NaN (e and m come from the bits and are finite whatever x is), so min and max
        // clamp it exactly as the comparisons do. They take fewer instructions everywhere, but the
        // SSE2 loop measured slower with them (1-4 %), so it keeps the comparisons.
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
    static WUMP_ALWAYS_INLINE D4 fastPowExp(D4 n, D4 f) noexcept
    {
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

    // The eleven models (and an idle twelfth lane) in four phases, so that each phase is a short
    // piece of work that the processor can run beside one sidechain sub-step.
    static WUMP_ALWAYS_INLINE void runModels(FetCompressor& c, const ModelInputs& in, int phase) noexcept
    {
        auto& m = c.models;
        auto& t = c.modelScratch;
        const D4 one = D4::broadcast(1.0);
        if (phase == 0)
        {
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
                const D4 attack = pv + (u2 - pv) * D4::broadcast(c.peakAttack);
                const D4 release = M::flushed(pv * D4::broadcast(c.peakRelease));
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
                fastPowLog(D4::broadcast(1.0438413361169103) * D4::load(t.v + p), n, f);
                n.store(t.n + p);
                f.store(t.f + p);
            }
        }
        else if (phase == 2)
        {
            const D4 rho0 = D4::broadcast(c.fet.restingControl());
            for (int p = 0; p < modelLanes; p += 4)
            {
                const D4 powered = fastPowExp(D4::load(t.n + p), D4::load(t.f + p));
                const D4 rho = select(gt(D4::load(t.v + p), D4::zero()), rho0 * (one + powered), rho0);
                rho.store(t.rho + p);
            }
        }
        else
        {
            const double S = c.fet.curvature();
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
                // The knee point W only decides between the two branches, and peaks are nearly
                // always well below it: a bound from reciprocals (within 1e-15 of W) settles that
                // without dividing; close calls and peaks above it take the exact quotients.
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

    static void process(FetCompressor& c, float* const* ch, int nc, int N) noexcept
    {
        if (nc >= 2)
            run<2>(c, ch, N);
        else
            run<1>(c, ch, N);
    }

    // Nearly always the whole sample releases. Then the voltages of all four sub-steps follow from
    // the state alone, and the four powers and FET stages can run side by side instead of one after
    // another. The drives, from each sub-step's FET output, then show how far that held: the
    // sub-steps before the first that charges are exactly what the serial steps would have given,
    // and the rest run serially. Returns how many sub-steps are settled.
    template <int nc, bool pairedRelease>
    static WUMP_ALWAYS_INLINE int releasedSubSteps(FetCompressor& c, const Fet& fet, const ModelInputs& in,
                                                   D2 (&sub)[4], D2& det, Sidechain::Voltages& sc,
                                                   double& rho) noexcept
    {
        Sidechain::Voltages trajectory[4];
        double rhos[4];
        D2 outs[4];
        Sidechain::Voltages s = sc;
        for (int j = 0; j < 4; ++j)
        {
            runModels(c, in, j);
            c.sidechain.release<LaneSet, pairedRelease>(s);
            trajectory[j] = s;
            rhos[j] = fet.control(s.c1 + s.peak);
            outs[j] = fet.shape(sub[j], rhos[j]);
        }
        // The four sub-steps' detector levels side by side, each from the FET output before it (lane
        // j: the larger channel of the output before sub-step j, as detectorLevel takes it).
        const D4 before = D4::join(det, outs[1]);
        const D4 after = D4::join(outs[0], outs[2]);
        const D4 level = nc >= 2 ? max(abs(evenLanes(before, after)), abs(oddLanes(before, after)))
                                 : abs(evenLanes(before, after));
        const D4 c1s =
            D4::join(D2::set(sc.c1, trajectory[0].c1), D2::set(trajectory[1].c1, trajectory[2].c1));
        const D4 peaks =
            D4::join(D2::set(sc.peak, trajectory[0].peak), D2::set(trajectory[1].peak, trajectory[2].peak));
        const int charging = c.sidechain.charging<LaneSet>(level, c1s, peaks);
        if (!WUMP_UNLIKELY(charging != 0))
        {
            // A branch, so that the next sample need not wait for the check.
            sc = s;
            rho = rhos[3];
            for (int j = 0; j < 4; ++j)
                sub[j] = outs[j];
            det = abs(outs[3]);
            return 4;
        }
        const int k = charging & 1 ? 0 : (charging & 2 ? 1 : (charging & 4 ? 2 : 3));
        for (int j = 0; j < k; ++j)
            sub[j] = outs[j];
        if (k > 0)
        {
            sc = trajectory[k - 1];
            rho = rhos[k - 1];
            det = abs(outs[k - 1]);
        }
        return k;
    }

    // The FET stage and the shared sidechain on a sample's four sub-samples in place, the detector
    // reading the stage's output of the sub-step before (of the previous sample for the first),
    // the knob-point models' four phases beside them. Returns the last sub-step's control value.
    template <int nc, bool pairedRelease>
    static WUMP_ALWAYS_INLINE double subSteps(FetCompressor& c, const Fet& fet, const ModelInputs& in,
                                              D2 (&sub)[4], D2& det) noexcept
    {
        auto detectorLevel = [](D2 d) noexcept
        {
            const double d0 = d.lane0();
            return nc >= 2 ? (d0 > d.lane1() ? d0 : d.lane1()) : d0;
        };
        double rho = fet.rest();
        Sidechain::Voltages sc = c.sidechain.voltages();
        int k = 0;
        if constexpr (LaneSet::speculativeRelease)
            k = releasedSubSteps<nc, pairedRelease>(c, fet, in, sub, det, sc, rho);
        for (; k < 4; ++k)
        {
            // The model groups are independent of the sidechain: spread between the sub-steps, the
            // processor overlaps the two long dependency chains.
            if constexpr (!LaneSet::speculativeRelease)
                runModels(c, in, k);
            c.sidechain.step<LaneSet, pairedRelease>(detectorLevel(det), sc);
            rho = fet.control(sc.c1 + sc.peak);
            sub[k] = fet.shape(sub[k], rho);
            det = abs(sub[k]);
        }
        c.sidechain.setVoltages(sc);
        return rho;
    }

    // The loop once per channel count, so that no step asks for it.
    template <int nc> static void run(FetCompressor& compressor, float* const* ch, int N) noexcept
    {
        FetCompressor& c = aligned(compressor);
        // Where two lanes cost what two doubles do (the scalar path), or where the lane pair's
        // register copies outweigh it (SSE2's mono loop, measured), the release step stays scalar.
        constexpr bool pairedRelease = LaneSet::pairRegisters && (LaneSet::threeOperands || nc >= 2);
        const Fet fet(c.fet);
        D2 det = c.sidechain.detector<LaneSet>();
        float blockMax = 0.0f;
        double ratio = 1.0, peakRatio = 0.0, candidateFloor = 0.0;
        for (int i = 0; i < N; ++i)
        {
            const D2 x =
                D2::set(fetcircuit::sanitised(ch[0][i]), nc >= 2 ? fetcircuit::sanitised(ch[1][i]) : 0.0);
            learnPartLevel(c, x, nc);

            bool changed = c.settingsChanged;
            c.settingsChanged = false;

            double from;
            if (c.ramp.advance(from))
            {
                changed = true;
                c.moveStateToKnob(from, c.ramp.value());
                c.installSettings(c.mapping.settingsForCached(c.ramp.value(), c.followedLevelDb), true);
            }

            // Every 32 samples the corrections, otherwise the output gain when anything moved.
            c.correctionCountdown -= 1;
            if (c.correctionCountdown < 1)
            {
                c.correctionCountdown = 32;
                updateCorrections(c);
                updateOutputGain(c);
            }
            else if (changed)
            {
                updateOutputGain(c);
            }
            if (c.outputGainPending)
            {
                c.outputGain = M::exp10(c.outputGainDb / 20.0);
                c.outputGainPending = false;
            }

            const D2 u = D2::broadcast(c.preGain) * x;
            D2 sub[4];
            c.oversampler.up<LaneSet>(u, sub);

            const D2 peak = max(max(abs(sub[0]), abs(sub[1])), max(abs(sub[2]), abs(sub[3])));
            const double P = nc >= 2 ? M::larger(peak.lane0(), peak.lane1()) : peak.lane0();

            const ModelInputs modelInputs = modelKnobPoints(c, x, nc, P / c.preGain);

            const double rho = subSteps<nc, pairedRelease>(c, fet, modelInputs, sub, det);

            // The logarithm only where it can raise the block's maximum: a ratio more than 1e-12
            // below the largest so far gives the smaller value whatever the last bits (log10 is
            // within an ulp).
            ratio = fet.reduction(rho);
            if (ratio >= candidateFloor)
            {
                const float grDb = (float) (20.0 * FastMath::log10(ratio));
                blockMax = blockMax < grDb ? grDb : blockMax;
                if (ratio > peakRatio)
                {
                    peakRatio = ratio;
                    candidateFloor = ratio * (1.0 - 1e-12);
                }
            }

            const D2 y = c.dcBlocker.process<LaneSet>(c.oversampler.down<LaneSet>(sub));
            const D2 out = y * D2::broadcast(c.outputGain);
            ch[0][i] = (float) out.lane0();
            if (nc >= 2)
                ch[1][i] = (float) out.lane1();
        }
        c.sidechain.setDetector<LaneSet>(det, nc);
        c.grDb = (float) (20.0 * FastMath::log10(ratio));
        c.blockMaxGrDb = blockMax;
    }
};

WUMP_KERNEL_END
