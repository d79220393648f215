#include "host/lv2/Lv2Plugin.h"

#include "host/lv2/Lv2Bundle.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int defaultChunk = 4096;
constexpr int smallestChunk = 64;
constexpr int largestChunk = 8192;

juce::AudioChannelSet setFor(int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

std::unique_ptr<WumpProcessor> makeProcessor(int channels)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    auto p = std::make_unique<WumpProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(setFor(channels));
    layout.outputBuses.add(setFor(channels));
    p->setBusesLayout(layout);
    return p;
}

// The text the framework's LV2 wrapper saved: "<size>.<base64>" in its own alphabet. The size is
// checked against the text before anything is decoded, so that no text asks for more memory than
// it could fill.
bool decodeLegacyState(const char* text, size_t size, juce::MemoryBlock& result)
{
    const std::string s(text, strnlen(text, size));
    const auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 10)
        return false;
    uint64_t declared = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if ((unsigned char) s[i] >= 0x80)
            return false;
        if (i < dot)
        {
            if (s[i] < '0' || s[i] > '9')
                return false;
            declared = declared * 10 + (uint64_t) (s[i] - '0');
        }
    }
    if (declared > (s.size() - dot - 1) * 6 / 8 + 1 || declared > (uint64_t) INT_MAX)
        return false;
    return result.fromBase64Encoding(juce::String(s.c_str()));
}
} // namespace

Lv2Plugin::Lv2Plugin(double rate, int channelCount, const LV2_Feature* const* features)
    : channels(channelCount == 1 ? 1 : 2), sampleRate(rate > 0.0 ? rate : 48000.0),
      processor(makeProcessor(channels))
{
    knob = &processor->parameters.wumpValue;
    knobRange = processor->parameters.wump.getNormalisableRange();
    // The tree now holds the parameter's value, and only a restore writes to it again (see
    // knobIntoTree).
    processor->apvts.copyState();

    int64_t announced = 0;
    if (auto* map = static_cast<const LV2_URID_Map*>(Lv2Bundle::feature(features, LV2_URID__map)))
    {
        auto urid = [map](const char* uri) { return map->map(map->handle, uri); };
        chunkType = urid(LV2_ATOM__Chunk);
        stringType = urid(LV2_ATOM__String);
        stateKey = urid(Lv2Bundle::stateKey);
        legacyStateKey = urid(Lv2Bundle::legacyStateKey);
        if (auto* options =
                static_cast<const LV2_Options_Option*>(Lv2Bundle::feature(features, LV2_OPTIONS__options)))
            announced = announcedMaxBlock(options, urid(LV2_BUF_SIZE__maxBlockLength), urid(LV2_ATOM__Int),
                                          urid(LV2_ATOM__Long));
    }
    chunk = chunkFor(announced);
    scratch.setSize(channels, chunk);
    scratch.clear();
    processor->setRateAndBufferSizeDetails(sampleRate, chunk);
}

Lv2Plugin::~Lv2Plugin()
{
    processor->releaseResources();
    processor.reset();
}

int64_t Lv2Plugin::announcedMaxBlock(const LV2_Options_Option* options, LV2_URID maxBlockLength,
                                     LV2_URID intType, LV2_URID longType) noexcept
{
    for (auto* o = options; o != nullptr && o->key != 0; ++o)
    {
        if (o->key != maxBlockLength || o->value == nullptr || (o->type != intType && o->type != longType))
            continue;
        if (o->size == sizeof(int32_t))
        {
            int32_t v = 0;
            std::memcpy(&v, o->value, sizeof v);
            return std::max<int64_t>(0, v);
        }
        if (o->size == sizeof(int64_t))
        {
            int64_t v = 0;
            std::memcpy(&v, o->value, sizeof v);
            return std::max<int64_t>(0, v);
        }
    }
    return 0;
}

int Lv2Plugin::chunkFor(int64_t announced) noexcept
{
    if (announced <= 0)
        return defaultChunk;
    return (int) std::clamp<int64_t>(announced, smallestChunk, largestChunk);
}

