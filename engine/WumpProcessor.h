/*
 * Declares a JUCE processor that leaves the audio buffer untouched, so input samples come out
 * unchanged. Its one piece of state is the parameter tree, filled during construction.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Placeholder until the processor lands: passes audio through.
class WumpProcessor : public juce::AudioProcessor
{
public:
    WumpProcessor();

    // Static because the constructor calls it while initialising apvts, before the object is
    // complete.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "Wump"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    // Registers its parameters with this processor when constructed, so it must stay a member and
    // live as long as the processor.
    juce::AudioProcessorValueTreeState apvts;
};
