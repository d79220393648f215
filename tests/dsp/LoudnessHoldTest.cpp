// The loudness hold, measured from known programme: the learner's 50 ms windows, the input trim's
// half-second glide, the relearn after three seconds away from the learned level, the slow
// meters' time constants behind the output gain, and the loudness of short hits and while the
// knob sweeps.

#include "dsp/FetCompressor.h"
#include "tests/dsp/FetCompressorTestAccess.h"
#include "tests/common/DrumSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
const double rates[] = {44100.0, 48000.0, 96000.0};

// 1 kHz at the given mean square: every 50 ms window holds whole cycles of the same samples, so the
// learner sees the same level in each, bit for bit.
std::vector<float> tone(double fs, double levelDb, double seconds)
{
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, levelDb / 20.0);
    const long window = std::lround(0.05 * fs);
    std::vector<float> x((size_t) std::lround(seconds * fs));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (amplitude * std::sin(2.0 * pi * 1000.0 * (double) ((long) i % window) / fs));
    return x;
}

void play(FetCompressor& c, std::vector<float> x)
{
    for (size_t pos = 0; pos < x.size(); pos += 512)
    {
        float* p = x.data() + pos;
        c.process(&p, 1, (int) std::min<size_t>(512, x.size() - pos));
    }
}

void silence(FetCompressor& c, double fs, double seconds)
{
    play(c, std::vector<float>((size_t) std::lround(seconds * fs), 0.0f));
}
} // namespace

TEST(LoudnessHold, LearnerAveragesFiftyMillisecondWindows)
{
    // One burst at -20 dB into silence: the learned level is the mean square of the windows it
    // covers, silence included, and each window counts 50 ms.
    struct Burst
    {
        double seconds, levelDb, partSeconds;
    };
    const Burst bursts[] = {
        {0.03, -20.0 + 10.0 * std::log10(0.6), 0.05}, // 30 ms of the first window
        {0.05, -20.0, 0.05},
        {0.07, -20.0 + 10.0 * std::log10((1.0 + 0.4) / 2.0), 0.1}, // a full window and 40 % of one
    };
    for (double fs : rates)
        for (const auto& b : bursts)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, burst " << b.seconds << " s");
            FetCompressor c;
            c.prepare(fs, 1);
            c.setKnob(35.0);
            play(c, tone(fs, -20.0, b.seconds));
            silence(c, fs, 0.1);
            EXPECT_NEAR(c.getPartLevelDb(), b.levelDb, 1e-3);
            EXPECT_NEAR(c.getPartSeconds(), b.partSeconds, 1e-12);
        }
}

TEST(LoudnessHold, InputTrimGlidesToTheLearnedLevelInHalfASecond)
{
    for (double fs : rates)
    {
        SCOPED_TRACE(fs);
        FetCompressor c;
        c.prepare(fs, 1);
        c.setKnob(35.0);
        // One window at -30 dB is learned; the trim then moves from 0 towards +6 dB with a
        // time constant of 0.5 s while nothing more is learned.
        play(c, tone(fs, -30.0, 0.05));
        const double target = -24.0 - c.getPartLevelDb();
        ASSERT_NEAR(target, 6.0, 1e-3);
        double elapsed = 0.0;
        for (double t : {0.25, 0.5, 1.0, 2.0})
        {
            silence(c, fs, t - elapsed);
            elapsed = t;
            EXPECT_NEAR(c.getInputGainDb(), target * (1.0 - std::exp(-t / 0.5)), 0.01) << t << " s";
        }
        // The glide ends on the target exactly, once within 1e-4 dB of it.
        if (fs == 44100.0)
        {
            silence(c, fs, 0.5 * std::log(target / 1e-4) + 0.1 - elapsed);
            EXPECT_EQ(c.getInputGainDb(), target);
        }
    }
}

