/*
 * Holds the compressor to closed-form values, to invariants such as independence of block size,
 * and bit for bit to a plain per-sample reference. Helpers build buffers and run them in blocks,
 * and tests read internal state through TestAccess, here named Inside. The reference does not work
 * out the level that the learner follows: an engine run sample by sample records it, so for each
 * block that engine has to go first. The vector path is chosen through static calls and not per
 * engine, so the helpers and tests that limit it lift the limit again afterwards.
 */
#include "base/SimdDispatch.h"
#include "dsp/FetCompressor.h"
#include "tests/dsp/FetCompressorTestAccess.h"
#include "tests/common/DrumSignal.h"
#include "tests/dsp/ReferenceCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Inside = FetCompressor::TestAccess;
using Buffers = std::vector<std::vector<float>>;

// The pointers lead into b's own storage and hold only until its vectors are resized. With an
// offset they start at that sample in every channel.
std::vector<float*> pointers(Buffers& b, int offset = 0)
{
    std::vector<float*> p;
    for (auto& c : b)
        p.push_back(c.data() + offset);
    return p;
}

// Every channel gets the same phase, so each has a mean square of amplitude squared over 2 across
// whole cycles.
Buffers sine(double fs, int numSamples, int numChannels, double freq, double amplitude)
{
    Buffers b((size_t) numChannels, std::vector<float>((size_t) numSamples));
    for (int i = 0; i < numSamples; ++i)
        for (auto& c : b)
            c[(size_t) i] = (float) (amplitude * std::sin(2.0 * 3.141592653589793 * freq * i / fs));
    return b;
}

// Runs the whole buffer through a compressor in blocks of the given sizes (cycled).
template <typename Compressor>
void run(Compressor& c, Buffers& b, const std::vector<int>& blocks, double knob)
{
    const int total = (int) b[0].size();
    size_t k = 0;
    for (int pos = 0; pos < total;)
    {
        // The last block is cut to what is left: 1000 samples in blocks of 480 run as 480, 480 and
        // 40.
        const int len = std::min(blocks[k++ % blocks.size()], total - pos);
        auto p = pointers(b, pos);
        // The delay has to take the block before process does, because process overwrites it in
        // place and the bypass path must hold unprocessed input.
        c.feedBypassDelay(p.data(), (int) p.size(), len);
        c.setKnob(knob);
        c.process(p.data(), (int) p.size(), len);
        pos += len;
    }
}

// Every vector path this machine runs, scalar first.
std::vector<base::SimdLevel> machineLevels()
{
    std::vector<base::SimdLevel> levels;
    for (auto l : {base::SimdLevel::scalar, base::SimdLevel::sse2, base::SimdLevel::avx2})
    {
        // limitTo returns the level it settled on. When a request yields the level already at the
        // back of the list it adds nothing, so a path is not tested twice.
        const auto chosen = base::SimdDispatch::limitTo(l);
        if (levels.empty() || levels.back() != chosen)
            levels.push_back(chosen);
    }
    // Without this the last limit would stay in force for the tests that follow.
    base::SimdDispatch::removeLimit();
    return levels;
}

// Covers the half-open range from..to, which must not be empty since its length is the divisor.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt(s / (double) (to - from));
}
} // namespace

TEST(FetCompressor, SilenceStaysSilentAndUncompressed)
{
    for (int channels : {1, 2})
    {
        FetCompressor c;
        c.prepare(48000.0, channels);
        // The first setKnob after prepare lands at once, without a ramp, so the whole run is at
        // full knob.
        c.setKnob(100.0);
        Buffers b((size_t) channels, std::vector<float>(48000, 0.0f));
        run(c, b, {512}, 100.0);
        for (auto& ch : b)
            for (float x : ch)
                ASSERT_EQ(x, 0.0f);
        // Exact zeros, not small numbers: silence must leave the sidechain and the meters at their
        // starting values.
        EXPECT_EQ(Inside::grDb(c), 0.0f);
        EXPECT_EQ(c.getBlockMaxGrDb(), 0.0f);
        EXPECT_EQ(Inside::vC1(c), 0.0);
        EXPECT_EQ(Inside::vC2(c), 0.0);
        EXPECT_EQ(Inside::peakV(c), 0.0);
        // Nothing learned, nothing measured: the table alone sets the output gain.
        EXPECT_EQ(c.getInputGainDb(), 0.0);
        EXPECT_EQ(c.getPartSeconds(), 0.0);
        for (int p = 0; p < FetCompressor::numKnobPoints; ++p)
            EXPECT_EQ(Inside::correctionDb(c, p), 0.0);
        // -24 dB is the part level assumed until something has been learned, so this is the
        // table's entry for a fresh compressor.
        EXPECT_EQ(Inside::outputGainDb(c), FetCompressor::levelTable(100.0, -24.0));
    }
}

