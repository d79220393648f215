/*
 * Measures loudness by streaming a buffer through one short-lived libebur128 state. Both static
 * entry points build a private meter, feed it through add() and then query the state, so no
 * readings carry over between calls. The full measurement goes in 100 ms steps so that a momentary
 * reading can be taken between them, while the single-figure version hands over its stretch at
 * once. The whole-buffer figures are asked for only after the last frame is in.
 */
#include "tools/render/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>

LoudnessMeter::LoudnessMeter(int channels, double sampleRate, int mode)
    : state(ebur128_init((unsigned) juce::jmax(1, channels), (unsigned long) std::lround(sampleRate), mode))
{
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy(&state);
}

void LoudnessMeter::add(const juce::AudioBuffer<float>& buffer, int start, int length)
{
    // A negative length would turn into a huge size_t below. The buffer must have as many channels
    // as the meter was built with, since the library reads the frames by its own count.
    if (state == nullptr || length <= 0)
        return;
    const int channels = buffer.getNumChannels();
    interleaved.resize((size_t) length * (size_t) channels);
    for (int c = 0; c < channels; ++c)
    {
        const float* src = buffer.getReadPointer(c, start);
        // Sample i of channel c goes to i * channels + c: in stereo, sample 3 of the right channel
        // lands at index 7.
        for (int i = 0; i < length; ++i)
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = src[i];
    }
    ebur128_add_frames_float(state, interleaved.data(), (size_t) length);
}

LoudnessMeter::Result LoudnessMeter::measure(const juce::AudioBuffer<float>& buffer, double sampleRate,
                                             bool withMomentary)
{
    Result result;
    const int channels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    if (channels < 1 || sampleRate <= 0.0)
        return result;
    result.seconds = total / sampleRate;

    LoudnessMeter meter(channels, sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (meter.state == nullptr)
        return result;

    // At 48 kHz a step is 4800 samples and a full window 19200, so the first three momentary
    // values stay NaN and the fourth is the first reading.
    const int step = juce::jmax(1, (int) std::lround(sampleRate * Result::stepSeconds));
    // Before its window is full the meter averages the missing time as silence: no reading yet.
    const int windowFull = (int) std::lround(sampleRate * Result::momentarySeconds);
    for (int pos = 0; pos < total; pos += step)
    {
        const int n = juce::jmin(step, total - pos);
        meter.add(buffer, pos, n);
        if (withMomentary)
        {
            double m = std::nan("");
            if (pos + n >= windowFull && ebur128_loudness_momentary(meter.state, &m) != EBUR128_SUCCESS)
                m = -HUGE_VAL;
            result.momentaryLufs.push_back(m);
        }
    }

    double value = 0.0;
    // The library's result is copied only on success, so a failed query leaves the default of
    // Result in place.
    if (ebur128_loudness_global(meter.state, &value) == EBUR128_SUCCESS)
        result.integratedLufs = value;
    if (ebur128_loudness_range(meter.state, &value) == EBUR128_SUCCESS)
        result.rangeLu = value;

    double peak = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        double p = 0.0;
        if (ebur128_true_peak(meter.state, (unsigned) c, &p) == EBUR128_SUCCESS)
            peak = juce::jmax(peak, p);
    }
    // The library gives the peak as a linear amplitude: 1.0 becomes 0 dBTP and 0.5 about -6.02.
    result.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    return result;
}

double LoudnessMeter::integratedLufs(const juce::AudioBuffer<float>& buffer, double sampleRate, int start,
                                     int length)
{
    // The start is clamped first because the length limit depends on it. A start past the end
    // leaves a length of 0, and add() then feeds nothing.
    start = juce::jlimit(0, buffer.getNumSamples(), start);
    length = juce::jlimit(0, buffer.getNumSamples() - start, length);
    LoudnessMeter meter(buffer.getNumChannels(), sampleRate, EBUR128_MODE_I);
    if (meter.state == nullptr)
        return -HUGE_VAL;
    meter.add(buffer, start, length);
    double value = -HUGE_VAL;
    if (ebur128_loudness_global(meter.state, &value) != EBUR128_SUCCESS)
        return -HUGE_VAL;
    return value;
}
