// Onsets in the band levels, and the one of the tom and the cymbal that the arms play.

#include "editor/DrumHits.h"

#include <juce_core/juce_core.h>

#include <algorithm>

// Looks for an onset in each band on its own, then settles the tom against the cymbal and sums up
// what is left. The three detectors keep their envelopes, peaks and last hit times between calls,
// so detect should run once per tick. The summary comes last so that a dropped hit does not count
// in it.
DrumHits::Hits DrumHits::detect(const SceneTick& tick, const Levels& levels)
{
    Hits hits;
    hits.kick = detectHit(kickDetector, levels.low, 0.09, tick);
    hits.tom = detectHit(tomDetector, levels.mid, 0.07, tick);
    hits.cymbal = detectHit(cymbalDetector, levels.high, 0.09, tick);
    if (hits.tom.hit && hits.cymbal.hit)
    {
        // The larger rise wins and a tie goes to the tom. The loser's detector has still noted the
        // hit, so its waiting interval runs.
        if (hits.cymbal.riseDb <= hits.tom.riseDb)
            hits.cymbal = Hit{};
        else
            hits.tom = Hit{};
    }
    for (const Hit* h : {&hits.kick, &hits.tom, &hits.cymbal})
    {
        if (!h->hit)
            continue;
        hits.any = true;
        hits.strong = hits.strong || h->strong;
        hits.velocity = std::max(hits.velocity, h->velocity);
    }
    return hits;
}

DrumHits::Hit DrumHits::detectHit(HitDetector& detector, float levelDb, double interval,
                                  const SceneTick& tick)
{
    Hit result;
    if (!tick.newAudio || !tick.active)
    {
        // Without new audio only the envelope falls; the peak stays. Inactivity resets both to
        // -100.
        detector.envDb -= 60.0f * tick.dt;
        if (!tick.active)
            detector.envDb = detector.peakDb = -100.0f;
        return result;
    }
    // Taking the peak first keeps it at or above the level, so 6 dB below it gives velocity 0.5.
    detector.peakDb = std::max(detector.peakDb - 2.0f * tick.dt, levelDb);
    if (levelDb > -50.0f && levelDb > detector.envDb + 4.0f && levelDb > detector.peakDb - 12.0f &&
        tick.clock - detector.lastHitTime >= interval)
    {
        detector.lastHitTime = tick.clock;
        result.hit = true;
        result.velocity = juce::jlimit(0.35f, 1.0f, 1.0f - (detector.peakDb - levelDb) / 12.0f);
        result.riseDb = levelDb - detector.envDb;
        result.strong = levelDb >= detector.peakDb - 1.5f;
    }
    // The envelope is raised only after the test, or no level could stand 4 dB above it.
    detector.envDb = std::max(detector.envDb - 60.0f * tick.dt, levelDb);
    return result;
}
