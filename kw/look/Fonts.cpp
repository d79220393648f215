/*
 * Makes plain and bold fonts of a given height.
 */
#include "kw/look/Fonts.h"

namespace kw
{

juce::Font plainFont(float height)
{
    return juce::Font(height);
}

juce::Font boldFont(float height)
{
    return juce::Font(height, juce::Font::bold);
}

} // namespace kw
