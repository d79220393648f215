// Runs WumpProcessor directly on a planar 32-bit float file, the way the hosting tests drive the
// built binaries, so that the two can be compared sample for sample.
//
//   wump_reference_render <rate> <channels> <block> <knob> <mode> <in> <out> [learn [state-out]]
//
// Modes: "process" (the knob set once the processor is prepared), "start" (the knob set before
// it is prepared, as a host that sets its controls before the first block), "bypass", and
// "restore" / "restore-start": a first instance hears <learn> at <knob>, its state is saved (and
// written to <state-out> when given) and restored into a fresh instance, which then processes
// <in>; the knob and the state reach each instance after it is prepared, or before.
//
//   wump_reference_render base64 <state> <text-out>
//
// writes a state as the framework's LV2 wrapper stored it: the framework's base64 text.

#include "plugin/WumpProcessor.h"

#include <cstdio>
#include <memory>

namespace
{
juce::AudioBuffer<float> readPlanar(const juce::File& file, int channels)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    const int samples = (int) (data.getSize() / sizeof(float)) / channels;
    juce::AudioBuffer<float> buffer(channels, samples);
    const auto* raw = static_cast<const float*>(data.getData());
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom(c, 0, raw + (size_t) c * (size_t) samples, samples);
    return buffer;
}

bool writePlanar(const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock data;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        data.append(buffer.getReadPointer(c), (size_t) buffer.getNumSamples() * sizeof(float));
    return file.replaceWithData(data.getData(), data.getSize());
}

std::unique_ptr<WumpProcessor> unprepared(int channels)
{
    auto p = std::make_unique<WumpProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    p->setBusesLayout(layout);
    return p;
}

void prepare(WumpProcessor& p, double rate, int block)
{
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
}

void setKnob(WumpProcessor& p, float knob)
{
    auto* parameter = p.apvts.getParameter("wump");
    parameter->setValueNotifyingHost(parameter->convertTo0to1(knob));
}

void run(WumpProcessor& p, juce::AudioBuffer<float>& audio, int block, bool bypassed)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = std::min(block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        if (bypassed)
            p.processBlockBypassed(view, midi);
        else
            p.processBlock(view, midi);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The text the framework's LV2 wrapper stored for a state.
    if (argc == 4 && juce::String(argv[1]) == "base64")
    {
        juce::MemoryBlock state;
        return juce::File(argv[2]).loadFileAsData(state) &&
                       juce::File(argv[3]).replaceWithText(state.toBase64Encoding())
                   ? 0
                   : 1;
    }
    if (argc < 8)
    {
        std::fprintf(stderr, "usage: %s rate channels block knob mode in out [learn [state-out]]\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;

    const double rate = juce::String(argv[1]).getDoubleValue();
    const int channels = juce::jlimit(1, 2, juce::String(argv[2]).getIntValue());
    const int block = juce::jmax(1, juce::String(argv[3]).getIntValue());
    const float knob = juce::String(argv[4]).getFloatValue();
    const juce::String mode(argv[5]);
    auto audio = readPlanar(juce::File(argv[6]), channels);

    const bool restoring = mode == "restore" || mode == "restore-start";
    const bool preparedFirst = mode == "process" || mode == "bypass" || mode == "restore";
    if (!restoring && !preparedFirst && mode != "start")
        return 2;

    auto p = unprepared(channels);
    if (restoring)
    {
        if (argc < 9)
            return 2;
        auto learn = readPlanar(juce::File(argv[8]), channels);
        if (preparedFirst)
            prepare(*p, rate, block);
        setKnob(*p, knob);
        if (!preparedFirst)
            prepare(*p, rate, block);
        run(*p, learn, block, false);
        juce::MemoryBlock state;
        p->getStateInformation(state);
        if (argc > 9 && !juce::File(argv[9]).replaceWithData(state.getData(), state.getSize()))
            return 1;

        p = unprepared(channels);
        if (preparedFirst)
            prepare(*p, rate, block);
        p->setStateInformation(state.getData(), (int) state.getSize());
        if (!preparedFirst)
            prepare(*p, rate, block);
    }
    else if (preparedFirst)
    {
        prepare(*p, rate, block);
        setKnob(*p, knob);
    }
    else
    {
        setKnob(*p, knob);
        prepare(*p, rate, block);
    }

    run(*p, audio, block, mode == "bypass");
    return writePlanar(juce::File(argv[7]), audio) ? 0 : 1;
}
