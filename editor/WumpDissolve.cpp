// The castle's dissolve masks, grown from value noise as the fade goes on.

#include "editor/WumpDissolve.h"

#include "kw/art/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Four ASCII letters, most significant first.
constexpr int fourLetters(char a, char b, char c, char d)
{
    return int((juce::uint32(juce::uint8(a)) << 24) | (juce::uint32(juce::uint8(b)) << 16) |
               (juce::uint32(juce::uint8(c)) << 8) | juce::uint32(juce::uint8(d)));
}

// Fixed seeds give the same noise each time the face opens, and two different ones keep the head
// from starting on the room's random sequence.
constexpr int roomSeed = fourLetters('R', 'O', 'O', 'M');
constexpr int headSeed = fourLetters('H', 'E', 'A', 'D');

std::pair<int, int> halfSize(juce::Rectangle<float> r)
{
    // A room of 560 x 420 gets 280 x 210 mask pixels; a side of 10 would round to 5 and is raised
    // to 8.
    return {std::max(kw::roundHalfEven(r.getWidth() * 0.5), 8),
            std::max(kw::roundHalfEven(r.getHeight() * 0.5), 8)};
}

juce::Image clearMask(std::pair<int, int> size)
{
    return juce::Image(juce::Image::SingleChannel, size.first, size.second, true, juce::SoftwareImageType());
}
} // namespace

void WumpDissolve::setUp(juce::Rectangle<float> room, juce::Rectangle<float> head)
{
    const auto roomSize = halfSize(room);
    buildNoiseMask(roomNoise, roomSize.first, roomSize.second, roomSeed, 5, 3);
    roomToMask = clearMask(roomSize);
    roomFromMask = clearMask(roomSize);
    // The editor hands this number to the painter together with the mask, so a change of the room
    // masks has to come with a new number.
    ++roomMaskVersion;

    const auto headSize = halfSize(head);
    buildNoiseMask(headNoise, headSize.first, headSize.second, headSeed, 3, 2);
    headToMask = clearMask(headSize);
    headFromMask = clearMask(headSize);
}

void WumpDissolve::follow(float t)
{
    updateDissolve(roomNoise, roomToMask, roomFromMask, t);
    ++roomMaskVersion;
    updateDissolve(headNoise, headToMask, headFromMask, t);
}

void WumpDissolve::buildNoiseMask(juce::Image& image, int w, int h, int seed, int cells, int octaves)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    image = juce::Image(juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    std::vector<float> field((size_t) (w * h), 0.0f);
    juce::Random generator(seed);

    // Smoothstep has no slope at 0 and 1, so neighbouring cells meet without a visible crease
    // along the grid lines.
    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };

    for (int octave = 0; octave < octaves; ++octave)
    {
        const int cellsX = cells * (1 << octave);
        // The rows follow the image's proportions to keep cells roughly square: 5 cells across 280
        // x 210 give 5 * 210 / 280 = 3 rows. A very flat image still gets 2.
        const int cellsY = std::max(cellsX * h / w, 2);
        // Each direction needs one value more than it has cells, because a pixel in the last cell
        // still blends towards ix + 1 or iy + 1.
        const int stride = cellsX + 1;
        std::vector<float> grid((size_t) (stride * (cellsY + 1)));
        for (auto& v : grid)
            v = generator.nextFloat();
        // Each octave doubles the cells and halves their weight: 1, 0.5, 0.25. The sum needs no
        // scaling, as only the order of the values counts below.
        const float weight = std::ldexp(1.0f, -octave);

        for (int y = 0; y < h; ++y)
        {
            const float fy = (float) y / (float) h * (float) cellsY;
            const int iy = (int) fy;
            const float ty = s(fy - (float) iy);
            for (int x = 0; x < w; ++x)
            {
                const float fx = (float) x / (float) w * (float) cellsX;
                const int ix = (int) fx;
                const float tx = s(fx - (float) ix);
                auto g = [&](int row, int col) { return grid[(size_t) (row * stride + col)]; };
                const float top = lerp(g(iy, ix), g(iy, ix + 1), tx);
                const float bottom = lerp(g(iy + 1, ix), g(iy + 1, ix + 1), tx);
                field[(size_t) (y * w + x)] += lerp(top, bottom, ty) * weight;
            }
        }
    }

    // Equalise: each pixel's grey is its rank, so the dissolve sweeps evenly through the levels.
    std::vector<float> sorted(field);
    std::sort(sorted.begin(), sorted.end());
    const int n = w * h;
    // Ranks run from 0 to n - 1 and are spread over 0..255; equal values share the lowest of their
    // ranks. The maximum avoids a division by zero for a single pixel.
    const double scale = 255.0 / (double) std::max(n - 1, 1);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* line = data.getLinePointer(y);
        for (int x = 0; x < w; ++x)
        {
            const float v = field[(size_t) (y * w + x)];
            const auto rank = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
            line[x * data.pixelStride] =
                (juce::uint8) juce::jlimit(0, 255, kw::roundHalfEven((double) rank * scale));
        }
    }
}

void WumpDissolve::updateDissolve(const juce::Image& noise, juce::Image& toMask, juce::Image& fromMask,
                                  float t)
{
    if (!noise.isValid() || !toMask.isValid() || !fromMask.isValid())
        return;
    const int w = std::min({noise.getWidth(), toMask.getWidth(), fromMask.getWidth()});
    const int h = std::min({noise.getHeight(), toMask.getHeight(), fromMask.getHeight()});
    // The threshold runs from -25.5 at t = 0 to 280.5 at t = 1, past both ends of the grey range.
    // That lets the soft edge leave completely: level 0 still maps to 0 at the start, and level
    // 255 reaches 255 at the end.
    const float threshold = t * 1.2f * 255.0f - 25.5f;
    // The noise holds grey levels: each maps to its mask level once.
    std::array<juce::uint8, 256> levelOf;
    // The factor 6 makes the edge about 42 levels wide. At t = 0.5 the threshold is 127.5: level
    // 100 gives 293, clamped to 255, level 127 gives 131, and level 150 gives -7, clamped to 0.
    for (int level = 0; level < 256; ++level)
        levelOf[(size_t) level] = (juce::uint8) juce::jlimit(
            0, 255, kw::roundHalfEven(((double) threshold - (double) (float) level) * 6.0 + 128.0));

    const juce::Image::BitmapData source(noise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(toMask, juce::Image::BitmapData::writeOnly);
    juce::Image::BitmapData from(fromMask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = source.getLinePointer(y);
        auto* outTo = to.getLinePointer(y);
        auto* outFrom = from.getLinePointer(y);
        for (int x = 0; x < w; ++x)
        {
            const auto a = levelOf[in[x * source.pixelStride]];
            outTo[x * to.pixelStride] = a;
            // The two masks add up to 255 at each pixel, so what one state loses the other gains.
            outFrom[x * from.pixelStride] = (juce::uint8)(255 - a);
        }
    }
}
