#pragma once

#include "standalone/PlayerEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Files and device blocks for driving the player with no audio device.
namespace playerrig
{
// A folder of this process's own, emptied when the process ends.
juce::File folder();

// Writes a WAV file (bits 16 or 24, or 32 for float) and returns it.
juce::File writeWav(const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                    int bits = 32);

// Dispatches the messages waiting for the message thread (a device's change messages among them).
void pumpMessages();

// Waits for the engine's reader and installs what it read; false if nothing came in time.
bool load(PlayerEngine& engine, const juce::File& file);

// Calls the device callback as a device would, numFrames in all in blocks of blockSize, with this
// device input (silence when empty) and two outputs. The hook runs before each block, with the frame
// the block starts at.
juce::AudioBuffer<float> run(PlayerEngine& engine, int numFrames, int blockSize,
                             const juce::AudioBuffer<float>& input = {},
                             const std::function<void(int)>& beforeBlock = {});

// The engine tests' drums; channels past the second repeat the first two.
juce::AudioBuffer<float> drums(double sampleRate, int numFrames, int channels);

// A tone of this frequency and peak, in every channel.
juce::AudioBuffer<float> tone(double frequency, double sampleRate, int numFrames, int channels, float peak);

// Amplitude of one frequency in a stretch of a signal (a single-bin DFT with a Hann window).
double amplitudeAt(const float* samples, int numFrames, double frequency, double sampleRate);
} // namespace playerrig
