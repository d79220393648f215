/*
 * Hands work between two threads through one request slot and one result slot, both guarded by the
 * same lock. A request sets pending and signals wake; the worker turns pending into reading,
 * decodes with the lock released, and stores its result only if no newer request has arrived
 * meanwhile. The idle event is reset by each request and signalled again once a result is stored.
 */
#include "standalone/BackgroundReader.h"

BackgroundReader::BackgroundReader() : juce::Thread("Wump file reader")
{
    formats.registerBasicFormats();
    idle.signal();
    startThread();
}

BackgroundReader::~BackgroundReader()
{
    signalThreadShouldExit();
    // The worker may be waiting on this event without a time limit, so the exit flag alone would
    // not be noticed.
    wake.signal();
    // A read stuck in the file system must not keep the application from quitting.
    stopThread(4000);
}

void BackgroundReader::read(const juce::File& file, const juce::File& fallback)
{
    {
        const juce::ScopedLock sl(lock);
        requested = file;
        requestedFallback = fallback;
        pending = true;
        // A finished result nobody has taken yet belongs to the older request and must not be
        // delivered after this one.
        finished.reset();
        idle.reset();
    }
    wake.signal();
}

bool BackgroundReader::take(Result& result)
{
    const juce::ScopedLock sl(lock);
    if (finished == nullptr)
        return false;
    result = std::move(*finished);
    finished.reset();
    return true;
}

bool BackgroundReader::isBusy() const
{
    const juce::ScopedLock sl(lock);
    return pending || reading;
}

bool BackgroundReader::supersededAlready() const
{
    const juce::ScopedLock sl(lock);
    return pending || threadShouldExit();
}

bool BackgroundReader::waitUntilIdle(int milliseconds) const
{
    return idle.wait(milliseconds);
}

void BackgroundReader::run()
{
    while (!threadShouldExit())
    {
        juce::File file, fallback;
        {
            const juce::ScopedLock sl(lock);
            if (pending)
            {
                file = requested;
                fallback = requestedFallback;
                pending = false;
                reading = true;
            }
        }
        if (!reading)
        {
            // A request that arrives between the unlock and this wait is not lost, since the event
            // stays signalled until a wait consumes it.
            wake.wait(-1);
            continue;
        }

        auto result = std::make_unique<Result>();
        result->file = file;
        auto audio = std::make_unique<AudioInput>();
        const auto failure = AudioInput::read(file, formats, *audio);
        if (failure.failed())
        {
            result->error = failure.message;
            if (fallback != juce::File() && fallback != file && !supersededAlready())
            {
                auto instead = std::make_unique<AudioInput>();
                if (!AudioInput::read(fallback, formats, *instead).failed())
                {
                    result->file = fallback;
                    result->audio = std::move(instead);
                }
            }
        }
        else
            result->audio = std::move(audio);

        const juce::ScopedLock sl(lock);
        // Cleared under the same lock that tests pending, so isBusy() never reports a gap between
        // a superseded read and the next.
        reading = false;
        // A newer request makes this result stale: it is dropped here, and the next read follows.
        if (!pending)
        {
            finished = std::move(result);
            idle.signal();
        }
    }
}
