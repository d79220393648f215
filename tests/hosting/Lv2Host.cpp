/*
 * Hosts LV2 plug-ins through lilv for tests. The constructor sets up the URID callbacks and loads
 * the bundle into a world; an Instance then looks up its plug-in there, instantiates it and
 * connects its control ports, and process() connects the audio ports anew for each block.
 * Instances borrow the world and the feature structs, so the host must outlive them. Check valid()
 * first, then call activate() before process().
 */
#include "tests/hosting/Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cstring>

Lv2Host::Lv2Host()
{
    // Captureless lambdas convert to the C function pointers LV2 expects, so the host travels in
    // the handle.
    map_ = {this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2Host*>(h)->map(uri); }};
    unmap_ = {this,
              [](LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<Lv2Host*>(h)->unmap(urid); }};
    mapFeature_ = {LV2_URID__map, &map_};
    unmapFeature_ = {LV2_URID__unmap, &unmap_};

    world = lilv_world_new();
    // The bundle itself, never an installed copy.
    const std::string bundle = "file://" WUMP_LV2_BUNDLE "/";
    lilv_world_load_bundle(world, uri(bundle));
}

Lv2Host::~Lv2Host()
{
    // Nodes belong to the world, so they go before it does.
    for (auto* n : nodes)
        lilv_node_free(n);
    lilv_world_free(world);
}

const LilvNode* Lv2Host::uri(const std::string& text)
{
    nodes.push_back(lilv_new_uri(world, text.c_str()));
    return nodes.back();
}

const LilvPlugin* Lv2Host::plugin(const std::string& text) const
{
    auto* node = lilv_new_uri(world, text.c_str());
    const auto* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return p;
}

LV2_URID Lv2Host::map(const char* text)
{
    const auto found = ids.find(text);
    if (found != ids.end())
        return found->second;
    // Appending first makes size() the new one-based id: the first URI gets 1, the second 2. Zero
    // stays free, as LV2 reserves it for no URID.
    names.emplace_back(text);
    return ids[text] = (LV2_URID) names.size();
}

const char* Lv2Host::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
}

const LV2_Feature* Lv2Host::optionsFeature(const char* atomType, uint32_t size, int64_t maxBlock)
{
    // Held by pointer, so the addresses inside the struct, and the feature returned, stay put when
    // the vector grows.
    auto o = std::make_unique<Options>();
    o->value = 0;
    if (size == sizeof(int32_t))
    {
        // A four-byte option is read from the start of value, so the int32_t is copied there; this
        // works in either byte order.
        const auto v = (int32_t) maxBlock;
        std::memcpy(&o->value, &v, sizeof v);
    }
    else
    {
        o->value = maxBlock;
    }
    o->list[0] = {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), size, map(atomType), &o->value};
    // The all-zero entry ends the option list.
    o->list[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    o->feature = {LV2_OPTIONS__options, o->list};
    options.push_back(std::move(o));
    return &options.back()->feature;
}

Lv2Host::Instance::Instance(Lv2Host& host, const std::string& uri, std::vector<const LV2_Feature*> f,
                            double rate)
    : plugin(host.plugin(uri)), features(std::move(f))
{
    features.push_back(nullptr);
    if (plugin == nullptr)
        return;
    channels = (int) lilv_plugin_get_num_ports_of_class(plugin, host.uri(LILV_URI_AUDIO_PORT),
                                                        host.uri(LILV_URI_INPUT_PORT), nullptr);
    instance = lilv_plugin_instantiate(plugin, rate, features.data());
    if (instance == nullptr)
        return;
    // A symbol the plug-in lacks is skipped, leaving that field at its default.
    auto connect = [&](const char* symbol, float* value)
    {
        auto* s = lilv_new_string(host.world, symbol);
        if (const auto* port = lilv_plugin_get_port_by_symbol(plugin, s))
            lilv_instance_connect_port(instance, lilv_port_get_index(plugin, port), value);
        lilv_node_free(s);
    };
    connect("wump", &knob);
    connect("enabled", &enabled);
    connect("latency", &latency);

    // Audio ports in the order the plug-in lists them.
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index(plugin, i);
        if (!lilv_port_is_a(plugin, port, host.uri(LILV_URI_AUDIO_PORT)))
            continue;
        (lilv_port_is_a(plugin, port, host.uri(LILV_URI_INPUT_PORT)) ? inputs : outputs).push_back(i);
    }
}

Lv2Host::Instance::~Instance()
{
    if (instance == nullptr)
        return;
    // LV2 pairs deactivate with activate, so an instance that was never activated is only freed.
    if (active)
        lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2Host::Instance::activate()
{
    lilv_instance_activate(instance);
    active = true;
}

Audio Lv2Host::Instance::process(const Audio& input, const std::vector<int>& blockSizes, bool inPlace)
{
    Audio in = input;
    Audio out(in.size(), std::vector<float>(in.empty() ? 0 : in[0].size(), 0.0f));
    auto& result = inPlace ? in : out;

    const size_t total = in.empty() ? 0 : in[0].size();
    size_t done = 0;
    // The test on b gives empty input one run of zero samples. With 600 samples and sizes {256,
    // 100}, the blocks are 256, 100 and 244, the last cut to what remains.
    for (size_t b = 0; done < total || b == 0; ++b)
    {
        const auto n = std::min(total - done, (size_t) blockSizes[b % blockSizes.size()]);
        for (size_t c = 0; c < in.size(); ++c)
        {
            lilv_instance_connect_port(instance, inputs[c], in[c].data() + done);
            lilv_instance_connect_port(instance, outputs[c], result[c].data() + done);
        }
        lilv_instance_run(instance, (uint32_t) n);
        done += n;
    }
    return result;
}
