#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

#include <ebur128.h>

// EBU R128 / BS.1770-4 loudness of a whole buffer through libebur128: gated integrated loudness,
// loudness range, true peak, and the momentary (400 ms) loudness every 100 ms for pictures.
class LoudnessMeter
{
public:
    struct Result
    {
        double integratedLufs = -HUGE_VAL; // -inf for silence
        double rangeLu = 0.0;
        double truePeakDbtp = -HUGE_VAL;
        double seconds = 0.0;
        // Value i covers the 400 ms up to (i + 1) steps; NaN until a whole window is in, -inf while silent.
        std::vector<double> momentaryLufs;
        static constexpr double stepSeconds = 0.1;
        static constexpr double momentarySeconds = 0.4;
    };

    static Result measure(const juce::AudioBuffer<float>& buffer, double sampleRate,
                          bool withMomentary = false);
    // Loudness of a part of a buffer (for checks on stretches of a render).
    static double integratedLufs(const juce::AudioBuffer<float>& buffer, double sampleRate, int start,
                                 int length);

private:
    LoudnessMeter(int channels, double sampleRate, int mode);
    ~LoudnessMeter();
    void add(const juce::AudioBuffer<float>& buffer, int start, int length);

    ebur128_state* state = nullptr;
    std::vector<float> interleaved;
};
