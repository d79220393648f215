#pragma once

#include "base/SimdDispatch.h"
#include "dsp/WumpFacts.h"

#include <string>

// The command line of wump-engine-render.
struct EngineRenderOptions
{
    std::string input, output, automation;
    double sampleRate = 48000.0;
    int channels = 2;  // interleaved in the input file
    bool mono = false; // render the first channel alone, through a mono instance
    double knob = WumpFacts::knobDefault;
    int blockSize = 512;
    bool limitSimd = false;
    base::SimdLevel simd = base::SimdLevel::scalar;
    bool printSimd = false;
    bool help = false;

    // False with a message for the first bad option or value.
    bool parse(int argc, const char* const* argv, std::string& error);
    static const char* usage() noexcept;
};
