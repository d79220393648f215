// The blower's needle, lamp and air.

#include "editor/Blower.h"

#include <algorithm>
#include <cmath>

namespace
{
// The needle turns 2.2 degrees per knob unit about 35, so knob 35 gives dialAngle itself and knob
// 50 gives dialAngle + 33.
float needleFor(float knob, float dialAngle)
{
    return (knob - 35.0f) * 2.2f + dialAngle;
}
} // namespace

Blower::Blower(const SceneLayout& sceneLayout, float knob) : layout(sceneLayout)
{
    // Sets the angle without flagging a move, so a first step at the same knob reports none.
    needleAngle = needleFor(knob, layout.dialAngle);
}

void Blower::step(const SceneTick& tick)
{
    moveNeedle(tick.knob);
    moveLamp(tick.grShown);
    moveAir(tick);
}

// A needle that is not a number always counts as moved.
void Blower::moveNeedle(float knob)
{
    const float angle = needleFor(knob, layout.dialAngle);
    needleMoved = {};
    if (!(angle == needleAngle))
    {
        needleAngle = angle;
        needleMoved = {true, layout.dial, layout.dial};
    }
}

void Blower::moveLamp(float grShown)
{
    // A negative reduction counts as 0. A reduction of 6 gives about 0.63 and 18 about 0.95, so
    // the glow flattens out near 1.
    lampLevel = 1.0f - std::exp(-std::max(grShown, 0.0f) / 6.0f);
    lampGlow.value = lampLevel < 0.004f ? 0.0f : lampLevel;
    lampMoved = {};
    if (lampGlow.follow())
        lampMoved = {true, layout.lampLit, layout.lampLit};
}

// The castle is blown up again while the gain reduction falls back.
void Blower::moveAir(const SceneTick& tick)
{
    const float dt = tick.dt;
    // The floor on dt keeps the division finite when no time has passed.
    const float rate = (tick.grBefore - tick.grShown) / std::max(dt, 0.001f);
    // Falls of 25 dB per second or less give no air and 80 or more give full air; 52.5 gives 0.5.
    const float target =
        tick.active ? juce::jlimit(0.0f, 1.0f, (std::max(rate, 0.0f) - 25.0f) / 55.0f) : 0.0f;
    auto& a = activity.value;
    const float tau = target > a ? 0.05f : 0.3f;
    a = a + (1.0f - std::exp(-dt / tau)) * (target - a);
    if (std::abs(a - target) <= 0.001f)
        a = target;
    // Cuts the tail only when the target is 0, so a small target above 0 can still be approached.
    if (a < 0.02f && target == 0.0f)
        a = 0.0f;
    airMoved = {};
    if (activity.follow(tick.parity))
    {
        const auto area = Movement::unite(layout.hose, layout.puff);
        airMoved = {true, area, area};
    }
}
