#include "host/lv2/Lv2Bundle.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Urids
{
    std::vector<std::string> names;
    LV2_URID map(const char* uri)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == uri)
                return (LV2_URID) i + 1;
        names.emplace_back(uri);
        return (LV2_URID) names.size();
    }
};

// An instance of one of the binary's plug-ins with ports of the test's own, the host announcing
// blocks of at most 256 samples.
struct Plugin
{
    explicit Plugin(uint32_t index) : descriptor(lv2_descriptor(index)), channels(index == 0 ? 2 : 1)
    {
        map = {&urids,
               [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<Urids*>(h)->map(uri); }};
        maxBlock = 256;
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      map.map(map.handle, LV2_BUF_SIZE__maxBlockLength),
                      sizeof maxBlock,
                      map.map(map.handle, LV2_ATOM__Long),
                      &maxBlock};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        const LV2_Feature mapFeature{LV2_URID__map, &map}, optionsFeature{LV2_OPTIONS__options, options};
        const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
        handle = descriptor->instantiate(descriptor, 48000.0, "", features);
        descriptor->connect_port(handle, Lv2Bundle::knob, &knob);
        descriptor->connect_port(handle, Lv2Bundle::enabled, &enabled);
        descriptor->connect_port(handle, Lv2Bundle::latency, &latency);
        descriptor->activate(handle);
    }
    ~Plugin()
    {
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }

    void connect(const std::vector<float*>& in, const std::vector<float*>& out)
    {
        for (int c = 0; c < channels; ++c)
        {
            descriptor->connect_port(handle, Lv2Bundle::audioIn(c), in[(size_t) c]);
            descriptor->connect_port(handle, Lv2Bundle::audioOut(c, channels), out[(size_t) c]);
        }
    }

    const LV2_Descriptor* descriptor;
    const int channels;
    Urids urids;
    LV2_URID_Map map{};
    int64_t maxBlock = 0;
    LV2_Options_Option options[2]{};
    LV2_Handle handle = nullptr;
    float knob = 35.0f, enabled = 1.0f, latency = -1.0f;
};

std::vector<float> drums(size_t n, unsigned seed)
{
    std::vector<float> v(n);
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i)
    {
        s = s * 1664525u + 1013904223u;
        v[i] = (float) (std::exp(-(double) (i % 12000) / 1500.0) * ((s >> 8) / 8388608.0 - 1.0));
    }
    return v;
}
} // namespace

// From the first block after activating (which prepares the processor) on, through blocks of no
// sample, one, odd sizes and more than the host announced, knob moves and the host's bypass: no
// heap call (not even a free of nothing), no lock, no sleep.
TEST(Lv2Wrapper, RunNeitherAllocatesNorWaits)
{
    for (uint32_t index : {0u, 1u})
    {
        Plugin p(index);
        ASSERT_NE(p.handle, nullptr);
        std::vector<std::vector<float>> in, out;
        for (int c = 0; c < p.channels; ++c)
        {
            in.push_back(drums(9000, 1u + (unsigned) c));
            out.emplace_back(9000, 0.0f);
        }
        p.connect({in[0].data(), in.back().data()}, {out[0].data(), out.back().data()});

        wumptest::AllocationCounter::reset();
        int block = 0;
        for (const uint32_t n : {0u, 1u, 37u, 256u, 257u, 4096u, 9000u, 255u, 0u, 8192u})
        {
            p.knob = 10.0f * (float) (block % 11);
            p.enabled = block % 4 == 3 ? 0.0f : 1.0f;
            const wumptest::AllocationCounter::Scope counted;
            p.descriptor->run(p.handle, n);
            ++block;
        }
        EXPECT_EQ(wumptest::AllocationCounter::count(), 0) << p.channels << " channel(s)";
        EXPECT_EQ(wumptest::AllocationCounter::waits(), 0) << p.channels << " channel(s)";
        EXPECT_EQ(p.latency, 6.0f);
    }
}

// The counter above sees what a real-time checker reports: the C library's heap, even a free of
// nothing, and the calls that wait.
TEST(Lv2Wrapper, TheRealTimeCounterSeesTheCLibrary)
{
    if (!wumptest::AllocationCounter::watchesTheCLibrary())
        GTEST_SKIP() << "the sanitizers own malloc and the locks here";
    void* volatile nothing = nullptr;
    std::mutex mutex;
    struct Case
    {
        const char* what;
        std::function<void()> call;
        long heapCalls, waits;
    };
    const Case cases[] = {
        {"free(NULL)", [&] { std::free(nothing); }, 1, 0},
        {"malloc and free",
         []
         {
             void* volatile block = std::malloc(16);
             std::free(block);
         },
         2, 0},
        {"a locked mutex", [&] { const std::lock_guard<std::mutex> lock(mutex); }, 0, 1},
        {"a sleep", [] { std::this_thread::sleep_for(std::chrono::microseconds(1)); }, 0, 1},
    };
    for (const auto& c : cases)
    {
        wumptest::AllocationCounter::reset();
        {
            const wumptest::AllocationCounter::Scope counted;
            c.call();
        }
        EXPECT_EQ(wumptest::AllocationCounter::count(), c.heapCalls) << c.what;
        EXPECT_EQ(wumptest::AllocationCounter::waits(), c.waits) << c.what;
    }
}

// Hosts may hand the same buffer to an input and an output, even crosswise.
TEST(Lv2Wrapper, SharedBuffersSoundAsSeparateOnes)
{
    const auto left = drums(5000, 7), right = drums(5000, 8);
    Plugin separate(0), shared(0);
    separate.knob = shared.knob = 80.0f;

    std::vector<float> inL = left, inR = right, outL(5000), outR(5000);
    separate.connect({inL.data(), inR.data()}, {outL.data(), outR.data()});
    // The left input's buffer receives the right output, and the other way round.
    std::vector<float> a = left, b = right;
    shared.connect({a.data(), b.data()}, {b.data(), a.data()});
    for (const uint32_t n : {1000u, 4000u})
    {
        separate.descriptor->run(separate.handle, n);
        shared.descriptor->run(shared.handle, n);
        separate.connect({inL.data() + n, inR.data() + n}, {outL.data() + n, outR.data() + n});
        shared.connect({a.data() + n, b.data() + n}, {b.data() + n, a.data() + n});
    }
    EXPECT_EQ(b, outL);
    EXPECT_EQ(a, outR);
}
