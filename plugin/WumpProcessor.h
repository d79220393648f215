#pragma once

#include "dsp/FetCompressor.h"
#include "plugin/WumpParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

class WumpProcessor : public juce::AudioProcessor
{
public:
    // Three-band peak follower of the mono input, in float; feeds the editor's drummer.
    struct BandMeter
    {
        float c120 = 0.0f, c150 = 0.0f, c1500 = 0.0f, c5000 = 0.0f;
        float lp120 = 0.0f, lp150 = 0.0f, lp1500 = 0.0f, lp5000 = 0.0f;

        void prepare(double sampleRate) noexcept;
        void measure(const float* const* channels, int numChannels, int numSamples, float& low, float& mid,
                     float& high) noexcept;
    };

    WumpProcessor();
    ~WumpProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        return WumpParameters::createLayout();
    }

    const juce::String getName() const override { return "Wump"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    // Hosts list the one program by name, and the LV2 bundle's preset carries the same one.
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    const FetCompressor& getCompressor() const noexcept { return compressor; }

    juce::AudioProcessorValueTreeState apvts;
    WumpParameters parameters{apvts};

    // Published for the editor: the audio thread only raises these, the editor exchanges them with 0.
    std::atomic<float> grPeakDb{0.0f};
    std::atomic<float> lowBandPeak{0.0f};
    std::atomic<float> midBandPeak{0.0f};
    std::atomic<float> highBandPeak{0.0f};
    std::atomic<int32_t> blockCounter{0};

private:
    void applyRestoredLevel() noexcept;
    static void raise(std::atomic<float>& held, float value) noexcept;
    void clearOutputsWithoutInput(juce::AudioBuffer<float>& buffer) const noexcept;

    FetCompressor compressor;

    // Written by the audio thread, read by the state save on the message thread.
    std::atomic<double> savedPartLevelDb{0.0};
    std::atomic<double> savedPartSeconds{0.0};

    // Written by a state restore, installed by the audio thread once restorePending is seen.
    std::atomic<double> restoreLevelDb{0.0};
    std::atomic<double> restoreSeconds{0.0};
    std::atomic<bool> restorePending{false};

    BandMeter bandMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WumpProcessor)
};
