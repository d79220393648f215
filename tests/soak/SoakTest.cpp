// Soak: a host's audio thread and its message thread on one real WumpProcessor.
//
// The audio thread plays a seeded programme (block sizes 0..4096, knob automation, host bypass,
// silence to full-scale bursts, DC, single-sample impulses, now and then NaN and infinity) while
// the message thread saves and restores the state and takes the published values as the editor
// does. Between runs the host re-prepares at another rate and channel count.
//
// It runs for WUMP_SOAK_SECONDS of wall time (default 20), whole runs only, and prints what it
// covered. A long soak:   WUMP_SOAK_SECONDS=7200 build/tests/soak/wump_soak_tests
// Another programme:      WUMP_SOAK_SEED=12345 (the default seed is fixed)
#include "plugin/WumpProcessor.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr int maxBlock = 4096;
constexpr int blocksPerRun = 240;
constexpr std::uint32_t defaultSeed = 0x5eed1e55u;
constexpr double sampleRates[] = {8000.0,  11025.0, 16000.0, 22050.0,  32000.0, 44100.0,
                                  48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
constexpr int numRates = (int) (sizeof(sampleRates) / sizeof(sampleRates[0]));

double envDouble(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atof(text) : fallback;
}

// The largest output magnitude a sound processor can give for input within full scale. Before the
// sidechain acts, the path's linear gain is the drive times the table level plus the correction:
// the input trim cancels between input and output gain. The table tops out at +4.19 dB, the
// correction at +12 dB, the drive is largest at knob 100, and the FET stage's large-signal slope
// adds (1 + rho0) = +4 dB. The DC blocker can double a full-scale step, and the half-band filters
// ring over by less than a quarter.
float outputBound()
{
    const double gainDb = 4.19 + 12.0 + FetCompressor::settingsFor(100.0, -24.0).driveDb + 4.0;
    return (float) (2.0 * 1.25 * std::pow(10.0, gainDb / 20.0));
}

// Seeded programme material, generated in place: no allocation once constructed.
class Programme
{
public:
    explicit Programme(std::uint32_t seed) : rng(seed) {}

    std::mt19937& random() { return rng; }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    int blockSize()
    {
        const int r = integer(0, 99);
        if (r < 6)
            return 0;
        if (r < 12)
            return 1;
        if (r < 25)
            return integer(2, 64);
        if (r < 40)
            return 32 << integer(0, 7);
        return integer(2, maxBlock);
    }

    void fill(float* const* out, int channels, int n, double fs)
    {
        for (int i = 0; i < n; ++i)
        {
            if (remaining <= 0)
                startSegment(fs);
            --remaining;
            t += 1.0 / fs;
            for (int c = 0; c < channels; ++c)
                out[c][i] = (float) std::clamp(sample(c, fs), -1.0, 1.0);
        }
        if (n > 0 && chance(1.0 / 40.0))
        {
            const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
            const float value = bad[integer(0, 2)];
            const bool wholeBlock = chance(0.1);
            const int c = integer(0, channels - 1);
            const int at = integer(0, n - 1);
            for (int i = wholeBlock ? 0 : at; i < (wholeBlock ? n : at + 1); ++i)
                out[c][i] = value;
            ++nonFinite;
        }
    }

    long nonFinite = 0;

private:
    enum Kind
    {
        silence,
        noise,
        drums,
        fullScale,
        dc,
        impulses,
        numKinds
    };

    void startSegment(double fs)
    {
        kind = (Kind) integer(0, numKinds - 1);
        remaining = (int) (uniform(0.005, 1.5) * fs);
        level = std::pow(10.0, uniform(-60.0, 0.0) / 20.0);
        frequency = uniform(20.0, std::min(12000.0, 0.45 * fs));
        dcValue = chance(0.3) ? (chance(0.5) ? 1.0 : -1.0) : uniform(-1.0, 1.0);
        hitEvery = uniform(0.05, 0.6);
        oneSided = chance(0.2);
        t = 0.0;
    }

    double sample(int channel, double fs)
    {
        if (oneSided && channel == 1)
            return 0.0;
        switch (kind)
        {
        case silence:
            return 0.0;
        case noise:
            return level * uniform(-1.0, 1.0);
        case drums:
        {
            const double since = std::fmod(t, hitEvery);
            const double env = std::exp(-since / 0.04);
            return std::min(1.0, 4.0 * level) * env *
                   (0.7 * std::sin(6.283185307179586 * frequency * 0.1 * since) + 0.3 * uniform(-1.0, 1.0));
        }
        case fullScale:
            return std::sin(6.283185307179586 * frequency * t) >= 0.0 ? 1.0 : -1.0;
        case dc:
            return dcValue;
        case impulses:
            if (channel == 0)
                impulse = chance(8.0 / fs) ? (chance(0.5) ? 1.0 : -1.0) : 0.0;
            return impulse;
        case numKinds:
            break;
        }
        return 0.0;
    }

    std::mt19937 rng;
    Kind kind = silence;
    int remaining = 0;
    double t = 0.0, level = 0.0, frequency = 100.0, dcValue = 0.0, hitEvery = 0.25, impulse = 0.0;
    bool oneSided = false;
};

// What the audio thread raised for one block, for the message thread's check of its exchanges.
struct BlockRecord
{
    std::atomic<std::int32_t> index{-1};
    std::atomic<float> gr{0.0f}, low{0.0f}, mid{0.0f}, high{0.0f};
    std::atomic<bool> bypassed{false};
};

constexpr int ringSize = 1 << 15;

// One exchange of the four published values, with the counter read just before and just after:
// blocks below `before` had raised their values before it, blocks above `after` had not started.
struct Exchange
{
    std::int32_t before, after;
    float values[4];
};

struct StateFields
{
    bool valid = false, hasLevel = false;
    double knob = 0.0, levelDb = 0.0, seconds = 0.0;
};

StateFields readState(const juce::MemoryBlock& blob)
{
    StateFields f;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    if (xml == nullptr || !xml->hasTagName("STATE"))
        return f;
    int knobs = 0;
    for (const auto* child : xml->getChildIterator())
        if (child->hasTagName("PARAM") && child->getStringAttribute("id") == "wump")
        {
            f.knob = child->getDoubleAttribute("value", -1.0);
            ++knobs;
        }
    const bool hasSeconds = xml->hasAttribute("partSeconds");
    if (knobs != 1 || !(f.knob >= 0.0 && f.knob <= 100.0) || hasSeconds != xml->hasAttribute("partLevelDb"))
        return f;
    f.hasLevel = hasSeconds;
    f.levelDb = xml->getDoubleAttribute("partLevelDb");
    f.seconds = xml->getDoubleAttribute("partSeconds");
    f.valid = !f.hasLevel || (std::isfinite(f.levelDb) && f.seconds > 0.0 && f.seconds <= 10.0);
    return f;
}

juce::String describe(const StateFields& f)
{
    return "knob " + juce::String(f.knob) +
           (f.hasLevel
                ? ", level " + juce::String(f.levelDb, 6) + " dB over " + juce::String(f.seconds) + " s"
                : juce::String(", no level"));
}

// Installs a restored level and refreshes the saved copies without learning anything.
void emptyBlock(WumpProcessor& p)
{
    juce::AudioBuffer<float> none(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(none, midi);
}

class Soak : public ::testing::Test
{
protected:
    void configure(int run)
    {
        fs = sampleRates[run % numRates];
        channels = ((run / numRates) + run) % 2 + 1;
        processor.releaseResources();
        if (run % 3 == 2)
        {
            processor.setPlayConfigDetails(channels, channels, fs, maxBlock);
        }
        else
        {
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            WumpProcessor::BusesLayout layout;
            layout.inputBuses.add(set);
            layout.outputBuses.add(set);
            ASSERT_TRUE(processor.setBusesLayout(layout));
        }
        ASSERT_EQ(processor.getTotalNumInputChannels(), channels);
        ASSERT_EQ(processor.getTotalNumOutputChannels(), channels);
        processor.prepareToPlay(fs, maxBlock);
        ASSERT_EQ(processor.getLatencySamples(), 6);
    }

    // The audio thread's whole run. Failures are kept, not asserted, and read after the join.
    void playRun(int run)
    {
        Programme programme(seed ^ ((std::uint32_t) run * 0x9e3779b9u));
        auto* knob = processor.apvts.getParameter("wump");
        WumpProcessor::BandMeter shadowMeter;
        shadowMeter.prepare(fs);
        std::array<std::array<float, 6>, 2> delayed{}; // the last six inputs, oldest first
        juce::MidiBuffer midi;
        bool bypassed = false;
        const float bound = outputBound();

        for (int b = 0; b < blocksPerRun && failures == 0; ++b)
        {
            const int n = programme.blockSize();
            if (programme.chance(bypassed ? 1.0 / 8.0 : 1.0 / 40.0))
                bypassed = !bypassed;
            if (programme.chance(1.0 / 12.0))
            {
                knob->setValueNotifyingHost((float) programme.uniform(0.0, 1.0));
                ++automationMoves;
            }
            programme.fill(input.data(), channels, n, fs);
            for (int c = 0; c < channels; ++c)
                std::memcpy(output[(size_t) c], input[(size_t) c], sizeof(float) * (size_t) n);
            juce::AudioBuffer<float> buffer(output.data(), channels, n);

            // The same band meter beside the processor's, in the same floating-point mode.
            float low = 0.0f, mid = 0.0f, high = 0.0f;
            if (!bypassed && n > 0)
            {
                juce::ScopedNoDenormals noDenormals;
                shadowMeter.measure(input.data(), channels, n, low, mid, high);
            }

            const std::int32_t index = processor.blockCounter.load();
            {
                const wumptest::AllocationCounter::Scope counted;
                if (bypassed)
                    processor.processBlockBypassed(buffer, midi);
                else
                    processor.processBlock(buffer, midi);
            }

            auto& record = records[(size_t) (index & (ringSize - 1))];
            record.gr = bypassed ? 0.0f : processor.getCompressor().getBlockMaxGrDb();
            record.low = low;
            record.mid = mid;
            record.high = high;
            record.bypassed = bypassed;
            record.index.store(index, std::memory_order_release);

            for (int c = 0; c < channels; ++c)
            {
                const float* x = input[(size_t) c];
                const float* y = output[(size_t) c];
                auto& d = delayed[(size_t) c];
                for (int i = 0; i < n; ++i)
                {
                    if (bypassed)
                    {
                        const float want = i < 6 ? d[(size_t) i] : x[i - 6];
                        if (std::memcmp(&want, &y[i], sizeof(float)) != 0)
                            fail(run, b, c, i, y[i], "bypassed output is not the input 6 samples earlier");
                    }
                    else if (!std::isfinite(y[i]) || std::abs(y[i]) > bound)
                    {
                        fail(run, b, c, i, y[i], "processed output not finite or beyond the bound");
                    }
                    else
                    {
                        maxOutput = std::max(maxOutput, std::abs(y[i]));
                    }
                }
                // Both paths feed the delay line, so it continues across bypass switches.
                for (int k = 0; k < 6; ++k)
                    d[(size_t) k] = n - 6 + k >= 0 ? x[n - 6 + k] : d[(size_t) (n + k)];
            }
            ++blocks;
            samples += n;
            audioSeconds += n / fs;
            bypassedBlocks += bypassed ? 1 : 0;
        }
        nonFiniteFed += programme.nonFinite;
        running.store(false);
    }

    void fail(int run, int block, int channel, int sample, float value, const char* what)
    {
        if (failures++ == 0)
            firstFailure = juce::String(what) + " (run " + juce::String(run) + ", block " +
                           juce::String(block) + ", channel " + juce::String(channel) + ", sample " +
                           juce::String(sample) + ": " + juce::String(value) + ")";
    }

    // The editor's tick: take the four values by exchange and read the counter.
    void takePublishedValues()
    {
        Exchange e;
        e.before = processor.blockCounter.load();
        e.values[0] = processor.grPeakDb.exchange(0.0f);
        e.values[1] = processor.lowBandPeak.exchange(0.0f);
        e.values[2] = processor.midBandPeak.exchange(0.0f);
        e.values[3] = processor.highBandPeak.exchange(0.0f);
        e.after = processor.blockCounter.load();
        EXPECT_GE(e.before, lastCounter) << "blockCounter went backwards";
        lastCounter = e.after;
        exchangesOfRun.push_back(e);
        ++exchanges;
    }

    // After a run: every value a block raised was taken by one of the exchanges that ran between
    // the block's start and its end (the value may go to either when the block overlaps one), and
    // no exchange took more than the blocks that overlap its interval raised. A bypassed block
    // clears the gain reduction, so that value is only required when no bypassed block followed
    // before its exchange.
    void checkExchanges(std::int32_t firstBlock, std::int32_t endBlock)
    {
        const auto& x = exchangesOfRun;
        const char* names[] = {"grPeakDb", "lowBandPeak", "midBandPeak", "highBandPeak"};
        const auto record = [this](std::int32_t b) -> const BlockRecord&
        { return records[(size_t) (b & (ringSize - 1))]; };
        if (endBlock - firstBlock >= ringSize)
            return;
        size_t first = 0; // first exchange that may have seen block b
        for (std::int32_t b = firstBlock; b < endBlock; ++b)
        {
            const auto& r = record(b);
            ASSERT_EQ(r.index.load(), b);
            while (first < x.size() && x[first].after < b)
                ++first;
            size_t last = first; // first exchange that started after block b had finished
            while (last < x.size() && x[last].before <= b)
                ++last;
            ASSERT_LT(last, x.size()) << "no exchange after block " << b;
            float taken[4] = {0, 0, 0, 0};
            for (size_t k = first; k <= last; ++k)
                for (int v = 0; v < 4; ++v)
                    taken[v] = std::max(taken[v], x[k].values[v]);
            bool grCleared = false;
            for (std::int32_t c = b + 1; c <= std::min(x[last].after, endBlock - 1); ++c)
                grCleared = grCleared || record(c).bypassed.load();
            const float raised[4] = {r.bypassed ? 0.0f : r.gr.load(), r.low.load(), r.mid.load(),
                                     r.high.load()};
            for (int v = grCleared ? 1 : 0; v < 4; ++v)
                if (taken[v] < raised[v])
                {
                    ADD_FAILURE() << names[v] << " lost the value " << raised[v] << " of block " << b
                                  << ": the exchanges from then took at most " << taken[v];
                    ++lostValues;
                }
            ++checkedBlocks;
        }
        for (size_t k = 1; k < x.size(); ++k)
        {
            float most[4] = {0, 0, 0, 0};
            for (std::int32_t b = std::max(firstBlock, x[k - 1].before);
                 b <= std::min(x[k].after, endBlock - 1); ++b)
            {
                const auto& r = record(b);
                most[0] = std::max(most[0], r.gr.load());
                most[1] = std::max(most[1], r.low.load());
                most[2] = std::max(most[2], r.mid.load());
                most[3] = std::max(most[3], r.high.load());
            }
            for (int v = 0; v < 4; ++v)
                EXPECT_LE(x[k].values[v], most[v]) << names[v] << " took a value no block raised";
        }
    }

    // A saved state must restore, knob and learned level, into an instance that is not playing.
    void checkRestores(const juce::MemoryBlock& blob)
    {
        const auto saved = readState(blob);
        ASSERT_TRUE(saved.valid) << "unreadable saved state: " << blob.toString();
        checker.setStateInformation(blob.getData(), (int) blob.getSize());
        emptyBlock(checker);
        juce::MemoryBlock again;
        checker.getStateInformation(again);
        const auto restored = readState(again);
        ASSERT_TRUE(restored.valid);
        EXPECT_NEAR(restored.knob, saved.knob, 1e-4) << describe(saved);
        if (saved.hasLevel)
        {
            EXPECT_TRUE(restored.hasLevel) << describe(saved);
            EXPECT_EQ(restored.levelDb, std::clamp(saved.levelDb, -80.0, 6.0)) << describe(saved);
            EXPECT_EQ(restored.seconds, std::min(10.0, saved.seconds)) << describe(saved);
        }
        ++verifiedStates;
    }

    void roundTrip(const juce::MemoryBlock& blob)
    {
        processor.setStateInformation(blob.getData(), (int) blob.getSize());
        ++roundTrips;
    }

    // The message thread while a run plays.
    void attend(Programme& choices)
    {
        while (running.load())
        {
            const int what = choices.integer(0, 9);
            if (what < 4)
            {
                takePublishedValues();
            }
            else if (what < 7)
            {
                juce::MemoryBlock blob;
                processor.getStateInformation(blob);
                checkRestores(blob);
                roundTrip(blob);
                pool[(size_t) choices.integer(0, (int) pool.size() - 1)] = blob;
            }
            else if (what < 9)
            {
                const auto& blob = pool[(size_t) choices.integer(0, (int) pool.size() - 1)];
                if (blob.getSize() > 0)
                    roundTrip(blob);
            }
            else
            {
                EXPECT_EQ(processor.getLatencySamples(), 6);
            }
            for (int m = 0; m < 16 && juce::dispatchNextMessageOnSystemQueue(true); ++m)
            {
            }
            if (choices.chance(0.5))
                std::this_thread::sleep_for(std::chrono::microseconds(choices.integer(0, 3000)));
        }
    }

    // With the audio stopped, a round trip through the playing instance is exact.
    void roundTripAtRest(const juce::MemoryBlock& blob)
    {
        const auto saved = readState(blob);
        ASSERT_TRUE(saved.valid);
        roundTrip(blob);
        emptyBlock(processor);
        juce::MemoryBlock again;
        processor.getStateInformation(again);
        const auto restored = readState(again);
        EXPECT_NEAR(restored.knob, saved.knob, 1e-4) << describe(saved);
        // A state without a level leaves the instance's own learned level in place.
        if (saved.hasLevel)
        {
            EXPECT_TRUE(restored.hasLevel) << describe(saved);
            EXPECT_EQ(restored.levelDb, std::clamp(saved.levelDb, -80.0, 6.0)) << describe(saved);
            EXPECT_EQ(restored.seconds, std::min(10.0, saved.seconds)) << describe(saved);
        }
    }

    WumpProcessor processor, checker;
    std::uint32_t seed = defaultSeed;
    double fs = 48000.0;
    int channels = 2;

    std::vector<std::vector<float>> inputStore{2, std::vector<float>(maxBlock)};
    std::vector<std::vector<float>> outputStore{2, std::vector<float>(maxBlock)};
    std::array<float*, 2> input{inputStore[0].data(), inputStore[1].data()};
    std::array<float*, 2> output{outputStore[0].data(), outputStore[1].data()};
    std::vector<BlockRecord> records = std::vector<BlockRecord>(ringSize);
    std::atomic<bool> running{false};
    std::vector<Exchange> exchangesOfRun;
    std::int32_t lastCounter = 0;
    std::array<juce::MemoryBlock, 32> pool;

    // Audio thread's tallies (read after the join).
    long failures = 0, blocks = 0, samples = 0, bypassedBlocks = 0, automationMoves = 0, nonFiniteFed = 0;
    double audioSeconds = 0.0;
    float maxOutput = 0.0f;
    juce::String firstFailure;

    // Message thread's tallies.
    long exchanges = 0, checkedBlocks = 0, lostValues = 0, roundTrips = 0, verifiedStates = 0;
};

TEST_F(Soak, AudioAndMessageThreadsTogether)
{
    seed = (std::uint32_t) envDouble("WUMP_SOAK_SEED", defaultSeed);
    const double budget = envDouble("WUMP_SOAK_SECONDS", 20.0);
    checker.prepareToPlay(48000.0, maxBlock);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    Programme choices(seed + 1);
    int runs = 0;
    for (; runs < 2 || elapsed() < budget; ++runs)
    {
        // Every rate in both layouts, then again from the start until the time is up.
        configure(runs % (2 * numRates));
        if (HasFatalFailure())
            return;
        // The values of earlier blocks (and of the state checks at rest) are cleared first.
        exchangesOfRun.clear();
        takePublishedValues();
        const std::int32_t firstBlock = processor.blockCounter.load();
        running.store(true);
        std::thread audio([this, runs] { playRun(runs); });
        attend(choices);
        audio.join();
        takePublishedValues();
        checkExchanges(firstBlock, processor.blockCounter.load());
        ASSERT_EQ(failures, 0) << firstFailure;
        ASSERT_EQ(wumptest::AllocationCounter::count(), 0)
            << "the audio callbacks allocated (run " << runs << ")";
        ASSERT_EQ(lostValues, 0);

        juce::MemoryBlock now;
        processor.getStateInformation(now);
        roundTripAtRest(now);
        const auto& older = pool[(size_t) choices.integer(0, (int) pool.size() - 1)];
        roundTripAtRest(older.getSize() > 0 ? older : now);
        if (HasFailure())
            return;
    }

    std::printf("soak: seed %u, %d runs, %.1f s wall, %ld blocks (%ld bypassed), %.4f h of audio, %ld "
                "automation moves, "
                "%ld non-finite inputs, %ld state round trips (%ld saved states restored elsewhere), "
                "%ld exchanges (checked against the values of %ld blocks), largest output %.3f "
                "(bound %.1f)\n",
                seed, runs, elapsed(), blocks, bypassedBlocks, audioSeconds / 3600.0, automationMoves,
                nonFiniteFed, roundTrips, verifiedStates, exchanges, checkedBlocks, maxOutput, outputBound());
    EXPECT_GT(checkedBlocks, 0);
    EXPECT_GT(roundTrips, 0);
}
} // namespace
