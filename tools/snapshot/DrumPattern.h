#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A generated drum part for exercising the editor: one bar of eight steps at 120 bpm, a kick on steps 0
// and 4, a tom on 2 and 6 and a cymbal on 3 and 7, loud enough to make the compressor work.
class DrumPattern
{
public:
    explicit DrumPattern(double sampleRate = 48000.0) : rate(sampleRate) {}

    void render(juce::AudioBuffer<float>& buffer)
    {
        const double pi = juce::MathConstants<double>::pi;
        const double step = rate * 0.25;
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const double inStep = std::fmod((double) position, step);
            const int index = (int) std::fmod((double) position / step, 8.0);
            const double t = inStep / rate;
            double s = 0.0;
            if (index == 0 || index == 4)
                s += 0.9 * std::sin(2.0 * pi * (50.0 + 80.0 * std::exp(-t * 30.0)) * t) * std::exp(-t * 9.0);
            if (index == 2 || index == 6)
                s += 0.6 * std::sin(2.0 * pi * 220.0 * t) * std::exp(-t * 14.0);
            if (index == 3 || index == 7)
                s += 0.35 * (noise.nextFloat() * 2.0f - 1.0f) * std::exp(-t * 6.0);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample(ch, i, (float) s);
        }
    }

private:
    double rate;
    juce::int64 position = 0;
    juce::Random noise{1234};
};
