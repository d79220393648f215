#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int latency = 6;

enum class Format
{
    vst3,
    lv2
};

const char* formatName(Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

void PrintTo(Format f, std::ostream* os)
{
    *os << formatName(f);
}

// The formats live from the first test to the last, inside JUCE's lifetime.
struct Formats : ::testing::Environment
{
    void SetUp() override
    {
        vst3 = std::make_unique<juce::VST3PluginFormat>();
        lv2 = std::make_unique<juce::LV2PluginFormat>();
    }
    void TearDown() override
    {
        vst3.reset();
        lv2.reset();
    }
    static inline std::unique_ptr<juce::VST3PluginFormat> vst3;
    static inline std::unique_ptr<juce::LV2PluginFormat> lv2;
};
const auto* const formatsEnvironment = ::testing::AddGlobalTestEnvironment(new Formats);

juce::File vst3Bundle()
{
    // The binary sits in Wump.vst3/Contents/<architecture>.
    return juce::File(WUMP_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

juce::AudioPluginFormat& formatOf(Format f)
{
    if (f == Format::vst3)
        return *Formats::vst3;
    return *Formats::lv2;
}

// The VST3 takes mono and stereo; the LV2 bundle has a plug-in for each.
bool findDescription(Format f, int channels, juce::PluginDescription& result)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (f == Format::vst3)
        Formats::vst3->findAllTypesForFile(types, vst3Bundle().getFullPathName());
    else
        Formats::lv2->findAllTypesForFile(types, channels == 1 ? WUMP_LV2_URI "-mono" : WUMP_LV2_URI);
    if (types.size() != 1)
        return false;
    result = *types[0];
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> load(Format f, int channels = 2)
{
    juce::PluginDescription description;
    if (!findDescription(f, channels, description))
        return {};
    juce::String error;
    auto instance = formatOf(f).createInstanceFromDescription(description, sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << formatName(f) << ": " << error;
    return instance;
}

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.outputBuses.add(out);
    return l;
}

bool prepare(juce::AudioPluginInstance& p, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (!p.setBusesLayout(layoutOf(set, set)))
        return false;
    p.setRateAndBufferSizeDetails(sampleRate, blockSize);
    p.prepareToPlay(sampleRate, blockSize);
    return true;
}

juce::AudioProcessorParameter* knobOf(juce::AudioPluginInstance& p)
{
    juce::AudioProcessorParameter* knob = nullptr;
    for (auto* parameter : p.getParameters())
        if (parameter != p.getBypassParameter())
            knob = knob == nullptr ? parameter : nullptr; // only when it is the one
    return knob;
}

// Sets the knob in the plug-in's units (0..100); the host sees normalised values.
void setKnob(juce::AudioPluginInstance& p, float value)
{
    if (auto* knob = knobOf(p))
        knob->setValueNotifyingHost(value / 100.0f);
}

// A drum-room-like part: decaying noise hits on a beat with a low body, at a given peak level.
juce::AudioBuffer<float> drumPart(int channels, double seconds, float peakDb, int seed)
{
    const int n = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> b(channels, n);
    juce::Random random(seed);
    const float peak = juce::Decibels::decibelsToGain(peakDb);
    const int beat = (int) (0.25 * sampleRate);
    for (int i = 0; i < n; ++i)
    {
        const int t = i % beat;
        const double envelope = std::exp(-(double) t / (0.03 * sampleRate));
        const double body = std::sin(2.0 * juce::MathConstants<double>::pi * 70.0 * t / sampleRate);
        for (int c = 0; c < channels; ++c)
        {
            const double noise = random.nextDouble() * 2.0 - 1.0;
            b.setSample(c, i, (float) (peak * envelope * (0.6 * body + 0.4 * noise)));
        }
    }
    return b;
}

juce::AudioBuffer<float> silence(int channels, int samples)
{
    juce::AudioBuffer<float> b(channels, samples);
    b.clear();
    return b;
}

juce::AudioBuffer<float> render(juce::AudioProcessor& p, const juce::AudioBuffer<float>& input, bool bypassed)
{
    juce::AudioBuffer<float> audio(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        if (bypassed)
            p.processBlockBypassed(view, midi);
        else
            p.processBlock(view, midi);
        midi.clear();
    }
    return audio;
}

bool writePlanar(const juce::File& file, const juce::AudioBuffer<float>& b)
{
    juce::MemoryBlock data;
    for (int c = 0; c < b.getNumChannels(); ++c)
        data.append(b.getReadPointer(c), (size_t) b.getNumSamples() * sizeof(float));
    return file.replaceWithData(data.getData(), data.getSize());
}

// WumpProcessor itself, called directly by the reference helper on the same input.
juce::AudioBuffer<float> reference(const juce::AudioBuffer<float>& input, float knob, const char* mode,
                                   const juce::AudioBuffer<float>* learn = nullptr)
{
    juce::TemporaryFile in(".f32"), out(".f32"), learnFile(".f32");
    juce::StringArray args{WUMP_REFERENCE_RENDER,
                           juce::String(sampleRate),
                           juce::String(input.getNumChannels()),
                           juce::String(blockSize),
                           juce::String(knob),
                           mode,
                           in.getFile().getFullPathName(),
                           out.getFile().getFullPathName()};
    writePlanar(in.getFile(), input);
    if (learn != nullptr)
    {
        writePlanar(learnFile.getFile(), *learn);
        args.add(learnFile.getFile().getFullPathName());
    }

    juce::ChildProcess child;
    juce::AudioBuffer<float> result;
    if (!child.start(args) || !child.waitForProcessToFinish(120000) || child.getExitCode() != 0)
    {
        ADD_FAILURE() << "reference render failed: " << child.readAllProcessOutput();
        return result;
    }
    juce::MemoryBlock data;
    out.getFile().loadFileAsData(data);
    const int channels = input.getNumChannels();
    const int samples = (int) (data.getSize() / sizeof(float)) / channels;
    result.setSize(channels, samples);
    for (int c = 0; c < channels; ++c)
        result.copyFrom(c, 0, static_cast<const float*>(data.getData()) + (size_t) c * (size_t) samples,
                        samples);
    return result;
}

float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return INFINITY;
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return worst;
}

double rmsDb(const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample(c, i) * b.getSample(c, i);
    return 10.0 * std::log10(sum / (length * b.getNumChannels()) + 1e-30);
}

// Level of the difference between two renders over a stretch.
double residualDb(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length)
{
    juce::AudioBuffer<float> d(a);
    for (int c = 0; c < d.getNumChannels(); ++c)
        d.addFrom(c, start, b, c, start, length, -1.0f);
    return rmsDb(d, start, length);
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = load(GetParam());
        ASSERT_NE(plugin, nullptr);
    }
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }
    bool isVst3() const { return GetParam() == Format::vst3; }

    // How the processor hears a knob set between preparing and the first block: the VST3 glides
    // there from the default, as the processor does whenever its parameter moves; the LV2 is
    // prepared at its first block and holds the knob from the first sample.
    const char* knobSetBeforeTheFirstBlock() const { return isVst3() ? "process" : "start"; }
    const char* stateRestoredBeforeTheFirstBlock() const { return isVst3() ? "restore" : "restore-start"; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P(HostedPlugin, DescribesItself)
{
    const auto d = plugin->getPluginDescription();
    EXPECT_EQ(d.name, "Wump");
    EXPECT_EQ(plugin->getName(), "Wump");
    EXPECT_EQ(d.manufacturerName, "Mallow Audio");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    if (isVst3()) // JUCE's LV2 host reads no version from a bundle
    {
        EXPECT_EQ(d.version, "0.1.3");
    }
    else
    {
        // The bundle's one preset. (JUCE's VST3 host lists programs only through a program
        // parameter, which a plug-in of one program does not have.)
        ASSERT_EQ(plugin->getNumPrograms(), 1);
        EXPECT_EQ(plugin->getProgramName(0), "Default");
    }
}

// A host may ask before it has prepared anything. JUCE's LV2 host reads an LV2 plug-in's latency
// port only after running a block, so there the first answer it can give is the one after it.
TEST_P(HostedPlugin, ReportsSixSamplesOfLatencyFromTheStart)
{
    if (isVst3())
    {
        EXPECT_EQ(plugin->getLatencySamples(), latency) << "right after creating it";
    }
    ASSERT_TRUE(prepare(*plugin, 2));
    if (isVst3())
    {
        EXPECT_EQ(plugin->getLatencySamples(), latency);
    }
    render(*plugin, silence(2, blockSize), false);
    EXPECT_EQ(plugin->getLatencySamples(), latency);
}

TEST_P(HostedPlugin, ShowsTheOneKnob)
{
    ASSERT_TRUE(prepare(*plugin, 2));
    // The LV2 host forgets values set before the first block: run one first.
    render(*plugin, silence(2, blockSize), false);

    auto* knob = knobOf(*plugin);
    ASSERT_NE(knob, nullptr) << "exactly one parameter besides the host's bypass";
    EXPECT_EQ(knob->getName(64), "Wump");
    EXPECT_NEAR(knob->getDefaultValue(), 0.35f, 1e-6f);
    EXPECT_NEAR(knob->getValue(), 0.35f, 1e-6f);
    EXPECT_EQ(knob->getText(0.35f, 64), "35");
    EXPECT_EQ(knob->getText(0.0f, 64), "0");
    EXPECT_EQ(knob->getText(1.0f, 64), "100");
    EXPECT_EQ(knob->getCurrentValueAsText(), "35");
}

TEST_P(HostedPlugin, TakesMonoAndStereoButNotMonoIntoStereo)
{
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE(plugin->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::stereo())));
    EXPECT_FALSE(plugin->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::stereo())));
    EXPECT_FALSE(plugin->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::mono())));
    if (isVst3())
    {
        EXPECT_TRUE(plugin->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::mono())));
        return;
    }
    // An LV2 plug-in declares its ports once: mono tracks get the bundle's mono plug-in.
    EXPECT_FALSE(plugin->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::mono())));
    auto mono = load(GetParam(), 1);
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::mono())));
    EXPECT_FALSE(mono->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::stereo())));
}

