/*
 * Drives a WumpProcessor the way a host does and checks its parameter, layouts, latency, meters,
 * bypass and saved state. The helpers build drum buffers, feed them in blocks, set the knob in
 * plain units and write state blobs with chosen attributes. A restored level is handed over in two
 * steps: setStateInformation leaves it pending, and the next processed block, or prepareToPlay,
 * installs it. The state tests therefore process a block before they read the compressor. The last
 * test does the same with blocks running on a second thread.
 */
#include "plugin/WumpProcessor.h"
#include "tests/common/DrumSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
juce::AudioBuffer<float> drums(double fs, int numSamples, int channels, float gain = 1.0f)
{
    const auto signal = drumsignal::make(fs, numSamples, channels, gain);
    juce::AudioBuffer<float> b(channels, numSamples);
    for (int c = 0; c < channels; ++c)
        b.copyFrom(c, 0, signal[(size_t) c].data(), numSamples);
    return b;
}

// Processes the buffer in place, through views that share its memory, so the caller's input is
// overwritten. The last block may be short: 48000 samples in blocks of 512 give 93 full blocks and
// one of 384.
void processInBlocks(WumpProcessor& p, juce::AudioBuffer<float>& all, int blockSize)
{
    juce::MidiBuffer midi;
    for (int pos = 0; pos < all.getNumSamples(); pos += blockSize)
    {
        const int len = std::min(blockSize, all.getNumSamples() - pos);
        juce::AudioBuffer<float> view(all.getArrayOfWritePointers(), all.getNumChannels(), pos, len);
        p.processBlock(view, midi);
    }
}

juce::RangedAudioParameter& knobParameter(WumpProcessor& p)
{
    return *p.apvts.getParameter("wump");
}

// Takes the knob in its own units and normalizes it, because setValueNotifyingHost expects 0 to 1.
// A value of 80 goes in as 0.8.
void setKnob(WumpProcessor& p, float value)
{
    auto& param = knobParameter(p);
    param.setValueNotifyingHost(param.convertTo0to1(value));
}

// The layout is applied only if the support check accepts it, so a refused one leaves the
// processor's buses as they were.
bool setLayout(WumpProcessor& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    WumpProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return p.checkBusesLayoutSupported(layout) && p.setBusesLayout(layout);
}
} // namespace

TEST(WumpProcessor, ParameterRangeDefaultAndText)
{
    WumpProcessor p;
    auto* param = dynamic_cast<juce::AudioParameterFloat*>(p.apvts.getParameter("wump"));
    ASSERT_NE(param, nullptr);
    // The typed handle everything else uses is the tree's own parameter and raw value.
    EXPECT_EQ(&p.parameters.wump, param);
    EXPECT_EQ(&p.parameters.wumpValue, p.apvts.getRawParameterValue("wump"));
    EXPECT_EQ(param->getName(100), "Wump");
    EXPECT_EQ(param->getVersionHint(), 1);
    EXPECT_EQ(param->range.start, 0.0f);
    EXPECT_EQ(param->range.end, 100.0f);
    EXPECT_FLOAT_EQ(param->range.interval, 0.1f);
    EXPECT_EQ(param->range.skew, 1.0f);
    EXPECT_EQ(param->get(), 35.0f);
    // AudioParameterFloat overrides getDefaultValue and getText as private, so they are called
    // through the base class.
    juce::AudioProcessorParameter& base = *param;
    EXPECT_FLOAT_EQ(param->convertFrom0to1(base.getDefaultValue()), 35.0f);
    EXPECT_EQ(param->getLabel(), "");
    EXPECT_TRUE(param->isAutomatable());
    const std::pair<float, const char*> texts[] = {
        {35.0f, "35"}, {35.5f, "35.5"}, {0.0f, "0"}, {100.0f, "100"}, {12.3f, "12.3"}};
    // The length limit of 2 is passed on purpose beside longer texts: 12.3 must still come back as
    // four characters. Whole values carry no decimal, so 35 is not shown as 35.0.
    for (const auto& [value, text] : texts)
        EXPECT_EQ(base.getText(param->convertTo0to1(value), 2), text) << value;
}

TEST(WumpProcessor, LayoutsAndFixedAnswers)
{
    WumpProcessor p;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(setLayout(p, mono, mono));
    EXPECT_TRUE(setLayout(p, stereo, stereo));
    EXPECT_FALSE(setLayout(p, stereo, mono));
    EXPECT_FALSE(setLayout(p, mono, stereo));
    EXPECT_FALSE(setLayout(p, juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic()));
    EXPECT_EQ(p.getName(), "Wump");
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "Default");
    EXPECT_FALSE(p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_FALSE(p.supportsDoublePrecisionProcessing());
    EXPECT_EQ(p.getBypassParameter(), nullptr);
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
}

