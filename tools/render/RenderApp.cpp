/*
 * Runs the command-line renderer from parsed options to exit code. Input, knob automation and
 * saved state are loaded and checked first, then control goes either to one full render that
 * writes audio, or to a sweep that renders the same input at eleven knob positions and reports
 * figures only. Both paths pass the input through RenderDriver, measure it with LoudnessMeter and
 * hand the results to RenderReport and RenderPlot. Output files are written to a SafeOutput first
 * and committed afterwards. Failures travel back as RenderFailure values and are printed in one
 * place.
 */
#include "tools/render/RenderApp.h"

#include "base/UsableCores.h"
#include "io/AudioOutput.h"
#include "plugin/WumpState.h"
#include "tools/render/DemoDrums.h"
#include "tools/render/LoudnessMeter.h"
#include "tools/render/ProgressLine.h"
#include "tools/render/RenderDriver.h"
#include "tools/render/RenderPlot.h"
#include "tools/render/RenderReport.h"
#include "io/SafeOutput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace
{
void printOut(const juce::String& text)
{
    std::fputs(text.toRawUTF8(), stdout);
    std::fflush(stdout);
}

// A file the plug-in itself would restore, knob and all.
bool isWumpState(const juce::MemoryBlock& data)
{
    // The reader takes its size as an int, so a larger block is refused before the cast could cut
    // it short.
    if (data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;
    WumpState state;
    return WumpState::read(data.getData(), (int) data.getSize(), state);
}

// The files a run wrote, as the user would type them: relative to where they ran the program.
juce::String wroteLine(std::initializer_list<juce::File> files)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    juce::StringArray names;
    // Unset options arrive as empty Files and are skipped, so callers can pass their options
    // without checking them.
    for (const auto& f : files)
        if (f != juce::File())
            names.add(f.isAChildOf(here) ? f.getRelativePathFrom(here) : f.getFullPathName());
    return names.isEmpty() ? juce::String() : "  wrote " + names.joinIntoString(", ") + "\n";
}
} // namespace

int RenderApp::run(const juce::StringArray& args)
{
    // Installed before execute() can open an output.
    SafeOutput::installSignalHandlers();
    RenderApp app;
    const auto failure = app.execute(args);
    if (failure.failed())
    {
        // Errors go to stderr, which leaves stdout to the help text and the reports.
        std::fprintf(stderr, "wump-render: %s\n", failure.message.toRawUTF8());
        return exitValue(failure.code);
    }
    return 0;
}

juce::String RenderApp::knobText(double value)
{
    // Whole values lose their decimals: 70 prints as "70", 62.5 as "62.5".
    return juce::String(value, value == std::floor(value) ? 0 : 1);
}

RenderFailure RenderApp::execute(const juce::StringArray& args)
{
    auto failure = RenderOptions::parse(args, juce::File::getCurrentWorkingDirectory(), options);
    if (failure.failed())
        return failure;
    // Help ends the run before any input is read, and counts as success.
    if (options.help)
    {
        printOut(RenderOptions::helpText());
        return RenderFailure::none();
    }

    // Must come before loadInput() and AudioOutput::choose(), which both work with this format
    // manager.
    formats.registerBasicFormats();
    if ((failure = loadInput()).failed())
        return failure;
    if (options.automation != juce::File() &&
        (failure = Automation::load(options.automation, automation)).failed())
        return failure;
    if ((failure = loadState()).failed())
        return failure;
    // By now the input, automation and state are loaded, and both branches rely on that.
    return options.sweep ? renderSweep() : renderOnce();
}

RenderFailure RenderApp::loadInput()
{
    if (options.input == juce::File())
    {
        input.buffer = DemoDrums::render(DemoDrums::defaultSampleRate);
        input.sampleRate = DemoDrums::defaultSampleRate;
        // The demo has no source file to take a sample format from, so this is set by hand.
        // renderOnce() passes it to AudioOutput::choose() next to the requested bit depth.
        input.floatingPoint = false;
        input.formatName = "demo";
        inputName = "demo drums";
        return RenderFailure::none();
    }
    inputName = options.input.getFileName();
    return AudioInput::read(options.input, formats, input);
}

