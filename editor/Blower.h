#pragma once

// The blower box at the lower left: the needle of its dial follows the knob, its red lamp glows with the
// gain reduction, and it blows the castle up again, through the hose, while the gain reduction falls back.

#include "editor/Movement.h"
#include "editor/SceneLayout.h"
#include "editor/SceneTick.h"
#include "editor/ShownValue.h"

class Blower
{
public:
    Blower(const SceneLayout&, float knob);

    void step(const SceneTick&);

    // What the last step moved: the needle on the dial, the lamp's glow, the air in the hose and the puffs.
    const Movement& needleMovement() const noexcept { return needleMoved; }
    const Movement& lampMovement() const noexcept { return lampMoved; }
    const Movement& airMovement() const noexcept { return airMoved; }

    // What paint reads; only step writes them.
    float needleAngle = 0.0f; // degrees
    ShownValue lampGlow{0.0f, 0.01f, ShownValue::Rests::atZero};
    ShownValue activity{0.0f, 0.03f, ShownValue::Rests::atZero}; // how hard it blows, 0..1
    // The lamp's glow 0..1 before it snaps to dark, for the lamp's readout.
    float lampLevel = 0.0f;

private:
    void moveNeedle(float knob);
    void moveLamp(float grShown);
    void moveAir(const SceneTick&);

    const SceneLayout& layout;
    Movement needleMoved, lampMoved, airMoved;
};
