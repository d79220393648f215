#pragma once

#include "kw/art/ArtSet.h"

#include <juce_graphics/juce_graphics.h>

namespace kw
{

// Draws text from the art set's glyph sheet, or with the plain font when there is
// no sheet; returns the width it took. fallbackColour is used only by the font.
float drawGlyphText(juce::Graphics&, const ArtSet&, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification, float pixelScale, juce::Colour fallbackColour);

} // namespace kw
