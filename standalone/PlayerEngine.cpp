/*
 * Plays a recording held in memory, live input, or both through one processor and on to the audio
 * device. The message thread leaves play, seek, loop, bypass and live requests in atomics, which
 * the callback picks up as it renders; the recording and the buffers are swapped under ScopedPark,
 * while the callback gives silence. The processor runs at the file's rate: renderDirect() serves a
 * device at that same rate, and renderResampled() works in fixed chunks with a ring on each side.
 * A file read in the background takes effect only when update() or finishLoading() installs it,
 * and reconfigure() then derives the sizes again.
 */
#include "standalone/PlayerEngine.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// Live input waits this long in front of the processor while resampling, so that the uneven number
// of frames each device block brings never leaves a chunk short.
constexpr int liveSlack = PlayerEngine::chunkFrames + 64;
// These stand in until a device reports its own values, so the processor is prepared from
// construction on. A loaded file's rate still goes before this one.
constexpr double rateWithoutDevice = 48000.0;
constexpr int blockWithoutDevice = 512;
} // namespace

//==============================================================================
void PlayerEngine::FrameRing::allocate(int numChannels, int newCapacity)
{
    frames.setSize(numChannels, std::max(1, newCapacity));
    frames.clear();
    // At least one, because push() and pop() divide by it.
    capacity = std::max(1, newCapacity);
    start = size = 0;
}

// Frames that do not fit are dropped from the end of the source; what is already queued stays.
// With a capacity of 10, start 8 and size 1, three new frames go to 9, 0 and 1.
void PlayerEngine::FrameRing::push(const float* const* source, int numChannels, int numFrames) noexcept
{
    numFrames = std::min(numFrames, space());
    const int n = std::min(numChannels, frames.getNumChannels());
    for (int i = 0; i < numFrames; ++i)
    {
        const int at = (start + size + i) % capacity;
        for (int c = 0; c < n; ++c)
            frames.setSample(c, at, source[c][i]);
    }
    size += numFrames;
}

void PlayerEngine::FrameRing::pushSilence(int numFrames) noexcept
{
    numFrames = std::min(numFrames, space());
    for (int i = 0; i < numFrames; ++i)
    {
        const int at = (start + size + i) % capacity;
        for (int c = 0; c < frames.getNumChannels(); ++c)
            frames.setSample(c, at, 0.0f);
    }
    size += numFrames;
}

// May deliver fewer frames than asked and returns how many; the rest of the destination is left
// untouched, so the caller has to deal with it. With add the frames are mixed onto what is there.
int PlayerEngine::FrameRing::pop(float* const* destination, int numChannels, int numFrames, bool add) noexcept
{
    numFrames = std::min(numFrames, size);
    const int n = std::min(numChannels, frames.getNumChannels());
    for (int i = 0; i < numFrames; ++i)
    {
        const int at = (start + i) % capacity;
        for (int c = 0; c < n; ++c)
            destination[c][i] = (add ? destination[c][i] : 0.0f) + frames.getSample(c, at);
    }
    start = (start + numFrames) % capacity;
    size -= numFrames;
    return numFrames;
}

//==============================================================================
PlayerEngine::ScopedPark::ScopedPark(PlayerEngine& engine) : owner(engine)
{
    // Paired with the callback's store-then-load: one of the two always sees the other, so either
    // the callback backs off or this waits for it to leave, never both carry on.
    owner.parked.store(true);
    // Waits for a callback already under way to end. Parking from inside the callback would
    // therefore never return.
    while (owner.audioInside.load())
        std::this_thread::yield();
}

PlayerEngine::ScopedPark::~ScopedPark()
{
    // A flag and not a count: an inner park that ended would let the callback in while an outer
    // one still relied on it, so parks must not be nested.
    owner.parked.store(false);
}

//==============================================================================
PlayerEngine::PlayerEngine(juce::AudioProcessor& p) : processor(p)
{
    reconfigure();
}

PlayerEngine::~PlayerEngine() = default;

void PlayerEngine::open(const juce::File& f, const juce::File& fallback)
{
    // The fallback stands in only for nothing at all.
    reader.read(f, audio == nullptr ? fallback : juce::File());
}

bool PlayerEngine::update()
{
    BackgroundReader::Result result;
    if (!reader.take(result))
        return false;
    install(result);
    return true;
}

