/*
 * Renders the plug-in's editor to a PNG without opening a window. The command line is parsed
 * first, so a bad option or a help request ends the program before JUCE's GUI is started. Each
 * knob value then gets its own processor and editor, which are run through generated drums and a
 * silent stretch before the picture is taken. A sheet repeats this for the castle's stages and
 * tiles the results into one image, and the file is written last.
 */
#include "editor/WumpArtSource.h"
#include "editor/WumpEditor.h"
#include "editor/Castle.h"
#include "editor/WumpScene.h"
#include "plugin/WumpProcessor.h"
#include "tools/snapshot/DrumPattern.h"
#include "tools/snapshot/SnapshotOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace
{
// The plug-in's resource table without the "flash" layer: a scene that is not complete, so the editor
// shows its plain face.
const kw::ArtSource& artWithoutFlash()
{
    // Static because the returned source points into this list, and callers hold a reference to
    // the source. The list is filled on the first call only.
    static std::vector<const char*> names;
    static kw::ArtSource source;
    if (names.empty())
    {
        const auto& full = wumpArtSource();
        for (int i = 0; i < full.count; ++i)
            if (!juce::String(full.names[i]).startsWith("flash"))
                names.push_back(full.names[i]);
        // Taken after the loop, since growing the vector can move its storage. The lookup function
        // is the full table's own, so the remaining names resolve as before.
        source = {names.data(), (int) names.size(), full.getResource};
    }
    return source;
}

// Filled by position in main, so the order of the fields matters.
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
    // 48000 samples a second over 60 ticks gives the 800 samples of one block; the three figures
    // must change together.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 800; // one block per tick at 60 Hz
    WumpProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    auto& parameter = processor.parameters.wump;
    // The host-facing setter takes a normalised 0 to 1 value, so the knob's 0 to 100 is converted
    // first.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(settings.knob));

    // Declared after the processor so that it is destroyed before it.
    WumpEditor editor(processor, settings.plain ? artWithoutFlash() : wumpArtSource());
    editor.setSize(settings.width, settings.height);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    DrumPattern drums(sampleRate);
    // Half a second gives 30 ticks, each with one block of audio.
    const int audioTicks = (int) std::lround(settings.seconds * 60.0);
    for (int t = 0; t < audioTicks; ++t)
    {
        // Overwrites every sample, so the processed output of the previous block is not fed back
        // in.
        drums.render(buffer);
        processor.processBlock(buffer, midi);
        editor.tick(1.0f / 60.0f);
    }
    // During the silence the processor is not called at all, not even with zeros; only the
    // editor's clock moves on.
    const int quietTicks = (int) std::lround(settings.silence * 60.0);
    for (int t = 0; t < quietTicks; ++t)
        editor.tick(1.0f / 60.0f);

    // One incomplete scene turns the flag off for the whole run, as later pictures can't set it
    // again.
    scene = scene && editor.sceneArtComplete();
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, settings.scale);
}

} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    SnapshotOptions options;
    const auto error = SnapshotOptions::parse(args, juce::File::getCurrentWorkingDirectory(), options);
    if (error.isNotEmpty())
    {
        std::cerr << "wump-snapshot: " << error << "\n";
        return SnapshotOptions::badOption;
    }
    if (options.help)
    {
        std::cout << SnapshotOptions::helpText();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<float> knobs{options.knob};
    // A sheet replaces the single value, so --knob has no effect together with --sheet.
    if (options.sheet)
        knobs.assign(Castle::stateValues.begin(), Castle::stateValues.end());

    std::vector<juce::Image> pictures;
    bool scene = true;
    for (const float k : knobs)
        pictures.push_back(snapshot({k, options.scale, options.seconds, options.silence, options.width,
                                     options.height, options.plain},
                                    scene));

    juce::Image image = pictures.front();
    if (options.sheet)
    {
        // Three across, two down: the castle's six stages.
        const int w = pictures.front().getWidth(), h = pictures.front().getHeight();
        image = juce::Image(juce::Image::ARGB, w * 3, h * 2, true);
        juce::Graphics g(image);
        // Fills row by row: picture 4 lands in column 1, row 1, at (w, h).
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt(pictures[i], (int) (i % 3) * w, (int) (i / 3) * h);
    }

    const auto& file = options.output;
    // A FileOutputStream opens an existing file at its end, so without this the new picture would
    // be appended to the old one.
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
