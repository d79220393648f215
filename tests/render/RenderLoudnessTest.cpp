#include "tests/render/RenderRig.h"

#include "tools/render/LoudnessMeter.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

#include <sched.h>

namespace
{
constexpr double rate = 48000.0;

// The number after a label in the program's report, e.g. after "in " on the loudness line.
double numberAfter(const juce::String& text, const juce::String& label)
{
    return text.fromFirstOccurrenceOf(label, false, false).trimStart().getDoubleValue();
}

// The spread line as printed: its number, and whether it says the spread is within 1 LU.
struct SpreadLine
{
    double lu = -1.0;
    bool within = false;
};

SpreadLine spreadLine(const juce::String& out)
{
    const auto line =
        out.fromFirstOccurrenceOf("spread over the knob (max - min output loudness): ", false, false)
            .upToFirstOccurrenceOf("\n", false, false);
    return {line.isEmpty() ? -1.0 : line.getDoubleValue(), line.endsWith(", within 1 LU")};
}

// The rows of a sweep table: knob, output loudness, change, mean and largest gain reduction.
std::vector<juce::StringArray> sweepRows(const juce::String& out)
{
    juce::StringArray lines;
    lines.addLines(out);
    std::vector<juce::StringArray> rows;
    for (const auto& line : lines)
    {
        juce::StringArray f;
        f.addTokens(line, " ", "");
        f.removeEmptyStrings();
        if (f.size() == 5 && f[0].containsOnly("0123456789") && f[1].startsWith("-"))
            rows.push_back(f);
    }
    return rows;
}

class RenderLoudness : public ::testing::Test
{
protected:
    RenderRig rig;
};
} // namespace