TEST(LoudnessHold, RelearnsThreeSecondsAfterTheLevelHasMovedAway)
{
    // A part at -24 dB, then at -50 dB: more than 20 dB down, those windows are not learned from,
    // but their level, smoothed with a weight of 0.05 per window, soon stands more than 6 dB from
    // the learned one; after 3 s (60 windows) of that the part is learned anew from the smoothed
    // level.
    const double p1 = std::pow(10.0, -2.4), p2 = std::pow(10.0, -5.0);
    int windowsWithin = 0;
    while (std::abs(10.0 * std::log10(p2 + (p1 - p2) * std::pow(0.95, windowsWithin + 1)) + 24.0) <= 6.0)
        ++windowsWithin;
    const int relearnWindow = windowsWithin + 60; // counting the windows at -50 dB from 1
    const double smoothed = p2 + (p1 - p2) * std::pow(0.95, relearnWindow);

    for (double fs : {44100.0, 48000.0})
    {
        SCOPED_TRACE(fs);
        FetCompressor c;
        c.prepare(fs, 1);
        c.setKnob(35.0);
        play(c, tone(fs, -24.0, 0.5));
        const double learned = c.getPartLevelDb();
        ASSERT_NEAR(learned, -24.0, 1e-3);
        const auto window = tone(fs, -50.0, 0.05);
        for (int w = 1; w < relearnWindow; ++w)
        {
            play(c, window);
            ASSERT_EQ(c.getPartLevelDb(), learned) << "window " << w;
        }
        play(c, window);
        // The window that triggers the relearn is learned from as well.
        EXPECT_NEAR(c.getPartLevelDb(), 10.0 * std::log10(0.5 * (smoothed + p2)), 1e-3);
        EXPECT_NEAR(c.getPartSeconds(), 0.1, 1e-12);
    }
}

namespace
{
// At knob point 0 and -24 dB the knob-point model stays below its knee, so its output is its input
// times its gain, and the output gain is the measured 10 log10(input power / model output power).
// Lowering the input trim by 6 dB at t0 lowers the model's output power by 6 dB at once (the
// learner, whose windows are all alike, has nothing left to change, so the trim stays put); the
// output gain then moves 6 dB up as fast as the two slow meters (in series) let the new ratio in.
struct TrimStep
{
    double t0;
    double beforeDb; // the output gain just before the step
    std::vector<double> times;
    std::vector<double> gainsDb;
};

TrimStep stepTheTrim(double fs, double t0, std::vector<double> times)
{
    FetCompressor c;
    c.prepare(fs, 1);
    c.setKnob(0.0);
    play(c, tone(fs, -24.0, t0));
    TrimStep r{t0, FetCompressor::TestAccess::outputGainDb(c), times, {}};
    KnobSettings s = FetCompressor::settingsFor(0.0, -24.0);
    s.inputGainDb = -6.0;
    c.applySettings(s);
    double elapsed = 0.0;
    for (double t : times)
    {
        play(c, tone(fs, -24.0, t - elapsed));
        elapsed = t;
        r.gainsDb.push_back(FetCompressor::TestAccess::outputGainDb(c));
    }
    return r;
}

// The gain predicted when a fraction sOut of the new ratio has come through both meters on the
// model's side, and a fraction sIn of the programme itself on the input's side.
double gainAfter(const TrimStep& r, double sOut, double sIn)
{
    const double before = std::pow(10.0, -r.beforeDb / 10.0); // model output over input power
    const double after = before / std::pow(10.0, 0.6);
    return -10.0 * std::log10(before + (after - before) * sOut / sIn);
}
} // namespace

TEST(LoudnessHold, SlowMetersWarmUpFromFourTenthsOfASecond)
{
    // While warming up, after u seconds of signal the first meter's time constant is w = 0.4 + u / 2
    // seconds and the second's 0.3125 w: what changed when the time constant was w0 has come
    // through both by 1 - 16/11 (w0 / w)^2 + 5/11 (w0 / w)^6.4 (the programme itself from w0 = 0.4).
    auto through = [](double w0, double w)
    {
        const double q = w0 / w;
        return 1.0 - 16.0 / 11.0 * q * q + 5.0 / 11.0 * std::pow(q, 6.4);
    };
    for (double fs : {48000.0, 96000.0})
    {
        SCOPED_TRACE(fs);
        const auto r = stepTheTrim(fs, 2.0, {0.25, 0.5, 1.0, 2.0});
        for (size_t i = 0; i < r.times.size(); ++i)
        {
            const double w = 0.4 + 0.5 * (r.t0 + r.times[i]);
            EXPECT_NEAR(r.gainsDb[i], gainAfter(r, through(0.4 + 0.5 * r.t0, w), through(0.4, w)), 0.02)
                << r.times[i] << " s after the step";
        }
    }
}

