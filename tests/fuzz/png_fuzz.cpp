// Art bytes: a one-layer kw::ArtSource over arbitrary bytes, decoded through kw::ArtLayer at each
// density and drawn every way the controls draw it.
#include "kw/art/ArtSource.h"
#include "kw/art/ArtStore.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
const char* bytes = nullptr;
int numBytes = 0;
const char* const names[] = {"fuzz2x_png"};

const char* getResource(const char* name, int& size)
{
    size = juce::String(name) == names[0] ? numBytes : 0;
    return size > 0 ? bytes : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::MessageManager::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    bytes = reinterpret_cast<const char*>(data);
    numBytes = (int) size;
    const kw::ArtSource source{names, 1, getResource};
    kw::ArtStore store(source);
    auto* layer = store.layer("fuzz");
    if (layer == nullptr)
        __builtin_trap();

    juce::Image canvas(juce::Image::ARGB, 48, 40, true);
    juce::Graphics g(canvas);
    for (float scale : {1.0f, 2.0f, 3.0f})
    {
        const auto& img = layer->image(scale);
        if (img.isValid() && (img.getWidth() <= 0 || img.getHeight() <= 0))
            __builtin_trap();
        layer->draw(g, {2.0f, 3.0f, 40.0f, 30.0f}, scale, juce::RectanglePlacement::stretchToFit);
        layer->drawFrame(g, {0.0f, 0.0f, 20.0f, 20.0f}, scale, 1, 3);
        layer->drawRotated(g, {4.0f, 4.0f, 30.0f, 12.0f}, scale, 0.7f);
    }
    return 0;
}
