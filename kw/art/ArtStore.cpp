/*
 * Turns a table of embedded resources into image layers and layout documents. The constructor
 * walks the table once for each of the two JSON stems and once more for the PNG files, skipping
 * entries whose name or data it cannot use. It keeps pointers to the PNG bytes and decodes
 * nothing, so the table's data must outlive the store.
 */
#include "kw/art/ArtStore.h"

#include "kw/art/ResourceName.h"
#include "base/Utf8.h"

#include <cstring>
#include <limits>

namespace kw
{
namespace
{
// Resource names are UTF-8 from the generated table; anything else is not ours.
bool parseName(const char* name, juce::String& stem, int& density, juce::String& extension)
{
    if (name == nullptr)
        return false;

    const auto length = std::strlen(name);
    // The length is bounded because fromUTF8 takes an int.
    if (length == 0 || length > (size_t) std::numeric_limits<int>::max() ||
        !base::isWellFormedUtf8(name, length))
        return false;

    return parseResourceName(juce::String::fromUTF8(name, (int) length), stem, density, extension);
}
} // namespace

ArtStore::ArtStore(const ArtSource& source)
{
    // An unusable table leaves the store empty; layer then returns null for every name.
    if (source.names == nullptr || source.count <= 0 || source.getResource == nullptr)
        return;

    juce::String stem, extension;
    int density = 1;

    // The shared defaults first, so that the plug-in's own values win.
    for (const char* wantedStem : {"common", "art"})
    {
        for (int i = 0; i < source.count; ++i)
        {
            const char* name = source.names[i];
            if (!parseName(name, stem, density, extension))
                continue;
            if (extension != "json" || stem != wantedStem)
                continue;

            int numBytes = 0;
            const char* data = source.getResource(name, numBytes);
            if (data != nullptr && numBytes > 0)
                documents.addDocument(data, numBytes);
        }
    }

    for (int i = 0; i < source.count; ++i)
    {
        const char* name = source.names[i];
        if (!parseName(name, stem, density, extension) || extension != "png")
            continue;

        int numBytes = 0;
        const char* data = source.getResource(name, numBytes);
        if (data == nullptr || numBytes <= 0)
            continue;

        // The densities of one stem share a layer: the first PNG of a stem creates it and the
        // later ones fill its other slots.
        auto& layer = layers[stem];
        if (layer == nullptr)
            layer = std::make_unique<ArtLayer>();

        // Density counts from 1 and slots from 0, so 2x goes to index 1. A second entry with the
        // same stem and density replaces the first.
        auto& slot = layer->slots[(size_t) (density - 1)];
        slot.data = data;
        slot.size = numBytes;
        // Cleared along with the new bytes, since ArtLayer decodes only while this image is
        // invalid.
        slot.image = {};
        layer->maxDensity = juce::jmax(layer->maxDensity, density);
    }
}

ArtLayer* ArtStore::layer(const juce::String& name) const
{
    const auto found = layers.find(name);
    if (found == layers.end() || found->second == nullptr || found->second->maxDensity <= 0)
        return nullptr;
    return found->second.get();
}

} // namespace kw
