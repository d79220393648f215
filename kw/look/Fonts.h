/*
 * Declares the font makers that the drawing code shares.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kw
{

juce::Font plainFont(float height);
juce::Font boldFont(float height);

} // namespace kw
