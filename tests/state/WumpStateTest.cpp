// The state document on its own: what it writes, what it reads back, and where each of its checks
// draws the line between a state that is used whole and bytes that are not used at all.

#include "plugin/WumpState.h"
#include "tests/state/WrappedXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using statetest::wrap;
using statetest::wrapBytes;

// One element with a usable value, enough to make a STATE root acceptable. It counts as one
// towards the element limit tested below.
const std::string knob = "<PARAM id=\"wump\" value=\"12.5\"/>";

// Builds in memory the shape that the XML texts spell out: a root with one PARAM child holding id
// and value. Each call returns a separate tree, and the null arguments mean that no undo manager
// is involved.
juce::ValueTree knobTree(double value)
{
    juce::ValueTree tree(WumpState::treeType);
    juce::ValueTree param("PARAM");
    param.setProperty("id", "wump", nullptr);
    param.setProperty("value", value, nullptr);
    tree.appendChild(param, nullptr);
    return tree;
}

// With an opening tag alone, as in "<a>", the copies nest inside each other; with "<a/>" they
// stand side by side.
std::string repeated(const std::string& text, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += text;
    return s;
}
} // namespace

TEST(WumpState, WritesTheLevelOnlyOnceLearnedAndReadsBackWhatItWrote)
{
    const struct
    {
        double levelDb, seconds;
        // Follows the sign of the seconds alone: 1e-9 is enough to write the pair, while 0 and -2
        // leave both attributes out, whatever the level.
        bool written;
    } cases[] = {{-27.25, 6.5, true},
                 {-95.0, 12.5, true},
                 {3.0, 1e-9, true},
                 {-30.0, 0.0, false},
                 {-30.0, -2.0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.levelDb << " dB, " << c.seconds << " s");
        WumpState state;
        state.parameters = knobTree(57.3);
        state.partLevelDb = c.levelDb;
        state.partSeconds = c.seconds;
        juce::MemoryBlock bytes;
        state.write(bytes);

        // Looks at the bytes through the framework's own parser first, so that an error made alike
        // in write() and read() can't hide itself.
        const auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) bytes.getSize());
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("STATE"));
        EXPECT_EQ(xml->getChildByName("PARAM")->getStringAttribute("id"), "wump");
        EXPECT_EQ(xml->hasAttribute("partLevelDb"), c.written);
        EXPECT_EQ(xml->hasAttribute("partSeconds"), c.written);
        if (c.written)
        {
            // The level first, then the seconds.
            EXPECT_EQ(xml->getAttributeName(0), "partLevelDb");
            EXPECT_EQ(xml->getAttributeName(1), "partSeconds");
        }

        WumpState back;
        ASSERT_TRUE(WumpState::read(bytes.getData(), (int) bytes.getSize(), back));
        EXPECT_TRUE(back.parameters.isEquivalentTo(state.parameters));
        EXPECT_EQ(back.hasPartLevel(), c.written);
        // Exact comparison: -27.25 dB, and also -95 dB with 12.5 s, must survive the trip through
        // text without rounding or clamping. When the pair wasn't written, the level of -30 is
        // gone and both fields read back as 0.
        EXPECT_EQ(back.partLevelDb, c.written ? c.levelDb : 0.0);
        EXPECT_EQ(back.partSeconds, c.written ? c.seconds : 0.0);
    }
}

