/*
 * Runs the compressor over the host's blocks and passes values between the audio thread and the
 * rest through atomics. A block first takes in any restored level, then shows the unprocessed
 * input to the bypass delay and the band meter, and only then lets the compressor write to the
 * buffer. Afterwards it publishes the level for saving and raises the peaks. Loading a state hands
 * a level and its seconds the other way, to be installed by the next prepare or processed block.
 */
#include "plugin/WumpProcessor.h"

#include "editor/WumpEditor.h"
#include "dsp/WumpFacts.h"
#include "plugin/WumpState.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// A single NaN would stay in a recursive filter's state for good, so such samples count as
// silence.
inline float finiteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}
} // namespace

void WumpProcessor::BandMeter::prepare(double fs) noexcept
{
    // One-pole low-pass coefficients: at 48000 Hz, 120 Hz gives 1 - exp(-0.0157), about 0.0156.
    c120 = (float) (1.0 - std::exp(-twoPi * 120.0 / fs));
    c150 = (float) (1.0 - std::exp(-twoPi * 150.0 / fs));
    c1500 = (float) (1.0 - std::exp(-twoPi * 1500.0 / fs));
    c5000 = (float) (1.0 - std::exp(-twoPi * 5000.0 / fs));
    lp120 = lp150 = lp1500 = lp5000 = 0.0f;
}

// Finds each band's peak in the mono mix by subtraction: mid is the 1500 Hz low-pass less the 150
// Hz one, high is the mix less its 5000 Hz low-pass. Filter states carry on across blocks, while
// the peaks start again from 0.
void WumpProcessor::BandMeter::measure(const float* const* channels, int n, int N, float& low, float& mid,
                                       float& high) noexcept
{
    low = mid = high = 0.0f;
    // Two channels are averaged, so 0.5 in both reads as 0.5, not 1.
    const float scale = n >= 2 ? 0.5f : 1.0f;
    for (int i = 0; i < N; ++i)
    {
        float m = 0.0f;
        for (int j = 0; j < n; ++j)
            m += finiteOrZero(channels[j][i]);
        m *= scale;
        lp120 += (m - lp120) * c120;
        lp150 += (m - lp150) * c150;
        lp1500 += (m - lp1500) * c1500;
        lp5000 += (m - lp5000) * c5000;
        low = std::max(low, std::abs(lp120));
        mid = std::max(mid, std::abs(lp1500 - lp150));
        high = std::max(high, std::abs(m - lp5000));
    }
}

WumpProcessor::WumpProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, WumpState::treeType, createParameterLayout())
{
    setLatencySamples(WumpFacts::latencySamples);
}

void WumpProcessor::prepareToPlay(double sampleRate, int)
{
    bandMeter.prepare(sampleRate);
    compressor.prepare(sampleRate, std::max(1, getTotalNumOutputChannels()));
    compressor.setKnob((double) parameters.wumpValue.load());
    applyRestoredLevel();
    setLatencySamples(WumpFacts::latencySamples);
}

bool WumpProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void WumpProcessor::raise(std::atomic<float>& held, float value) noexcept
{
    // A failed exchange reloads current, so the loop compares against whatever another thread has
    // just stored. With 0.3 held, 0.5 replaces it and 0.2 leaves it alone.
    float current = held.load();
    while (current < value && !held.compare_exchange_weak(current, value))
    {
    }
}

void WumpProcessor::clearOutputsWithoutInput(juce::AudioBuffer<float>& buffer) const noexcept
{
    // The framework does not promise silence in output channels that have no input.
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    for (int c = numIn; c < numOut && c < buffer.getNumChannels(); ++c)
        buffer.clear(c, 0, buffer.getNumSamples());
}

void WumpProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    clearOutputsWithoutInput(buffer);

    const int N = buffer.getNumSamples();
    const int n = std::min(buffer.getNumChannels(), getTotalNumOutputChannels());

    applyRestoredLevel();

    const float* const* input = buffer.getArrayOfReadPointers();
    // The delay and the meter need the dry input, so both come before process gets the same buffer
    // to write.
    if (input != nullptr && n >= 1 && N >= 1)
        compressor.feedBypassDelay(input, n, N);

    float low = 0.0f, mid = 0.0f, high = 0.0f;
    const bool hasAudio = input != nullptr && n >= 1 && N >= 1;
    if (hasAudio)
        bandMeter.measure(input, n, N, low, mid, high);

    compressor.setKnob((double) parameters.wumpValue.load());

    float* const* channels = buffer.getArrayOfWritePointers();
    compressor.process(channels, n, N);

    savedPartLevelDb.store(compressor.getPartLevelDb(), std::memory_order_relaxed);
    savedPartSeconds.store(compressor.getPartSeconds(), std::memory_order_relaxed);

    raise(grPeakDb, compressor.getBlockMaxGrDb());
    raise(lowBandPeak, low);
    raise(midBandPeak, mid);
    raise(highBandPeak, high);

    blockCounter.fetch_add(1);
}

void WumpProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    clearOutputsWithoutInput(buffer);

    float* const* channels = buffer.getArrayOfWritePointers();
    compressor.processBypassed(channels, std::min(buffer.getNumChannels(), getTotalNumOutputChannels()),
                               buffer.getNumSamples());

    // The reduction peak falls to 0 in bypass instead of holding its last value; the band peaks
    // are left as they are.
    grPeakDb.store(0.0f);
    blockCounter.fetch_add(1);
}

juce::AudioProcessorEditor* WumpProcessor::createEditor()
{
    return new WumpEditor(*this);
}

void WumpProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    WumpState state;
    state.parameters = apvts.copyState();
    state.partLevelDb = savedPartLevelDb.load(std::memory_order_relaxed);
    state.partSeconds = savedPartSeconds.load(std::memory_order_relaxed);
    state.write(destData);
}

void WumpProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    WumpState state;
    // Unreadable data leaves both the parameters and the level as they were.
    if (!WumpState::read(data, sizeInBytes, state))
        return;
    if (state.hasPartLevel())
    {
        // The audio thread may be reading the pair at this moment: seconds that are not a number
        // mark it as being rewritten, and the reader drops a pair whose seconds changed under it.
        restoreSeconds.store(std::numeric_limits<double>::quiet_NaN());
        restoreLevelDb.store(state.partLevelDb);
        restoreSeconds.store(state.partSeconds);
        // Raised last, so that a reader seeing the flag finds the pair already written.
        restorePending.store(true);
    }
    apvts.replaceState(state.parameters);
}

void WumpProcessor::applyRestoredLevel() noexcept
{
    // The exchange claims a restore once, whether prepareToPlay or a block gets here first.
    if (!restorePending.exchange(false))
        return;
    // NaN does not equal even itself, so the one comparison below turns away both seconds that
    // changed and seconds still marked.
    const double secondsBefore = restoreSeconds.load();
    double level = restoreLevelDb.load();
    const double seconds = restoreSeconds.load();
    // A restore is being written: it raises restorePending again once its pair is whole.
    if (!(secondsBefore == seconds))
        return;
    // Written as a negation so that NaN seconds fail too.
    if (!std::isfinite(level) || !(seconds > 0.0))
        return;
    // A level of -100 is installed as -80, and 10 as 6.
    level = juce::jlimit(-80.0, 6.0, level);
    compressor.installPartLevel(level, seconds);
}
