#include "plugin/WumpProcessor.h"

#include "editor/WumpEditor.h"
#include "base/Utf8.h"
#include "dsp/WumpFacts.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

inline float finiteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}
} // namespace

void WumpProcessor::BandMeter::prepare(double fs) noexcept
{
    c120 = (float) (1.0 - std::exp(-twoPi * 120.0 / fs));
    c150 = (float) (1.0 - std::exp(-twoPi * 150.0 / fs));
    c1500 = (float) (1.0 - std::exp(-twoPi * 1500.0 / fs));
    c5000 = (float) (1.0 - std::exp(-twoPi * 5000.0 / fs));
    lp120 = lp150 = lp1500 = lp5000 = 0.0f;
}

void WumpProcessor::BandMeter::measure(const float* const* channels, int n, int N, float& low, float& mid,
                                       float& high) noexcept
{
    low = mid = high = 0.0f;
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
      apvts(*this, nullptr, "STATE", createParameterLayout())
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
    float current = held.load();
    while (current < value && !held.compare_exchange_weak(current, value))
    {
    }
}

void WumpProcessor::clearOutputsWithoutInput(juce::AudioBuffer<float>& buffer) const noexcept
{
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

    grPeakDb.store(0.0f);
    blockCounter.fetch_add(1);
}

juce::AudioProcessorEditor* WumpProcessor::createEditor()
{
    return new WumpEditor(*this);
}

void WumpProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    const auto xml = state.createXml();
    if (xml == nullptr)
        return;
    const double seconds = savedPartSeconds.load(std::memory_order_relaxed);
    const double level = savedPartLevelDb.load(std::memory_order_relaxed);
    if (seconds > 0.0)
    {
        xml->setAttribute("partLevelDb", level);
        xml->setAttribute("partSeconds", seconds);
    }
    copyXmlToBinary(*xml, destData);
}

void WumpProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    // The framework's parser recurses once per nesting level (a deep document overflows the
    // stack) and building the tree costs the square of the depth. Our state holds two elements,
    // so a document with more than a thousand is not parsed at all.
    constexpr int maxElements = 1000;
    int elements = 0;
    for (int i = 0; i < sizeInBytes; ++i)
        if (static_cast<const char*>(data)[i] == '<' && ++elements > maxElements)
            return;
    // The framework's strings read and write past their ends on malformed UTF-8, so the wrapped
    // text must be well formed before it is handed to the parser.
    if (sizeInBytes > 8)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        const auto declared = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8) |
                              ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24);
        const auto textBytes = std::min((std::size_t) declared, (std::size_t) sizeInBytes - 8);
        const auto* text = static_cast<const char*>(data) + 8;
        if (!base::isWellFormedUtf8(text, textBytes))
            return;
        // The framework's parser can loop for ever on a processing instruction inside an element.
        // Our states carry only the XML declaration at the very start, so nothing else may open one.
        std::size_t first = 0;
        while (first < textBytes && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r' ||
                                     text[first] == '\n'))
            ++first;
        for (std::size_t i = 0; i + 1 < textBytes && text[i] != 0; ++i)
            if (text[i] == '<' && text[i + 1] == '?' && i != first)
                return;
    }
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType()))
        return;
    // The parser accepts some truncated documents (cut right after the root's name, say) as an
    // element without the knob, which would reset it to the default: such a state is not used.
    // The tree applies every element that names the knob, the last one winning, so each of them
    // must be usable: a second copy holding "nan" would otherwise reach the audio thread.
    bool hasKnob = false;
    for (const auto* child : xml->getChildIterator())
    {
        // An attribute named twice is read here from its first copy but taken by the tree from its
        // last: the knob checked and the knob applied could differ.
        for (int i = 0; i < child->getNumAttributes(); ++i)
            for (int j = i + 1; j < child->getNumAttributes(); ++j)
                if (child->getAttributeName(i) == child->getAttributeName(j))
                    return;
        if (child->getStringAttribute("id") != WumpFacts::parameterId)
            continue;
        if (!child->hasTagName("PARAM") || !child->hasAttribute("value") ||
            !std::isfinite(child->getDoubleAttribute("value")))
            return;
        hasKnob = true;
    }
    if (!hasKnob)
        return;

    const double seconds = xml->getDoubleAttribute("partSeconds", 0.0);
    if (seconds > 0.0)
    {
        // The audio thread may be reading the pair at this moment: seconds that are not a number
        // mark it as being rewritten, and the reader drops a pair whose seconds changed under it.
        restoreSeconds.store(std::numeric_limits<double>::quiet_NaN());
        restoreLevelDb.store(xml->getDoubleAttribute("partLevelDb", -24.0));
        restoreSeconds.store(seconds);
        restorePending.store(true);
    }
    // A document may name an attribute twice; the parameter tree must carry neither copy.
    while (xml->hasAttribute("partLevelDb") || xml->hasAttribute("partSeconds"))
    {
        xml->removeAttribute("partLevelDb");
        xml->removeAttribute("partSeconds");
    }
    apvts.replaceState(juce::ValueTree::fromXml(*xml));
}

void WumpProcessor::applyRestoredLevel() noexcept
{
    if (!restorePending.exchange(false))
        return;
    const double secondsBefore = restoreSeconds.load();
    double level = restoreLevelDb.load();
    const double seconds = restoreSeconds.load();
    // A restore is being written: it raises restorePending again once its pair is whole.
    if (!(secondsBefore == seconds))
        return;
    if (!std::isfinite(level) || !(seconds > 0.0))
        return;
    level = juce::jlimit(-80.0, 6.0, level);
    compressor.installPartLevel(level, seconds);
}