bool PlayerEngine::finishLoading(int milliseconds)
{
    // The bar's refresh right after opening may already have installed a quick read's result,
    // so success is the reader having nothing left, not this call installing something.
    if (!reader.waitUntilIdle(milliseconds))
        return false;
    update();
    return true;
}

double PlayerEngine::getFileSampleRate() const
{
    return audio != nullptr ? audio->sampleRate : 0.0;
}

int PlayerEngine::getFileChannels() const
{
    return audio != nullptr ? audio->buffer.getNumChannels() : 0;
}

int64_t PlayerEngine::getLengthInFrames() const
{
    return audio != nullptr ? audio->buffer.getNumSamples() : 0;
}

void PlayerEngine::setPlaying(bool shouldPlay)
{
    // Live input rules this out, because the processor is then already at work on what is heard.
    if (shouldPlay && audio != nullptr && !liveInput.load())
    {
        const ScopedPark park(*this);
        const auto asked = seekRequest.load();
        // A seek not yet taken up counts as the position, so Play right after Stop is seen as a
        // start from the top. Such a start prepares the processor afresh, so nothing from an
        // earlier pass colours it; resuming elsewhere keeps its state.
        if (!running && (asked >= 0 ? asked : readFrame) == 0)
        {
            processor.prepareToPlay(processRate, blockLimit);
            tailLeft = 0;
        }
    }
    playRequested.store(shouldPlay);
}

void PlayerEngine::stop()
{
    setPlaying(false);
    setPosition(0);
}

void PlayerEngine::setPosition(int64_t frame) noexcept
{
    // Negative values are raised to 0 because -1 means that no seek is waiting. The upper end is
    // limited in takeTransportRequests().
    seekRequest.store(std::max<int64_t>(0, frame));
}

int64_t PlayerEngine::getPosition() const noexcept
{
    const auto asked = seekRequest.load();
    // A waiting seek is already reported as the position, so the display is right even while no
    // callback runs to take it.
    return asked >= 0 ? asked : position.load();
}

void PlayerEngine::install(BackgroundReader::Result& result)
{
    // A refused file counts as a finished read and sets the error, but does not add to
    // filesInstalled.
    ++readsFinished;
    error = result.error;
    if (result.audio == nullptr)
        return; // what plays now goes on playing

    // Declared outside the park, so that freeing a long recording does not prolong the silence.
    std::unique_ptr<AudioInput> old;
    {
        const ScopedPark park(*this);
        old = std::move(audio);
        audio = std::move(result.audio);
        readFrame = 0;
        // The play request is not touched: if the old file was playing, the next callback finds it
        // still set and starts the new one from the top.
        running = stopping = jumping = false;
        gain = 1.0f;
        fadeLeft = 0;
        seekRequest.store(-1);
        position.store(0);
        reconfigure();
    }
    file = result.file;
    ++filesInstalled;
    // The old recording is freed here, on the message thread.
}

void PlayerEngine::prepareForDevice(double sampleRate, int maximumBlockSize)
{
    const ScopedPark park(*this);
    deviceRate = sampleRate > 0.0 ? sampleRate : 0.0;
    deviceBlock = std::max(0, maximumBlockSize);
    reconfigure();
}

