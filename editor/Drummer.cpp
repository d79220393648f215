// The drummer's arms, leg, kit and face, each moving on its own clock.

#include "editor/Drummer.h"

#include "editor/Easing.h"

#include <algorithm>
#include <cmath>

// Moves the drummer's parts from the tick's hits and clock, each part with its own timers or
// decaying values. Each part's method returns whether its drawing changed, and step joins the
// answers into one movement over the clown and the kit. The sweat drop also records its own area
// before and after. The face reads the castle's state and fade as they stand during the call. The
// layout is held by reference and must outlive the drummer, and the seed fixes the sequence of
// random blink gaps.
Drummer::Drummer(const SceneLayout& sceneLayout, juce::int64 blinkSeed)
    : layout(sceneLayout), random(blinkSeed)
{
}

juce::AffineTransform Drummer::legTransform(float lift) const
{
    const auto hip = layout.hip;
    const auto amount = layout.legLift;
    // Turns the leg about the hip first and then raises it, since y grows downwards. Lift 0 leaves
    // it in place, and 0.5 gives half the angle and half the rise.
    return juce::AffineTransform::rotation(juce::degreesToRadians(lift * amount.x), hip.x, hip.y)
        .translated(0.0f, -lift * amount.y);
}

juce::AffineTransform Drummer::sweatTransform(float progress) const
{
    const float a = juce::jlimit(0.0f, 1.0f, progress);
    const float s = 0.3f * a + 0.9f;
    const auto centre = layout.headCentre;
    // The drop grows from 0.9 to 1.2 and rises 5 units, fast at first: at progress 0.5 it is at
    // 1.05 and already 3.75 up.
    return juce::AffineTransform::scale(s, s, centre.x, centre.y)
        .translated(0.0f, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)));
}

void Drummer::step(const SceneTick& tick, const DrumHits::Hits& hits, const Castle& castle)
{
    // Every part moves each tick, whichever of them changed.
    bool moved = moveArms(tick, hits);
    // The call stands left of the || so that an earlier true cannot skip it.
    moved = moveLeg(tick, hits) || moved;
    moved = moveKick(tick, hits.kick.hit) || moved;
    moved = moveTom(tick, hits.tom) || moved;
    moved = moveCymbal(tick, hits.cymbal) || moved;
    moved = moveSweat(tick, hits.strong) || moved;
    moved = moveFace(tick, hits.strong, castle) || moved;
    bodyMoved = {};
    if (moved)
    {
        const auto area = Movement::unite(layout.clown, layout.kitArea);
        bodyMoved = {true, area, area};
    }
}

bool Drummer::moveArms(const SceneTick& tick, const DrumHits::Hits& hits)
{
    // A new hit restarts the timer even in the middle of a stroke. detect leaves at most one of
    // the two set, so the cymbal flag alone tells which it was.
    if (hits.tom.hit || hits.cymbal.hit)
    {
        armsTimer = 0.0f;
        lastHitWasCymbal = hits.cymbal.hit;
    }
    else if (armsTimer < 0.17f)
    {
        armsTimer += tick.dt;
    }
    ArmsPose pose;
    // The struck pose holds for 0.11 s and the half-way pose until 0.17 s; after that the arms are
    // raised, or rest once it has been quiet for more than 1.2 s.
    if (armsTimer < 0.17f)
    {
        if (lastHitWasCymbal)
            pose = armsTimer < 0.11f ? ArmsPose::cymbalHit : ArmsPose::cymbalMid;
        else
            pose = armsTimer < 0.11f ? ArmsPose::hit : ArmsPose::tomMid;
    }
    else
    {
        pose = tick.sinceLoud > 1.2 ? ArmsPose::silence : ArmsPose::tomUp;
    }
    if (pose == armsPose)
        return false;
    armsPose = pose;
    return true;
}

// The foot drops on the hit, rises again after 70 ms and rests after 2.5 s without kicks.
bool Drummer::moveLeg(const SceneTick& tick, const DrumHits::Hits& hits)
{
    if (hits.kick.hit)
        lastKickTime = tick.clock;
    const float sinceKick = (float) (tick.clock - lastKickTime);
    const float liftTarget =
        (tick.active && sinceKick >= 0.07f && tick.clock - lastKickTime < 2.5) ? 1.0f : 0.0f;
    // A kick drops the foot at once, while other changes ease with a time constant of 0.12 s.
    if (hits.kick.hit)
        legLift.value = 0.0f;
    else
        legLift.value = easing::smoothTowards(legLift.value, liftTarget, tick.dt, 0.12f);
    return legLift.follow(tick.parity || hits.kick.hit);
}

bool Drummer::moveKick(const SceneTick& tick, bool kick)
{
    auto& boom = kickBoom.value;
    if (kick)
        boom = 1.0f;
    else
        boom *= easing::decay(tick.dt, 0.09f);
    // The decay alone would leave a long faint tail, so small values end at 0.
    if (boom < 0.02f)
        boom = 0.0f;
    return kickBoom.follow();
}

