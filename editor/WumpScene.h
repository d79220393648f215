#pragma once

// The scene's motion: from the values the processor published since the last tick, the time and the
// levels every actor is told, the hits, the moves of each actor (the castle, the drummer, the microphones,
// the blower) and the design-space regions each tick asks to repaint. Plain state, no drawing and no
// components: the editor reads the actors and the layout and paints them.

#include "dsp/WumpFacts.h"
#include "editor/Blower.h"
#include "editor/Castle.h"
#include "editor/DrumHits.h"
#include "editor/Drummer.h"
#include "editor/Microphones.h"
#include "editor/RepaintRegion.h"
#include "editor/SceneLayout.h"
#include "editor/SceneTick.h"

#include <juce_core/juce_core.h>

#include <vector>

class WumpScene
{
public:
    // What one tick is given: the processor's values taken since the last tick, when a block arrived.
    struct Published
    {
        bool newAudio = false;
        float grPeakDb = 0.0f;
        float lowBandPeak = 0.0f, midBandPeak = 0.0f, highBandPeak = 0.0f;
        float knob = (float) WumpFacts::knobDefault; // the raw parameter value, 0..100
    };

    // Reads the layout once and sets the castle and the needle at the knob.
    WumpScene(const kw::LayoutDocuments&, float knob, juce::int64 blinkSeed);

    // One step of dt seconds (0.001..0.1).
    void step(const Published&, float dt);
    // What the last step asks to repaint, in design units, in the order it asked.
    const std::vector<juce::Rectangle<float>>& regions() const noexcept { return repaint.regions(); }

    float grShown() const noexcept { return grShownDb; }

    const SceneLayout layout;
    // The actors: paint reads them, only step moves them.
    Castle castle;
    Drummer drummer;
    Microphones microphones;
    Blower blower;

private:
    friend struct WumpEditorProbe;
    friend struct WumpSceneProbe;

    static DrumHits::Levels levelsOf(const Published&);
    // The clock, whether the scene is active and the gain reduction it shows.
    SceneTick listen(const Published&, const DrumHits::Levels&, float dt);

    DrumHits hits;
    RepaintRegion repaint;

    double clock = 0.0;
    double activeTime = 0.0;
    double lastLoudTime = -100.0;
    int idleTicks = 1000;
    float grTaken = 0.0f;
    float grShownDb = 0.0f;
    bool parity = false;

    JUCE_DECLARE_NON_COPYABLE(WumpScene)
};
