/*
 * Sets up the processor with one stereo input and one stereo output, both enabled, and a parameter
 * tree holding a single float parameter.
 */
#include "engine/WumpProcessor.h"

WumpProcessor::WumpProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "STATE", createParameterLayout())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout WumpProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The value runs from 0 to 100 in steps of 0.1 and starts at 35.
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"wump", 1}, "Wump",
                                                           juce::NormalisableRange<float>(0.0f, 100.0f, 0.1f),
                                                           35.0f));
    return layout;
}

juce::AudioProcessorEditor* WumpProcessor::createEditor()
{
    // The caller owns and deletes the returned editor.
    return new juce::GenericAudioProcessorEditor(*this);
}