TEST(WumpState, TakesThePartLevelOffTheTree)
{
    const struct
    {
        const char* attributes;
        // False when the seconds are missing, zero, negative or not a number. The level is then
        // dropped too: -31.5 in the text gives 0 in the field.
        bool learned;
        double levelDb, seconds;
    } cases[] = {
        {" partLevelDb=\"-31.5\" partSeconds=\"4\"", true, -31.5, 4.0},
        {" partSeconds=\"4\"", true, -24.0, 4.0}, // seconds without a level
        {" partLevelDb=\"-31.5\"", false, 0.0, 0.0},
        {" partLevelDb=\"-31.5\" partSeconds=\"0\"", false, 0.0, 0.0},
        {" partLevelDb=\"-31.5\" partSeconds=\"-3\"", false, 0.0, 0.0},
        {" partLevelDb=\"-31.5\" partSeconds=\"abc\"", false, 0.0, 0.0},
        // Named twice: the first copy counts, and neither reaches the tree.
        {" partSeconds=\"3\" partSeconds=\"7\" partLevelDb=\"-30\" partLevelDb=\"-50\"", true, -30.0, 3.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const auto bytes = wrapBytes(std::string("<STATE") + c.attributes + ">" + knob + "</STATE>");
        WumpState state;
        // Must succeed even where the level is unusable: a bad pair costs only the pair, and the
        // knob is still restored.
        ASSERT_TRUE(WumpState::read(bytes.getData(), (int) bytes.getSize(), state));
        EXPECT_EQ(state.hasPartLevel(), c.learned);
        EXPECT_EQ(state.partLevelDb, c.levelDb);
        EXPECT_EQ(state.partSeconds, c.seconds);
        EXPECT_TRUE(state.parameters.hasType("STATE"));
        // The pair belongs in the two fields only. A copy left in the tree would go stale as soon
        // as the fields change.
        EXPECT_FALSE(state.parameters.hasProperty("partLevelDb"));
        EXPECT_FALSE(state.parameters.hasProperty("partSeconds"));
        // The cast makes the check independent of whether the tree holds the value as text or as a
        // number.
        EXPECT_EQ((double) state.parameters.getChildWithProperty("id", "wump").getProperty("value"), 12.5);
    }
}

// Each check next to the nearest state it lets through. Refused bytes leave the state as it was.
TEST(WumpState, RefusesUnusableBytesWholeAndAcceptsTheStateNextToThem)
{
    const std::string state = "<STATE>" + knob + "</STATE>";
    // The limit counts the root and the knob as well: 1 + 1 + 998 gives the accepted thousand, and
    // 999 fillers give 1001. For the text with trailing bytes, the declared length is the state's
    // size plus one for the zero, so the two 0xff bytes lie just outside it.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool accepted;
    } cases[] = {
        {"a plain state", wrapBytes(state), true},
        {"a header only", wrapBytes("", 0), false},
        {"no header", juce::MemoryBlock(state.data(), state.size()), false},
        {"another root", wrapBytes("<STATES>" + knob + "</STATES>"), false},
        {"no knob", wrapBytes("<STATE partSeconds=\"5\"/>"), false},
        {"cut after the root's name", wrapBytes("<STATE partSeconds=\"5\" partLevelDb=\"-3"), false},
        {"another parameter only", wrapBytes("<STATE><PARAM id=\"other\" value=\"1\"/></STATE>"), false},
        {"the knob in another element", wrapBytes("<STATE><OTHER id=\"wump\" value=\"1\"/></STATE>"), false},
        {"the knob without a value", wrapBytes("<STATE><PARAM id=\"wump\"/></STATE>"), false},
        {"the knob not a number", wrapBytes("<STATE><PARAM id=\"wump\" value=\"nan\"/></STATE>"), false},
        {"a second knob not a number",
         wrapBytes("<STATE>" + knob + "<PARAM id=\"wump\" value=\"inf\"/></STATE>"), false},
        {"two knobs", wrapBytes("<STATE>" + knob + "<PARAM id=\"wump\" value=\"40\"/></STATE>"), true},
        {"an attribute twice below the root",
         wrapBytes("<STATE><PARAM id=\"wump\" value=\"1\" value=\"2\"/></STATE>"), false},
        {"an attribute twice beside the knob",
         wrapBytes("<STATE>" + knob + "<OTHER a=\"1\" a=\"1\"/></STATE>"), false},
        {"malformed UTF-8", wrapBytes("<STATE note=\"\xc0\xaf\">" + knob + "</STATE>"), false},
        // The header says where the text ends; what follows is never parsed.
        {"malformed UTF-8 past the declared text",
         wrapBytes(state + '\0' + "\xff\xff", (int64_t) state.size() + 1), true},
        {"the declaration, after white space", wrapBytes(" \r\n<?xml version=\"1.0\"?>" + state), true},
        {"a processing instruction after the start", wrapBytes("<STATE><?pi?>" + knob + "</STATE>"), false},
        {"a second declaration", wrapBytes("<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + state), false},
        {"a thousand elements", wrapBytes("<STATE>" + knob + repeated("<a/>", 998) + "</STATE>"), true},
        {"a thousand and one", wrapBytes("<STATE>" + knob + repeated("<a/>", 999) + "</STATE>"), false},
        {"a thousand and one, nested", wrapBytes("<STATE>" + knob + repeated("<a>", 999) + "</STATE>"),
         false},
        // End tags, comments and the declaration open no element.
        {"a thousand elements, closed and commented",
         wrapBytes("<?xml version=\"1.0\"?><STATE>" + knob + repeated("<a><!-- a --></a>", 998) + "</STATE>"),
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WumpState result;
        // None of the texts above holds 99, -12 or 9, so a read that fills in some fields before
        // it refuses shows up below.
        result.parameters = knobTree(99.0);
        result.partLevelDb = -12.0;
        result.partSeconds = 9.0;
        EXPECT_EQ(WumpState::read(c.bytes.getData(), (int) c.bytes.getSize(), result), c.accepted);
        if (!c.accepted)
        {
            // Compares with a newly built tree because copies of a juce::ValueTree share their
            // content: a kept copy would change along with the result and hide the damage.
            EXPECT_TRUE(result.parameters.isEquivalentTo(knobTree(99.0)));
            EXPECT_EQ(result.partLevelDb, -12.0);
            EXPECT_EQ(result.partSeconds, 9.0);
        }
    }

    WumpState result;
    // One byte more than the eight-byte header, so the last call below has the length for a header
    // and some text but lacks the magic word.
    const char zero[9] = {};
    // A null pointer must be refused even when the size claims 64 bytes, and a negative size
    // before it's used as a length.
    EXPECT_FALSE(WumpState::read(nullptr, 64, result));
    EXPECT_FALSE(WumpState::read(zero, 0, result));
    EXPECT_FALSE(WumpState::read(zero, -5, result));
    EXPECT_FALSE(WumpState::read(zero, 9, result));
}

// Whatever is read and then saved must read back: a host reopens the project it saved.
TEST(WumpState, ReadsBackEveryStateItWrote)
{
    // At a thousand elements there is no room to spare: if write() added a single one, the second
    // read would refuse the saved state. The markup inside the comment and the CDATA section, and
    // the escaped characters in x, test that content which looks like tags doesn't upset the round
    // trip.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"at the limit, wide", "<STATE>" + knob + repeated("<a/>", 998) + "</STATE>"},
        {"at the limit, deep", "<STATE>" + knob + repeated("<a>", 998) + repeated("</a>", 998) + "</STATE>"},
        {"elements of its own", "<STATE><OTHER x=\"&lt;&#10;\"><b/></OTHER>" + knob + "</STATE>"},
        {"with text and a comment", "<STATE>text<!-- <a> -->" + knob + "<![CDATA[<b>]]></STATE>"},
        {"another spelling of the root", "<State partSeconds=\"2\">" + knob + "</State>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto bytes = wrapBytes(c.text);
        WumpState state;
        ASSERT_TRUE(WumpState::read(bytes.getData(), (int) bytes.getSize(), state));
        juce::MemoryBlock saved;
        state.write(saved);
        WumpState back;
        ASSERT_TRUE(WumpState::read(saved.getData(), (int) saved.getSize(), back));
        // Compares the two reads, not the two texts, since saving may spell the same state
        // differently. The last case shows it: seconds of 2 without a level read as -24 dB and 2
        // s, are saved as a full pair, and must come back as the same pair.
        EXPECT_TRUE(back.parameters.isEquivalentTo(state.parameters));
        EXPECT_EQ(back.partLevelDb, state.partLevelDb);
        EXPECT_EQ(back.partSeconds, state.partSeconds);
    }
}
