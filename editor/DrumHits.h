#pragma once

// The drum hits in the three bands' levels: onsets that jump above a fast-falling envelope while near a
// slowly falling held peak. The low band stands for the kick, the middle for the toms, the high for the
// cymbal; the tom and the cymbal are one pair of arms, so at most one of them hits in a tick.

#include "editor/SceneTick.h"

class DrumHits
{
public:
    struct HitDetector
    {
        float envDb = -100.0f;
        float peakDb = -100.0f;
        double lastHitTime = -100.0;
    };

    struct Hit
    {
        bool hit = false;
        bool strong = false;
        float velocity = 0.0f;
        float riseDb = -100.0f;
    };

    // One tick's hits.
    struct Hits
    {
        Hit kick, tom, cymbal;
        bool any = false;
        bool strong = false;
        float velocity = 0.0f; // the largest of the hits, 0 with none
    };

    // The bands' peak levels since the last tick, dB; -100 for silence or no new block.
    struct Levels
    {
        float low = -100.0f, mid = -100.0f, high = -100.0f;
    };

    Hits detect(const SceneTick&, const Levels&);

private:
    friend struct WumpSceneProbe;

    static Hit detectHit(HitDetector&, float levelDb, double interval, const SceneTick&);

    HitDetector kickDetector, tomDetector, cymbalDetector;
};
