/*
 * Builds the channels sample by sample: the time picks an eighth-note step, the step picks the
 * drum, and one seeded noise source feeds snare, hat and room. Noise is drawn once per channel and
 * sample, so equal arguments give equal signals, but channel 0 of a stereo signal differs from a
 * mono one.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A deterministic drum-room-like test signal: kick, snare, hats and a noisy room tail,
// with the two channels decorrelated a little. Peaks near -3 dBFS.
namespace drumsignal
{
struct Noise
{
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // Drops the generator's weaker low bits; the 24 left map to -1 up to just under 1 and fit
        // a float exactly.
        return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
    }
};

inline std::vector<std::vector<float>> make(double fs, int numSamples, int numChannels, float gain = 1.0f,
                                            uint32_t seed = 1)
{
    std::vector<std::vector<float>> out((size_t) numChannels, std::vector<float>((size_t) numSamples, 0.0f));
    const double beat = 0.25; // seconds per eighth note at 120 bpm
    Noise noise(seed);
    // Two slots each, so numChannels must not exceed 2.
    double room[2] = {0.0, 0.0};
    double hp[2] = {0.0, 0.0};
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / fs;
        const int step = (int) std::floor(t / beat);
        const double tb = t - step * beat;
        double kick = 0.0, snare = 0.0, hat = 0.0;
        // The phase is the integral of a pitch that falls from 110 Hz to 50 Hz.
        if (step % 4 == 0)
            kick =
                0.7 * std::exp(-tb * 18.0) *
                std::sin(2.0 * 3.141592653589793 * (50.0 * tb + 60.0 * (1.0 - std::exp(-tb * 30.0)) / 30.0));
        if (step % 4 == 2)
            snare = std::exp(-tb * 25.0) * (0.3 * std::sin(2.0 * 3.141592653589793 * 190.0 * tb));
        for (int c = 0; c < numChannels; ++c)
        {
            const double w = noise.next();
            double s = kick + snare;
            if (step % 4 == 2)
                s += 0.35 * std::exp(-tb * 22.0) * w;
            hp[c] = 0.6 * (hp[c] + w) - 0.6 * hp[c];
            hat = 0.12 * std::exp(-tb * 60.0) * (w - hp[c]);
            room[c] = 0.9995 * room[c] + 0.0008 * w * (std::abs(s) + 0.05);
            out[(size_t) c][(size_t) i] = gain * (float) (s + hat + 8.0 * room[c]) * (c == 0 ? 1.0f : 0.93f);
        }
    }
    return out;
}
} // namespace drumsignal
