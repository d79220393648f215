#pragma once

#include "kw/art/ArtSet.h"

#include <juce_graphics/juce_graphics.h>

namespace kw
{
// The boxed background that readouts (the value window, the lane) sit on: the
// art set's bezel when it has one, else a drawn box, else nothing over a panel.
void drawReadoutBox(juce::Graphics& g, const ArtSet* art, juce::Rectangle<float> bounds, float density,
                    float cornerSize);
} // namespace kw
