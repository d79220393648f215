#pragma once

#include <vector>

struct SRC_STATE_tag;

// Streams planar audio from one sample rate to another through libsamplerate's sinc converter.
// Everything is allocated in prepare(); process() and reset() neither allocate nor lock, so the audio
// thread may call them.
class Resampler
{
public:
    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when the converter cannot be made (out of memory, or a ratio beyond the library's 256).
    bool prepare(int numChannels, double fromRate, double toRate, int maxInputFrames);
    void release() noexcept;
    void reset() noexcept;

    // Converts all numInput frames (at most the prepared maximum) and returns how many frames it wrote,
    // never more than maxOutput; maxOutputFor(numInput) is always enough.
    int process(const float* const* input, int numInput, float* const* output, int maxOutput) noexcept;

    int maxOutputFor(int numInput) const noexcept;
    bool isPrepared() const noexcept { return state != nullptr; }

private:
    SRC_STATE_tag* state = nullptr;
    int channels = 0;
    int maxInput = 0;
    double ratio = 1.0;
    std::vector<float> interleavedIn, interleavedOut;
};
