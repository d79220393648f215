#pragma once

// The scene's motion: from the values the processor published since the last tick, the hits, the castle's
// state and fade, and the pose of every moving layer, with the design-space regions each tick asks to
// repaint. Plain state, no drawing and no components: the editor reads the poses and paints them.

#include "dsp/WumpFacts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

class WumpScene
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

    // What one tick is given: the processor's values taken since the last tick, when a block arrived.
    struct Published
    {
        bool newAudio = false;
        float grPeakDb = 0.0f;
        float lowBandPeak = 0.0f, midBandPeak = 0.0f, highBandPeak = 0.0f;
        float knob = (float) WumpFacts::knobDefault; // the raw parameter value, 0..100
    };

    // Reads a layout rectangle by key; a missing key gives an empty rectangle.
    using LayoutReader = std::function<juce::Rectangle<float>(const char* key)>;

    static constexpr std::array<int, 6> stateValues{0, 20, 35, 50, 75, 100};
    static constexpr std::array<float, 6> hoseFactors{1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};

    // Reads every layout value the motion needs, once, and sets the castle and the needle at the knob.
    WumpScene(const LayoutReader&, float knob, juce::int64 blinkSeed);

    // One step of dt seconds (0.001..0.1).
    void step(const Published&, float dt);
    // What the last step asks to repaint, in design units, in the order it asked.
    const std::vector<juce::Rectangle<float>>& regions() const noexcept { return dirty; }
    // Whether the last step moved the fade, so that the dissolve masks follow.
    bool fadeStepped() const noexcept { return fadeMoved; }

    static int quantiseState(float value, int current);
    static float smoothTowards(float a, float b, float dt, float tau);

    bool fading() const noexcept { return fade < 1.0f && fromState != toState; }
    // A per-state layout value ("micLean", "micSink") at the castle's state, between two during a fade.
    float stateLayoutValue(const std::array<float, 6>& perState) const;
    float hoseFactor() const;

    // The lamp's glow 0..1, for the lamp's readout beside the gain reduction shown.
    float lampLevel = 0.0f;
    float grShown = 0.0f;

    // What paint reads; only step writes them. The castle: toState is on screen, fading in over fromState
    // while fade < 1; heldState is where the knob is.
    int heldState = 2, toState = 2, fromState = 2;
    float fade = 1.0f;
    float needleAngle = 0.0f;
    int armsPose = 5;
    int cymbalFrameShown = 0;
    bool wince = false, blink = false;
    float legLiftShown = 0.0f, kickBoomShown = 0.0f, rippleShown = 1.0f, tomBumpShown = 0.0f,
          flashShown = 0.0f, bounceShown = 0.0f, micAngleShown = 0.0f, micShakeShown = 0.0f,
          sweatShown = 1.0f, lampGlowShown = 0.0f, blowerShown = 0.0f;

    // Design-space transforms of the moving layers, at the shown bounce.
    juce::AffineTransform bounceOffset() const;
    juce::AffineTransform squash() const;
    float squashFactor() const noexcept { return 1.0f - 0.012f * bounceShown; }
    juce::AffineTransform micTransform(int side, float wobble) const;
    juce::AffineTransform legTransform(float lift) const;
    juce::AffineTransform rippleTransform(float progress) const;
    juce::AffineTransform sweatTransform(float progress) const;

private:
    friend struct WumpEditorProbe;
    friend struct WumpSceneProbe;

    struct Layout
    {
        juce::Rectangle<float> room, ripples, micL, micR, clown, kitArea, sweat, dial, lampLit, hose, puff;
        std::array<juce::Rectangle<float>, 3> lips;
        float floorY = 0.0f, dialAngle = 0.0f;
        juce::Point<float> kitCentre, micFootL, micFootR, hip, legLift, headCentre;
        std::array<float, 6> micLean{}, micSink{};
        std::array<bool, 6> blinkOK{};
    };

    Hit detectHit(HitDetector& detector, float levelDb, double interval);
    void repaintDesign(juce::Rectangle<float> r);

    Layout layout;
    std::vector<juce::Rectangle<float>> dirty;
    bool fadeMoved = false;

    // Animation clock and levels.
    double clock = 0.0;
    double activeTime = 0.0;
    double lastLoudTime = -100.0;
    int idleTicks = 1000;
    float grTaken = 0.0f;

    // Animation values, each moving value with the copy the screen shows.
    HitDetector kickDetector, tomDetector, cymbalDetector;
    double lastSweatTime = -100.0, lastKickTime = -100.0, lastTomTime = -100.0;
    float armsTimer = 1.0f;
    bool lastHitWasCymbal = false;
    float legLift = 0.0f, kickBoom = 0.0f, ripple = 1.0f, tomBump = 0.0f, flash = 0.0f;
    float cymbalSway = 0.0f;
    double cymbalTime = 0.0;
    int cymbalFrame = 0;
    float bounce = 0.0f;
    float micAngle = 0.0f, micVelocity = 0.0f, micShake = 0.0f;
    float sweat = 1.0f;
    double winceUntil = -1.0;
    double nextBlinkAt = 3.0;
    double blinkUntil = -1.0;
    float lampGlow = 0.0f, blower = 0.0f;
    bool parity = false;

    // Per-tick inputs of detectHit.
    bool newAudio = false;
    bool active = false;
    float tickDt = 0.0f;

    juce::Random random;
};
