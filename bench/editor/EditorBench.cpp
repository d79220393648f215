#include "editor/WumpEditor.h"
#include "plugin/WumpProcessor.h"
#include "tools/snapshot/DrumPattern.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The platform's message dispatch, as JUCE's own plug-in wrappers use it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// One message-thread frame of the scene at 60 Hz while drums play: the tick, then a repaint of the union
// of the regions it asked for, painted at the density's pixel scale into an image of the face's size.
void sceneFrames(benchmark::State& state, bool turnKnob)
{
    const int density = (int) state.range(0);
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 800;

    WumpProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    auto& parameter = processor.parameters.wump;
    parameter.setValueNotifyingHost(parameter.convertTo0to1(60.0f));

    WumpEditor editor(processor);
    editor.setSize(560, 420);
    juce::Rectangle<int> dirty;
    editor.setRepaintObserver([&dirty](juce::Rectangle<int> r) { dirty = dirty.getUnion(r); });

    juce::Image screen(juce::Image::ARGB, 560 * density, 420 * density, true);
    auto paintDirty = [&]
    {
        juce::Graphics g(screen);
        g.addTransform(juce::AffineTransform::scale((float) density));
        g.reduceClipRegion(dirty);
        editor.paintEntireComponent(g, true);
    };

    // Fill the decoded-art cache for this density first, as an open window would within a second.
    dirty = editor.getLocalBounds();
    paintDirty();
    const auto until = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < until)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(5);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    DrumPattern drums(sampleRate);
    double pixels = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Turned every 20 ticks, the castle spends most of its time fading.
        if (turnKnob && ++ticks % 20 == 0)
            parameter.setValueNotifyingHost(parameter.convertTo0to1((ticks / 20) % 2 == 0 ? 60.0f : 80.0f));
        drums.render(buffer);
        processor.processBlock(buffer, midi);
        dirty = {};
        state.ResumeTiming();

        editor.tick(1.0f / 60.0f);
        if (!dirty.isEmpty())
            paintDirty();
        pixels += (double) dirty.getWidth() * dirty.getHeight();
    }
    state.counters["dirtyPx"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    state.SetLabel(editor.sceneArtComplete() ? "scene" : "plain face");
}

void sceneFrame(benchmark::State& state)
{
    sceneFrames(state, false);
}

// The same while the knob is turned back and forth, so that the castle fades between two states.
void fadingFrame(benchmark::State& state)
{
    sceneFrames(state, true);
}

// The tick alone, for comparison: the animation step without any painting.
void sceneTick(benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 800;
    WumpProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    WumpEditor editor(processor);
    editor.setSize(560, 420);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    DrumPattern drums(sampleRate);
    for (auto _ : state)
    {
        state.PauseTiming();
        drums.render(buffer);
        processor.processBlock(buffer, midi);
        state.ResumeTiming();
        editor.tick(1.0f / 60.0f);
    }
}

// One repaint of the whole face at rest, the cost of each tick that repaints the whole room.
void wholeFace(benchmark::State& state)
{
    const int density = (int) state.range(0);
    WumpProcessor processor;
    WumpEditor editor(processor);
    editor.setSize(560, 420);
    juce::Image screen(juce::Image::ARGB, 560 * density, 420 * density, true);
    auto paint = [&]
    {
        juce::Graphics g(screen);
        g.addTransform(juce::AffineTransform::scale((float) density));
        editor.paintEntireComponent(g, true);
    };
    paint();
    const auto until = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < until)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(5);
    for (auto _ : state)
        paint();
}
} // namespace

BENCHMARK(wholeFace)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(sceneTick)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(sceneFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(fadingFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(600);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
