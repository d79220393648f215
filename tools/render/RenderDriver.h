#pragma once

#include "dsp/WumpFacts.h"
#include "io/Automation.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class WumpProcessor;

// Runs a buffer through a real WumpProcessor in blocks, the way a host bounces a track: knob and
// automation set at block starts, the host's bypass over a span, the latency taken out.
class RenderDriver
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double knob = WumpFacts::knobDefault;   // not finite: the knob of initialState (or the default)
        const Automation* automation = nullptr; // when set, it rules the knob
        int blockSize = 512;
        double bypassFrom = -1.0; // blocks whose start lies in [from, to) go through processBlockBypassed
        double bypassTo = -1.0;
        juce::MemoryBlock initialState; // empty: a fresh plug-in
        bool learnFirst = true;
        bool keepLatency = false;
    };

    struct Result
    {
        juce::AudioBuffer<float> output;
        // Per block of the final pass: its start time, the compressor's largest gain reduction in it,
        // and whether the input carried signal there (bypassed blocks never count).
        std::vector<double> blockSeconds;
        std::vector<float> blockGrDb;
        std::vector<bool> blockActive;
        double startKnob = 0.0;
        double partLevelDb = 0.0;
        double partSeconds = 0.0;
        // What the learner holds after one pass over the file (the learning pass, or the render without
        // one), and what a saved state brought before it.
        double learnedSeconds = 0.0;
        double stateSeconds = 0.0;
        double inputGainDb = 0.0;
        juce::MemoryBlock finalState;
        double processedSeconds = 0.0; // audio through the processor, over every pass
        double wallSeconds = 0.0;

        double meanGrDb() const;
        double maxGrDb() const;
    };

    // Called now and then with the pass under way ("learning" or "rendering"), the fraction of it done
    // and the fraction of the whole job done (both 0..1).
    using Progress = std::function<void(const char* phase, double phaseFraction, double overall)>;

    // A block carries signal when its input peak reaches this (about -60 dBFS).
    static constexpr float signalThreshold = 0.001f;

    static Result render(const juce::AudioBuffer<float>& input, const Settings& settings,
                         const Progress& progress = {});

    // The knob value a host would send at a block start.
    static double knobAt(const Settings& settings, double seconds);
    static bool bypassedAt(const Settings& settings, double seconds);

private:
    static void runPass(WumpProcessor& processor, const juce::AudioBuffer<float>& input,
                        const Settings& settings, Result* result, const std::function<void(int)>& advanced);
};