bool Drummer::moveTom(const SceneTick& tick, const DrumHits::Hit& tom)
{
    auto& bump = tomBump.value;
    // Takes the new velocity even when the old bump is larger. A detected hit has at least 0.35,
    // so the cut below 0.05 cannot swallow it.
    if (tom.hit)
        bump = tom.velocity;
    else
        bump *= easing::decay(tick.dt, 0.1f);
    if (bump < 0.05f)
        bump = 0.0f;
    // Stored before the flash is worked out, so both values follow in each tick.
    const bool bumped = tomBump.follow();

    // Full for 50 ms, gone 80 ms later.
    if (tom.hit)
        lastTomTime = tick.clock;
    const double age = tick.clock - lastTomTime;
    // At an age of 0.09 s the flash is 1 - 0.04 / 0.08 = 0.5.
    flash.value = age < 0.05 ? 1.0f : (float) std::max(1.0 - (age - 0.05) / 0.08, 0.0);
    return flash.follow() || bumped;
}

// The cymbal rocks left and right nine times a second while it swings.
bool Drummer::moveCymbal(const SceneTick& tick, const DrumHits::Hit& cymbal)
{
    if (cymbal.hit)
    {
        // Restarting the time makes each hit begin with the tip to the left.
        cymbalTime = 0.0;
        cymbalSway = cymbal.velocity;
    }
    else
    {
        cymbalSway *= easing::decay(tick.dt, 0.35f);
        cymbalTime += tick.dt;
    }
    // The sway sets only how long the cymbal rocks, not how far: a hit at velocity 1 lasts about
    // 0.56 s and one at 0.35 about 0.2 s.
    if (cymbalSway < 0.2f)
    {
        cymbalSway = 0.0f;
        cymbalFrame = CymbalFrame::level;
    }
    else
    {
        const double phase = cymbalTime * 9.0;
        // The first half of each cycle tips left: 0.03 s gives phase 0.27, left, and 0.07 s gives
        // 0.63, right.
        cymbalFrame = phase - std::floor(phase) < 0.5 ? CymbalFrame::tippedLeft : CymbalFrame::tippedRight;
    }
    if (cymbalFrame == cymbalFrameShown)
        return false;
    cymbalFrameShown = cymbalFrame;
    return true;
}

// Drops come more often the harder the knob pushes, and never below 20.
bool Drummer::moveSweat(const SceneTick& tick, bool strong)
{
    const float knob = tick.knob;
    // From 20 to 35 the gap is 3 s, then it shrinks evenly: 1.95 s at 67.5 and 0.9 s at 100.
    const float interval =
        knob < 20.0f ? 1.0e6f : 3.0f - (juce::jlimit(35.0f, 100.0f, knob) - 35.0f) * 2.1f / 65.0f;
    if (strong && tick.clock - lastSweatTime >= (double) interval)
    {
        lastSweatTime = tick.clock;
        sweat.value = 0.0f;
    }
    // A drop lives half a second. This also runs in the tick that starts it.
    if (sweat.value < 1.0f)
        sweat.value = std::min(sweat.value + 2.0f * tick.dt, 1.0f);

    sweatMoved = {};
    const float was = sweat.shown;
    if (!sweat.follow())
        return false;
    sweatMoved.moved = true;
    if (was != 1.0f)
        sweatMoved.before = layout.sweat.transformedBy(sweatTransform(was));
    sweatMoved.after = layout.sweat.transformedBy(sweatTransform(sweat.shown));
    return true;
}

bool Drummer::moveFace(const SceneTick& tick, bool strong, const Castle& castle)
{
    // A wince only at the panel's state, at most once per 1.2 s.
    bool winceNow = false;
    if (castle.toState == 2 && castle.fade >= 1.0f)
    {
        // winceUntil - 0.14 is the start of the last wince, so this 0.14 must match the length
        // added on the next line.
        if (strong && tick.clock - (winceUntil - 0.14) >= 1.2)
            winceUntil = tick.clock + 0.14;
        winceNow = winceUntil > tick.clock;
    }

    const bool blinkAllowed =
        tick.active && castle.fade >= 1.0f && layout.blinkOK[(size_t) juce::jlimit(0, 5, castle.toState)];
    // Blinks fall due by active time but last by the clock. One that falls due while blinking is
    // not allowed is still used up, and the next comes 2.5 to 6.5 s of active time later.
    if (tick.active && tick.activeTime >= nextBlinkAt)
    {
        blinkUntil = tick.clock + 0.13;
        nextBlinkAt = tick.activeTime + 2.5 + 4.0 * (double) random.nextFloat();
    }
    const bool blinkNow = blinkAllowed && blinkUntil > tick.clock;
    if (winceNow == wince && blinkNow == blink)
        return false;
    wince = winceNow;
    blink = blinkNow;
    return true;
}
