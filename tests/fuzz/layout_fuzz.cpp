// Layout documents: kw::LayoutDocuments::addDocument over arbitrary bytes, after the shared
// defaults, then every reader.
#include "kw/art/LayoutDocuments.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
juce::MemoryBlock commonJson;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::MessageManager::getInstance();
    // Loaded once here and reused by every input, so the file isn't read again on each run.
    juce::File(WUMP_COMMON_JSON).loadFileAsData(commonJson);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::LayoutDocuments docs;
    docs.addDocument(static_cast<const char*>(commonJson.getData()), (int) commonJson.getSize());
    docs.addDocument(reinterpret_cast<const char*>(data), (int) size);

    // Empty, dot-only, doubled-dot and trailing-dot paths probe the edges of the lookup; results
    // are dropped, since a crash is the failure looked for.
    for (const char* path : {"", ".", "..", "design", "design.width", "layout.content.0", "frames.lamp.",
                             "a..b", "layout", "glyphs.order", "knob.startDegrees"})
        (void) docs.find(path);
    for (const char* name : {"content", "logo", "room", "", "castle.pivot"})
    {
        const auto r = docs.rect(name, {1.0f, 2.0f, 3.0f, 4.0f});
        (void) docs.hasRect(name);
        (void) r.getCentre();
    }
    // Whatever the document says, a kind must have at least one frame; a zero or negative count
    // traps, which the fuzzer reports as a crash.
    for (const char* kind : {"lamp", "toggle", "button", "selector", "knob"})
        if (docs.frames(kind, 2) < 1)
            __builtin_trap();
    (void) docs.glyphOrder("0123456789").length();
    // The fallback is already in order, and a pair with equal ends passes; just a reversed one
    // traps.
    const auto range = docs.knobRange({-2.6f, 2.6f});
    if (range.second < range.first)
        __builtin_trap();
    (void) docs.designSize({560, 420});
    return 0;
}