TEST_P(HostedPlugin, SoundsLikeTheProcessorCalledDirectly)
{
    struct Case
    {
        int channels;
        float knob;
    };
    for (const auto c : {Case{2, 35.0f}, Case{2, 80.0f}, Case{1, 12.5f}})
    {
        SCOPED_TRACE(juce::String(c.channels) + " channels, knob " + juce::String(c.knob));
        plugin = load(GetParam(), c.channels);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(prepare(*plugin, c.channels));
        setKnob(*plugin, c.knob);

        const auto input = drumPart(c.channels, 2.0, -12.0f, 7);
        const auto hosted = render(*plugin, input, false);
        const auto direct = reference(input, c.knob, knobSetBeforeTheFirstBlock());
        EXPECT_LE(maxDifference(hosted, direct), 1e-6f);
        EXPECT_GT(maxDifference(hosted, input), 1e-3f) << "the compressor did something";
        EXPECT_EQ(knobOf(*plugin)->getCurrentValueAsText(), juce::String(c.knob));
    }
}

TEST_P(HostedPlugin, HostBypassDelaysTheInputBySixSamples)
{
    ASSERT_TRUE(prepare(*plugin, 2));
    if (auto* bypass = plugin->getBypassParameter())
        bypass->setValueNotifyingHost(1.0f);
    const auto input = drumPart(2, 0.5, -6.0f, 3);
    const auto output = render(*plugin, input, true);
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float expected = i < latency ? 0.0f : input.getSample(c, i - latency);
            worst = std::max(worst, std::abs(output.getSample(c, i) - expected));
        }
    EXPECT_EQ(worst, 0.0f);
}

