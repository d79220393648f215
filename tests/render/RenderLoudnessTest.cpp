#include "tests/render/RenderRig.h"

#include "tools/render/LoudnessMeter.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// The number after a label in the program's report, e.g. after "in " on the loudness line.
double numberAfter(const juce::String& text, const juce::String& label)
{
    return text.fromFirstOccurrenceOf(label, false, false).trimStart().getDoubleValue();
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

    juce::StringArray lines;
    lines.addLines(r.out);
    const double input = numberAfter(r.out, "(input ");
    EXPECT_GT(input, -30.0);
    EXPECT_LT(input, -10.0);
    std::vector<double> loudness, meanGr;
    for (const auto& line : lines)
    {
        juce::StringArray f;
        f.addTokens(line, " ", "");
        f.removeEmptyStrings();
        if (f.size() == 5 && f[0].containsOnly("0123456789") && f[1].startsWith("-"))
        {
            EXPECT_DOUBLE_EQ(f[0].getDoubleValue(), 10.0 * (double) loudness.size()) << line;
            loudness.push_back(f[1].getDoubleValue());
            meanGr.push_back(f[3].getDoubleValue());
            // Each knob position stays within a dB of the input once the part is learned.
            EXPECT_NEAR(f[2].getDoubleValue(), 0.0, 1.0) << line;
        }
    }
    ASSERT_EQ(loudness.size(), 11u) << r.out;
    const double spread = *std::max_element(loudness.begin(), loudness.end()) -
                          *std::min_element(loudness.begin(), loudness.end());
    EXPECT_LE(spread, 1.0) << r.out;
    EXPECT_NEAR(numberAfter(r.out, "spread "), spread, 0.11);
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