TEST_F(RenderLoudness, StereoSineAtMinus23DbfsMeasuresMinus23Lufs)
{
    // The reference case of BS.1770: 1 kHz at -23 dBFS in both channels reads -23.0 LUFS.
    const int length = (int) (10.0 * rate);
    const float amplitude = (float) std::pow(10.0, -23.0 / 20.0);
    juce::AudioBuffer<float> sine(2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            sine.setSample(c, i,
                           amplitude *
                               (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
    rig.writeAudio("sine.wav", sine);

    const auto r = rig.run({"sine.wav", "-o", "out.wav", "--bypass-from", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto line =
        r.out.fromFirstOccurrenceOf("  loudness ", false, false).upToFirstOccurrenceOf("\n", false, false);
    EXPECT_TRUE(line.contains("in  -23.0 LUFS")) << r.out;
    EXPECT_TRUE(line.contains("out  -23.0 LUFS")) << r.out; // bypassed throughout: unchanged
    EXPECT_NEAR(numberAfter(r.out, "true peak       in"), -23.0, 0.05) << r.out;
}

TEST_F(RenderLoudness, TheReportAgreesWithTheFileAndWithItself)
{
    rig.writeAudio("two.wav", rig.demoSlice(2.0));
    rig.writeAudio("click.wav", rig.demoSlice(0.25)); // shorter than the meter's 400 ms gating block
    juce::AudioBuffer<float> silence(2, (int) (3.0 * rate));
    silence.clear();
    rig.writeAudio("silent.wav", silence);

    struct Case
    {
        const char* what;
        juce::StringArray args;
        // Seconds of programme the report says it learned from; < 0: none; 10: the learner's whole memory.
        double learnedMin, learnedMax;
        juce::StringArray mentions;
        const char* wrote;
    };
    const Case cases[] = {
        // The learning pass and the render play the same 2 s: the learner has heard 2 s, not 4.
        {"a 2 s part, learned first",
         {"two.wav", "--save-state", "two.state", "--plot", "two.png"},
         1.5,
         2.0,
         {},
         "  wrote two-wump.wav, two.state, two.png"},
        {"a 2 s part, no learning pass",
         {"two.wav", "-o", "fresh.wav", "--no-learn-first"},
         1.5,
         2.0,
         {},
         "  wrote fresh.wav"},
        // At the default knob the demo's change rounds differently from its printed levels.
        // 20 s, twice the learner's memory: not said to be learned "from 10 s".
        {"the demo", {"-o", "demo.wav"}, 10.0, 10.0, {}, "  wrote demo.wav"},
        {"silence",
         {"silent.wav", "-o", "quiet.wav"},
         -1.0,
         -1.0,
         {"in silent", "out silent", "true peak       in silent", "no programme to learn from"},
         "  wrote quiet.wav"},
        {"a click",
         {"click.wav", "-o", "c.wav"},
         0.1,
         0.25,
         {"in too short", "out too short"},
         "  wrote c.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto r = rig.run(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(r.out.containsIgnoreCase("nan") || r.out.containsIgnoreCase("inf")) << r.out;
        for (const auto& piece : c.mentions)
            EXPECT_TRUE(r.out.contains(piece)) << piece << "\n" << r.out;

        // "in -19.3 LUFS   out -19.4 LUFS   change -0.1 LU": the change is the printed difference.
        juce::StringArray f;
        f.addTokens(r.out.fromFirstOccurrenceOf("  loudness        in ", false, false)
                        .upToFirstOccurrenceOf("\n", false, false),
                    " ", "");
        f.removeEmptyStrings();
        if (f.size() == 8)
            EXPECT_NEAR(f[6].getDoubleValue(), f[3].getDoubleValue() - f[0].getDoubleValue(), 1e-9) << r.out;
        else
            EXPECT_FALSE(r.out.contains("change")) << r.out;

        if (c.learnedMin < 0.0)
        {
            EXPECT_FALSE(r.out.contains("learned part level")) << r.out;
        }
        else if (c.learnedMin >= 10.0)
        {
            EXPECT_TRUE(r.out.contains("dB (over the latest 10 s of programme)")) << r.out;
        }
        else
        {
            const double learned = numberAfter(r.out, "dB (from ");
            EXPECT_GE(learned, c.learnedMin) << r.out;
            EXPECT_LE(learned, c.learnedMax) << r.out;
        }
        EXPECT_TRUE(r.out.contains(juce::String(c.wrote) + "\n")) << r.out;
    }
}

TEST_F(RenderLoudness, TheTimePlotShowsTheLoudnessOnceItsWindowIsFull)
{
    // A steady tone, bypassed: its loudness is one value from the first full 400 ms window on.
    const int length = (int) (6.0 * rate);
    juce::AudioBuffer<float> sine(2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            sine.setSample(
                ch, i, 0.1f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
    rig.writeAudio("sine.wav", sine);
    ASSERT_EQ(
        rig.run({"sine.wav", "-o", "out.wav", "--bypass-from", "0", "--plot", "time.png", "--quiet"}).code,
        0);
    const auto image = juce::ImageFileFormat::loadFrom(rig.file("time.png"));
    ASSERT_TRUE(image.isValid());

    // The upper chart spans x 130..1150 for 0..6 s; its output curve is drawn in the accent colour.
    // Below the legend, find the curve's rows in every column.
    const auto accent = [&](int x, int y)
    {
        const auto p = image.getPixelAt(x, y);
        return p.getRed() > 230 && p.getGreen() > 100 && p.getGreen() < 140 && p.getBlue() < 80;
    };
    int firstColumn = -1, top = 1 << 20, bottom = -1;
    for (int x = 131; x < 1150; ++x)
        for (int y = 140; y < 359; ++y)
            if (accent(x, y))
            {
                if (firstColumn < 0)
                    firstColumn = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(firstColumn, 0) << "no curve drawn";
    const float windowFull = 130.0f + 0.4f / 6.0f * 1020.0f;
    EXPECT_NEAR(firstColumn, windowFull, 3.0f) << "the curve starts before or long after 400 ms";
    EXPECT_LE(bottom - top, 6) << "a steady tone is not drawn flat";
}

TEST_F(RenderLoudness, LearnFirstMakesTheStartAsSteadyAsTheEnd)
{
    // A steady groove 14 dB below what a fresh plug-in assumes, so that a fresh start is audibly off.
    auto groove = rig.demoSlice(7.5); // three bars
    groove.applyGain(juce::Decibels::decibelsToGain(-14.0f));
    juce::AudioBuffer<float> input(2, groove.getNumSamples() * 2);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k)
            input.copyFrom(c, k * groove.getNumSamples(), groove, c, 0, groove.getNumSamples());
    rig.writeAudio("in.wav", input);

    // Gain in loudness from input to output over one bar, at the first and at the last bar.
    const int bar = (int) (2.5 * rate);
    auto gainAt = [&](const juce::AudioBuffer<float>& out, int start)
    {
        return LoudnessMeter::integratedLufs(out, rate, start, bar) -
               LoudnessMeter::integratedLufs(input, rate, start, bar);
    };
    const int lastBar = input.getNumSamples() - bar;

    for (const double knob : {35.0, 80.0})
    {
        SCOPED_TRACE(knob);
        ASSERT_EQ(
            rig.run({"in.wav", "-o", "learned.wav", "--force", "--quiet", "--wump", juce::String(knob)}).code,
            0);
        ASSERT_EQ(rig.run({"in.wav", "-o", "fresh.wav", "--force", "--quiet", "--no-learn-first", "--wump",
                           juce::String(knob)})
                      .code,
                  0);
        const auto learned = rig.readAudio("learned.wav");
        const auto fresh = rig.readAudio("fresh.wav");
        // Bar 1 and bar 4 hold the same notes; the learned render treats them alike from the first hit
        // (what is left is the compressor's own sidechain starting from rest, as at any start of play).
        const double learnedOff = std::abs(gainAt(learned, 0) - gainAt(learned, lastBar - 2 * bar));
        EXPECT_LT(learnedOff, 0.5);
        // The fresh render needs time to learn: its first bar is clearly further off.
        const double freshOff = std::abs(gainAt(fresh, 0) - gainAt(fresh, lastBar - 2 * bar));
        EXPECT_GT(freshOff, learnedOff + 0.3);
    }
}

TEST_F(RenderLoudness, DemoSweepHoldsTheLoudnessAcrossTheKnob)
{
    // The one long test: the whole demo at eleven knob positions, as the README's main job runs it.
    const auto r = rig.run({"--sweep", "--quiet", "--plot", "sweep.png"});
    ASSERT_EQ(r.code, 0) << r.err;

    const double input = numberAfter(r.out, "(input ");
    EXPECT_GT(input, -30.0);
    EXPECT_LT(input, -10.0);
    std::vector<double> loudness, meanGr;
    for (const auto& f : sweepRows(r.out))
    {
        EXPECT_DOUBLE_EQ(f[0].getDoubleValue(), 10.0 * (double) loudness.size()) << f.joinIntoString(" ");
        loudness.push_back(f[1].getDoubleValue());
        meanGr.push_back(f[3].getDoubleValue());
        // Each knob position stays within a dB of the input once the part is learned.
        EXPECT_NEAR(f[2].getDoubleValue(), 0.0, 1.0) << f.joinIntoString(" ");
    }
    ASSERT_EQ(loudness.size(), 11u) << r.out;
    const double spread = *std::max_element(loudness.begin(), loudness.end()) -
                          *std::min_element(loudness.begin(), loudness.end());
    EXPECT_LE(spread, 1.0) << r.out;
    // ... while the compression itself goes from gentle to heavy.
    EXPECT_LT(meanGr.front(), 4.0);
    EXPECT_GT(meanGr.back(), meanGr.front() + 6.0);
    for (size_t i = 1; i < meanGr.size(); ++i)
        EXPECT_GE(meanGr[i], meanGr[i - 1] - 0.2) << "knob " << 10 * i;

    // The sweep writes its picture and no audio.
    EXPECT_FALSE(rig.file("wump-demo.wav").exists());
    const auto image = juce::ImageFileFormat::loadFrom(rig.file("sweep.png"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 1200);
    EXPECT_EQ(image.getHeight(), 800);
    // The two curves are drawn: pixels of the loudness colour in the upper chart, of the gain
    // reduction colour in the lower one.
    int orange = 0, green = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            if (p.getRed() > 230 && p.getGreen() > 100 && p.getGreen() < 140 && p.getBlue() < 80 && y < 400)
                ++orange;
            if (p.getGreen() > 190 && p.getRed() < 150 && p.getBlue() < 150 && y > 400)
                ++green;
        }
    EXPECT_GT(orange, 1000);
    EXPECT_GT(green, 1000);
}

TEST_F(RenderLoudness, TheSweepTableAgreesWithItself)
{
    // A quiet part rendered by a fresh plug-in, which has not learned it yet, spreads by more than
    // 1 LU; learned first it does not.
    auto quiet = rig.demoSlice(4.0);
    quiet.applyGain(juce::Decibels::decibelsToGain(-14.0f));
    rig.writeAudio("quiet.wav", quiet);
    struct Case
    {
        const char* what;
        juce::StringArray args;
        bool within;
    };
    const Case cases[] = {
        {"learned first", {"quiet.wav", "--sweep"}, true},
        {"fresh", {"quiet.wav", "--sweep", "--no-learn-first", "--plot", "fresh.png"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto r = rig.run(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        const double input = numberAfter(r.out, "(input ");
        const auto rows = sweepRows(r.out);
        ASSERT_EQ(rows.size(), 11u) << r.out;
        double lo = 1e9, hi = -1e9;
        for (const auto& f : rows)
        {
            const double out = f[1].getDoubleValue();
            EXPECT_NEAR(f[2].getDoubleValue(), out - input, 1e-9) << f.joinIntoString(" ");
            lo = std::min(lo, out);
            hi = std::max(hi, out);
        }
        const auto spread = spreadLine(r.out);
        EXPECT_NEAR(spread.lu, hi - lo, 1e-9) << r.out;
        EXPECT_EQ(spread.within, c.within) << r.out;
        EXPECT_EQ(spread.within, spread.lu <= 1.0) << r.out;
    }
    EXPECT_TRUE(rig.file("fresh.png").existsAsFile());
}

TEST_F(RenderLoudness, TheSweepRunsOnTheCoresItMayUse)
{
    // One thread for each core the process is given, up to one for each of the eleven renders; and
    // the table does not depend on how many there were.
    rig.writeAudio("short.wav", rig.demoSlice(1.0));
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
    std::vector<int> allowed;
    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine))
            allowed.push_back((int) cpu);

    std::vector<juce::StringArray> firstRows;
    for (const size_t cores : {(size_t) 1, (size_t) 3, (size_t) 12, allowed.size()})
    {
        if (cores > allowed.size())
            continue;
        SCOPED_TRACE(juce::String((int) cores) + " cores");
        const auto r = rig.run({"short.wav", "--sweep"}, {allowed.begin(), allowed.begin() + (long) cores});
        ASSERT_EQ(r.code, 0) << r.err;
        const int threads = std::min((int) cores, 11);
        EXPECT_TRUE(r.out.contains("x real time on " + juce::String(threads) +
                                   (threads == 1 ? " thread\n" : " threads\n")))
            << r.out;
        const auto rows = sweepRows(r.out);
        ASSERT_EQ(rows.size(), 11u) << r.out;
        if (firstRows.empty())
            firstRows = rows;
        else
            EXPECT_EQ(rows, firstRows);
    }
}