void PlayerEngine::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepareForDevice(device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

// The last device's rate and block size stay in force, and nothing is prepared again until a
// device starts.
void PlayerEngine::audioDeviceStopped() {}

// Replaces buffers the callback uses, so it must run parked; the constructor may call it bare
// because no callback can be running yet.
void PlayerEngine::reconfigure()
{
    const double rateOfDevice = deviceRate > 0.0 ? deviceRate : rateWithoutDevice;
    const int devicePiece = deviceBlock > 0 ? deviceBlock : blockWithoutDevice;
    processRate = audio != nullptr ? audio->sampleRate : rateOfDevice;
    channels = audio != nullptr ? juce::jlimit(1, 2, audio->buffer.getNumChannels()) : 2;
    // A 44.1 kHz file on a 48 kHz device is resampled, and the processor then gets chunks of a
    // fixed size whatever the device's block. At equal rates it gets the device's own blocks.
    resampling = deviceRate > 0.0 && std::abs(processRate - deviceRate) > 1.0e-6;
    blockLimit = resampling ? chunkFrames : devicePiece;
    // At least one frame, as the fade's step is divided by it.
    fadeFrames = std::max(1, (int) std::lround(fadeSeconds * processRate));
    tailFrames = (int) std::lround(tailSeconds * processRate);
    tailLeft = 0;

    // The layout is set before prepareToPlay(), where a processor sizes its state for its
    // channels.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);
    processor.setRateAndBufferSizeDetails(processRate, blockLimit);
    processor.prepareToPlay(processRate, blockLimit);

    work.setSize(channels, std::max(blockLimit, devicePiece));
    work.clear();
    liveWasOn = false;
    if (resampling)
    {
        outputResampler.prepare(channels, processRate, deviceRate, chunkFrames);
        inputResampler.prepare(channels, deviceRate, processRate, devicePiece);
        const int fromChunk = outputResampler.maxOutputFor(chunkFrames);
        const int fromDevice = inputResampler.maxOutputFor(devicePiece);
        // Chunks are added only while fewer frames are queued than a piece needs, so the ring
        // never has to hold more than a piece and one chunk's output.
        outputRing.allocate(channels, devicePiece + fromChunk + 64);
        liveRing.allocate(channels, liveSlack + fromDevice + chunkFrames);
        // Shared by both resamplers and the final pop, so it takes the largest of the three.
        resampled.setSize(channels, std::max({fromChunk, fromDevice, devicePiece}));
        liveScratch.setSize(channels, devicePiece);
    }
    else
    {
        outputResampler.release();
        inputResampler.release();
        outputRing.allocate(channels, 1);
        liveRing.allocate(channels, 1);
        resampled.setSize(channels, 1);
        liveScratch.setSize(channels, 1);
    }
}

//==============================================================================
void PlayerEngine::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                                    float* const* outputs, int numOutputs, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // Entering is announced before parked is read, and both ways out take the announcement back;
    // otherwise a waiting ScopedPark would spin for ever.
    audioInside.store(true);
    if (parked.load() || numSamples <= 0)
    {
        for (int o = 0; o < numOutputs; ++o)
            if (outputs[o] != nullptr)
                juce::FloatVectorOperations::clear(outputs[o], std::max(0, numSamples));
        audioInside.store(false);
        return;
    }
    if (inputs == nullptr)
        numInputs = 0;

    // Blocks longer than the device announced are taken in pieces that fit what was prepared.
    const int piece = resampling ? (deviceBlock > 0 ? deviceBlock : blockWithoutDevice) : blockLimit;
    // With 512 frames prepared, a block of 1200 is taken as 512, 512 and 176.
    for (int offset = 0; offset < numSamples; offset += piece)
    {
        const int n = std::min(piece, numSamples - offset);
        if (resampling)
            renderResampled(inputs, numInputs, outputs, numOutputs, offset, n);
        else
            renderDirect(inputs, numInputs, outputs, numOutputs, offset, n);
    }
    // readFrame belongs to the callback, so other threads get this copy of it.
    position.store(readFrame);
    audioInside.store(false);
}

void PlayerEngine::renderDirect(const float* const* inputs, int numInputs, float* const* outputs,
                                int numOutputs, int offset, int n) noexcept
{
    takeTransportRequests();
    const bool live = liveInput.load();
    // Read before fillFromFile(), which clears running when the file ends within this piece; its
    // last frames must still count as sound.
    const bool sounding = running || live;
    float* const* frames = work.getArrayOfWritePointers();
    fillFromFile(frames, n);
    if (live)
        mixLive(frames, inputs, numInputs, offset, n);
    process(n, sounding);
    writeOutputs(frames, outputs, numOutputs, offset, n);
}

