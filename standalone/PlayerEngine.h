#pragma once

#include "standalone/BackgroundReader.h"
#include "standalone/Resampler.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Plays a drum file through the processor on the audio device: the file is processed at its own rate
// (so its samples meet the processor exactly as a render would feed them) and the result resampled
// to the device's rate; a mono file plays on both channels. Optionally the device's input is mixed
// in before the processor. Transport calls come from the message thread; the device callback takes
// no lock and allocates nothing.
class PlayerEngine : public juce::AudioIODeviceCallback
{
public:
    explicit PlayerEngine(juce::AudioProcessor& processor);
    ~PlayerEngine() override;

    // Message thread. Reading happens in the background; update() installs what has been read.
    // A refused file leaves what plays playing, or, with nothing loaded yet, loads the fallback.
    void open(const juce::File& file, const juce::File& fallback = {});
    // Installs a finished read or records its refusal; true when something changed.
    bool update();
    bool isLoading() const { return reader.isBusy(); }
    // For tests: waits for the reader and installs its result; false when it is still reading.
    bool finishLoading(int milliseconds);

    juce::File getFile() const { return file; }
    juce::String getError() const { return error; } // the last refusal, until the next file plays
    // Counts the reads that have finished, taken or refused, so that a display sees each one.
    int getReadsFinished() const { return readsFinished; }
    // Counts the files taken in, the fallback of a refused one included.
    int getFilesInstalled() const { return filesInstalled; }
    bool hasFile() const { return audio != nullptr; }
    double getFileSampleRate() const;
    int getFileChannels() const;
    int64_t getLengthInFrames() const;

    // Playing from the top of the file with nothing else sounding starts the processor's signal path
    // afresh, with the knob where it is now, as a render starts.
    void setPlaying(bool shouldPlay);
    bool isPlaying() const noexcept { return playRequested.load(); }
    // Stops, and goes back to the top of the file, so that the next start is a fresh one.
    void stop();
    void setLooping(bool shouldLoop) noexcept { looping.store(shouldLoop); }
    bool isLooping() const noexcept { return looping.load(); }
    void setBypassed(bool shouldBypass) noexcept { bypassed.store(shouldBypass); }
    bool isBypassed() const noexcept { return bypassed.load(); }
    void setLiveInput(bool shouldListen) noexcept { liveInput.store(shouldListen); }
    bool isLiveInput() const noexcept { return liveInput.load(); }
    // In frames of the file; a seek asked for shows as the position until the audio thread takes it.
    void setPosition(int64_t frame) noexcept;
    int64_t getPosition() const noexcept;

    // The device's rate, 0 before a device has started.
    double getDeviceSampleRate() const noexcept { return deviceRate; }

    // What a device start does, for a caller that drives the callback itself.
    void prepareForDevice(double sampleRate, int maximumBlockSize);

    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

    // Frames fed to the processor at a time while resampling.
    static constexpr int chunkFrames = 256;
    // Length of the fades that keep a stop, a start inside the file and a jump from clicking.
    static constexpr double fadeSeconds = 0.005;
    // How long the processor goes on after the last sound, so that its own tail is heard.
    static constexpr double tailSeconds = 0.5;

private:
    // A ring of planar frames; filled and emptied on the audio thread alone.
    class FrameRing
    {
    public:
        void allocate(int numChannels, int capacity);
        void clear() noexcept { start = size = 0; }
        int available() const noexcept { return size; }
        int space() const noexcept { return capacity - size; }
        void push(const float* const* source, int channels, int numFrames) noexcept;
        void pushSilence(int numFrames) noexcept;
        // Copies (or adds) out and removes up to numFrames; returns how many.
        int pop(float* const* destination, int channels, int numFrames, bool add) noexcept;

    private:
        juce::AudioBuffer<float> frames;
        int capacity = 0, start = 0, size = 0;
    };

    // Keeps the audio thread out of the members below while the message thread rebuilds them.
    class ScopedPark
    {
    public:
        explicit ScopedPark(PlayerEngine& engine);
        ~ScopedPark();

    private:
        PlayerEngine& owner;
    };

    void install(BackgroundReader::Result& result);
    void reconfigure();
    void renderDirect(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                      int offset, int numSamples) noexcept;
    void renderResampled(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                         int offset, int numSamples) noexcept;
    void takeTransportRequests() noexcept;
    void fillFromFile(float* const* destination, int numFrames) noexcept;
    void mixLive(float* const* destination, const float* const* inputs, int numInputs, int offset,
                 int numFrames) noexcept;
    void process(int numFrames, bool sounding) noexcept;
    void writeOutputs(const float* const* source, float* const* outputs, int numOutputs, int offset,
                      int numFrames) const noexcept;

    juce::AudioProcessor& processor;
    BackgroundReader reader;

    // Message thread.
    juce::File file;
    juce::String error;
    int readsFinished = 0, filesInstalled = 0;

    // Rebuilt only while the audio thread is parked.
    std::unique_ptr<AudioInput> audio;
    double deviceRate = 0.0;
    int deviceBlock = 0;
    double processRate = 0.0;
    int channels = 2;
    int blockLimit = 0; // largest block given to the processor
    bool resampling = false;
    int fadeFrames = 1, tailFrames = 0;
    Resampler outputResampler, inputResampler;
    FrameRing outputRing, liveRing;
    juce::AudioBuffer<float> work, resampled, liveScratch;
    // The processor's view of work, re-aimed for every block: a view made per block would free its
    // (empty) heap block on the audio thread each time.
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;

    // Shared with the audio thread.
    std::atomic<bool> playRequested{false}, looping{true}, bypassed{false}, liveInput{false};
    std::atomic<int64_t> position{0}, seekRequest{-1};
    std::atomic<bool> parked{false}, audioInside{false};

    // Audio thread alone (and the message thread while parked).
    int64_t readFrame = 0;
    bool running = false, stopping = false, jumping = false, liveWasOn = false;
    int64_t jumpTarget = 0;
    float gain = 1.0f, gainStep = 0.0f;
    int fadeLeft = 0, tailLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerEngine)
};
