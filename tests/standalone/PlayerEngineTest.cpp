/*
 * Tests PlayerEngine without an audio device. A test typically prepares an engine for a device
 * rate and block size, loads a WAV file written for the purpose, works the transport and compares
 * the samples that come out with what the file, the renderer or the live input should give. Many
 * tests switch the bypass on, because that path only delays the sound, so the output can be
 * checked against known samples instead of processed ones. The last test calls the device callback
 * from a thread of its own while the main thread changes files and settings.
 */
#include "dsp/WumpFacts.h"
#include "plugin/WumpProcessor.h"
#include "standalone/PlayerEngine.h"
#include "tests/standalone/PlayerRig.h"
#include "io/AudioInput.h"
#include "tools/render/RenderDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
constexpr int latency = WumpFacts::latencySamples;

// Every sample a value of its own, so that a repeated or a skipped sample shows.
juce::AudioBuffer<float> ramp(int frames, int channels)
{
    // Sample i is (i + 1) / 4096, which a float holds exactly and which stays below 1 up to 4095
    // frames. It starts at 1 / 4096, not 0, so the first sample differs from silence, and the
    // second channel is negated so that swapped channels show.
    juce::AudioBuffer<float> b(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample(c, i, (float) (i + 1) / 4096.0f * (c == 0 ? 1.0f : -1.0f));
    return b;
}

// The renderer gets the samples as decoded from the file, not as generated: writing at 16 bits
// rounds them, and the engine plays the rounded ones.
AudioInput readBack(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    AudioInput in;
    EXPECT_FALSE(AudioInput::read(file, formats, in).failed());
    return in;
}

// Takes the value in the knob's own units; setValueNotifyingHost wants it normalised to 0 to 1.
void setKnob(WumpProcessor& p, float value)
{
    auto* knob = p.apvts.getParameter("wump");
    knob->setValueNotifyingHost(knob->convertTo0to1(value));
}

// The bypass path counted: what the engine asks of the processor, seen from the processor.
class CountingProcessor : public WumpProcessor
{
public:
    using WumpProcessor::processBlock;
    using WumpProcessor::processBlockBypassed;

    // Counts the call and passes it on, so the sound stays that of WumpProcessor.
    void processBlock(juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override
    {
        ++processed;
        WumpProcessor::processBlock(b, m);
    }
    void processBlockBypassed(juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override
    {
        ++bypassed;
        WumpProcessor::processBlockBypassed(b, m);
    }
    int processed = 0, bypassed = 0;
};
} // namespace

// The engine, fed in device blocks, must give bit for bit what the offline renderer gives for the
// same file and knob.
TEST(PlayerEngine, PlaysTheFileAsTheRendererDoes)
{
    struct Case
    {
        double rate;
        int channels, bits, deviceBlock, idleBlocks;
        float knob;
        bool knobAfterLoading;
    };
    // Device blocks that do not divide the renderer's 512, some idle callbacks before Play, and the
    // knob turned once the file is in.
    for (const Case k :
         {Case{44100.0, 1, 24, 441, 0, 35.0f, false}, Case{48000.0, 2, 32, 480, 7, 70.0f, true},
          Case{96000.0, 2, 16, 1024, 3, 10.0f, false}})
    {
        SCOPED_TRACE(juce::String(k.rate) + " Hz, " + juce::String(k.channels) + " channel(s)");
        const int frames = (int) (3.0 * k.rate);
        const auto file =
            playerrig::writeWav("drums.wav", playerrig::drums(k.rate, frames, k.channels), k.rate, k.bits);
        const auto input = readBack(file);

        WumpProcessor processor;
        // With knobAfterLoading the file loads at the opposite setting, 100 - 70 = 30, and the
        // knob goes to 70 afterwards; the output must be the same as if it had stood there from
        // the start. In the other cases the second call sets the same value again.
        setKnob(processor, k.knobAfterLoading ? 100.0f - k.knob : k.knob);
        PlayerEngine engine(processor);
        engine.prepareForDevice(k.rate, k.deviceBlock);
        ASSERT_TRUE(playerrig::load(engine, file));
        setKnob(processor, k.knob);
        // The render's tail is silence; a loop would bring back the top of the file.
        engine.setLooping(false);
        // A live signal at the device's input, which must not reach the processor, and a while
        // before Play in which the processor must not be fed silence.
        const auto noise = playerrig::drums(k.rate, frames, 2);
        // In the second case this is 7 * 480 = 3360 frames of callbacks with nothing playing. Had
        // they changed the processor's state, the comparison with a fresh render would fail.
        playerrig::run(engine, k.idleBlocks * k.deviceBlock, k.deviceBlock, noise);
        engine.setPlaying(true);
        // The output is late by the latency, so that many extra frames are needed for the file's
        // last sample to come out.
        const auto played = playerrig::run(engine, frames + latency, k.deviceBlock, noise);

        RenderDriver::Settings settings;
        settings.sampleRate = k.rate;
        settings.knob = k.knob;
        settings.learnFirst = false;
        // Leaves the delay in the render, so that sample i of both outputs belongs to the same
        // moment and both are frames + latency long.
        settings.keepLatency = true;
        const auto rendered = RenderDriver::render(input.buffer, settings);
        ASSERT_EQ(rendered.output.getNumSamples(), frames + latency);

        for (int c = 0; c < 2; ++c)
        {
            // A mono file has to sound on both outputs, so each is compared with the render's
            // first channel.
            const float* expected = rendered.output.getReadPointer(k.channels == 1 ? 0 : c);
            EXPECT_EQ(
                std::memcmp(played.getReadPointer(c), expected, sizeof(float) * (size_t) (frames + latency)),
                0)
                << "channel " << c;
        }
        // Two silent outputs would also be equal; this shows that there was sound to compare.
        EXPECT_GT(played.getMagnitude(0, latency, frames), 0.05f);
    }
}

TEST(PlayerEngine, LoopsWithoutGapOrRepeat)
{
    // Not a multiple of the 256-frame block, so the end falls inside a callback: the first at
    // frame 1000 = 3 * 256 + 232.
    constexpr int length = 1000;
    for (const bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(48000.0, 256);
        ASSERT_TRUE(playerrig::load(engine, playerrig::writeWav("ramp.wav", ramp(length, 2), 48000.0)));
        // The bypass path delays by exactly the latency and changes nothing else.
        engine.setBypassed(true);
        engine.setLooping(loop);
        engine.setPlaying(true);
        // Three full passes and half of a fourth: the looping run crosses the seam three times.
        const int frames = 3 * length + 500;
        const auto out = playerrig::run(engine, frames, 256);

        int wrong = 0;
        for (int i = 0; i < frames; ++i)
        {
            // Output sample i carries file sample i - latency. At i = latency + 1000 the looping
            // run must be back at the first sample, 1 / 4096, while the other must be silent from
            // there on.
            const int source = i - latency;
            const bool sounding = source >= 0 && (loop || source < length);
            const float expected = sounding ? (float) (source % length + 1) / 4096.0f : 0.0f;
            if (out.getSample(0, i) != expected || out.getSample(1, i) != -expected)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(engine.isPlaying(), loop);
        // The position counts frames read, without the latency: 3500 % 1000 = 500 when looping.
        // Without the loop, reaching the end stops the player and puts it back at 0.
        EXPECT_EQ(engine.getPosition(), loop ? frames % length : 0);
    }
}

TEST(PlayerEngine, BypassGoesThroughTheProcessorsBypass)
{
    CountingProcessor processor;
    PlayerEngine engine(processor);
    engine.prepareForDevice(48000.0, 512);
    const auto audio = playerrig::drums(48000.0, 48000, 2);
    ASSERT_TRUE(playerrig::load(engine, playerrig::writeWav("bypass.wav", audio, 48000.0)));
    engine.setPlaying(true);

    // File and device share a rate here, so each 512-frame callback makes one call of the
    // processor.
    playerrig::run(engine, 8 * 512, 512);
    EXPECT_EQ(processor.processed, 8);
    EXPECT_EQ(processor.bypassed, 0);
    // exchange() reads the peak and sets it to 0 in one step; if it is still 0 after the bypassed
    // blocks, the bypass reported no gain reduction.
    EXPECT_GT(processor.grPeakDb.exchange(0.0f), 0.0f);

    engine.setBypassed(true);
    // The first samples expected here, from file sample 4096 - latency on, went in before the
    // switch. They must come out unprocessed all the same, so the bypass needs its delayed copy of
    // the input filled while the processor is working.
    const auto out = playerrig::run(engine, 8 * 512, 512);
    EXPECT_EQ(processor.processed, 8);
    EXPECT_EQ(processor.bypassed, 8);
    EXPECT_EQ(processor.grPeakDb.load(), 0.0f);
    // The recording itself, late by the latency.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ(out.getSample(c, i), audio.getSample(c, 8 * 512 + i - latency)) << c << ", " << i;

    engine.setBypassed(false);
    playerrig::run(engine, 2 * 512, 512);
    EXPECT_EQ(processor.processed, 10);
    EXPECT_EQ(processor.bypassed, 8);
}

// A refused file must leave the current one playing undisturbed and give its reason in getError().
TEST(PlayerEngine, RefusesFilesItCannotPlay)
{
    const auto dir = playerrig::folder();
    const auto good = playerrig::writeWav("good.wav", playerrig::drums(48000.0, 48000, 2), 48000.0);
    const auto garbage = dir.getChildFile("garbage.wav");
    garbage.replaceWithText("RIFF, but then nothing that is a sound file");
    // A folder with an audio file's extension, so that the name alone cannot tell them apart.
    const auto folder = dir.getChildFile("a folder.wav");
    folder.createDirectory();

    struct Case
    {
        juce::File file;
        const char* reason;
    };
    for (const auto& k :
         {Case{dir.getChildFile("gone.wav"), ": no such file"},
          Case{folder, ": is a folder, not an audio file"},
          Case{garbage, ": not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded"},
          Case{playerrig::writeWav("surround.wav", playerrig::drums(48000.0, 4800, 3), 48000.0),
               ": has 3 channels; Wump takes mono or stereo"},
          Case{playerrig::writeWav("empty.wav", juce::AudioBuffer<float>(2, 0), 48000.0),
               ": holds no audio"}})
    {
        SCOPED_TRACE(k.file.getFileName());
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(48000.0, 512);
        ASSERT_TRUE(playerrig::load(engine, good));
        engine.setPlaying(true);
        playerrig::run(engine, 4096, 512);

        // True here means only that the load finished, since it is expected for a refused file as
        // well; the refusal itself is read from getError().
        ASSERT_TRUE(playerrig::load(engine, k.file));
        EXPECT_EQ(engine.getError(), k.file.getFullPathName() + k.reason);
        // What was playing goes on playing.
        EXPECT_EQ(engine.getFile(), good);
        EXPECT_TRUE(engine.isPlaying());
        const auto out = playerrig::run(engine, 4096, 512);
        EXPECT_GT(out.getMagnitude(0, 0, 4096), 0.01f);
        // 4096 frames before the refusal and 4096 after: the position neither paused nor went
        // back. The file is 48000 frames long, so no loop comes into it.
        EXPECT_EQ(engine.getPosition(), 8192);

        // The next good file clears the refusal.
        ASSERT_TRUE(playerrig::load(engine, good));
        EXPECT_TRUE(engine.getError().isEmpty());
    }
}

TEST(PlayerEngine, ResamplesToTheDeviceWithoutAliasing)
{
    struct Case
    {
        double fileRate, deviceRate, above; // above: a tone past the device's band, 0 for none
        int channels;
    };
    for (const Case k :
         {Case{44100.0, 48000.0, 0.0, 1}, Case{48000.0, 44100.0, 0.0, 2}, Case{96000.0, 48000.0, 30000.0, 2}})
    {
        SCOPED_TRACE(juce::String(k.fileRate) + " Hz on " + juce::String(k.deviceRate) + " Hz");
        // Each tone peaks at 0.4, so two together reach at most 0.8 and do not clip in the file.
        auto audio = playerrig::tone(1000.0, k.fileRate, (int) k.fileRate, k.channels, 0.4f);
        if (k.above > 0.0)
        {
            const auto high = playerrig::tone(k.above, k.fileRate, (int) k.fileRate, k.channels, 0.4f);
            for (int c = 0; c < k.channels; ++c)
                audio.addFrom(c, 0, high, c, 0, audio.getNumSamples());
        }
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(k.deviceRate, 512);
        ASSERT_TRUE(playerrig::load(engine, playerrig::writeWav("tone.wav", audio, k.fileRate)));
        engine.setBypassed(true);
        engine.setPlaying(true);

        // Half a second out of a file of one second, so the end is never reached and no loop
        // disturbs the tone.
        const int frames = (int) (0.5 * k.deviceRate);
        const auto out = playerrig::run(engine, frames, 512);
        const int window = 8192;
        for (int c = 0; c < 2; ++c)
        {
            // Only the last 8192 frames are measured, well after the start, where the latency and
            // the resampler's first samples would lower the result.
            const float* tail = out.getReadPointer(c, frames - window);
            EXPECT_NEAR(playerrig::amplitudeAt(tail, window, 1000.0, k.deviceRate), 0.4, 0.004) << c;
            // Where the tone above the band would fold to: 80 dB down at least.
            if (k.above > 0.0)
            {
                // 30000 Hz on a 48000 Hz device would fold to 48000 - 30000 = 18000 Hz. The limit,
                // 0.4e-4, is the tone's own 0.4 divided by 10000.
                EXPECT_LT(playerrig::amplitudeAt(tail, window, k.deviceRate - k.above, k.deviceRate), 0.4e-4)
                    << c;
            }
        }
        // The file is read at its own pace, whatever the device's.
        EXPECT_NEAR((double) engine.getPosition(), frames * k.fileRate / k.deviceRate,
                    2.0 * PlayerEngine::chunkFrames);
    }
}

TEST(PlayerEngine, HearsTheLiveInputOnlyWhenAsked)
{
    constexpr double deviceRate = 48000.0;
    const auto input = playerrig::tone(1000.0, deviceRate, 24000, 2, 0.25f);
    // With no file the processor runs at the device's rate; a file at another rate brings the
    // input to its rate and back.
    for (const double fileRate : {0.0, 44100.0})
    {
        SCOPED_TRACE(fileRate);
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(deviceRate, 480);
        if (fileRate > 0.0)
        {
            // The file is silent and is never played; it is there to set the rate the processor
            // runs at.
            ASSERT_TRUE(playerrig::load(
                engine, playerrig::writeWav("quiet.wav", juce::AudioBuffer<float>(2, 4410), fileRate)));
        }
        engine.setBypassed(true);

        // The input is already present in this run, and with live input off the output must be
        // exactly zero.
        const auto unheard = playerrig::run(engine, input.getNumSamples(), 480, input);
        EXPECT_EQ(unheard.getMagnitude(0, 0, unheard.getNumSamples()), 0.0f);

        engine.setLiveInput(true);
        const auto heard = playerrig::run(engine, input.getNumSamples(), 480, input);
        if (fileRate == 0.0)
        {
            // The first samples, up to the latency, still come from before the input was let in,
            // so the comparison starts after them. At one common rate it can be exact.
            for (int c = 0; c < 2; ++c)
                for (int i = latency; i < heard.getNumSamples(); ++i)
                    ASSERT_EQ(heard.getSample(c, i), input.getSample(c, i - latency)) << c << ", " << i;
        }
        else
        {
            const int window = 8192;
            // After resampling to 44100 Hz and back the samples are no longer identical, so only
            // the tone's level is compared, to within about one per cent.
            EXPECT_NEAR(playerrig::amplitudeAt(heard.getReadPointer(0, heard.getNumSamples() - window),
                                               window, 1000.0, deviceRate),
                        0.25, 0.003);
        }
        // Live input is heard with the transport stopped; asking for it must not start playback.
        EXPECT_FALSE(engine.isPlaying());
    }
}

TEST(PlayerEngine, StopsStartsAndJumpsWithoutClicks)
{
    constexpr double rate = 48000.0;
    constexpr int half = 24000;
    // Two steady levels, so that any cut shows as a step between neighbouring samples.
    juce::AudioBuffer<float> levels(1, 2 * half);
    juce::FloatVectorOperations::fill(levels.getWritePointer(0), 0.5f, half);
    juce::FloatVectorOperations::fill(levels.getWritePointer(0, half), -0.5f, half);
    const auto file = playerrig::writeWav("levels.wav", levels, rate);
    // The change per frame of a straight fade between 0.5 and silence. A cut from 0.5 to -0.5
    // without a fade would be a step of 1.
    const float fadeStep = 0.5f / (float) (PlayerEngine::fadeSeconds * rate);

    struct Case
    {
        const char* name;
        std::function<void(PlayerEngine&)> act;
        float endLevel;
        bool playing;
        int64_t position;
    };
    const int fade = (int) (PlayerEngine::fadeSeconds * rate);
    // The positions show how the fades work. On a stop the file is read on through the fade-out,
    // hence 2400 + fade. On a jump the first fade frames still come from the old place, so only
    // 4800 - fade are read from the new one. Stop, jump and play with no callback between them
    // must come to the same as a single jump. Both targets lie in the second half, hence the end
    // level of -0.5.
    for (const auto& k :
         {Case{"stop", [](PlayerEngine& e) { e.setPlaying(false); }, 0.0f, false, 2400 + fade},
          Case{"jump", [](PlayerEngine& e) { e.setPosition(36000); }, -0.5f, true, 36000 + 4800 - fade},
          Case{"jump while stopped, then play",
               [](PlayerEngine& e)
               {
                   e.setPlaying(false);
                   e.setPosition(30000);
                   e.setPlaying(true);
               },
               -0.5f, true, 30000 + 4800 - fade}})
    {
        SCOPED_TRACE(k.name);
        WumpProcessor processor;
        PlayerEngine engine(processor);
        engine.prepareForDevice(rate, 240);
        ASSERT_TRUE(playerrig::load(engine, file));
        engine.setBypassed(true);
        engine.setPlaying(true);
        playerrig::run(engine, 2400, 240);
        k.act(engine);
        const auto out = playerrig::run(engine, 4800, 240);

        // The output stood at 0.5 before the action, so the first new sample is measured against
        // that; a click right at the block's edge would otherwise be missed.
        float largestStep = std::abs(out.getSample(0, 0) - 0.5f);
        for (int i = 1; i < out.getNumSamples(); ++i)
            largestStep = std::max(largestStep, std::abs(out.getSample(0, i) - out.getSample(0, i - 1)));
        // The one per cent above the fade's own step leaves room for rounding.
        EXPECT_LE(largestStep, 1.01f * fadeStep);
        // Exact, not near: once the fades are over, the gain must be back at exactly 1, or at 0
        // after a stop.
        EXPECT_EQ(out.getSample(0, out.getNumSamples() - 1), k.endLevel);
        EXPECT_EQ(out.getSample(1, out.getNumSamples() - 1), k.endLevel);
        EXPECT_EQ(engine.isPlaying(), k.playing);
        EXPECT_EQ(engine.getPosition(), k.position);
    }
}

// A device thread that never stops while the message thread swaps files, rates and channel counts
// under it and works the transport; the thread sanitizer watches the hand-over.
TEST(PlayerEngineThreads, SwapsFilesWhileTheDeviceRuns)
{
    // Half a second each, differing in rate, bit depth and, for the first, channel count, so that
    // each swap changes the format.
    const juce::File files[] = {
        playerrig::writeWav("threads-mono.wav", playerrig::drums(44100.0, 22050, 1), 44100.0, 16),
        playerrig::writeWav("threads-stereo.wav", playerrig::drums(48000.0, 24000, 2), 48000.0, 24),
        playerrig::writeWav("threads-high.wav", playerrig::drums(96000.0, 48000, 2), 96000.0, 32)};

    WumpProcessor processor;
    PlayerEngine engine(processor);
    engine.prepareForDevice(48000.0, 256);
    // Playing is switched on before there is a file, so the first callbacks run with nothing
    // loaded.
    engine.setPlaying(true);

    std::atomic<bool> stop{false};
    std::atomic<int> callbacks{0};
    std::atomic<float> largest{0.0f};
    std::thread device(
        [&]
        {
            juce::AudioBuffer<float> in(2, 256), out(2, 256);
            // The live input is silence, so what is measured as the largest level has to come from
            // the files.
            in.clear();
            const juce::AudioIODeviceCallbackContext context{};
            while (!stop.load())
            {
                const float* inputs[2] = {in.getReadPointer(0), in.getReadPointer(1)};
                float* outputs[2] = {out.getWritePointer(0), out.getWritePointer(1)};
                engine.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, 256, context);
                largest.store(std::max(largest.load(), out.getMagnitude(0, 256)));
                // Counted after the callback returns, so the number is that of finished callbacks.
                callbacks.fetch_add(1);
            }
        });

    // Each setting follows a different remainder of the round, so the switches meet in changing
    // combinations, and each file is opened eight times.
    for (int round = 0; round < 24; ++round)
    {
        engine.open(files[round % 3]);
        ASSERT_TRUE(engine.finishLoading(10000));
        engine.setBypassed(round % 4 == 1);
        engine.setLiveInput(round % 5 == 2);
        // Stays inside each file: the shortest, 22050 frames, is opened last in round 21, at
        // 21000.
        engine.setPosition(round * 1000);
        engine.setPlaying(round % 6 != 5);
        // Rounds 3, 11 and 19: the device goes to 44100 Hz, back to 48000 Hz and to 44100 Hz
        // again, with callbacks still running.
        if (round % 8 == 3)
            engine.prepareForDevice(round % 16 == 3 ? 44100.0 : 48000.0, 256);
        const int before = callbacks.load();
        // The first callback to finish may have begun before the changes above; waiting for four
        // leaves at least three that ran entirely after them.
        while (callbacks.load() < before + 4)
            std::this_thread::yield();
    }
    stop.store(true);
    device.join();

    // The last round is 23, and 23 % 3 = 2, the 96000 Hz file.
    EXPECT_EQ(engine.getFile(), files[23 % 3]);
    EXPECT_TRUE(engine.getError().isEmpty());
    // The lower bound shows that sound came out at all, the upper one that no swap let wild sample
    // values through.
    EXPECT_GT(largest.load(), 0.05f);
    EXPECT_LE(largest.load(), 4.0f);
}
