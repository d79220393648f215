// The built LV2 bundle as lilv, the library most Linux hosts stand on, sees and runs it.

#include "tests/hosting/Lv2Host.h"
#include "tests/hosting/Lv2TestAudio.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace lv2test;

namespace
{
// Both URIs grow from one macro, the mono one by joining "-mono" to it at compile time. They are
// namespace-scope strings, so the Case rows further down can hold references to them.
const std::string stereoUri = WUMP_LV2_URI;
const std::string monoUri = WUMP_LV2_URI "-mono";
// In samples. The latency port, the bypass delay and the renderer's extra frames at the end are
// all checked against this number.
constexpr int latency = 6;

// What the tests expect of one plug-in in the bundle. The width also fixes the port count: three
// control ports plus an input and an output per channel, so 7 ports for stereo and 5 for mono.
struct Variant
{
    std::string uri;
    int channels;
    const char* name;
};
// Copies the two URIs, so it has to stay below them: objects at this scope are initialised from
// top to bottom.
const Variant variants[] = {{stereoUri, 2, "Wump"}, {monoUri, 1, "Wump Mono"}};

// Takes ownership of the node and frees it, copying the text first because lilv's string lives
// inside the node. A null node gives an empty string, so a missing property shows up as a failed
// comparison. Nodes that lilv merely lends, such as a port's symbol, must not go through here.
std::string take(LilvNode* node)
{
    const std::string s = node != nullptr ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return s;
}

// Null when the plug-in has no port of that symbol. The symbol node serves just for the lookup and
// is freed here; the port belongs to the plug-in, so callers do not free it.
const LilvPort* portOf(Lv2Host& host, const LilvPlugin* p, const char* symbol)
{
    auto* s = lilv_new_string(host.world, symbol);
    const auto* port = lilv_plugin_get_port_by_symbol(p, s);
    lilv_node_free(s);
    return port;
}

// The state the plug-in hands to a host, taken through its state interface.
struct SavedState
{
    // 0 is never a valid URID, so a state that still has these values means that nothing was
    // stored.
    LV2_URID key = 0, type = 0;
    std::vector<char> bytes;
};

// Calls the plug-in's own save function, without a lilv state around it, so a test sees the exact
// key, type and bytes. The callback runs while save is running and writes into the local result
// through the handle. Without a state interface the result stays empty.
SavedState save(Lv2Host::Instance& instance)
{
    SavedState saved;
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.instance, LV2_STATE__interface));
    if (state == nullptr)
        return saved;
    state->save(
        lilv_instance_get_handle(instance.instance),
        [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
        {
            // The value need not outlive this call, so its bytes are copied. A further property
            // would overwrite the one before, which leaves the last one stored.
            auto& s = *static_cast<SavedState*>(h);
            s.key = key;
            s.type = type;
            s.bytes.assign(static_cast<const char*>(value), static_cast<const char*>(value) + size);
            return LV2_STATE_SUCCESS;
        },
        &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return saved;
}

// Goes by the vector's size, so NUL bytes stay in the string. Comparing states as text makes a
// failed expectation print something readable.
std::string text(const std::vector<char>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A host's port values, as lilv saves and restores them.
struct PortValues
{
    // Passed to lilv as the user data of the two callbacks below. It owns neither object; both
    // have to outlive the lilv call that uses it.
    Lv2Host* host;
    Lv2Host::Instance* instance;
};

// lilv's getter while it builds a state. It hands out a pointer to the float inside the instance,
// so nothing is allocated and nothing needs freeing. Size and type are filled in before the symbol
// is known, which does no harm for an unknown symbol because the null result means there is no
// value.
const void* portValue(const char* symbol, void* data, uint32_t* size, uint32_t* type)
{
    auto& v = *static_cast<PortValues*>(data);
    *size = sizeof(float);
    *type = v.host->map(LV2_ATOM__Float);
    if (std::strcmp(symbol, "wump") == 0)
        return &v.instance->knob;
    if (std::strcmp(symbol, "enabled") == 0)
        return &v.instance->enabled;
    return nullptr;
}

// lilv's setter while it restores a state. It takes over the knob alone: the "enabled" value that
// portValue offers when saving is ignored here, so a restored instance keeps its own bypass
// setting. A value that is not the size of a float is ignored too.
void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
{
    auto& v = *static_cast<PortValues*>(data);
    if (size == sizeof(float) && std::strcmp(symbol, "wump") == 0)
        std::memcpy(&v.instance->knob, value, sizeof(float));
}

// The instance as a lilv session holds it (its knob's port and its own bytes), written as Turtle;
// empty when lilv cannot.
std::string sessionText(Lv2Host& host, Lv2Host::Instance& instance)
{
    PortValues ports{&host, &instance};
    // The four null arguments are the folders lilv would use for files belonging to a state; this
    // one consists of port values and properties alone.
    auto* state = lilv_state_new_from_instance(instance.plugin, instance.instance, host.urid(), nullptr,
                                               nullptr, nullptr, nullptr, portValue, &ports, 0, nullptr);
    if (state == nullptr)
        return {};
    // The state holds numeric ids, while Turtle needs URIs, so lilv has to be able to turn the ids
    // back.
    LV2_URID_Unmap unmap{&host, [](LV2_URID_Unmap_Handle h, LV2_URID u)
                         { return static_cast<Lv2Host*>(h)->unmap(u); }};
    // The URN becomes the subject of the written state; lilv needs some URI to hang the
    // description on. The text is an allocation of its own, so the state can go right away, and
    // the text is released with lilv_free once it has been copied.
    char* turtle = lilv_state_to_string(host.world, host.urid(), &unmap, state, "urn:wump:session", nullptr);
    lilv_state_free(state);
    const std::string result = turtle != nullptr ? turtle : "";
    lilv_free(turtle);
    return result;
}
} // namespace

// Reads the bundle's description through lilv and creates no instance. An ASSERT ends the whole
// test, so a failed one on the stereo plug-in leaves the mono one unchecked; the EXPECTs let the
// loop go on.
TEST(Lv2Bundle, DescribesBothPluginsToHosts)
{
    Lv2Host host;
    EXPECT_EQ(lilv_plugins_size(lilv_world_get_all_plugins(host.world)), 2u);
    for (const auto& v : variants)
    {
        SCOPED_TRACE(v.uri);
        const auto* p = host.plugin(v.uri);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(lilv_plugin_verify(p));
        EXPECT_EQ(take(lilv_plugin_get_name(p)), v.name);
        EXPECT_TRUE(lilv_world_ask(host.world, lilv_plugin_get_uri(p), host.uri(LILV_NS_RDF "type"),
                                   host.uri(LV2_CORE__CompressorPlugin)));

        // Hosts that offer nothing (lv2file offers no feature at all) can run it.
        auto* required = lilv_plugin_get_required_features(p);
        EXPECT_EQ(lilv_nodes_size(required), 0u);
        lilv_nodes_free(required);

        EXPECT_EQ(take(lilv_plugin_get_author_name(p)), WUMP_COMPANY_NAME);
        EXPECT_EQ(take(lilv_plugin_get_author_email(p)), "mailto:" WUMP_MAKER_MAIL);
        EXPECT_EQ(take(lilv_plugin_get_author_homepage(p)), WUMP_MAKER_WEBSITE);
        // Gives -1 when the property is missing or is not an integer, so that an absent version
        // cannot pass for a real 0.
        auto version = [&](const char* predicate)
        {
            auto* n = lilv_world_get(host.world, lilv_plugin_get_uri(p), host.uri(predicate), nullptr);
            const int value = n != nullptr && lilv_node_is_int(n) ? lilv_node_as_int(n) : -1;
            lilv_node_free(n);
            return value;
        };
        EXPECT_EQ(version(LV2_CORE__minorVersion), WUMP_VERSION_MINOR);
        EXPECT_EQ(version(LV2_CORE__microVersion), WUMP_VERSION_MICRO);
        EXPECT_EQ(take(lilv_world_get(host.world, lilv_plugin_get_uri(p),
                                      host.uri("http://usefulinc.com/ns/doap#license"), nullptr)),
                  WUMP_LICENSE);

        // The knob, the host's bypass and the latency, then the audio of the plug-in's width.
        EXPECT_EQ(lilv_plugin_get_num_ports(p), 3u + 2u * (uint32_t) v.channels);
        const auto* knob = portOf(host, p, "wump");
        ASSERT_NE(knob, nullptr);
        EXPECT_TRUE(lilv_port_is_a(p, knob, host.uri(LILV_URI_CONTROL_PORT)));
        EXPECT_TRUE(lilv_port_is_a(p, knob, host.uri(LILV_URI_INPUT_PORT)));
        EXPECT_EQ(take(lilv_port_get_name(p, knob)), "Wump");
        // lilv hands over three new nodes here, which is why each is freed once its number has
        // been read.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(p, knob, &def, &min, &max);
        EXPECT_EQ(lilv_node_as_float(def), 35.0f);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 100.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        auto* steps = lilv_port_get(p, knob, host.uri(LV2_PORT_PROPS__rangeSteps));
        // From 0 to 100 in tenths there are 100 / 0.1 = 1000 intervals, hence 1001 positions with
        // both ends counted. A missing property counts as 0 and fails.
        EXPECT_EQ(steps != nullptr ? lilv_node_as_int(steps) : 0, 1001) << "tenths from 0 to 100";
        lilv_node_free(steps);
        // Hosts print the knob through its unit's format, as the plug-in prints it.
        auto* unit = lilv_port_get(p, knob, host.uri(LV2_UNITS__unit));
        // The format hangs on the unit's node, so it has to be looked up before that node is
        // freed.
        const auto render = unit != nullptr
                                ? take(lilv_world_get(host.world, unit, host.uri(LV2_UNITS__render), nullptr))
                                : "";
        lilv_node_free(unit);
        // Whole numbers must print without a decimal point and the others with one decimal, which
        // a fixed number of decimals could not do: 35 but 35.5.
        for (const auto& [value, shown] :
             {std::pair{35.0f, "35"}, {35.5f, "35.5"}, {0.1f, "0.1"}, {100.0f, "100"}})
        {
            // Starts out empty, so a bundle without a render format fails the comparison below
            // with an empty text.
            char printed[32] = "";
            if (!render.empty())
                std::snprintf(printed, sizeof printed, render.c_str(), (double) value);
            EXPECT_STREQ(printed, shown) << render;
        }

        // Looked up by designation, the way a host finds the bypass without knowing any symbol.
        // The symbol is checked afterwards because portValue relies on it.
        const auto* enabled = lilv_plugin_get_port_by_designation(p, host.uri(LILV_URI_INPUT_PORT),
                                                                  host.uri(LV2_CORE__enabled));
        ASSERT_NE(enabled, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, enabled)), "enabled");
        EXPECT_TRUE(lilv_port_has_property(p, enabled, host.uri(LV2_CORE__toggled)));

        // The latency port's index means something only when there is such a port, so this has to
        // stop the test before the index is asked for.
        ASSERT_TRUE(lilv_plugin_has_latency(p));
        EXPECT_EQ(lilv_plugin_get_latency_port_index(p), lilv_port_get_index(p, portOf(host, p, "latency")));

        // The classes are combined and the null ends their list: a port is counted when it is both
        // audio and of this direction. That gives 2 in and 2 out for stereo, 1 and 1 for mono.
        for (const char* direction : {LILV_URI_INPUT_PORT, LILV_URI_OUTPUT_PORT})
            EXPECT_EQ(lilv_plugin_get_num_ports_of_class(p, host.uri(LILV_URI_AUDIO_PORT),
                                                         host.uri(direction), nullptr),
                      (uint32_t) v.channels);

        // One preset, named, that sets the knob to its default.
        auto* presets = lilv_plugin_get_related(p, host.uri(LV2_PRESETS__Preset));
        ASSERT_EQ(lilv_nodes_size(presets), 1u);
        // Borrowed from the collection, so the collection is freed only after the last use of the
        // preset.
        const auto* preset = lilv_nodes_get(presets, lilv_nodes_begin(presets));
        // A preset's details can sit in a file of their own that the bundle's manifest merely
        // points to. Its label and port values can be queried once that resource is loaded.
        lilv_world_load_resource(host.world, preset);
        EXPECT_EQ(take(lilv_world_get(host.world, preset, host.uri(LILV_NS_RDFS "label"), nullptr)),
                  "Default");
        auto* state = lilv_state_new_from_world(host.world, host.urid(), preset);
        ASSERT_NE(state, nullptr);
        // Outside the knob's range of 0 to 100, so a preset that sets no knob cannot pass by
        // accident. The callback below has to convert to a plain C function pointer and so
        // captures nothing; it writes here through its data argument.
        float presetKnob = -1.0f;
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
            {
                if (std::strcmp(symbol, "wump") == 0 && size == sizeof(float))
                    std::memcpy(data, value, sizeof(float));
            },
            &presetKnob);
        EXPECT_EQ(presetKnob, 35.0f);
        lilv_state_free(state);
        lilv_nodes_free(presets);

        // The editor: an X11 UI in the plug-in's own binary.
        auto* uis = lilv_plugin_get_uis(p);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        // Belongs to the collection, like the preset above, so the collection is freed after the
        // last check.
        const auto* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_TRUE(lilv_ui_is_a(ui, host.uri(LV2_UI__X11UI)));
        EXPECT_TRUE(lilv_node_equals(lilv_ui_get_binary_uri(ui), lilv_plugin_get_library_uri(p)));
        lilv_uis_free(uis);
    }
}