void Lv2Plugin::connect(uint32_t port, void* data) noexcept
{
    switch (port)
    {
    case Lv2Bundle::knob:
        knobIn = static_cast<const float*>(data);
        return;
    case Lv2Bundle::enabled:
        enabledIn = static_cast<const float*>(data);
        return;
    case Lv2Bundle::latency:
        latencyOut = static_cast<float*>(data);
        // Some hosts read the latency before the first block.
        if (latencyOut != nullptr)
            *latencyOut = (float) processor->getLatencySamples();
        return;
    default:
        break;
    }
    for (int c = 0; c < channels; ++c)
    {
        if (port == Lv2Bundle::audioIn(c))
            in[(size_t) c] = static_cast<const float*>(data);
        else if (port == Lv2Bundle::audioOut(c, channels))
            out[(size_t) c] = static_cast<float*>(data);
    }
}

void Lv2Plugin::activate()
{
    needsPrepare = true;
}

float Lv2Plugin::knobPlaying() const noexcept
{
    // The port is the knob; the processor hears it on the parameter's own grid of steps, as it
    // would from any other host.
    if (knobIn != nullptr)
        if (const float value = *knobIn; std::isfinite(value))
            return knobRange.snapToLegalValue(value);
    return knob->load();
}

void Lv2Plugin::takeKnob() noexcept
{
    knob->store(knobPlaying());
}

void Lv2Plugin::run(uint32_t samples) noexcept
{
    if (latencyOut != nullptr)
        *latencyOut = (float) processor->getLatencySamples();
    takeKnob();
    // Prepared at the first block, when the host has set its controls (some set them only after
    // activating): the knob of a reopened session holds from the first sample instead of gliding
    // there from the default. Preparing allocates nothing.
    if (needsPrepare)
    {
        processor->prepareToPlay(sampleRate, chunk);
        needsPrepare = false;
    }
    const bool bypassed = enabledIn != nullptr && *enabledIn <= 0.0f;

    // The host's buffers may be shared between inputs and outputs in any way; the processor works
    // on a copy, one piece at a time. A block of no samples still reaches it.
    uint32_t done = 0;
    do
    {
        const int n = (int) std::min<uint32_t>(samples - done, (uint32_t) chunk);
        for (int c = 0; c < channels; ++c)
        {
            float* s = scratch.getWritePointer(c);
            if (in[(size_t) c] != nullptr)
                std::memcpy(s, in[(size_t) c] + done, sizeof(float) * (size_t) n);
            else
                std::fill(s, s + n, 0.0f);
        }
        piece.setDataToReferTo(scratch.getArrayOfWritePointers(), channels, n);
        if (bypassed)
            processor->processBlockBypassed(piece, midi);
        else
            processor->processBlock(piece, midi);
        for (int c = 0; c < channels; ++c)
            if (out[(size_t) c] != nullptr)
                std::memcpy(out[(size_t) c] + done, scratch.getReadPointer(c), sizeof(float) * (size_t) n);
        done += (uint32_t) n;
    } while (done < samples);
}

void Lv2Plugin::knobIntoTree()
{
    // The audio thread gives the processor the port's value through the raw value alone: the
    // parameter's setters take locks and call listeners. The state is saved from the tree, so the
    // tree is brought in line here, with the port's value even before a block has taken it. The
    // tree's listener passes nothing back to a raw value that already holds it, and the
    // framework's timer leaves a tree alone that no parameter change has marked.
    const float value = knobPlaying();
    auto tree = processor->apvts.state.getChildWithProperty("id", processor->parameters.wump.paramID);
    if (tree.isValid() && (float) tree.getProperty("value") != value)
        tree.setProperty("value", value, nullptr);
}

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKey == 0 || store == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    knobIntoTree();
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    if (block.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;
    return store(handle, stateKey, block.getData(), block.getSize(), chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKey == 0 || retrieve == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    if (const void* data = retrieve(handle, stateKey, &size, &type, &flags))
    {
        if (type != chunkType || size > (size_t) INT_MAX)
            return LV2_STATE_ERR_BAD_TYPE;
        processor->setStateInformation(data, (int) size);
        return LV2_STATE_SUCCESS;
    }
    if (const void* data = retrieve(handle, legacyStateKey, &size, &type, &flags))
    {
        juce::MemoryBlock block;
        if (type != stringType || !decodeLegacyState(static_cast<const char*>(data), size, block))
            return LV2_STATE_ERR_BAD_TYPE;
        processor->setStateInformation(block.getData(), (int) block.getSize());
        return LV2_STATE_SUCCESS;
    }
    return LV2_STATE_ERR_NO_PROPERTY;
}
