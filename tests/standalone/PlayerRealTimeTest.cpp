/*
 * Calls the engine's device callback 400 times per file rate while the transport changes between
 * calls, and fails if a callback allocates. Loading, buffers and the transport calls all stay
 * outside the counted scope, so only the callback itself is measured. A final check on the
 * processor's block counter shows that audio did go through it.
 */
#include "plugin/WumpProcessor.h"
#include "standalone/PlayerEngine.h"
#include "tests/common/AllocationCounter.h"
#include "tests/standalone/PlayerRig.h"

#include <gtest/gtest.h>

// Everything the bar can ask for while the device runs, with and without resampling.
TEST(PlayerEngineRealTime, DeviceCallbackAllocatesNothing)
{
    constexpr double deviceRate = 48000.0;
    constexpr int block = 256;
    // At 48000 the file matches the device; at 44100 its 9000 frames last about 9796 device
    // frames.
    for (const double fileRate : {48000.0, 44100.0})
    {
        SCOPED_TRACE(fileRate);
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(deviceRate, block);
        // Short enough to wrap several times.
        const auto file =
            playerrig::writeWav("short.wav", playerrig::tone(220.0, fileRate, 9000, 2, 0.5f), fileRate);
        engine.open(file);
        ASSERT_TRUE(engine.finishLoading(10000));

        // Twice the announced block, since n below reaches 512.
        juce::AudioBuffer<float> in(2, 2 * block), out(2, 2 * block);
        const auto live = playerrig::tone(330.0, deviceRate, 2 * block, 2, 0.2f);
        const juce::AudioIODeviceCallbackContext context{};
        wumptest::AllocationCounter::reset();
        for (int i = 0; i < 400; ++i)
        {
            // The transport is set from this thread between callbacks, as the message thread does.
            switch (i % 50)
            {
            case 1:
                engine.setPlaying(true);
                break;
            case 9:
                engine.setBypassed(true);
                break;
            case 14:
                engine.setBypassed(false);
                break;
            case 17:
                engine.setLiveInput(true);
                break;
            case 23:
                engine.setPosition(4000);
                break;
            case 30:
                engine.setLiveInput(false);
                break;
            case 36:
                // Off at i = 36, 136 and so on, on again at 86, 186 and so on, so the file's end
                // is met in both modes.
                engine.setLooping(i % 100 != 36);
                break;
            case 44:
                engine.setPlaying(false);
                break;
            default:
                break;
            }
            in.makeCopyOf(live, true);
            // Now and then a block longer than the device announced.
            const int n = i % 7 == 3 ? 2 * block : block;
            const float* inputs[2] = {in.getReadPointer(0), in.getReadPointer(1)};
            float* outputs[2] = {out.getWritePointer(0), out.getWritePointer(1)};
            const wumptest::AllocationCounter::Scope counted;
            engine.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, n, context);
        }
        // An engine that processed nothing would also count zero allocations, hence the second
        // check.
        EXPECT_EQ(wumptest::AllocationCounter::count(), 0);
        EXPECT_GT(processor.blockCounter.load(), 100);
    }
}
