/*
 * Turns a JUCE processor and its plug-in macros into a description for AAX registration. The
 * describe function gathers the plug-in-wide facts, counts the meters, then pairs each input
 * format with each output format. A pair is expanded to a full bus layout and tested against the
 * processor; accepted pairs become components, rejected ones are dropped. The processor's own
 * layout is only read, since candidates are edited as copies.
 */
#include "host/HostDescription.h"

namespace
{
// JUCE reads a parameter as a meter when the upper half of its category is 2.
bool isMeter(const juce::AudioProcessorParameter& parameter)
{
    // For example, 0x00020001 masks to 0x00020000 and shifts down to 2, a meter; 0x00010000 gives
    // 1 and is not.
    return ((static_cast<uint32_t>(parameter.getCategory()) & 0xffff0000u) >> 16) == 2u;
}

// The registration asks for the main buses only; further buses are fitted around them: a second
// input becomes a mono side-chain if the processor takes one, otherwise the extras keep their
// current sets or are switched off.
bool fullLayoutFor(const juce::AudioProcessor& processor, const juce::AudioChannelSet& input,
                   const juce::AudioChannelSet& output, juce::AudioProcessor::BusesLayout& result)
{
    // A processor without buses in one direction has no main entry to replace there, so that
    // requested set is ignored.
    auto current = processor.getBusesLayout();
    if (!current.inputBuses.isEmpty())
        current.inputBuses.getReference(0) = input;
    if (!current.outputBuses.isEmpty())
        current.outputBuses.getReference(0) = output;

    // Copied after the main sets are in place, so this candidate keeps them; the loops start at 1
    // for the same reason.
    auto extrasOff = current;
    for (int i = 1; i < extrasOff.inputBuses.size(); ++i)
        extrasOff.inputBuses.getReference(i) = juce::AudioChannelSet::disabled();
    for (int i = 1; i < extrasOff.outputBuses.size(); ++i)
        extrasOff.outputBuses.getReference(i) = juce::AudioChannelSet::disabled();

    // Order is preference, as the first supported layout wins: mono side-chain, then the current
    // extras, then extras off.
    std::vector<juce::AudioProcessor::BusesLayout> candidates;
    if (current.inputBuses.size() > 1)
    {
        auto withSideChain = current;
        withSideChain.inputBuses.getReference(1) = juce::AudioChannelSet::mono();
        candidates.push_back(withSideChain);
    }
    candidates.push_back(current);
    candidates.push_back(extrasOff);

    for (const auto& candidate : candidates)
    {
        if (processor.checkBusesLayoutSupported(candidate))
        {
            // Written only on success; on false the caller's layout is unchanged and must not be
            // used as an answer.
            result = candidate;
            return true;
        }
    }
    return false;
}

HostDescription::Component describeComponent(const juce::AudioProcessor& processor,
                                             const HostDescription::StemFormat& input,
                                             const HostDescription::StemFormat& output,
                                             const juce::AudioProcessor::BusesLayout& layout, int numMeters)
{
    HostDescription::Component c;
    c.input = input;
    c.output = output;
    c.audioIn = c.audioOut = c.bufferLength = true;
    c.manufacturerId = static_cast<uint32_t>(JucePlugin_AAXManufacturerCode);
    c.productId = static_cast<uint32_t>(JucePlugin_AAXProductId);
    c.canBypass = !JucePlugin_AAXDisableBypass;
    c.clientEditor = processor.hasEditor();
    // The last argument separates the real-time ID from the AudioSuite one for the same pair of
    // channel sets.
    c.nativeId = processor.getAAXPluginIDForMainBusConfig(input.channels, output.channels, false);
#if defined(JucePlugin_AAXDisableAudioSuite) && JucePlugin_AAXDisableAudioSuite
    c.offersAudioSuite = false;
#else
    c.offersAudioSuite = true;
    c.audioSuiteId = processor.getAAXPluginIDForMainBusConfig(input.channels, output.channels, true);
#endif
    c.multiMono = !JucePlugin_AAXDisableMultiMono;
    // Every AAX SDK from 2.4 on notifies transport changes, and JUCE then observes them.
    c.observesTransport = true;

    // The client names its MIDI nodes after the plug-in.
    if (JucePlugin_WantsMidiInput || JucePlugin_IsMidiEffect)
        c.midiNodes.add(JucePlugin_Name);
    // A MIDI effect meets both conditions and gets two nodes, input first.
    if (JucePlugin_ProducesMidiOutput || JucePlugin_IsSynth || JucePlugin_IsMidiEffect)
        c.midiNodes.add(JucePlugin_Name " Out");

    c.numMeters = numMeters;
    // Reads the layout that was accepted, not the one asked for; without a second input the set is
    // disabled and this is false.
    c.sideChainInput = layout.getChannelSet(true, 1) == juce::AudioChannelSet::mono();

    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
    {
        const auto set = layout.getChannelSet(false, bus);
        // Stops at the first disabled bus, so the stems listed are the unbroken run after the main
        // output.
        if (set.isDisabled())
            break;
        if (auto* b = processor.getBus(false, bus))
            c.auxOutputStems.add(b->getName());
    }
    return c;
}
} // namespace

