/*
 * Plays an input buffer through one WumpProcessor block by block and collects the output with
 * compressor readings for each block. render restores any saved state, settles the starting knob,
 * prepares the processor and calls runPass once, or twice when a learning pass comes first. Both
 * passes share the processor, which is how the second profits from the first. knobAt and
 * bypassedAt are asked once per block, at its start time, so automation and bypass move in steps
 * of the block size.
 */
#include "tools/render/RenderDriver.h"

#include "dsp/WumpFacts.h"
#include "plugin/WumpProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Clamps to the knob range, then compares in the 0..1 domain the parameter reports, so a steady
// knob sends no notification for each block.
void setKnob(WumpProcessor& processor, double value)
{
    auto& parameter = processor.parameters.wump;
    const float normalised =
        parameter.convertTo0to1((float) juce::jlimit(WumpFacts::knobMin, WumpFacts::knobMax, value));
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

// Runs before each pass. Layout, rate and block size go in ahead of prepareToPlay, where a JUCE
// processor sets itself up for them.
void prepare(WumpProcessor& processor, int channels, const RenderDriver::Settings& settings)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);
    processor.setRateAndBufferSizeDetails(settings.sampleRate, settings.blockSize);
    // The knob in force when playback starts, as the host sets it before preparing.
    setKnob(processor, RenderDriver::knobAt(settings, 0.0));
    processor.prepareToPlay(settings.sampleRate, settings.blockSize);
}
} // namespace

double RenderDriver::Result::meanGrDb() const
{
    // Each active block weighs the same, whatever its length. Active blocks of 3 and 5 dB with an
    // inactive one between them give 4; no active block gives 0 instead of a division by zero.
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < blockGrDb.size(); ++i)
        if (blockActive[i])
        {
            sum += blockGrDb[i];
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}

double RenderDriver::Result::maxGrDb() const
{
    double m = 0.0;
    for (size_t i = 0; i < blockGrDb.size(); ++i)
        if (blockActive[i])
            m = std::max(m, (double) blockGrDb[i]);
    return m;
}

double RenderDriver::knobAt(const Settings& settings, double seconds)
{
    if (settings.automation != nullptr && !settings.automation->isEmpty())
        return settings.automation->valueAt(seconds);
    return settings.knob;
}

bool RenderDriver::bypassedAt(const Settings& settings, double seconds)
{
    if (settings.bypassFrom < 0.0 && settings.bypassTo < 0.0)
        return false;
    // From 2 to 5, a block starting at 2.0 is bypassed and one starting at 5.0 is not. With only
    // the end given, the start of -1 becomes 0; with only the start given, the span lasts to the
    // end.
    const double from = std::max(0.0, settings.bypassFrom);
    const bool beforeEnd = settings.bypassTo < 0.0 || seconds < settings.bypassTo;
    return seconds >= from && beforeEnd;
}

void RenderDriver::runPass(WumpProcessor& processor, const juce::AudioBuffer<float>& input,
                           const Settings& settings, Result* result, const std::function<void(int)>& advanced)
{
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    // The latency's worth of silence after the input flushes its last samples out of the processor.
    const int total = length + WumpFacts::latencySamples;
    const int skip = settings.keepLatency ? 0 : WumpFacts::latencySamples;
    const int outLength = settings.keepLatency ? total : length;
    if (result != nullptr)
    {
        result->output.setSize(channels, outLength);
        result->output.clear();
    }

    juce::AudioBuffer<float> block(channels, settings.blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += settings.blockSize)
    {
        const int n = std::min(settings.blockSize, total - start);
        // The last block may be shorter; the final true lets JUCE keep the memory it already has.
        block.setSize(channels, n, false, false, true);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            float* dst = block.getWritePointer(c);
            // Falls to 0 once start passes the input, so the tail is pure silence and nothing is
            // read beyond the buffer.
            const int fromInput = juce::jlimit(0, n, length - start);
            if (fromInput > 0)
                std::copy_n(input.getReadPointer(c, start), fromInput, dst);
            std::fill(dst + fromInput, dst + n, 0.0f);
            for (int i = 0; i < fromInput; ++i)
                peak = std::max(peak, std::abs(dst[i]));
        }

        const double seconds = start / settings.sampleRate;
        setKnob(processor, knobAt(settings, seconds));
        const bool bypassed = bypassedAt(settings, seconds);
        if (bypassed)
            processor.processBlockBypassed(block, midi);
        else
            processor.processBlock(block, midi);

        // The learning pass hands in null: its audio is dropped, and what counts is the state it
        // leaves in the processor.
        if (result != nullptr)
        {
            for (int c = 0; c < channels; ++c)
            {
                // Output sample j of the block lands at start + j - skip in the result.
                const int first = std::max(0, skip - start);
                // With 1000 input samples, blocks of 512 and a delay of 6 taken out, the first
                // block copies its samples 6 to 511 to positions 0 to 505, and the second, 494
                // long, fills 506 to 999.
                const int last = std::min(n, outLength + skip - start);
                if (last > first)
                    std::copy(block.getReadPointer(c) + first, block.getReadPointer(c) + last,
                              result->output.getWritePointer(c, start + first - skip));
            }
            result->blockSeconds.push_back(seconds);
            result->blockGrDb.push_back(bypassed ? 0.0f : processor.getCompressor().getBlockMaxGrDb());
            result->blockActive.push_back(!bypassed && peak >= signalThreshold);
        }
        if (advanced)
            advanced(n);
    }
}

