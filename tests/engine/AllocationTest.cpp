/*
 * Replaces the global new and delete so that heap allocations can be counted, then runs the
 * processor over drum signal in mono and in stereo and expects a count of zero. The test raises
 * counting just around each processing call, so setup, copying and the parameter change stay out
 * of the total.
 */
#include "engine/WumpProcessor.h"
#include "tests/engine/DrumSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read as failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(WumpProcessorRealTime, ProcessBlockAllocatesNothing)
{
    for (int channels : {1, 2})
    {
        WumpProcessor p;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        WumpProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.prepareToPlay(48000.0, 512);

        const auto signal = drumsignal::make(48000.0, 48000, channels);
        juce::AudioBuffer<float> buffer(channels, 512);
        juce::MidiBuffer midi;
        auto* knob = p.apvts.getParameter("wump");

        allocations = 0;
        for (int block = 0; block < 90; ++block)
        {
            // The 90 blocks read 46080 of the 48000 samples made above, so the copy stays within
            // the signal.
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom(c, 0, signal[(size_t) c].data() + block * 512, 512);
            if (block == 30)
                knob->setValueNotifyingHost(0.9f); // outside the counted span: the tree may allocate
            counting = true;
            // Blocks 5, 15 and so on to 85 take the bypass path, so switching both ways is counted
            // too.
            if (block % 10 == 5)
                p.processBlockBypassed(buffer, midi);
            else
                p.processBlock(buffer, midi);
            counting = false;
        }
        EXPECT_EQ(allocations.load(), 0) << channels << " channel(s)";
        // A processor that left the signal alone could also allocate nothing; a peak above zero
        // rules that out.
        EXPECT_GT(p.grPeakDb.load(), 0.0f);
    }
}
