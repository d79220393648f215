#pragma once

// The clown drummer and his kit: the arms play the toms and the cymbal, the leg the kick; the kick drum
// booms, the right tom bumps and flashes, the cymbal rocks; the face sweats, winces and blinks.

#include "editor/Castle.h"
#include "editor/DrumHits.h"
#include "editor/Movement.h"
#include "editor/SceneLayout.h"
#include "editor/SceneTick.h"
#include "editor/ShownValue.h"

#include <juce_core/juce_core.h>

class Drummer
{
public:
    enum class ArmsPose
    {
        hit,       // both sticks down on the toms
        tomUp,     // raised
        tomMid,    // half way
        cymbalHit, // one on the cymbal
        cymbalMid, // half way back from it
        silence    // resting
    };

    enum class CymbalFrame
    {
        level,
        tippedLeft,
        tippedRight
    };

    Drummer(const SceneLayout&, juce::int64 blinkSeed);

    // The castle's state decides when the face may wince or blink.
    void step(const SceneTick&, const DrumHits::Hits&, const Castle&);

    // Design-space transforms, before the castle's bounce.
    juce::AffineTransform legTransform(float lift) const;
    juce::AffineTransform sweatTransform(float progress) const;

    // What the last step moved, in the drummer's own place on the castle: any of him and his kit, the
    // sweat drop.
    const Movement& bodyMovement() const noexcept { return bodyMoved; }
    const Movement& sweatMovement() const noexcept { return sweatMoved; }

    // What paint reads; only step writes them.
    ArmsPose armsPose = ArmsPose::silence;
    CymbalFrame cymbalFrameShown = CymbalFrame::level;
    bool wince = false, blink = false;
    ShownValue legLift{0.0f, 0.01f, ShownValue::Rests::atZeroAndOne};
    ShownValue kickBoom{0.0f, 0.02f, ShownValue::Rests::atZero};
    ShownValue tomBump{0.0f, 0.05f, ShownValue::Rests::atZero};
    ShownValue flash{0.0f, 0.05f, ShownValue::Rests::atZeroAndOne};
    ShownValue sweat{1.0f, 0.0f, ShownValue::Rests::atOne}; // progress of one drop; 1: none

private:
    friend struct WumpSceneProbe;

    // Each part says whether it changed what is drawn.
    bool moveArms(const SceneTick&, const DrumHits::Hits&);
    bool moveLeg(const SceneTick&, const DrumHits::Hits&);
    bool moveKick(const SceneTick&, bool kick);
    bool moveTom(const SceneTick&, const DrumHits::Hit& tom);
    bool moveCymbal(const SceneTick&, const DrumHits::Hit& cymbal);
    bool moveSweat(const SceneTick&, bool strong);
    bool moveFace(const SceneTick&, bool strong, const Castle&);

    const SceneLayout& layout;
    Movement bodyMoved, sweatMoved;

    float armsTimer = 1.0f; // since the last tom or cymbal hit, counted up to 0.17 s
    bool lastHitWasCymbal = false;
    double lastKickTime = -100.0, lastTomTime = -100.0, lastSweatTime = -100.0;
    float cymbalSway = 0.0f;
    double cymbalTime = 0.0;
    CymbalFrame cymbalFrame = CymbalFrame::level;
    double winceUntil = -1.0;
    double nextBlinkAt = 3.0;
    double blinkUntil = -1.0;
    juce::Random random;
};