TEST(FetCompressor, SmallSignalGainIsPreGainTimesOutputGain)
{
    for (double knob : {0.0, 35.0, 100.0})
    {
        const double fs = 48000.0;
        FetCompressor c;
        c.prepare(fs, 2);
        c.setKnob(knob);
        // -86 dBFS: below the learner's and the meters' gates and far below the knee.
        auto b = sine(fs, 48000, 2, 1000.0, 5e-5);
        // Kept because run works in place and the gain needs the untouched input.
        const auto in = b;
        run(c, b, {256}, knob);
        const double expected = Inside::preGain(c) * Inside::outputGain(c);
        EXPECT_NEAR(Inside::outputGainDb(c), FetCompressor::levelTable(knob, -24.0), 1e-12);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Half a second is left for settling. The rest holds 500 whole cycles of 1 kHz, and
            // comparing RMS values makes the path's delay irrelevant.
            const double gain = rms(b[(size_t) ch], 24000, 48000) / rms(in[(size_t) ch], 24000, 48000);
            EXPECT_NEAR(gain / expected, 1.0, 2e-3) << "knob " << knob;
        }
        // Exactly zero: a signal this small must not charge the sidechain at all, or the gain
        // above would hold only by tolerance.
        EXPECT_EQ(Inside::vC1(c), 0.0);
        EXPECT_EQ(Inside::grDb(c), 0.0f);
    }
}

