#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

// What the AAX host reads when it asks the plug-in for its effect descriptions, formed the way
// JUCE's AAX client forms it from the build identity and a live processor. The AAX SDK is not
// needed: the values are plain data, so the registration can be checked on every platform.
class HostDescription
{
public:
    // One AAX stem format and the channel set JUCE maps it to.
    struct StemFormat
    {
        const char* name = "";
        juce::AudioChannelSet channels;
    };

    // One registered configuration (an AAX component description).
    struct Component
    {
        StemFormat input, output;
        bool audioIn = false, audioOut = false, bufferLength = false;
        uint32_t manufacturerId = 0, productId = 0;
        bool canBypass = false;
        bool clientEditor = false;
        int32_t nativeId = 0;
        bool offersAudioSuite = false;
        int32_t audioSuiteId = 0;
        bool multiMono = false;
        bool observesTransport = false;
        juce::StringArray midiNodes;
        int numMeters = 0;
        bool sideChainInput = false;
        juce::StringArray auxOutputStems;
    };

    juce::String effectIdentifier;
    juce::StringArray names;
    uint32_t category = 0;
    juce::String pageTableFile;
    int numMeters = 0;
    std::vector<Component> components;

    // What the collection (the plug-in package) carries besides the effect.
    juce::String manufacturerName;
    juce::StringArray packageNames;
    uint32_t packageVersion = 0;

    // Tries every stem format for the input against every one for the output, as the host's
    // registration does, and keeps the pairs the processor accepts. The processor's current
    // layout is left as it was.
    static HostDescription describe(juce::AudioProcessor& processor);

    // The AAX stem formats in the order the registration tries them.
    static const std::vector<StemFormat>& stemFormats();

    // "Malo" -> 0x4d616c6f: first character in the most significant byte.
    static uint32_t fourCharCode(const char* fourCharacters) noexcept;
};