// Output is pulled: chunks are processed until the ring can cover this piece, and what is left
// over waits for the next one. Live input goes the other way, pushed into its ring once per piece,
// whether or not a chunk is due.
void PlayerEngine::renderResampled(const float* const* inputs, int numInputs, float* const* outputs,
                                   int numOutputs, int offset, int n) noexcept
{
    const bool live = liveInput.load();
    if (live && !liveWasOn)
    {
        // Switching live input on starts afresh, so that nothing left from an earlier spell is
        // heard, and puts the slack in front.
        inputResampler.reset();
        liveRing.clear();
        liveRing.pushSilence(liveSlack);
    }
    liveWasOn = live;

    float* const* scratch = resampled.getArrayOfWritePointers();
    if (live && numInputs > 0)
    {
        float* const* atDeviceRate = liveScratch.getArrayOfWritePointers();
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear(atDeviceRate[c], n);
        mixLive(atDeviceRate, inputs, numInputs, offset, n);
        const int made = inputResampler.process(atDeviceRate, n, scratch, resampled.getNumSamples());
        liveRing.push(scratch, channels, made);
    }

    float* const* frames = work.getArrayOfWritePointers();
    const double framesPerChunk = chunkFrames * deviceRate / processRate;
    // Caps the work on the audio thread should the resampler give less than expected. If a chunk
    // were 441 frames, a 44.1 kHz file on a 48 kHz device would yield about 480 from each, so a
    // piece of 960 needs 2 and may take 10.
    const int chunkLimit = (int) std::ceil(n / framesPerChunk) + 8;
    for (int k = 0; outputRing.available() < n && k < chunkLimit; ++k)
    {
        takeTransportRequests();
        const bool sounding = running || live;
        fillFromFile(frames, chunkFrames);
        // Adds to the file's sound; if the ring runs short, the remaining frames just get no live
        // input.
        if (live)
            liveRing.pop(frames, channels, chunkFrames, true);
        process(chunkFrames, sounding);
        const int made = outputResampler.process(frames, chunkFrames, scratch, resampled.getNumSamples());
        outputRing.push(scratch, channels, made);
    }

    const int got = outputRing.pop(scratch, channels, n, false);
    // Silence fills whatever the chunks could not supply.
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::clear(scratch[c] + got, n - got);
    writeOutputs(scratch, outputs, numOutputs, offset, n);
}

void PlayerEngine::takeTransportRequests() noexcept
{
    const auto startFade = [this](float target)
    {
        // Starts from the gain of the moment, so a fade that interrupts another does not step.
        // From 0.4 up to 1 over 100 frames each step is 0.006.
        fadeLeft = fadeFrames;
        gainStep = (target - gain) / (float) fadeFrames;
    };

    if (audio == nullptr)
    {
        running = false;
        return;
    }
    const int64_t length = audio->buffer.getNumSamples();

    // Taken with an exchange, so a seek acts once. It comes ahead of play and stop: when stop()
    // has left both requests, the jump is marked first and the stopping second, one fade out
    // serves them, and playback ends at rest on frame 0.
    const int64_t asked = seekRequest.exchange(-1);
    if (asked >= 0)
    {
        const int64_t target = std::min(asked, length - 1);
        if (running && !stopping)
        {
            // Out, across, and back in.
            jumping = true;
            jumpTarget = target;
            startFade(0.0f);
        }
        else
        {
            readFrame = target;
        }
    }

    const bool wanted = playRequested.load();
    if (wanted && !running)
    {
        running = true;
        stopping = false;
        // The top of the file plays as it is written; anywhere else fades in.
        if (readFrame == 0)
        {
            gain = 1.0f;
            fadeLeft = 0;
        }
        else
        {
            gain = 0.0f;
            startFade(1.0f);
        }
    }
    else if (wanted && stopping)
    {
        // Play during a fade out turns the fade round. With a jump under way it must still reach
        // silence first, and fillFromFile() then fades in at the new place because stopping is now
        // off.
        stopping = false;
        if (!jumping)
            startFade(1.0f);
    }
    else if (!wanted && running && !stopping)
    {
        stopping = true;
        startFade(0.0f);
    }
}

