// The painter's pixel loops on their own, without JUCE: every level gives the scalar pixels, and the
// loops' own rules at edges, clear samples and mask levels.

#include "kw/paint/PixelKernels.h"

#include "base/SimdDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace kw::paint;

namespace
{
// A premultiplied ARGB picture with clear stretches, half-clear pixels and opaque ones.
struct Picture
{
    int width, height;
    std::vector<std::uint8_t> pixels;

    Picture(int w, int h, unsigned seed) : width(w), height(h), pixels((size_t) (w * h * 4))
    {
        std::mt19937 random(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto* p = &pixels[(size_t) ((y * w + x) * 4)];
                const int kind = (int) (random() % 4);
                const std::uint8_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : (std::uint8_t)(random() % 256);
                for (int c = 0; c < 4; ++c)
                    p[c] = c == alphaByte ? alpha : (std::uint8_t)(random() % (alpha + 1u));
            }
    }

    ResampleSource source() const { return {pixels.data(), (std::ptrdiff_t) width * 4, width, height}; }
};

std::uint32_t pixelAt(const std::vector<std::uint8_t>& row, int x)
{
    std::uint32_t v;
    std::memcpy(&v, &row[(size_t) x * 4], 4);
    return v;
}

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}
} // namespace

TEST(PixelKernels, EveryLevelResamplesToTheScalarPixels)
{
    const Picture picture(37, 23, 7);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> position(-3.0, 40.0), step(-1.6, 1.6);
    int compared = 0;
    for (const auto level : {KernelLevel::sse2})
    {
        if (!hasKernels(level))
            continue;
        for (int row = 0; row < 400; ++row)
        {
            // Any start and any direction, turned and scaled: 16.16 fixed point as the painter steps.
            const auto u = (std::int64_t)(position(random) * 65536.0);
            const auto v = (std::int64_t)(position(random) * 0.6 * 65536.0);
            const auto stepU = (std::int64_t)(step(random) * 65536.0);
            const auto stepV = (std::int64_t)(step(random) * 65536.0);
            constexpr int count = 48;
            std::vector<std::uint8_t> scalar(count * 4, 0x5a), other(count * 4, 0x5a);
            std::vector<std::uint8_t> scalarDrawn(count, 0), otherDrawn(count, 0);
            resampleRow(KernelLevel::scalar, picture.source(), u, v, stepU, stepV, count, scalar.data(),
                        scalarDrawn.data());
            resampleRow(level, picture.source(), u, v, stepU, stepV, count, other.data(), otherDrawn.data());
            ASSERT_EQ(scalar, other) << "row " << row;
            ASSERT_EQ(scalarDrawn, otherDrawn) << "row " << row;
            compared += (int) std::count(scalarDrawn.begin(), scalarDrawn.end(), 1);
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no level but scalar in this build";
    // The rows must have sampled plenty, or the comparison says nothing.
    EXPECT_GT(compared, 4000);
}

TEST(PixelKernels, TheProjectsVectorLimitChoosesTheKernels)
{
    using base::SimdDispatch;
    using base::SimdLevel;
    struct Unlimit
    {
        ~Unlimit() { SimdDispatch::removeLimit(); }
    } unlimit;

#if defined(WUMP_SIMD_X86_64)
    const auto vectors = KernelLevel::sse2;
    EXPECT_TRUE(hasKernels(KernelLevel::sse2));
#else
    const auto vectors = KernelLevel::scalar;
#endif
    const struct
    {
        SimdLevel limit;
        KernelLevel expected;
    } cases[] = {{SimdLevel::scalar, KernelLevel::scalar},
                 {SimdLevel::sse2, vectors},
                 {SimdLevel::avx2, vectors},
                 {SimdLevel::scalar, KernelLevel::scalar}}; // and back down after a higher one
    for (const auto& c : cases)
    {
        SimdDispatch::limitTo(c.limit);
        EXPECT_EQ(kernelLevel(), c.expected) << SimdDispatch::name(c.limit);
    }
    SimdDispatch::removeLimit();
    EXPECT_EQ(kernelLevel(), vectors);
}

TEST(PixelKernels, ResamplingWeighsTheFourNeighboursAndSkipsWhatShowsNothing)
{
    // Two rows of three pixels: opaque grey levels on the left, clear on the right.
    const std::vector<std::uint32_t> words = {argb(255, 0, 0, 0),     argb(255, 200, 100, 40),
                                              argb(0, 0, 0, 0),       argb(255, 255, 255, 255),
                                              argb(255, 100, 50, 20), argb(0, 0, 0, 0)};
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    const ResampleSource source{bytes.data(), 12, 3, 2};

    struct Case
    {
        double x, y; // where the pixel samples, in source pixels
        bool drawn;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0.5, 0.5, true, argb(255, 0, 0, 0)},      // on a pixel centre: that pixel
        {1.0, 0.5, true, argb(255, 100, 50, 20)},  // half way along a row
        {1.0, 1.0, true, argb(255, 139, 101, 79)}, // between four, rounded
        {0.75, 0.75, true, argb(255, 92, 70, 57)}, // a quarter of the way each way
        {2.0, 1.0, true, argb(128, 75, 38, 15)},   // half clear: the clear ones weigh in
        {2.5, 1.0, false, 0x5a5a5a5au},            // beyond the last inner pixel
        {0.25, 1.0, false, 0x5a5a5a5au},           // before the first
        {1.0, 1.6, false, 0x5a5a5a5au},            // below the last row's centre
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> dest(4, 0x5a), drawn(1, 0);
        resampleRow(KernelLevel::scalar, source, (std::int64_t)(c.x * 65536.0), (std::int64_t)(c.y * 65536.0),
                    0, 0, 1, dest.data(), drawn.data());
        EXPECT_EQ(drawn[0] == 1, c.drawn) << c.x << ", " << c.y;
        EXPECT_EQ(pixelAt(dest, 0), c.expected) << c.x << ", " << c.y;
    }

    // Four clear neighbours: nothing drawn, nothing written.
    const std::vector<std::uint8_t> clear(4 * 4 * 4, 0);
    std::vector<std::uint8_t> dest(4, 0x5a), drawn(1, 0);
    resampleRow(KernelLevel::scalar, {clear.data(), 16, 4, 4}, 2 * 65536, 2 * 65536, 0, 0, 1, dest.data(),
                drawn.data());
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(pixelAt(dest, 0), 0x5a5a5a5au);
}

TEST(PixelKernels, MaskTapsClampToTheEdgePixelsBeyondTheOuterCentres)
{
    // Eight pixels over a mask of four: each mask pixel spans two.
    std::vector<Tap> taps;
    maskTaps(0, 8, 2.0f, 0.0f, 4, taps);
    ASSERT_EQ(taps.size(), 8u);
    EXPECT_EQ(taps[0].first, 0);
    EXPECT_EQ(taps[0].second, 0); // before the first centre: the edge alone
    EXPECT_EQ(taps[1].first, 0);
    EXPECT_EQ(taps[1].second, 1);
    EXPECT_EQ(taps[1].weight, 64); // 1.5 / 2 - 0.5 = a quarter of the way
    EXPECT_EQ(taps[2].weight, 192);
    EXPECT_EQ(taps[7].first, 3);
    EXPECT_EQ(taps[7].second, 3); // past the last centre
    // Far outside on either side.
    maskTaps(-20, 2, 2.0f, 0.0f, 4, taps);
    EXPECT_EQ(taps[0].first, 0);
    EXPECT_EQ(taps[1].second, 0);
    maskTaps(40, 1, 2.0f, 0.0f, 4, taps);
    EXPECT_EQ(taps[0].first, 3);
}

TEST(PixelKernels, WeighingByTheMaskFollowsItsLevelsAndItsRuns)
{
    // A mask row of single levels, each sampled exactly (weight 0): pixel i takes level levels[i].
    const std::vector<std::uint8_t> levels = {255, 128, 0, 254, 254, 254, 64, 254, 255, 255};
    const int n = (int) levels.size();
    std::vector<Tap> columns;
    for (int i = 0; i < n; ++i)
        columns.push_back({i, i, 0});
    const MaskRows mask{levels.data(), levels.data(), 1, 0};

    const std::uint32_t layerPixel = argb(200, 200, 100, 40);
    std::vector<std::uint8_t> layer((size_t) n * 4), dest((size_t) n * 4, 0x5a);
    for (int i = 0; i < n; ++i)
        std::memcpy(&layer[(size_t) i * 4], &layerPixel, 4);
    weighRow(layer.data(), dest.data(), n, 0, n, mask, columns.data());

    auto weighed = [&](std::uint32_t level)
    { return argb(200 * level >> 8, 200 * level >> 8, 100 * level >> 8, 40 * level >> 8); };
    EXPECT_EQ(pixelAt(dest, 0), layerPixel); // a first pixel at 255 is copied
    EXPECT_EQ(pixelAt(dest, 1), weighed(128));
    EXPECT_EQ(pixelAt(dest, 2), 0u);
    EXPECT_EQ(pixelAt(dest, 3), weighed(254)); // the first of a run of 254
    EXPECT_EQ(pixelAt(dest, 4), layerPixel);   // the rest of the run copied
    EXPECT_EQ(pixelAt(dest, 5), layerPixel);
    EXPECT_EQ(pixelAt(dest, 6), weighed(64));
    EXPECT_EQ(pixelAt(dest, 7), weighed(254));
    EXPECT_EQ(pixelAt(dest, 8), layerPixel); // 255 after 254 copies
    EXPECT_EQ(pixelAt(dest, 9), layerPixel);

    // Outside the covered span everything is clear; a clear layer pixel stays as it is, and the run of 254
    // after it starts from the level before it.
    std::memset(&layer[(size_t) 4 * 4], 0, 4);
    std::fill(dest.begin(), dest.end(), 0x5a);
    weighRow(layer.data(), dest.data(), n, 2, 8, mask, columns.data());
    EXPECT_EQ(pixelAt(dest, 0), 0u);
    EXPECT_EQ(pixelAt(dest, 1), 0u);
    EXPECT_EQ(pixelAt(dest, 4), 0u);
    EXPECT_EQ(pixelAt(dest, 5), layerPixel);
    EXPECT_EQ(pixelAt(dest, 8), 0u);
}

TEST(PixelKernels, CompositionThroughAMaskRunsFromTheOutgoingToTheIncomingImage)
{
    constexpr int w = 12, h = 6;
    std::vector<std::uint8_t> from((size_t) (w * h * 3)), to(from.size()), out(from.size());
    for (size_t i = 0; i < from.size(); ++i)
    {
        from[i] = (std::uint8_t)(i * 7);
        to[i] = (std::uint8_t)(255 - i * 3);
    }
    struct Case
    {
        std::uint8_t level;
        int expectedAt0; // the first byte of the output
    };
    // The framework's blend: (a * to) >> 8 plus (from * (256 - (a * 255 >> 8))) >> 8.
    for (const auto c : {Case{0, from[0]}, Case{255, to[0]}, Case{128, (128 * 255 >> 8) + 0}})
    {
        const std::vector<std::uint8_t> mask(4 * 3, c.level);
        composeThroughMask({from.data(), w * 3}, {to.data(), w * 3}, {out.data(), w * 3}, w, h,
                           {mask.data(), 4, 1, 4, 3});
        EXPECT_EQ(out[0], c.expectedAt0) << "level " << (int) c.level;
        if (c.level == 0)
        {
            EXPECT_EQ(out, from);
        }
        if (c.level == 255)
        {
            EXPECT_EQ(out, to);
        }
    }
}
