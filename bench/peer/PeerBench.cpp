// CPU seconds per second of audio for Wump (the built VST3) and a peer compressor (an LV2, LSP
// Compressor Stereo by default), hosted the same way on the same 20 s drum signal in one run, and
// their ratio. The two take turns, pass by pass, so that a change in the machine's load falls on
// both.
//   wump_peer_bench [--passes N] [--knob K] [--peer LV2-URI] [--input file.f32] [--wump Wump.vst3]
// --input takes interleaved stereo 32-bit floats at 48 kHz in place of the generated drums.
#include "dsp/WumpFacts.h"
#include "tests/common/DrumSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;

struct Options
{
    int passes = 5;
    float knob = (float) WumpFacts::knobDefault;
    juce::String peer = "http://lsp-plug.in/plugins/lv2/compressor_stereo";
    juce::String input;
    juce::String wump; // a Wump.vst3 bundle other than this build's
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i += 2)
    {
        if (i + 1 >= argc)
            return false;
        const juce::String value(argv[i + 1]);
        if (std::strcmp(argv[i], "--passes") == 0)
            o.passes = juce::jmax(1, value.getIntValue());
        else if (std::strcmp(argv[i], "--knob") == 0)
            o.knob = value.getFloatValue();
        else if (std::strcmp(argv[i], "--peer") == 0)
            o.peer = value;
        else if (std::strcmp(argv[i], "--input") == 0)
            o.input = value;
        else if (std::strcmp(argv[i], "--wump") == 0)
            o.wump = value;
        else
            return false;
    }
    return true;
}

juce::AudioBuffer<float> drums(const Options& o)
{
    juce::AudioBuffer<float> b;
    if (o.input.isNotEmpty())
    {
        juce::MemoryBlock data;
        if (!juce::File(o.input).loadFileAsData(data))
            return b;
        const int n = (int) (data.getSize() / (sizeof(float) * channels));
        const auto* x = static_cast<const float*>(data.getData());
        b.setSize(channels, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                b.setSample(c, i, x[i * channels + c]);
        return b;
    }
    const auto s = drumsignal::make(sampleRate, 20 * (int) sampleRate, channels, 1.0f);
    b.setSize(channels, (int) s[0].size());
    for (int c = 0; c < channels; ++c)
        b.copyFrom(c, 0, s[(size_t) c].data(), b.getNumSamples());
    return b;
}

std::unique_ptr<juce::AudioPluginInstance> load(juce::AudioPluginFormat& format, const juce::String& id,
                                                juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, id);
    if (types.isEmpty())
    {
        error = "not found";
        return {};
    }
    auto p = format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    if (p == nullptr)
        return p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    if (!p->setBusesLayout(layout))
    {
        error = "no stereo layout";
        return {};
    }
    p->setRateAndBufferSizeDetails(sampleRate, blockSize);
    p->prepareToPlay(sampleRate, blockSize);
    return p;
}

// The process's CPU time for one pass over the signal, in seconds.
double pass(juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input,
            juce::AudioBuffer<float>& work)
{
    work.makeCopyOf(input, true);
    juce::MidiBuffer midi;
    const std::clock_t start = std::clock();
    for (int pos = 0; pos < work.getNumSamples(); pos += blockSize)
    {
        const int n = juce::jmin(blockSize, work.getNumSamples() - pos);
        juce::AudioBuffer<float> view(work.getArrayOfWritePointers(), channels, pos, n);
        p.processBlock(view, midi);
        midi.clear();
    }
    return (double) (std::clock() - start) / CLOCKS_PER_SEC;
}

double levelChange(const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
{
    double a = 0.0, b = 0.0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            a += (double) in.getSample(c, i) * in.getSample(c, i);
            b += (double) out.getSample(c, i) * out.getSample(c, i);
        }
    return 10.0 * std::log10((b + 1e-30) / (a + 1e-30));
}

int run(const Options& o)
{
    const auto input = drums(o);
    if (input.getNumSamples() < blockSize)
    {
        std::fprintf(stderr, "no input\n");
        return 1;
    }
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    juce::String error;
    // The binary sits in Wump.vst3/Contents/<architecture>.
    const auto bundle = o.wump.isNotEmpty()
                            ? juce::File(o.wump)
                            : juce::File(WUMP_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    auto wump = load(vst3, bundle.getFullPathName(), error);
    if (wump == nullptr)
    {
        std::fprintf(stderr, "Wump VST3 (%s): %s\n", bundle.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }
    auto peer = load(lv2, o.peer, error);
    if (peer == nullptr)
    {
        std::fprintf(stderr, "peer %s: %s (Debian: apt-get install lsp-plugins-lv2)\n", o.peer.toRawUTF8(),
                     error.toRawUTF8());
        return 1;
    }
    // After preparing: JUCE's LV2 host drops values set before.
    for (auto* parameter : wump->getParameters())
        if (parameter != wump->getBypassParameter())
            parameter->setValueNotifyingHost(
                (float) ((o.knob - WumpFacts::knobMin) / (WumpFacts::knobMax - WumpFacts::knobMin)));

    juce::AudioBuffer<float> work;
    // One pass each unmeasured: the learner settles, caches and pages warm up.
    pass(*wump, input, work);
    pass(*peer, input, work);
    double wumpSeconds = 0.0, peerSeconds = 0.0;
    juce::AudioBuffer<float> wumpOut, peerOut;
    for (int i = 0; i < o.passes; ++i)
    {
        wumpSeconds += pass(*wump, input, wumpOut);
        peerSeconds += pass(*peer, input, peerOut);
    }
    const double audioSeconds = o.passes * input.getNumSamples() / sampleRate;
    const double w = wumpSeconds / audioSeconds, q = peerSeconds / audioSeconds;
    std::printf("audio: %.1f s x %d passes, stereo %.0f Hz, blocks of %d, knob %.0f\n",
                input.getNumSamples() / sampleRate, o.passes, sampleRate, blockSize, o.knob);
    // The level change shows that neither passes the audio through untouched.
    std::printf("%-24s %.5f CPU s per audio s, level change %+.1f dB\n", wump->getName().toRawUTF8(), w,
                levelChange(input, wumpOut));
    std::printf("%-24s %.5f CPU s per audio s, level change %+.1f dB\n", peer->getName().toRawUTF8(), q,
                levelChange(input, peerOut));
    std::printf("ratio %.2f\n", w / q);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
    {
        std::fprintf(
            stderr,
            "usage: %s [--passes N] [--knob K] [--peer LV2-URI] [--input file.f32] [--wump Wump.vst3]\n",
            argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    return run(o);
}
