#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Planar audio: one vector of samples per channel.
using Audio = std::vector<std::vector<float>>;

// A small LV2 host on lilv for the tests: a world that holds the freshly built bundle alone, a
// URID map, and instances whose ports are the host's own buffers.
class Lv2Host
{
public:
    Lv2Host();
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    const LilvPlugin* plugin(const std::string& uri) const;
    // A node that lives as long as the host.
    const LilvNode* uri(const std::string& uri);

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;

    // The host features that tests combine: urid:map, urid:unmap, and options announcing a
    // maximum block length as an integer atom of the given type and size.
    const LV2_Feature* mapFeature() const { return &mapFeature_; }
    const LV2_Feature* unmapFeature() const { return &unmapFeature_; }
    const LV2_Feature* optionsFeature(const char* atomType, uint32_t size, int64_t maxBlock);

    LV2_URID_Map* urid() { return &map_; }
    LilvWorld* world = nullptr;

    class Instance
    {
    public:
        Instance(Lv2Host& host, const std::string& uri, std::vector<const LV2_Feature*> features,
                 double rate = 48000.0);
        ~Instance();
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;

        bool valid() const { return instance != nullptr; }
        void activate();

        // Runs the input through in blocks of the given sizes, repeated as needed. In place, the
        // outputs are the inputs' buffers.
        Audio process(const Audio& input, const std::vector<int>& blockSizes, bool inPlace = false);

        // The control ports, connected for the instance's life.
        float knob = 35.0f;
        float enabled = 1.0f;
        float latency = -1.0f;

        int channels = 0;
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;

    private:
        std::vector<const LV2_Feature*> features;
        std::vector<uint32_t> inputs, outputs;
        bool active = false;
    };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
    std::vector<LilvNode*> nodes;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Feature mapFeature_, unmapFeature_;
    struct Options
    {
        LV2_Options_Option list[2];
        int64_t value;
        LV2_Feature feature;
    };
    std::vector<std::unique_ptr<Options>> options;
};
