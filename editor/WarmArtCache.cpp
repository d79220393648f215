// Decoding the art of one density in the background.

#include "editor/WarmArtCache.h"

#include "kw/art/PngCheck.h"

// Decodes the layer images of one density on a single worker thread and keeps the results in a map
// that painting can search at any moment. warm() empties the map, notes the density and queues one
// job per matching resource. A job decodes into an image of its own and posts it to the message
// thread, where receive() files it if that density is still the one wanted. Until then find()
// returns null, so callers need another source for the layer. The art source is held by reference
// and must outlive the cache.
WarmArtCache::WarmArtCache(const kw::ArtSource& art) : source(art), pool(1) {}

WarmArtCache::~WarmArtCache()
{
    stop(4000);
}

void WarmArtCache::stop(int timeoutMs)
{
    pool.removeAllJobs(true, timeoutMs);
}

const juce::Image* WarmArtCache::find(const juce::String& layer) const
{
    const auto found = decoded.find(layer);
    return found != decoded.end() && found->second.isValid() ? &found->second : nullptr;
}

void WarmArtCache::warm(int density)
{
    stop(2000);
    decoded.clear();
    warmDensity = density;

    if (source.names == nullptr || source.getResource == nullptr)
        return;

    const juce::String suffix = juce::String(density) + "x_png";
    // A job's posted message can arrive after this object is gone, so it carries a weak reference
    // and looks it up on the message thread.
    const juce::WeakReference<WarmArtCache> cache(this);
    for (int i = 0; i < source.count; ++i)
    {
        const char* resourceName = source.names[i];
        if (resourceName == nullptr)
            continue;
        const juce::String name(resourceName);
        if (!name.endsWith(suffix))
            continue;
        int size = 0;
        const char* data = source.getResource(resourceName, size);
        if (data == nullptr || size <= 0)
            continue;
        // With density 2, "kit2x_png" ends in "2x_png" and gives the layer "kit".
        const juce::String layer = name.dropLastCharacters(suffix.length());

        pool.addJob(
            [cache, layer, data, size, density]
            {
                juce::Thread::setCurrentThreadName("Wump art");
                juce::Image image;
                // The framework's PNG reader does not survive data that libpng rejects.
                if (size > 4 && kw::isWellFormedPng(data, (size_t) size))
                    image = juce::ImageFileFormat::loadFrom(data, (size_t) size);
                juce::MessageManager::callAsync(
                    [cache, layer, density, image]
                    {
                        if (auto* c = cache.get())
                            c->receive(layer, density, image);
                    });
            });
    }
}

void WarmArtCache::receive(const juce::String& layer, int density, const juce::Image& image)
{
    // A message posted before a later warm() can still arrive; without this test a 1x image could
    // land among the 2x ones.
    if (density != warmDensity || !image.isValid())
        return;
    decoded[layer] = image;
    // Drawing it once leaves it ready for the renderer.
    juce::Image scratch(juce::Image::ARGB, 2, 2, true);
    juce::Graphics g(scratch);
    g.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, 2.0f, 2.0f),
                juce::RectanglePlacement::stretchToFit);
}
