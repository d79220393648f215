#pragma once

#include "io/RenderFailure.h"
#include "io/SafeOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Writes the rendered audio in the format its file name asks for.
class AudioOutput
{
public:
    juce::AudioFormat* format = nullptr;
    int bits = 24;

    // Picks the format from the extension and the sample format from --bits (0: 24, or 32-bit float
    // for float input where the format holds it). Checked before anything is rendered.
    static RenderFailure choose(const juce::File& target, int requestedBits, bool floatInput,
                                juce::AudioFormatManager& formats, AudioOutput& out);

    RenderFailure write(const juce::AudioBuffer<float>& audio, double sampleRate, SafeOutput& file) const;

    juce::String describe() const;
    bool isLossy() const;
};