TEST(FetCompressor, BypassDelaysBySixAndContinuesFromProcessedBlock)
{
    FetCompressor c;
    c.prepare(44100.0, 2);
    c.setKnob(50.0);
    Buffers a(2, std::vector<float>(100)), b(2, std::vector<float>(100));
    for (int i = 0; i < 100; ++i)
    {
        a[0][(size_t) i] = 0.001f * (float) (i + 1);
        a[1][(size_t) i] = -0.001f * (float) (i + 1);
        b[0][(size_t) i] = 0.5f + 0.001f * (float) i;
        b[1][(size_t) i] = -0.5f - 0.001f * (float) i;
    }
    // Both inputs are kept, since the expected output mixes the end of the first block with the
    // start of the second.
    const auto aIn = a, bIn = b;
    auto pa = pointers(a);
    c.feedBypassDelay(pa.data(), 2, 100);
    c.process(pa.data(), 2, 100);
    auto pb = pointers(b);
    c.processBypassed(pb.data(), 2, 100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
        {
            // With a delay of six, output 0 is sample 94 of the first block, output 5 its sample
            // 99, and output 6 is sample 0 of the second. They are a's raw samples and not its
            // compressed ones, because feedBypassDelay ran before process.
            const float expected =
                i < 6 ? aIn[(size_t) ch][(size_t) (94 + i)] : bIn[(size_t) ch][(size_t) (i - 6)];
            ASSERT_EQ(b[(size_t) ch][(size_t) i], expected) << ch << " " << i;
        }
    EXPECT_EQ(Inside::grDb(c), 0.0f);

    // Before prepare there is no delay to read from, so bypass must hand the buffer back
    // unchanged.
    FetCompressor unprepared;
    auto pu = pointers(b);
    const auto before = b;
    unprepared.processBypassed(pu.data(), 2, 100);
    EXPECT_EQ(b, before);
}

TEST(FetCompressor, FastPowerMatchesStdPow)
{
    EXPECT_EQ(KnobPointModels::fastPow(1.0), 1.0);
    // Steps by a constant ratio, so each decade from 0.001 to 1000 gets equal weight, with about a
    // thousand points in all.
    for (double x = 1e-3; x <= 1e3; x *= 1.0137)
    {
        const double expected = std::pow(x, 1.062);
        ASSERT_NEAR(KnobPointModels::fastPow(x) / expected, 1.0, 1e-6) << x;
    }
}

TEST(FetCompressor, SettingsForClosedForms)
{
    const auto s0 = FetCompressor::settingsFor(0.0, -24.0);
    EXPECT_DOUBLE_EQ(s0.sidechainOhms, 56000.0);
    EXPECT_DOUBLE_EQ(s0.attackOhms, 1000.0);
    EXPECT_DOUBLE_EQ(s0.releaseOhms, 27000.0);
    // The drive follows the sidechain resistance: 56000 / 10000 + 1 = 6.6, raised to 0.416, is
    // about 6.82 dB, and the offset of -3.75 dB leaves about 3.07 dB.
    EXPECT_NEAR(s0.driveDb, 20.0 * std::log10(std::pow(6.6, 0.416)) - 3.75, 1e-12);
    EXPECT_EQ(s0.inputGainDb, 0.0);
    EXPECT_NEAR(s0.outputTrimDb, -0.19, 1e-12);

    // Both pieces of the sidechain resistance meet at t = 50.
    const auto sMid = FetCompressor::settingsFor(100.0 / 3.0, -24.0);
    // t runs one and a half times as fast as the knob, so knob 33.33 is t = 50, knob 66.67 is t =
    // 100 and knob 100 is t = 150.
    EXPECT_NEAR(sMid.sidechainOhms, 2.2e6, 1e-3);
    // Checks the literals of this test against each other; no compressor code runs here.
    EXPECT_NEAR(56000.0 * 39.285714285714285, 2200000.0 * std::pow(4.545454545454546, 0.0), 1e-3);
    EXPECT_NEAR(sMid.attackOhms, 220.0, 1e-9);
    EXPECT_NEAR(sMid.releaseOhms, 27000.0, 1e-9);

    // Just below the joint, so the first piece is in use and the tolerances are wider than at the
    // joint itself.
    const auto s333 = FetCompressor::settingsFor(33.3, -24.0);
    EXPECT_NEAR(s333.sidechainOhms, 2.2e6, 0.01 * 2.2e6);
    EXPECT_NEAR(s333.attackOhms, 220.0, 1.0);
    EXPECT_DOUBLE_EQ(s333.releaseOhms, 27000.0);
    EXPECT_DOUBLE_EQ(FetCompressor::settingsFor(50.0, -24.0).attackOhms, 220.0);

    const auto s100 = FetCompressor::settingsFor(100.0, -24.0);
    // At t = 150 the upper piece has grown by its factor twice, 2.2 MOhm to 10 MOhm to about 45.5
    // MOhm. The release falls twice by 0.5556, from 27000 to about 8333 Ohm.
    EXPECT_NEAR(s100.sidechainOhms, 2200000.0 * 4.545454545454546 * 4.545454545454546, 1e-3);
    EXPECT_NEAR(s100.releaseOhms, 27000.0 * 0.5555555555555556 * 0.5555555555555556, 1e-9);
    EXPECT_NEAR(s100.driveDb - 20.0 * std::log10(std::pow(s100.sidechainOhms / 10000.0 + 1.0, 0.416)), 11.0,
                1e-12);
    EXPECT_NEAR(s100.outputTrimDb, -23.72, 1e-12);
    EXPECT_NEAR(FetCompressor::settingsFor(200.0 / 3.0, -24.0).sidechainOhms, 1e7, 1e-2);

    // Out-of-range knobs clamp; the input trim is limited to +-12 dB.
    EXPECT_EQ(FetCompressor::settingsFor(-5.0, -24.0).sidechainOhms, s0.sidechainOhms);
    EXPECT_EQ(FetCompressor::settingsFor(140.0, -24.0).releaseOhms, s100.releaseOhms);
    // The trim brings the part to -24 dB: a level of -40 would need +16 and gets 12, while -30
    // gets its full 6.
    EXPECT_EQ(FetCompressor::settingsFor(35.0, -40.0).inputGainDb, 12.0);
    EXPECT_EQ(FetCompressor::settingsFor(35.0, 0.0).inputGainDb, -12.0);
    EXPECT_EQ(FetCompressor::settingsFor(35.0, -30.0).inputGainDb, 6.0);
}

TEST(FetCompressor, LevelTableCornersAndInterpolation)
{
    struct Case
    {
        double knob, level, expected;
    };
    // The expected values cover the corners, points beyond the edges, which take the nearest
    // corner, and the middle of two cells. Halfway in both directions all four neighbours weigh
    // the same: knob 2.5 at -33 dB gives -3.33 / 4 = -0.8325.
    const Case cases[] = {
        {0.0, -36.0, -0.2},
        {100.0, -36.0, -23.72},
        {0.0, -6.0, 4.19},
        {100.0, -6.0, -19.64},
        {100.0, -24.0, -23.72},
        {0.0, -24.0, -0.19},
        {-10.0, -50.0, -0.2},
        {130.0, 0.0, -19.64},
        {35.0, -24.0, -10.25},
        {2.5, -33.0, (-0.2 - 1.48 - 0.18 - 1.47) / 4.0},
        {97.5, -9.0, (-22.56 - 23.72 - 18.45 - 19.64) / 4.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FetCompressor::levelTable(c.knob, c.level), c.expected, 1e-12)
            << c.knob << " " << c.level;
}

TEST(FetCompressor, KnobRampSteps)
{
    FetCompressor c;
    c.prepare(48000.0, 1);
    c.setKnob(20.0);
    EXPECT_EQ(Inside::knob(c), 20.0);
    EXPECT_EQ(Inside::rampRemaining(c), 0);
    const int steps = Inside::rampSteps(c);
    // 2400 samples are 50 ms at 48 kHz.
    ASSERT_EQ(steps, 2400);

    std::vector<float> x(1, 0.0f);
    float* p = x.data();
    c.setKnob(80.0);
    // (80 - 20) / 2400 = 0.025 per sample.
    const double step = (80.0 - 20.0) / steps;
    double expected = 20.0;
    for (int i = 0; i < steps; ++i)
    {
        c.setKnob(80.0); // the same value never restarts the ramp
        ASSERT_EQ(Inside::rampRemaining(c), steps - i);
        c.process(&p, 1, 1);
        // Sums up the same way as the ramp, so exact equality is fair. The last step is set to the
        // target itself, because 2400 rounded additions need not end on 80.
        expected = i == steps - 1 ? 80.0 : expected + step;
        ASSERT_EQ(Inside::knob(c), expected) << i;
    }
    EXPECT_EQ(Inside::knob(c), 80.0);
    EXPECT_EQ(Inside::rampRemaining(c), 0);

    // A new target mid-ramp starts a fresh full-length ramp from the value reached.
    c.setKnob(0.0);
    for (int i = 0; i < 100; ++i)
        c.process(&p, 1, 1);
    // After 100 of 2400 steps from 80 towards 0 this is about 76.67. The next step is then (50 -
    // 76.67) / 2400, measured from here and not from 80 or 0.
    const double reached = Inside::knob(c);
    c.setKnob(50.0);
    EXPECT_EQ(Inside::rampRemaining(c), steps);
    c.process(&p, 1, 1);
    EXPECT_EQ(Inside::knob(c), reached + (50.0 - reached) / steps);

    // Values outside the travel act as its ends.
    c.setKnob(250.0);
    EXPECT_EQ(Inside::knobTarget(c), 100.0);
}

TEST(FetCompressor, MoveStateToKnobInterpolatesModelsAndNeverGoesNegative)
{
    FetCompressor c;
    c.prepare(48000.0, 2);
    // Points lie ten knob units apart. The first two values rise in a straight line, so knob 25
    // gives 0.25 and 0.025; the peak alternates between 0 and 0.5, so the midpoint of two points
    // gives 0.25.
    for (int p = 0; p < FetCompressor::numKnobPoints; ++p)
        Inside::setModelSidechain(c, p, 0.1 * p, 0.01 * p, p % 2 ? 0.5 : 0.0);
    Inside::setSidechain(c, 0.3, 0.03, 0.2);

    // No movement of the knob must leave the state exactly as it is, with no rounding from adding
    // a zero difference.
    Inside::moveStateToKnob(c, 37.0, 37.0);
    EXPECT_EQ(Inside::vC1(c), 0.3);
    EXPECT_EQ(Inside::vC2(c), 0.03);
    EXPECT_EQ(Inside::peakV(c), 0.2);

    // 20 -> 25: 20 is on a point and belongs to segment 1 (10..20) with fraction 1.
    Inside::moveStateToKnob(c, 20.0, 25.0);
    // The state moves by the difference between the models at the two knobs and keeps its own
    // offset from them: 0.3 + 0.05 = 0.35.
    EXPECT_NEAR(Inside::vC1(c), 0.3 + (0.25 - 0.2), 1e-15);
    EXPECT_NEAR(Inside::vC2(c), 0.03 + (0.025 - 0.02), 1e-15);
    EXPECT_NEAR(Inside::peakV(c), 0.2 + 0.25, 1e-15);

    // The models ask for a change of -1.0 in vC1, which would take 0.35 below zero, so it stops at
    // 0. The peak stays at 0.45 because the points at both ends hold a peak of 0.
    Inside::moveStateToKnob(c, 100.0, 0.0);
    EXPECT_EQ(Inside::vC1(c), 0.0);
    EXPECT_EQ(Inside::vC2(c), 0.0);
    EXPECT_EQ(Inside::peakV(c), 0.45);
    Inside::moveStateToKnob(c, 150.0, -20.0); // clamped to 100 -> 0 again
    EXPECT_EQ(Inside::vC1(c), 0.0);
}

namespace
{
// Feeds a steady sine whose per-channel mean square is the given level, window-aligned.
void feedLevel(FetCompressor& c, double fs, int channels, double levelDb, int windows)
{
    // One learner window, 50 ms: 2400 samples at 48 kHz, or 50 whole cycles of the sine. Repeating
    // the buffer therefore makes no jump, and every window has the same mean square.
    const int len = (int) std::lround(0.05 * fs);
    // A sine's peak is the square root of 2 times its RMS: -24 dB gives 0.0631 * 1.414, about
    // 0.089.
    auto b = sine(fs, len, channels, 1000.0, std::sqrt(2.0) * std::pow(10.0, levelDb / 20.0));
    for (int w = 0; w < windows; ++w)
    {
        // process writes over its input, so each window starts from a fresh copy.
        auto copy = b;
        auto p = pointers(copy);
        c.process(p.data(), channels, len);
    }
}
} // namespace

TEST(FetCompressor, LearnerSetsInputTrim)
{
    struct Case
    {
        double level, trim;
    };
    for (const Case& k : {Case{-24.0, 0.0}, Case{-40.0, 12.0}, Case{-30.0, 6.0}, Case{-10.0, -12.0}})
    {
        FetCompressor c;
        c.prepare(48000.0, 2);
        c.setKnob(35.0);
        // 200 windows of 50 ms are the 10 seconds expected below. The trim is -24 minus the level,
        // limited to 12 dB either way, so -10 asks for -14 and gets -12.
        feedLevel(c, 48000.0, 2, k.level, 200);
        EXPECT_NEAR(c.getPartLevelDb(), k.level, 1e-4);
        EXPECT_NEAR(c.getInputGainDb(), k.trim, 1e-4) << k.level;
        EXPECT_NEAR(c.getPartSeconds(), 10.0, 1e-9);
    }
}

TEST(FetCompressor, LearnerIgnoresGapsAndQuietWindows)
{
    const double fs = 48000.0;
    FetCompressor c;
    c.prepare(fs, 1);
    c.setKnob(35.0);
    feedLevel(c, fs, 1, -70.0, 20);
    EXPECT_EQ(c.getPartSeconds(), 0.0);
    // Windows this quiet leave the starting level in place and add no learned time.
    EXPECT_EQ(c.getPartLevelDb(), -24.0);

    // Hits at -20 dB, gaps at -45 dB: learned from the hits only.
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        feedLevel(c, fs, 1, -20.0, 4);
        feedLevel(c, fs, 1, -45.0, 4);
    }
    EXPECT_NEAR(c.getPartLevelDb(), -20.0, 1e-4);
    // Ten cycles with four loud windows each make 40 windows, or 2 seconds. The 40 gap windows add
    // nothing.
    EXPECT_NEAR(c.getPartSeconds(), 40 * 0.05, 1e-9);
}

TEST(FetCompressor, LearnerRelearnsOnSixtiethDeviatingWindow)
{
    const double fs = 48000.0;
    FetCompressor c;
    c.prepare(fs, 2);
    c.setKnob(35.0);
    feedLevel(c, fs, 2, -24.0, 40);
    ASSERT_NEAR(c.getPartLevelDb(), -24.0, 1e-6);

    int deviating = 0;
    bool relearned = false;
    // The bound of 200 windows, 10 seconds, ends the loop if relearning never comes; the assertion
    // after it then fails.
    for (int w = 0; w < 200 && !relearned; ++w)
    {
        feedLevel(c, fs, 2, -50.0, 1);
        // The first quiet windows may leave the deviation at zero, so the count starts with the
        // first window that registers. Until relearning the learned level must not move.
        if (Inside::deviationSeconds(c) > 0.0)
        {
            ++deviating;
            ASSERT_NEAR(Inside::deviationSeconds(c), 0.05 * deviating, 1e-12);
            ASSERT_NEAR(c.getPartLevelDb(), -24.0, 1e-6);
        }
        else if (deviating > 0)
        {
            // The window that triggers relearning clears the deviation, so it shows as a zero
            // after a run of non-zero values. It belongs to the run and is counted too, as the
            // sixtieth.
            ++deviating;
            relearned = true;
        }
    }
    ASSERT_TRUE(relearned);
    EXPECT_EQ(deviating, 60);
    // The learned time starts again near zero; the 2 seconds gathered at -24 dB are dropped with
    // the old level.
    EXPECT_NEAR(c.getPartSeconds(), 0.1, 1e-12);
    EXPECT_LT(c.getPartLevelDb(), -40.0);
}

TEST(FetCompressor, StereoLinkCompressesTheQuietChannelWithTheLoudOne)
{
    const double fs = 48000.0;
    FetCompressor c;
    c.prepare(fs, 2);
    c.setKnob(70.0);
    Buffers b = sine(fs, 96000, 2, 100.0, 0.5);
    // At 1e-4 this channel is far too quiet to cause compression by itself, so any reduction on it
    // comes from the loud one.
    auto quiet = sine(fs, 96000, 1, 3000.0, 1e-4);
    b[1] = quiet[0];
    const auto in = b;
    double grSum = 0.0;
    int grCount = 0;
    for (int pos = 0; pos < 96000; ++pos)
    {
        float* p[2] = {b[0].data() + pos, b[1].data() + pos};
        // One sample per call, so that grDb can be read after each sample and averaged.
        c.process(p, 2, 1);
        if (pos >= 48000)
        {
            grSum += Inside::grDb(c);
            ++grCount;
        }
    }
    const double grMean = grSum / grCount;
    EXPECT_GT(grMean, 6.0);
    // The quiet channel should show the resting gain less the mean reduction. The tolerance of 0.5
    // dB allows for the difference between a mean in dB and the RMS of a gain that ripples.
    const double gainDb = 20.0 * std::log10(rms(b[1], 48000, 96000) / rms(in[1], 48000, 96000));
    const double expectedDb = 20.0 * std::log10(Inside::preGain(c) * Inside::outputGain(c)) - grMean;
    EXPECT_NEAR(gainDb, expectedDb, 0.5);

    // Either channel drives the shared sidechain alike.
    auto left = drumsignal::make(fs, 24000, 1, 1.0f);
    Buffers x{left[0], std::vector<float>(24000, 0.0f)};
    Buffers y{std::vector<float>(24000, 0.0f), left[0]};
    FetCompressor cx, cy;
    for (auto* k : {&cx, &cy})
    {
        k->prepare(fs, 2);
        k->setKnob(60.0);
    }
    run(cx, x, {333}, 60.0);
    run(cy, y, {333}, 60.0);
    // Exchanging the inputs must exchange the outputs exactly, bit for bit.
    EXPECT_EQ(x[0], y[1]);
    EXPECT_EQ(x[1], y[0]);
}

TEST(FetCompressor, StereoWithIdenticalChannelsEqualsMono)
{
    const double fs = 44100.0;
    auto mono = drumsignal::make(fs, 44100, 1);
    Buffers stereo{mono[0], mono[0]};
    FetCompressor m, s;
    m.prepare(fs, 1);
    s.prepare(fs, 2);
    run(m, mono, {512}, 45.0);
    run(s, stereo, {512}, 45.0);
    // Two equal channels must not drive the sidechain harder than one of them alone.
    EXPECT_EQ(stereo[0], mono[0]);
    EXPECT_EQ(stereo[1], mono[0]);
}

TEST(FetCompressor, OutputDoesNotDependOnBlockSplit)
{
    const double fs = 48000.0;
    const auto input = drumsignal::make(fs, 96000, 2);
    Buffers whole = input;
    FetCompressor a;
    a.prepare(fs, 2);
    run(a, whole, {4096}, 62.5);

    // A fixed seed makes the random block sizes the same on every run.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3; ++trial)
    {
        std::vector<int> sizes;
        // The first trial keeps to blocks of 1 to 16 samples, the others range up to 4096.
        std::uniform_int_distribution<int> dist(1, trial == 0 ? 16 : 4096);
        for (int i = 0; i < 20000; ++i)
            sizes.push_back(dist(rng));
        Buffers split = input;
        FetCompressor b;
        b.prepare(fs, 2);
        run(b, split, sizes, 62.5);
        // Exact equality: filters, ramps, learner and meters have to carry their state over any
        // block boundary without a trace.
        ASSERT_EQ(split, whole) << "trial " << trial;
        EXPECT_EQ(b.getPartLevelDb(), a.getPartLevelDb());
        EXPECT_EQ(Inside::outputGainDb(b), Inside::outputGainDb(a));
    }
}

TEST(FetCompressor, NonFiniteInputActsAsZeroAndRecovers)
{
    const double fs = 48000.0;
    auto input = drumsignal::make(fs, 48000, 2);
    Buffers clean = input;
    // Neighbouring samples, the last sample of the first block of 512 (511) and one far into the
    // run.
    const int bad[] = {10, 11, 500, 511, 12000};
    for (int i : bad)
    {
        input[0][(size_t) i] = std::numeric_limits<float>::quiet_NaN();
        // Odd positions get plus infinity and even ones minus infinity, while the other channel
        // holds NaN at the same place.
        input[1][(size_t) i] =
            i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        clean[0][(size_t) i] = 0.0f;
        clean[1][(size_t) i] = 0.0f;
    }
    FetCompressor a, b;
    a.prepare(fs, 2);
    b.prepare(fs, 2);
    run(a, input, {512}, 50.0);
    run(b, clean, {512}, 50.0);
    // Checked apart from the comparison below, so that a failure names the first sample that is
    // not finite.
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_TRUE(std::isfinite(input[(size_t) ch][i])) << i;
    // The bypass delay passes its input untouched, so only the processed output is compared.
    EXPECT_EQ(input, clean);
}

TEST(FetCompressor, EmptyBlockKeepsBlockMaximum)
{
    FetCompressor c;
    c.prepare(48000.0, 2);
    auto b = drumsignal::make(48000.0, 4800, 2);
    run(c, b, {4800}, 80.0);
    const float held = c.getBlockMaxGrDb();
    EXPECT_GT(held, 0.0f);
    auto p = pointers(b);
    // No samples, no channel array and no channels: each call must return without touching a
    // pointer and without resetting the maximum of the last real block.
    c.process(p.data(), 2, 0);
    c.process(nullptr, 2, 64);
    c.process(p.data(), 0, 64);
    EXPECT_EQ(c.getBlockMaxGrDb(), held);
}

// The engine against the plain per-sample reference: identical bits, with automation and bypass.
struct ReferenceCase
{
    double fs;
    int channels;
    // Block lengths in samples, used in turn and begun again when the list runs out.
    std::vector<int> blocks;
    std::vector<double> knobs; // one per block, cycled
    bool bypassEvery7th;
    // Above 0: hard steps of this height between silences in place of the drums, which drive the
    // FET stage past its knee point before the sidechain can react.
    float stepHeight = 0.0f;
};

// GoogleTest finds this by argument lookup and uses it to describe the case in its messages in
// place of raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    auto list = [os](const auto& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            *os << (i ? "/" : "") << values[i];
    };
    *os << c.fs << " Hz, " << c.channels << (c.channels == 1 ? " channel" : " channels") << ", blocks ";
    list(c.blocks);
    *os << ", knobs ";
    list(c.knobs);
    if (c.bypassEvery7th)
        *os << ", every 7th block bypassed";
    if (c.stepHeight > 0.0f)
        *os << ", steps of " << c.stepHeight;
}

