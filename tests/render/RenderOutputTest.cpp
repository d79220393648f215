/*
 * Runs the render program on audio files and checks the samples it writes against the same
 * processor driven in-process, against the input, or against a second render. A test writes its
 * input through the rig, runs the program with a set of arguments and reads the result back.
 * Expected differences are mostly exactly zero, so a change in block size, knob timing or latency
 * handling shows up as a failure. Several tests pair that with a lower bound on another
 * difference, which proves that the comparison can tell two renders apart. Each test gets its own
 * rig, so no file passes from one test to another.
 */
#include "tests/render/RenderRig.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double rate = 48000.0;

// Largest absolute difference over the common length, and whether the lengths and channels match.
float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0,
                    int end = -1)
{
    // A different shape returns a huge value instead of reading past the shorter buffer, so the
    // checks against 0.0f fail on it.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 1e9f;
    // A negative end stands for the whole length. The end is exclusive: 10 to 20 compares ten
    // samples in each channel.
    if (end < 0)
        end = a.getNumSamples();
    float m = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            m = std::max(m, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return m;
}

// Averages the first two channels at half gain each, so two equal channels keep their level and
// the sum cannot exceed the louder peak. The input must have two channels.
juce::AudioBuffer<float> mono(const juce::AudioBuffer<float>& stereo)
{
    juce::AudioBuffer<float> m(1, stereo.getNumSamples());
    // addFrom adds to what is already there, and a new AudioBuffer does not start out as zeros.
    m.clear();
    m.addFrom(0, 0, stereo, 0, 0, stereo.getNumSamples(), 0.5f);
    m.addFrom(0, 0, stereo, 1, 0, stereo.getNumSamples(), 0.5f);
    return m;
}

class RenderOutput : public ::testing::Test
{
protected:
    RenderRig rig;
};
} // namespace

TEST_F(RenderOutput, EqualsTheProcessorDrivenDirectly)
{
    struct Case
    {
        const char* what;
        int block;
        double knob;
        bool learnFirst;
        bool monoInput;
    };
    // 3 s are 144000 samples, and direct() adds 6 for the latency. No block size here divides
    // 144006, so its renders also end in a short block: 134, 58, 4742 and 6 samples.
    const Case cases[] = {
        {"default block, learned first", 512, 35.0, true, false},
        {"odd block, fresh", 97, 80.0, false, false},
        {"largest block, knob 0", 8192, 0.0, false, false},
        {"mono, learned first", 300, 100.0, true, true},
    };
    const auto source = rig.demoSlice(3.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto input = c.monoInput ? mono(source) : source;
        rig.writeAudio("in.wav", input);
        // The cases share one directory, so from the second case on out.wav already exists; hence
        // --force.
        juce::StringArray args{"in.wav",
                               "-o",
                               "out.wav",
                               "--force",
                               "--quiet",
                               "--block",
                               juce::String(c.block),
                               "--wump",
                               juce::String(c.knob)};
        if (!c.learnFirst)
            args.add("--no-learn-first");
        const auto r = rig.run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        int bits = 0;
        const auto rendered = rig.readAudio("out.wav", nullptr, &bits);
        EXPECT_EQ(bits, 32); // float in, float out
        // The reference gets the same block size, constant knob and number of passes as the
        // command line. If one of these differs, the exact comparison below no longer holds.
        const auto expected = RenderRig::direct(
            input, c.block, [&](double) { return c.knob; }, c.learnFirst);
        // No tolerance: each sample must match exactly, which a 32-bit float file can carry
        // without rounding.
        EXPECT_EQ(maxDifference(rendered, expected), 0.0f);
        // It is really compressed, not passed through.
        EXPECT_GT(maxDifference(rendered, input), 0.01f);
    }
}

