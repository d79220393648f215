// Art bytes: a one-layer kw::ArtSource over arbitrary bytes, decoded through kw::ArtLayer at each
// density and drawn every way the controls draw it. Each input runs twice: as it is, and with every
// chunk's CRC recomputed, so that mutations get past the byte check and into the decoder.
#include "kw/art/ArtSource.h"
#include "kw/art/ArtStore.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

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

std::uint32_t crc32(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the signature.
void repairCrcs(std::vector<std::uint8_t>& png)
{
    std::size_t at = 8;
    while (at + 12 <= png.size())
    {
        const std::uint64_t length = be32(&png[at]);
        if (at + 12 + length > png.size())
            return;
        const auto crc = crc32(&png[at + 4], 4 + (std::size_t) length);
        for (int k = 0; k < 4; ++k)
            png[at + 8 + (std::size_t) length + (std::size_t) k] = (std::uint8_t)(crc >> (24 - 8 * k));
        at += 12 + (std::size_t) length;
    }
}

void decodeAndDraw(const std::uint8_t* data, std::size_t size)
{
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
    decodeAndDraw(data, size);
    std::vector<std::uint8_t> repaired(data, data + size);
    repairCrcs(repaired);
    decodeAndDraw(repaired.data(), repaired.size());
    return 0;
}