// Fills the destination in runs that end at the nearest event: the end of the request, of the file
// or of a fade. State thus changes exactly between two runs.
void PlayerEngine::fillFromFile(float* const* destination, int n) noexcept
{
    int done = 0;
    const int64_t length = audio != nullptr ? audio->buffer.getNumSamples() : 0;
    while (done < n)
    {
        if (!running || length == 0)
        {
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::clear(destination[c] + done, n - done);
            return;
        }

        // With 512 frames wanted, 100 left of a fade and the file's end far off, the first run is
        // 100 and the second 412.
        int run = (int) std::min<int64_t>(n - done, length - readFrame);
        if (fadeLeft > 0)
            run = std::min(run, fadeLeft);
        // Each channel ramps from this same value; the shared gain moves on once, after the
        // channels are done.
        const float from = gain;
        for (int c = 0; c < channels; ++c)
        {
            const float* source = audio->buffer.getReadPointer(c, (int) readFrame);
            float* target = destination[c] + done;
            if (fadeLeft > 0)
            {
                float g = from;
                for (int i = 0; i < run; ++i)
                {
                    // Stepping before the multiply makes the last frame of a fade land on its
                    // target.
                    g += gainStep;
                    target[i] = source[i] * g;
                }
            }
            else if (gain == 1.0f)
                juce::FloatVectorOperations::copy(target, source, run);
            else
                juce::FloatVectorOperations::copyWithMultiply(target, source, gain, run);
        }
        readFrame += run;
        done += run;

        if (fadeLeft > 0)
        {
            fadeLeft -= run;
            gain = from + gainStep * (float) run;
            if (fadeLeft == 0)
            {
                // Set exactly, as the summed steps may miss by a rounding error and both the plain
                // copy above and the test for silence below compare for equality.
                gain = gainStep < 0.0f ? 0.0f : 1.0f;
                if (gain == 0.0f)
                {
                    // The jump is settled before the stop, so a stop that came with a seek still
                    // rests at the new place.
                    if (jumping)
                    {
                        readFrame = jumpTarget;
                        jumping = false;
                        if (!stopping)
                        {
                            fadeLeft = fadeFrames;
                            gainStep = 1.0f / (float) fadeFrames;
                        }
                    }
                    if (stopping)
                    {
                        running = stopping = false;
                        gain = 1.0f;
                    }
                }
            }
        }

        if (readFrame >= length)
        {
            // A loop goes straight on from the top at the current gain, with no fade at the seam.
            readFrame = 0;
            if (!looping.load())
            {
                running = stopping = jumping = false;
                gain = 1.0f;
                fadeLeft = 0;
                // Without this the next look at the requests would find play still wanted and
                // start the file again.
                playRequested.store(false);
            }
        }
    }
}

// Adds the input to what is already in the destination. A single input, on either side, feeds both
// channels; offset applies to the inputs only, as the destination starts at this piece.
void PlayerEngine::mixLive(float* const* destination, const float* const* inputs, int numInputs, int offset,
                           int n) noexcept
{
    const float* left = numInputs > 0 ? inputs[0] : nullptr;
    const float* right = numInputs > 1 ? inputs[1] : nullptr;
    if (left == nullptr)
        std::swap(left, right);
    if (left == nullptr)
        return;
    if (right == nullptr)
        right = left;
    left += offset;
    right += offset;

    // Equal pointers mean one source, added at full level. Two sources are averaged for mono: 0.4
    // and 0.2 add 0.3.
    if (channels == 1 && left == right)
        juce::FloatVectorOperations::add(destination[0], left, n);
    else if (channels == 1)
    {
        for (int i = 0; i < n; ++i)
            destination[0][i] += 0.5f * (left[i] + right[i]);
    }
    else
    {
        juce::FloatVectorOperations::add(destination[0], left, n);
        juce::FloatVectorOperations::add(destination[1], right, n);
    }
}

void PlayerEngine::process(int n, bool sounding) noexcept
{
    // With nothing to hear the processor rests, once its tail has played out: it learns from every
    // sample it is given, silence included, and a file must meet it as a render would.
    if (sounding)
        tailLeft = tailFrames;
    else if (tailLeft > 0)
        tailLeft -= n;
    else
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear(work.getWritePointer(c), n);
        return;
    }

    // Refers to the work buffer without copying, so the processor's result lands where the callers
    // read it.
    block.setDataToReferTo(work.getArrayOfWritePointers(), channels, n);
    if (bypassed.load())
        processor.processBlockBypassed(block, midi);
    else
        processor.processBlock(block, midi);
    // Whatever events the processor added are dropped, so they do not come back as input next
    // time.
    midi.clear();
}

// A mono file goes to the first two outputs alike, stereo on a single output is averaged, and
// outputs past the second are silenced so that they do not keep old data.
void PlayerEngine::writeOutputs(const float* const* source, float* const* outputs, int numOutputs, int offset,
                                int n) const noexcept
{
    for (int o = 0; o < numOutputs; ++o)
    {
        float* out = outputs[o];
        if (out == nullptr)
            continue;
        out += offset;
        if (o >= 2)
            juce::FloatVectorOperations::clear(out, n);
        else if (channels == 1)
            juce::FloatVectorOperations::copy(out, source[0], n);
        else if (numOutputs == 1)
            for (int i = 0; i < n; ++i)
                out[i] = 0.5f * (source[0][i] + source[1][i]);
        else
            juce::FloatVectorOperations::copy(out, source[o], n);
    }
}
