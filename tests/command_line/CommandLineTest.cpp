/*
 * Tests the walk over command-line arguments and the reading of numbers from them. next() moves to
 * an argument, is() compares it, and takeValue() consumes the following one, so a caller has to
 * ask for the value before it calls next() again. The tests run mostly on tables of inputs, with
 * start values that show whether a failed call wrote to its output.
 */
#include "tools/common/CommandLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The walk as a transcript: each option with the value it took ("-o=out"), or alone.
std::string walk(std::vector<std::string> args)
{
    tools::CommandLine line(std::move(args));
    std::string seen;
    while (line.next())
    {
        std::string value = "untouched";
        const bool wantsValue = line.is("-o", "--output") || line.is("--knob");
        // takeValue() moves on past the value, yet argument() still has to name the option. When
        // nothing follows, value keeps its starting word, which then shows in the transcript.
        if (wantsValue && !line.takeValue(value))
            seen += "[" + line.argument() + " without value:" + value + "]";
        else if (wantsValue)
            seen += "[" + line.argument() + "=" + value + "]";
        else
            seen += "[" + line.argument() + (line.looksLikeOption() ? " option" : "") + "]";
    }
    return seen;
}
} // namespace

TEST(CommandLine, OptionsTakeTheNextArgumentWhateverItLooksLike)
{
    // In the third row --output takes the first --knob as its value, so the second --knob is the
    // option that takes -3.
    const struct
    {
        std::vector<std::string> args;
        const char* seen;
    } cases[] = {
        {{}, ""},
        {{"in.wav", "-o", "out.wav", "--sheet"}, "[in.wav][-o=out.wav][--sheet option]"},
        {{"--output", "--knob", "--knob", "-3"}, "[--output=--knob][--knob=-3]"},
        {{"--knob", ""}, "[--knob=]"},
        {{"in", "--knob"}, "[in][--knob without value:untouched]"},
        {{"-", "", "-x"}, "[- option][][-x option]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.args), c.seen);
}

TEST(CommandLine, ArgvLosesOnlyTheProgramName)
{
    const char* argv[] = {"wump-tool", "--knob", "5", nullptr};
    tools::CommandLine line(3, argv);
    ASSERT_TRUE(line.next());
    EXPECT_TRUE(line.is("--knob"));
    EXPECT_TRUE(line.hasValue());
    std::string value;
    EXPECT_TRUE(line.takeValue(value));
    EXPECT_EQ(value, "5");
    EXPECT_FALSE(line.hasValue());
    EXPECT_FALSE(line.next());
    EXPECT_FALSE(line.next());

    // The pointer shifts so that the arguments end at the null entry: with argc 0 it points at the
    // null, with 1 at "5", which then stands as the program's name.
    for (const int argc : {0, 1})
        EXPECT_FALSE(tools::CommandLine(argc, argv + 3 - argc).next()) << argc;
}

TEST(CommandLine, NumbersAreReadWholeAndFinite)
{
    // 1e10 is a finite number but lies outside int, so it is no whole number; 1e400 overflows a
    // double and is refused altogether. White space is accepted before a number and refused after
    // it.
    const struct
    {
        const char* text;
        bool number;
        double value;
        bool whole;
    } cases[] = {
        {"35", true, 35.0, true},    {"35.5", true, 35.5, false},  {"-0", true, 0.0, true},
        {"+7", true, 7.0, true},     {"1e3", true, 1000.0, true},  {".5", true, 0.5, false},
        {"0x10", true, 16.0, true},  {" 7", true, 7.0, true},      {"\t7", true, 7.0, true},
        {"1e9", true, 1e9, true},    {"-1e9", true, -1e9, true},   {"1e10", true, 1e10, false},
        {"7 ", false, 0.0, false},   {"35x", false, 0.0, false},   {"", false, 0.0, false},
        {" ", false, 0.0, false},    {"nan", false, 0.0, false},   {"inf", false, 0.0, false},
        {"-inf", false, 0.0, false}, {"1e400", false, 0.0, false}, {"4,5", false, 0.0, false},
        {"--5", false, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        double number = -123.0;
        EXPECT_EQ(tools::readNumber(c.text, number), c.number);
        EXPECT_EQ(number, c.number ? c.value : -123.0) << "a refused number leaves the value alone";
        int whole = -123;
        EXPECT_EQ(tools::readWholeNumber(c.text, whole), c.whole);
        if (c.whole)
        {
            EXPECT_EQ(whole, (int) c.value);
        }
    }
}

// The no-break space is written as a literal of its own, because its hex escape would otherwise
// take the following 5 as another digit.
TEST(CommandLine, TrimmingTakesTheCLocalesWhiteSpaceOnly)
{
    EXPECT_EQ(tools::trimmed(" \t\n\v\f\r7.5 \t\n\v\f\r"), "7.5");
    EXPECT_EQ(tools::trimmed("  "), "");
    EXPECT_EQ(tools::trimmed("a b"), "a b");
    // A no-break space is not white space to strtod either.
    EXPECT_EQ(tools::trimmed("\xc2\xa0"
                             "5"),
              "\xc2\xa0"
              "5");
    double number = 0.0;
    EXPECT_TRUE(tools::readNumber(tools::trimmed(" 7 "), number));
    EXPECT_EQ(number, 7.0);
}
