// The signal path around the FET stage, measured: the DC blocker, the oversampling filters'
// passband, delay and rejection of what the FET stage's harmonics would fold back, and the bypass.

#include "dsp/WumpFacts.h"
#include "tests/dsp/CompressorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace soundprobe;

namespace
{
const double rates[] = {44100.0, 48000.0, 96000.0};

// The DC blocker as built: y = x - x1 + p y1 with its pole p = exp(-2 pi 5 Hz / fs).
std::complex<double> dcBlocker(double f, double fs)
{
    const double p = std::exp(-2.0 * pi * 5.0 / fs);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f / fs);
    return (1.0 - z1) / (1.0 - p * z1);
}
} // namespace

TEST(SignalPath, DcBlockerCornerIsFiveHertz)
{
    for (double fs : rates)
    {
        SCOPED_TRACE(fs);
        // A small step, which the blocker lets decay as exp(-2 pi fc t).
        CompressorRig rig = CompressorRig::open(fs, probe);
        std::vector<float> x((size_t) (0.2 * fs), (float) probe);
        rig.run(x);
        const size_t a = (size_t) (0.01 * fs), b = (size_t) (0.1 * fs);
        const double corner = std::log(x[a] / x[b]) / (2.0 * pi * (double) (b - a) / fs);
        EXPECT_NEAR(corner, 5.0, 0.025);
    }
}

TEST(SignalPath, OversamplerIsFlatAndDelaysByTheReportedLatency)
{
    for (double fs : rates)
    {
        SCOPED_TRACE(fs);
        // Small enough that the FET stage's curve stays below 1e-5 dB.
        CompressorRig rig = CompressorRig::open(fs, probe);
        const size_t n = 1 << 16;
        std::vector<float> h(n, 0.0f);
        h[0] = (float) probe;
        rig.run(h);
        auto H = spectrum(h, 0, n);
        // The oversampler alone: the DC blocker's own response divided out.
        auto response = [&](size_t k)
        {
            const double f = (double) k * fs / (double) n;
            return H[k] / (probe * rig.pathGain() * dcBlocker(f, fs));
        };

        double worstDb = 0.0;
        for (size_t k = (size_t) (20.0 * n / fs); k <= (size_t) (0.42 * n); ++k)
            worstDb = std::max(worstDb, std::abs(db(std::abs(response(k)))));
        EXPECT_LT(worstDb, 0.001) << "passband ripple to 0.42 fs";

        // The delay the host is told about is the path's group delay at low frequencies, rounded.
        for (double f : {20.0, 100.0, 500.0, 2000.0})
        {
            const size_t k = (size_t) (f * n / fs);
            const double groupDelay = -std::arg(response(k + 1) / response(k)) * (double) n / (2.0 * pi);
            EXPECT_NEAR(groupDelay, WumpFacts::latencySamples, 0.5) << f << " Hz";
        }
    }
}

TEST(SignalPath, HarmonicsOfTheFetStageDoNotFoldBack)
{
    // Whole cycles in the analysed window, so that every harmonic and every folded product sits on a
    // bin of its own; the first 0.3 s let the DC blocker settle on the FET's even order.
    const int n = 1 << 14;
    for (double fs : rates)
    {
        SCOPED_TRACE(fs);
        const int settle = (int) (0.3 * fs);
        auto analyse = [&](int cycles, double& secondHarmonicDb)
        {
            // The FET stage at rest driven to 1: its second harmonic is about -40 dB.
            CompressorRig rig = CompressorRig::open(fs, 1.0);
            auto x = coherentSine(n, cycles, probe, settle + n);
            rig.run(x);
            const auto X = spectrum(x, (size_t) settle, (size_t) n);
            const double fundamental = std::abs(X[(size_t) cycles]);
            double worst = -400.0;
            secondHarmonicDb = -400.0;
            for (int k = (int) (20.0 * n / fs); k < n / 2; ++k)
            {
                const double level = db(std::abs(X[(size_t) k]) / fundamental + 1e-300);
                if (k == 2 * cycles)
                    secondHarmonicDb = level;
                if (k % cycles != 0)
                    worst = std::max(worst, level);
            }
            return worst;
        };
        double h2 = 0.0;
        analyse(n / 48 + 1, h2);
        ASSERT_GT(h2, -46.0) << "the FET stage must be driven into its curve";
        for (double place : {0.3, 0.35, 0.4, 0.45})
        {
            const int cycles = (int) (place * n) | 1;
            EXPECT_LT(analyse(cycles, h2), -100.0) << "tone at " << place << " fs";
        }
    }
}

TEST(SignalPath, BypassSwitchesWithoutAClick)
{
    for (double fs : rates)
        for (double f : {1000.0, 5000.0})
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, tone " << f);
            // Unity gain through the compressor, so that only the timing can differ at the switch.
            CompressorRig rig = CompressorRig::open(fs, probe / CompressorRig::restingOutputGain());
            const int total = (int) (0.1 * fs), at = total / 2;
            std::vector<float> in((size_t) total);
            for (int i = 0; i < total; ++i)
                in[(size_t) i] = (float) (probe * std::sin(2.0 * pi * f * i / fs));
            auto out = in;
            float* p = out.data();
            rig.compressor.feedBypassDelay(&p, 1, at);
            rig.compressor.process(&p, 1, at);
            float* q = p + at;
            rig.compressor.processBypassed(&q, 1, total - at);

            const int delay = WumpFacts::latencySamples;
            for (int i = at; i < total; ++i)
                ASSERT_EQ(out[(size_t) i], in[(size_t) (i - delay)]) << i;
            // Across the switch the output moves no more than the tone itself does from one sample
            // to the next, give or take the 0.14 samples by which the processed path's delay falls
            // short of six; a lost or repeated sample would double the step.
            double jump = 0.0;
            for (int i = at - 3; i < at + 3; ++i)
                jump = std::max(jump, (double) std::abs(out[(size_t) i + 1] - out[(size_t) i]));
            const double ownStep = 2.0 * probe * std::sin(pi * f / fs);
            EXPECT_LT(jump, 1.25 * ownStep);
        }
}