// Whatever the host offers and however it cuts the audio into blocks (none, one sample, odd sizes,
// more than it announced), what comes out is what the processor makes of the same input.
TEST(Lv2Bundle, SoundsLikeTheProcessorCalledDirectly)
{
    // One way a host may behave. A null optionType means that no option is offered; optionSize is
    // the size in bytes the host claims for the value. The URI is a reference, which works because
    // the rows name the strings at the top.
    struct Case
    {
        const char* what;
        const std::string& uri;
        float knob;
        bool map;
        const char* optionType;
        uint32_t optionSize;
        bool knobBeforeActivating;
        bool inPlace;
    };
    // Each row with an option also offers the map, since a plug-in cannot tell what an option's
    // key and type ids stand for without it.
    const Case cases[] = {
        {"no feature at all, as lv2file", stereoUri, 80.0f, false, nullptr, 0, false, false},
        {"a 32-bit block length", stereoUri, 35.0f, true, LV2_ATOM__Int, 4, true, false},
        {"a 64-bit block length typed as a 32-bit one, as Audacity", stereoUri, 80.0f, true, LV2_ATOM__Int, 8,
         false, true},
        {"a 64-bit integer atom", monoUri, 12.5f, true, LV2_ATOM__Long, 8, true, true},
        {"an option of a type it does not read", monoUri, 62.5f, true, LV2_ATOM__Float, 4, false, false},
    };
    // The options announce 512 samples, so 513, 4096 and 9000 go beyond the promise. Zero-length
    // blocks come both first and in the middle: LV2 allows run() with no samples, and such a call
    // must not disturb the audio after it.
    const std::vector<int> blocks{0, 1, 37, 512, 513, 4096, 0, 9000, 255};

    Lv2Host host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<const LV2_Feature*> features;
        if (c.map)
            features.push_back(host.mapFeature());
        if (c.optionType != nullptr)
            features.push_back(host.optionsFeature(c.optionType, c.optionSize, 512));
        Lv2Host::Instance plugin(host, c.uri, features);
        ASSERT_TRUE(plugin.valid());
        // Hosts that ask before the first block read the port as it was connected.
        EXPECT_EQ(plugin.latency, (float) latency) << "before activating";

        // Some hosts write the control before activating, others just before the first block. Both
        // must give the same audio, so the knob is set again after activating in either case and
        // the expected render does not depend on this flag.
        if (c.knobBeforeActivating)
            plugin.knob = c.knob;
        plugin.activate();
        plugin.knob = c.knob;

        const auto input = drumPart(plugin.channels, 2.0, -12.0f, 7);
        const auto hosted = plugin.process(input, blocks, c.inPlace);
        const auto direct = reference(input, c.knob, "start");
        // No tolerance: neither the block sizes nor processing in place may change a single
        // sample.
        EXPECT_EQ(maxDifference(hosted, direct), 0.0f);
        // Without this, a plug-in and a reference that both passed the input through would agree
        // and the test would prove nothing.
        EXPECT_GT(maxDifference(hosted, input), 1e-3f) << "the compressor did something";
        EXPECT_EQ(plugin.latency, (float) latency);
    }
}

