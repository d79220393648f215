/*
 * Checks how a layer picks, decodes and draws one image out of up to three densities. A fixture
 * encodes solid or striped images to PNG, keeps the bytes and points the layer's slots at them, so
 * a request runs from raw bytes through decoding to pixels. The drawing tests paint onto a black
 * canvas and read single pixels back, which means colour tells which image or frame was used.
 * Refused requests are checked by their false result, and in several tests by a canvas that stays
 * black.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtLayer.h"
#include "tests/kw_art/ArtTestSupport.h"

#include <cmath>
#include <map>

using namespace kwart;

namespace
{
const juce::Colour red(0xffff0000), green(0xff00ff00), blue(0xff0000ff), black(0xff000000);

// A layer over images whose bytes the fixture keeps alive.
class LayerFixture
{
public:
    // density (1..3) -> image
    explicit LayerFixture(const std::map<int, juce::Image>& images)
    {
        // Goes through a PNG encoding because the slots take encoded bytes, not images, so the
        // decoder is part of what is tested.
        for (const auto& [density, image] : images)
            set(density, pngBytes(image));
    }

    // Puts encoded bytes in the slot of a density, where density 1 is slots[0] and density 3 is
    // slots[2]. Calling it again for the same density replaces the bytes, points the slot at them
    // anew and drops the image decoded from the old ones. A density outside 1 to 3 has no slot.
    void set(int density, const juce::MemoryBlock& bytes)
    {
        auto& block = blocks[density];
        block = bytes;
        auto& slot = layer.slots[(size_t) (density - 1)];
        slot.data = block.getData();
        slot.size = (int) block.getSize();
        slot.image = {};
        // Only ever raised: setting density 1 after density 3 leaves it at 3.
        layer.maxDensity = juce::jmax(layer.maxDensity, density);
    }

    kw::ArtLayer layer;

private:
    // Owns the memory the slots point into. Map nodes do not move when another density is added,
    // so pointers handed out earlier stay valid for the life of the fixture.
    std::map<int, juce::MemoryBlock> blocks;
};

// Each density a different size and colour, so the choice is visible in both.
const std::map<int, juce::Image> allDensities = {
    {1, solid(10, 10, red)}, {2, solid(20, 20, green)}, {3, solid(30, 30, blue)}};

// The rows expect the smallest density present that is not below the pixel scale, or the largest
// one when none reaches it. With {1, 3}, a scale of 1.5 gives 3; with {1, 2}, a scale of 3 gives
// 2. A hair above a density still counts as that density: 2.0005 gives 2, while 2.5 gives 3. Zero
// and negative scales fall to the smallest present.
TEST(ArtLayer, DensityChoice)
{
    struct Row
    {
        std::vector<int> densities;
        float pixelScale;
        int chosen;
    };
    const Row rows[] = {
        {{1, 2, 3}, 1.0f, 1},  {{1, 2, 3}, 1.25f, 2}, {{1, 2, 3}, 2.0f, 2}, {{1, 2, 3}, 2.0005f, 2},
        {{1, 2, 3}, 2.5f, 3},  {{1, 2, 3}, 4.0f, 3},  {{1, 2, 3}, 0.5f, 1}, {{1, 2, 3}, 0.0f, 1},
        {{1, 2, 3}, -3.0f, 1}, {{1, 2, 3}, 1.5f, 2},  {{1, 2, 3}, 3.0f, 3}, {{1, 3}, 1.5f, 3},
        {{1, 3}, 1.0f, 1},     {{1, 3}, 2.0f, 3},     {{1, 2}, 3.0f, 2},    {{2}, 0.5f, 2},
        {{2}, 1.0f, 2},        {{2}, 2.0f, 2},        {{2}, 3.0f, 2},       {{2}, 4.0f, 2},
        {{1}, 3.0f, 1},        {{3}, 1.0f, 3},
    };

    for (const auto& row : rows)
    {
        std::map<int, juce::Image> images;
        for (int d : row.densities)
            images[d] = allDensities.at(d);
        // A new fixture for each row, so no image decoded for an earlier scale is left in a slot.
        LayerFixture fixture(images);

        const auto& image = fixture.layer.image(row.pixelScale);
        ASSERT_TRUE(image.isValid()) << row.pixelScale;
        // The images are 10, 20 and 30 pixels wide, so the width names the density: scale 1.25
        // chooses 2 and must give 20.
        EXPECT_EQ(image.getWidth(), 10 * row.chosen) << "scale " << row.pixelScale;

        // And it is what gets drawn.
        auto out = canvas(8, 8);
        juce::Graphics g(out);
        ASSERT_TRUE(
            fixture.layer.draw(g, {0, 0, 8, 8}, row.pixelScale, juce::RectanglePlacement::stretchToFit));
        const juce::Colour expected = row.chosen == 1 ? red : row.chosen == 2 ? green : blue;
        EXPECT_EQ(out.getPixelAt(4, 4), expected) << "scale " << row.pixelScale;
    }
}

TEST(ArtLayer, DecodesOnceAndKeepsTheImage)
{
    LayerFixture fixture(allDensities);
    // Scale 2 selects density 2, which lives in slots[1].
    const auto& first = fixture.layer.image(2.0f);
    EXPECT_TRUE(fixture.layer.slots[1].image.isValid());
    EXPECT_FALSE(fixture.layer.slots[0].image.isValid()); // only what is drawn is decoded
    EXPECT_FALSE(fixture.layer.slots[2].image.isValid());
    const auto& second = fixture.layer.image(2.0f);
    EXPECT_EQ(&first, &second);
    // The same Image object could have been decoded anew in place; unchanged pixel data shows that
    // it was not.
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
}

// A layer with no bytes in its slots must refuse every way of drawing and leave the canvas as it
// was.
TEST(ArtLayer, EmptyLayerDrawsNothing)
{
    kw::ArtLayer layer;
    auto out = canvas(8, 8);
    juce::Graphics g(out);
    EXPECT_FALSE(layer.image(1.0f).isValid());
    EXPECT_FALSE(layer.draw(g, {0, 0, 8, 8}, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE(layer.drawFrame(g, {0, 0, 8, 8}, 1.0f, 0, 1));
    EXPECT_FALSE(layer.drawRotated(g, {0, 0, 8, 8}, 1.0f, 0.0f));
    EXPECT_TRUE(allPixels(out, black));
}

TEST(ArtLayer, DrawHonoursThePlacementAndRefusesEmptyAreas)
{
    LayerFixture fixture({{1, solid(10, 10, red)}});
    auto out = canvas(40, 20);
    juce::Graphics g(out);
    // The 10 x 10 image grows to 20 x 20, the most that fits the height of 20, and covers x from
    // 10 to 29. Columns 5 and 35 therefore stay background.
    ASSERT_TRUE(fixture.layer.draw(g, {0, 0, 40, 20}, 1.0f, juce::RectanglePlacement::centred));
    EXPECT_EQ(out.getPixelAt(20, 10), red);
    EXPECT_EQ(out.getPixelAt(5, 10), black); // a square kept square in the middle
    EXPECT_EQ(out.getPixelAt(35, 10), black);

    EXPECT_FALSE(fixture.layer.draw(g, {0, 0, 0, 20}, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE(fixture.layer.draw(g, {0, 0, 20, -1}, 1.0f, juce::RectanglePlacement::stretchToFit));
}

TEST(ArtLayer, DrawFrameCutsTheStripAndClampsTheIndex)
{
    LayerFixture fixture({{1, strip(10, 10, {red, green, blue})}});
    struct Row
    {
        int index;
        int count;
        bool drawn;
        juce::Colour colour;
    };
    // Indices are clamped to the strip: -3 of 3 shows frame 0 and 9 of 3 shows frame 2. A count of
    // zero or less draws nothing. With a count of 1 the 30 pixel strip fills the area one to one,
    // so the centre pixel falls in the green middle third.
    const Row rows[] = {{0, 3, true, red},
                        {1, 3, true, green},
                        {2, 3, true, blue},
                        {-3, 3, true, red},
                        {9, 3, true, blue},
                        {0, 0, false, black},
                        {0, -2, false, black},
                        // a count of 1 shows the whole strip
                        {0, 1, true, green}};

    for (const auto& row : rows)
    {
        // A new canvas for each row, so a refused draw is seen as black and not as the colour of
        // the row before.
        auto out = canvas(30, 30);
        juce::Graphics g(out);
        EXPECT_EQ(fixture.layer.drawFrame(g, {0, 0, 30, 30}, 1.0f, row.index, row.count), row.drawn)
            << row.index << " of " << row.count;
        EXPECT_EQ(out.getPixelAt(15, 15), row.colour) << row.index << " of " << row.count;
        // The corner check holds only for single frames: with the whole strip shown the corners
        // are red and blue while the centre is green.
        if (row.drawn && row.count == 3)
        {
            // The frame is stretched over the whole area, edge to edge.
            // (the framework softens the outermost pixels a little)
            EXPECT_TRUE(near(out.getPixelAt(0, 0), row.colour, 4));
            EXPECT_TRUE(near(out.getPixelAt(29, 29), row.colour, 4));
        }
    }
}

TEST(ArtLayer, StripWithLeftoverColumnsNeverShowsThem)
{
    // 100 pixels in 3 frames: frames of 33, the last column (white) is left over.
    LayerFixture fixture({{1, strip(33, 10, {red, green, blue}, 1)}});
    // Confirms the setup: 3 x 33 + 1 = 100 columns, with the last frame in columns 66 to 98 and
    // white in column 99.
    ASSERT_EQ(fixture.layer.image(1.0f).getWidth(), 100);

    auto out = canvas(99, 10);
    juce::Graphics g(out);
    // The last frame stretched three times over: every column is blue, none whitish,
    // not even the last one where the resampling reaches the frame's edge.
    ASSERT_TRUE(fixture.layer.drawFrame(g, {0, 0, 99, 10}, 1.0f, 2, 3));
    for (int x = 0; x < 99; ++x)
    {
        const auto pixel = out.getPixelAt(x, 5);
        // White would bring red and green in along with blue, so both must be exactly zero; blue
        // alone has a little room for resampling.
        EXPECT_EQ(pixel.getRed(), 0) << x;
        EXPECT_EQ(pixel.getGreen(), 0) << x;
        EXPECT_GE(pixel.getBlue(), 250) << x;
    }
}

TEST(ArtLayer, DrawRotatedScalesToTheAreaWidthAboutItsCentre)
{
    // Top half red, bottom half blue.
    auto image = solid(10, 10, blue);
    image.clear({0, 0, 10, 5}, red);
    LayerFixture fixture({{1, image}});

    {
        // A 50 x 20 area centred on (50, 50): a 50 x 50 image centred on the same point.
        auto out = canvas(100, 100);
        juce::Graphics g(out);
        // The width sets the scale: 50 / 10 = 5, so the image covers 25 to 74 on both axes
        // although the area is only 20 high. The probes at 27 and 72 lie just inside that square,
        // those at 22 and 78 just outside.
        ASSERT_TRUE(fixture.layer.drawRotated(g, {25, 40, 50, 20}, 1.0f, 0.0f));
        EXPECT_EQ(out.getPixelAt(50, 27), red); // above the area, still drawn
        EXPECT_EQ(out.getPixelAt(50, 72), blue);
        EXPECT_EQ(out.getPixelAt(27, 30), red);
        EXPECT_EQ(out.getPixelAt(72, 70), blue);
        EXPECT_EQ(out.getPixelAt(50, 22), black);
        EXPECT_EQ(out.getPixelAt(50, 78), black);
        EXPECT_EQ(out.getPixelAt(22, 50), black);
        EXPECT_EQ(out.getPixelAt(78, 50), black);
        EXPECT_EQ(inkBounds(out, black), juce::Rectangle<int>(25, 25, 50, 50));
    }
    {
        // A quarter turn clockwise moves the top (red) to the right.
        auto out = canvas(100, 100);
        juce::Graphics g(out);
        ASSERT_TRUE(fixture.layer.drawRotated(g, {25, 40, 50, 20}, 1.0f, juce::MathConstants<float>::halfPi));
        EXPECT_EQ(out.getPixelAt(70, 50), red);
        EXPECT_EQ(out.getPixelAt(30, 50), blue);
    }
    {
        auto out = canvas(10, 10);
        juce::Graphics g(out);
        // Zero height is refused as well, even though the scale comes from the width alone.
        EXPECT_FALSE(fixture.layer.drawRotated(g, {0, 0, 0, 10}, 1.0f, 0.0f));
        EXPECT_FALSE(fixture.layer.drawRotated(g, {0, 0, 10, 0}, 1.0f, 0.0f));
        EXPECT_TRUE(allPixels(out, black));
    }
}

TEST(ArtLayer, FailedDecodeIsRetriedOnTheNextRequest)
{
    LayerFixture fixture({});
    // The 16 bytes are the text without its terminator: present, but not decodable, unlike an
    // empty slot.
    fixture.set(1, juce::MemoryBlock("not a png at all", 16));
    EXPECT_FALSE(fixture.layer.image(1.0f).isValid());

    auto out = canvas(8, 8);
    juce::Graphics g(out);
    EXPECT_FALSE(fixture.layer.draw(g, {0, 0, 8, 8}, 1.0f, juce::RectanglePlacement::stretchToFit));

    // Same slot, now with good bytes: the next request decodes them.
    auto good = pngBytes(solid(4, 4, green));
    // Written directly instead of through set(), which would clear the slot's image. This way the
    // retry starts from whatever the failed decode left behind.
    auto& slot = fixture.layer.slots[0];
    // Static so that the bytes outlive the fixture whose slot points at them.
    static juce::MemoryBlock keep;
    keep = good;
    slot.data = keep.getData();
    slot.size = (int) keep.getSize();
    EXPECT_TRUE(fixture.layer.draw(g, {0, 0, 8, 8}, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_EQ(out.getPixelAt(4, 4), green);
}
} // namespace
