#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The processor's one host parameter: the layout that makes it, and a typed handle to it once the tree
// holds it, so that nothing else has to look it up by its id.
class WumpParameters
{
public:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The tree must have been made from createLayout().
    explicit WumpParameters(juce::AudioProcessorValueTreeState& tree);

    juce::RangedAudioParameter& wump;
    // wump's value, 0..100, as the audio thread reads it.
    std::atomic<float>& wumpValue;

    // wump's value as hosts show it: the classic locale's general format, "35", "35.5"; no unit.
    static juce::String textOf(float value, int maximumLength);

private:
    JUCE_DECLARE_NON_COPYABLE(WumpParameters)
};
