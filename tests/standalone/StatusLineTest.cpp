/*
 * Checks how a status text is laid out on at most two lines of a given width, first through the
 * static layout function and then through a component that is shown and resized. The first test
 * stores no expected line breaks: it joins the laid-out lines again, finds how each name was cut,
 * and compares the result with the full text cut in the same way. The second calls show() once and
 * then changes only the width, so text, tooltip and lines can be told apart: the first two keep
 * everything, while the lines depend on the space.
 */
#include "standalone/StatusLine.h"

#include "tests/standalone/PlayerRig.h"

#include <gtest/gtest.h>

namespace
{
// The escapes are UTF-8 bytes, so they go through CharPointer_UTF8; juce::String's plain char
// constructor expects ASCII.
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));
const juce::String longName =
    "overheads and room mics, second take, the one with the big fill at the end.wav";
} // namespace

// At every width the bar takes, each line fits, there are at most two, and every word is there: a
// name only ever loses its middle.
TEST(StatusLine, KeepsEveryWordWrappingFirstThenShorteningTheName)
{
    const auto font = StatusLine::font();
    struct Case
    {
        const char* what;
        juce::String text;
        juce::StringArray names;
        float width;
        int lines;
        // True when no name may be cut. With an empty names list the loop below never runs, so
        // true is the only value that can pass.
        bool nameWhole;
    };
    const juce::String refusal = "notes.txt: not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded";
    const Case cases[] = {
        {"short, wide", "drums.wav" + dot + "stereo, 48 kHz", {"drums.wav"}, 900.0f, 1, true},
        {"long name, wide",
         longName + dot + "stereo, 44.1 kHz, played at 48 kHz",
         {longName},
         900.0f,
         1,
         true},
        {"long name, narrow: two lines, whole",
         longName + dot + "stereo, 44.1 kHz",
         {longName},
         430.0f,
         2,
         true},
        {"long name, narrow, much to say",
         longName + dot + "mono, on both sides, 44.1 kHz, played at 48 kHz" + dot +
             "no audio device (none found; no JACK server is running): choose one under Audio",
         {longName},
         430.0f,
         2,
         false},
        {"two names",
         refusal + dot + longName + " is still playing",
         {"notes.txt", longName},
         430.0f,
         2,
         false},
        {"no name at all",
         "Playing on ALSA \xe2\x80\x9c"
         "Default ALSA Output\xe2\x80\x9d: the remembered device, JACK "
         "\xe2\x80\x9csystem\xe2\x80\x9d, is missing (no JACK server is running).",
         {},
         430.0f,
         2,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto text = juce::String(juce::CharPointer_UTF8(c.text.toRawUTF8()));
        const auto laid = StatusLine::layout(text, c.names, font, c.width);
        EXPECT_EQ(laid.scale, 1.0f);
        ASSERT_EQ(laid.lines.size(), c.lines) << laid.lines.joinIntoString("|");
        for (const auto& line : laid.lines)
            EXPECT_LE(font.getStringWidthFloat(line), c.width) << line;

        // Every word in order, each name whole or as its own beginning and end around an ellipsis.
        const auto joined = laid.lines.joinIntoString(" ");
        // Starts as the full text and takes over each cut found below, so the last comparison
        // still catches a word lost, added or moved outside the names.
        auto expected = text;
        bool whole = true;
        for (const auto& name : c.names)
        {
            const int at = joined.indexOf(name);
            if (at >= 0)
                continue;
            whole = false;
            // Picks the shortened name out by its first and last four characters, "over" and
            // ".wav" for longName. This needs texts in which neither piece turns up earlier by
            // chance.
            const auto cut = joined.fromFirstOccurrenceOf(name.substring(0, 4), true, false)
                                 .upToFirstOccurrenceOf(name.getLastCharacters(4), true, false);
            ASSERT_TRUE(cut.contains(juce::CharPointer_UTF8("\xe2\x80\xa6"))) << joined;
            const auto head = cut.upToFirstOccurrenceOf(juce::CharPointer_UTF8("\xe2\x80\xa6"), false, false);
            const auto tail = cut.fromFirstOccurrenceOf(juce::CharPointer_UTF8("\xe2\x80\xa6"), false, false);
            EXPECT_TRUE(name.startsWith(head) && name.endsWith(tail)) << cut;
            EXPECT_TRUE(tail.endsWith(name.fromLastOccurrenceOf(".", true, false))) << "the extension stays";
            expected = expected.replace(name, cut);
        }
        EXPECT_EQ(whole, c.nameWhole) << joined;
        EXPECT_EQ(joined, expected);
    }
}

TEST(StatusLine, ShowsItAllInItsTooltip)
{
    StatusLine line;
    line.setSize(430, StatusLine::preferredHeight);
    const auto text = longName + dot + "mono, on both sides, 44.1 kHz" + dot +
                      "no audio device (none found; no JACK server is running): choose one under Audio";
    line.show(text, {longName}, juce::Colours::white, "/home/someone/drums/" + longName);
    EXPECT_EQ(line.getText(), text);
    EXPECT_EQ(line.getTooltip(), text + "\n/home/someone/drums/" + longName);
    EXPECT_EQ(line.getLines().size(), 2);
    EXPECT_FALSE(line.getLines().joinIntoString(" ").contains(longName));

    // Wider, the name comes back whole.
    line.setSize(1400, StatusLine::preferredHeight);
    // The resize alone, without a second show(), must lay the line out again from the full text,
    // as the shortened lines no longer hold the whole name.
    EXPECT_EQ(line.getLines(), juce::StringArray(text));
}
