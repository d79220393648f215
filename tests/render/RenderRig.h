#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <map>
#include <vector>
#include <sys/types.h>

// Runs the built wump-render in a scratch folder and reads back what it wrote.
class RenderRig
{
public:
    struct Run
    {
        int code = -1;
        juce::String out, err;
    };

    RenderRig();
    ~RenderRig();

    const juce::File& folder() const noexcept { return dir; }
    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }

    // With processors listed, the program may run on those alone, as under taskset.
    Run run(const juce::StringArray& args, const std::vector<int>& processors = {}) const;
    // Starts the program without waiting; returns its pid.
    pid_t start(const juce::StringArray& args, const std::vector<int>& processors = {}) const;
    static int wait(pid_t pid);

    // Every file in the folder (hidden ones too) with its contents, to see what a run changed.
    std::map<juce::String, juce::MemoryBlock> snapshot() const;

    void writeAudio(const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0,
                    int bits = 32) const;
    juce::AudioBuffer<float> readAudio(const juce::String& name, double* rate = nullptr,
                                       int* bits = nullptr) const;

    // The first seconds of the bundled demo (the program writes it untouched when bypassed throughout).
    juce::AudioBuffer<float> demoSlice(double seconds);

    // WumpProcessor driven directly the way a host bounces: blocks of blockSize over the input and
    // the latency's worth of silence, the knob set before each block, the first 6 samples dropped.
    // With learnFirst the input is played once first and the processor prepared again.
    static juce::AudioBuffer<float> direct(const juce::AudioBuffer<float>& input, int blockSize,
                                           const std::function<double(double)>& knobAt, bool learnFirst,
                                           double rate = 48000.0);

    static juce::AudioBuffer<float> slice(const juce::AudioBuffer<float>& b, int start, int length);

private:
    juce::File dir;
    juce::AudioFormatManager formats;
    juce::AudioBuffer<float> demo;
};
