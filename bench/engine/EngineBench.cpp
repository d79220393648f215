// processBlock cost per sample frame and as a real-time factor (seconds of audio per CPU second).
#include "base/SimdDispatch.h"
#include "dsp/FastMath.h"
#include "plugin/WumpProcessor.h"
#include "tests/common/DrumSignal.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int signalSeconds = 8;

// A prepared processor with a looping input signal and the buffers to feed it, so that a
// benchmark's timed loop does little beyond processBlock.
struct Rig
{
    std::unique_ptr<WumpProcessor> processor;
    std::vector<std::vector<float>> signal;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    // Frame index of the next block, shared by whichever source next() is given; a caller that
    // switches source resets it to start that source at its beginning.
    int position = 0;
    int channels;
    int blockSize;

    Rig(double fs, int numChannels, int block, float knob)
        : processor(std::make_unique<WumpProcessor>()),
          signal(drumsignal::make(fs, (int) fs * signalSeconds, numChannels, 0.5f)),
          buffer(numChannels, block), channels(numChannels), blockSize(block)
    {
        // The bus layout is set before prepareToPlay, so that the processor prepares for the
        // channel count being measured.
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        WumpProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        processor->setBusesLayout(layout);
        processor->prepareToPlay(fs, block);
        setKnob(knob);
    }