// The port says "enabled", so bypass is 0 and not 1. The knob stands at 100 to show that it has no
// influence on the bypassed signal. Both are set before the first block, so the plain delay has to
// hold from the very first sample: output sample 6 is input sample 0.
TEST(Lv2Bundle, HostBypassDelaysTheInputBySixSamples)
{
    Lv2Host host;
    for (const auto& v : variants)
    {
        SCOPED_TRACE(v.uri);
        Lv2Host::Instance plugin(host, v.uri, {host.mapFeature()});
        ASSERT_TRUE(plugin.valid());
        plugin.activate();
        plugin.knob = 100.0f;
        plugin.enabled = 0.0f;
        const auto input = drumPart(v.channels, 0.5, -6.0f, 3);
        EXPECT_EQ(maxDifference(plugin.process(input, {300, 0, 1, 511}), delayed(input, latency)), 0.0f);
        EXPECT_EQ(plugin.latency, (float) latency);
    }
}

// A host saves the instance into a lilv state (the knob's port and the plug-in's own bytes), writes
// it out as Turtle and reads it back into a new instance, which then sounds as the processor does
// after the same story, from its first block.
TEST(Lv2Bundle, StateTravelsThroughALilvStateIntoANewInstance)
{
    // 62.5 has an exact binary form and a short decimal one, so it goes through the Turtle text
    // unchanged and can be compared with EXPECT_EQ afterwards.
    const float knob = 62.5f;
    // The two parts share their level but not their seed: the second instance plays a part like
    // the one learned, not the same samples.
    const auto learn = drumPart(2, 6.0, -30.0f, 11);
    const auto part = drumPart(2, 1.0, -30.0f, 12);
    std::vector<char> processorState;
    const auto direct = reference(part, knob, "restore-start", &learn, &processorState);

    Lv2Host host;
    const std::vector<const LV2_Feature*> features{host.mapFeature(), host.unmapFeature()};
    Lv2Host::Instance first(host, stereoUri, features);
    ASSERT_TRUE(first.valid());
    first.activate();
    first.knob = knob;
    // The output is dropped; this run is here for what the plug-in learns from it. Saving has to
    // come after it.
    first.process(learn, {512});

    // Exactly what the processor saves after hearing the same.
    const auto saved = save(first);
    EXPECT_EQ(saved.type, host.map(LV2_ATOM__Chunk));
    EXPECT_STREQ(host.unmap(saved.key), WUMP_LV2_URI "#state");
    // Compared before the lilv round trip, so a failure here points at the plug-in's own saving
    // and not at the Turtle.
    EXPECT_EQ(text(saved.bytes), text(processorState));

    const auto session = sessionText(host, first);
    ASSERT_FALSE(session.empty());
    auto* reread = lilv_state_new_from_string(host.world, host.urid(), session.c_str());
    ASSERT_NE(reread, nullptr);

    Lv2Host::Instance second(host, stereoUri, features);
    ASSERT_TRUE(second.valid());
    PortValues secondPorts{&host, &second};
    // Restoring before activating is what lets the very first block sound restored. setPortValue
    // puts the knob into the new instance, and the plug-in's own restore function takes the rest.
    lilv_state_restore(reread, second.instance, setPortValue, &secondPorts, 0, nullptr);
    lilv_state_free(reread);
    EXPECT_EQ(second.knob, knob);
    second.activate();
    EXPECT_EQ(maxDifference(second.process(part, {512}), direct), 0.0f);
}

