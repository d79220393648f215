// Resource names: kw::parseResourceName over arbitrary text, taken as UTF-8 under the same check as the art
// store makes.
#include "kw/art/ResourceName.h"
#include "base/Utf8.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    if (size > 4096 || !base::isWellFormedUtf8(text, size))
        return 0;
    juce::String stem, extension;
    int density = -7;
    if (kw::parseResourceName(juce::String::fromUTF8(text, (int) size), stem, density, extension))
    {
        if (stem.isEmpty() || density < 1 || density > 3 || extension != extension.toLowerCase())
            __builtin_trap();
    }
    return 0;
}
