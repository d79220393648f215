#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kw
{

// One named image at densities 1x, 2x and 3x. The bytes belong to the plug-in's
// embedded data; each density is decoded on first use and kept. Message thread only.
class ArtLayer
{
public:
    struct Slot
    {
        const void* data = nullptr;
        int size = 0;
        mutable juce::Image image;
    };

    // Index 0 holds 1x, 1 holds 2x, 2 holds 3x.
    std::array<Slot, 3> slots;
    int maxDensity = 0;

    // The decoded image that suits the pixel scale, or an empty image.
    const juce::Image& image(float pixelScale) const;

    bool draw(juce::Graphics&, juce::Rectangle<float> area, float pixelScale,
              juce::RectanglePlacement placement) const;
    // Frame `index` of a strip of `count` equal frames side by side.
    bool drawFrame(juce::Graphics&, juce::Rectangle<float> area, float pixelScale, int index,
                   int count) const;
    // Scaled to the area's width, keeping its aspect, rotated about the area's centre;
    // the angle is in radians, clockwise on screen.
    bool drawRotated(juce::Graphics&, juce::Rectangle<float> area, float pixelScale, float angle) const;
};

} // namespace kw