// A session edited by hand, or by a host that changed the control without saving the plug-in again:
// its knob port says 80, the plug-in's own bytes 62.5. The host restores the bytes, then sets the
// port, and the port is what plays and what the instance saves, even before its next block.
TEST(Lv2Bundle, TheKnobsPortWinsOverTheKnobInTheState)
{
    // The expected render uses 80, the value in the port, although the first instance learned and
    // saved with its knob at 62.5.
    const auto learn = drumPart(2, 6.0, -30.0f, 11);
    const auto part = drumPart(2, 1.0, -30.0f, 12);
    const auto direct = reference(part, 80.0f, "restore-start", &learn);

    Lv2Host host;
    const std::vector<const LV2_Feature*> features{host.mapFeature(), host.unmapFeature()};
    Lv2Host::Instance first(host, stereoUri, features);
    ASSERT_TRUE(first.valid());
    first.activate();
    first.knob = 62.5f;
    first.process(learn, {512});

    auto edited = sessionText(host, first);
    // Aims at lilv's spelling of a port value. The knob inside the plug-in's bytes is written
    // differently and stays at 62.5, which creates the contradiction the test is about. Should
    // lilv spell it another way, the assertion stops here and prints the session.
    const auto port = edited.find("pset:value 62.5");
    ASSERT_NE(port, std::string::npos) << edited;
    edited.replace(port, std::strlen("pset:value 62.5"), "pset:value 80.0");
    auto* reread = lilv_state_new_from_string(host.world, host.urid(), edited.c_str());
    ASSERT_NE(reread, nullptr);

    Lv2Host::Instance second(host, stereoUri, features);
    ASSERT_TRUE(second.valid());
    PortValues secondPorts{&host, &second};
    lilv_state_restore(reread, second.instance, setPortValue, &secondPorts, 0, nullptr);
    lilv_state_free(reread);
    ASSERT_EQ(second.knob, 80.0f);

    // Saved before activating and before any block has run, so the plug-in has to read its
    // connected port when it saves; a knob picked up only while processing would still say 62.5.
    const auto saved = text(save(second).bytes);
    EXPECT_NE(saved.find("value=\"80.0\""), std::string::npos) << saved;
    second.activate();
    EXPECT_EQ(maxDifference(second.process(part, {512}), direct), 0.0f);
}

