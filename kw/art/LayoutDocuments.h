#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace kw
{

// The layout documents of one plug-in face in the order they were added: the
// catalogue's shared defaults first, the plug-in's own document after them.
// Lookups visit the documents from the last added, leaf by leaf.
class LayoutDocuments
{
public:
    void addDocument(const char* utf8, int numBytes);

    juce::var find(const juce::String& path) const;

    juce::Rectangle<float> rect(const juce::String& name, juce::Rectangle<float> fallback) const;
    bool hasRect(const juce::String& name) const;
    int frames(const juce::String& kind, int fallback) const;
    juce::String glyphOrder(const juce::String& fallback) const;
    // (start, end) in radians, clockwise from twelve o'clock.
    std::pair<float, float> knobRange(std::pair<float, float> fallback) const;
    std::pair<int, int> designSize(std::pair<int, int> fallback) const;

private:
    std::vector<juce::var> documents;
};

} // namespace kw
