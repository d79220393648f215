#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class WumpProcessor;

// The bundle's description for hosts: the two plug-ins with their ports, the editor, and a
// preset each. The knob's port and the preset are described from the live processor (the
// parameter's name, range, default, steps and unit; the program's name), and the rest from the
// build's identity, so that nothing is written twice by hand.
class Lv2Turtle
{
public:
    Lv2Turtle(WumpProcessor& processor, juce::String binaryFileName, juce::String licenseUri);

    // manifest.ttl: what the bundle holds, and where each thing is described.
    juce::String manifest() const;
    // wump.ttl: the plug-ins, their editor and their presets.
    juce::String description() const;

    // Writes both into the bundle folder (made if missing); false when a file cannot be written.
    bool writeInto(const juce::File& bundle) const;

    static constexpr const char* descriptionFileName = "wump.ttl";

    // The printf format (units:render) under which hosts print the parameter's values as the
    // parameter itself writes them, at every step of its range; empty when no plain format does,
    // and hosts then print the value their own way.
    static juce::String renderFormat(const juce::RangedAudioParameter& parameter);

private:
    juce::String plugin(const char* uri, int channels) const;
    juce::String knobPort() const;
    static juce::String quoted(const juce::String& text);

    juce::AudioProcessor& processor;
    const juce::RangedAudioParameter* knob;
    juce::String binary;
    juce::String license;
};