// What the restore accepts: the plug-in's own bytes, and the base64 text that the framework's LV2
// wrapper of earlier builds saved; anything else leaves the instance as it was.
TEST(Lv2Bundle, RestoresItsOwnStateAndTheEarlierBuildsButNothingElse)
{
    std::vector<char> learned;
    std::vector<char> legacyText;
    {
        const auto learn = drumPart(2, 4.0, -30.0f, 11);
        // Run for the state it hands back in the last argument; its audio is ignored, so a tenth
        // of a second is enough to render.
        reference(drumPart(2, 0.1, -30.0f, 1), 62.5f, "restore-start", &learn, &learned);
        ASSERT_FALSE(learned.empty());
        // The earlier wrapper stored "<size>.<base64 in the framework's alphabet>" with its NUL.
        const TempFolder folder;
        ASSERT_TRUE(writeFile(folder.file("state.bin"), learned));
        ASSERT_EQ(
            runProgram({WUMP_REFERENCE_RENDER, "base64", folder.file("state.bin"), folder.file("state.txt")}),
            0);
        legacyText = readFile(folder.file("state.txt"));
        // An LV2 string atom counts its terminating NUL in its size, and the text file does not
        // contain one.
        legacyText.push_back('\0');
    }

    // One stored property and whether the plug-in should accept it. Key and type are plain
    // pointers, so the two key strings below have to outlive the rows.
    struct Case
    {
        const char* what;
        const char* key;
        const char* type;
        std::vector<char> value;
        bool restored;
    };
    const std::string ownKey = WUMP_LV2_URI "#state", legacyKey = WUMP_LV2_URI ":StateString";
    const auto bytesOf = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
    // The broken rows each fail at a different point: the type, the content, the alphabet and the
    // announced size. The bytes that are not a state contain NULs, so their length of 17 is given
    // explicitly; without it the string would end after five characters. The last row announces
    // 4294967295 bytes while its four base64 characters can carry three, so the size must not be
    // believed before it is compared with the text.
    const Case cases[] = {
        {"its own bytes", ownKey.c_str(), LV2_ATOM__Chunk, learned, true},
        {"the earlier build's text", legacyKey.c_str(), LV2_ATOM__String, legacyText, true},
        {"its own bytes as another type", ownKey.c_str(), LV2_ATOM__String, learned, false},
        {"bytes that are not a state", ownKey.c_str(), LV2_ATOM__Chunk,
         bytesOf(std::string("VC2!\x09\0\0\0<STATE/>", 17)), false},
        {"text that is not base64", legacyKey.c_str(), LV2_ATOM__String, bytesOf("12.\xc3\xa9\xc3\xa9"),
         false},
        {"text that asks for 4 GB", legacyKey.c_str(), LV2_ATOM__String, bytesOf("4294967295.AAAA"), false},
    };

    Lv2Host host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Lv2Host::Instance plugin(host, stereoUri, {host.mapFeature()});
        ASSERT_TRUE(plugin.valid());
        // The retrieve callback cannot capture anything, so the host and the current row reach it
        // through the handle.
        struct Stored
        {
            Lv2Host* host;
            const Case* c;
        } stored{&host, &c};
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(plugin.instance, LV2_STATE__interface));
        ASSERT_NE(state, nullptr);
        // Called directly and not through a lilv state, so the rows can offer mismatched types and
        // broken bytes as they are. The returned status is not looked at; what counts is what the
        // instance saves afterwards.
        state->restore(
            lilv_instance_get_handle(plugin.instance),
            [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto& s = *static_cast<Stored*>(h);
                // A plug-in may ask for several keys. Null says that this one was not stored, so
                // it can go on to the other key it knows.
                if (key != s.host->map(s.c->key))
                    return nullptr;
                *size = s.c->value.size();
                *type = s.host->map(s.c->type);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                // Points into the row, which outlives the call, so no copy is needed.
                return s.c->value.data();
            },
            &stored, 0, nullptr);

        // The learned level takes effect at the next block, and is saved from then on.
        plugin.activate();
        plugin.process(Audio(2, std::vector<float>(64, 0.0f)), {64});
        const auto saved = text(save(plugin).bytes);
        // The attribute stands for a learned level: it must be there after an accepted state and
        // must be absent after a rejected one, since 64 samples of silence teach the plug-in
        // nothing.
        EXPECT_EQ(saved.find("partSeconds=") != std::string::npos, c.restored) << saved;
    }
}

