#include "editor/WumpArtSource.h"
#include "editor/WumpEditor.h"
#include "engine/WumpProcessor.h"
#include "tools/snapshot/DrumPattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace
{
// The plug-in's resource table without the "flash" layer: a scene that is not complete, so the editor
// shows its plain face.
const kw::ArtSource& artWithoutFlash()
{
    static std::vector<const char*> names;
    static kw::ArtSource source;
    if (names.empty())
    {
        const auto& full = wumpArtSource();
        for (int i = 0; i < full.count; ++i)
            if (!juce::String(full.names[i]).startsWith("flash"))
                names.push_back(full.names[i]);
        source = {names.data(), (int) names.size(), full.getResource};
    }
    return source;
}

struct Settings
{
    float knob;
    float scale;
    double seconds, silence;
    int width, height;
    bool plain;
};

// A fresh processor and editor at the knob value, after the drums and the silence.
juce::Image snapshot(const Settings& settings, bool& scene)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 800; // one block per tick at 60 Hz
    WumpProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    auto* parameter = processor.apvts.getParameter("wump");
    parameter->setValueNotifyingHost(parameter->convertTo0to1(settings.knob));

    WumpEditor editor(processor, settings.plain ? artWithoutFlash() : wumpArtSource());
    editor.setSize(settings.width, settings.height);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    DrumPattern drums(sampleRate);
    const int audioTicks = (int) std::lround(settings.seconds * 60.0);
    for (int t = 0; t < audioTicks; ++t)
    {
        drums.render(buffer);
        processor.processBlock(buffer, midi);
        editor.tick(1.0f / 60.0f);
    }
    const int quietTicks = (int) std::lround(settings.silence * 60.0);
    for (int t = 0; t < quietTicks; ++t)
        editor.tick(1.0f / 60.0f);

    scene = scene && editor.sceneArtComplete();
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, settings.scale);
}

void usage()
{
    std::cerr
        << "usage: wump-snapshot [-o out.png] [--knob 0..100] [--size WxH] [--scale 1..3]\n"
           "                     [--seconds N] [--silence S]\n"
           "  Renders the editor offscreen. --seconds feeds N seconds of generated drums through the\n"
           "  processor with a scene tick every 1/60 s; --silence then lets S seconds pass without audio;\n"
           "  --sheet renders the six castle stages (knob 0, 20, 35, 50, 75, 100) side by side;\n"
           "  --plain leaves one scene layer out of the art, which shows the plain face.\n";
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::String output = "wump-snapshot.png";
    float knob = 35.0f, scale = 1.0f;
    double seconds = 0.0, silence = 0.0;
    int width = 560, height = 420;
    bool sheet = false, plain = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if ((arg == "-o" || arg == "--output") && hasValue)
            output = argv[++i];
        else if (arg == "--knob" && hasValue)
            knob = juce::jlimit(0.0f, 100.0f, (float) juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--scale" && hasValue)
            scale = juce::jlimit(0.25f, 4.0f, (float) juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--seconds" && hasValue)
            seconds = std::max(0.0, juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--silence" && hasValue)
            silence = std::max(0.0, juce::String(argv[++i]).getDoubleValue());
        else if (arg == "--sheet")
            sheet = true;
        else if (arg == "--plain")
            plain = true;
        else if (arg == "--size" && hasValue)
        {
            const juce::String size(argv[++i]);
            width = std::max(1, size.upToFirstOccurrenceOf("x", false, true).getIntValue());
            height = std::max(1, size.fromFirstOccurrenceOf("x", false, true).getIntValue());
        }
        else
        {
            usage();
            return arg == "-h" || arg == "--help" ? 0 : 2;
        }
    }

    std::vector<float> knobs{knob};
    if (sheet)
        knobs = {0.0f, 20.0f, 35.0f, 50.0f, 75.0f, 100.0f};

    std::vector<juce::Image> pictures;
    bool scene = true;
    for (const float k : knobs)
        pictures.push_back(snapshot({k, scale, seconds, silence, width, height, plain}, scene));

    juce::Image image = pictures.front();
    if (sheet)
    {
        // Three across, two down: the castle's six stages.
        const int w = pictures.front().getWidth(), h = pictures.front().getHeight();
        image = juce::Image(juce::Image::ARGB, w * 3, h * 2, true);
        juce::Graphics g(image);
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt(pictures[i], (int) (i % 3) * w, (int) (i / 3) * h);
    }

    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(output);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
    {
        std::cerr << "wump-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ", "
              << (scene ? "scene" : "plain") << " face)\n";
    return 0;
}
