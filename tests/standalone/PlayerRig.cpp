/*
 * Makes WAV files, test signals and device blocks so that the player can be tested with no sound
 * card. The files live in one temporary folder per process, which goes when the process exits.
 * Signals are built in memory, written with writeWav, read by the engine through load, and
 * rendered block by block with run, whose output amplitudeAt can measure.
 */
#include "tests/standalone/PlayerRig.h"

#include "tests/common/DrumSignal.h"

#include <cmath>

#include <unistd.h>

namespace juce
{
// The platform's message dispatch, as the framework's own plug-in wrappers use it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace playerrig
{
namespace
{
struct Folder
{
    // The process id keeps test programs running side by side out of each other's files.
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("wump-player-tests-" + juce::String((int) getpid()));
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
};
} // namespace

juce::File folder()
{
    // Made on the first call and deleted by the destructor at normal exit.
    static Folder f;
    return f.dir;
}

juce::File writeWav(const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                    int bits)
{
    auto file = folder().getChildFile(name);
    // The output stream would append to a file left under this name, so it goes first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        new juce::FileOutputStream(file), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    return file;
}

void pumpMessages()
{
    // At most 64 messages, so handlers that keep posting new ones cannot hold the test here for
    // ever.
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

bool load(PlayerEngine& engine, const juce::File& file)
{
    engine.open(file);
    return engine.finishLoading(10000);
}

juce::AudioBuffer<float> run(PlayerEngine& engine, int numFrames, int blockSize,
                             const juce::AudioBuffer<float>& input,
                             const std::function<void(int)>& beforeBlock)
{
    juce::AudioBuffer<float> out(2, numFrames);
    out.clear();
    juce::AudioBuffer<float> in(2, blockSize);
    const juce::AudioIODeviceCallbackContext context{};
    for (int start = 0; start < numFrames; start += blockSize)
    {
        const int n = std::min(blockSize, numFrames - start);
        in.clear();
        for (int c = 0; c < std::min(2, input.getNumChannels()); ++c)
        {
            // Goes negative past the input's end, hence the limit. With 1000 input frames and
            // blocks of 256, the block at 768 gets 232 frames and silence, and the one at 1024
            // gets silence alone.
            const int available = juce::jlimit(0, n, input.getNumSamples() - start);
            if (available > 0)
                in.copyFrom(c, 0, input, c, start, available);
        }
        if (beforeBlock)
            beforeBlock(start);
        const float* inputs[2] = {in.getReadPointer(0), in.getReadPointer(1)};
        float* outputs[2] = {out.getWritePointer(0, start), out.getWritePointer(1, start)};
        engine.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, n, context);
    }
    return out;
}

juce::AudioBuffer<float> drums(double sampleRate, int numFrames, int channels)
{
    const auto signal = drumsignal::make(sampleRate, numFrames, std::min(channels, 2));
    juce::AudioBuffer<float> b(channels, numFrames);
    // A third channel takes index 2 % 2 = 0, the first signal again.
    for (int c = 0; c < channels; ++c)
        b.copyFrom(c, 0, signal[(size_t) (c % 2)].data(), numFrames);
    return b;
}

juce::AudioBuffer<float> tone(double frequency, double sampleRate, int numFrames, int channels, float peak)
{
    juce::AudioBuffer<float> b(channels, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto v =
            (float) (peak * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            b.setSample(c, i, v);
    }
    return b;
}

// Needs at least three frames, since with two the window is zero at both ends and there is no sum
// to divide by.
double amplitudeAt(const float* samples, int numFrames, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < numFrames; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / (numFrames - 1));
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate;
        re += w * samples[i] * std::cos(phase);
        im -= w * samples[i] * std::sin(phase);
        windowSum += w;
    }
    // Dividing by the window's sum undoes its loss, and the 2 restores the half of a sine held at
    // the negative frequency, so a tone of peak 0.5 reads about 0.5.
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}
} // namespace playerrig