TEST(WumpProcessor, LatencyIsSixAfterConstructionAndEveryPrepare)
{
    WumpProcessor p;
    EXPECT_EQ(p.getLatencySamples(), 6);
    // A sample rate of 0 is among the rates: the reported latency must hold at six samples even
    // then, and after the valid prepare that follows it.
    for (double fs : {44100.0, 96000.0, 0.0, 48000.0})
    {
        p.prepareToPlay(fs, 512);
        EXPECT_EQ(p.getLatencySamples(), 6);
    }
}

TEST(WumpProcessor, PublishedValuesRiseAndAreTakenByExchange)
{
    WumpProcessor p;
    // A reader takes a peak by exchanging it with zero, so the next reading covers only what was
    // processed since. Before any block there is nothing to take.
    EXPECT_EQ(p.grPeakDb.exchange(0.0f), 0.0f);
    EXPECT_EQ(p.lowBandPeak.exchange(0.0f), 0.0f);
    EXPECT_EQ(p.blockCounter.load(), 0);

    p.prepareToPlay(48000.0, 512);
    setKnob(p, 80.0f);
    auto b = drums(48000.0, 48000, 2);
    processInBlocks(p, b, 480);
    // 48000 samples in blocks of 480 are exactly 100 process calls.
    EXPECT_EQ(p.blockCounter.load(), 100);
    const float gr = p.grPeakDb.exchange(0.0f);
    EXPECT_GT(gr, 3.0f);
    // The published peak is held over all 100 blocks, while the compressor's figure covers one
    // block, so the first can't be below the second.
    EXPECT_GE(gr, p.getCompressor().getBlockMaxGrDb());
    EXPECT_GT(p.lowBandPeak.exchange(0.0f), 0.01f);
    EXPECT_GT(p.midBandPeak.exchange(0.0f), 0.01f);
    EXPECT_GT(p.highBandPeak.exchange(0.0f), 0.01f);
    // The exchange above must have left zero behind, since no block has run in between.
    EXPECT_EQ(p.grPeakDb.load(), 0.0f);

    // An empty block changes nothing but the counter.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(empty, midi);
    EXPECT_EQ(p.blockCounter.load(), 101);
    // The low band peak was taken above, so any other value here would come from the empty block.
    EXPECT_EQ(p.lowBandPeak.load(), 0.0f);
}