RenderDriver::Result RenderDriver::render(const juce::AudioBuffer<float>& input, const Settings& settings,
                                          const Progress& progress)
{
    Result result;
    const int channels = juce::jlimit(1, 2, input.getNumChannels());
    const auto startTicks = juce::Time::getHighResolutionTicks();

    WumpProcessor processor;
    if (settings.initialState.getSize() > 0)
        processor.setStateInformation(settings.initialState.getData(), (int) settings.initialState.getSize());
    Settings given = settings;
    // The processor holds the restored knob by now. It is settled in the copy before prepare and
    // runPass, which both set the knob from these settings.
    if (given.automation == nullptr && !std::isfinite(given.knob))
        given.knob = processor.parameters.wumpValue.load();
    result.startKnob = knobAt(given, 0.0);
    prepare(processor, channels, given);

    // What a saved state brought: installed by prepareToPlay.
    result.stateSeconds = processor.getCompressor().getPartSeconds();

    const int passes = settings.learnFirst ? 2 : 1;
    const double passSamples = (double) (input.getNumSamples() + WumpFacts::latencySamples);
    int pass = 0;
    double done = 0.0;
    double lastReported = -1.0;
    auto advanced = [&](int n)
    {
        done += n;
        const double phaseFraction = passSamples > 0.0 ? done / passSamples : 1.0;
        // Halfway through the second of two passes this is (1 + 0.5) / 2 = 0.75. Reports from here
        // are at least 0.005 apart, and lastReported starts at -1 so that the first block gets
        // through.
        const double overall = (pass + phaseFraction) / passes;
        if (progress && overall - lastReported >= 0.005)
        {
            lastReported = overall;
            progress(pass + 1 < passes ? "learning" : "rendering", phaseFraction, overall);
        }
    };

    if (settings.learnFirst)
    {
        // Play it once, as a session that has been playing, then start again: preparing resets the
        // signal path but keeps what was learned (part level, loudness corrections).
        runPass(processor, input, given, nullptr, advanced);
        if (progress)
            progress("learning", 1.0, 1.0 / passes);
        result.learnedSeconds = processor.getCompressor().getPartSeconds();
        prepare(processor, channels, given);
        ++pass;
        done = 0.0;
    }
    runPass(processor, input, given, &result, advanced);
    // With a learning pass the figure was taken right after it; reading it here would cover two
    // passes.
    if (!settings.learnFirst)
        result.learnedSeconds = processor.getCompressor().getPartSeconds();
    if (progress)
        progress("rendering", 1.0, 1.0);

    const auto& compressor = processor.getCompressor();
    result.partLevelDb = compressor.getPartLevelDb();
    result.partSeconds = compressor.getPartSeconds();
    result.inputGainDb = compressor.getInputGainDb();
    processor.getStateInformation(result.finalState);
    result.processedSeconds = passes * passSamples / settings.sampleRate;
    result.wallSeconds =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
    return result;
}
