// Saved states from the host: WumpProcessor::setStateInformation over arbitrary bytes.
//
// Whatever it accepts must leave a processor that still plays finite audio and whose next saved
// state restores to the same knob. WUMP_FUZZ_WRITE_SEEDS=<folder> writes states of the real
// processor there instead (the seed corpus) and exits.
#include "plugin/WumpProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
void setKnob(WumpProcessor& p, float value)
{
    auto* knob = p.apvts.getParameter("wump");
    knob->setValueNotifyingHost(knob->convertTo0to1(value));
}

void play(WumpProcessor& p, float amplitude, int blocks)
{
    juce::AudioBuffer<float> buffer(2, blocks > 10 ? 480 : 64);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(
                    c, i, amplitude * (float) std::sin(0.05 * (i + 480 * b)) * ((i % 97) < 20 ? 1.0f : 0.1f));
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite(buffer.getSample(c, i)))
                    __builtin_trap();
    }
}

void writeSeeds(const juce::File& folder)
{
    folder.createDirectory();
    const struct
    {
        const char* name;
        float knob, amplitude;
        int blocks;
    } seeds[] = {{"fresh", 35.0f, 0.0f, 0},
                 {"quiet", 0.0f, 0.02f, 200},
                 {"loud", 100.0f, 0.9f, 1200},
                 {"mid", 57.3f, 0.2f, 600}};
    for (const auto& s : seeds)
    {
        WumpProcessor p;
        p.prepareToPlay(48000.0, 480);
        setKnob(p, s.knob);
        play(p, s.amplitude, s.blocks);
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        folder.getChildFile(s.name).replaceWithData(blob.getData(), blob.getSize());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::MessageManager::getInstance();
    if (const char* folder = std::getenv("WUMP_FUZZ_WRITE_SEEDS"))
    {
        writeSeeds(juce::File(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WumpProcessor p;
    p.prepareToPlay(44100.0, 480);
    setKnob(p, 12.3f);
    p.setStateInformation(data, (int) size);
    play(p, 0.5f, 1);

    // What it holds now must survive its own round trip.
    const float knob = p.apvts.getRawParameterValue("wump")->load();
    if (!(knob >= 0.0f && knob <= 100.0f))
        __builtin_trap();
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    static WumpProcessor q;
    static const bool prepared = (q.prepareToPlay(44100.0, 480), true);
    (void) prepared;
    q.setStateInformation(saved.getData(), (int) saved.getSize());
    if (q.apvts.getRawParameterValue("wump")->load() != knob)
        __builtin_trap();
    play(q, 0.5f, 1);
    return 0;
}
