#pragma once

#include "dsp/WumpFacts.h"
#include "io/RenderFailure.h"

#include <juce_core/juce_core.h>

// The command line of wump-render, parsed and checked before anything is read or written.
class RenderOptions
{
public:
    juce::File input;  // empty: the bundled demo
    juce::File output; // empty: derived from the input (or wump-demo.wav)
    bool outputGiven = false;
    double knob = WumpFacts::knobDefault;
    bool knobGiven = false;
    juce::File automation;
    int blockSize = 512;
    double bypassFrom = -1.0; // seconds; negative: no bypass span
    double bypassTo = -1.0;
    juce::File stateIn;
    juce::File stateOut;
    bool learnFirst = true;
    bool keepLatency = false;
    bool quiet = false;
    bool progress = false; // progress even where stderr is not a terminal
    int bits = 0;          // 0: 24, or 32 (float) for float input
    bool force = false;
    bool sweep = false;
    juce::File plot;
    bool help = false;

    static constexpr int minBlock = 1;
    static constexpr int maxBlock = 8192;

    bool hasBypass() const noexcept { return bypassFrom >= 0.0 || bypassTo >= 0.0; }

    // Parses the arguments after the program name; relative paths resolve against base.
    static RenderFailure parse(const juce::StringArray& args, const juce::File& base, RenderOptions& out);

    static juce::String helpText();
};
