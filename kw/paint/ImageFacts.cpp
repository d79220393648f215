// The facts of a decoded image that the painter chooses its drawing by.

#include "kw/paint/ImageFacts.h"

#include <algorithm>

namespace kw::paint
{
namespace
{
constexpr int tileSide = ImageFacts::tileSide;
constexpr int pixelsPerBlit = ImageFacts::pixelsPerBlit;

// The visible strips of an image as fewer, larger rectangles that each are worth a blit of their own:
// within a row of tiles, runs closer than a blit's worth are joined, and a lone run grows the lone
// rectangle above it while that wastes less than a blit. The rectangles never overlap.
std::vector<juce::Rectangle<int>> blitAreas(const std::vector<juce::Rectangle<int>>& strips, int height)
{
    std::vector<juce::Rectangle<int>> areas, open, runs;
    for (int ty = 0; ty < height; ty += tileSide)
    {
        runs.clear();
        for (const auto& r : strips)
            if (r.getY() <= ty && ty < r.getBottom())
                runs.push_back(r.withY(ty).withHeight(std::min(tileSide, r.getBottom() - ty)));
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.getX() < b.getX(); });
        std::vector<juce::Rectangle<int>> joined;
        for (const auto& r : runs)
        {
            if (!joined.empty() && (r.getX() - joined.back().getRight()) * r.getHeight() < pixelsPerBlit)
                joined.back() = joined.back().getUnion(r);
            else
                joined.push_back(r);
        }
        if (open.size() == 1 && joined.size() == 1 && open[0].getBottom() == ty)
        {
            const auto merged = open[0].getUnion(joined[0]);
            if ((double) merged.getWidth() * merged.getHeight() <
                (double) open[0].getWidth() * open[0].getHeight() +
                    (double) joined[0].getWidth() * joined[0].getHeight() + pixelsPerBlit)
            {
                open[0] = merged;
                continue;
            }
        }
        areas.insert(areas.end(), open.begin(), open.end());
        open = joined;
    }
    areas.insert(areas.end(), open.begin(), open.end());
    return areas;
}
} // namespace

ImageFacts ImageFacts::of(const juce::Image& image)
{
    ImageFacts facts;
    facts.image = image;
    const int w = image.getWidth(), h = image.getHeight();
    if (image.getFormat() != juce::Image::ARGB)
    {
        facts.opaque = image.getFormat() == juce::Image::RGB;
        return facts;
    }

    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    bool opaque = true;
    std::vector<bool> row;
    for (int ty = 0; ty < h; ty += tileSide)
    {
        const int rows = std::min(tileSide, h - ty);
        row.assign((size_t) (w + tileSide - 1) / tileSide, false);
        for (int y = ty; y < ty + rows; ++y)
        {
            const auto* line = data.getLinePointer(y);
            for (int x = 0; x < w; ++x)
            {
                const auto alpha =
                    reinterpret_cast<const juce::PixelARGB*>(line + x * data.pixelStride)->getAlpha();
                opaque = opaque && alpha == 255;
                if (alpha != 0)
                    row[(size_t) (x / tileSide)] = true;
            }
        }
        // Each run of tiles with something to show, as one strip.
        for (size_t i = 0; i < row.size();)
        {
            if (!row[i])
            {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < row.size() && row[j])
                ++j;
            const int x0 = (int) i * tileSide;
            const juce::Rectangle<int> strip(x0, ty, std::min(w, (int) j * tileSide) - x0, rows);
            // A strip under one of the same width grows it instead.
            auto same = std::find_if(facts.visible.begin(), facts.visible.end(),
                                     [&](const juce::Rectangle<int>& r) {
                                         return r.getX() == strip.getX() &&
                                                r.getWidth() == strip.getWidth() &&
                                                r.getBottom() == strip.getY();
                                     });
            if (same != facts.visible.end())
                same->setHeight(same->getHeight() + rows);
            else
                facts.visible.push_back(strip);
            i = j;
        }
    }
    facts.opaque = opaque;
    // A clear rim: then the samples on the image's edges, where the framework weighs them by how much
    // of each pixel the image covers, hold next to nothing.
    bool clearRim = w >= 2 && h >= 2;
    for (int y = 0; y < h && clearRim; ++y)
        for (int x = 0; x < w && clearRim; ++x)
        {
            if (y >= 1 && y < h - 1 && x == 1)
                x = w - 1;
            clearRim = data.getPixelColour(x, y).getAlpha() == 0;
        }
    facts.clearRim = clearRim;
    for (const auto& r : facts.visible)
        facts.visibleBounds = facts.visibleBounds.getUnion(r);
    double area = 0.0;
    for (const auto& r : facts.visible)
        area += (double) r.getWidth() * r.getHeight();
    facts.sparse = area < 0.8 * (double) w * h;
    for (const auto& r : blitAreas(facts.visible, h))
        facts.blits.push_back({r, image.getClippedImage(r)});
    return facts;
}
} // namespace kw::paint
