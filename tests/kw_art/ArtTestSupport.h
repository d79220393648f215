#pragma once

#include <juce_graphics/juce_graphics.h>

#include "kw/art/ArtSource.h"

#include <memory>
#include <string>
#include <vector>

namespace kwart
{
// A resource table built in the test, shaped like the generated one. Its lookup
// finds resources by the address of the name string the store was handed, so
// one plain function serves every table. Lookups are counted.
class ArtTable
{
public:
    ArtTable();
    ~ArtTable();

    ArtTable(const ArtTable&) = delete;
    ArtTable& operator=(const ArtTable&) = delete;

    ArtTable& add(const std::string& resourceName, const juce::MemoryBlock& bytes);
    ArtTable& png(const std::string& resourceName, const juce::Image& image);
    ArtTable& text(const std::string& resourceName, const std::string& bytes);
    // A name whose lookup answers null.
    ArtTable& missing(const std::string& resourceName);

    const kw::ArtSource& source();
    int lookups() const;

    struct Entry;

private:
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<const char*> names;
    kw::ArtSource artSource;
};

juce::MemoryBlock pngBytes(const juce::Image& image);
juce::Image solid(int width, int height, juce::Colour colour);
// Frames of frameWidth side by side, frame i in colours[i], then extraColumns in white.
juce::Image strip(int frameWidth, int height, const std::vector<juce::Colour>& colours, int extraColumns = 0);
juce::Image canvas(int width, int height, juce::Colour background = juce::Colours::black);

// Largest per-channel difference, alpha included.
int distance(juce::Colour a, juce::Colour b);
bool near(juce::Colour a, juce::Colour b, int tolerance = 8);
bool sameImage(const juce::Image& a, const juce::Image& b);
bool allPixels(const juce::Image& image, juce::Colour colour);
// Pixels differing from the background by more than a little.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Colour background);
} // namespace kwart