RenderFailure RenderApp::loadState()
{
    // Without --state the block stays empty, and the empty block is what the render settings
    // receive.
    if (options.stateIn == juce::File())
        return RenderFailure::none();
    const auto path = options.stateIn.getFullPathName();
    if (!options.stateIn.existsAsFile())
        return RenderFailure::of(ExitCode::badState, "--state " + path + ": no such file");
    if (!options.stateIn.loadFileAsData(state))
        return RenderFailure::of(ExitCode::badState, "--state " + path + ": cannot be read");
    // Checked here so that a wrong file is reported with its name before rendering, rather than
    // being handed to the processor.
    if (!isWumpState(state))
        return RenderFailure::of(ExitCode::badState, "--state " + path + ": not a saved Wump state");
    return RenderFailure::none();
}

juce::String RenderApp::describeInput() const
{
    const double seconds = input.buffer.getNumSamples() / input.sampleRate;
    return inputName + " (" + juce::String(seconds, 1) + " s, " +
           (input.buffer.getNumChannels() == 1 ? "mono" : "stereo") + ", " +
           juce::String(input.sampleRate, 0) + " Hz)";
}

// Produces the audio file and, on request, the final state and a plot. The order is fixed: settle
// the names, open the outputs, render, write, measure, then commit, and only then report the files
// as written.
RenderFailure RenderApp::renderOnce()
{
    // Every output is checked and opened before the render starts, so that a bad name costs no time.
    juce::File target = options.output;
    // Without an output name, "loop.wav" gives "loop-wump.wav" in the same folder as the input,
    // while the demo is written to the working directory.
    if (!options.outputGiven)
        target = options.input == juce::File()
                     ? juce::File::getCurrentWorkingDirectory().getChildFile("wump-demo.wav")
                     : options.input.getSiblingFile(options.input.getFileNameWithoutExtension() + "-wump" +
                                                    options.input.getFileExtension());
    // Compares the state and plot names with the audio target. An unset name is an empty File,
    // which is why the path comparison asks for a set one first.
    for (const auto& other : {options.stateOut, options.plot})
        if (SafeOutput::sameFile(target, other) || (other != juce::File() && other == target))
            return RenderFailure::of(ExitCode::badOption,
                                     target.getFullPathName() + " is named for two outputs");
    // Two unset options are equal as empty Files, so the test needs the state name to be set.
    if (options.stateOut != juce::File() && options.stateOut == options.plot)
        return RenderFailure::of(ExitCode::badOption,
                                 options.plot.getFullPathName() + " is named for two outputs");

    // Opening these does not put the results in place; that takes the commits near the end, and an
    // earlier return skips them.
    SafeOutput audioFile, stateFile, plotFile;
    auto failure = audioFile.open(target, options.input, options.force, "output");
    if (failure.failed())
        return failure;
    AudioOutput writer;
    if ((failure = AudioOutput::choose(target, options.bits, input.floatingPoint, formats, writer)).failed())
        return failure;
    if (options.stateOut != juce::File() &&
        (failure = stateFile.open(options.stateOut, options.input, options.force, "--save-state")).failed())
        return failure;
    if (options.plot != juce::File() &&
        (failure = plotFile.open(options.plot, options.input, options.force, "--plot")).failed())
        return failure;

    RenderDriver::Settings settings;
    settings.sampleRate = input.sampleRate;
    // A saved state brings its own knob unless the command line sets one.
    settings.knob = options.stateIn != juce::File() && !options.knobGiven ? std::nan("") : options.knob;
    // The settings hold only a pointer, so the automation has to outlive the render. It belongs to
    // this object, which does.
    settings.automation = automation.isEmpty() ? nullptr : &automation;
    settings.blockSize = options.blockSize;
    settings.bypassFrom = options.bypassFrom;
    settings.bypassTo = options.bypassTo;
    settings.initialState = state;
    settings.learnFirst = options.learnFirst;
    settings.keepLatency = options.keepLatency;

    ProgressLine progress(ProgressLine::choose(options.quiet, options.progress));
    const auto result = RenderDriver::render(input.buffer, settings,
                                             [&](const char* phase, double phaseFraction, double overall)
                                             { progress.show(phase, phaseFraction, overall); });
    // The bar has to be gone before the summary is printed, since both may share a terminal.
    progress.finish();

    if ((failure = writer.write(result.output, input.sampleRate, audioFile)).failed())
        return failure;

    // The figures serve the summary and the plot, so a quiet run without a plot skips both
    // measurements. The momentary curve is computed only for the plot.
    const bool wantMeasure = !options.quiet || plotFile.isOpen();
    LoudnessMeter::Result in, out;
    if (wantMeasure)
    {
        in = LoudnessMeter::measure(input.buffer, input.sampleRate, plotFile.isOpen());
        out = LoudnessMeter::measure(result.output, input.sampleRate, plotFile.isOpen());
    }

    // The knob is taken from the result and not from the options, because a loaded state may have
    // supplied it. Under automation no single value would describe the run.
    juce::String knobDescription = settings.automation != nullptr ? juce::String("knob automated")
                                                                  : "knob " + knobText(result.startKnob);
    knobDescription << ", block " << options.blockSize
                    << (options.learnFirst ? ", learned first" : ", fresh start")
                    << (options.stateIn != juce::File() ? ", from " + options.stateIn.getFileName()
                                                        : juce::String());
    // A negative start is shown as 0 and a negative end as "end": from 2 to -1 reads "bypassed
    // 2.00-end".
    if (options.hasBypass())
        knobDescription << ", bypassed " << juce::String(juce::jmax(0.0, options.bypassFrom), 2) << "-"
                        << (options.bypassTo >= 0.0 ? juce::String(options.bypassTo, 2) + " s"
                                                    : juce::String("end"));

    if (plotFile.isOpen())
    {
        const auto image =
            RenderPlot::timeline("Wump: " + inputName + ", " + knobDescription, in, out, result);
        if (!RenderPlot::writePng(image, plotFile.getTemporary()))
            return RenderFailure::of(ExitCode::outputUnwritable,
                                     options.plot.getFullPathName() + ": writing failed");
    }
    if (stateFile.isOpen() &&
        !stateFile.getTemporary().replaceWithData(result.finalState.getData(), result.finalState.getSize()))
        return RenderFailure::of(ExitCode::outputUnwritable,
                                 options.stateOut.getFullPathName() + ": writing failed");

    // Commits wait until audio, plot and state have all been written, so a write failure in one of
    // them leaves none committed. They run in the order listed and stop at the first that fails.
    for (auto* file : {&audioFile, &stateFile, &plotFile})
        if (file->isOpen() && (failure = file->commit()).failed())
            return failure;

    if (!options.quiet)
        printOut(RenderReport::summary("wump-render: " + describeInput() + " -> " + target.getFileName() +
                                           " (" + writer.describe() + ")\n  " + knobDescription,
                                       in, out, result) +
                 wroteLine({target, options.stateOut, options.plot}));
    return RenderFailure::none();
}

