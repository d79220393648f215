#pragma once

#include "dsp/WumpFacts.h"

#include <array>
#include <cstdint>

// The host's bypass path: the input of up to two channels delayed by the compressor's latency, so
// that switching between the two never shifts the signal in time. It is fed while the compressor
// runs, so that a bypassed block continues from the last processed one without a gap.
class BypassDelay
{
public:
    // Nothing is delayed (nor written) before the first prepare.
    void prepare() noexcept;
    void reset() noexcept;

    // Writes the input into the delay line, leaving the buffers as they are.
    void feed(const float* const* channels, int numChannels, int numSamples) noexcept;
    // Replaces the input by itself delayed; false when there was nothing to do.
    bool process(float* const* channels, int numChannels, int numSamples) noexcept;

private:
    static constexpr int length = WumpFacts::bypassLength;

    std::array<float, 2 * length> slots{};
    bool sized = false;
    int32_t writeIndex = 0;
};
