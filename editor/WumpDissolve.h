#pragma once

// The castle's dissolve from one state to the next: a value-noise texture for the room and one for the
// head, and at each fade step the complementary masks through which the outgoing and incoming layers show.
// The room's masks also cover the lips, so that they dissolve in step with the room.

#include <juce_graphics/juce_graphics.h>

class WumpDissolve
{
public:
    // Masks at half the size of the room and the head, at least 8 x 8, all showing the outgoing state.
    void setUp(juce::Rectangle<float> room, juce::Rectangle<float> head);
    // The masks of fade position t (0: all outgoing, 1: all incoming).
    void follow(float t);

    static void buildNoiseMask(juce::Image& image, int w, int h, int seed, int cells, int octaves);
    static void updateDissolve(const juce::Image& noise, juce::Image& toMask, juce::Image& fromMask, float t);

    // Single-channel images; null before setUp.
    juce::Image roomNoise, roomToMask, roomFromMask;
    int roomMaskVersion = 0; // counts the changes of the room masks
    juce::Image headNoise, headToMask, headFromMask;
};
