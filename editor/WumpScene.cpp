// The scene's tick: what the processor published, heard as time, levels and hits, then each actor's move
// and the regions they repaint.

#include "editor/WumpScene.h"

#include <algorithm>
#include <cmath>

namespace
{
float bandDecibels(float peak)
{
    if (!(peak > 0.0f))
        return -100.0f;
    return std::max(20.0f * std::log10(peak), -100.0f);
}
} // namespace

WumpScene::WumpScene(const kw::LayoutDocuments& documents, float knob, juce::int64 blinkSeed)
    : layout(documents), castle(layout, knob), drummer(layout, blinkSeed), microphones(layout),
      blower(layout, knob)
{
}

DrumHits::Levels WumpScene::levelsOf(const Published& published)
{
    DrumHits::Levels levels;
    if (published.newAudio)
    {
        levels.low = bandDecibels(published.lowBandPeak);
        levels.mid = bandDecibels(published.midBandPeak);
        levels.high = bandDecibels(published.highBandPeak);
    }
    return levels;
}

SceneTick WumpScene::listen(const Published& published, const DrumHits::Levels& levels, float dt)
{
    SceneTick tick;
    tick.dt = dt;
    clock += dt;
    parity = !parity;
    tick.clock = clock;
    tick.parity = parity;
    tick.newAudio = published.newAudio;
    tick.knob = published.knob;

    if (published.newAudio)
    {
        idleTicks = 0;
        grTaken = published.grPeakDb;
    }
    else
    {
        idleTicks = std::min(idleTicks + 1, 1000);
        // A stopped transport does not leave the lamp lit.
        if (idleTicks > 10)
            grTaken = 0.0f;
    }
    if (std::max({levels.low, levels.mid, levels.high}) > -60.0f)
        lastLoudTime = clock;
    tick.sinceLoud = clock - lastLoudTime;

    tick.active = idleTicks <= 10 && tick.sinceLoud <= 0.5;
    float grTarget = 0.0f;
    if (tick.active)
    {
        activeTime += dt;
        grTarget = grTaken;
    }
    tick.activeTime = activeTime;

    // The gain reduction shown rises at once and falls at 40 dB per second.
    tick.grBefore = grShownDb;
    grShownDb = std::max(grShownDb - 40.0f * dt, grTarget);
    if (grShownDb < 0.05f)
        grShownDb = 0.0f;
    tick.grShown = grShownDb;
    return tick;
}

void WumpScene::step(const Published& published, float dt)
{
    const auto levels = levelsOf(published);
    const auto tick = listen(published, levels, dt);
    const auto heard = hits.detect(tick, levels);

    castle.step(tick, heard);
    drummer.step(tick, heard, castle);
    microphones.step(tick, heard, castle);
    blower.step(tick);

    repaint.gather(layout, castle, drummer, microphones, blower);
}
