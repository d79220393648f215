#pragma once

// The scene's geometry in design units, read from the layout documents once: the motion moves the actors
// within it and paint draws them into it. A missing key gives an empty rectangle, a zero point or value.

#include "kw/art/LayoutDocuments.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

struct SceneLayout
{
    using Rect = juce::Rectangle<float>;
    using Point = juce::Point<float>;
    // One entry for each of the castle's six states.
    template <typename T> using PerState = std::array<T, 6>;

    explicit SceneLayout(const kw::LayoutDocuments&);

    // The castle: the room, the line it squashes about, the ripples on its floor, its sagging front walls.
    Rect room;
    float floorY = 0.0f;
    Rect ripples;
    Point kitCentre;
    std::array<Rect, 3> lips; // the states from 50 up
    Rect lipOfState(int state) const;

    // The microphones, each leaning about its foot and sinking as the castle deflates.
    Rect micL, micR, micShakeL, micShakeR;
    Point micFootL, micFootR;
    PerState<float> micLean{}, micSink{};

    // The drummer and the kit; clown and kitArea hold all of them.
    Rect clown, kitArea;
    Rect kickLeg;
    Point hip, legLift; // the lift: degrees in x, design units in y
    Rect body, head;
    PerState<Rect> headOfState; // "head", or the state's own head rectangle where there is no "head"
    Point headCentre;
    Rect blink, wince, sweat, arms;
    PerState<bool> blinkOK{};
    Rect kit, tomL, tomR, cymbalArea, kickBoom, flash;

    // The blower box: its hose and puffs, its lamp, its dial.
    Rect hose, puff, lampLit;
    Rect dial, dialNeedle;
    Point dialCentre;
    float dialAngle = 0.0f; // the needle's angle at knob 35, as drawn
    Rect dialHit;
    Rect dialValue; // where the knob's value shows beside the dial
};
