#pragma once

// What painting needs to know of a decoded image, found once per image: whether every pixel is opaque,
// which tiles hold anything visible, whether its rim is clear, and its visible parts as rectangles worth
// a blit of their own.

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace kw::paint
{
class ImageFacts
{
public:
    // Side of the square tiles, in image pixels, by which an image is searched for visible pixels.
    static constexpr int tileSide = 8;
    // What a blit of its own costs, in pixels blended: sparing fewer clear pixels than this is not worth
    // one.
    static constexpr int pixelsPerBlit = 480;

    // Reads the pixels of an ARGB image; any other format is taken as it is (RGB opaque, nothing sparse).
    static ImageFacts of(const juce::Image&);

    juce::Image image; // holds the pixels the facts describe
    bool opaque = false;
    // Worth clipping to the visible tiles: they leave out a good part of the image.
    bool sparse = false;
    // The runs of tiles that hold anything, as strips; with their bounds.
    std::vector<juce::Rectangle<int>> visible;
    juce::Rectangle<int> visibleBounds;
    // Every pixel on the image's outer edge is clear.
    bool clearRim = false;
    // The visible strips as fewer rectangles worth a blit each, with the image's pixels there.
    std::vector<std::pair<juce::Rectangle<int>, juce::Image>> blits;
};
} // namespace kw::paint
