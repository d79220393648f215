#pragma once

#include "kw/art/ArtSource.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

// Resource tables of generated scene art: every layer a flat shape of its own colour at 1x, 2x and 3x,
// with the plug-in's layout. Pixels of a rendered scene then tell which layer is on top.
namespace synthetic
{
enum class Variant
{
    complete,
    missingFlash, // every scene layer but "flash"
    tinyHead      // the "head" rectangle shrunk to 10 x 12
};

const kw::ArtSource& source(Variant);

// Rooms are opaque fills; "panel" is half transparent with a band of bandColour() over its top 10 units;
// every other layer is an ellipse filling its rectangle.
juce::Colour colourOf(const juce::String& layer);
juce::Colour bandColour();
constexpr juce::uint8 panelAlpha = 0x80;

std::pair<int, int> pixelSize(const juce::String& layer, int density);
int layerCount();
} // namespace synthetic