// Renders the input at knob 0, 10, ... 100 on several threads while this thread draws the
// progress. No audio is kept, only the loudness and gain reduction figures for the table and the
// optional plot.
RenderFailure RenderApp::renderSweep()
{
    SafeOutput plotFile;
    if (options.plot != juce::File())
    {
        const auto failure = plotFile.open(options.plot, options.input, options.force, "--plot");
        if (failure.failed())
            return failure;
    }

    // These settings are a template that the threads only read. The knob is left out because each
    // render sets it in its own copy, and automation is not passed on as it would compete with the
    // fixed positions.
    RenderDriver::Settings settings;
    settings.sampleRate = input.sampleRate;
    settings.blockSize = options.blockSize;
    settings.bypassFrom = options.bypassFrom;
    settings.bypassTo = options.bypassTo;
    settings.initialState = state;
    settings.learnFirst = options.learnFirst;
    settings.keepLatency = false;

    const auto measured = LoudnessMeter::measure(input.buffer, input.sampleRate);
    // The eleven renders are independent (each its own processor), so they share the cores this
    // process may use, one render to a thread.
    constexpr int steps = 11;
    // Sized in full before the threads start. Each render writes only its own element, so the
    // vectors need no lock as long as nothing resizes them.
    std::vector<RenderReport::SweepPoint> points((size_t) steps);
    std::vector<double> processedSeconds((size_t) steps, 0.0);
    // Progress per render, stored by the workers and polled by this thread, hence atomic.
    std::array<std::atomic<double>, steps> done{};
    std::atomic<int> nextStep{0};
    const auto work = [&]
    {
        // The atomic increment hands out each index once, so a fast thread simply takes more
        // renders. With four workers the counter ends at 15: eleven renders plus one refused index
        // for each thread.
        for (int k = nextStep++; k < steps; k = nextStep++)
        {
            auto mine = settings;
            mine.knob = 10.0 * k;
            const auto result = RenderDriver::render(
                input.buffer, mine, [&](const char*, double, double overall) { done[(size_t) k] = overall; });
            auto& p = points[(size_t) k];
            p.knob = mine.knob;
            p.outputLufs = LoudnessMeter::measure(result.output, input.sampleRate).integratedLufs;
            p.meanGrDb = result.meanGrDb();
            p.maxGrDb = result.maxGrDb();
            processedSeconds[(size_t) k] = result.processedSeconds;
            // The loop below waits for 1.0 in each slot, so it is set here even if the last
            // progress call stopped short of it.
            done[(size_t) k] = 1.0;
        }
    };
    const auto startTicks = juce::Time::getHighResolutionTicks();
    // More than eleven threads would find no work, and at least one is needed or the wait below
    // would never end.
    const int workers = juce::jlimit(1, steps, base::usableCores());
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t)
        threads.emplace_back(work);
    // Only this thread touches the progress line, which has no locking of its own. The workers
    // just store fractions.
    ProgressLine progress(ProgressLine::choose(options.quiet, options.progress));
    const auto allDone = [&]
    { return std::all_of(done.begin(), done.end(), [](const auto& d) { return d.load() >= 1.0; }); };
    while (!allDone())
    {
        // The mean over all renders: five finished and one halfway give 5.5 / 11, shown as 50%.
        double sum = 0.0;
        for (const auto& d : done)
            sum += d.load();
        progress.show("sweep", sum / steps, sum / steps);
        juce::Thread::sleep(50);
    }
    progress.show("sweep", 1.0, 1.0);
    progress.finish();
    // The figures may be read only after the joins. A progress call that reports 1.0 marks a
    // render as done before its point is stored, so allDone() alone does not show that the results
    // are complete.
    for (auto& t : threads)
        t.join();
    // Taken after the joins, so it spans all the renders, including their loudness measurements.
    const double wall =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
    // Summed over the renders for the speed figure: 220 s of processed audio in 10 s of wall time
    // prints as 22x.
    double processed = 0.0;
    for (double p : processedSeconds)
        processed += p;

    const auto title = "wump-render sweep: " + describeInput() + ", block " +
                       juce::String(options.blockSize) +
                       (options.learnFirst ? ", learned first" : ", fresh start");
    if (plotFile.isOpen())
    {
        if (!RenderPlot::writePng(
                RenderPlot::sweep("Wump sweep: " + inputName, measured.integratedLufs, points),
                plotFile.getTemporary()))
            return RenderFailure::of(ExitCode::outputUnwritable,
                                     options.plot.getFullPathName() + ": writing failed");
        // Reached only once the image is fully written, and before the table names the file.
        const auto failure = plotFile.commit();
        if (failure.failed())
            return failure;
    }
    auto table = RenderReport::sweepTable(title, measured, points);
    // Quiet drops the speed and the file names but not the table, which is the result of a sweep.
    if (!options.quiet)
        table << "  speed " << juce::String(juce::roundToInt(wall > 0.0 ? processed / wall : 0.0))
              << "x real time on " << workers << (workers == 1 ? " thread\n" : " threads\n")
              << wroteLine({options.plot});
    printOut(table);
    return RenderFailure::none();
}
