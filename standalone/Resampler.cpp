#include "standalone/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace
{
// The library's best sinc converter: flat over 97 % of the band with 145 dB of signal to noise. Stereo
// at 44.1 to 48 kHz costs about 4 % of one core here, against 1.2 % for its middle one; a listening
// tool can afford the difference.
constexpr int converterType = SRC_SINC_BEST_QUALITY;
} // namespace

Resampler::~Resampler()
{
    release();
}

bool Resampler::prepare(int numChannels, double fromRate, double toRate, int maxInputFrames)
{
    release();
    if (numChannels < 1 || maxInputFrames < 1 || !(fromRate > 0.0) || !(toRate > 0.0))
        return false;
    ratio = toRate / fromRate;
    if (src_is_valid_ratio(ratio) == 0)
        return false;

    int error = 0;
    state = src_new(converterType, numChannels, &error);
    if (state == nullptr)
        return false;
    channels = numChannels;
    maxInput = maxInputFrames;
    interleavedIn.assign((size_t) (maxInput * channels), 0.0f);
    interleavedOut.assign((size_t) (maxOutputFor(maxInput) * channels), 0.0f);
    src_set_ratio(state, ratio);
    return true;
}

void Resampler::release() noexcept
{
    if (state != nullptr)
        src_delete(state);
    state = nullptr;
    channels = 0;
    maxInput = 0;
}

void Resampler::reset() noexcept
{
    if (state != nullptr)
    {
        src_reset(state);
        src_set_ratio(state, ratio);
    }
}

int Resampler::maxOutputFor(int numInput) const noexcept
{
    // The converter holds back a few frames now and gives them later; the margin covers that.
    return (int) std::ceil(numInput * ratio) + 16;
}

int Resampler::process(const float* const* input, int numInput, float* const* output, int maxOutput) noexcept
{
    if (state == nullptr || numInput < 0)
        return 0;
    numInput = std::min(numInput, maxInput);
    const int room = std::min(maxOutput, (int) (interleavedOut.size() / (size_t) channels));

    for (int i = 0; i < numInput; ++i)
        for (int c = 0; c < channels; ++c)
            interleavedIn[(size_t) (i * channels + c)] = input[c][i];

    SRC_DATA data{};
    data.data_in = interleavedIn.data();
    data.data_out = interleavedOut.data();
    data.src_ratio = ratio;
    data.end_of_input = 0;

    long consumed = 0, written = 0;
    // One call takes everything unless its output fills up first.
    while (consumed < numInput && written < room)
    {
        data.data_in = interleavedIn.data() + consumed * channels;
        data.input_frames = numInput - consumed;
        data.data_out = interleavedOut.data() + written * channels;
        data.output_frames = room - written;
        if (src_process(state, &data) != 0 || (data.input_frames_used == 0 && data.output_frames_gen == 0))
            break;
        consumed += data.input_frames_used;
        written += data.output_frames_gen;
    }

    for (long i = 0; i < written; ++i)
        for (int c = 0; c < channels; ++c)
            output[c][i] = interleavedOut[(size_t) (i * channels + c)];
    return (int) written;
}