Buffers steps(double fs, int total, int channels, float height)
{
    Buffers b((size_t) channels, std::vector<float>((size_t) total, 0.0f));
    // Pieces of 100 ms in the order silence, +height, silence, -height. At 48 kHz sample 5000 lies
    // in piece 1 and gets +height; the second channel gets half of it.
    const int piece = (int) (0.1 * fs);
    for (int i = 0; i < total; ++i)
    {
        const int k = (i / piece) % 4;
        const float level = k == 1 ? height : (k == 3 ? -height : 0.0f);
        for (int ch = 0; ch < channels; ++ch)
            b[(size_t) ch][(size_t) i] = ch == 0 ? level : 0.5f * level;
    }
    return b;
}

// Processes one block a sample at a time, as a host with blocks of one would, changing the vector
// path at every sample, and records the learner's followed level after each. Returns the block's
// largest gain reduction.
float processRecordingFollowedLevel(FetCompressor& c, float* const* ch, int channels, int len,
                                    const std::vector<base::SimdLevel>& levels, double* followed)
{
    // Copies of the channel pointers move along, so the caller's array still points at the start
    // of the block.
    std::vector<float*> p(ch, ch + channels);
    float blockMax = 0.0f;
    for (int i = 0; i < len; ++i)
    {
        base::SimdDispatch::limitTo(levels[(size_t) i % levels.size()]);
        c.process(p.data(), channels, 1);
        followed[i] = Inside::followedLevelDb(c);
        // With one sample per call the compressor's block maximum covers only that sample, so the
        // maximum of the whole block is gathered here.
        blockMax = std::max(blockMax, c.getBlockMaxGrDb());
        for (auto& q : p)
            ++q;
    }
    base::SimdDispatch::removeLimit();
    return blockMax;
}