TEST_F(RenderOutput, KeepLatencyDelaysTheOutputBySixSamples)
{
    rig.writeAudio("in.wav", rig.demoSlice(1.0));
    ASSERT_EQ(rig.run({"in.wav", "-o", "aligned.wav", "--quiet", "--no-learn-first"}).code, 0);
    ASSERT_EQ(rig.run({"in.wav", "-o", "late.wav", "--quiet", "--no-learn-first", "--keep-latency"}).code, 0);
    const auto aligned = rig.readAudio("aligned.wav");
    const auto late = rig.readAudio("late.wav");
    // Asserted before the loop, which reads the late render six samples further on than the
    // aligned one.
    ASSERT_EQ(late.getNumSamples(), aligned.getNumSamples() + 6);
    // ASSERT ends the test at the first wrong sample; EXPECT would print a message for each of
    // thousands.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < aligned.getNumSamples(); ++i)
            ASSERT_EQ(late.getSample(c, i + 6), aligned.getSample(c, i)) << i;
}

TEST_F(RenderOutput, AutomationLandsAtBlockStarts)
{
    const auto input = rig.demoSlice(2.0);
    rig.writeAudio("in.wav", input);
    // With 480-sample blocks the blocks start every 10 ms: the jump written at 0.995 s is heard from the
    // block that starts at 1.000 s, and the ramp is read once per block.
    rig.file("knob.txt").replaceWithText("# a jump and a ramp\n0 20\n0.995 20\n0.995 90\n1.5 90\n1.9 40\n");
    const auto r = rig.run({"in.wav", "-o", "out.wav", "--quiet", "--block", "480", "--no-learn-first",
                            "--automation", "knob.txt", "--save-state", "after.state"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rendered = rig.readAudio("out.wav");

    // The same curve as knob.txt, written as a function of time, with the place of the jump left
    // open so that a wrong landing can be rendered too. On the ramp, t = 1.7 gives 90 - 50 * 0.2 /
    // 0.4 = 65.
    auto lane = [](double jumpAt)
    {
        return [jumpAt](double t)
        {
            // The block at sample 47520 starts at t = 0.99. With jumpAt 0.995 it still gets 20,
            // with jumpAt 0.99 it already gets 90, so that one block is where the two lanes
            // differ.
            if (t < jumpAt)
                return 20.0;
            if (t < 1.5)
                return 90.0;
            return t < 1.9 ? 90.0 + (40.0 - 90.0) * (t - 1.5) / 0.4 : 40.0;
        };
    };
    EXPECT_EQ(maxDifference(rendered, RenderRig::direct(input, 480, lane(0.995), false)), 0.0f);
    // Landing one block early (at 0.99 s) is audibly different.
    EXPECT_GT(maxDifference(rendered, RenderRig::direct(input, 480, lane(0.99), false)), 1e-4f);

    // The saved state carries the knob where the automation left it.
    juce::MemoryBlock state;
    ASSERT_TRUE(rig.file("after.state").loadFileAsData(state));
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    // Null if the bytes are not XML in JUCE's binary wrapping, so this and the parameter lookup
    // are asserted before the value is read.
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->getChildByAttribute("id", "wump"), nullptr);
    EXPECT_DOUBLE_EQ(xml->getChildByAttribute("id", "wump")->getDoubleAttribute("value"), 40.0);
}

TEST_F(RenderOutput, BypassedSpanPassesTheInputUntouched)
{
    const auto input = rig.demoSlice(3.0);
    rig.writeAudio("in.wav", input);
    const auto r = rig.run(
        {"in.wav", "-o", "out.wav", "--quiet", "--block", "480", "--bypass-from", "1", "--bypass-to", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The span from 1 s to 2 s is samples 48000 to 96000 as the processor is fed. The file has
    // lost the first six output samples, so the same span lies six samples earlier in it.
    const auto out = rig.readAudio("out.wav");
    // Blocks 100..199 are bypassed; with the latency taken out their output is the input itself.
    EXPECT_EQ(maxDifference(out, input, 48000 - 6, 96000 - 6), 0.0f);
    // Outside the span the output has to differ from the input. The two ranges keep about 1000
    // samples away from the switches, so a difference found here does not come from the switching
    // itself.
    EXPECT_GT(maxDifference(out, input, 0, 47000), 0.01f);
    EXPECT_GT(maxDifference(out, input, 97000, out.getNumSamples()), 0.01f);
}

TEST_F(RenderOutput, StateCarriesTheLearnedLevelToTheNextRender)
{
    auto input = rig.demoSlice(6.0);
    input.applyGain(0.25f); // 12 dB down: a part the fresh plug-in does not expect
    rig.writeAudio("in.wav", input);
    const auto first = rig.run({"in.wav", "-o", "a.wav", "--wump", "60", "--save-state", "learned.state"});
    ASSERT_EQ(first.code, 0) << first.err;
    juce::MemoryBlock state;
    ASSERT_TRUE(rig.file("learned.state").loadFileAsData(state));
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    ASSERT_NE(xml, nullptr);
    // A missing attribute reads as 0, which fails the check below.
    const double learned = xml->getDoubleAttribute("partLevelDb", 0.0);
    EXPECT_LT(learned, -28.0);
    EXPECT_TRUE(first.out.contains("learned part level " + juce::String(learned, 1) + " dB")) << first.out;

    // Started from that state, a render takes the knob (60) and the level from the file.
    const auto second = rig.run({"in.wav", "-o", "b.wav", "--state", "learned.state", "--no-learn-first"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(second.out.contains("knob 60,")) << second.out;
    EXPECT_TRUE(second.out.contains("s of programme, the saved state's included)")) << second.out;
    // The expected trim brings the learned level to -24 dB, limited to 12 dB either way: a level
    // of -31 asks for +7, and from -36 down it stays at +12. Since the level is below -28, the
    // trim is above 4, so a missing "input trim" text, which reads as 0, fails too.
    const double trim = second.out.fromFirstOccurrenceOf("input trim ", false, false).getDoubleValue();
    EXPECT_NEAR(trim, juce::jlimit(-12.0, 12.0, -24.0 - learned), 0.3) << second.out;
    // A fresh processor at the same knob, without the state. As the knob is equal, the difference
    // found below has to come from what else the state carries.
    const auto again = RenderRig::direct(
        input, 512, [](double) { return 60.0; }, false);
    EXPECT_GT(maxDifference(rig.readAudio("b.wav"), again), 1e-3f) << "the state changed nothing";
}

TEST_F(RenderOutput, ReadsAndWritesEveryFormat)
{
    struct Case
    {
        const char* in;
        int inBits;
        const char* out;
        juce::StringArray extra;
        int channels;
        int expectBits; // 0: not checked
    };
    const Case cases[] = {
        {"a.wav", 16, "a-out.wav", {}, 2, 24},
        {"a.wav", 16, "a16.wav", {"--bits", "16"}, 1, 16},
        {"b.aiff", 24, "b-out.aiff", {}, 2, 24},
        {"c.flac", 24, "c-out.flac", {}, 1, 24},
        {"d.ogg", 32, "d-out.ogg", {}, 2, 0},
        {"e.wav", 32, "e-out.flac", {}, 2, 24}, // float input, FLAC has no float: 24-bit
    };
    // The 48 kHz samples are written unchanged into files marked 44100 Hz. The program has to keep
    // that rate and the sample count; resampling would change the count.
    const auto source = rig.demoSlice(1.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.out);
        const auto input = c.channels == 1 ? mono(source) : source;
        rig.writeAudio(c.in, input, 44100.0, c.inBits);
        auto args = juce::StringArray{c.in, "-o", c.out, "--quiet"};
        args.addArray(c.extra);
        const auto r = rig.run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        double outRate = 0.0;
        int bits = 0;
        const auto out = rig.readAudio(c.out, &outRate, &bits);
        EXPECT_EQ(out.getNumChannels(), c.channels);
        EXPECT_EQ(outRate, 44100.0);
        // Ogg Vorbis is coded in blocks, so its length may be slightly off; the other formats must
        // match to the sample.
        EXPECT_NEAR(out.getNumSamples(), input.getNumSamples(),
                    juce::String(c.out).endsWith(".ogg") ? 1024 : 0);
        if (c.expectBits != 0)
        {
            EXPECT_EQ(bits, c.expectBits);
        }
        // A silent file would pass the checks of shape and format above.
        EXPECT_GT(out.getRMSLevel(0, 0, out.getNumSamples()), 0.01f);
    }
}

TEST_F(RenderOutput, TheDemoIsTheSameEveryTimeAndSoundsLikeADrumRoom)
{
    // With no input file the program renders its demo, and a bypass from 0 s leaves it
    // unprocessed. The second run is not quiet because its report is read below.
    ASSERT_EQ(rig.run({"--bypass-from", "0", "-o", "one.wav", "--quiet"}).code, 0);
    const auto second = rig.run({"--bypass-from", "0", "-o", "two.wav"});
    ASSERT_EQ(second.code, 0);
    juce::MemoryBlock a, b;
    rig.file("one.wav").loadFileAsData(a);
    rig.file("two.wav").loadFileAsData(b);
    // Whole files are compared, headers included, not just samples.
    EXPECT_TRUE(a == b);

    double demoRate = 0.0;
    const auto demo = rig.readAudio("one.wav", &demoRate);
    EXPECT_EQ(demo.getNumChannels(), 2);
    EXPECT_EQ(demoRate, rate);
    EXPECT_NEAR(demo.getNumSamples() / rate, 20.0, 0.01);
    // A room recording of a kit: loud peaks over a much quieter body, a real loudness range, and two
    // microphones that differ.
    EXPECT_TRUE(second.out.contains("loudness range  in ")) << second.out;
    const float peak = demo.getMagnitude(0, demo.getNumSamples());
    const float rms = demo.getRMSLevel(0, 0, demo.getNumSamples());
    EXPECT_GT(juce::Decibels::gainToDecibels(peak / rms), 12.0f);
    // Comparing the demo with its channels exchanged gives the largest difference between left and
    // right.
    juce::AudioBuffer<float> swapped(2, demo.getNumSamples());
    swapped.copyFrom(0, 0, demo, 1, 0, demo.getNumSamples());
    swapped.copyFrom(1, 0, demo, 0, 0, demo.getNumSamples());
    EXPECT_GT(maxDifference(demo, swapped), 0.05f);

    // Each eighth note at 96 bpm starts a hit (the hi-hat plays them all): above 6 kHz the 30 ms after
    // it are clearly louder than the 30 ms before.
    auto highs = mono(demo);
    juce::IIRFilter highPass;
    highPass.setCoefficients(juce::IIRCoefficients::makeHighPass(rate, 6000.0));
    highPass.processSamples(highs.getWritePointer(0), highs.getNumSamples());
    // 48000 * 60 / 96 / 2 = 15000 samples, or 312.5 ms.
    const int eighth = (int) std::lround(rate * 60.0 / 96.0 / 2.0);
    const int window = (int) (0.03 * rate);
    int onsets = 0, slots = 0;
    // Starts at the second eighth, as the window before the first would begin at a negative index.
    // The last start is 825000, which makes 55 slots.
    for (int s = eighth; s + window < (int) (17.5 * rate); s += eighth, ++slots)
    {
        // Both windows are split 300 samples (6.25 ms) ahead of the grid, so a hit that comes
        // slightly early still counts as after and does not raise the level before it.
        const float before = highs.getRMSLevel(0, s - window - 300, window);
        const float after = highs.getRMSLevel(0, s - 300, window + 300);
        onsets += after > 1.25f * before ? 1 : 0;
    }
    // Integer arithmetic: 55 * 8 / 10 = 44, so at least 45 slots must show a rise of 1.25 times,
    // about 1.9 dB.
    EXPECT_GT(onsets, slots * 8 / 10) << onsets << " of " << slots;
}
