#pragma once

// The bouncy castle: which of its six states it shows and the fade from one to the next as the knob
// moves, its bounce on the hits, and the ripples on its floor after each kick.

#include "editor/DrumHits.h"
#include "editor/Movement.h"
#include "editor/SceneLayout.h"
#include "editor/SceneTick.h"
#include "editor/ShownValue.h"

#include <array>

class Castle
{
public:
    // Knob values of the six states.
    static constexpr std::array<int, 6> stateValues{0, 20, 35, 50, 75, 100};
    // How much of the air the hose carries in each state: none once the castle has sagged.
    static constexpr std::array<float, 6> hoseFactors{1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};

    Castle(const SceneLayout&, float knob);

    void step(const SceneTick&, const DrumHits::Hits&);

    static int quantiseState(float value, int current);

    bool fading() const noexcept { return fade < 1.0f && fromState != toState; }
    // A per-state layout value ("micLean", "micSink") at the castle's state, between two during a fade.
    float stateLayoutValue(const SceneLayout::PerState<float>&) const;
    float hoseFactor() const;

    // Design-space transforms at the shown bounce: what rides on the castle, and the castle itself above
    // the floor line.
    juce::AffineTransform bounceOffset() const;
    juce::AffineTransform squash() const;
    float squashFactor() const noexcept { return 1.0f - 0.012f * bounce.shown; }
    juce::AffineTransform rippleTransform(float progress) const;

    // What the last step moved: the whole room (a fade step or the bounce), the ripples.
    bool fadeStepped() const noexcept { return fadeMoved; }
    const Movement& roomMovement() const noexcept { return roomMoved; }
    const Movement& rippleMovement() const noexcept { return ripplesMoved; }

    // What paint reads; only step writes them. toState is on screen, fading in over fromState while
    // fade < 1; heldState is where the knob is.
    int heldState = 2, toState = 2, fromState = 2;
    float fade = 1.0f;
    ShownValue bounce{0.0f, 0.02f, ShownValue::Rests::atZero};
    ShownValue ripple{1.0f, 0.0f, ShownValue::Rests::atOne}; // progress of one ripple; 1: none

private:
    void stepState(float knob, float dt);
    void stepRipples(const SceneTick&, bool kick);
    bool stepBounce(const SceneTick&, const DrumHits::Hits&);

    const SceneLayout& layout;
    bool fadeMoved = false;
    Movement roomMoved, ripplesMoved;
};