const std::vector<HostDescription::StemFormat>& HostDescription::stemFormats()
{
    using Set = juce::AudioChannelSet;
    // Built once on first use, so the returned reference stays valid. The order here sets the
    // order of the components.
    static const std::vector<StemFormat> formats{
        {"Mono", Set::mono()},
        {"Stereo", Set::stereo()},
        {"LCR", Set::createLCR()},
        {"LCRS", Set::createLCRS()},
        {"Quad", Set::quadraphonic()},
        {"5.0", Set::create5point0()},
        {"5.1", Set::create5point1()},
        {"6.0", Set::create6point0()},
        {"6.1", Set::create6point1()},
        {"7.0 SDDS", Set::create7point0SDDS()},
        {"7.1 SDDS", Set::create7point1SDDS()},
        {"7.0 DTS", Set::create7point0()},
        {"7.1 DTS", Set::create7point1()},
        {"7.0.2", Set::create7point0point2()},
        {"7.1.2", Set::create7point1point2()},
        {"Ambisonics 1 ACN", Set::ambisonic(1)},
        {"Ambisonics 2 ACN", Set::ambisonic(2)},
        {"Ambisonics 3 ACN", Set::ambisonic(3)},
    };
    return formats;
}

uint32_t HostDescription::fourCharCode(const char* text) noexcept
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
    {
        // The unsigned cast keeps a negative char from sign-extending over the bytes already
        // packed. The first character ends up highest: "ab" gives 0x61620000, and null text gives
        // 0.
        const auto ch = text != nullptr ? static_cast<unsigned char>(text[i]) : 0u;
        code = (code << 8) | ch;
        if (ch == 0)
            text = nullptr; // shorter text: pad with zero bytes, never read past the end
    }
    return code;
}

HostDescription HostDescription::describe(juce::AudioProcessor& processor)
{
    HostDescription d;
    d.effectIdentifier = JUCE_STRINGIFY(JucePlugin_AAXIdentifier);

    d.names = processor.getAlternateDisplayNames();
    // Inserted before duplicates go, so the plug-in name stays first and a later copy is the one
    // removed. Matching is case-sensitive.
    d.names.insert(0, JucePlugin_Name);
    d.names.removeDuplicates(false);

    d.category = static_cast<uint32_t>(JucePlugin_AAXCategory);
#ifdef JucePlugin_AAXPageTableFile
    d.pageTableFile = JucePlugin_AAXPageTableFile;
#endif

    // Must finish before the pairing loop, which hands the total to each component.
    for (auto* parameter : processor.getParameters())
        if (isMeter(*parameter))
            ++d.numMeters;

    // Synths and MIDI effects without an input bus register "None" as their input.
    static const std::vector<StemFormat> none{{"None", juce::AudioChannelSet::disabled()}};
    // The one-entry list lets the loops below run once for a direction without buses; an empty
    // list would yield no components.
    const auto& inputs = processor.getBusCount(true) > 0 ? stemFormats() : none;
    const auto& outputs = processor.getBusCount(false) > 0 ? stemFormats() : none;

    for (const auto& in : inputs)
    {
        for (const auto& out : outputs)
        {
            juce::AudioProcessor::BusesLayout layout;
            // With buses both ways, 18 by 18 formats make 324 pairs to test.
            if (fullLayoutFor(processor, in.channels, out.channels, layout))
                d.components.push_back(describeComponent(processor, in, out, layout, d.numMeters));
        }
    }

    d.manufacturerName = JucePlugin_Manufacturer;
    d.packageNames.add(JucePlugin_Desc);
    d.packageNames.add(JucePlugin_Name);
    d.packageVersion = static_cast<uint32_t>(JucePlugin_VersionCode);
    return d;
}
