#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>

// What the LV2 binary and its Turtle description must agree on: the two plug-ins of the bundle,
// their URIs and their ports. The control ports come first, so that they keep their indices in
// both plug-ins and the one editor serves both.
//
// The stereo plug-in keeps the URI that saved sessions already name.
struct Lv2Bundle
{
    static constexpr const char* stereoUri = JucePlugin_LV2URI;
    static constexpr const char* monoUri = JucePlugin_LV2URI "-mono";
    static constexpr const char* uiUri = JucePlugin_LV2URI "#ui";
    // The key of the saved state: the processor's own state bytes.
    static constexpr const char* stateKey = JucePlugin_LV2URI "#state";
    // Where the framework's LV2 wrapper, which earlier builds used, kept them (as base64 text).
    static constexpr const char* legacyStateKey = JucePlugin_LV2URI ":StateString";

    enum Port : uint32_t
    {
        knob = 0,
        enabled = 1,
        latency = 2,
        firstAudio = 3
    };

    static constexpr uint32_t audioIn(int channel) noexcept { return firstAudio + (uint32_t) channel; }
    static constexpr uint32_t audioOut(int channel, int channels) noexcept
    {
        return firstAudio + (uint32_t) (channels + channel);
    }
    static constexpr uint32_t portCount(int channels) noexcept
    {
        return firstAudio + 2u * (uint32_t) channels;
    }

    // The data of the host feature with this URI; null when the host does not offer it.
    static void* feature(const LV2_Feature* const* features, const char* uri) noexcept
    {
        for (auto* f = features; f != nullptr && *f != nullptr; ++f)
            if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0)
                return (*f)->data;
        return nullptr;
    }
};