// Sessions Ardour 7.3 saved, with this build's bundle and with an earlier build's, whose LV2 was
// the framework's wrapper (the framework's base64 text under its own key): both bring their learned
// part level back.
TEST(Lv2Bundle, ReopensWhatArdourSaved)
{
    Lv2Host host;
    for (const char* file : {"ardour-own.ttl", "ardour-earlier-build.ttl"})
    {
        SCOPED_TRACE(file);
        const std::string path = std::string(WUMP_TEST_DATA "/lv2-states/") + file;
        // The null subject tells lilv to take the file itself as the state it describes.
        auto* state = lilv_state_new_from_file(host.world, host.urid(), nullptr, path.c_str());
        ASSERT_NE(state, nullptr);
        Lv2Host::Instance plugin(host, stereoUri, {host.mapFeature()});
        ASSERT_TRUE(plugin.valid());
        // Without a setter the port values in the file are passed over; this test is about the
        // plug-in's own property.
        lilv_state_restore(state, plugin.instance, nullptr, nullptr, 0, nullptr);
        lilv_state_free(state);
        plugin.activate();
        plugin.process(Audio(2, std::vector<float>(64, 0.0f)), {64});
        const auto saved = text(save(plugin).bytes);
        // About five seconds of drums at -20.7 dB were heard; one block of silence adds little.
        const auto number = [&](const char* attribute)
        {
            // Skips the name, the equals sign and the opening quote, 11 + 2 = 13 characters for
            // partSeconds; atof then stops at the closing quote. A missing attribute gives NaN,
            // which fails both checks below because no comparison with NaN holds.
            const auto at = saved.find(std::string(attribute) + "=\"");
            return at == std::string::npos ? NAN : std::atof(saved.c_str() + at + std::strlen(attribute) + 2);
        };
        EXPECT_GT(number("partSeconds"), 4.9) << saved;
        // Accepts -21.0 to -20.5 dB.
        EXPECT_NEAR(number("partLevelDb"), -20.75, 0.25) << saved;
    }
}

