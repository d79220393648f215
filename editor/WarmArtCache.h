#pragma once

// Every layer image of one density, decoded ahead of painting on a thread of its own ("Wump art") and
// handed back through the message thread. Images of a density asked for earlier are dropped on arrival.
// Message thread only, but for the decoding jobs.

#include "kw/art/ArtSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class WarmArtCache
{
public:
    explicit WarmArtCache(const kw::ArtSource&);
    ~WarmArtCache();

    // Forgets the images held and queues a decode of every layer of the density (1..3).
    void warm(int density);
    // Takes back the queued decodes, interrupting one under way and waiting up to the timeout for it.
    void stop(int timeoutMs);

    // The density held; 0 before the first warm.
    int density() const noexcept { return warmDensity; }
    // A layer's decoded image, or null while it has not arrived.
    const juce::Image* find(const juce::String& layer) const;
    const std::map<juce::String, juce::Image>& images() const noexcept { return decoded; }
    int decodesQueued() const { return pool.getNumJobs(); }

private:
    void receive(const juce::String& layer, int density, const juce::Image&);

    const kw::ArtSource& source;
    std::map<juce::String, juce::Image> decoded;
    int warmDensity = 0;
    juce::ThreadPool pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE(WarmArtCache)
    JUCE_DECLARE_NON_COPYABLE(WarmArtCache)
};
