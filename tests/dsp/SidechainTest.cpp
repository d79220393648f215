// The sidechain's timing and its static curve, measured from the gain reduction the compressor
// reports sample by sample: the fast peak path, the diode-fed two-capacitor timing network at the
// resistances the knob sets, and the soft knees around both thresholds.

#include "tests/dsp/CompressorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace soundprobe;

namespace
{
const double rates[] = {44100.0, 48000.0, 96000.0};

// The attack and release resistances the knob sets, at the knob positions where they are round.
struct KnobResistances
{
    double knob, attackOhms, releaseOhms;
};
const KnobResistances knobResistances[] = {
    {0.0, 1000.0, 27000.0},
    {100.0 / 3.0, 220.0, 27000.0},
    {200.0 / 3.0, 220.0, 15000.0},
    {100.0, 220.0, 27000.0 * 0.5555555555555556 * 0.5555555555555556},
};

// In the sidechain's units, ten times the detector level.
double threshold(double sidechainOhms)
{
    return std::pow(sidechainOhms / 10000.0 + 1.0, 0.416);
}

// The FET input that gives detector level d with the FET at rest.
double fetInputForDetector(double d)
{
    double lo = 0.0, hi = 100.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (fetCurve(mid, rho0()) < d ? lo : hi) = mid;
    }
    return lo;
}

// Brings a probe-level input in over 20 ms, so that the oversampler's ringing on a step never
// pushes the detector above where it will settle.
void fadeIn(CompressorRig& rig)
{
    std::vector<float> fade((size_t) (0.02 * rig.fs));
    for (size_t i = 0; i < fade.size(); ++i)
        fade[i] = (float) (probe * 0.5 * (1.0 - std::cos(pi * (double) i / (double) fade.size())));
    rig.run(fade);
}

// Runs `seconds` of a constant input (in probe units) and reads the gain reduction of the sample
// after it.
double grAfter(CompressorRig& rig, double seconds, double in)
{
    std::vector<float> x((size_t) std::lround(seconds * rig.fs), (float) (in * probe));
    rig.run(x);
    rig.step(in * probe);
    return rig.grDb();
}
} // namespace

TEST(Sidechain, PeakPathAttacksInAQuarterMillisecondAndReleasesInAQuarterSecond)
{
    for (double fs : rates)
    {
        SCOPED_TRACE(fs);
        // A 1 TOhm attack resistance keeps C1 empty, so the gain reduction is the peak path's alone;
        // the drive keeps the detector far above the peak threshold (2.5 with no sidechain gain)
        // even at full compression, so the peak path charges from the 24 V rail throughout.
        CompressorRig rig(fs, 0.0, 1e12, 27000.0, 10.0);
        std::vector<double> v;
        for (int i = 0; i < (int) (0.002 * fs); ++i)
        {
            rig.step(probe);
            v.push_back(rig.sidechainVolts());
        }
        const auto first = std::find_if(v.begin(), v.end(), [](double x) { return x > 6.0; }) - v.begin();
        const auto last = first + (long) std::lround(0.0006 * fs);
        const double attack =
            (double) (last - first) / fs / std::log((rail - v[(size_t) first]) / (rail - v[(size_t) last]));
        EXPECT_NEAR(attack, 0.25e-3, 0.25e-3 * 0.005);

        // Silence: the drive is 0 and the peak voltage decays as exp(-4 t).
        const double at50ms = sidechainVoltsForGr(grAfter(rig, 0.05, 0.0));
        const double at500ms = sidechainVoltsForGr(grAfter(rig, 0.45 - 1.0 / fs, 0.0));
        const double release = 0.45 / std::log(at50ms / at500ms);
        EXPECT_NEAR(release, 0.25, 0.25 * 0.005);
    }
}

TEST(Sidechain, TimingCapacitorChargesThroughTheAttackResistance)
{
    // A 45 MOhm sidechain amplifier (threshold 33) put at a detector level between the level where
    // its drive reaches the 24 V rail and the peak path's threshold: the drive then stays on the rail
    // for the first few volts, and C1 charges towards 24 V through the attack resistance against
    // the release resistance and the coupling to C2 (still empty), time constant C1 (Ra || Rr || Rc).
    const double sidechainOhms = 45e6;
    const double detector = 0.72 * 0.671 * std::pow(10.0, 0.4) * threshold(sidechainOhms) / 10.0;
    for (double fs : rates)
        for (const auto& k : knobResistances)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, knob " << k.knob);
            const KnobSettings s = FetCompressor::settingsFor(k.knob, -24.0);
            CompressorRig rig(fs, sidechainOhms, s.attackOhms, s.releaseOhms, fetInputForDetector(detector));
            const double ga = 1.0 / k.attackOhms;
            const double g = ga + 1.0 / k.releaseOhms + 1.0 / couplingOhms;
            const double target = rail * ga / g;
            const double expected = c1Farads / g;

            // Samples whose four sub-steps all charged from the rail give exactly the time constant;
            // those at the start and end of the charge give longer ones.
            double fastest = 1.0, previous = 0.0;
            for (int i = 0; i < (int) (0.002 * fs); ++i)
            {
                rig.step(probe);
                const double v = rig.sidechainVolts();
                if (v > previous + 1e-9)
                    fastest =
                        std::min(fastest, -1.0 / fs / std::log(1.0 - (v - previous) / (target - previous)));
                previous = v;
            }
            EXPECT_NEAR(fastest, expected, 0.01 * expected);
        }
}