// Sends one file through a real LV2 host and through the project's own renderer, both with the
// knob at 80, and compares the two results sample by sample. It is skipped where either program is
// not configured.
TEST(Lv2Bundle, Lv2fileRendersAsWumpRenderDoes)
{
    if (std::strlen(WUMP_LV2FILE) == 0 || std::strlen(WUMP_RENDER) == 0)
        GTEST_SKIP() << "needs lv2file (Debian package lv2file) and the wump-render tool";

    const TempFolder folder;
    const auto input = drumPart(2, 3.0, -6.0f, 5);
    const auto frames = input[0].size();
    {
        SF_INFO info{};
        info.samplerate = (int) sampleRate;
        info.channels = 2;
        // Float samples, so writing the file rounds nothing and both programs start from the exact
        // values.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(folder.file("drums.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> interleaved;
        for (size_t i = 0; i < frames; ++i)
            for (const auto& channel : input)
                interleaved.push_back(channel[i]);
        ASSERT_EQ(sf_writef_float(f, interleaved.data(), (sf_count_t) frames), (sf_count_t) frames);
        // Closed before either program starts, so that the header and the data are complete on
        // disk.
        sf_close(f);
    }

    // LV2_PATH lists folders that contain bundles, so it needs the bundle's parent and not the
    // bundle itself.
    const std::string bundleFolder = WUMP_LV2_BUNDLE "/..";
    ASSERT_EQ(runProgram({WUMP_LV2FILE, "-i", folder.file("drums.wav"), "-o", folder.file("lv2file.wav"),
                          "-p", "wump:80", stereoUri},
                         {"LV2_PATH=" + bundleFolder}),
              0);
    ASSERT_EQ(runProgram({WUMP_RENDER, folder.file("drums.wav"), "-o", folder.file("render.wav"), "--wump",
                          "80", "--no-learn-first", "--keep-latency", "--force", "--quiet"}),
              0);

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that
    // does not open leaves the channel count at 0 and the samples empty, so it is reported here
    // and again by the size checks.
    auto read = [](const std::string& file)
    {
        SF_INFO info{};
        std::vector<float> samples;
        if (SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info))
        {
            // The vector counts single samples, while the read call below counts frames of two.
            samples.resize((size_t) (info.frames * info.channels));
            sf_readf_float(f, samples.data(), info.frames);
            sf_close(f);
        }
        EXPECT_EQ(info.channels, 2) << file;
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT) << file;
        return samples;
    };
    const auto hosted = read(folder.file("lv2file.wav"));
    const auto rendered = read(folder.file("render.wav"));
    // lv2file writes as many frames as it read; the renderer adds the latency's six at the end.
    ASSERT_EQ(hosted.size(), 2 * frames);
    // Six more frames are twelve more interleaved samples. Both sizes are asserted before the
    // comparison, which walks the shorter render and would otherwise read past the end of the
    // other.
    ASSERT_EQ(rendered.size(), 2 * (frames + latency));
    // Exact equality over the frames both have; the renderer's last six frames are left out.
    EXPECT_TRUE(std::equal(hosted.begin(), hosted.end(), rendered.begin()));
}
