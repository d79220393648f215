// The painter against the framework's own drawing of the same layers: each quick way must leave what the
// plain layering leaves, within 2 levels in 255, and what it keeps must follow what it is asked to draw.

#include "kw/paint/ImageFacts.h"
#include "kw/paint/Painter.h"
#include "tests/common/PixelDifference.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

using kw::paint::ImageFacts;
using kw::paint::Painter;
using wumptest::maxDifference;

namespace
{
const juce::Colour background(0xff30405a);

// A soft blob with a clear rim at least two pixels wide, its edges half covered.
juce::Image sprite(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe0a040), 0.0f, 0.0f, juce::Colour(0xc02060f0),
                                           (float) w, (float) h, false));
    g.fillEllipse(3.0f, 3.0f, (float) w - 6.0f, (float) h - 6.0f);
    g.setColour(juce::Colours::white);
    g.fillRect(w / 3, h / 3, 2, h / 3);
    return image;
}

// Small blobs far apart in a clear image, one of them filling a tile of the painter's search exactly, so
// that its neighbours show only what sampling smears across the tile's edge.
juce::Image sparseSprite()
{
    juce::Image image(juce::Image::ARGB, 96, 64, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.fillRect(5 * ImageFacts::tileSide, 3 * ImageFacts::tileSide, ImageFacts::tileSide,
               ImageFacts::tileSide);
    g.setColour(juce::Colour(0xffd04030));
    g.fillEllipse(4.0f, 4.0f, 12.0f, 10.0f);
    g.setColour(juce::Colour(0x9040e060));
    g.fillRect(70, 44, 18, 14);
    return image;
}

// An opaque picture whose rows each have a colour of their own: red tells the row.
juce::Image rows(int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(
                x, y,
                juce::Colour((juce::uint8)(y * 5), (juce::uint8)(255 - y * 3), (juce::uint8)((x * 9) & 255)));
    return image;
}

juce::Image mask(int w, int h, int seed)
{
    juce::Image image(juce::Image::SingleChannel, w, h, true);
    juce::Random random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y,
                             juce::Colour::greyLevel(0.0f).withAlpha((juce::uint8) random.nextInt(256)));
    return image;
}

using Drawing = std::function<void(Painter&, juce::Graphics&)>;

// A face of w x h component pixels painted at a physical scale over a flat background.
juce::Image paint(Painter& painter, float physical, int w, int h, const Drawing& draw)
{
    juce::Image target(juce::Image::ARGB, juce::roundToInt((float) w * physical),
                       juce::roundToInt((float) h * physical), true);
    juce::Graphics g(target);
    g.addTransform(juce::AffineTransform::scale(physical));
    g.fillAll(background);
    draw(painter, g);
    return target;
}

// The quick way and the plain way, each with a painter of its own.
::testing::AssertionResult matchesPlainLayering(float physical, const Drawing& draw, int limit = 2)
{
    Painter quick, plain;
    plain.quick = false;
    const auto a = paint(quick, physical, 80, 60, draw);
    const auto b = paint(plain, physical, 80, 60, draw);
    juce::Point<int> where;
    const int difference = maxDifference(a, b, &where);
    if (difference <= limit)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "differs by " << difference << " at (" << where.x << ", " << where.y << ")";
}

juce::AffineTransform turned(float degrees, juce::Point<float> about)
{
    return juce::AffineTransform::rotation(juce::degreesToRadians(degrees), about.x, about.y);
}
} // namespace

