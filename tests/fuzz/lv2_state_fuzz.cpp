// Saved states from an LV2 host: the LV2 wrapper's own restore (Lv2Plugin::restore, through the
// binary's state interface) over arbitrary values under either of its keys and any type.
//
// The first byte chooses the circumstances, the rest is the value the host hands over:
//   bit 0    the mono plug-in instead of the stereo one
//   bit 1    under the key the framework's LV2 wrapper of earlier builds used (base64 text)
//            instead of the plug-in's own
//   bits 2-3 typed as atom:Chunk, atom:String, atom:Int or nothing
//   bit 4    the knob's port is connected (at 57.3), so that it plays instead of the state's knob
//
// The restore may only succeed or refuse the type; the knob it leaves stays within its range, the
// audio stays finite, and what the instance then saves restores into a fresh one to the knob it
// plays. Its seeds are the states Ardour saved in tests/data/lv2-states, this build's and an
// earlier one's, behind several first bytes.
#include "dsp/WumpFacts.h"
#include "host/lv2/Lv2Bundle.h"
#include "host/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
std::vector<std::string> names;

LV2_URID map(LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == uri)
            return (LV2_URID) i + 1;
    names.emplace_back(uri);
    return (LV2_URID) names.size();
}

LV2_URID_Map mapData{nullptr, map};
const LV2_Feature mapFeature{LV2_URID__map, &mapData};
const LV2_Feature* const features[] = {&mapFeature, nullptr};

LV2_URID urid(const char* uri)
{
    return map(nullptr, uri);
}

[[noreturn]] void fail()
{
    __builtin_trap();
}

// What a host hands to restore, or takes from save.
struct Property
{
    LV2_URID key = 0, type = 0;
    std::vector<char> value;
};

class Instance
{
public:
    Instance(uint32_t index, bool knobPortConnected)
        : descriptor(lv2_descriptor(index)), channels(index == 0 ? 2 : 1),
          handle(descriptor->instantiate(descriptor, 48000.0, "", features)),
          state(static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface)))
    {
        if (handle == nullptr || state == nullptr)
            fail();
        if (knobPortConnected)
            descriptor->connect_port(handle, Lv2Bundle::knob, &knobPort);
        descriptor->connect_port(handle, Lv2Bundle::enabled, &enabled);
        descriptor->connect_port(handle, Lv2Bundle::latency, &latency);
        for (int c = 0; c < channels; ++c)
        {
            descriptor->connect_port(handle, Lv2Bundle::audioIn(c), in[(size_t) c].data());
            descriptor->connect_port(handle, Lv2Bundle::audioOut(c, channels), out[(size_t) c].data());
        }
        descriptor->activate(handle);
    }
    ~Instance()
    {
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    float knobHeld() const { return plugin().getProcessor().parameters.wumpValue.load(); }
    float knobPlaying() const { return plugin().knobPlaying(); }

    void play(int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (size_t i = 0; i < block; ++i)
                    in[(size_t) c][i] = 0.5f * (float) std::sin(0.05 * (double) (i + block * (size_t) b)) *
                                        ((i % 97) < 20 ? 1.0f : 0.1f);
            descriptor->run(handle, (uint32_t) block);
            for (int c = 0; c < channels; ++c)
                for (const float s : out[(size_t) c])
                    if (!std::isfinite(s))
                        fail();
        }
    }

    LV2_State_Status restore(const Property& given)
    {
        return state->restore(
            handle,
            [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                const auto& p = *static_cast<const Property*>(h);
                if (key != p.key)
                    return nullptr;
                *size = p.value.size();
                *type = p.type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                // A value of no bytes still comes as a pointer, as from a host that stored one.
                return p.value.empty() ? static_cast<const void*>(&p) : p.value.data();
            },
            const_cast<Property*>(&given), 0, nullptr);
    }

    Property save()
    {
        Property saved;
        const auto status = state->save(
            handle,
            [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
            {
                auto& p = *static_cast<Property*>(h);
                p.key = key;
                p.type = type;
                p.value.assign(static_cast<const char*>(value), static_cast<const char*>(value) + size);
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        if (status != LV2_STATE_SUCCESS)
            fail();
        return saved;
    }

private:
    static constexpr size_t block = 480;

    Lv2Plugin& plugin() const { return *static_cast<Lv2Plugin*>(handle); }

    const LV2_Descriptor* descriptor;
    const int channels;
    LV2_Handle handle;
    const LV2_State_Interface* state;
    float knobPort = 57.3f, enabled = 1.0f, latency = 0.0f;
    std::vector<float> in[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> out[2] = {std::vector<float>(block), std::vector<float>(block)};
};

// Keeps the framework up from the first input to the last (the wrapper starts it with the first
// instance and stops it with the last), and goes before the process ends: the wrapper leaves the
// framework standing for instances a host never cleaned up, which would show as a leak.
std::unique_ptr<Instance> keeper;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keeper = std::make_unique<Instance>(0, false);
    std::atexit([] { keeper.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t how = data[0];
    const uint32_t index = how & 1u;
    const char* const types[] = {LV2_ATOM__Chunk, LV2_ATOM__String, LV2_ATOM__Int, nullptr};
    Property given;
    given.key = urid((how & 2u) != 0 ? Lv2Bundle::legacyStateKey : Lv2Bundle::stateKey);
    given.type = types[(how >> 2) & 3u] != nullptr ? urid(types[(how >> 2) & 3u]) : 0;
    given.value.assign(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);

    Instance restored(index, (how & 16u) != 0);
    restored.play(1);
    const auto status = restored.restore(given);
    if (status != LV2_STATE_SUCCESS && status != LV2_STATE_ERR_BAD_TYPE)
        fail();
    const float held = restored.knobHeld();
    if (!(held >= (float) WumpFacts::knobMin && held <= (float) WumpFacts::knobMax))
        fail();
    restored.play(2);

    // What it saves now brings a fresh instance to the knob it plays.
    const auto saved = restored.save();
    Instance fresh(index, false);
    if (fresh.restore(saved) != LV2_STATE_SUCCESS || fresh.knobHeld() != restored.knobPlaying())
        fail();
    fresh.play(1);
    return 0;
}
