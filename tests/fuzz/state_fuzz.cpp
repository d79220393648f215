// Saved states from the host over arbitrary bytes: the state document alone (WumpState::read), then
// the processor that restores it (WumpProcessor::setStateInformation).
//
// A document the reader accepts must be whole (a finite knob, the part level off the parameter tree)
// and read back the same once written. Whatever the processor accepts must leave it playing finite
// audio, with a saved state that restores to the same knob. WUMP_FUZZ_WRITE_SEEDS=<folder> writes
// states of the real processor there instead (the seed corpus) and exits.
#include "plugin/WumpProcessor.h"
#include "plugin/WumpState.h"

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
    auto& knob = p.parameters.wump;
    knob.setValueNotifyingHost(knob.convertTo0to1(value));
}

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The framework writes a double to 15 or 16 digits and has no text for infinity: a level comes back
// as the same number to about 1e-14 where it is a plain one.
bool plain(double x)
{
    return x == 0.0 || (std::abs(x) > 1.0e-30 && std::abs(x) < 1.0e30);
}

bool close(double a, double b)
{
    return std::abs(a - b) <= 1.0e-12 * std::abs(b);
}

void fuzzDocument(const std::uint8_t* data, std::size_t size)
{
    WumpState state;
    if (!WumpState::read(data, (int) size, state))
        return;
    // The framework matches element names without regard to case, and the tree keeps their spelling.
    const auto named = [](const juce::ValueTree& tree, const char* name)
    { return tree.getType().toString().equalsIgnoreCase(name); };
    check(named(state.parameters, WumpState::treeType));
    check(!state.parameters.hasProperty("partLevelDb") && !state.parameters.hasProperty("partSeconds"));
    bool knob = false;
    for (const auto& child : state.parameters)
        if (child.getProperty("id").toString() == "wump")
        {
            check(named(child, "PARAM") && std::isfinite((double) child.getProperty("value")));
            knob = true;
        }
    check(knob);
    check(state.hasPartLevel() ? state.partSeconds > 0.0
                               : state.partLevelDb == 0.0 && state.partSeconds == 0.0);

    WumpState written = state;
    if (!plain(state.partLevelDb) || !plain(state.partSeconds))
        written.partLevelDb = written.partSeconds = 0.0;
    juce::MemoryBlock bytes;
    written.write(bytes);
    WumpState back;
    check(WumpState::read(bytes.getData(), (int) bytes.getSize(), back));
    check(back.parameters.isEquivalentTo(written.parameters));
    check(back.hasPartLevel() == written.hasPartLevel() && close(back.partLevelDb, written.partLevelDb) &&
          close(back.partSeconds, written.partSeconds));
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
                check(std::isfinite(buffer.getSample(c, i)));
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
    fuzzDocument(data, size);

    WumpProcessor p;
    p.prepareToPlay(44100.0, 480);
    setKnob(p, 12.3f);
    p.setStateInformation(data, (int) size);
    play(p, 0.5f, 1);

    // What it holds now must survive its own round trip.
    const float knob = p.parameters.wumpValue.load();
    check(knob >= 0.0f && knob <= 100.0f);
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    static WumpProcessor q;
    static const bool prepared = (q.prepareToPlay(44100.0, 480), true);
    (void) prepared;
    q.setStateInformation(saved.getData(), (int) saved.getSize());
    check(q.parameters.wumpValue.load() == knob);
    play(q, 0.5f, 1);
    return 0;
}
