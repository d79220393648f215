/*
 * Checks two text inputs of the renderer: the knob automation, parsed into points and read back by
 * time, and the command line, parsed into EngineRenderOptions. Each has one test of accepted input
 * and one of refusals, where parse must return false and give a reason. The command-line tests go
 * through a local helper that supplies the program name.
 */
#include "tools/engine-render/EngineRenderOptions.h"
#include "io/KnobAutomation.h"
#include "tests/common/KnobHelpText.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KnobAutomation, JoinsPointsWithLinesHoldsTheEndsAndJumps)
{
    KnobAutomation a;
    int line = 0;
    std::string why;
    // One text covers the accepted forms: comment and blank lines, a space, comma or tab as
    // separator, a trailing comment and a CRLF ending. The two points at 3.0 make the jump.
    ASSERT_TRUE(a.parse("# comment\n\n1.0 20\n2.0, 80  # ramp\n3.0\t0\n3.0 100\r\n4.0 100\n", line, why))
        << why;
    const struct
    {
        // Between points the value is linear: at 2.75, three quarters of the way from 80 to 0, it
        // is 20. At 3.0 the later of the two points wins.
        double seconds, knob;
    } cases[] = {{0.0, 20.0},  {1.0, 20.0},  {1.5, 50.0},  {2.0, 80.0},
                 {2.75, 20.0}, {3.0, 100.0}, {3.5, 100.0}, {9.0, 100.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(a.valueAt(c.seconds), c.knob) << c.seconds;
}

TEST(KnobAutomation, RejectsMalformedTextNamingTheLine)
{
    // Line numbers count from 1; 0 marks a fault of the whole text, here one without any points. A
    // time may repeat, as in the test above, but not go back.
    const struct
    {
        const char* text;
        int line;
        const char* why;
    } cases[] = {{"0 10\n1 20 30\n", 2, "expected \"seconds value\", found \"1 20 30\""},
                 {"0 10\nabc\n", 2, "expected \"seconds value\", found \"abc\""},
                 {"0\n", 1, "expected \"seconds value\", found \"0\""},
                 {"0 nan\n", 1, "\"nan\" is not a number"},
                 {"0 10x\n", 1, "\"10x\" is not a number"},
                 {"-1 10\n", 1, "the time -1 is before the start"},
                 {"0 100.5\n", 1, "the value 100.5 is outside the knob's 0..100"},
                 {"0 10\n2 20\n1 30\n", 3, "the time 1 goes back before the line above"},
                 {"# only a comment\n\n", 0, "no \"seconds value\" lines"}};
    for (const auto& c : cases)
    {
        KnobAutomation a;
        // Starts at -1, which no case expects, so parse has to set the line even when the answer
        // is 0.
        int line = -1;
        std::string why;
        EXPECT_FALSE(a.parse(c.text, line, why)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

namespace
{
bool parse(std::vector<const char*> args, EngineRenderOptions& o, std::string& error)
{
    // Takes the place of argv[0], so the cases list just the arguments.
    args.insert(args.begin(), "wump-engine-render");
    return o.parse((int) args.size(), args.data(), error);
}
} // namespace

TEST(EngineRenderOptions, ReadsEveryOption)
{
    EngineRenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"in.f32", "--rate", "44100", "--channels", "1", "--mono", "--knob", "75.5", "--block",
                       "333", "--automation", "k.txt", "--simd", "sse2", "-o", "out.f32"},
                      o, error))
        << error;
    EXPECT_EQ(o.input, "in.f32");
    EXPECT_EQ(o.output, "out.f32");
    EXPECT_EQ(o.automation, "k.txt");
    EXPECT_EQ(o.sampleRate, 44100.0);
    EXPECT_EQ(o.channels, 1);
    EXPECT_TRUE(o.mono);
    EXPECT_EQ(o.knob, 75.5);
    EXPECT_EQ(o.blockSize, 333);
    EXPECT_TRUE(o.limitSimd);
    EXPECT_EQ(o.simd, base::SimdLevel::sse2);

    // A fresh object, so that the file names read above can't satisfy this check.
    EngineRenderOptions alone;
    EXPECT_TRUE(parse({"--print-simd"}, alone, error)) << "printing the level needs no files";

    EXPECT_NE(
        std::string(EngineRenderOptions::usage()).find("--knob V           knob " + wumptest::knobHelpText()),
        std::string::npos);
}

TEST(EngineRenderOptions, RejectsBadValuesAndMissingFiles)
{
    // Each list has a single fault. The last three lack the output, lack the input, and name one
    // file for both.
    const std::vector<std::vector<const char*>> cases = {{"in", "-o", "out", "--knob", "101"},
                                                         {"in", "-o", "out", "--knob", "5x"},
                                                         {"in", "-o", "out", "--block", "0"},
                                                         {"in", "-o", "out", "--block", "2.5"},
                                                         {"in", "-o", "out", "--channels", "3"},
                                                         {"in", "-o", "out", "--rate", "inf"},
                                                         {"in", "-o", "out", "--simd", "avx512"},
                                                         {"in", "-o", "out", "--frobnicate"},
                                                         {"in", "-o", "out", "--knob"},
                                                         {"in", "-o", "out", "extra"},
                                                         {"in"},
                                                         {"-o", "out"},
                                                         {"same", "-o", "same"}};
    for (const auto& args : cases)
    {
        EngineRenderOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args.size() << " " << args.back();
        EXPECT_FALSE(error.empty());
    }
}
