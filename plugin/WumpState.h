#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state as hosts keep it: one XML element "STATE" that holds the parameter tree and, once
// something was learned, the part level and the seconds of programme behind it, in the framework's
// XML-to-binary wrapping. Bytes from a project file are checked whole before anything of them is used.
class WumpState
{
public:
    // The root element's name, and the parameter tree's type.
    static constexpr const char* treeType = "STATE";

    // The parameter tree; it never carries the two attributes of the part level.
    juce::ValueTree parameters;
    double partLevelDb = 0.0;
    // 0 when nothing was learned; partLevelDb then means nothing.
    double partSeconds = 0.0;

    bool hasPartLevel() const noexcept { return partSeconds > 0.0; }

    // False, with state left as it was, for bytes that are not a usable state.
    static bool read(const void* data, int sizeInBytes, WumpState& state);
    // Writes nothing when the tree has no XML form.
    void write(juce::MemoryBlock& dest) const;

private:
    static bool isSafeToParse(const void* data, int sizeInBytes) noexcept;
    static bool holdsUsableKnob(const juce::XmlElement& root);
};
