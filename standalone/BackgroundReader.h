#pragma once

#include "io/AudioInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Reads an audio file whole on a thread of its own, so that a large file, a slow disk or a stalled
// network share never holds up the window or the audio. The owner asks with read() and collects the
// result with take(), both on the message thread; a newer request supersedes one still being read.
class BackgroundReader : private juce::Thread
{
public:
    struct Result
    {
        juce::File file;                   // the file read: the one asked for, or its fallback
        std::unique_ptr<AudioInput> audio; // null when nothing could be read
        juce::String error;                // the one line that says why the file asked for was refused
    };

    BackgroundReader();
    ~BackgroundReader() override;

    // When the file is refused, the fallback (if any) is read in its place; the result then holds
    // the fallback's audio and the refusal.
    void read(const juce::File& file, const juce::File& fallback = {});
    // A finished read, if there is one that no newer request has superseded.
    bool take(Result& result);
    bool isBusy() const;
    // For tests and shutdown: waits until the reader is idle, up to the time given.
    bool waitUntilIdle(int milliseconds) const;

private:
    void run() override;
    bool supersededAlready() const;

    juce::AudioFormatManager formats;
    mutable juce::CriticalSection lock;
    juce::WaitableEvent wake;
    mutable juce::WaitableEvent idle{true};
    juce::File requested, requestedFallback;
    bool pending = false, reading = false;
    std::unique_ptr<Result> finished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BackgroundReader)
};
