#pragma once

#include "editor/WumpEditor.h"
#include "plugin/WumpProcessor.h"
#include "tests/common/PixelDifference.h"
#include "tests/editor/SyntheticArt.h"
#include "tools/snapshot/DrumPattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The editor's private state, read (and for paint tests, set) by the tests.
struct WumpEditorProbe
{
    static WumpEditor::CallbackTimer& ticker(WumpEditor& e) { return e.ticker; }
    static WumpEditor::RoundDial& dial(WumpEditor& e) { return e.dial; }
    static WumpEditor::GrLamp& lamp(WumpEditor& e) { return e.lamp; }
    static kw::ValueWindow& dialValue(WumpEditor& e) { return e.dialValue; }
    static WumpEditor::DialHover& dialHover(WumpEditor& e) { return e.dialHover; }
    static kw::Knob& knob(WumpEditor& e) { return e.knob; }
    static const SceneLayout& layout(WumpEditor& e) { return e.scene.layout; }
    static Castle& castle(WumpEditor& e) { return e.scene.castle; }
    static Drummer& drummer(WumpEditor& e) { return e.scene.drummer; }
    static Microphones& microphones(WumpEditor& e) { return e.scene.microphones; }
    static Blower& blower(WumpEditor& e) { return e.scene.blower; }
    static bool& quickPaint(WumpEditor& e) { return e.painter.quick; }
    static const juce::Image& roomNoise(WumpEditor& e) { return e.dissolve.roomNoise; }
    static const juce::Image& roomToMask(WumpEditor& e) { return e.dissolve.roomToMask; }
    static const juce::Image& headNoise(WumpEditor& e) { return e.dissolve.headNoise; }
    static const juce::Image& headToMask(WumpEditor& e) { return e.dissolve.headToMask; }
    static const juce::Image& headFromMask(WumpEditor& e) { return e.dissolve.headFromMask; }
    static const WarmArtCache& warmCache(WumpEditor& e) { return e.warmCache; }
};

// A real processor with an editor on the generated art, sized to the design so that design units are
// component pixels. The animation's own timer is stopped: the tests tick it with known steps.
struct EditorRig
{
    explicit EditorRig(synthetic::Variant variant = synthetic::Variant::complete, float knobValue = 35.0f)
        : EditorRig(synthetic::source(variant), knobValue)
    {
    }

    EditorRig(const kw::ArtSource& art, float knobValue)
    {
        setKnob(knobValue);
        editor = std::make_unique<WumpEditor>(processor, art);
        editor->setSize(560, 420);
        WumpEditorProbe::ticker(*editor).stopTimer();
        editor->setRepaintObserver([this](juce::Rectangle<int> r) { repaints.push_back(r); });
    }

    void setKnob(float value)
    {
        auto* parameter = processor.apvts.getParameter("wump");
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // One audio callback's published values, as the processor would leave them.
    void publish(float lowDb, float midDb, float highDb, float grDb = 0.0f)
    {
        auto gain = [](float db)
        { return db <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain(db, -200.0f); };
        processor.lowBandPeak.store(gain(lowDb));
        processor.midBandPeak.store(gain(midDb));
        processor.highBandPeak.store(gain(highDb));
        processor.grPeakDb.store(grDb);
        processor.blockCounter.fetch_add(1);
    }

    void tick(float dt) { editor->tick(dt); }

    WumpEditor& operator*() { return *editor; }
    WumpEditor* operator->() { return editor.get(); }

    WumpProcessor processor;
    std::unique_ptr<WumpEditor> editor;
    std::vector<juce::Rectangle<int>> repaints;
};

// The editor painted into an image, at a pixel scale that the art's density choice sees.
juce::Image render(juce::Component& c, float scale = 1.0f);

// Paints into target only inside the given regions, as a window would on a partial repaint.
void paintRegions(juce::Component& c, juce::Image& target, const std::vector<juce::Rectangle<int>>& regions);

using wumptest::maxDifference;

// Writes a picture into the temporary folder for a look after a failure.
void saveForReview(const juce::Image& image, const juce::String& name);

// Runs the message loop until done() or the time is up.
bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);
