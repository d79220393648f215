#pragma once

#include "io/AudioInput.h"
#include "io/Automation.h"
#include "io/RenderFailure.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

// wump-render from its arguments to its exit code: checks everything that can be checked before the
// render, renders (once, or eleven times for a sweep), reports, and writes its files.
class RenderApp
{
public:
    // args are the arguments after the program name.
    static int run(const juce::StringArray& args);

private:
    RenderFailure execute(const juce::StringArray& args);
    RenderFailure loadInput();
    RenderFailure loadState();
    RenderFailure renderOnce();
    RenderFailure renderSweep();
    juce::String describeInput() const;
    static juce::String knobText(double value);

    RenderOptions options;
    juce::AudioFormatManager formats;
    AudioInput input;
    juce::String inputName;
    Automation automation;
    juce::MemoryBlock state;
};
