#pragma once

// The per-sample loop of FetCompressor, written once on a lane set and compiled once per instruction
// set (see dsp/lanes/LaneMath.h): the signal path of one input sample through the compressor's parts.
// Everything defined here is a member of Kernel<LaneSet>.

#include "base/Compiler.h"
#include "dsp/FastMath.h"
#include "dsp/FetCircuit.h"
#include "dsp/FetCompressor.h"
#include "dsp/lanes/LaneMath.h"

WUMP_KERNEL_BEGIN

template <class LaneSet> struct FetCompressor::Kernel
{
    using D2 = typename LaneSet::D2;
    using D4 = typename LaneSet::D4;
    using M = LaneMath<LaneSet>;
    using Fet = FetStage::Block<LaneSet>;

    static void process(FetCompressor& c, float* const* ch, int nc, int N) noexcept
    {
        if (nc >= 2)
            run<2>(c, ch, N);
        else
            run<1>(c, ch, N);
    }

    // The loop once per channel count, so that no step asks for it.
    template <int nc> static void run(FetCompressor& compressor, float* const* ch, int N) noexcept
    {
        FetCompressor& c = aligned(compressor);
        // Where two lanes cost what two doubles do (the scalar path), or where the lane pair's
        // register copies outweigh it (SSE2's mono loop), the release step stays scalar.
        constexpr bool pairedRelease = LaneSet::pairRegisters && (LaneSet::threeOperands || nc >= 2);
        const Fet fet(c.fet);
        D2 det = c.sidechain.detector<LaneSet>();
        BlockReduction reduction;
        for (int i = 0; i < N; ++i)
        {
            const D2 x = input<nc>(ch, i);
            advanceSettings(c, x, nc);

            D2 sub[4];
            c.oversampler.up<LaneSet>(D2::broadcast(c.preGain) * x, sub);
            const KnobPointModels::Inputs in =
                c.loudness.measure<LaneSet>(x, nc, peakOf<nc>(sub) / c.preGain);
            reduction.add(fet.reduction(subSteps<nc, pairedRelease>(c, fet, in, sub, det)));
            const D2 y = c.dcBlocker.process<LaneSet>(c.oversampler.down<LaneSet>(sub));

            output<nc>(ch, i, y * D2::broadcast(c.outputGain));
        }
        c.sidechain.setDetector<LaneSet>(det, nc);
        c.grDb = reduction.lastDb();
        c.blockMaxGrDb = reduction.maxDb;
    }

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

    // Both channels' input samples, a non-finite one as 0 (lane 1 is +0 in mono, which adds nothing
    // to a sum of squares).
    template <int nc> static WUMP_ALWAYS_INLINE D2 input(float* const* ch, int i) noexcept
    {
        return D2::set(fetcircuit::sanitised(ch[0][i]), nc >= 2 ? fetcircuit::sanitised(ch[1][i]) : 0.0);
    }

    template <int nc> static WUMP_ALWAYS_INLINE void output(float* const* ch, int i, D2 y) noexcept
    {
        ch[0][i] = (float) y.lane0();
        if (nc >= 2)
            ch[1][i] = (float) y.lane1();
    }

    // What moves the settings, once per input sample before it is processed: the learner, which may
    // move the input trim; a step of the knob's ramp; every 32 samples the corrections. Then the
    // output gain, when any of it moved.
    static WUMP_ALWAYS_INLINE void advanceSettings(FetCompressor& c, D2 x, int nc) noexcept
    {
        if (c.loudness.learn<LaneSet>(x, nc))
        {
            c.settingsChanged = true;
            c.preGain = c.loudness.inputGain() * c.driveGain;
        }
        bool changed = c.settingsChanged;
        c.settingsChanged = false;

        double from;
        if (c.ramp.advance(from))
        {
            changed = true;
            c.moveStateToKnob(from, c.ramp.value());
            c.installSettings(c.mapping.settingsForCached(c.ramp.value(), c.loudness.followedLevelDb()),
                              true);
        }

        if (c.loudness.correctionsDue())
        {
            c.loudness.updateCorrections<LaneSet>();
            c.updateOutputGain<LaneSet>();
        }
        else if (changed)
        {
            c.updateOutputGain<LaneSet>();
        }
        if (c.outputGainPending)
        {
            c.outputGain = M::exp10(c.outputGainDb / 20.0);
            c.outputGainPending = false;
        }
    }

    // The largest magnitude of the four sub-samples over the channels.
    template <int nc> static WUMP_ALWAYS_INLINE double peakOf(const D2 (&sub)[4]) noexcept
    {
        const D2 peak = max(max(abs(sub[0]), abs(sub[1])), max(abs(sub[2]), abs(sub[3])));
        return nc >= 2 ? M::larger(peak.lane0(), peak.lane1()) : peak.lane0();
    }

    // The FET stage and the shared sidechain on a sample's four sub-samples in place, the detector
    // reading the stage's output of the sub-step before (of the previous sample for the first),
    // the knob-point models' four phases beside them. Returns the last sub-step's control value.
    template <int nc, bool pairedRelease>
    static WUMP_ALWAYS_INLINE double subSteps(FetCompressor& c, const Fet& fet,
                                              const KnobPointModels::Inputs& in, D2 (&sub)[4],
                                              D2& det) noexcept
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
                c.loudness.runModels<LaneSet>(in, k);
            c.sidechain.step<LaneSet, pairedRelease>(detectorLevel(det), sc);
            rho = fet.control(sc.c1 + sc.peak);
            // The detector from the stage's output in registers, not from the stored sub-sample:
            // the compiler may store the pair as one and read it back, on the sidechain's path.
            const D2 out = fet.shape(sub[k], rho);
            sub[k] = out;
            det = abs(out);
        }
        c.sidechain.setVoltages(sc);
        return rho;
    }

    // Nearly always the whole sample releases. Then the voltages of all four sub-steps follow from
    // the state alone, and the four powers and FET stages can run side by side instead of one after
    // another. The drives, from each sub-step's FET output, then show how far that held: the
    // sub-steps before the first that charges are exactly what the serial steps would have given,
    // and the rest run serially. Returns how many sub-steps are settled.
    template <int nc, bool pairedRelease>
    static WUMP_ALWAYS_INLINE int releasedSubSteps(FetCompressor& c, const Fet& fet,
                                                   const KnobPointModels::Inputs& in, D2 (&sub)[4], D2& det,
                                                   Sidechain::Voltages& sc, double& rho) noexcept
    {
        Sidechain::Voltages trajectory[4];
        double rhos[4];
        D2 outs[4];
        Sidechain::Voltages s = sc;
        for (int j = 0; j < 4; ++j)
        {
            c.loudness.runModels<LaneSet>(in, j);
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

    // The block's largest gain reduction in dB, and the last sample's. The logarithm only where it
    // can raise the maximum: a ratio more than 1e-12 below the largest so far gives the smaller value
    // whatever the last bits (log10 is within an ulp).
    struct BlockReduction
    {
        float maxDb = 0.0f;
        double ratio = 1.0, peakRatio = 0.0, candidateFloor = 0.0;

        WUMP_ALWAYS_INLINE void add(double r) noexcept
        {
            ratio = r;
            if (r < candidateFloor)
                return;
            const float db = (float) (20.0 * FastMath::log10(r));
            maxDb = maxDb < db ? db : maxDb;
            if (r > peakRatio)
            {
                peakRatio = r;
                candidateFloor = r * (1.0 - 1e-12);
            }
        }
        float lastDb() const noexcept { return (float) (20.0 * FastMath::log10(ratio)); }
    };
};

WUMP_KERNEL_END
