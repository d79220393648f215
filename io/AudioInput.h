#pragma once

#include "io/RenderFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reads a whole audio file into memory, telling apart a missing file, an unknown format and an
// unsupported channel count.
class AudioInput
{
public:
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    bool floatingPoint = false;
    juce::String formatName;

    static RenderFailure read(const juce::File& file, juce::AudioFormatManager& formats, AudioInput& out);
};