TEST(Painter, LayersLookAsThePlainLayeringDrawsThem)
{
    const auto blob = sprite(40, 30);
    const auto sparse = sparseSprite();
    struct Case
    {
        const char* what;
        const juce::Image* image;
        juce::Rectangle<float> area;
        juce::AffineTransform toComponent;
        float opacity;
        float physical;
    };
    const auto grown = juce::AffineTransform::scale(1.3f, 1.2f, 30, 22);
    const auto onFace = turned(4.0f, {30, 25}).scaled(1.25f).translated(3.0f, 1.0f);
    const Case cases[] = {
        {"sparse, one to one", &sparse, {5, 7, 48, 32}, {}, 1.0f, 2.0f},
        {"sparse, one to one off the pixel grid", &sparse, {5.25f, 7.6f, 96, 64}, {}, 0.7f, 1.0f},
        {"sparse at a fractional scale", &sparse, {5, 7, 64, 43}, {}, 1.0f, 1.5f},
        {"sparse, grown at a fractional scale", &sparse, {5, 7, 48, 32}, grown, 1.0f, 1.5f},
        {"sparse, turned", &sparse, {5, 7, 48, 32}, turned(9.0f, {30, 22}), 1.0f, 2.0f},
        {"sparse, grown", &sparse, {5, 7, 48, 32}, grown, 1.0f, 2.0f},
        // The whole tile's edges land on device pixel edges: what it smears beyond them must still show.
        {"sparse, grown onto whole pixels",
         &sparse,
         {5, 7, 48, 32},
         juce::AffineTransform::scale(1.5f),
         1,
         2},
        {"turned", &blob, {10, 10, 40, 30}, turned(7.0f, {30, 25}), 1.0f, 1.0f},
        {"turned at 2x", &blob, {10, 10, 20, 15}, turned(-11.0f, {20, 17}), 1.0f, 2.0f},
        {"turned at 3x, half opaque", &blob, {10, 10, 13.333f, 10}, turned(23.0f, {16, 15}), 0.45f, 3.0f},
        {"stretched", &blob, {8, 6, 40, 30}, juce::AffineTransform::scale(1.2f, 0.9f, 28, 21), 1.0f, 2.0f},
        {"on a face scaled and moved", &blob, {10, 10, 40, 30}, onFace, 1.0f, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(matchesPlainLayering(c.physical, [&](Painter& p, juce::Graphics& g)
                                         { p.drawLayer(g, *c.image, c.area, c.toComponent, c.opacity); }))
            << c.what;
}

TEST(Painter, MaskedLayersLookAsThePlainClipDrawsThem)
{
    const auto blob = sprite(40, 30);
    const auto levels = mask(16, 12, 3);
    struct Case
    {
        const char* what;
        juce::Rectangle<float> area, maskArea;
        juce::AffineTransform toComponent;
        float physical;
    };
    const Case cases[] = {
        // One to one under a mask stretched over more than the layer: weighed here and blitted once.
        {"one to one", {10, 10, 20, 15}, {4, 6, 40, 30}, {}, 2.0f},
        {"one to one, moved",
         {10, 10, 40, 30},
         {0, 0, 64, 48},
         juce::AffineTransform::translation(3, 2),
         1.0f},
        // The mask's edge cuts through what the layer shows: the framework's way.
        {"mask edge through the layer", {10, 10, 20, 15}, {15.3f, 12.1f, 20, 15}, {}, 2.0f},
        {"fractional scale", {10, 10, 27, 20}, {4, 6, 40, 30}, {}, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(
            matchesPlainLayering(c.physical, [&](Painter& p, juce::Graphics& g)
                                 { p.drawMaskedLayer(g, blob, c.area, c.maskArea, levels, c.toComponent); }))
            << c.what;
}

TEST(Painter, ComposesTwoOpaqueImagesThroughAMaskAsTheFrameworkLayersThem)
{
    const auto from = rows(64, 48);
    auto to = rows(64, 48);
    {
        juce::Graphics g(to);
        g.setGradientFill(
            juce::ColourGradient(juce::Colours::navy, 0, 0, juce::Colours::gold, 64, 48, false));
        g.fillAll();
    }
    for (const int seed : {1, 2})
    {
        auto levels = mask(16, 12, seed);
        Painter quick, plain;
        plain.quick = false;
        const auto* a = quick.composeThroughMask(from, to, levels, 0);
        const auto* b = plain.composeThroughMask(from, to, levels, 0);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(maxDifference(*a, *b), 2) << "seed " << seed;

        // Kept while nothing changes; composed anew for a new mask version.
        EXPECT_EQ(quick.composeThroughMask(from, to, levels, 0), a);
        const auto before = a->getPixelAt(20, 20);
        levels.clear(levels.getBounds(), juce::Colours::white);
        quick.composeThroughMask(from, to, levels, 1);
        EXPECT_NE(a->getPixelAt(20, 20), before);
        EXPECT_EQ(a->getPixelAt(20, 20), to.getPixelAt(20, 20));
    }

    // Only opaque images of one size, and RGB ones for the quick way.
    Painter painter;
    const auto levels = mask(16, 12, 1);
    EXPECT_EQ(painter.composeThroughMask(from, rows(32, 48), levels, 0), nullptr);
    EXPECT_EQ(painter.composeThroughMask(from, sprite(64, 48), levels, 0), nullptr);
    EXPECT_EQ(painter.composeThroughMask(from, to.convertedToFormat(juce::Image::ARGB), levels, 0), nullptr);
}

TEST(Painter, SquashedImageShowsTheRowsTheFrameworksSquashShows)
{
    // 64 x 48 device pixels over 32 x 24 units at 2x, squashed about the line at 20 units.
    const auto picture = rows(64, 48);
    const juce::Rectangle<float> area(0, 0, 32, 24);
    constexpr float lineY = 20.0f, squash = 0.985f;
    const juce::Rectangle<int> above(0, 0, 32, 20);

    Painter painter;
    std::vector<Painter::SquashBand> bands;
    auto ours = paint(painter, 2.0f, 32, 24,
                      [&](Painter& p, juce::Graphics& g)
                      {
                          p.drawLayer(g, picture, area, {}, 1.0f);
                          bands = p.squashBands(g, above, squash, lineY, area, {});
                          p.drawSquashed(g, picture, area, {}, bands);
                      });
    // The rows a band fills need nothing drawn under them.
    const auto sparing = paint(painter, 2.0f, 32, 24,
                               [&](Painter& p, juce::Graphics& g)
                               {
                                   {
                                       juce::Graphics::ScopedSaveState state(g);
                                       for (const auto& band : bands)
                                           g.excludeClipRegion(band.filled);
                                       p.drawLayer(g, picture, area, {}, 1.0f);
                                   }
                                   p.drawSquashed(g, picture, area, {}, bands);
                               });
    EXPECT_EQ(maxDifference(ours, sparing), 0);
    auto theirs = paint(painter, 2.0f, 32, 24,
                        [&](Painter&, juce::Graphics& g)
                        {
                            g.drawImage(picture, area, juce::RectanglePlacement::stretchToFit);
                            juce::Graphics::ScopedSaveState state(g);
                            g.reduceClipRegion(above);
                            g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
                            g.addTransform(juce::AffineTransform::scale(1.0f, squash, 0.0f, lineY));
                            g.drawImage(picture, area, juce::RectanglePlacement::stretchToFit);
                        });

    // The bands tile the clip from the line up, each further up shifted down by one more device pixel.
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands.front().rows.getBottom(), above.getBottom());
    EXPECT_EQ(bands.back().rows.getY(), above.getY());
    for (size_t i = 1; i < bands.size(); ++i)
    {
        EXPECT_EQ(bands[i].rows.getBottom(), bands[i - 1].rows.getY());
        EXPECT_FLOAT_EQ(bands[i].shift - bands[i - 1].shift, 0.5f);
    }

    // Each device row shows a source row within one of the framework's.
    for (int y = 0; y < 48; ++y)
    {
        const int a = ours.getPixelAt(10, y).getRed() / 5, b = theirs.getPixelAt(10, y).getRed() / 5;
        EXPECT_LE(std::abs(a - b), 1) << "device row " << y;
        if (y >= 40)
        {
            EXPECT_EQ(a, y) << "below the line the picture stays";
        }
    }
    EXPECT_EQ(ours.getPixelAt(10, 5).getRed() / 5, 4) << "the top band moves down a device pixel";
}

// A layer under the transform of its last resampling is blitted from the kept result: it must be sampled
// anew when its transform moves, and when a repaint reaches pixels that the kept result never sampled.
TEST(Painter, AKeptResamplingFollowsItsTransformAndTheRepaintedPixels)
{
    const auto blob = sprite(40, 30);
    const juce::Rectangle<float> area(10, 10, 20, 15);
    struct Step
    {
        float degrees;
        bool whole; // else only a corner of the layer
    };
    // At 1 degree the layer's bounds lie inside those at 5: only the transform tells the two apart.
    const Step steps[] = {{5.0f, false}, {5.0f, true},  {1.0f, true},
                          {-9.0f, true}, {-9.0f, true}, {-9.0f, false}};
    Painter painter;
    juce::Image screen(juce::Image::ARGB, 160, 120, true);
    for (const auto& step : steps)
    {
        const auto t = turned(step.degrees, {20, 17});
        {
            juce::Graphics g(screen);
            g.addTransform(juce::AffineTransform::scale(2.0f));
            g.reduceClipRegion(step.whole ? juce::Rectangle<int>(0, 0, 80, 60)
                                          : juce::Rectangle<int>(8, 8, 9, 7));
            g.fillAll(background);
            painter.drawLayer(g, blob, area, t, 1.0f);
        }
        if (!step.whole)
            continue;
        Painter plain;
        plain.quick = false;
        const auto reference = paint(
            plain, 2.0f, 80, 60, [&](Painter& p, juce::Graphics& g) { p.drawLayer(g, blob, area, t, 1.0f); });
        juce::Point<int> where;
        EXPECT_LE(maxDifference(screen, reference, &where), 2)
            << step.degrees << " degrees: (" << where.x << ", " << where.y << ")";
    }
}

TEST(Painter, KeepsTheImagesItDescribesUntilItForgetsThem)
{
    Painter painter;
    auto blob = sprite(40, 30);
    const int alone = blob.getReferenceCount();
    paint(painter, 2.0f, 80, 60,
          [&](Painter& p, juce::Graphics& g) {
              p.drawLayer(g, blob, {10, 10, 20, 15}, turned(5.0f, {20, 17}), 1.0f);
          });
    // Its facts hold the image, so that the pixel data keying them is never freed and reused under them.
    EXPECT_GT(blob.getReferenceCount(), alone);
    painter.forget();
    EXPECT_EQ(blob.getReferenceCount(), alone);
}

TEST(ImageFacts, VisibleStripsAndBlitsCoverEveryPixelThatShows)
{
    const auto sparse = sparseSprite();
    const auto facts = ImageFacts::of(sparse);
    EXPECT_TRUE(facts.sparse);
    EXPECT_TRUE(facts.clearRim);
    EXPECT_FALSE(facts.opaque);
    for (size_t i = 0; i < facts.blits.size(); ++i)
        for (size_t j = i + 1; j < facts.blits.size(); ++j)
            EXPECT_FALSE(facts.blits[i].first.intersects(facts.blits[j].first));
    for (int y = 0; y < sparse.getHeight(); ++y)
        for (int x = 0; x < sparse.getWidth(); ++x)
        {
            if (sparse.getPixelAt(x, y).getAlpha() == 0)
                continue;
            auto inside = [&](const juce::Rectangle<int>& r) { return r.contains(x, y); };
            ASSERT_TRUE(std::any_of(facts.visible.begin(), facts.visible.end(), inside)) << x << ", " << y;
            ASSERT_TRUE(std::any_of(facts.blits.begin(), facts.blits.end(),
                                    [&](const auto& b) { return inside(b.first); }))
                << x << ", " << y;
        }

    const auto rgb = ImageFacts::of(rows(64, 48));
    EXPECT_TRUE(rgb.opaque);
    EXPECT_FALSE(rgb.sparse);
    juce::Image solid(juce::Image::ARGB, 20, 20, false);
    solid.clear(solid.getBounds(), juce::Colours::red);
    const auto opaque = ImageFacts::of(solid);
    EXPECT_TRUE(opaque.opaque);
    EXPECT_FALSE(opaque.sparse);
    EXPECT_FALSE(opaque.clearRim);
}
