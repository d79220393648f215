/*
 * Runs mono and stereo processors through 90 blocks of drums and expects no counted allocation in
 * normal or bypassed processing, with the counter active only around the process calls.
 */
#include "plugin/WumpProcessor.h"
#include "tests/common/AllocationCounter.h"
#include "tests/common/DrumSignal.h"

#include <gtest/gtest.h>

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

        wumptest::AllocationCounter::reset();
        // 90 blocks of 512 read 46080 of the 48000 samples, so the copy stays inside the signal.
        for (int block = 0; block < 90; ++block)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom(c, 0, signal[(size_t) c].data() + block * 512, 512);
            if (block == 30)
                knob->setValueNotifyingHost(0.9f); // outside the counted span: the tree may allocate
            const wumptest::AllocationCounter::Scope counted;
            // Blocks 5, 15, up to 85 take the bypass path, so both switches between the paths are
            // counted too. Blocks 86 to 89 are normal again and must leave the reduction peak
            // above zero.
            if (block % 10 == 5)
                p.processBlockBypassed(buffer, midi);
            else
                p.processBlock(buffer, midi);
        }
        EXPECT_EQ(wumptest::AllocationCounter::count(), 0) << channels << " channel(s)";
        EXPECT_GT(p.grPeakDb.load(), 0.0f);
    }
}
