#pragma once

// The two room microphones on their stands: they lean out and sink with the castle, wobble on a spring
// when a hit lands and shake on a strong one.

#include "editor/Castle.h"
#include "editor/DrumHits.h"
#include "editor/Movement.h"
#include "editor/SceneLayout.h"
#include "editor/SceneTick.h"
#include "editor/ShownValue.h"

class Microphones
{
public:
    enum Side
    {
        left,
        right
    };

    explicit Microphones(const SceneLayout&);

    // The castle's state and bounce place the stands.
    void step(const SceneTick&, const DrumHits::Hits&, const Castle&);

    // Design-space transform of one microphone at a wobble, on the castle as it is.
    juce::AffineTransform transform(Side, float wobbleAngle, const Castle&) const;

    // What the last step moved: both microphones with their shake marks, on the face.
    const Movement& movement() const noexcept { return moved; }

    // What paint reads; only step writes them. The wobble angle in units of 0.9 degrees of lean.
    ShownValue angle{0.0f, 0.02f, ShownValue::Rests::atZero};
    ShownValue shake{0.0f, 0.03f, ShownValue::Rests::atZero};

private:
    friend struct WumpSceneProbe;

    juce::Rectangle<float> bothAt(float wobbleAngle, const Castle&) const;

    const SceneLayout& layout;
    float velocity = 0.0f; // of the wobble angle, units per second
    Movement moved;
};