class MatchesReference : public ::testing::TestWithParam<ReferenceCase>
{
};

// The engine at every vector level against the reference; and one engine that changes level at
// every sample, which must not notice. It also records the part level the learner follows, which the
// reference takes as given. Bypassed blocks are held to the bypass delay's definition instead: the
// input, six samples late.
TEST_P(MatchesReference, BitForBit)
{
    const auto& k = GetParam();
    const int total = (int) (k.fs * 3.0);
    const auto input = k.stepHeight > 0.0f ? steps(k.fs, total, k.channels, k.stepHeight)
                                           : drumsignal::make(k.fs, total, k.channels, 1.0f, 11);
    const auto levels = machineLevels();
    // One engine for each vector level, plus a last one that changes level at every sample and
    // records the followed level.
    const size_t numEngines = levels.size() + 1;
    std::vector<Buffers> out(numEngines, input);
    Buffers ref = input;
    std::vector<FetCompressor> engines(numEngines);
    ReferenceCompressor reference;
    for (auto& e : engines)
        e.prepare(k.fs, k.channels);
    reference.prepare(k.fs, k.channels);
    // Indexed by position in the whole signal. Bypassed stretches keep their zeros, which the
    // reference never reads.
    std::vector<double> followed((size_t) total);
    float sampleBySampleMax = 0.0f;
    size_t block = 0;
    for (int pos = 0; pos < total; ++block)
    {
        const int len = std::min(k.blocks[block % k.blocks.size()], total - pos);
        const double knob = k.knobs[block % k.knobs.size()];
        // Blocks 3, 10, 17 and so on, so each bypass has processed blocks on both sides.
        const bool bypass = k.bypassEvery7th && block % 7 == 3;
        for (size_t e = 0; e < numEngines; ++e)
        {
            auto p = pointers(out[e], pos);
            if (bypass)
            {
                // processBypassed feeds the delay itself, so feedBypassDelay must not run as well.
                // The knob is not set either, neither here nor on the reference, so the knob value
                // of this block is skipped on both sides.
                engines[e].processBypassed(p.data(), k.channels, len);
                continue;
            }
            engines[e].feedBypassDelay(p.data(), k.channels, len);
            engines[e].setKnob(knob);
            if (e < levels.size())
            {
                base::SimdDispatch::limitTo(levels[e]);
                engines[e].process(p.data(), k.channels, len);
                base::SimdDispatch::removeLimit();
            }
            else
            {
                sampleBySampleMax = processRecordingFollowedLevel(engines[e], p.data(), k.channels, len,
                                                                  levels, followed.data() + pos);
            }
        }
        if (bypass)
        {
            for (int ch = 0; ch < k.channels; ++ch)
                for (int i = pos; i < pos + len; ++i)
                    ref[(size_t) ch][(size_t) i] = i >= 6 ? input[(size_t) ch][(size_t) (i - 6)] : 0.0f;
        }
        else
        {
            auto pr = pointers(ref, pos);
            reference.setKnob(knob);
            // Comes after the engines because it reads the followed levels that the last of them
            // has just written for this block.
            reference.process(pr.data(), k.channels, len, followed.data() + pos);
        }
        for (size_t e = 0; e < numEngines; ++e)
        {
            // After a bypassed block the reference was not called, so this also checks that bypass
            // leaves the last processed block's maximum and the output gain unchanged.
            const float blockMax = e < levels.size() ? engines[e].getBlockMaxGrDb() : sampleBySampleMax;
            ASSERT_EQ(blockMax, reference.getBlockMaxGrDb()) << pos;
            ASSERT_EQ(Inside::outputGainDb(engines[e]), reference.getOutputGainDb()) << pos;
        }
        pos += len;
    }
    for (size_t e = 0; e < numEngines; ++e)
    {
        const std::string path =
            e < levels.size() ? base::SimdDispatch::name(levels[e]) : std::string("changing level");
        for (int ch = 0; ch < k.channels; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ(out[e][(size_t) ch][(size_t) i], ref[(size_t) ch][(size_t) i])
                    << path << ", channel " << ch << " sample " << i;
        EXPECT_EQ(engines[e].getInputGainDb(), reference.getInputGainDb()) << path;
        for (int p = 0; p < FetCompressor::numKnobPoints; ++p)
            EXPECT_EQ(Inside::correctionDb(engines[e], p), reference.getCorrectionDb(p)) << path;
    }
}

// The names of a suite have to differ and may hold only letters, digits and underscores. Several
// cases share rate and channel count, so the index is added: fs48000_ch2_0.
std::string referenceCaseName(const ::testing::TestParamInfo<ReferenceCase>& p)
{
    return "fs" + std::to_string((int) p.param.fs) + "_ch" + std::to_string(p.param.channels) + "_" +
           std::to_string(p.index);
}

// The cases cover both ends of the knob, uneven block lengths with knob jumps and bypass, and hard
// steps. The sweep sets a new knob target every 64 samples, long before a ramp of 2400 samples can
// finish.
INSTANTIATE_TEST_SUITE_P(
    Engine, MatchesReference,
    ::testing::Values(
        ReferenceCase{48000.0, 2, {512}, {35.0}, false}, ReferenceCase{48000.0, 1, {64}, {0.0}, false},
        ReferenceCase{44100.0, 2, {512}, {100.0}, false},
        ReferenceCase{96000.0, 2, {480, 17, 1024}, {20.0, 20.0, 80.0, 80.0, 80.0, 55.5}, true},
        ReferenceCase{44100.0, 1, {333, 1, 2048}, {100.0, 0.0, 0.0, 35.0}, true},
        ReferenceCase{
            48000.0, 2, {64}, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0}, false},
        ReferenceCase{48000.0, 2, {512}, {100.0}, false, 4.0f},
        ReferenceCase{44100.0, 1, {256}, {0.0}, false, 1.0f}),
    referenceCaseName);

