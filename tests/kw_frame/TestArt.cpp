/*
 * Builds resource tables and test images in memory. A table is created, filled through png() and
 * json(), and then handed out by source() as names plus a lookup function. That function is a
 * plain pointer that cannot carry a table with it, so each slot has its own instance of lookup,
 * which forwards to the find() of the table in that slot.
 */
#include "tests/kw_frame/TestArt.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace kwtest
{
namespace
{
using Lookup = const char* (*) (const char*, int&);

constexpr int maxTables = 32;
std::array<ArtTable*, maxTables> tables{};
int tableCount = 0;

template <int N> const char* lookup(const char* name, int& numBytes)
{
    return tables[N]->find(name, numBytes);
}

// Expands to {&lookup<0>, &lookup<1>, …}, so entry i serves slot i.
template <int... I> constexpr std::array<Lookup, sizeof...(I)> makeLookups(std::integer_sequence<int, I...>)
{
    return {&lookup<I>...};
}

constexpr auto lookups = makeLookups(std::make_integer_sequence<int, maxTables>{});
} // namespace

ArtTable& ArtTable::create()
{
    // A table past the last slot would have no lookup function, so raise maxTables when tests need
    // more.
    if (tableCount >= maxTables)
        std::abort();

    auto* table = new ArtTable(); // lives for the process, like generated resources
    table->slot = tableCount;
    tables[static_cast<size_t>(tableCount++)] = table;
    return *table;
}

ArtTable& ArtTable::png(const std::string& resourceName, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    data[resourceName] = out.getMemoryBlock();
    nameStrings.push_back(resourceName);
    return *this;
}

ArtTable& ArtTable::json(const std::string& resourceName, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    data[resourceName] = juce::MemoryBlock(utf8.data(), utf8.size());
    nameStrings.push_back(resourceName);
    return *this;
}

// Call it after the last png() or json(): the name pointers refer into nameStrings, which may move
// its strings when it grows. Each call rebuilds the list and returns the same object.
const kw::ArtSource& ArtTable::source()
{
    names.clear();

    for (const auto& n : nameStrings)
        names.push_back(n.c_str());

    artSource.names = names.data();
    artSource.count = static_cast<int>(names.size());
    artSource.getResource = lookups[static_cast<size_t>(slot)];
    return artSource;
}

// The name must not be null, as it is turned into a std::string. The returned bytes belong to the
// table.
const char* ArtTable::find(const char* name, int& numBytes) const
{
    const auto it = data.find(name);

    if (it == data.end())
    {
        numBytes = 0;
        return nullptr;
    }

    numBytes = static_cast<int>(it->second.getSize());
    return static_cast<const char*>(it->second.getData());
}

juce::Image solid(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

juce::Image strip(int frameWidth, int height, const std::vector<juce::Colour>& colours)
{
    juce::Image image(juce::Image::ARGB, frameWidth * static_cast<int>(colours.size()), height, true);

    for (size_t i = 0; i < colours.size(); ++i)
        image.clear({static_cast<int>(i) * frameWidth, 0, frameWidth, height}, colours[i]);

    return image;
}

juce::Image canvas(int width, int height, juce::Colour background)
{
    return solid(width, height, background);
}

// The largest channel difference, not the sum: differences of 10, 7, 0 and 0 give 10.
int distance(juce::Colour a, juce::Colour b)
{
    const int d[] = {std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())};
    return std::max(std::max(d[0], d[1]), std::max(d[2], d[3]));
}
} // namespace kwtest