TEST(Sidechain, ReleaseFollowsTheTwoCapacitorNetwork)
{
    const double g = 1.0 / couplingOhms;
    for (double fs : rates)
        for (const auto& k : knobResistances)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, knob " << k.knob);
            const KnobSettings s = FetCompressor::settingsFor(k.knob, -24.0);
            // A short charge below the peak threshold, so C2 holds much less than C1 when it ends.
            CompressorRig rig(fs, 1e6, s.attackOhms, s.releaseOhms, 0.8);
            grAfter(rig, 0.005, 1.0);

            // Released, C1 drains through the release resistance and into C2 through Rc: the
            // voltage is the sum of two exponentials, the eigenvalues of that network.
            const double a = -(1.0 / k.releaseOhms + g) / c1Farads, b = g / c1Farads;
            const double c = g / c2Farads, d = -g / c2Farads;
            const double trace = a + d, det = a * d - b * c;
            const double fastPole = 0.5 * (trace - std::sqrt(trace * trace - 4.0 * det));
            const double slowPole = 0.5 * (trace + std::sqrt(trace * trace - 4.0 * det));

            const double times[] = {0.002, 0.02, 0.2, 0.4};
            double v[4], elapsed = 0.0;
            for (int i = 0; i < 4; ++i)
            {
                v[i] = sidechainVoltsForGr(grAfter(rig, times[i] - elapsed, 0.0));
                elapsed = times[i] + 1.0 / fs;
            }
            // The slow pole alone is left after 0.2 s; what it does not explain early is the fast one.
            const double slow = std::log(v[3] / v[2]) / (times[3] - times[2]);
            auto slowPart = [&](double t) { return v[2] * std::exp(slow * (t - times[2])); };
            const double fast =
                std::log((v[1] - slowPart(times[1])) / (v[0] - slowPart(times[0]))) / (times[1] - times[0]);
            EXPECT_NEAR(-1.0 / slow, -1.0 / slowPole, 0.005 / -slowPole);
            EXPECT_NEAR(-1.0 / fast, -1.0 / fastPole, 0.005 / -fastPole);
        }
}

TEST(Sidechain, SoftKneeAroundTheThreshold)
{
    // A steady input: C1 and C2 settle at the drive times Rr / (Ra + Rr), and the drive follows the
    // FET output through the knee, so the static gain reduction is the fixed point of the loop.
    const double fs = 44100.0, sidechainOhms = 1e6, attackOhms = 220.0, releaseOhms = 27000.0;
    const double scGain = sidechainOhms / 10000.0 + 1.0, t = threshold(sidechainOhms), w = 0.329 * t;
    for (double level : {0.66, 0.7, 0.85, 1.0, 1.2, 1.5})
    {
        SCOPED_TRACE(testing::Message() << "detector level at rest " << level << " x threshold");
        const double x = fetInputForDetector(level * t / 10.0);
        auto drive = [&](double v)
        {
            const double rho = v > 0.0 ? rho0() * (1.0 + std::pow(v / 0.958, 1.062)) : rho0();
            const double e = 10.0 * fetCurve(x, rho) - t;
            const double kneed = e <= -w ? 0.0 : (e < w ? (e + w) * (e + w) / (4.0 * w) : e);
            return std::min(rail, kneed * scGain);
        };
        double lo = 0.0, hi = rail;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (drive(mid) * releaseOhms / (attackOhms + releaseOhms) > mid ? lo : hi) = mid;
        }
        const double expected = grDbForSidechainVolts(lo);

        CompressorRig rig(fs, sidechainOhms, attackOhms, releaseOhms, x);
        fadeIn(rig);
        const double measured = grAfter(rig, 1.0, 1.0);
        if (level * t < t - w)
            EXPECT_EQ(measured, 0.0);
        else
            EXPECT_NEAR(measured, expected, 0.01);
    }
}

TEST(Sidechain, KneesStartAtTwoThirdsOfEachThreshold)
{
    // The timing network's drive starts where the detector level reaches (1 - 0.329) of the
    // threshold, the sidechain gain to the power 0.416; the peak path's where it reaches the same
    // fraction of 10^0.4 times that. Just below, nothing moves; just above, the path charges.
    const double fs = 48000.0;
    for (double sidechainOhms : {56000.0, 2.2e6, 45e6})
    {
        SCOPED_TRACE(sidechainOhms);
        const double timingStart = (1.0 - 0.329) * threshold(sidechainOhms) / 10.0;
        const double peakStart = std::pow(10.0, 0.4) * timingStart;
        for (double side : {0.999, 1.001})
        {
            auto settled = [&](double attackOhms, double detector)
            {
                CompressorRig rig(fs, sidechainOhms, attackOhms, 27000.0,
                                  fetInputForDetector(side * detector));
                fadeIn(rig);
                return grAfter(rig, 0.03, 1.0);
            };
            if (side < 1.0)
                EXPECT_EQ(settled(220.0, timingStart), 0.0);
            else
                EXPECT_GT(settled(220.0, timingStart), 0.0);
            // With C1 held off by a 1 TOhm attack resistance, what the timing network adds stays
            // below 1e-6 dB.
            if (side < 1.0)
                EXPECT_LT(settled(1e12, peakStart), 1e-6);
            else
                EXPECT_GT(settled(1e12, peakStart), 1e-4);
        }
    }
}