TEST(LoudnessHold, SlowMetersSettleOverEightAndTwoAndAHalfSeconds)
{
    // After 15.2 s of signal the meters run at their time constants, 8 s and 2.5 s in series; the
    // programme itself has come through them to within 0.4 % by then.
    const auto r = stepTheTrim(44100.0, 16.0, {1.0, 2.0, 4.0});
    for (size_t i = 0; i < r.times.size(); ++i)
    {
        const double t = r.times[i];
        const double s = 1.0 - (8.0 * std::exp(-t / 8.0) - 2.5 * std::exp(-t / 2.5)) / 5.5;
        EXPECT_NEAR(r.gainsDb[i], gainAfter(r, s, 1.0), 0.02) << t << " s after the step";
    }
}

TEST(LoudnessHold, ShortHitsComeOutAsLoudAsTheyGoIn)
{
    // Hits of 1 ms (two cycles of 2 kHz at -6 dBFS) every 50 ms: high on the knob the fast peak path
    // catches most of each one, and the knob-point models must catch as much of it as the
    // compressor does for the output gain to give it back.
    struct Case
    {
        double fs, knob;
    };
    for (const Case& k : {Case{44100.0, 100.0}, Case{48000.0, 70.0}, Case{96000.0, 100.0}})
    {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, knob " << k.knob);
        const int total = (int) (5.0 * k.fs), period = (int) std::lround(0.05 * k.fs);
        std::vector<float> in((size_t) total, 0.0f);
        for (int i = 0; i < total; ++i)
        {
            const double t = (i % period) / k.fs;
            if (t < 0.001)
                in[(size_t) i] = (float) (0.5 * std::sin(2.0 * pi * 2000.0 * t));
        }
        auto out = in;
        FetCompressor c;
        c.prepare(k.fs, 1);
        for (int pos = 0; pos < total; pos += 512)
        {
            c.setKnob(k.knob);
            float* p = out.data() + pos;
            c.process(&p, 1, std::min(512, total - pos));
        }
        double inPower = 0.0, outPower = 0.0;
        for (int i = total / 2; i < total; ++i)
        {
            inPower += (double) in[(size_t) (i - 6)] * in[(size_t) (i - 6)];
            outPower += (double) out[(size_t) i] * out[(size_t) i];
        }
        EXPECT_NEAR(10.0 * std::log10(outPower / inPower), 0.0, 0.5);
    }
}

TEST(LoudnessHold, LoudnessStaysSteadyWhileTheKnobSweeps)
{
    // A drum part learned at knob 0 for 8 s, then the knob swept to 100 over 4 s in host-sized
    // blocks: every bar of the output is as loud as the same bar of the input (delayed by the
    // latency), within 1 dB, wherever the knob is on its way.
    const double fs = 44100.0, learn = 8.0, sweep = 4.0;
    const int total = (int) ((learn + sweep + 1.0) * fs);
    const auto in = drumsignal::make(fs, total, 1, 0.5f, 3)[0];
    auto out = in;
    FetCompressor c;
    c.prepare(fs, 1);
    for (int pos = 0; pos < total; pos += 512)
    {
        const double t = pos / fs;
        c.setKnob(std::clamp((t - learn) / sweep * 100.0, 0.0, 100.0));
        float* p = out.data() + pos;
        c.process(&p, 1, std::min(512, total - pos));
    }
    const int bar = (int) fs, delay = 6;
    for (int from = (int) (learn * fs); from + bar <= total; from += bar / 4)
    {
        double inPower = 0.0, outPower = 0.0;
        for (int i = from; i < from + bar; ++i)
        {
            inPower += (double) in[(size_t) (i - delay)] * in[(size_t) (i - delay)];
            outPower += (double) out[(size_t) i] * out[(size_t) i];
        }
        EXPECT_NEAR(10.0 * std::log10(outPower / inPower), 0.0, 1.0) << "bar from " << from / fs << " s";
    }
}
