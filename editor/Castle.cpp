// The castle's state and fade, its bounce and its ripples.

#include "editor/Castle.h"

#include "editor/Easing.h"

#include <algorithm>

// Turns the knob into one of six castle states with some hysteresis, fades between states, and
// lets hits drive a bounce and ripples. Each step settles the state first, then the ripples and
// the bounce, because the room's movement joins this tick's fade flag with the bounce's answer.
// The transforms and per-state values are worked out on request from the fields that step leaves
// behind. The layout is held by reference, so it must outlive the castle.
Castle::Castle(const SceneLayout& sceneLayout, float knob) : layout(sceneLayout)
{
    // The hysteresis is taken from state 2 here: a starting knob of 27 lies below the midpoint
    // 27.5 but still gives state 2.
    heldState = toState = fromState = quantiseState(knob, 2);
}

// Picks the state nearest the value, then holds back near a boundary. The midpoints are 10, 27.5,
// 42.5, 62.5 and 87.5. current must be 0 to 5, which keeps the midpoint lookups below in range.
int Castle::quantiseState(float value, int current)
{
    auto midpoint = [](int k)
    { return (float) (stateValues[(size_t) k - 1] + stateValues[(size_t) k]) * 0.5f; };

    int i = 0;
    for (int k = 1; k <= 5; ++k)
    {
        if (value >= midpoint(k))
            i = k;
        else
            break;
    }
    // Going up needs 1.5 beyond the midpoint: from state 1, knob 28 stays at 1 and 29 moves to 2.
    // After a jump the result is the state just below the boundary, so 0 to 28 gives 1.
    if (current < i && value < midpoint(i) + 1.5f)
        return std::max(current, i - 1);
    // The mirror case going down: from state 2, knob 27 stays and 26 drops to 1.
    if (i < current && value > midpoint(i + 1) - 1.5f)
        return std::min(i + 1, current);
    return i;
}

float Castle::stateLayoutValue(const SceneLayout::PerState<float>& perState) const
{
    const float target = perState[(size_t) juce::jlimit(0, 5, toState)];
    if (fading())
    {
        const float start = perState[(size_t) juce::jlimit(0, 5, fromState)];
        return start + (target - start) * fade;
    }
    return target;
}

float Castle::hoseFactor() const
{
    float hose = hoseFactors[(size_t) juce::jlimit(0, 5, toState)];
    if (fade < 1.0f)
    {
        const float start = hoseFactors[(size_t) juce::jlimit(0, 5, fromState)];
        // Half way from state 2 to state 3 the factor is 1.0 + (0.5 - 1.0) * 0.5 = 0.75.
        hose = start + (hose - start) * fade;
    }
    return hose;
}

juce::AffineTransform Castle::bounceOffset() const
{
    if (bounce.shown > 0.0f)
        return juce::AffineTransform::translation(0.0f, 1.6f * bounce.shown);
    return {};
}

juce::AffineTransform Castle::squash() const
{
    // Scaling about floorY keeps the floor line still while everything above it sinks towards it.
    return juce::AffineTransform::scale(1.0f, squashFactor(), 0.0f, layout.floorY);
}

juce::AffineTransform Castle::rippleTransform(float progress) const
{
    // The scale runs from 0.75 to 1.2 across, but only from 0.9 to 1.08 down.
    const float r = juce::jlimit(0.0f, 1.0f, progress) * 0.45f + 0.75f;
    const auto centre = layout.kitCentre;
    return juce::AffineTransform::scale(r, 0.4f * r + 0.6f, centre.x, centre.y);
}

void Castle::step(const SceneTick& tick, const DrumHits::Hits& hits)
{
    stepState(tick.knob, tick.dt);
    stepRipples(tick, hits.kick.hit);
    const bool bounced = stepBounce(tick, hits);
    roomMoved = {};
    if (fadeMoved || bounced)
        roomMoved = {true, layout.room, layout.room};
}

void Castle::stepState(float knob, float dt)
{
    fadeMoved = false;
    heldState = quantiseState(knob, heldState);
    bool fadeStep = fade < 1.0f;
    // A new fade waits for the running one to end. Until then the knob changes only heldState, so
    // states passed on the way may never be shown.
    if (!fadeStep && heldState != toState)
    {
        fromState = toState;
        toState = heldState;
        fade = 0.0f;
        fadeStep = true;
    }
    if (fadeStep)
    {
        // A fade lasts a quarter of a second, and the tick that starts it already advances it.
        fade = std::min(fade + 4.0f * dt, 1.0f);
        fadeMoved = true;
    }
}

void Castle::stepRipples(const SceneTick& tick, bool kick)
{
    if (kick)
        ripple.value = 0.0f;
    else if (ripple.value < 1.0f)
        ripple.value = std::min(ripple.value + tick.dt / 0.6f, 1.0f);

    ripplesMoved = {};
    const float was = ripple.shown;
    if (ripple.follow(tick.parity || kick))
    {
        ripplesMoved.moved = true;
        // At 1 no ripple was drawn, so before stays empty.
        if (was != 1.0f)
            ripplesMoved.before = layout.ripples.transformedBy(rippleTransform(was));
        ripplesMoved.after = layout.ripples.transformedBy(rippleTransform(ripple.shown));
    }
}

// The harder the compressor works, the more a hit bounces the castle.
bool Castle::stepBounce(const SceneTick& tick, const DrumHits::Hits& hits)
{
    auto& b = bounce.value;
    // A hit can raise the bounce but not lower it. With 9 dB of reduction and velocity 0.8 it asks
    // for (0.5 * 0.7 + 0.3) * 0.8 = 0.52.
    if (hits.any)
        b = std::max(b, (juce::jlimit(0.0f, 1.0f, tick.grShown / 18.0f) * 0.7f + 0.3f) * hits.velocity);
    else
        b *= easing::decay(tick.dt, 0.15f);
    if (b < 0.03f)
        b = 0.0f;
    return bounce.follow(tick.parity || hits.any);
}
