/*
 * Draws text from glyph sheets onto small canvases and reads the pixels back to see which cell
 * landed where. Each cell of a test sheet has a flat colour of its own, so a colour found on the
 * canvas names the cell it came from. GlyphArt carries a sheet and its character order through
 * table, store and art set, and cellOf() gives the cell expected for a character. Further tests
 * cover the font that steps in when there is no sheet, and the plain and bold fonts themselves.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtSet.h"
#include "kw/art/GlyphText.h"
#include "kw/look/Fonts.h"
#include "tests/kw_art/ArtTestSupport.h"

using namespace kwart;

namespace
{
// A character's position here is its cell number in the sheet: '0' is 0, '+' is 12, '%' is 13, the
// space is 14 and 'A' is 15, with 41 cells in all.
const juce::String sharedOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const juce::Colour black(0xff000000), white(0xffffffff);

// Cell i of a sheet is one flat colour of its own.
juce::Colour cellColour(int i)
{
    // For the 41 cells red runs from 40 to 240 and green from 250 down to 50, so nothing overflows
    // a byte and no cell is black like the canvas. Blue alternates between 200 and 60 to set
    // neighbours well apart.
    return juce::Colour((juce::uint8)(40 + i * 5), (juce::uint8)(250 - i * 5),
                        (juce::uint8)(i % 2 ? 60 : 200));
}

juce::Image sheet(int cells, int cellWidth, int cellHeight)
{
    // The image is not cleared on creation because the loop below paints every pixel of it.
    juce::Image image(juce::Image::ARGB, cells * cellWidth, cellHeight, false);
    for (int i = 0; i < cells; ++i)
        image.clear({i * cellWidth, 0, cellWidth, cellHeight}, cellColour(i));
    return image;
}

// An art set over a glyph sheet and an optional plug-in document.
struct GlyphArt
{
    GlyphArt(const juce::Image& glyphs, const std::string& document = {})
    {
        // The shared order goes in as common_json, and a document given by the test goes in as
        // art_json, whose values win.
        table.png("glyphs1x_png", glyphs)
            .text("common_json", "{\"glyphs\": {\"order\": \"" + sharedOrder.toStdString() + "\"}}");
        if (!document.empty())
            table.text("art_json", document);
        // The store is built from the finished table, so each resource has to be added before this
        // point. That is why it is held by pointer and not made with the members.
        store = std::make_unique<kw::ArtStore>(table.source());
        art.fill(*store);
    }

    // Members are destroyed in reverse order, so the art set goes before the store and the store
    // before the table they were filled from.
    ArtTable table;
    std::unique_ptr<kw::ArtStore> store;
    kw::ArtSet art;
};

int cellOf(juce::juce_wchar c)
{
    // Gives -1 for a character outside the order, and lower-case letters are outside it.
    return sharedOrder.indexOfChar(c);
}

TEST(GlyphText, DrawsOneCellPerCharacterAndReturnsTheWidth)
{
    GlyphArt glyphs(sheet(41, 10, 16));
    auto out = canvas(80, 16);
    juce::Graphics g(out);

    const float width =
        kw::drawGlyphText(g, glyphs.art, "12.5%", {0, 0, 80, 16}, juce::Justification::left, 1.0f, white);
    // Cells of 10 x 16 in an area 16 high keep their size, so five characters take 5 * 10 = 50.
    EXPECT_FLOAT_EQ(width, 50.0f);

    const char* text = "12.5%";
    for (int k = 0; k < 5; ++k)
    {
        const auto expected = cellColour(cellOf(text[k]));
        // Two points near opposite sides of the cell show that it fills its place: for k = 2, the
        // '.', they are x = 21 and x = 28, both in the colour of cell 10.
        EXPECT_EQ(out.getPixelAt(k * 10 + 1, 8), expected) << k;
        EXPECT_EQ(out.getPixelAt(k * 10 + 8, 1), expected) << k;
    }
    EXPECT_EQ(out.getPixelAt(55, 8), black);
}

TEST(GlyphText, AdvanceFollowsTheAreaHeightAndTheCellAspect)
{
    GlyphArt glyphs(sheet(41, 10, 16));
    auto out = canvas(100, 30);
    juce::Graphics g(out);

    // 20 high with 10 x 16 cells: 12.5 per character.
    const float width =
        kw::drawGlyphText(g, glyphs.art, "0000", {0, 5, 100, 20}, juce::Justification::left, 1.0f, white);
    EXPECT_FLOAT_EQ(width, 50.0f);
    // The exact 50 pixels also show that the 12.5 is not rounded per character, which would give
    // 48 or 52.
    EXPECT_EQ(inkBounds(out, black), juce::Rectangle<int>(0, 5, 50, 20));
}

TEST(GlyphText, LowerCaseDrawsTheCapitalsAndMissingCharactersLeaveBlankCells)
{
    GlyphArt glyphs(sheet(41, 10, 16));

    auto lower = canvas(60, 16);
    auto upper = canvas(60, 16);
    {
        juce::Graphics g(lower);
        kw::drawGlyphText(g, glyphs.art, "gain", {0, 0, 60, 16}, juce::Justification::left, 1.0f, white);
    }
    {
        juce::Graphics g(upper);
        kw::drawGlyphText(g, glyphs.art, "GAIN", {0, 0, 60, 16}, juce::Justification::left, 1.0f, white);
    }
    EXPECT_TRUE(sameImage(lower, upper));
    // Two blank canvases would match as well, so one pixel is checked against the colour of cell
    // 21, the 'G'.
    EXPECT_EQ(lower.getPixelAt(5, 8), cellColour(cellOf('G')));

    auto out = canvas(60, 16);
    juce::Graphics g(out);
    // A comma and an e-acute (whose capital is not in the order either) draw nothing but take their cell.
    const float width = kw::drawGlyphText(g, glyphs.art,
                                          juce::String::fromUTF8("1,\xc3\xa9"
                                                                 "2"),
                                          {0, 0, 60, 16}, juce::Justification::left, 1.0f, white);
    // The e-acute is two bytes but one character, so the text counts 4 cells and not 5.
    EXPECT_FLOAT_EQ(width, 40.0f);
    EXPECT_EQ(out.getPixelAt(5, 8), cellColour(cellOf('1')));
    EXPECT_EQ(out.getPixelAt(15, 8), black);
    EXPECT_EQ(out.getPixelAt(25, 8), black);
    EXPECT_EQ(out.getPixelAt(35, 8), cellColour(cellOf('2')));
}

TEST(GlyphText, HorizontalJustification)
{
    GlyphArt glyphs(sheet(41, 10, 16));
    struct Row
    {
        juce::Justification justification;
        juce::Rectangle<float> area;
        int firstCellX;
    };
    // "123" is 30 wide and the first area runs from 10 to 70, which puts the first cell at 10 for
    // left, 70 - 30 = 40 for right and 10 + 30 / 2 = 25 for centred. Top and bottom make no
    // difference, since the cells are as high as the area.
    const Row rows[] = {
        {juce::Justification::left, {10, 0, 60, 16}, 10},
        {juce::Justification::bottomLeft, {10, 0, 60, 16}, 10},
        {juce::Justification::right, {10, 0, 60, 16}, 40},
        {juce::Justification::centred, {10, 0, 60, 16}, 25},
        {juce::Justification::centredTop, {10, 0, 60, 16}, 25},
        // Wider than the area: it runs past the left edge, unclipped.
        {juce::Justification::centredRight, {50, 0, 20, 16}, 40},
    };

    for (const auto& row : rows)
    {
        auto out = canvas(100, 16);
        juce::Graphics g(out);
        EXPECT_FLOAT_EQ(kw::drawGlyphText(g, glyphs.art, "123", row.area, row.justification, 1.0f, white),
                        30.0f);
        EXPECT_EQ(inkBounds(out, black), juce::Rectangle<int>(row.firstCellX, 0, 30, 16))
            << row.justification.getFlags();
        EXPECT_EQ(out.getPixelAt(row.firstCellX + 5, 8), cellColour(cellOf('1')));
    }
}

TEST(GlyphText, OrderAndSheetMustAgree)
{
    // Without any order the short default applies: 14 cells.
    {
        ArtTable table;
        // GlyphArt would add the shared order, so the table is built by hand with no document at
        // all.
        table.png("glyphs1x_png", sheet(14, 10, 16));
        kw::ArtStore store(table.source());
        kw::ArtSet art;
        art.fill(store);
        auto out = canvas(40, 16);
        juce::Graphics g(out);
        EXPECT_FLOAT_EQ(
            kw::drawGlyphText(g, art, "+ 9", {0, 0, 40, 16}, juce::Justification::left, 1.0f, white), 30.0f);
        EXPECT_EQ(out.getPixelAt(5, 8), cellColour(12));
        // In the short default the space sits in cell 13, where the shared order has '%', and its
        // cell is painted like any other.
        EXPECT_EQ(out.getPixelAt(15, 8), cellColour(13));
        EXPECT_EQ(out.getPixelAt(25, 8), cellColour(9));
    }
    // An order one short of the sheet still gives 10-pixel cells (410 / 40), and every
    // glyph after the gap comes from the wrong cell.
    {
        auto shortOrder = sharedOrder.replace("%", "");
        GlyphArt glyphs(sheet(41, 10, 16), "{\"glyphs\": {\"order\": \"" + shortOrder.toStdString() + "\"}}");
        auto out = canvas(40, 16);
        juce::Graphics g(out);
        kw::drawGlyphText(g, glyphs.art, "+A", {0, 0, 40, 16}, juce::Justification::left, 1.0f, white);
        EXPECT_EQ(out.getPixelAt(5, 8), cellColour(cellOf('+')));
        // Without the '%' the 'A' moves from position 15 to 14, which in the sheet is the cell of
        // the space. The '+' at 12 lies before the gap and is not affected.
        EXPECT_EQ(out.getPixelAt(15, 8), cellColour(cellOf('A') - 1));
    }
}

TEST(GlyphText, EmptyTextDrawsNothing)
{
    GlyphArt glyphs(sheet(41, 10, 16));
    auto out = canvas(40, 16);
    juce::Graphics g(out);
    // Empty text gives back the width of the area, not 0. The 37 is no multiple of the 10-pixel
    // cell, so it cannot be a count of cells.
    EXPECT_FLOAT_EQ(
        kw::drawGlyphText(g, glyphs.art, {}, {0, 0, 37, 16}, juce::Justification::left, 1.0f, white), 37.0f);
    EXPECT_TRUE(allPixels(out, black));
}

TEST(GlyphText, WithoutASheetTheFontDrawsInTheFallbackColour)
{
    const kw::ArtSet noArt;
    const juce::Colour ink(0xff30e060);
    struct Row
    {
        juce::Justification justification;
        bool right, bottom;
    };
    const Row rows[] = {{juce::Justification::topLeft, false, false},
                        {juce::Justification::bottomRight, true, true},
                        {juce::Justification::centredRight, true, false}};

    for (const auto& row : rows)
    {
        // A tall area, so that vertical justification shows: the font is as high as the area.
        auto out = canvas(200, 60);
        juce::Graphics g(out);
        const juce::Rectangle<float> area(20, 10, 160, 40);
        EXPECT_FLOAT_EQ(kw::drawGlyphText(g, noArt, "88", area, row.justification, 1.0f, ink), 160.0f);

        const auto ink_ = inkBounds(out, black);
        ASSERT_FALSE(ink_.isEmpty());
        // One pixel of margin leaves room for the soft edges of the glyphs. The area's middle is x
        // = 100, which the checks below use to tell left from right.
        EXPECT_TRUE(area.toNearestInt().expanded(1).contains(ink_)) << ink_.toString();
        if (row.right)
            EXPECT_GT(ink_.getX(), 100);
        else
            EXPECT_LT(ink_.getRight(), 100);
        // Glyphs as tall as most of the area.
        EXPECT_GT(ink_.getHeight(), 20);

        // Edge pixels are blended with the black background, so the search is for one pixel that
        // has the full, unmixed colour.
        bool sawInk = false;
        for (int y = 0; y < 60 && !sawInk; ++y)
            for (int x = 0; x < 200 && !sawInk; ++x)
                sawInk = out.getPixelAt(x, y) == ink;
        EXPECT_TRUE(sawInk);
    }
}

TEST(Fonts, PlainAndBold)
{
    const auto plain = kw::plainFont(17.0f);
    const auto bold = kw::boldFont(17.0f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 17.0f);
    EXPECT_FLOAT_EQ(bold.getHeight(), 17.0f);
    EXPECT_FALSE(plain.isBold());
    EXPECT_TRUE(bold.isBold());
    EXPECT_EQ(bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ(plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // Bold is another style of the same typeface, not a different family.
    EXPECT_EQ(bold.getTypefaceName(), plain.getTypefaceName());
}
} // namespace
