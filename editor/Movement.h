#pragma once

#include <juce_graphics/juce_graphics.h>

// What one tick did to what an actor draws: whether it moved, where it covered the face before (empty
// where nothing was drawn) and where it covers it after, in design units.
struct Movement
{
    bool moved = false;
    juce::Rectangle<float> before, after;

    juce::Rectangle<float> area() const { return unite(before, after); }

    // Unions ignore empty rectangles.
    static juce::Rectangle<float> unite(juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        if (b.isEmpty() || b == a)
            return a;
        if (a.isEmpty())
            return b;
        return a.getUnion(b);
    }
};