    void setKnob(float value)
    {
        auto& p = processor->parameters.wump;
        // The host-side setter takes a normalised value from 0 to 1, hence the conversion from
        // knob units.
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    void next(const std::vector<std::vector<float>>* source = nullptr)
    {
        const auto& s = source != nullptr ? *source : signal;
        const int length = (int) s[0].size();
        // Starts over when a whole block no longer fits, so a shorter remainder is never played:
        // 352800 frames in blocks of 512 give 689 blocks and leave out the last 32 frames. The
        // source must hold at least one block.
        if (position + blockSize > length)
            position = 0;
        // Copied afresh for each block, because processBlock works in place and leaves its output
        // in the buffer.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, s[(size_t) c].data() + position, blockSize);
        position += blockSize;
        processor->processBlock(buffer, midi);
    }

    void runSeconds(double fs, double seconds)
    {
        // The block count is rounded down: 12 s at 44100 Hz in blocks of 512 is 1033 blocks, a
        // little under 12 s.
        for (int i = 0; i < (int) (seconds * fs / blockSize); ++i)
            next();
    }
};

void report(benchmark::State& state, double fs, long frames)
{
    // Both per CPU second: seconds per frame (shown with an SI prefix, "n" for nanoseconds) and
    // seconds of audio per second of processing.
    state.counters["per_frame"] =
        benchmark::Counter((double) frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter((double) frames / fs, benchmark::Counter::kIsRate);
}

// Args: sample rate, channels, block size, knob, ramping (0 steady after the learner settled, 1 ramping).
void processBlockCase(benchmark::State& state)
{
    const double fs = (double) state.range(0);
    const int channels = (int) state.range(1);
    const int block = (int) state.range(2);
    const float knob = (float) state.range(3);
    const bool ramping = state.range(4) != 0;
    Rig rig(fs, channels, block, knob);
    rig.runSeconds(fs, 12.0); // learner, follower and warm-up settled

    // Blocks in about 50 ms, rounded down but at least 1: at 48 kHz, 2400 / 512 gives 4.
    const int rampBlocks = std::max(1, (int) (0.05 * fs) / block);
    long frames = 0, blocks = 0;
    for (auto _ : state)
    {
        // Alternates between the knob and a value 20 away, starting with the offset one: 35 goes
        // to 55 first, then back to 35 after rampBlocks blocks. Stepping down from 50 upwards
        // keeps 100 from going past the top. The parameter change is part of the measured time.
        if (ramping && blocks % rampBlocks == 0)
            rig.setKnob((blocks / rampBlocks) % 2 ? knob : (knob >= 50.0f ? knob - 20.0f : knob + 20.0f));
        rig.next();
        frames += block;
        ++blocks;
    }
    report(state, fs, frames);
}

void allCases(benchmark::internal::Benchmark* b)
{
    // Registers the full grid of 72 combinations; the order in Args must match the range indices
    // that processBlockCase reads.
    for (int ramping : {0, 1})
        for (int channels : {2, 1})
            for (int fs : {44100, 48000, 96000})
                for (int block : {64, 512})
                    for (int knob : {0, 35, 100})
                        b->Args({fs, channels, block, knob, ramping});
    b->ArgNames({"fs", "ch", "block", "knob", "ramp"});
}

// A loud burst, then the long decaying tail into digital silence: measured over the silence only.
void tailIntoSilence(benchmark::State& state)
{
    const double fs = 48000.0;
    Rig rig(fs, 2, 512, 35.0f);
    rig.runSeconds(fs, 4.0);
    const auto loud = drumsignal::make(fs, (int) fs, 2, 1.5f);
    // Exactly one block long, so each call to next() reads it from frame 0.
    const std::vector<std::vector<float>> silence(2, std::vector<float>(512, 0.0f));
    long frames = 0;
    int silentBlocks = 0;
    for (auto _ : state)
    {
        if (silentBlocks == 0)
        {
            state.PauseTiming();
            rig.position = 0;
            // 48000 / 512 gives 93 whole blocks, or 47616 frames, so the one-second burst plays
            // without wrapping. It is rendered with the timer paused and is not added to frames.
            for (int i = 0; i < (int) fs / 512; ++i)
                rig.next(&loud);
            state.ResumeTiming();
        }
        rig.position = 0;
        rig.next(&silence);
        frames += 512;
        silentBlocks = (silentBlocks + 1) % 600; // 6.4 s of tail per burst
    }
    report(state, fs, frames);
}

// The counterpart to tailIntoSilence: same rate, block size, knob and 4 s of settling, so a
// difference between the two comes from the signal.
void ordinaryProgramme(benchmark::State& state)
{
    const double fs = 48000.0;
    Rig rig(fs, 2, 512, 35.0f);
    rig.runSeconds(fs, 4.0);
    long frames = 0;
    for (auto _ : state)
    {
        rig.next();
        frames += 512;
    }
    report(state, fs, frames);
}
// Latency, not throughput, of the sidechain's power: each call waits for the one before, as the
// sub-steps do.
template <double (*Power)(double)> void powerLatency(benchmark::State& state)
{
    double x = 1.7;
    for (auto _ : state)
    {
        // Feeding the result back creates the dependency between calls, while the small factor
        // holds x close to 1.5: from 1.7 the next value is about 1.502.
        x = 1.5 + 1e-3 * Power(x);
        benchmark::DoNotOptimize(x);
    }
}

// The standard library's result as the baseline against which sidechainPower is timed.
double standardPower(double x)
{
    return std::pow(x, 1.062);
}

double sidechainPower(double x)
{
    return FastMath::pow1062(x);
}
} // namespace

BENCHMARK_TEMPLATE(powerLatency, standardPower);
BENCHMARK_TEMPLATE(powerLatency, sidechainPower);
BENCHMARK(processBlockCase)->Apply(allCases)->MinTime(0.2);
BENCHMARK(ordinaryProgramme)->MinTime(0.5);
BENCHMARK(tailIntoSilence)->MinTime(0.5);

int main(int argc, char** argv)
{
    // --simd=scalar|sse2|avx2|neon runs that path at most, to compare the paths.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--simd=", 7) == 0)
        {
            base::SimdLevel level;
            if (!base::SimdDispatch::parse(argv[i] + 7, level))
            {
                std::fprintf(stderr, "unknown vector path %s\n", argv[i] + 7);
                return 1;
            }
            // Prints the level limitTo() returns, not the one asked for: avx2 on a machine without
            // it shows as sse2.
            std::fprintf(stderr, "vector path: %s\n",
                         base::SimdDispatch::name(base::SimdDispatch::limitTo(level)));
            // Takes the option out of argv by moving later arguments down one place, because
            // ReportUnrecognizedArguments below would otherwise reject it and end the run.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    // Lives until main returns, so JUCE stays initialised while the benchmarks create and destroy
    // their processors.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
