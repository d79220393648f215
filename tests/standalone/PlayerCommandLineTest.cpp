#include "standalone/PlayerCommandLine.h"

#include <gtest/gtest.h>

TEST(PlayerCommandLine, TakesTheFirstFileAndAnswersQuestions)
{
    struct Case
    {
        juce::StringArray arguments;
        bool help, version;
        const char* file;
    };
    const Case cases[] = {
        {{}, false, false, ""},
        {{"drums.wav"}, false, false, "drums.wav"},
        // A desktop may quote the name; the first file wins.
        {{"\"room mics.flac\"", "other.wav"}, false, false, "room mics.flac"},
        {{"--help"}, true, false, ""},
        {{"-h", "drums.wav"}, true, false, "drums.wav"},
        {{"--version"}, false, true, ""},
        // An option of no meaning here is not taken for a file.
        {{"--no-such-option", "drums.wav"}, false, false, "drums.wav"},
        {{"-", ""}, false, false, ""},
    };
    for (const auto& c : cases)
    {
        const auto line = PlayerCommandLine::parse(c.arguments);
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.file, juce::String(c.file));
    }
}