// Against the reference with the standard library's maths: up to knob 50 the engine stays
// within float rounding of the output; above it, where the models' feedback amplifies last-bit
// differences, far below the programme.
TEST(FetCompressor, StaysCloseToPlainStandardMath)
{
    struct Case
    {
        double fs;
        int channels;
        double knob;
    };
    for (const Case& k : {Case{48000.0, 2, 0.0}, Case{44100.0, 1, 35.0}, Case{48000.0, 2, 50.0},
                          Case{96000.0, 2, 75.0}, Case{48000.0, 1, 100.0}})
    {
        const int total = (int) (k.fs * 4.0);
        Buffers a = drumsignal::make(k.fs, total, k.channels, 1.0f, 23), b = a;
        FetCompressor engine;
        // A static switch, set before the reference is built and prepared so that its preparation
        // is covered too.
        ReferenceCompressor::useStandardMath(true);
        ReferenceCompressor plain;
        engine.prepare(k.fs, k.channels);
        plain.prepare(k.fs, k.channels);
        std::vector<double> followed((size_t) total);
        for (int pos = 0; pos < total; pos += 512)
        {
            const int len = std::min(512, total - pos);
            auto pa = pointers(a, pos), pb = pointers(b, pos);
            engine.setKnob(k.knob);
            // Only one level is passed, so this engine stays on one vector path. It runs by single
            // samples because the reference needs the level recorded at each one.
            processRecordingFollowedLevel(engine, pa.data(), k.channels, len, {base::SimdDispatch::active()},
                                          followed.data() + pos);
            plain.setKnob(k.knob);
            plain.process(pb.data(), k.channels, len, followed.data() + pos);
        }
        // Switched back before the checks, since the bit-for-bit cases need the reference to use
        // the engine's own maths.
        ReferenceCompressor::useStandardMath(false);

        double diff = 0.0, power = 0.0, worstUlps = 0.0;
        for (int ch = 0; ch < k.channels; ++ch)
            for (int i = 0; i < total; ++i)
            {
                const float x = a[(size_t) ch][(size_t) i], y = b[(size_t) ch][(size_t) i];
                diff += ((double) x - y) * ((double) x - y);
                power += (double) y * y;
                // The distance to the next float above |y|, about 6e-8 at 0.5. At y = 0 it is the
                // smallest subnormal, so the division below never meets zero.
                const float ulp = std::nextafter(std::abs(y), INFINITY) - std::abs(y);
                worstUlps = std::max(worstUlps, std::abs((double) x - y) / ulp);
            }
        if (k.knob <= 50.0)
        {
            EXPECT_LE(worstUlps, 1.0) << "knob " << k.knob;
        }
        // The tiny addend keeps the logarithm finite when the outputs are identical: the result is
        // then -3000 dB and passes.
        EXPECT_LT(10.0 * std::log10(diff / power + 1e-300), -60.0) << "knob " << k.knob;
    }
}

// What the loudness compensation is for: after the learner and the slow meters have settled, the
// output of a drum part is as loud as its input wherever the knob stands.
TEST(FetCompressor, OutputLoudnessStaysSteadyOverTheKnobTravel)
{
    const double fs = 48000.0;
    const int total = (int) (fs * 20.0);
    const auto input = drumsignal::make(fs, total, 2, 0.5f, 3);
    for (double knob : {0.0, 35.0, 70.0, 100.0})
    {
        Buffers b = input;
        FetCompressor c;
        c.prepare(fs, 2);
        run(c, b, {512}, knob);
        // Only the last 5 of 20 seconds are measured, samples 720000 to 960000, so the first 15
        // are left for learning and settling.
        const size_t from = (size_t) (total - (int) fs * 5);
        double gainDb = 0.0;
        // Averages the two channels' gains in dB, so each channel counts for half whatever its
        // level.
        for (int ch = 0; ch < 2; ++ch)
            gainDb += 0.5 * 20.0 *
                      std::log10(rms(b[(size_t) ch], from, (size_t) total) /
                                 rms(input[(size_t) ch], from, (size_t) total));
        EXPECT_NEAR(gainDb, 0.0, 1.0) << "knob " << knob;
    }
}
