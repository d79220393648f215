/*
 * Checks how values are looked up in a stack of layout documents and how they are converted once
 * found. Documents are added in order and searched from the last one back, value by value, so a
 * later one can replace a single number and leave its neighbours to the earlier ones. The typed
 * readers then convert, clamp or refuse what was found and use the caller's fallback if nothing
 * fits. The last test covers the rounding of numbers and rectangles to integers.
 */
#include <gtest/gtest.h>

#include "kw/art/LayoutDocuments.h"
#include "kw/art/Rounding.h"

#include <string>

namespace
{
void add(kw::LayoutDocuments& docs, const std::string& text)
{
    docs.addDocument(text.data(), (int) text.size());
}

// The catalogue's shared defaults, the file every plug-in embeds.
kw::LayoutDocuments withSharedDefaults()
{
    const juce::File file(juce::String(KW_COMMON_ART_DIR) + "/common.json");
    juce::MemoryBlock bytes;
    // This function returns a value, so a fatal assertion cannot be used here. If the file cannot
    // be read, the failure is recorded and the caller's own checks run on without its values.
    EXPECT_TRUE(file.loadFileAsData(bytes));
    kw::LayoutDocuments docs;
    docs.addDocument(static_cast<const char*>(bytes.getData()), (int) bytes.getSize());
    return docs;
}

TEST(LayoutDocuments, SharedDefaultsAloneGiveTheCataloguesValues)
{
    const auto docs = withSharedDefaults();
    // The fallback 9 is none of the expected counts, so each number must have come from the file.
    EXPECT_EQ(docs.frames("lamp", 9), 3);
    EXPECT_EQ(docs.frames("toggle", 9), 2);
    EXPECT_EQ(docs.frames("button", 9), 2);
    EXPECT_EQ(docs.frames("selector", 9), 3);
    EXPECT_EQ(docs.frames("knob", 1), 1);
    EXPECT_EQ(docs.glyphOrder("x"), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Ten digits, four signs, the space and 26 letters make 41, one for each cell of a glyph
    // sheet.
    EXPECT_EQ(docs.glyphOrder("x").length(), 41);

    const auto range = docs.knobRange({7.0f, 8.0f});
    // Documents give degrees and the reader returns radians: -150 becomes about -2.618.
    EXPECT_FLOAT_EQ(range.first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(range.second, 150.0f * 0.017453292f);

    // The shared defaults set nothing else that is read.
    EXPECT_EQ(docs.designSize({11, 12}), std::make_pair(11, 12));
    EXPECT_FALSE(docs.hasRect("content"));
}

TEST(LayoutDocuments, PluginDocumentOverridesLeafByLeaf)
{
    auto docs = withSharedDefaults();
    add(docs, R"({"frames": {"lamp": 4, "button": 0, "toggle": null}, "glyphs": null,
                  "knob": {"startDegrees": -120}})");

    EXPECT_EQ(docs.frames("lamp", 3), 4);
    EXPECT_EQ(docs.frames("button", 2), 1); // 0 frames means one
    EXPECT_EQ(docs.frames("toggle", 9), 2); // null does not hide the shared value
    EXPECT_EQ(docs.frames("selector", 9), 3);
    // The plug-in document sets the whole glyphs object to null, and that does not hide the shared
    // order either.
    EXPECT_EQ(docs.glyphOrder("x").length(), 41);

    // Both ends are found, each from the document that has it.
    const auto range = docs.knobRange({0.0f, 0.0f});
    EXPECT_FLOAT_EQ(range.first, -120.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(range.second, 150.0f * 0.017453292f);
}

TEST(LayoutDocuments, FindWalksDottedPathsFromTheLastDocument)
{
    kw::LayoutDocuments docs;
    add(docs, R"({"a": {"b": {"c": 1}}, "x": 5})");
    add(docs, R"({"a": {"b": 2}})");

    // In the later document "a.b" is no object, so "a.b.c" comes from the earlier one.
    EXPECT_EQ((int) docs.find("a.b.c"), 1);
    // The same later document that was passed over for "a.b.c" does answer "a.b", because each
    // path is searched on its own.
    EXPECT_EQ((int) docs.find("a.b"), 2);
    EXPECT_EQ((int) docs.find("x"), 5);
    EXPECT_TRUE(docs.find("a.q").isVoid());
    // x is the number 5 and has no members to go on to. The paths below contain an empty part,
    // which matches nothing.
    EXPECT_TRUE(docs.find("x.y").isVoid());
    EXPECT_TRUE(docs.find("").isVoid());
    EXPECT_TRUE(docs.find("a..b").isVoid());
    EXPECT_TRUE(docs.find("a.").isVoid());
}

TEST(LayoutDocuments, FramesConvertsAndClamps)
{
    struct Row
    {
        const char* value;
        int expected;
    };
    // Fractions are cut, not rounded, so 2.9 gives 2, and results below 1 are raised to 1. The
    // last value is a JSON string, which still converts to 4.
    const Row rows[] = {{"0", 1}, {"1", 1}, {"-5", 1}, {"2.9", 2}, {"7", 7}, {"\"4\"", 4}};

    for (const auto& row : rows)
    {
        kw::LayoutDocuments docs;
        add(docs, std::string(R"({"frames": {"strip": )") + row.value + "}}");
        EXPECT_EQ(docs.frames("strip", 99), row.expected) << row.value;
    }
}

TEST(LayoutDocuments, Rectangles)
{
    kw::LayoutDocuments docs;
    add(docs, R"({"design": {"width": 560, "height": 420.7},
                  "layout": {"content": [0, 0, 560, 420, 7], "logo": [510, 370, 44],
                             "pivot": [12.5, -3.25, 0, 0], "name": "10,10,20,20",
                             "big": [1, 2, 3, 4, 5, 6]}})");

    const juce::Rectangle<float> fallback(1, 2, 3, 4);
    // Numbers after the fourth are ignored, as the 7 is here.
    EXPECT_EQ(docs.rect("content", fallback), juce::Rectangle<float>(0, 0, 560, 420));
    EXPECT_TRUE(docs.hasRect("content"));
    // Three numbers are too few, and the whole fallback is used, not a rectangle filled up with
    // zeros.
    EXPECT_EQ(docs.rect("logo", fallback), fallback);
    EXPECT_FALSE(docs.hasRect("logo"));
    // A width and height of 0 are accepted, so a rectangle can stand for a point.
    EXPECT_EQ(docs.rect("pivot", fallback), juce::Rectangle<float>(12.5f, -3.25f, 0, 0));
    EXPECT_EQ(docs.rect("name", fallback), fallback);
    EXPECT_FALSE(docs.hasRect("name"));
    EXPECT_EQ(docs.rect("big", fallback), juce::Rectangle<float>(1, 2, 3, 4));
    EXPECT_EQ(docs.rect("absent", fallback), fallback);

    // The height 420.7 is cut to 420; rounding would have given 421.
    EXPECT_EQ(docs.designSize({0, 0}), std::make_pair(560, 420));
}

TEST(LayoutDocuments, KnobRangeNeedsBothEndsAndNeverRunsBackwards)
{
    const std::pair<float, float> fallback(-1.0f, 2.0f);
    {
        kw::LayoutDocuments docs;
        add(docs, R"({"knob": {"startDegrees": 90, "endDegrees": 45}})");
        const auto range = docs.knobRange(fallback);
        EXPECT_FLOAT_EQ(range.first, 90.0f * 0.017453292f);
        // The end of 45 lies before the start of 90, so it is raised to the start and the range
        // becomes empty instead of running backwards.
        EXPECT_EQ(range.second, range.first);
    }
    {
        kw::LayoutDocuments docs;
        add(docs, R"({"knob": {"startDegrees": 90}})");
        // With one end missing the fallback is used for both, and the 90 that is there is dropped.
        // The design size below treats a lone width in the same way.
        EXPECT_EQ(docs.knobRange(fallback), fallback);
    }
    {
        kw::LayoutDocuments docs;
        add(docs, R"({"design": {"width": 560}})");
        EXPECT_EQ(docs.designSize({3, 4}), std::make_pair(3, 4));
    }
}

TEST(LayoutDocuments, NoDocumentsGiveEveryFallback)
{
    const kw::LayoutDocuments docs;
    const juce::Rectangle<float> fallback(1, 2, 3, 4);
    EXPECT_TRUE(docs.find("frames.lamp").isVoid());
    EXPECT_EQ(docs.rect("content", fallback), fallback);
    EXPECT_FALSE(docs.hasRect("content"));
    EXPECT_EQ(docs.frames("lamp", 5), 5);
    EXPECT_EQ(docs.glyphOrder("abc"), "abc");
    // A fallback range is already in radians and comes back without the conversion from degrees.
    EXPECT_EQ(docs.knobRange({1.0f, 2.0f}), std::make_pair(1.0f, 2.0f));
    EXPECT_EQ(docs.designSize({3, 4}), std::make_pair(3, 4));
}

TEST(Rounding, NearestWithHalvesToEven)
{
    struct Row
    {
        double in;
        int out;
    };
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. Values outside the int range
    // stop at its ends. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int.
    const Row rows[] = {{0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {-0.5, 0},
                        {-1.5, -2},
                        {-2.5, -2},
                        {2.4999, 2},
                        {2.5001, 3},
                        {-2.6, -3},
                        {7.0, 7},
                        {0.0, 0},
                        {1e300, 2147483647},
                        {-1e300, -2147483647 - 1}};
    for (const auto& row : rows)
        EXPECT_EQ(kw::roundHalfEven(row.in), row.out) << row.in;

    EXPECT_EQ(kw::roundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    // Position and size are rounded separately. Rounding the edges instead would put the right
    // edge at 10.5 + 0.5 = 11 and give a width of 1, not 0.
    EXPECT_EQ(kw::roundHalfEven(juce::Rectangle<float>(10.5f, 11.5f, 0.5f, 419.5f)),
              juce::Rectangle<int>(10, 12, 0, 420));
}
} // namespace
