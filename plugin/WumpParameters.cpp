/*
 * Describes the one float parameter for the tree to create, then binds references to it and to its
 * raw atomic value, so the handle must not outlive the tree.
 */
#include "plugin/WumpParameters.h"

#include "dsp/WumpFacts.h"

#include <locale>
#include <sstream>

juce::AudioProcessorValueTreeState::ParameterLayout WumpParameters::createLayout()
{
    // A skew of 1 keeps the range linear: normalised 0.5 is the midpoint.
    const juce::NormalisableRange<float> range((float) WumpFacts::knobMin, (float) WumpFacts::knobMax,
                                               (float) WumpFacts::knobInterval, 1.0f, false);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{WumpFacts::parameterId, WumpFacts::parameterVersion}, WumpFacts::parameterName,
        range, (float) WumpFacts::knobDefault,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction(textOf)));
    return layout;
}

WumpParameters::WumpParameters(juce::AudioProcessorValueTreeState& tree)
    : wump(*tree.getParameter(WumpFacts::parameterId)),
      wumpValue(*tree.getRawParameterValue(WumpFacts::parameterId))
{
}

juce::String WumpParameters::textOf(float value, int)
{
    std::ostringstream stream;
    // The global locale could write a decimal comma; this one writes a point. The stream's default
    // format drops trailing zeros and keeps six significant digits.
    stream.imbue(std::locale::classic());
    stream << (double) value;
    return juce::String(stream.str());
}
