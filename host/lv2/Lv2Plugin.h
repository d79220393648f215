#pragma once

#include "plugin/WumpProcessor.h"
#include "host/lv2/Lv2EventLoop.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// One LV2 instance of the plug-in, mono or stereo: the host's ports in front of a WumpProcessor.
// It needs no host feature: urid:map brings the saved state, the options the block length.
class Lv2Plugin
{
public:
    Lv2Plugin(double sampleRate, int channels, const LV2_Feature* const* features);
    ~Lv2Plugin();

    void connect(uint32_t port, void* data) noexcept;
    void activate();
    void run(uint32_t samples) noexcept;

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // Where an editor with instance access reads the published values.
    WumpProcessor& getProcessor() noexcept { return *processor; }

    // The knob the next block plays: the knob's port wherever the host has connected it (hosts
    // set the ports after restoring a state, so the port's value wins over the state's), else
    // the processor's own.
    float knobPlaying() const noexcept;

    // The largest block the host announces, given as a 32- or 64-bit integer atom (hosts differ,
    // and some give a 64-bit value the type of a 32-bit one); 0 when there is none.
    static int64_t announcedMaxBlock(const LV2_Options_Option* options, LV2_URID maxBlockLength,
                                     LV2_URID intType, LV2_URID longType) noexcept;

    // Any block the host sends is processed in pieces of at most this many samples, so that the
    // buffers can be made before the first one.
    static int chunkFor(int64_t announcedMaxBlock) noexcept;

private:
    void takeKnob() noexcept;
    void knobIntoTree();

    Lv2EventLoop::Use loop{false};
    const int channels;
    const double sampleRate;
    std::unique_ptr<WumpProcessor> processor;
    std::atomic<float>* knob = nullptr;
    juce::NormalisableRange<float> knobRange;
    int chunk = 0;
    bool needsPrepare = true;
    juce::AudioBuffer<float> scratch;
    // The piece of scratch the processor works on, re-aimed for every piece: a buffer made per
    // piece would free its (empty) heap block on the audio thread each time.
    juce::AudioBuffer<float> piece;
    juce::MidiBuffer midi;

    const float* knobIn = nullptr;
    const float* enabledIn = nullptr;
    float* latencyOut = nullptr;
    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};

    LV2_URID chunkType = 0, stringType = 0, stateKey = 0, legacyStateKey = 0;

    JUCE_DECLARE_NON_COPYABLE(Lv2Plugin)
};