// The learned part level travels with the state: the restored instance trims its input for the
// part it learned right from its first block, where a fresh instance starts from its default and
// learns. What it does is what WumpProcessor itself does with that state.
TEST_P(HostedPlugin, StateRestoresTheKnobAndTheLearnedLevel)
{
    const float knob = 62.5f;
    const auto learn = drumPart(2, 6.0, -30.0f, 11);
    const auto part = drumPart(2, 1.0, -30.0f, 12);

    ASSERT_TRUE(prepare(*plugin, 2));
    setKnob(*plugin, knob);
    render(*plugin, learn, false);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto restored = load(GetParam());
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(prepare(*restored, 2));
    restored->setStateInformation(state.getData(), (int) state.getSize());
    const auto output = render(*restored, part, false);
    EXPECT_EQ(knobOf(*restored)->getCurrentValueAsText(), "62.5");

    // The same story told to the processor directly.
    const auto direct = reference(part, knob, stateRestoredBeforeTheFirstBlock(), &learn);
    EXPECT_LE(maxDifference(output, direct), 1e-6f);

    auto fresh = load(GetParam());
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(prepare(*fresh, 2));
    setKnob(*fresh, knob);
    const auto unlearned = render(*fresh, part, false);
    fresh->releaseResources();
    restored->releaseResources();

    // Without the learned level the restored instance would sound like the fresh one: over the
    // first hit it trims its input for the learned part instead (the output gain follows the
    // level too, so the difference shows in the shape of the hit rather than its loudness).
    const int attack = 3000;
    EXPECT_GT(residualDb(output, unlearned, 0, attack) - rmsDb(output, 0, attack), -20.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedPlugin, ::testing::Values(Format::vst3, Format::lv2),
                         [](const auto& test) { return std::string(formatName(test.param)); });