// Gives the same drums to a mono processor and to both channels of a stereo one. The band peaks
// and the audio must match exactly, so a mono meter may not be halved or doubled by the way
// channels are combined.
TEST(WumpProcessor, MonoBandMeterUsesTheChannelItself)
{
    WumpProcessor mono, stereo;
    ASSERT_TRUE(setLayout(mono, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    mono.prepareToPlay(48000.0, 512);
    stereo.prepareToPlay(48000.0, 512);
    auto m = drums(48000.0, 9600, 1);
    juce::AudioBuffer<float> s(2, 9600);
    s.copyFrom(0, 0, m, 0, 0, 9600);
    s.copyFrom(1, 0, m, 0, 0, 9600);
    processInBlocks(mono, m, 512);
    processInBlocks(stereo, s, 512);
    EXPECT_EQ(mono.lowBandPeak.load(), stereo.lowBandPeak.load());
    EXPECT_EQ(mono.highBandPeak.load(), stereo.highBandPeak.load());
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ(m.getSample(0, i), s.getSample(0, i));
}

TEST(WumpProcessor, HostBypassDelaysBySixAndContinues)
{
    WumpProcessor p;
    p.prepareToPlay(44100.0, 256);
    auto a = drums(44100.0, 256, 2);
    // Processing is in place, so the input is kept aside for comparison with the delayed output.
    auto aIn = a;
    juce::MidiBuffer midi;
    p.processBlock(a, midi);
    EXPECT_GT(p.grPeakDb.load(), 0.0f);
    auto b = drums(44100.0, 256, 2, 0.5f);
    auto bIn = b;
    p.processBlockBypassed(b, midi);
    // Bypass passes the input through with the reported latency of six samples, so that host
    // timing doesn't shift. The first six outputs are the end of the previous block's raw input:
    // output 0 is aIn 250 and output 5 is aIn 255. From there output 6 is bIn 0.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(b.getSample(c, i), i < 6 ? aIn.getSample(c, 250 + i) : bIn.getSample(c, i - 6));
    // The bypassed block clears the reduction peak left by the block before it, yet still counts
    // as a block.
    EXPECT_EQ(p.grPeakDb.load(), 0.0f);
    EXPECT_EQ(p.blockCounter.load(), 2);
}

TEST(WumpProcessor, NonFiniteBlockThenNormalInput)
{
    WumpProcessor dirty, clean;
    dirty.prepareToPlay(48000.0, 512);
    clean.prepareToPlay(48000.0, 512);
    auto d = drums(48000.0, 4800, 2);
    auto c = d;
    // All three positions lie in the first block of 512, with 511 as its last sample. The clean
    // processor gets zeros there, so equal output over all 4800 samples shows that a bad sample
    // acts as silence and leaves no trace in later state.
    for (int i : {3, 100, 511})
    {
        d.setSample(0, i, std::numeric_limits<float>::quiet_NaN());
        d.setSample(1, i, std::numeric_limits<float>::infinity());
        c.setSample(0, i, 0.0f);
        c.setSample(1, i, 0.0f);
    }
    processInBlocks(dirty, d, 512);
    processInBlocks(clean, c, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ(d.getSample(ch, i), c.getSample(ch, i));
    EXPECT_TRUE(std::isfinite(dirty.lowBandPeak.load()));
    EXPECT_EQ(dirty.highBandPeak.load(), clean.highBandPeak.load());
    EXPECT_EQ(dirty.grPeakDb.load(), clean.grPeakDb.load());
}

// Saved state.
namespace
{
// Builds a state blob by hand so that tests can store values a processor might not write itself.
// The level and seconds are text, which allows "nan" or out-of-range numbers, and a null pointer
// leaves that attribute out.
juce::MemoryBlock stateWith(const char* seconds, const char* level, float knob = 35.0f)
{
    juce::XmlElement xml("STATE");
    auto* param = xml.createNewChildElement("PARAM");
    param->setAttribute("id", "wump");
    param->setAttribute("value", knob);
    if (level != nullptr)
        xml.setAttribute("partLevelDb", level);
    if (seconds != nullptr)
        xml.setAttribute("partSeconds", seconds);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

// Gives the processor one short block so that a pending restore is installed. The default is
// silence, which leaves a learned level where it is.
void oneBlock(WumpProcessor& p, float value = 0.0f)
{
    juce::AudioBuffer<float> b(2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            b.setSample(c, i, value);
    juce::MidiBuffer midi;
    p.processBlock(b, midi);
}

// Feeds one second of drums at 48 kHz, so the processor must already be prepared at that rate. The
// assertion makes sure there is a learned part to save or to protect; if it fails, only this
// helper returns and the calling test goes on.
void learnSomething(WumpProcessor& p)
{
    auto b = drums(48000.0, 48000, 2, 0.3f);
    processInBlocks(p, b, 512);
    ASSERT_GT(p.getCompressor().getPartSeconds(), 0.2);
}
} // namespace

TEST(WumpProcessorState, FreshStateHoldsTheKnobOnly)
{
    WumpProcessor fresh;
    juce::MemoryBlock block;
    fresh.getStateInformation(block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("STATE"));
    EXPECT_FALSE(xml->hasAttribute("partLevelDb"));
    EXPECT_FALSE(xml->hasAttribute("partSeconds"));
    ASSERT_NE(xml->getChildByName("PARAM"), nullptr);
    EXPECT_EQ(xml->getChildByName("PARAM")->getStringAttribute("id"), "wump");

    // A state without level attributes must not erase what the receiver has learned. The knob does
    // move from 70 back to 35, which proves that the state was accepted.
    WumpProcessor receiver;
    receiver.prepareToPlay(48000.0, 512);
    learnSomething(receiver);
    setKnob(receiver, 70.0f);
    const double level = receiver.getCompressor().getPartLevelDb();
    receiver.setStateInformation(block.getData(), (int) block.getSize());
    oneBlock(receiver);
    EXPECT_EQ(receiver.getCompressor().getPartLevelDb(), level);
    EXPECT_EQ(receiver.apvts.getRawParameterValue("wump")->load(), 35.0f);
}

TEST(WumpProcessorState, RoundTripCarriesKnobAndLevel)
{
    WumpProcessor a;
    a.prepareToPlay(48000.0, 512);
    setKnob(a, 62.3f);
    learnSomething(a);
    juce::MemoryBlock block;
    a.getStateInformation(block);

    WumpProcessor b;
    // The state arrives before prepareToPlay, as when a host loads a session. The level must
    // survive the prepare and be readable without any block having run.
    b.setStateInformation(block.getData(), (int) block.getSize());
    b.prepareToPlay(48000.0, 512);
    EXPECT_EQ(b.apvts.getRawParameterValue("wump")->load(), a.apvts.getRawParameterValue("wump")->load());
    // The attribute text keeps the level to well below a thousandth of a dB.
    EXPECT_NEAR(b.getCompressor().getPartLevelDb(), a.getCompressor().getPartLevelDb(), 1e-9);
    EXPECT_EQ(b.getCompressor().getPartSeconds(), a.getCompressor().getPartSeconds());
    // The extra attributes never reach the parameter tree.
    EXPECT_FALSE(b.apvts.state.hasProperty("partLevelDb"));
    EXPECT_FALSE(b.apvts.state.hasProperty("partSeconds"));
}

TEST(WumpProcessorState, RestoredLevelIsLimitedAndInstalledAtNextBlock)
{
    // Each row holds the stored text and the values expected after it is limited. Seconds stop at
    // 10, so 12.5 becomes 10. Levels stay within -80 to 6 dB, and a missing level reads as -24.
    // The trim equals -24 minus the level, held to 12 dB either way: -30 gives 6, -80 would give
    // 56 and gives 12, and 6 would give -30 and gives -12.
    struct Case
    {
        const char* seconds;
        const char* level;
        double partLevel, partSeconds, trim;
    };
    const Case cases[] = {
        {"12.5", "-30", -30.0, 10.0, 6.0},
        {"3", "-95", -80.0, 3.0, 12.0},
        {"0.5", "20", 6.0, 0.5, -12.0},
        {"2", nullptr, -24.0, 2.0, 0.0},
    };
    for (const auto& k : cases)
    {
        WumpProcessor p;
        p.prepareToPlay(48000.0, 512);
        oneBlock(p);
        const auto block = stateWith(k.seconds, k.level);
        p.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(p.getCompressor().getPartSeconds(), 0.0); // waits for the audio thread
        oneBlock(p);
        EXPECT_EQ(p.getCompressor().getPartLevelDb(), k.partLevel) << k.seconds;
        EXPECT_EQ(p.getCompressor().getPartSeconds(), k.partSeconds) << k.seconds;
        // The trim is compared exactly after a single block of 64 samples, so a restored level
        // must take effect at once and not glide in.
        EXPECT_EQ(p.getCompressor().getInputGainDb(), k.trim) << k.seconds;
    }
}

TEST(WumpProcessorState, InvalidDataChangesNothingOrOnlyTheValidPart)
{
    WumpProcessor p;
    p.prepareToPlay(48000.0, 512);
    learnSomething(p);
    setKnob(p, 42.0f);
    oneBlock(p);
    const double level = p.getCompressor().getPartLevelDb();
    const double seconds = p.getCompressor().getPartSeconds();

    // Its knob and level both differ from the processor's present values, so applying any part of
    // it would show.
    juce::MemoryBlock good = stateWith("5", "-30", 80.0f);
    juce::XmlElement wrongRoot("OTHER");
    wrongRoot.setAttribute("partSeconds", 5.0);
    juce::MemoryBlock wrong;
    juce::AudioProcessor::copyXmlToBinary(wrongRoot, wrong);
    // Has the start of a binary state, but its XML breaks off inside an attribute name.
    const char garbage[] = "VC2!\x10\x00\x00\x00<STATE partSe";

    // Nothing applies.
    p.setStateInformation(nullptr, 100);
    p.setStateInformation(good.getData(), 0);
    p.setStateInformation(good.getData(), -5);
    p.setStateInformation(garbage, (int) sizeof garbage);
    p.setStateInformation(wrong.getData(), (int) wrong.getSize());
    // A level wrongly left pending would be installed by this block, so the checks come after it.
    oneBlock(p);
    EXPECT_EQ(p.apvts.getRawParameterValue("wump")->load(), 42.0f);
    EXPECT_EQ(p.getCompressor().getPartLevelDb(), level);
    EXPECT_EQ(p.getCompressor().getPartSeconds(), seconds);

    // A root without a usable knob is not a state of ours.
    {
        juce::XmlElement noKnob("STATE");
        noKnob.setAttribute("partSeconds", 5.0);
        noKnob.setAttribute("partLevelDb", -30.0);
        // Copies the valid level attributes as well, so this state differs from the first only by
        // a knob that isn't a number. Neither may apply its level.
        juce::XmlElement nanKnob(noKnob);
        auto* param = nanKnob.createNewChildElement("PARAM");
        param->setAttribute("id", "wump");
        param->setAttribute("value", "nan");
        for (const auto* x : {&noKnob, &nanKnob})
        {
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary(*x, block);
            p.setStateInformation(block.getData(), (int) block.getSize());
        }
        oneBlock(p);
        EXPECT_EQ(p.apvts.getRawParameterValue("wump")->load(), 42.0f);
        EXPECT_EQ(p.getCompressor().getPartLevelDb(), level);
    }

    // A truncated state applies whole (only its closing tag or terminator lost) or not at all.
    int applied = 0;
    for (size_t cut = 1; cut < good.getSize(); ++cut)
    {
        // Once a cut has been applied whole, the level stays at -30 and no longer tells the
        // outcomes apart. Putting the knob back to 42 each time keeps them distinct: 80 means
        // applied, 42 means refused.
        setKnob(p, 42.0f);
        const double before = p.getCompressor().getPartLevelDb();
        p.setStateInformation(good.getData(), (int) cut);
        oneBlock(p);
        const float knobNow = p.apvts.getRawParameterValue("wump")->load();
        const double levelNow = p.getCompressor().getPartLevelDb();
        const bool nothing = knobNow == 42.0f && levelNow == before;
        const bool whole = knobNow == 80.0f && levelNow == -30.0;
        ASSERT_TRUE(nothing || whole) << "cut " << cut << " knob " << knobNow << " level " << levelNow;
        applied += whole ? 1 : 0;
    }
    // Between 1 and 11 cuts may apply, which limits them to the few that lose only the end of the
    // text.
    EXPECT_LT(applied, 12);
    EXPECT_GT(applied, 0);

    // The knob applies, the unusable level does not.
    const char* badPairs[][2] = {{"nan", "-30"}, {"0", "-30"}, {"-3", "-30"}, {"abc", "-30"},
                                 {"5", "nan"},   {"5", "inf"}, {"5", "-inf"}};
    // Each pair gets its own knob value, 10 up to 70, so a pass can't succeed on the value left by
    // the one before. An infinite level is refused outright, not limited like a large finite one.
    float knob = 10.0f;
    const double levelNow = p.getCompressor().getPartLevelDb();
    for (const auto& pair : badPairs)
    {
        const auto block = stateWith(pair[0], pair[1], knob);
        p.setStateInformation(block.getData(), (int) block.getSize());
        oneBlock(p);
        EXPECT_EQ(p.apvts.getRawParameterValue("wump")->load(), knob) << pair[0] << " " << pair[1];
        EXPECT_EQ(p.getCompressor().getPartLevelDb(), levelNow) << pair[0] << " " << pair[1];
        knob += 10.0f;
    }
}

// Restores and saves state on this thread while another processes blocks without pause. Each saved
// blob must parse at any moment, and the last restore must win once the threads have settled.
TEST(WumpProcessorState, RestoreWhileBlocksRun)
{
    WumpProcessor p;
    p.prepareToPlay(48000.0, 512);
    std::atomic<bool> stop{false}, quiet{false};
    std::thread audio(
        [&]
        {
            // Processing overwrites its buffer, so the loop hands over a fresh copy and keeps
            // these two as sources.
            auto b = drums(48000.0, 512, 2, 0.2f);
            juce::AudioBuffer<float> silence(2, 512);
            silence.clear();
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                // Silence teaches the learner nothing, so the last level stays as restored however
                // many blocks run before the thread stops.
                auto copy = quiet.load() ? silence : b;
                p.processBlock(copy, midi);
            }
        });
    for (int i = 0; i < 200; ++i)
    {
        // Alternates between two level pairs that share no value, while the knob steps through 0
        // to 99 twice.
        const auto block = stateWith(i % 2 ? "4" : "7", i % 2 ? "-30" : "-18", (float) (i % 100));
        p.setStateInformation(block.getData(), (int) block.getSize());
        juce::MemoryBlock saved;
        p.getStateInformation(saved);
        ASSERT_NE(juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize()), nullptr);
    }
    quiet = true;
    // Enough silent blocks that every 50 ms window holding drums has closed.
    for (const int before = p.blockCounter.load(); p.blockCounter.load() < before + 8;)
        std::this_thread::yield();
    const auto last = stateWith("4", "-30", 50.0f);
    p.setStateInformation(last.getData(), (int) last.getSize());
    const int seen = p.blockCounter.load();
    // The first count may belong to a block that was already running when the state was set.
    // Waiting for two ensures that a whole block has started and finished since then.
    while (p.blockCounter.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    // The compressor belongs to the audio thread while that runs, so its level is read only after
    // the join.
    audio.join();
    EXPECT_EQ(p.apvts.getRawParameterValue("wump")->load(), 50.0f);
    EXPECT_EQ(p.getCompressor().getPartLevelDb(), -30.0);
}
