#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "kw/art/ArtSource.h"
#include "tests/common/QuietProcessor.h"

#include <map>
#include <string>
#include <vector>

namespace kwtest
{
// A resource table built at run time, in the shape of the generated one. Tables
// are never destroyed: the process-wide art cache remembers them by address.
class ArtTable
{
public:
    // A new table with a lookup function of its own.
    static ArtTable& create();

    ArtTable& png(const std::string& resourceName, const juce::Image& image);
    ArtTable& json(const std::string& resourceName, const juce::String& text);

    const kw::ArtSource& source();

    const char* find(const char* name, int& numBytes) const;

private:
    ArtTable() = default;

    std::map<std::string, juce::MemoryBlock> data;
    std::vector<std::string> nameStrings;
    std::vector<const char*> names;
    kw::ArtSource artSource;
    int slot = -1;
};

juce::Image solid(int width, int height, juce::Colour colour);

// count frames of frameWidth × height side by side, frame i in colours[i].
juce::Image strip(int frameWidth, int height, const std::vector<juce::Colour>& colours);

// An image filled with background, for drawing into.
juce::Image canvas(int width, int height, juce::Colour background = juce::Colours::black);

// Per-channel distance, alpha included.
int distance(juce::Colour a, juce::Colour b);

inline juce::Colour pal(juce::uint32 argb)
{
    return juce::Colour(argb);
}

// The smallest processor an editor can stand on.
class TestProcessor : public wumptest::QuietProcessor
{
public:
    const juce::String getName() const override { return "Tester"; }
};
} // namespace kwtest

#define EXPECT_COLOUR(image, x, y, expected, tolerance)                                                      \
    EXPECT_LE(kwtest::distance((image).getPixelAt(x, y), (expected)), tolerance)                             \
        << "pixel (" << (x) << ", " << (y) << ") is " << (image).getPixelAt(x, y).toDisplayString(true)      \
        << ", expected " << (expected).toDisplayString(true)
