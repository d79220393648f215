#pragma once

// The command line of wump-snapshot, checked before anything is rendered or written.

#include "dsp/WumpFacts.h"

#include <juce_core/juce_core.h>

class SnapshotOptions
{
public:
    juce::File output;
    float knob = (float) WumpFacts::knobDefault;
    float scale = 1.0f;
    double seconds = 0.0, silence = 0.0;
    int width = 560, height = 420;
    bool sheet = false, plain = false, help = false;

    static constexpr int maxSide = 4096;
    static constexpr double maxSeconds = 600.0;
    // A bad command line: exit code 2, with its one line.
    static constexpr int badOption = 2;

    // Parses the arguments after the program name; a relative output resolves against base. Returns the
    // error's text, or an empty string when the line is good.
    static juce::String parse(const juce::StringArray& args, const juce::File& base, SnapshotOptions& out);

    static juce::String helpText();
};
