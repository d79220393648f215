#include "kw/art/ArtStore.h"

#include "kw/art/ResourceName.h"

namespace kw
{

ArtStore::ArtStore(const ArtSource& source)
{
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
            if (name == nullptr || !parseResourceName(name, stem, density, extension))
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
        if (name == nullptr || !parseResourceName(name, stem, density, extension) || extension != "png")
            continue;

        int numBytes = 0;
        const char* data = source.getResource(name, numBytes);
        if (data == nullptr || numBytes <= 0)
            continue;

        auto& layer = layers[stem];
        if (layer == nullptr)
            layer = std::make_unique<ArtLayer>();

        auto& slot = layer->slots[(size_t) (density - 1)];
        slot.data = data;
        slot.size = numBytes;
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
