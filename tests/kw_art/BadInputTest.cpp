/*
 * Feeds broken documents, undecodable images and impossible sizes to the art library and checks
 * that it falls back instead of failing. The document test lays one odd text over a well-formed
 * shared one, reads five values through read() and compares them with the shared readings as
 * altered by that row. The resource test fills a table with bad entries, builds a store from it
 * and asks the layers to draw. The glyph test checks that text still appears in the font when a
 * sheet cannot be used, and that degenerate areas leave the canvas untouched.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtSet.h"
#include "kw/art/ArtStore.h"
#include "kw/art/GlyphText.h"
#include "kw/art/LayoutDocuments.h"
#include "kw/art/ResourceName.h"
#include "tests/kw_art/ArtTestSupport.h"

#include <functional>
#include <limits>
#include <string>

using namespace kwart;

namespace
{
// These values differ from the fallbacks below and from the 99 that read() passes, so a lamp of 3
// means the shared document answered and 99 means no document did.
const std::string base = R"({"frames": {"lamp": 3}, "glyphs": {"order": "0123"},
    "knob": {"startDegrees": -90, "endDegrees": 90}, "design": {"width": 560, "height": 420},
    "layout": {"content": [0, 0, 560, 420]}})";

const juce::Rectangle<float> fallbackRect(1, 2, 3, 4);
const std::pair<float, float> fallbackRange(-7.0f, 7.0f);
const std::pair<int, int> fallbackSize(11, 12);

std::string nested(int depth)
{
    // A depth of 2 gives {"a": [[]]}. None of the readings looks at the member a, so a row built
    // on this shows that parsing copes and that the shared values stay in force.
    return "{\"a\": " + std::string((size_t) depth, '[') + std::string((size_t) depth, ']') + "}";
}

// What the readers give after the shared document and then one more.
struct Readings
{
    int lamp;
    juce::String order;
    juce::Rectangle<float> content;
    std::pair<float, float> knob;
    std::pair<int, int> design;
};

Readings read(const kw::LayoutDocuments& docs)
{
    // The values fill Readings by position, so their order has to follow the order of its members.
    return {docs.frames("lamp", 99), docs.glyphOrder("fallback"), docs.rect("content", fallbackRect),
            docs.knobRange(fallbackRange), docs.designSize(fallbackSize)};
}

TEST(BadInput, LayoutDocumentsFallBack)
{
    kw::LayoutDocuments baseOnly;
    baseOnly.addDocument(base.data(), (int) base.size());
    // A second document that is refused must leave exactly these readings behind.
    const auto unchanged = read(baseOnly);
    // Radians in one degree, for the row whose end angle is true and so counts as 1 degree.
    const float deg = 0.017453292f;

    struct Row
    {
        const char* what;
        std::string bytes;
        std::function<void(Readings&)> change; // how the readings differ from the shared ones
    };
    const auto same = [](Readings&) {};
    // The NUL row states its length because a string made from the bare literal would end at the
    // NUL: 23 bytes of JSON, the NUL and 7 bytes of garbage make 31. Its lamp of 5 shows that
    // reading stops at the NUL. The rows with non-UTF-8 bytes and a cut sequence also hold a
    // complete lamp of 5, yet expect no change, so such a document is refused whole.
    const Row rows[] = {
        {"empty", "", same},
        {"whitespace", "  \n ", same},
        {"truncated", R"({"frames": {"lamp": 5)", same},
        {"garbage", "\x01\x02 not json", same},
        {"array at the top", "[1, 2, 3]", same},
        {"number at the top", "42", same},
        {"string at the top", "\"frames\"", same},
        {"null at the top", "null", same},
        {"NaN literal", R"({"frames": {"lamp": NaN}})", same},
        // The framework's parser lets a trailing comma pass.
        {"trailing comma", R"({"frames": {"lamp": 5,}})", [](Readings& r) { r.lamp = 5; }},
        {"unquoted key", R"({frames: {"lamp": 5}})", same},
        {"non-UTF-8 bytes", "{\"frames\": {\"lamp\": 5}, \"x\": \"\xff\xfe\xc3\"}", same},
        {"a cut multi-byte sequence", "{\"frames\": {\"lamp\": 5}} \xe2\x82", same},
        {"an empty member name", R"({"": 1, "frames": {"lamp": 5}})", same},
        {"an empty member name in an inner object", R"({"frames": {"": {"lamp": 5}}})", same},
        {"a member name that is an escaped NUL", R"({"\u0000abc": 1, "frames": {"lamp": 5}})", same},
        {"deep nesting", nested(100000), same},
        {"NUL inside", std::string("{\"frames\": {\"lamp\": 5}}\0garbage", 31),
         [](Readings& r) { r.lamp = 5; }},
        {"nesting that is fine", nested(50), same},
        {"wrong types everywhere",
         R"({"frames": "lamp", "glyphs": {"order": {"a": 1}}, "knob": {"startDegrees": [1], "endDegrees": {}},
             "design": "big", "layout": {"content": "0, 0, 10, 10"}})",
         [=](Readings& r)
         {
             // An order that is no text falls back; arrays and objects count as 0 degrees.
             r.order = "fallback";
             // The later document does have a layout.content, so the search ends there and its
             // wrong type gives the caller's fallback, not the shared rectangle. The strings at
             // frames and design have no members, so frames.lamp and design.width are still found
             // in the shared document.
             r.content = fallbackRect;
             r.knob = {0.0f, 0.0f};
         }},
        {"a three-number rectangle", R"({"layout": {"content": [5, 6, 7]}})",
         [](Readings& r) { r.content = fallbackRect; }},
        {"strings inside the rectangle", R"({"layout": {"content": ["5", "6", "x", 8]}})",
         [](Readings& r) {
             // Numeric strings convert and "x" counts as 0, so four elements are enough for a
             // rectangle whatever text they hold.
             r.content = {5, 6, 0, 8};
         }},
        {"huge numbers", R"({"frames": {"lamp": 1e300}, "design": {"width": 1e300, "height": -1e300},
             "knob": {"startDegrees": 1e300, "endDegrees": 1e300}, "layout": {"content": [1e300, 0, 1, 1]}})",
         [](Readings& r)
         {
             // Values beyond the int range stop at its ends, so 1e300 becomes 2147483647 and does
             // not wrap.
             r.lamp = std::numeric_limits<int>::max();
             r.design = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
             // 1e300 degrees does not fit a float, and the pair falls back as one. The rectangle
             // below does the same when a single coordinate is too large.
             r.knob = fallbackRange;
             r.content = fallbackRect;
         }},
        {"huge integers",
         R"({"frames": {"lamp": 99999999999}, "design": {"width": 12345678901234, "height": 5}})",
         [](Readings& r)
         {
             r.lamp = std::numeric_limits<int>::max();
             // Each side is converted alone: the width stops at the int maximum while the height
             // keeps its 5.
             r.design = {std::numeric_limits<int>::max(), 5};
         }},
        {"infinite degrees", R"({"knob": {"startDegrees": -1e999, "endDegrees": 1e999}})",
         [](Readings& r) { r.knob = fallbackRange; }},
        {"negative frames", R"({"frames": {"lamp": -1e300}})", [](Readings& r) { r.lamp = 1; }},
        {"booleans", R"({"frames": {"lamp": true}, "knob": {"startDegrees": false, "endDegrees": true}})",
         [=](Readings& r)
         {
             r.lamp = 1;
             r.knob = {0.0f, deg};
         }},
        {"nulls", R"({"frames": null, "glyphs": {"order": null}, "knob": null, "design": {"width": null},
             "layout": {"content": null}})",
         same},
    };

    for (const auto& row : rows)
    {
        kw::LayoutDocuments docs;
        // The shared document goes in first because later documents take precedence. The row's
        // bytes are passed with their own size, so an embedded NUL reaches the parser.
        docs.addDocument(base.data(), (int) base.size());
        docs.addDocument(row.bytes.data(), (int) row.bytes.size());

        // Starting from a copy of the shared readings, a row needs to state only what it changes.
        auto expected = unchanged;
        row.change(expected);
        const auto got = read(docs);
        EXPECT_EQ(got.lamp, expected.lamp) << row.what;
        EXPECT_EQ(got.order, expected.order) << row.what;
        EXPECT_EQ(got.content, expected.content) << row.what;
        // Pairs of floats are compared exactly, which also makes a NaN in either end fail the
        // test.
        EXPECT_EQ(got.knob, expected.knob) << row.what;
        EXPECT_EQ(got.design, expected.design) << row.what;
    }

    // Null data and sizes of 0 or less add nothing.
    kw::LayoutDocuments docs;
    docs.addDocument(nullptr, 10);
    docs.addDocument(base.data(), 0);
    docs.addDocument(base.data(), -1);
    // The base text has a lamp of 3, so getting 99 back shows that the sizes 0 and -1 kept it out.
    EXPECT_EQ(docs.frames("lamp", 99), 99);
}

TEST(BadInput, ResourceTablesFallBack)
{
    const juce::Colour red(0xffff0000);
    auto goodPng = pngBytes(solid(8, 8, red));
    auto truncatedPng = goodPng;
    // Shrinking the block keeps its first half, so the data starts as a proper PNG and then breaks
    // off.
    truncatedPng.setSize(goodPng.getSize() / 2);
    auto corruptPng = goodPng;
    // The first 20 bytes stay as they were, among them the 8-byte PNG signature, so the data still
    // announces itself as a PNG. The filler depends only on the index, which makes each run
    // corrupt the image in the same way.
    for (size_t i = 20; i < corruptPng.getSize(); ++i)
        corruptPng[i] = (char) (i * 37);

    ArtTable table;
    // The first names have nothing in front of the underscore, and the store only has to get past
    // them. Two names are split into adjacent literals because a hex escape takes in the hex
    // digits that follow, and the 1 of 1x would become part of it.
    table.add("", goodPng)
        .add("_", goodPng)
        .add("_png", goodPng)
        .add("_2x_png", goodPng)
        .add("\xff\xfe"
             "1x_png",
             goodPng) // not UTF-8
        .add("caf\xc3\xa9"
             "1x_png",
             goodPng) // UTF-8, not ASCII: a layer like any other
        .add("noise1x_png", juce::MemoryBlock("\x89PNG\r\n\x1a\n garbage", 17))
        .add("truncated1x_png", truncatedPng)
        .add("corrupt1x_png", corruptPng)
        .add("text1x_png", juce::MemoryBlock("hello", 5))
        .add("thin1x_png", pngBytes(solid(2, 4, red)))
        .add("art_json", juce::MemoryBlock("{\"frames\": {\"lamp\": 4", 21))
        .add("common_json", juce::MemoryBlock("\xff\xff\xff", 3))
        .missing("absent1x_png");

    kw::ArtStore store(table.source());
    // The cut-off art_json mentions a lamp of 4, but neither document parses, so the fallback 9
    // comes back.
    EXPECT_EQ(store.documents.frames("lamp", 9), 9);
    EXPECT_NE(store.layer(juce::String::fromUTF8("caf\xc3\xa9")), nullptr);
    EXPECT_EQ(store.layer("absent"), nullptr);

    auto out = canvas(20, 20);
    juce::Graphics g(out);
    for (const char* name : {"noise", "truncated", "corrupt", "text"})
    {
        auto* layer = store.layer(name);
        // A layer exists as soon as its resource has bytes. That they are no image shows only when
        // a picture is asked for, unlike "absent", whose lookup gives null and which gets no
        // layer.
        ASSERT_NE(layer, nullptr) << name;
        for (float scale : {0.0f, 1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        {
            EXPECT_FALSE(layer->image(scale).isValid()) << name;
            EXPECT_FALSE(layer->draw(g, {0, 0, 20, 20}, scale, juce::RectanglePlacement::stretchToFit))
                << name;
            EXPECT_FALSE(layer->drawFrame(g, {0, 0, 20, 20}, scale, 1, 3)) << name;
            EXPECT_FALSE(layer->drawRotated(g, {0, 0, 20, 20}, scale, 1.0f)) << name;
        }
    }

    // A strip narrower than its frame count has no frames to show.
    auto* thin = store.layer("thin");
    ASSERT_NE(thin, nullptr);
    // The strip is 2 pixels wide, so 3 frames would get 2 / 3 = 0 whole pixels each.
    EXPECT_FALSE(thin->drawFrame(g, {0, 0, 20, 20}, 1.0f, 0, 3));
    EXPECT_FALSE(thin->drawFrame(g, {0, 0, 20, 20}, 1.0f, 0, std::numeric_limits<int>::max()));
    // With 2 frames each is 1 pixel wide, and then even an index far below 0 still draws.
    EXPECT_TRUE(thin->drawFrame(g, {0, 0, 20, 20}, 1.0f, std::numeric_limits<int>::min(), 2));

    // Areas that are not numbers draw nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(thin->draw(g, {0, 0, nan, 20}, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE(thin->drawFrame(g, {0, 0, 20, nan}, 1.0f, 0, 1));
    EXPECT_FALSE(thin->drawRotated(g, {0, 0, nan, nan}, 1.0f, 0.0f));
}

TEST(BadInput, GlyphSheetsThatCannotServeFallBackToTheFont)
{
    const juce::Colour ink(0xff30e060), black(0xff000000);
    struct Row
    {
        const char* what;
        juce::MemoryBlock glyphs;
        std::string order;
    };
    // The first sheet has 20 pixels for 41 characters, which is less than one pixel per cell.
    const Row rows[] = {
        {"narrower than the order", pngBytes(solid(20, 10, juce::Colours::red)),
         "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"a sheet that does not decode", juce::MemoryBlock("nope", 4), "0123"},
        {"an empty order", pngBytes(solid(20, 10, juce::Colours::red)), ""},
    };

    for (const auto& row : rows)
    {
        ArtTable table;
        table.add("glyphs1x_png", row.glyphs)
            .text("art_json", "{\"glyphs\": {\"order\": \"" + row.order + "\"}}");
        kw::ArtStore store(table.source());
        kw::ArtSet art;
        art.fill(store);
        // The layer is there in each row, so the fallback is caused by the sheet or its order and
        // not by a missing resource.
        ASSERT_NE(art.glyphs, nullptr) << row.what;

        auto out = canvas(100, 30);
        juce::Graphics g(out);
        // The font path returns the width of the area, here 100, where one cell of a sheet would
        // give its own width.
        EXPECT_FLOAT_EQ(
            kw::drawGlyphText(g, art, "0", {0, 0, 100, 30}, juce::Justification::centred, 1.0f, ink), 100.0f)
            << row.what;
        const auto drawn = inkBounds(out, black);
        EXPECT_FALSE(drawn.isEmpty()) << row.what;
        EXPECT_TRUE(drawn.getCentreX() > 40 && drawn.getCentreX() < 60) << row.what;
    }

    // Degenerate areas on either path draw nothing and do not fail.
    ArtTable table;
    // This sheet can serve: 40 pixels over 4 characters give cells of 10. So art takes the sheet
    // path below and noArt the font path.
    table.png("glyphs1x_png", solid(40, 10, juce::Colours::red))
        .text("art_json", R"({"glyphs": {"order": "0123"}})");
    kw::ArtStore store(table.source());
    kw::ArtSet art;
    art.fill(store);
    const kw::ArtSet noArt;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const kw::ArtSet* set : std::initializer_list<const kw::ArtSet*>{&art, &noArt})
        for (const juce::Rectangle<float> area :
             {juce::Rectangle<float>(0, 0, 0, 0), juce::Rectangle<float>(0, 0, 50, -4),
              juce::Rectangle<float>(nan, nan, nan, nan)})
        {
            auto out = canvas(60, 20);
            juce::Graphics g(out);
            kw::drawGlyphText(g, *set, "0123", area, juce::Justification::left, 1.0f, ink);
            EXPECT_TRUE(allPixels(out, black));
        }
}
} // namespace
